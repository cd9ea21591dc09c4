#include "app/moviecommands.h"

namespace MovieCommands {

bool Handles(int) { return false; }
bool IsAvailable(int) { return false; }
void Run(int, AppWin&) {}

}  // namespace MovieCommands
