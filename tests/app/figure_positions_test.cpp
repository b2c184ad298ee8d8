// Figures of nine, seven and six digits in three periods shown one after another: each
// stays at its column while it fits in the left column, and nothing of a wider one stays.
//
// The fixture: closing day 20, today 20 February 1994 (the last day of '94/1/21-'94/2/20,
// so the forecast is the total). That period holds 101 calls of 999999 yen (100999899),
// the one before 999999 + 470 (1000469), the one before that 123456.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

std::string call(const char* date, const char* charge) {
  return std::string(date) + " 10:00:00 00:01:00 " + charge + " BIGNET\n";
}

class FigurePositions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.writeSjis("mibo.cfg",
                  "#C_DAY\n20\n#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n"
                  "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n");
    std::string log =
        call("93/12/01", "123456") + call("94/01/10", "999999") + call("94/01/11", "   470");
    for (int i = 0; i < 101; ++i) log += call("94/02/03", "999999");
    dir.writeSjis("term.log", log);
  }

  // Runs the program with the keys; the screen as it stood at the end.
  Screen run(const std::string& script) {
    std::vector<KeyCode> keys;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, keys, error)) << error;
    ScriptKeySource source(keys);
    test::FakeClock clock(CivilDate{1994, 2, 20}, 10 * 3600);
    auto ctx = std::make_unique<Context>();
    ctx->keys = &source;
    ctx->clock = &clock;
    test::ScopedCwd cwd(dir.path());
    EXPECT_EQ(runProgram(*ctx, {"mibo"}), 0);
    return ctx->screenAtEnd;
  }

  test::TempDir dir;
};

TEST_F(FigurePositions, NineThenSevenThenSixDigitsInTheBasicDataWindow) {
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  struct Step {
    const char* keys;
    std::string total;     // columns 3-40 of row 4
    std::string forecast;  // columns 3-40 of row 5
  };
  const Step steps[] = {
      // "%6ld 円" at column 30 would end in 41: nine digits start at 29, 円 at 39-40.
      {"", "合計" + blanks(22) + "100999899 円", "今月分予想" + blanks(16) + "100999899 円"},
      // Seven digits fit at column 30: digits 30-36, 円 38-39; no forecast for a past period.
      {"LEFT RET", "合計" + blanks(23) + "1000469 円 ", blanks(38)},
      // Six digits: 円 at 37-38, and nothing at 39-40.
      {"LEFT RET LEFT RET", "合計" + blanks(23) + "123456 円  ", blanks(38)},
  };
  for (const Step& step : steps) {
    const Screen screen = run(step.keys);
    EXPECT_EQ(textAt(screen, 3, 4, 38), step.total) << step.keys;
    EXPECT_EQ(textAt(screen, 3, 5, 38), step.forecast) << step.keys;
  }
}

}  // namespace
}  // namespace mibo
