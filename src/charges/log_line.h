// The careful reading of one log line, in its four steps, for the log reader's fast path
// to fall back on: the charge files only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "charges/charges.h"

namespace mibo::detail {

// The characters of a line's charge field.
constexpr int kChargeWidth = 6;

// The month names a log line may write its date with.
inline constexpr std::array<const char*, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The date as the line writes it, after the checks of its form; a fault rejects the line.
LogLineFault checkedLogDate(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call);
// The decimal digits of the six-character charge field, every other character dropped.
std::int32_t parseCharge(const LineBuffer& line, const SoftwareEntry& entry);
// Duration and start; an end time before the duration moves the date back a day.
void parseLogTimes(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call);
// The same from the two times as read (duration and the time column's time).
void placeCall(const SoftwareEntry& entry, CallRecord& call, std::int32_t duration,
               std::int32_t time);
// The destination name and (unless not wanted) the day number, needed only for calls that
// can count.
void finishCallRecord(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call,
                      bool dayNumber = true);
// The same for a line of lineLength bytes, followed by its line end when lineEnd, where
// the reader holds it.
void finishCallRecord(const char* text, std::size_t lineLength, bool lineEnd,
                      const SoftwareEntry& entry, CallRecord& call, bool dayNumber);

}  // namespace mibo::detail
