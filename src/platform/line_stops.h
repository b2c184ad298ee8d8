// Where a chunk of a text file needs a look: the marks the line reader walks instead of
// its bytes. Several ways to make them, all giving the same marks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mibo {

enum class StopScan { Bytes, Sse2, Avx2 };

// Marks 64 bytes to a word: every LF and every Ctrl-Z. (A CR that no LF follows is text
// like any other; one before an LF the reader drops as it meets it.)
// Reads words * 64 bytes of chunk, which must be 32-byte aligned.
void markLineStops(const char* chunk, std::size_t words, std::uint64_t* stops, StopScan how);

// The fastest way this processor has.
StopScan fastestStopScan();

// True when this build and processor can scan that way.
bool canScan(StopScan how);

}  // namespace mibo
