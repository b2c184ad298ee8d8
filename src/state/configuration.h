// What the two configuration files and the command line leave for the rest of the
// program: settings, colours, communication programs and nets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mibo {

// Command-line option settings and the three file names.
struct Options {
  std::int16_t startNet = 0;            // -M: 1-10, 0 none
  std::int16_t startWithTelDetail = 0;  // -I
  std::int16_t netListWithTax = 0;      // -F1
  std::string configFileName = "mibo.cfg";
  std::string netFileName = "mibo.bil";
  std::string adjustFileName = "mibo.dat";
};

// Directory prefixes tried after the bare name: entry 0 the program's directory,
// entries 1-10 from PATH. Each is empty or ends in '/'.
struct SearchList {
  std::array<std::string, 11> dirs{};
  // Where the adjustment file was found: -1 bare name, 0-10 search entry, 11 nowhere.
  int adjustmentDirIndex = 11;
  // Where the main configuration was found: -1 bare name, 0-10 search entry. An
  // adjustment file found nowhere is created behind the same entry.
  int configDirIndex = -1;
};

struct ColorTriple {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
};

// Global settings of the main configuration file.
struct MainSettings {
  std::int16_t periodStartDay = 0;  // #C_DAY + 1, 0 when absent
  std::int16_t telBase = 0;
  std::int32_t feeTarget = 0;
  std::int16_t teleJawsType = 0;           // digit - 1
  std::array<std::int16_t, 2> graphMax{};  // [0] yen, [1] minutes
  std::int16_t graphType = 0;              // 1 yen, 2 minutes; TAB switches it
  std::int16_t wordColor = 0;
  std::int16_t specialParameter = 0;  // #SPECIALPARAMETER: the colour of the emphasised totals
  std::int16_t titleColor = 0;
  std::int16_t windowTitleColor = 0;
  std::array<ColorTriple, 4> paletteSettings{};  // back, window, graph 1, graph 2
};

// One communication program and the layout of its log lines.
struct SoftwareEntry {
  std::string name;  // at most 19 bytes
  std::int16_t dateColumn = 0;
  std::int16_t timeColumn = 0;
  std::int16_t durationColumn = 0;
  std::int16_t chargeColumn = 0;
  std::int16_t destinationColumn = 0;
  std::int16_t destinationTrim = 0;
  std::int16_t timeIsEnd = 0;
  std::int16_t keyLength = 0;  // at most 25
  std::int16_t monthNameColumn = 0;
  std::array<char, 5> dateSeparators{};  // zero-filled after the last one
  std::string logPath;                   // held whole
};

// Fee rules of a net: FEE0 and up to five more.
constexpr int kMaxRules = 6;
// Destination names of a net: NAME1 to NAME9, and a slot that stays empty.
constexpr int kNetNameSlots = 10;

struct FeeRule {
  std::int16_t amount = 0;
  std::int16_t unitMinutes = 0;
  std::int16_t low = 0;
  std::int16_t high = 0;
};

// What a net's fee rules after the first are; the numbers are those of the net file.
enum class RuleKind : std::int16_t { None = 0, TimeWindows = 1, MinuteTiers = 2 };

struct NetEntry {
  std::string title;                               // at most 39 bytes
  std::array<std::string, kNetNameSlots> names{};  // slot 9 stays empty
  std::array<FeeRule, kMaxRules> rules{};
  std::int16_t ruleCount = 0;
  RuleKind ruleKind = RuleKind::None;
  std::int16_t baseFee = 0;
  std::int16_t feeMin = 0;
  std::int16_t feeMax = 0;
  std::int16_t changeSec = 0;
  std::int16_t fix = 0;
  std::int16_t periodStartDay = 0;
  std::array<std::int16_t, 2> graphMax{};  // [0] minutes, [1] yen
  std::int16_t graphType = 0;              // 1 minutes, 2 fee; TAB switches it
  std::int16_t target = 0;
};

constexpr int kMaxPrograms = 10;
constexpr int kMaxNets = 10;

struct Configuration {
  MainSettings settings;
  std::array<SoftwareEntry, kMaxPrograms> softwareTable{};
  int softwareCount = 0;
  std::array<NetEntry, kMaxNets> netTable{};
  int netCount = 0;
};

}  // namespace mibo
