// The main key loop: period steps, the reports of the lower window, the graph switch and
// the correction, with the view state that says what is on screen.
#include <cstdint>

#include "app/app.h"
#include "charges/charges.h"
#include "config/config.h"
#include "correct/correct.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// The earliest offset a step may reach, so the 16-bit offset never wraps.
constexpr int kEarliestOffset = -32767;
// Looks at the clock during the pause after a correction; the pause needs at most about
// 40 of them, the bound only keeps a clock that never moves from hanging the program.
constexpr int kMaxPauseLooks = 100;
constexpr int kPauseSleepMs = 50;

// True for the keys that step back one month and open the period window.
bool isBackKey(int key) {
  return key == scan::Minus || key == scan::Bs || key == scan::Left || key == scan::KeypadMinus;
}

// True for the keys that step forward one month and open the period window.
bool isForwardKey(int key) {
  return key == scan::Semicolon || key == scan::Right || key == scan::KeypadPlus;
}

// Loads the period of the new offset and draws its summary, graph and start view.
void reloadPeriod(Context& ctx, int offset) {
  ctx.view.periodOffset = static_cast<std::int16_t>(offset);
  computeNetPeriods(ctx, offset);
  loadAndShowPeriod(ctx);
  DrawForecastLines(ctx, offset);
  ClearGraphWindow(ctx);
  redrawStartView(ctx, offset);
}

// One step of the shown period, through the period window or straight away.
void stepPeriod(Context& ctx, int delta, bool withWindow) {
  ClearLowerWindow(ctx, Divider::Restore);
  stepShownPeriod(ctx, delta);
  int offset = ctx.view.periodOffset + delta;
  if (withWindow) offset = SelectPeriod(ctx, offset);
  ClearLowerWindow(ctx, Divider::Leave);
  reloadPeriod(ctx, offset);
}

// Back to the period that contains today, read afresh.
void backToCurrentPeriod(Context& ctx) {
  ctx.view.periodOffset = 0;
  ClearLowerWindow(ctx, Divider::Restore);
  readAndShowToday(ctx);
  reloadPeriod(ctx, 0);
}

// Switches the shown graph between its two kinds and draws it again.
void switchGraph(Context& ctx) {
  const int offset = ctx.view.periodOffset;
  const int shown = ctx.view.shownGraphNet;
  if (shown == 0) {
    ClearGraphWindow(ctx);
    std::int16_t& type = ctx.config.settings.graphType;
    type = type == 1 ? 2 : 1;
    DrawPeriodGraph(ctx, offset);
    return;
  }
  const int net = shown - 1;
  if (net < 0 || net >= ctx.config.netCount || net >= kMaxNets) return;
  ClearGraphWindow(ctx);
  std::int16_t& type = ctx.config.netTable[static_cast<std::size_t>(net)].graphType;
  type = type == 1 ? 2 : 1;
  DrawNetGraph(ctx, net, offset);
}

// Seconds of the time of day (hh:mm:ss), read as the rest of the program reads numbers,
// in a buffer of its own so that the file line buffer is left alone.
int secondsNow(Clock& clock) {
  LineBuffer time;
  time.assign(clock.timeOfDay());
  return static_cast<int>(readNumberAt(time, 6, 2));
}

// Keeps the correction's last message up until the second after next begins.
void pauseAfterCorrection(Context& ctx) {
  if (ctx.clock == nullptr) return;
  if (ctx.keys != nullptr) ctx.keys->present();
  const int t = secondsNow(*ctx.clock);
  for (int look = 0; look < kMaxPauseLooks; ++look) {
    ctx.clock->sleepMilliseconds(kPauseSleepMs);
    const int s = secondsNow(*ctx.clock);
    if (s != t && s != t + 1) return;
  }
}

// Draws the open report again, after a correction, without loading the period.
void redrawOpenView(Context& ctx) {
  const int offset = ctx.view.periodOffset;
  switch (ctx.view.viewMode) {
    case ViewMode::NetDetail:
      DrawNetDetail(ctx, ctx.view.detailNet, offset);
      break;
    case ViewMode::NetList:
      DrawNetChargeList(ctx);
      break;
    case ViewMode::TelephoneDetail:
      DrawTelephoneDetail(ctx, offset);
      break;
    case ViewMode::ProgramList:
      DrawProgramChargeList(ctx);
      break;
    case ViewMode::Help:
      DrawHelp(ctx);
      break;
    case ViewMode::BestTen:
      DrawBestTen(ctx);
      break;
    case ViewMode::None:
      break;
  }
}

// The correction dialog, the pause for its last message, and the open view again.
void correct(Context& ctx) {
  ClearLowerWindow(ctx, Divider::Restore);
  CorrectionDialog(ctx, ctx.view.periodOffset);
  pauseAfterCorrection(ctx);
  ClearLowerWindow(ctx, Divider::Restore);
  redrawOpenView(ctx);
}

// Handles one key other than ESC and Q; keys that do not apply are ignored.
void handleKey(Context& ctx, int key) {
  ViewState& view = ctx.view;
  const bool hasNets = ctx.config.netCount > 0;
  if (isBackKey(key)) {
    if (view.periodOffset > kEarliestOffset) stepPeriod(ctx, -1, true);
    return;
  }
  if (isForwardKey(key)) {
    if (view.periodOffset < 0) stepPeriod(ctx, +1, true);
    return;
  }
  switch (key) {
    case scan::RollUp:
      if (view.periodOffset < 0) stepPeriod(ctx, +1, false);
      break;
    case scan::RollDown:
      if (view.periodOffset > kEarliestOffset) stepPeriod(ctx, -1, false);
      break;
    case scan::Colon:
    case scan::KeypadStar:
      if (view.periodOffset != 0) backToCurrentPeriod(ctx);
      break;
    case scan::S:
      ClearLowerWindow(ctx, Divider::Restore);
      DrawProgramChargeList(ctx);
      view.viewMode = ViewMode::ProgramList;
      break;
    case scan::H:
    case scan::Slash:
    case scan::Help:
      ClearLowerWindow(ctx, Divider::Restore);
      DrawHelp(ctx);
      view.viewMode = ViewMode::Help;
      break;
    case scan::N:
      ClearLowerWindow(ctx, Divider::Restore);
      DrawBestTen(ctx);
      view.viewMode = ViewMode::BestTen;
      break;
    case scan::B:
      if (!hasNets) break;
      ClearLowerWindow(ctx, Divider::Restore);
      DrawNetChargeList(ctx);
      view.viewMode = ViewMode::NetList;
      break;
    case scan::I:
      ClearLowerWindow(ctx, Divider::Leave);
      ClearGraphWindow(ctx);
      DrawPeriodGraph(ctx, view.periodOffset);
      DrawTelephoneDetail(ctx, view.periodOffset);
      view.shownGraphNet = 0;
      view.viewMode = ViewMode::TelephoneDetail;
      break;
    case scan::M:
      if (!hasNets) break;
      ClearLowerWindow(ctx, Divider::Restore);
      view.shownGraphNet = static_cast<std::int16_t>(ChooseDetailNet(ctx, view.periodOffset));
      view.viewMode = ViewMode::NetDetail;
      view.detailNet = static_cast<std::int16_t>(view.shownGraphNet - 1);
      break;
    case scan::Tab:
      switchGraph(ctx);
      break;
    case scan::E:
      correct(ctx);
      break;
    default:
      break;
  }
}

}  // namespace

void readAndShowToday(Context& ctx) {
  readToday(ctx);
  DrawToday(ctx);
}

void reportReadError(Context& ctx) {
  ctx.console.write("Read Error\n");
}

void loadAndShowPeriod(Context& ctx) {
  // The line shows the period's end before the loading completes it again.
  completeMainPeriodEnd(ctx, 0);
  DrawPeriodLine(ctx);
  const PeriodLoad loaded = loadPeriod(ctx);
  for (int i = 0; i < loaded.logReadErrors; ++i) reportReadError(ctx);
  if (loaded.adjustmentReadError) reportReadError(ctx);
  DrawPeriodValues(ctx);
}

void redrawStartView(Context& ctx, int offset) {
  ViewState& view = ctx.view;
  Options& options = ctx.options;
  const int netCount = ctx.config.netCount;

  if (options.startWithTelDetail != 0) {
    ClearLowerWindow(ctx, Divider::Leave);
    DrawPeriodGraph(ctx, offset);
    DrawTelephoneDetail(ctx, offset);
    view.shownGraphNet = 0;
    view.viewMode = ViewMode::TelephoneDetail;
    return;
  }

  // A start net that is not defined, or folded into another, falls back for good to the
  // view without one, so that the list is shown and TAB switches the period graph.
  if (options.startNet != 0) {
    const int net = options.startNet - 1;
    if (net < 0 || net >= netCount || net >= kMaxNets ||
        ctx.totals.netMerged[static_cast<std::size_t>(net)] != 0) {
      options.startNet = 0;
    }
  }

  if (netCount > 0 && options.startNet != 0) {
    DrawNetDetail(ctx, options.startNet - 1, offset);
    view.viewMode = ViewMode::NetDetail;
    view.detailNet = static_cast<std::int16_t>(options.startNet - 1);
  } else if (netCount > 0) {
    DrawNetChargeList(ctx);
    DrawPeriodGraph(ctx, offset);
    view.viewMode = ViewMode::NetList;
  } else {
    DrawPeriodGraph(ctx, offset);
    view.viewMode = ViewMode::None;
  }
  view.shownGraphNet = options.startNet;
}

void runMainLoop(Context& ctx) {
  ctx.view.periodOffset = 0;
  for (;;) {
    const int key = ReadKey(ctx, KeyPart::ScanCode);
    if (key == scan::Esc || key == scan::Q) return;
    handleKey(ctx, key);
  }
}

}  // namespace mibo
