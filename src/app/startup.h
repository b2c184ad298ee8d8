// The PC-98 preparations of start-up and their undoing at the end, through the BIOS and
// console stand-ins.
#pragma once

#include "state/context.h"

namespace mibo {

// Keyboard interface, resident extension and text mode, recording what was changed.
void prepareKeyboardAndTextMode(Context& ctx);
// Undoes what prepareKeyboardAndTextMode changed: the extension, then the text mode.
void undoKeyboardAndTextMode(Context& ctx);
// Shows the function-key line again through the console stand-in.
void showFunctionKeyLine(Context& ctx);
// Leaves the graphic screen, shows the cursor and the function-key line, undoes the BIOS
// changes.
void shutdownScreen(Context& ctx);

}  // namespace mibo
