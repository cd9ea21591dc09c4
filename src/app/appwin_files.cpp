// What the scene and the design file ask of the frame (messages, the save
// dialog, the wait cursor, the recent-file list, the window placement), the
// saved placement of the frame, and closing.

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

#include "app/app.h"
#include "app/filedialogs.h"
#include "app/settings.h"
#include "app/appwin.h"
#include "util/edition.h"
#include "ui/helpbar.h"
#include "app/childprograms.h"
#include "app/frameloop.h"
#include "app/helpbartext.h"
#include "app/helpcommands.h"
#include "app/view.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "objects/plants/plantdefaults.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "render/environment/lwscene.h"
#include "util/appservices.h"

namespace {

const QString kSettingsSection = QStringLiteral("Settings");
const QString kPlacementKey = QStringLiteral("AppWindow");
// A restored frame keeps this much of itself inside the virtual screen,
// and is never smaller.
constexpr int kPlacementMargin = 200;
constexpr int kPlacementMinSize = 200;

int ClampToLimit(int value, int limit) {
  if (value <= 0) return 0;
  return value > limit ? limit : value;
}

// The export runs the walkthrough under its own settings (the evening
// preset, no baked shadows, in the window); the user's come back after it.
// Only the fields change: nothing is written to the profile.
class ExportSettingsHost final : public LWSceneExportHost {
 public:
  LWSceneExportSettings GetSettings() const override {
    LWSceneExportSettings values;
    if (const Settings* settings = GetSettings_()) {
      values.timeOfDay = settings->timeOfDay;
      values.shadowQuality = settings->shadowQuality;
      values.fullScreen = settings->fullScreenLivewalk;
    }
    return values;
  }
  void SetSettings(const LWSceneExportSettings& values) override {
    Settings* settings = GetSettings_();
    if (!settings) return;
    settings->SetTimeOfDay(values.timeOfDay);
    settings->shadowQuality = values.shadowQuality;
    settings->fullScreenLivewalk = values.fullScreen;
  }

 private:
  static Settings* GetSettings_() { return ::GetSettings(); }
};

bool ExportDesignForPhotoEdition(Scene& scene, const QString& path) {
  ExportSettingsHost host;
  LWSceneExportHost* previous = SetLWSceneExportHost(&host);
  const bool exported = ExportLWScene(scene, path);
  SetLWSceneExportHost(previous);
  return exported;
}

}  // namespace

// ---- Messages.

int AppWin::MessageBox(int stringId, const QString& argument, int type) {
  if (App* app = App::Get()) return app->MessageBoxId(stringId, argument, type, this);
  return platform::ShowMessageBox(
      platform::FormatWithArg(platform::LoadString(stringId), argument), DesignProgramName(),
      static_cast<unsigned>(type));
}

void AppWin::ErrorMessage(int stringId, const QString& argument) {
  if (App* app = App::Get()) {
    app->ErrorMessage(stringId, argument, this);
    return;
  }
  const QString text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  GetAppServices()->Log(text);
  platform::ShowMessageBox(text, DesignProgramName(), platform::kMbOk | platform::kMbIconError);
}

void AppWin::WriteErrorMessage(const QString& path, platform::FileErrorCause cause) {
  // The cause is what the system said of the write that failed.
  ErrorMessage(platform::WriteErrorMessageId(cause), path);
}

void AppWin::ShowMessageText(const QString& text, int type) {
  App* app = App::Get();
  // Nothing is shown or logged while the program ends.
  if (app && app->IsShuttingDown()) return;
  GetAppServices()->Log(text);
  if (app) {
    app->MessageBoxText(text, static_cast<unsigned>(type), this);
    return;
  }
  platform::ShowMessageBox(text, DesignProgramName(), static_cast<unsigned>(type));
}

void AppWin::ShowHelpTopic(int topic) { HelpCommands::ShowHelpTopic(topic); }

// ---- The save dialog.

bool AppWin::PromptForFile(QString& path) { return PromptSaveDesign(path, this); }

// ---- Wait cursor and repainting.

void AppWin::BeginWait() {
  if (waitCount_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void AppWin::EndWait() {
  if (waitCount_ <= 0) return;
  if (--waitCount_ == 0) QApplication::restoreOverrideCursor();
}

void AppWin::RepaintMainWindow() {
  InvalidateFrame();
  repaint();
}

bool AppWin::IsEditDesignMode() { return FrameCmdLine().IsEditDesignMode(); }

bool AppWin::HasMouseCapture() { return QWidget::mouseGrabber() != nullptr; }

QString AppWin::GetHelpText() {
  if (helpBar_) return helpBar_->GetSourceText();
  return HelpBarText::StatusLineText(*statusBar());
}

// The help bar shows the text with its tokens as pictures; before the bars
// exist the status line spells them out in words.
void AppWin::SetHelpText(const QString& text) {
  if (helpBar_) {
    helpBar_->SetText(text);
    return;
  }
  HelpBarText::ShowOnStatusLine(*statusBar(), text);
}

// ---- Window placement.

WindowPlacement AppWin::GetWindowPlacement() const {
  WindowPlacement placement;
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  placement.x = normal.x();
  placement.y = normal.y();
  placement.width = normal.width();
  placement.height = normal.height();
  placement.maximized = isMaximized();
  return placement;
}

void AppWin::SetWindowPlacement(const WindowPlacement& placement) {
  if (placement.width > 0 && placement.height > 0) {
    setGeometry(placement.x, placement.y, placement.width, placement.height);
  }
  if (placement.maximized) {
    showMaximized();
  } else if (isMaximized() || isMinimized()) {
    showNormal();
  }
}

QRect AppWin::ClampRestoredGeometry(const QRect& saved, const QRect& virtualScreen) {
  const int xLimit = virtualScreen.left() + virtualScreen.width() - kPlacementMargin;
  const int yLimit = virtualScreen.top() + virtualScreen.height() - kPlacementMargin;
  return QRect(ClampToLimit(saved.x(), xLimit), ClampToLimit(saved.y(), yLimit),
               qMax(saved.width(), kPlacementMinSize), qMax(saved.height(), kPlacementMinSize));
}

bool AppWin::RestorePlacement() {
  QByteArray saved;
  if (!platform::GetProfile().GetProfileBinary(kSettingsSection, kPlacementKey, &saved)) {
    return false;
  }
  // A record that is not a saved geometry is ignored.
  if (!restoreGeometry(saved)) return false;
  if (isMaximized() || FrameCmdLine().authorMode) return true;
  QRect screen;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->virtualGeometry();
  if (screen.isEmpty()) return true;
  setGeometry(ClampRestoredGeometry(geometry(), screen));
  return true;
}

void AppWin::SavePlacement() {
  // A minimised frame keeps the placement saved before.
  if (isMinimized()) return;
  platform::GetProfile().WriteProfileBinary(kSettingsSection, kPlacementKey, saveGeometry());
}

// ---- Closing.

bool AppWin::OnClose() {
  AppLog("AppWin::OnClose()");
  Scene* scene = GetScene();
  if (!scene) return false;

  // The walkthrough ends first. A movie being recorded is aborted (the
  // user is told once) and dropped with the design when the scene is
  // cleared below.
  if (scene->Walkthrough().IsRecordingMovie()) scene->Walkthrough().AbortMovie();
  if (scene->IsWalkthroughRunning()) scene->Walkthrough().StopLivewalk();

  // The photo edition waits for an answer: no question is asked then.
  const bool editDesign = IsEditDesignMode();
  if (!editDesign && !scene->Document().QuerySaveChanges(kIdSaveChanges)) return false;

  SavePlacement();

  // The photo edition hands designs over but is never handed one: it
  // writes no walkthrough scene and no result file.
  if (editDesign && !IsPhotoEdition()) {
    // The design goes back to the photo edition as an exported walkthrough
    // scene written over the handed file; the result file says whether it
    // was written (1) or not (0), and is written either way, so the caller
    // never waits for an answer that does not come.
    const bool exported = ExportDesignForPhotoEdition(*scene, FrameCmdLine().editDesignFile);
    if (!WriteResultFile(FrameCmdLine().resultFile, exported)) {
      AppLog("AppWin::OnClose: cannot write the result file %s",
             FrameCmdLine().resultFile.toUtf8().constData());
    }
  }

  scene->Document().Clear();
  return true;
}

void AppWin::UnloadUnusedResources() {
  if (App* app = App::Get()) app->ResetHistoryAndCaches();
}

void AppWin::SavePlantDefaults() { GetPlantDefaults().Save(); }

void AppWin::ResetView() {
  View* view = GetView();
  if (!view) return;
  view->EndRulerMeasure();
  view->ShowView(true);
  view->UpdateScrollBars();
  view->InvalidateRulers();
  view->SetRedraw();
}

bool AppWin::SaveSettings(PersistStream& stream) {
  Settings* settings = GetSettings();
  if (!settings) return false;
  settings->Save(stream);
  return true;
}

bool AppWin::LoadSettings(PersistStream& stream) {
  Settings* settings = GetSettings();
  if (!settings) return false;
  settings->Load(stream);
  return true;
}

void AppWin::ReloadSettings() {
  if (Settings* settings = GetSettings()) settings->Reset();
}

bool AppWin::IsAutoBackupEnabled() {
  const Settings* settings = GetSettings();
  return settings && settings->autoBackupEnabled;
}

int AppWin::GetAutoBackupMinutes() {
  const Settings* settings = GetSettings();
  return settings ? settings->autoBackupFreq : 10;
}
