#pragma once
// The dialogs and panels the main window opens, each reached by one call so
// the window needs no dialog headers: the modal dialogs of the Tools menu
// by command, the resize dialog, and a tool's option panel by tool class.

class QWidget;

namespace dantrel {

class AppWin;

// Blur, Sharpen, and Color and Brightness: runs the command's dialog over
// the window and returns after it closed; false when the command is not one
// of these three.
bool RunFilterDialog(int command, AppWin* owner);

// Replace Color and Program Settings, the same way.
bool RunPictureDialog(int command, AppWin* owner);

// The Resize Picture dialog for a picture of the size: true on OK, with the
// chosen size written back.
bool RunResizeDialog(int* width, int* height, QWidget* owner);

// The option panel of the tool class, a modeless window of the main window;
// null when the tool has none.
QWidget* CreateOptionsPanel(int toolClass, AppWin* owner);

}  // namespace dantrel
