#include "app/printcommands.h"

namespace PrintCommands {

bool Handles(int) { return false; }
bool IsAvailable(int) { return false; }
void Run(int, AppWin&) {}

}  // namespace PrintCommands
