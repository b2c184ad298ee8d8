// The manual pages: each one lints and renders without a warning, and the worked
// examples they carry give, when mibo runs on them, the figures their text states.
//
// The examples are read from the page sources, so page and test cannot drift apart.
// Comments in a page mark them:
//   .\" example: NAME       the .EX block that follows is the file NAME
//   .\" today: YYYY-MM-DD   the date the page's examples are run on
//   .\" uses: PAGE...       the example files of these pages are there as well
//   .\" check(ARGS): KEYS => ROW: TEXT
//                           after the keys, that screen row holds TEXT; every number in
//                           TEXT stands in the page's text that follows the checks
//   .\" check-file: KEYS => FILE: LINE
//                           the keys append LINE to FILE, and LINE is a line of the example
//   .\" run: PAGE... => OUTPUT...
//                           the "$ " commands of the .EX block that follows run in a
//                           directory holding those pages' example files; each OUTPUT
//                           exists afterwards ("-": the standard output holds a screen);
//                           the block's other lines are what they print, each a line of
//                           their output
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using mibo::test::shellQuoted;
using mibo::test::TempDir;

constexpr const char* kCommentPrefix = ".\\\" ";

// The pages the install rules list.
std::vector<std::string> listedPages() {
  std::vector<std::string> pages;
  std::stringstream list(MIBO_MAN_PAGES);
  std::string page;
  while (std::getline(list, page, ',')) {
    if (!page.empty()) pages.push_back(page);
  }
  return pages;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Output and exit status of a shell command.
struct Outcome {
  int status = -1;
  std::string output;
};

Outcome runShell(const std::string& command) {
  TempDir scratch;
  const std::string outputFile = (scratch.path() / "output").string();
  const int raw = std::system((command + " >" + shellQuoted(outputFile) + " 2>&1").c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.output = readFile(outputFile);
  return outcome;
}

// Rendered text without the overstrikes that show bold and underlined letters.
std::string withoutOverstrikes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\b') {
      out += c;
      continue;
    }
    // A backspace takes back the whole character before it.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty()) out.pop_back();
  }
  return out;
}

// The text of an example block: the escapes a file line may need, and no others.
bool unescapeExample(const std::string& line, std::string& out, std::string& error) {
  static const std::vector<std::pair<std::string, std::string>> kEscapes = {
      {"\\-", "-"},    {"\\e", "\\"},  {"\\&", ""},    {"\\(aq", "'"},
      {"\\(dq", "\""}, {"\\(ti", "~"}, {"\\(ha", "^"}, {"\\(ga", "`"},
  };
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '\\') {
      out += line[i++];
      continue;
    }
    bool known = false;
    for (const auto& [escape, text] : kEscapes) {
      if (line.compare(i, escape.size(), escape) == 0) {
        out += text;
        i += escape.size();
        known = true;
        break;
      }
    }
    if (!known) {
      error = "an escape an example file cannot hold: " + line.substr(i, 4);
      return false;
    }
  }
  return true;
}

// The words of a text line or of a macro's arguments, as the reader sees them; only
// the figures matter, so escapes that are not needed for them are dropped.
std::string proseOf(const std::string& line) {
  std::string text = line;
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) {
    const auto space = text.find(' ');
    text = space == std::string::npos ? std::string() : text.substr(space + 1);
  }
  static const std::vector<std::pair<std::string, std::string>> kEscapes = {
      {"\\-", "-"},   {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(mu", "×"},
      {"\\(di", "÷"}, {"\\(en", "–"}, {"\\(Ye", "¥"},  {"\\(ti", "~"},
      {"\\ ", " "},   {"\\&", ""},    {"\\e", "\\"},   {"\\c", ""},
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      ++i;
      continue;
    }
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& [escape, replacement] : kEscapes) {
      if (text.compare(i, escape.size(), escape) == 0) {
        out += replacement;
        i += escape.size();
        known = true;
        break;
      }
    }
    if (known) continue;
    if (text.compare(i, 2, "\\f") == 0) {
      i += 3;  // a font change
    } else if (text.compare(i, 2, "\\(") == 0) {
      i += 4;  // a named glyph
    } else {
      i += 2;
    }
  }
  return out + " ";
}

// The numbers of a screen text: runs of digits, with a decimal point between digits.
std::vector<std::string> numbersIn(const std::string& text) {
  std::vector<std::string> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    if (end + 1 < text.size() && text[end] == '.' &&
        std::isdigit(static_cast<unsigned char>(text[end + 1])) != 0) {
      ++end;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    }
    numbers.push_back(text.substr(i, end - i));
    i = end;
  }
  return numbers;
}

// True when the text holds the number as a whole number, not as a part of a longer one.
bool holdsNumber(const std::string& text, const std::string& number) {
  const auto digit = [&text](std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
  };
  for (std::size_t at = text.find(number); at != std::string::npos;
       at = text.find(number, at + 1)) {
    const std::size_t end = at + number.size();
    const bool before =
        at > 0 && (digit(at - 1) || (text[at - 1] == '.' && at > 1 && digit(at - 2)));
    const bool after = digit(end) || (end < text.size() && text[end] == '.' && digit(end + 1));
    if (!before && !after) return true;
  }
  return false;
}

struct ScreenCheck {
  std::string args;
  std::string keys;
  int row = 0;
  std::string text;
  std::string prose;  // the page's text that follows the group of checks
  int line = 0;
};

struct FileCheck {
  std::string keys;
  std::string file;
  std::string text;
  int line = 0;
};

struct RunExample {
  std::vector<std::string> pages;
  std::vector<std::string> outputs;
  std::vector<std::string> commands;
  std::vector<std::string> shown;  // lines of their output the page shows
  int line = 0;
};

struct Page {
  std::string name;
  std::string today;
  std::vector<std::string> uses;
  std::map<std::string, std::vector<std::string>> examples;  // file name, its lines
  std::vector<ScreenCheck> checks;
  std::vector<FileCheck> fileChecks;
  std::vector<RunExample> runs;
  std::vector<std::string> errors;
};

// "KEYS => ROW: TEXT" or "KEYS => FILE: TEXT"; false when the form is wrong.
bool splitCheck(const std::string& body, std::string& keys, std::string& where, std::string& text) {
  const auto arrow = body.find(" => ");
  if (arrow == std::string::npos) return false;
  const auto colon = body.find(": ", arrow);
  if (colon == std::string::npos) return false;
  keys = trim(body.substr(0, arrow));
  where = trim(body.substr(arrow + 4, colon - arrow - 4));
  text = body.substr(colon + 2);
  return !keys.empty() && !where.empty() && !text.empty();
}

Page readPage(const std::string& name) {
  Page page;
  page.name = name;
  const std::vector<std::string> lines = splitLines(readFile(fs::path(MIBO_MAN_DIR) / name));
  // Checks whose text is still being gathered, and whether a text line came since.
  std::vector<std::size_t> open;
  bool proseSinceCheck = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i + 1);
    const auto fail = [&page, number](const std::string& what) {
      page.errors.push_back("line " + std::to_string(number) + ": " + what);
    };
    // The .EX block after line i, as unescaped lines; i moves to its .EE.
    const auto takeBlock = [&](std::vector<std::string>& block) {
      std::size_t j = i + 1;
      while (j < lines.size() && lines[j].rfind(".EX", 0) != 0) {
        // Only requests such as .PP or .in may stand between the comment and the block.
        if (lines[j].rfind(kCommentPrefix, 0) == 0 || lines[j].empty() || lines[j][0] != '.') {
          fail("no .EX block follows");
          return;
        }
        ++j;
      }
      for (++j; j < lines.size() && lines[j].rfind(".EE", 0) != 0; ++j) {
        std::string text;
        std::string error;
        if (!unescapeExample(lines[j], text, error)) fail(error);
        block.push_back(text);
      }
      i = j;
    };

    if (line.rfind(kCommentPrefix, 0) != 0) {
      const bool heading = line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0;
      if (heading) open.clear();
      if (line.rfind(".\\\"", 0) != 0) {
        for (std::size_t c : open) page.checks[c].prose += proseOf(line);
        if (!open.empty()) proseSinceCheck = true;
      }
      continue;
    }
    const std::string comment = line.substr(std::char_traits<char>::length(kCommentPrefix));
    const bool isCheck = comment.rfind("check", 0) == 0;
    if (isCheck && proseSinceCheck) {
      open.clear();
      proseSinceCheck = false;
    }
    if (comment.rfind("today: ", 0) == 0) {
      page.today = trim(comment.substr(7));
    } else if (comment.rfind("uses: ", 0) == 0) {
      page.uses = words(comment.substr(6));
    } else if (comment.rfind("example: ", 0) == 0) {
      open.clear();
      const std::string file = trim(comment.substr(9));
      if (page.examples.count(file) != 0) fail("a second example of " + file);
      takeBlock(page.examples[file]);
    } else if (comment.rfind("check-file: ", 0) == 0) {
      FileCheck check;
      check.line = number;
      if (!splitCheck(comment.substr(12), check.keys, check.file, check.text)) {
        fail("a check-file comment of another form");
      }
      page.fileChecks.push_back(check);
    } else if (comment.rfind("check", 0) == 0) {
      ScreenCheck check;
      check.line = number;
      std::string rest = comment.substr(5);
      if (rest.rfind('(', 0) == 0) {
        const auto close = rest.find(')');
        if (close == std::string::npos) {
          fail("a check without the ) of its options");
          continue;
        }
        check.args = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
      }
      std::string row;
      if (rest.rfind(": ", 0) != 0 || !splitCheck(rest.substr(2), check.keys, row, check.text)) {
        fail("a check comment of another form");
        continue;
      }
      check.row = std::atoi(row.c_str());
      if (check.row < 1 || check.row > 25) fail("a check of a row outside 1-25");
      open.push_back(page.checks.size());
      page.checks.push_back(check);
    } else if (comment.rfind("run: ", 0) == 0) {
      RunExample run;
      run.line = number;
      const std::string body = comment.substr(5);
      const auto arrow = body.find("=>");
      if (arrow == std::string::npos) {
        fail("a run comment without =>");
        continue;
      }
      run.pages = words(body.substr(0, arrow));
      run.outputs = words(body.substr(arrow + 2));
      std::vector<std::string> block;
      takeBlock(block);
      for (const std::string& command : block) {
        if (command.rfind("$ ", 0) == 0) {
          run.commands.push_back(command.substr(2));
        } else {
          run.shown.push_back(command);
        }
      }
      if (run.commands.empty()) fail("a run example without a $ command");
      page.runs.push_back(run);
    }
  }
  return page;
}

// Writes a page's example files, and those of the pages it uses, into a directory, in
// Shift-JIS with CR LF and the Ctrl-Z that MS-DOS editors left at the end.
void writeExamples(const TempDir& dir, const std::vector<std::string>& pageNames) {
  std::set<std::string> written;
  for (const std::string& name : pageNames) {
    const Page page = readPage(name);
    for (const auto& [file, lines] : page.examples) {
      ASSERT_TRUE(written.insert(file).second) << file << " is an example of two pages";
      std::string utf8;
      for (const std::string& line : lines) utf8 += line + "\r\n";
      const std::string& bytes = mibo::sjis(utf8);
      ASSERT_EQ(mibo::sjisToUtf8(bytes), utf8) << name << ": " << file << " has a character "
                                               << "that Shift-JIS cannot hold";
      dir.write(file, bytes + '\x1A');
    }
  }
}

// The pages whose examples a page's checks run on: its own and those it uses.
std::vector<std::string> scenarioPages(const Page& page) {
  std::vector<std::string> pages = page.uses;
  pages.push_back(page.name);
  return pages;
}

// Runs mibo headless in a fresh directory of the scenario; the screen at the end as
// 25 rows of UTF-8, and the directory for a look at its files.
struct MiboRun {
  Outcome outcome;
  std::vector<std::string> rows;
  std::unique_ptr<TempDir> dir;
};

MiboRun runMibo(const Page& page, const std::string& args, const std::string& keys) {
  MiboRun run;
  run.dir = std::make_unique<TempDir>();
  writeExamples(*run.dir, scenarioPages(page));
  const fs::path screen = run.dir->path() / "screen.txt";
  std::string command = "cd " + shellQuoted(run.dir->path().string()) + " && " +
                        shellQuoted(MIBO_BINARY) + " --today=" + shellQuoted(page.today);
  for (const std::string& arg : words(args)) command += " " + shellQuoted(arg);
  command += " --keys=" + shellQuoted(keys) + " --screen=" + shellQuoted(screen.string());
  run.outcome = runShell(command);
  run.rows = splitLines(readFile(screen));
  return run;
}

std::string describe(const Page& page, int line) {
  return page.name + ":" + std::to_string(line);
}

class ManPage : public testing::TestWithParam<std::string> {};

TEST(ManPages, TheInstallRulesListEveryPageOfTheSourceTree) {
  std::set<std::string> inTree;
  for (const auto& entry : fs::directory_iterator(MIBO_MAN_DIR)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext.size() == 2 && ext[1] >= '1' && ext[1] <= '9') inTree.insert(name);
  }
  const std::vector<std::string> pages = listedPages();
  EXPECT_EQ(std::set<std::string>(pages.begin(), pages.end()), inTree);
}

TEST_P(ManPage, PassesMandocLint) {
  MIBO_REQUIRE_PROGRAM("mandoc", "mandoc");
  const std::string path = (fs::path(MIBO_MAN_DIR) / GetParam()).string();
  const Outcome lint = runShell("mandoc -Tlint " + shellQuoted(path));
  EXPECT_EQ(lint.status, 0);
  EXPECT_EQ(lint.output, "");
}

TEST_P(ManPage, RendersWithGroffWithoutAWarning) {
  MIBO_REQUIRE_PROGRAM("groff", "groff-base");
  const std::string path = (fs::path(MIBO_MAN_DIR) / GetParam()).string();
  const Outcome render = runShell("groff -k -man -Tutf8 -ww -z " + shellQuoted(path));
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.output, "");
}

TEST_P(ManPage, RendersItsNameSectionAndTheProgramVersion) {
  MIBO_REQUIRE_PROGRAM("mandoc", "mandoc");
  const fs::path file(GetParam());
  const std::string name = file.stem().string();
  const std::string section = file.extension().string().substr(1);
  const std::string path = (fs::path(MIBO_MAN_DIR) / file).string();
  const Outcome rendered = runShell("mandoc -Tutf8 " + shellQuoted(path));
  ASSERT_EQ(rendered.status, 0);
  const Outcome text{rendered.status, withoutOverstrikes(rendered.output)};
  std::string title = name;
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> lines = splitLines(text.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind(title + "(" + section + ")", 0), 0u) << lines.front();
  // The whatis line: the page's name, a dash and what it is.
  EXPECT_NE(text.output.find("NAME\n       " + name + " - "), std::string::npos);
  EXPECT_NE(lines.back().find(std::string("mibo ") + MIBO_VERSION), std::string::npos)
      << "the page's footer names another version: " << lines.back();
}

TEST_P(ManPage, WorkedExamplesShowTheFiguresItsTextStates) {
  const Page page = readPage(GetParam());
  for (const std::string& error : page.errors) ADD_FAILURE() << page.name << " " << error;
  if (page.checks.empty() && page.fileChecks.empty()) {
    EXPECT_TRUE(page.examples.empty()) << page.name << " has examples that nothing checks";
    return;
  }
  ASSERT_FALSE(page.today.empty()) << page.name << " has checks but no today: comment";

  std::map<std::pair<std::string, std::string>, MiboRun> runs;
  for (const ScreenCheck& check : page.checks) {
    SCOPED_TRACE(describe(page, check.line));
    auto key = std::make_pair(check.args, check.keys);
    if (runs.count(key) == 0) runs.emplace(key, runMibo(page, check.args, check.keys));
    const MiboRun& run = runs.at(key);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.output;
    ASSERT_EQ(run.rows.size(), 25u);
    const std::string& row = run.rows[static_cast<std::size_t>(check.row - 1)];
    EXPECT_NE(row.find(check.text), std::string::npos)
        << "row " << check.row << " is \"" << row << "\", not holding \"" << check.text << "\"";
    for (const std::string& number : numbersIn(check.text)) {
      EXPECT_TRUE(holdsNumber(check.prose, number))
          << "the text after the check does not state " << number << ": " << check.prose;
    }
  }
  for (const FileCheck& check : page.fileChecks) {
    SCOPED_TRACE(describe(page, check.line));
    const auto example = page.examples.find(check.file);
    ASSERT_NE(example, page.examples.end()) << "no example of " << check.file;
    EXPECT_NE(std::find(example->second.begin(), example->second.end(), check.text),
              example->second.end())
        << "\"" << check.text << "\" is not a line of the example " << check.file;
    const MiboRun run = runMibo(page, "", check.keys);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.output;
    const std::string bytes = run.dir->read(check.file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the line must end in CR LF";
    const std::vector<std::string> lines = splitLines(mibo::sjisToUtf8(bytes));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), check.text + "\r");
  }
}

TEST_P(ManPage, ExampleCommandsRunAsShown) {
  const Page page = readPage(GetParam());
  for (const RunExample& run : page.runs) {
    SCOPED_TRACE(describe(page, run.line));
    TempDir dir;
    writeExamples(dir, run.pages);
    const std::string bin = fs::path(MIBO_BINARY).parent_path().string();
    const std::string gen = fs::path(MIBO_GEN_BINARY).parent_path().string();
    // A home of its own, so no configuration directory of the user's is read.
    std::string script = "cd " + shellQuoted(dir.path().string()) +
                         " && export HOME=" + shellQuoted(dir.path().string()) +
                         " XDG_CONFIG_HOME= PATH=" + shellQuoted(bin + ":" + gen) +
                         ":\"$PATH\" && set -e";
    for (const std::string& command : run.commands) script += "\n" + command;
    const Outcome outcome = runShell("sh -c " + shellQuoted(script));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::vector<std::string> printed = splitLines(outcome.output);
    for (const std::string& line : run.shown) {
      EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
          << "the page shows \"" << line << "\", which the commands do not print:\n"
          << outcome.output;
    }
    for (const std::string& output : run.outputs) {
      if (output == "-") {
        EXPECT_NE(outcome.output.find(" MIBO! Ver.1.02c "), std::string::npos) << outcome.output;
        EXPECT_GE(splitLines(outcome.output).size(), 25u);
        continue;
      }
      const fs::path path = dir.path() / output;
      ASSERT_TRUE(fs::exists(path)) << output << " was not written";
      const std::string bytes = readFile(path);
      EXPECT_FALSE(bytes.empty()) << output;
      if (path.extension() == ".png") {
        EXPECT_EQ(bytes.substr(0, 4), "\x89PNG") << output;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(listedPages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) {
                             name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                           }
                           return name;
                         });

}  // namespace
