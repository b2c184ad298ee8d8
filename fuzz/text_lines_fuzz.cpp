// Fuzzes the DOS line reader that every file reader stands on: any bytes, handed over in
// reads of chosen sizes, perhaps ending in a read error. The lines it hands over must be
// the ones a plain byte-by-byte model of MS-DOS text mode gives: CR LF becomes LF, a
// Ctrl-Z ends the text, pieces hold at most 255 bytes, a last line without its line
// end gets one, and a read error loses the piece it interrupts and ends the reading.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/text_file.h"

namespace {

using mibo::fuzz::check;

constexpr std::size_t kPiece = mibo::LineBuffer::kCapacity - 1;

// What reading the whole file gives: the pieces, and whether it ended in a read error.
struct Reading {
  std::vector<std::string> pieces;
  bool error = false;
};

// The model: MS-DOS text mode over the bytes that come before a Ctrl-Z and the error.
Reading model(const mibo::fuzz::MemoryFile& file) {
  const std::string& bytes = file.bytes;
  const bool failing = file.errorAfter >= 0;
  const std::size_t limit =
      failing ? std::min(bytes.size(), static_cast<std::size_t>(file.errorAfter)) : bytes.size();
  const std::size_t ctrlZ = bytes.find('\x1A');
  // The bytes end at a Ctrl-Z before the error's place, or else at that place.
  const bool endsInError = failing && ctrlZ >= limit;
  const std::size_t end = std::min(ctrlZ, limit);

  Reading reading;
  std::size_t pos = 0;
  bool midLine = false;
  for (;;) {
    std::string piece;
    bool lineEnd = false;
    while (piece.size() < kPiece) {
      if (pos == end) {
        if (endsInError) {
          reading.error = true;
          return reading;
        }
        break;
      }
      char b = bytes[pos++];
      if (b == '\r') {
        // A CR looks at the next byte; at the error it finds the error instead.
        if (pos == end && endsInError) {
          reading.error = true;
          return reading;
        }
        if (pos < end && bytes[pos] == '\n') {
          ++pos;
          b = '\n';
        }
      }
      piece.push_back(b);
      if (b == '\n') {
        lineEnd = true;
        break;
      }
    }
    if (piece.empty()) {
      if (!midLine) return reading;
      piece = "\n";
      lineEnd = true;
    } else if (!lineEnd && piece.size() < kPiece) {
      piece.push_back('\n');
      lineEnd = true;
    }
    midLine = !lineEnd;
    reading.pieces.push_back(piece);
  }
}

// What the line reader hands over for the file, in its reads.
Reading read(const mibo::fuzz::MemoryFile& file, bool whole) {
  auto h = mibo::fuzz::makeHarness();
  h->files.files["f"] = file;
  h->files.wholeReads = whole;
  auto reader = h->ctx->openFile("f");
  check(reader != nullptr, "the file did not open");
  Reading reading;
  mibo::LineBuffer line;
  while (reader->next(line)) {
    check(line.length > 0 && line.length <= kPiece, "a piece of no bytes or over 255");
    check(line.text[line.length] == '\0', "a piece without its terminating zero");
    reading.pieces.emplace_back(line.text, line.length);
    check(reading.pieces.size() <= file.bytes.size() + 1, "more pieces than bytes");
  }
  check(!reader->next(line), "a piece after the end");
  reading.error = reader->readError();
  return reading;
}

// Fails with the first difference between two readings.
void compare(const Reading& expected, const Reading& actual, const char* how) {
  const std::size_t n = std::min(expected.pieces.size(), actual.pieces.size());
  for (std::size_t i = 0; i < n; ++i) {
    check(expected.pieces[i] == actual.pieces[i],
          std::string(how) + ": piece " + std::to_string(i) + " differs from the model");
  }
  check(expected.pieces.size() == actual.pieces.size(),
        std::string(how) + ": " + std::to_string(actual.pieces.size()) + " pieces, the model " +
            std::to_string(expected.pieces.size()));
  check(expected.error == actual.error, std::string(how) + ": read error state differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  mibo::fuzz::MemoryFile file = mibo::fuzz::chosenFile(choices);
  file.bytes = choices.rest();
  const Reading expected = model(file);
  compare(expected, read(file, false), "in pieces");
  compare(expected, read(file, true), "whole");
  return 0;
}
