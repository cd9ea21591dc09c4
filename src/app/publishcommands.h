#pragma once
// The publish commands of the main window: which command ids they own, whether
// each is available now, and running one.

class AppWin;

namespace PublishCommands {

bool Handles(int commandId);
bool IsAvailable(int commandId);
void Run(int commandId, AppWin& frame);

}  // namespace PublishCommands
