// PC-9801 key codes of typed characters, and key scripts.
#include "platform/keys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace mibo {
namespace {

// A KeyCode holds the scan code in its high byte and the character in its low byte, so '1' on scan
// 0x01 is 0x0131. Characters that share a key differ in the low byte alone: ';' is 0x263B and '+'
// is 0x262B, both on scan 0x26.
TEST(KeyForCharacter, PC9801ScanCodeTable) {
  struct Case {
    char c;
    KeyCode want;
  };
  const Case cases[] = {
      {'1', 0x0131},
      {'2', 0x0232},
      {'3', 0x0333},
      {'4', 0x0434},
      {'5', 0x0535},
      {'6', 0x0636},
      {'7', 0x0737},
      {'8', 0x0838},
      {'9', 0x0939},
      {'0', 0x0A30},
      {'-', 0x0B2D},
      {'=', 0x0B3D},
      {'q', 0x1071},
      {'w', 0x1177},
      {'e', 0x1265},
      {'r', 0x1372},
      {'t', 0x1474},
      {'y', 0x1579},
      {'u', 0x1675},
      {'i', 0x1769},
      {'o', 0x186F},
      {'p', 0x1970},
      {'a', 0x1D61},
      {'s', 0x1E73},
      {'d', 0x1F64},
      {'f', 0x2066},
      {'g', 0x2167},
      {'h', 0x2268},
      {'j', 0x236A},
      {'k', 0x246B},
      {'l', 0x256C},
      {';', 0x263B},
      {'+', 0x262B},
      {':', 0x273A},
      {'*', 0x272A},
      {'z', 0x297A},
      {'x', 0x2A78},
      {'c', 0x2B63},
      {'v', 0x2C76},
      {'b', 0x2D62},
      {'n', 0x2E6E},
      {'m', 0x2F6D},
      {'/', 0x322F},
      {'?', 0x323F},
      {' ', 0x3420},
      // Upper case: the same key, the character as typed.
      {'Q', 0x1051},
      {'E', 0x1245},
      {'Y', 0x1559},
      {'N', 0x2E4E},
      {'M', 0x2F4D},
      {'Z', 0x295A},
      {'A', 0x1D41},
      {'P', 0x1950},
  };
  for (const Case& c : cases) {
    const auto key = keyForCharacter(c.c);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(key.has_value()) << c.c;
    EXPECT_EQ(*key, c.want) << c.c;
  }
}

TEST(KeyForCharacter, CharactersNoKeyOfOursCarries) {
  // Where char is signed, '\xc3' and '\x82' are negative, so a lookup that used the raw char as an
  // index would reach outside its table. The cast to int makes unprintable characters readable in
  // a failure message.
  for (char c : {'.', ',', '!', '#', '\x1b', '\r', '\n', '\0', '\x7f', '\xc3', '\x82'}) {
    EXPECT_FALSE(keyForCharacter(c).has_value()) << static_cast<int>(c);
  }
}

// Space must equal what keyForCharacter gives for ' ', so that a named and a typed space are the
// same key. Return shows the split: 0x1C0D is scan 0x1C with character 0x0D.
TEST(KeyCodes, SpecialKeys) {
  EXPECT_EQ(key::Esc, 0x001B);
  EXPECT_EQ(key::Return, 0x1C0D);
  EXPECT_EQ(key::Bs, 0x0E08);
  EXPECT_EQ(key::Tab, 0x0F09);
  EXPECT_EQ(key::Space, 0x3420);
  EXPECT_EQ(scanOf(key::Return), 0x1C);
  EXPECT_EQ(charOf(key::Return), 0x0D);
}

TEST(ParseKeyScript, NamedKeys) {
  std::vector<KeyCode> keys;
  std::string error;
  ASSERT_TRUE(parseKeyScript(
      "ESC RET BS TAB SPC UP DOWN LEFT RIGHT ROLLUP ROLLDOWN HELP KP- KP+ KP*", keys, error))
      << error;
  // The keys from UP to HELP carry no character, so their low byte is zero and they can be told
  // apart by scan code alone. KP- is 0x402D while a typed '-' is 0x0B2D: the same character from a
  // different key.
  EXPECT_EQ(keys,
            (std::vector<KeyCode>{0x001B, 0x1C0D, 0x0E08, 0x0F09, 0x3420, 0x3A00, 0x3D00, 0x3B00,
                                  0x3C00, 0x3600, 0x3700, 0x3F00, 0x402D, 0x492B, 0x452A}));
}

// White space separates tokens and gives no key itself, which is why a space needs the name SPC. A
// token that is a name as a whole becomes one key; another token is typed character by character.
// So KP-KP+ gives six keys, not two.
TEST(ParseKeyScript, GrammarCases) {
  struct Case {
    const char* script;
    std::vector<KeyCode> want;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t\n ", {}},
      {"q", {0x1071}},
      {"Q", {0x1051}},
      {"e1", {0x1265, 0x0131}},
      {"  e  1\tRET\r\ny ", {0x1265, 0x0131, 0x1C0D, 0x1579}},
      {"esc", {0x1265, 0x1E73, 0x2B63}},           // names are upper case only
      {"RETX", {0x1352, 0x1245, 0x1454, 0x2A58}},  // not a name: typed
      {"-=;+:*/?", {0x0B2D, 0x0B3D, 0x263B, 0x262B, 0x273A, 0x272A, 0x322F, 0x323F}},
      {"KP-KP+", {0x244B, 0x1950, 0x0B2D, 0x244B, 0x1950, 0x262B}},
      {"120 RET", {0x0131, 0x0232, 0x0A30, 0x1C0D}},
  };
  for (const Case& c : cases) {
    std::vector<KeyCode> keys;
    std::string error;
    EXPECT_TRUE(parseKeyScript(c.script, keys, error)) << c.script << ": " << error;
    EXPECT_EQ(keys, c.want) << c.script;
  }
}

TEST(ParseKeyScript, ACharacterWithoutAKeyIsAnError) {
  for (const char* script : {"a.b", "RET !", "\x1b", "\xe3\x81\x82"}) {
    // The marker value shows that a failed parse does not touch the caller's list. In a.b the 'a'
    // is valid and comes before the failure, so keys must not be handed over until the whole
    // script has parsed.
    std::vector<KeyCode> keys{0x1234};
    std::string error;
    EXPECT_FALSE(parseKeyScript(script, keys, error)) << script;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(keys, std::vector<KeyCode>{0x1234});  // left as it was
    // The escape byte and the UTF-8 bytes in these scripts must be described in printable form, or
    // showing the message would send them to the terminal.
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "message holds a control byte";
  }
  std::vector<KeyCode> keys;
  std::string error;
  parseKeyScript("a.b", keys, error);
  EXPECT_NE(error.find("'.'"), std::string::npos) << error;
}

TEST(LoadKeysOption, InlineOrFromAFile) {
  test::TempDir dir;
  // The line feeds in the file separate tokens just as spaces do, so this gives e, 1 and Return.
  const std::string path = dir.write("keys.txt", "e 1\nRET\n");
  std::vector<KeyCode> keys;
  std::string error;
  ASSERT_TRUE(loadKeysOption("@" + path, keys, error)) << error;
  EXPECT_EQ(keys, (std::vector<KeyCode>{0x1265, 0x0131, 0x1C0D}));

  // The same vector is used again: the new keys replace the three from the file and are not added
  // to them.
  ASSERT_TRUE(loadKeysOption("ESC", keys, error)) << error;
  EXPECT_EQ(keys, (std::vector<KeyCode>{0x001B}));

  EXPECT_FALSE(loadKeysOption("@" + (dir.path() / "missing").string(), keys, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(loadKeysOption("@" + dir.path().string(), keys, error));

  // This file opens and reads well; it is refused for its contents, since '.' has no key.
  dir.write("bad.txt", "a . b");
  EXPECT_FALSE(loadKeysOption("@" + (dir.path() / "bad.txt").string(), keys, error));

  // A device would be read for ever and a FIFO would wait for a writer.
  EXPECT_FALSE(loadKeysOption("@/dev/zero", keys, error));
  EXPECT_NE(error.find("/dev/zero"), std::string::npos) << error;
  const std::string fifo = (dir.path() / "fifo").string();
  // The owner may read and write the FIFO, so a refusal comes from the kind of file and not from
  // its permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(loadKeysOption("@" + fifo, keys, error));
}

TEST(ScriptKeySource, PlaysItsKeysThenEndsInput) {
  ScriptKeySource source({0x1265, 0x001B});
  EXPECT_EQ(source.readKey(), 0x1265);
  EXPECT_EQ(source.readKey(), 0x001B);
  EXPECT_EQ(source.consumed(), 2U);
  EXPECT_THROW(source.readKey(), InputEnded);
  // The end of input is lasting: a further read throws again, and does not wait or start the
  // script over.
  EXPECT_THROW(source.readKey(), InputEnded);
}

}  // namespace
}  // namespace mibo
