// The INT 18h stand-in: every call recorded, answered as a plain PC-9801 would.
#include "platform/bios.h"

namespace mibo {

std::uint16_t Bios::int18(std::uint16_t ax, std::uint16_t bx) {
  const auto ah = static_cast<std::uint8_t>(ax >> 8);
  const auto al = static_cast<std::uint8_t>(ax & 0xFF);
  std::uint16_t result = ax;
  if (ax == 0x1810) {
    // The resident-extension query: its answer comes back in AH.
    result = static_cast<std::uint16_t>((extensionAnswer << 8) | al);
  } else if (ah == 0x0B) {
    // Sense the text display mode: the mode byte comes back in AL.
    result = static_cast<std::uint16_t>((ah << 8) | textModeByte);
  } else if (ah == 0x0A) {
    // Set the text display mode: a later sense reads it back.
    textModeByte = al;
  }
  calls_.push_back(BiosCall{ax, bx, result});
  return result;
}

}  // namespace mibo
