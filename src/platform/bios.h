// Stand-in for the PC-9801 keyboard/CRT BIOS (INT 18h): there is no such BIOS here, so
// the calls of start-up and shutdown are recorded and answered as a plain machine would.
#pragma once

#include <cstdint>
#include <vector>

namespace mibo {

struct BiosCall {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t returnedAx = 0;
};

class Bios {
 public:
  // One INT 18h call; returns AX as the BIOS leaves it.
  std::uint16_t int18(std::uint16_t ax, std::uint16_t bx = 0);

  const std::vector<BiosCall>& calls() const { return calls_; }

  // Answers, settable by tests: AH returned by the resident-extension query (AX 1810h),
  // and the text mode byte returned in AL by the sense call (AH 0Bh), which the set call
  // (AH 0Ah) changes. Every other call returns AX unchanged.
  std::uint8_t extensionAnswer = 0x00;
  std::uint8_t textModeByte = 0x00;

 private:
  std::vector<BiosCall> calls_;
};

}  // namespace mibo
