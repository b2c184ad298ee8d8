// What the screen shows besides the basic-data window: the shown period, the report of
// the lower window and the graph of the graph window.
#pragma once

#include <cstdint>

namespace mibo {

// The report in the lower window; it decides what is drawn again after a correction.
enum class ViewMode : std::int16_t {
  None = 0,  // nothing, as with no nets
  NetDetail = 1,
  NetList = 2,
  TelephoneDetail = 3,
  ProgramList = 4,
  Help = 5,
  BestTen = 6,
};

struct ViewState {
  std::int16_t periodOffset = 0;  // 0 current period, -1 the one before, ...
  ViewMode viewMode = ViewMode::None;
  std::int16_t detailNet = 0;      // 0-based
  std::int16_t shownGraphNet = 0;  // 0 period graph, n net n (1-based)
};

}  // namespace mibo
