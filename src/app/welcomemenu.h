#pragma once
// The welcome menu: the choices offered when the program starts (when the
// "ShowIntro" option is on) and from Help. The dialog comes back until one
// of its choices has been carried out or it is closed.
//
// The dialog is made by the maker that the program registers at start-up
// (the welcome dialog, welcomedlg.h); without one the welcome menu is not
// available.

#include <functional>
#include <memory>

class AppWin;

namespace WelcomeMenu {

// The buttons that end the dialog.
enum Choice : int {
  kNewDesign = 0,
  kOpenDesign = 1,
  kOpenSample = 2,
  kNewWithWizard = 3,
  kDesignOverPhoto = 5,
};

class IntroDialog {
 public:
  virtual ~IntroDialog();
  // Shows the dialog modally; the choice that ended it, or another value
  // when it was closed.
  virtual int Exec() = 0;
};

using IntroDialogMaker = std::function<std::unique_ptr<IntroDialog>(AppWin& frame)>;
// Registers the maker (empty: none); returns the previous one.
IntroDialogMaker SetIntroDialogMaker(IntroDialogMaker maker);

// What the choices do, replaceable by tests; the defaults act on the
// frame, the scene and the application.
struct Actions {
  std::function<bool(AppWin&)> newDesign;        // save prompt, then a new design
  std::function<bool(AppWin&)> openDesign;       // AppWin::OpenDesign
  std::function<bool(AppWin&)> openSample;       // AppWin::OpenSample
  std::function<bool(AppWin&)> newWithWizard;    // the landscape wizard, finished
  std::function<bool(AppWin&)> designOverPhoto;  // the photo edition started
};
Actions DefaultActions();

bool IsAvailable();
// Shows the welcome menu until a choice is carried out or it is closed.
void Run(AppWin& frame, const Actions& actions = DefaultActions());

// Starts the photo edition for a design over a photograph: the save
// prompt, the design marked saved, the program started from the program
// folder; then the frame closes. False (the dialog comes back) when the
// prompt was cancelled or the program could not be started (message 6138).
bool StartPhotoEdition(AppWin& frame);

}  // namespace WelcomeMenu
