#pragma once
// Dantrel's start-up: the command line, the start folder, the
// skin, cursors and fonts, the control classes, the main window with its
// canvas, the settings and the document, the screen-size check, the
// window's placement, and the picture to open (for a design program: its
// copy, named after the caller's target). RunDantrel is the program's main.

#include <QString>
#include <QStringList>
#include <memory>

#include "piceditor/app/startup.h"
#include "piceditor/window/appwin.h"

namespace platform {
class Profile;
}

namespace dantrel {

class App;
class EditorSkin;

class EditorProgram {
 public:
  // The program's profile (organisation "Quorvane", application "Dantrel")
  // unless one is given (not owned). Empty parts take the window's defaults.
  explicit EditorProgram(platform::Profile* profile = nullptr, AppWinParts parts = {});
  ~EditorProgram();
  EditorProgram(const EditorProgram&) = delete;
  EditorProgram& operator=(const EditorProgram&) = delete;

  // Starts the editor with the arguments (the program's own path first).
  // False when it ended on the fatal path (a too small screen).
  bool InitInstance(const QStringList& arguments);

  App& TheApp() const { return *app_; }
  AppWin* Window() const { return window_.get(); }
  EditorSkin* Skin() const { return skin_.get(); }
  const CmdLine& CommandLine() const { return cmdLine_; }
  const QString& Caption() const { return caption_; }
  const QString& StartFolder() const { return startFolder_; }

  // The build's date and time as "Www Mmm dd hh:mm:ss yyyy".
  static QString BuildText();

 private:
  std::unique_ptr<platform::Profile> ownProfile_;
  platform::Profile* profile_;
  AppWinParts parts_;
  std::unique_ptr<App> app_;
  std::unique_ptr<EditorSkin> skin_;
  std::unique_ptr<AppWin> window_;
  CmdLine cmdLine_;
  QString caption_;
  QString startFolder_;
};

// The program: the widget application, the editor's start-up and the event
// loop until the main window closes. The process's exit code.
int RunDantrel(int argc, char** argv);

}  // namespace dantrel
