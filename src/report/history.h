// Periods side by side: a run of `mibo --report` over many periods, each loaded as the
// screen loads it and handed on as soon as it is gathered, so that only one period's
// figures are held at a time; and the writers of the forms that put them side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/gather.h"
#include "report/period_report.h"
#include "state/context.h"

namespace mibo {

// The periods a run goes over: offsets from `from` to `to`, or from the first period that
// holds a call to the current one.
struct HistoryRange {
  int from = 0;
  int to = 0;
  bool all = false;
};

// What a run over many periods met.
struct HistoryRun {
  int periods = 0;
  int readErrors = 0;                // of the logs and the adjustment file, all loadings
  std::vector<LogWarning> warnings;  // each log not taken in full, once
};

// Loads the periods of the range oldest first, with the configuration and nets already
// read into ctx, and hands each period's figures to `each` as soon as they are gathered.
// The logs are read as every loading reads them: a log unchanged since the loading
// before is read only where the period can lie.
HistoryRun gatherHistory(Context& ctx, const HistoryRange& range,
                         const std::function<void(const PeriodReport&)>& each);

// True when some call counts in the period's figures.
bool holdsCall(const PeriodReport& report);

// One period as the text and the chart show it side by side.
struct HistoryRow {
  ReportPeriod period;
  std::int64_t telephone = 0;      // the telephone total
  std::vector<std::int64_t> fees;  // each shown net's fee, in the order of the nets
  std::int64_t payable = 0;        // what the period costs in all
};
HistoryRow historyRow(const PeriodReport& report);
// The nets of the rows, by title, in their order.
struct HistoryNets {
  std::vector<std::string> titles;
};
HistoryNets historyNets(const PeriodReport& report);

// The writers: each is handed the periods in order and gives its text piece by piece.
class HistoryWriter {
 public:
  virtual ~HistoryWriter() = default;
  // What to write for the next period (nothing, for a writer that needs them all).
  virtual std::string period(const PeriodReport& report) = 0;
  // What to write after the last period.
  virtual std::string finish(const HistoryRun& run) = 0;
};

// {"version": 1, "periods": [...], "total": {...}}: each period the object a single
// --report=json prints.
std::unique_ptr<HistoryWriter> makeJsonHistory();
// One row per period, one column per figure, named by its path in the JSON document.
std::unique_ptr<HistoryWriter> makeCsvHistory();
// One row per period with a bar of its telephone total, subtotals per calendar year (the
// year its period ends in) and a total, within 80 columns; then the nets' fees the same way.
std::unique_ptr<HistoryWriter> makeTextHistory();

// The rows a chart of the periods draws: kept until the last period.
class HistoryRows : public HistoryWriter {
 public:
  std::string period(const PeriodReport& report) override;
  std::string finish(const HistoryRun&) override { return {}; }
  std::vector<HistoryRow> rows;
  HistoryNets nets;
};

}  // namespace mibo
