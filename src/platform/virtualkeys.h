#pragma once
// The key code that the programs' controls and tools receive for a Qt key:
// the Windows virtual-key numbering their key tests are written against.

namespace platform {

// The code of a Qt key (keypad: the key came from the numeric keypad),
// letters as their capital. 0 for keys that have none.
int VirtualKeyFromQt(int key, bool keypad);

}  // namespace platform
