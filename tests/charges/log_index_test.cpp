// Log index tests: a log indexed in parts hands over the same lines as one reading of the
// whole, each segment read alone gives its own lines, and the parts a loading adds up
// hold only what the wanted months need.
#include "charges/log_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/memory_files.h"

namespace mibo::test {
namespace {

// Lines as the test's layout reads them: "YYMM charge ...": key and charge, every line
// that begins with four digits accepted. Each line seen is also written down.
struct TestClassify {
  std::vector<std::string>* seen = nullptr;
  IndexedLine read(const unsigned char* t, std::size_t length) const {
    if (seen != nullptr) seen->emplace_back(reinterpret_cast<const char*>(t), length);
    IndexedLine line;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i >= length || t[i] < '0' || t[i] > '9') return line;
    }
    line.accepted = true;
    line.key = monthKey((t[0] - '0') * 10 + (t[1] - '0'), (t[2] - '0') * 10 + (t[3] - '0'));
    for (std::size_t i = 5; i < length && i < 11 && t[i] >= '0' && t[i] <= '9'; ++i) {
      line.charge = line.charge * 10 + (t[i] - '0');
    }
    return line;
  }
  struct State {};
  IndexedLine operator()(State&, const unsigned char* t, std::size_t length) const {
    return read(t, length);
  }
  // A piece read the careful way: without its line end, as a whole line would be.
  IndexedLine operator()(State&, const LineBuffer& line) const {
    std::size_t length = line.length;
    if (length > 0 && line.text[length - 1] == '\n') --length;
    return read(reinterpret_cast<const unsigned char*>(line.text), length);
  }
};

// Every line or piece of a whole reading, without line ends.
std::vector<std::string> plainLines(const RandomAccessFile& file, std::uint64_t begin = 0,
                                    std::uint64_t end = RangeSource::kToTheEnd) {
  DosLineReader reader(std::make_unique<RangeSource>(file, begin, end));
  std::vector<std::string> lines;
  LineBuffer line;
  while (reader.next(line)) {
    std::size_t length = line.length;
    if (length > 0 && line.text[length - 1] == '\n') --length;
    lines.emplace_back(line.text, length);
  }
  return lines;
}

// Indexes one file in parts on one thread, writing down the lines in order.
LogIndex indexInParts(const RandomAccessFile& file, std::uint64_t partBytes,
                      std::vector<std::string>* seen, int threads = 1) {
  std::vector<IndexJob<TestClassify>> jobs(1);
  jobs[0].file = &file;
  jobs[0].classify.seen = seen;
  indexLogs(jobs, threads, partBytes);
  return jobs[0].index;
}

// A log of random lines: mostly short ones of a few months in date order, with long
// lines, lone CRs, blank lines, lines without a line end and the like mixed in.
std::string randomLog(std::mt19937& rng, bool withCtrlZ) {
  std::string text;
  int month = 1;
  const int lines = 200 + static_cast<int>(rng() % 400);
  for (int i = 0; i < lines; ++i) {
    if (rng() % 40 == 0) month = month % 12 + 1;
    char head[32];
    std::snprintf(head, sizeof head, "94%02d %06u ", month, static_cast<unsigned>(rng() % 1000));
    std::string line = head;
    switch (rng() % 12) {
      case 0:
        line += std::string(200 + rng() % 400, 'x');  // runs over the 255-byte pieces
        break;
      case 1:
        line += "a\rb";  // a CR that ends nothing
        break;
      case 2:
        line.clear();
        break;
      case 3:
        line = std::string(254 + rng() % 3, 'y');
        break;
      default:
        line += "NET";
        break;
    }
    text += line;
    text += rng() % 3 == 0 ? "\n" : "\r\n";
  }
  if (withCtrlZ) text.insert(rng() % text.size(), "\x1A");
  if (rng() % 2 == 0) text += "9401 000001 last line without its end";
  return text;
}

TEST(LogIndex, PartsHandOverTheLinesOfOneReading) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    const bool ctrlZ = round % 3 == 0;
    const MemoryRandomAccessFile file("log", randomLog(rng, ctrlZ));
    const std::vector<std::string> expected = plainLines(file);
    for (const std::uint64_t partBytes : {1ULL, 13ULL, 100ULL, 1000ULL, 1ULL << 30}) {
      if (partBytes == 1 && round % 10 != 0) continue;  // slow: a reader for each byte
      std::vector<std::string> seen;
      indexInParts(file, partBytes, &seen);
      // Parts after the one with the Ctrl-Z are read too, and left out of the index.
      if (ctrlZ && seen.size() > expected.size()) seen.resize(expected.size());
      ASSERT_EQ(seen, expected) << "round " << round << ", parts of " << partBytes;
    }
  }
}

TEST(LogIndex, EachSegmentReadAloneGivesItsOwnLines) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const MemoryRandomAccessFile file("log", randomLog(rng, round % 4 == 0));
    const std::vector<std::string> expected = plainLines(file);
    for (const std::uint64_t partBytes : {300ULL, 5000ULL, 1ULL << 30}) {
      const LogIndex index = indexInParts(file, partBytes, nullptr);
      ASSERT_FALSE(index.segments.empty());
      EXPECT_EQ(index.segments.front().begin, 0U);
      std::vector<std::string> joined;
      std::int64_t charges = 0;
      for (std::size_t i = 0; i < index.segments.size(); ++i) {
        const LogSegment& segment = index.segments[i];
        const std::uint64_t end =
            i + 1 < index.segments.size() ? index.segments[i + 1].begin : RangeSource::kToTheEnd;
        ASSERT_LT(segment.begin, end);
        std::int64_t own = 0;
        int low = 9999;
        int high = -1;
        for (const std::string& line : plainLines(file, segment.begin, end)) {
          joined.push_back(line);
          const IndexedLine read =
              TestClassify{}.read(reinterpret_cast<const unsigned char*>(line.data()), line.size());
          if (!read.accepted) continue;
          own += read.charge;
          if (read.key >= 0) {
            low = std::min(low, read.key);
            high = std::max(high, read.key);
          }
        }
        EXPECT_EQ(segment.charges, own);
        EXPECT_EQ(segment.firstKey, high < 0 ? -1 : low);
        EXPECT_EQ(segment.lastKey, high);
        charges += own;
      }
      // Reading segment after segment ends where the whole reading does.
      EXPECT_EQ(joined, expected) << "round " << round << ", parts of " << partBytes;
      EXPECT_GE(charges, 0);
    }
  }
}

TEST(LogIndex, LogInDateOrderGivesASegmentPerMonth) {
  std::string text;
  for (int month = 1; month <= 6; ++month) {
    for (int i = 0; i < 300; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "95%02d 000010 some destination name\r\n", month);
      text += line;
    }
  }
  const MemoryRandomAccessFile file("log", text);
  for (const std::uint64_t partBytes : {2000ULL, 1ULL << 30}) {
    const LogIndex index = indexInParts(file, partBytes, nullptr, 4);
    ASSERT_EQ(index.segments.size(), 6U) << partBytes;
    for (int month = 1; month <= 6; ++month) {
      const LogSegment& segment = index.segments[static_cast<std::size_t>(month - 1)];
      EXPECT_EQ(segment.firstKey, monthKey(95, month));
      EXPECT_EQ(segment.lastKey, monthKey(95, month));
      EXPECT_EQ(segment.charges, 3000);
      EXPECT_EQ(segment.begin,
                static_cast<std::uint64_t>(month - 1) * 300 * 35);  // 35 bytes a line
    }
  }
}

TEST(LogIndex, AReadErrorEndsTheIndexWhereverThePartsLie) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "9503 000001 NET\r\n";  // 17 bytes a line
  for (const long errorAt : {0L, 5L, 17L * 100, 17L * 100 + 3, 17L * 399 + 16}) {
    const MemoryRandomAccessFile file("log", text, errorAt);
    for (const std::uint64_t partBytes : {50ULL, 1000ULL, 1ULL << 30}) {
      const LogIndex index = indexInParts(file, partBytes, nullptr, 3);
      EXPECT_TRUE(index.readError) << errorAt << " " << partBytes;
      std::int64_t charges = 0;
      for (const LogSegment& segment : index.segments) charges += segment.charges;
      // The whole lines before the error count, the one it cuts does not.
      EXPECT_EQ(charges, errorAt / 17) << errorAt << " " << partBytes;
    }
  }
}

TEST(LogIndex, PartsReadOnlyTheWantedMonths) {
  LogIndex index;
  index.segments = {{0, 5, static_cast<std::int16_t>(monthKey(94, 1)),
                     static_cast<std::int16_t>(monthKey(94, 1))},
                    {100, 7, static_cast<std::int16_t>(monthKey(94, 2)),
                     static_cast<std::int16_t>(monthKey(94, 2))},
                    {200, 11, static_cast<std::int16_t>(monthKey(94, 3)),
                     static_cast<std::int16_t>(monthKey(94, 4))},
                    {300, 13, -1, -1},
                    {400, 17, static_cast<std::int16_t>(monthKey(94, 5)),
                     static_cast<std::int16_t>(monthKey(94, 5))}};
  WantedMonths wanted;
  wanted.add(monthKey(94, 2));
  wanted.add(monthKey(94, 4));
  const LogParts some = partsFor(index, wanted);
  ASSERT_EQ(some.parts.size(), 1U);
  EXPECT_EQ(some.parts[0].chargesBefore, 5);
  EXPECT_EQ(some.parts[0].begin, 100U);
  EXPECT_EQ(some.parts[0].end, 300U);
  EXPECT_EQ(some.chargesAfter, 30);

  WantedMonths everything;
  everything.add(-1);
  const LogParts all = partsFor(index, everything);
  ASSERT_EQ(all.parts.size(), 1U);
  EXPECT_EQ(all.parts[0].begin, 0U);
  EXPECT_EQ(all.parts[0].end, RangeSource::kToTheEnd);
  EXPECT_EQ(all.parts[0].chargesBefore, 0);
  EXPECT_EQ(all.chargesAfter, 0);

  // A part takes segments while it is shorter than the part size.
  const LogParts cut = partsFor(index, everything, 150);
  ASSERT_EQ(cut.parts.size(), 3U);
  EXPECT_EQ(cut.parts[0].begin, 0U);
  EXPECT_EQ(cut.parts[0].end, 200U);
  EXPECT_EQ(cut.parts[1].begin, 200U);
  EXPECT_EQ(cut.parts[1].end, 400U);
  EXPECT_EQ(cut.parts[2].begin, 400U);
  EXPECT_EQ(cut.parts[2].end, RangeSource::kToTheEnd);
}

// A log of two months, the second a long segment: its first lines put a line end split
// as CR and LF, lines of more than one 255-byte piece, one of exactly 255 bytes (its line
// end read as a piece of its own), a lone CR and lines ended by LF alone within the first
// few hundred bytes, where the cuts of every part size up to 300 land; then ordinary
// lines. With ctrlZAt above 0, a Ctrl-Z that many bytes into the long segment, and more
// lines after it that no reading sees.
std::string longMonthLog(std::size_t ctrlZAt, std::uint64_t* longBegin) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "9402 000003 EARLIER\r\n";  // 21 bytes a line
  *longBegin = text.size();
  std::string month = "9403 000001 A\r\n9403 000002 B\r\n";
  month += "9403 000004 " + std::string(300, 'p') + "\r\n";
  month += "9403 000005 " + std::string(243, 'q') + "\r\n";  // 255 bytes
  month += "9403 000006 " + std::string(498, 'r') + "\n";    // two whole pieces
  month += "9403 000007 a\rb\n\n9403 000008 " + std::string(242, 's') + "\r\n";
  for (int i = 0; i < 1500; ++i) {
    month += "9403 0000" + std::to_string(10 + i % 90) + (i % 7 == 0 ? " LF\n" : " CRLF\r\n");
  }
  if (ctrlZAt > 0) {
    month.insert(ctrlZAt, "\x1A");
    for (int i = 0; i < 500; ++i) month += "9404 000099 AFTER THE END\r\n";
  }
  return text + month;
}

// A segment much longer than a part is cut at line starts, wherever the part size puts
// the cuts: each part read alone from where it begins gives the lines of one reading,
// and none begins after the Ctrl-Z that ends the text. Shorter segments are not cut.
TEST(LogIndex, ALongSegmentReadInCutPartsGivesTheLinesOfOneReading) {
  for (const std::size_t ctrlZAt : {std::size_t{0}, std::size_t{20000}, std::size_t{205}}) {
    std::uint64_t longBegin = 0;
    const std::string text = longMonthLog(ctrlZAt, &longBegin);
    const MemoryRandomAccessFile file("log", text);
    const std::vector<std::string> expected = plainLines(file);
    const LogIndex index = indexInParts(file, 4096, nullptr, 3);
    ASSERT_EQ(index.segments.size(), 2U);
    ASSERT_EQ(index.segments[1].begin, longBegin);
    const std::uint64_t textEnd = ctrlZAt > 0 ? longBegin + ctrlZAt : text.size();
    EXPECT_EQ(index.endOfText, ctrlZAt > 0 ? textEnd : ~std::uint64_t{0});
    WantedMonths wanted;
    wanted.add(monthKey(94, 2));
    wanted.add(monthKey(94, 3));
    for (std::uint64_t partBytes = 1; partBytes <= 300; ++partBytes) {
      SCOPED_TRACE(testing::Message() << "Ctrl-Z at " << ctrlZAt << ", parts of " << partBytes);
      const LogParts parts = partsFor(index, wanted, partBytes, &file);
      const std::size_t uncut = partsFor(index, wanted, partBytes).parts.size();
      const std::uint64_t most = kLongSegmentParts * partBytes;
      if (textEnd - longBegin > most || longBegin > most) {
        ASSERT_GT(parts.parts.size(), uncut);
      } else {
        ASSERT_EQ(parts.parts.size(), uncut);
      }
      std::vector<std::string> joined;
      for (const LogPart& part : parts.parts) {
        ASSERT_LT(part.begin, textEnd);
        ASSERT_TRUE(part.begin == 0 || text[part.begin - 1] == '\n');
        for (std::string& line : plainLines(file, part.begin, part.end)) {
          joined.push_back(std::move(line));
        }
      }
      ASSERT_EQ(joined, expected);
    }
  }
}

}  // namespace
}  // namespace mibo::test
