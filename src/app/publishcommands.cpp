#include "app/publishcommands.h"

namespace PublishCommands {

bool Handles(int) { return false; }
bool IsAvailable(int) { return false; }
void Run(int, AppWin&) {}

}  // namespace PublishCommands
