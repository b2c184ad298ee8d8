// The INT 18h calls that prepare the keyboard and the text screen, and the shutdown
// steps that put both back.
#include "app/startup.h"

namespace mibo {

namespace {
// INT 18h function numbers (in AX or AH) and the extension's signature in BX.
constexpr std::uint16_t kInitKeyboard = 0x0300;
constexpr std::uint16_t kExtensionQuery = 0x1810;
constexpr std::uint16_t kExtensionSuspend = 0x1804;
constexpr std::uint16_t kExtensionResume = 0x1805;
constexpr std::uint16_t kExtensionSignature = 0x5454;
constexpr std::uint16_t kSenseTextMode = 0x0B00;
constexpr std::uint16_t kSenseTextModeBx = 0xC0A3;
constexpr std::uint16_t kSetTextMode = 0x0A00;
constexpr std::uint16_t kTextModeBefore = 0xFF01;
constexpr std::uint16_t kTextModeAfter = 0xFF02;
// The extension answers with both bits in AH; the text mode bits to clear.
constexpr std::uint8_t kExtensionPresent = 0x88;
constexpr std::uint8_t kModeBits = 0x50;
constexpr std::uint8_t kModeKeep = 0xAF;
}  // namespace

void prepareKeyboardAndTextMode(Context& ctx) {
  ctx.bios.int18(kInitKeyboard);
  const std::uint16_t answer = ctx.bios.int18(kExtensionQuery, kExtensionSignature);
  if ((static_cast<std::uint8_t>(answer >> 8) & kExtensionPresent) == kExtensionPresent) {
    ctx.bios.int18(kExtensionSuspend);
    ctx.extensionSuspended = true;
  }
  const auto mode = static_cast<std::uint8_t>(ctx.bios.int18(kSenseTextMode, kSenseTextModeBx));
  if ((mode & kModeBits) == kModeBits) {
    ctx.bios.int18(kTextModeBefore);
    ctx.bios.int18(static_cast<std::uint16_t>(kSetTextMode | (mode & kModeKeep)));
    ctx.textModeChanged = true;
  }
}

void undoKeyboardAndTextMode(Context& ctx) {
  if (ctx.extensionSuspended) ctx.bios.int18(kExtensionResume, kExtensionSignature);
  if (ctx.textModeChanged) ctx.bios.int18(kTextModeAfter);
}

void showFunctionKeyLine(Context& ctx) {
  ctx.console.showFunctionKeyLine();
}

void shutdownScreen(Context& ctx) {
  ctx.kit.SetScreenMode(-1);
  ctx.kit.SetCursorVisible(1);
  showFunctionKeyLine(ctx);
  undoKeyboardAndTextMode(ctx);
}

}  // namespace mibo
