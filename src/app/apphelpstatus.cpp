/*
 * Forwards the model's status texts to the main window's help bar, looked up afresh on each call
 * so that no window pointer is kept.
 */
#include "app/apphelpstatus.h"

#include "app/app.h"
#include "app/appwin.h"
#include "core/helpstatus.h"
#include "ui/helpbar.h"

namespace {

class AppHelpStatus final : public HelpStatusLine {
 public:
  void SetStatusText(const QString& text, int ownerId) override {
    if (HelpBar* bar = Bar()) bar->SetStatusText(text, ownerId);
  }
  void ClearStatusText(int ownerId) override {
    if (HelpBar* bar = Bar()) bar->ClearStatusText(ownerId);
  }

 private:
  // Null while the application, its main frame or the bar is missing; the text is then dropped,
  // not queued.
  static HelpBar* Bar() {
    App* app = App::Get();
    AppWin* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetHelpBar() : nullptr;
  }
};

AppHelpStatus& TheLine() {
  static AppHelpStatus line;
  return line;
}

}  // namespace

void InstallAppHelpStatus() { SetHelpStatusLine(&TheLine()); }

void RemoveAppHelpStatus() {
  if (&GetHelpStatusLine() == &TheLine()) SetHelpStatusLine(nullptr);
}
