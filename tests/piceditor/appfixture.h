#pragma once
// A headless Dantrel for the tests: an App with a scripted window side, a
// scene and a canvas view of 1000 x 700 pixels, the classes it needs
// registered (Control, Scene, View, an abstract Tool and small recording
// tools under the rectangle-selection, paste and zoom ids), the profile in
// a temporary folder and the fatal handler replaced by a recorder.
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/app/view.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

namespace dantreltest {

// The window side, scripted: answers to messages and save dialogs are taken
// from the queues (a closed box's answer and a cancelled dialog when empty).
class ScriptedUi : public dantrel::EditorUi {
 public:
  struct Message {
    QString text;
    unsigned type;
  };
  int ShowMessage(const QString& text, unsigned type) override {
    messages.push_back({text, type});
    if (answers.empty()) return platform::DefaultAnswer(type);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QString PromptSavePicture(const QString& proposed) override {
    saveProposals.push_back(proposed);
    if (savePaths.empty()) return QString();
    const QString path = savePaths.front();
    savePaths.pop_front();
    return path;
  }
  bool PromptResizePicture(int* width, int* height) override {
    if (!resizeOk) return false;
    *width = resizeWidth;
    *height = resizeHeight;
    return true;
  }
  void UpdateTitleAndMenus() override { ++titleUpdates; }
  void ShowHelpTopic(int topic) override { helpTopics.push_back(topic); }
  void AddToRecentFileList(const QString& path) override { recent.push_back(path); }
  bool CanRunIdleWork() const override { return ready; }

  std::vector<Message> messages;
  std::deque<int> answers;
  std::vector<QString> saveProposals;
  std::deque<QString> savePaths;
  std::vector<QString> recent;
  std::vector<int> helpTopics;
  int titleUpdates = 0;
  bool ready = true;
  bool resizeOk = false;
  int resizeWidth = 0;
  int resizeHeight = 0;
};

// A tool that records what reaches it and takes nothing.
class RecordingTool : public dantrel::ToolBase {
 public:
  RecordingTool(int id, int serial, int classId) : ToolBase(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  QString GetClassName() const override { return QStringLiteral("RecordingTool"); }
  bool IsKindOf(int classId) const override {
    return dantrel::CreatorRegistry::Instance().IsKindOf(classId_, classId);
  }
  void Activate() override { ++activations; }
  void UpdateCursor() override { ++cursorUpdates; }
  int GetCommandId() const override { return 1009; }
  int GetHelpId() const override { return helpId; }
  bool Tick() override {
    ++ticks;
    return false;
  }
  bool HoldsPastedPicture() const override { return holdsPicture; }
  bool OnLButtonDown(const QPoint& p) override {
    presses.push_back(p);
    return takesInput;
  }

  int activations = 0;
  int cursorUpdates = 0;
  int ticks = 0;
  int helpId = 0;
  bool takesInput = false;
  std::vector<QPoint> presses;
  // Whether paste tools made from now on hold a picture.
  static inline bool holdsPicture = false;

 private:
  int classId_;
};

template <int* ClassId>
class RecordingToolCreator : public dantrel::ControlCreator {
 public:
  RecordingToolCreator(const char* name, const dantrel::ControlCreator* base)
      : ControlCreator(name, ClassId, base) {}
  dantrel::Control* Create(int id, int serial) override {
    return new RecordingTool(id, serial, *ClassId);
  }
};

class AbstractToolCreator : public dantrel::ControlCreator {
 public:
  AbstractToolCreator() : ControlCreator("Tool", &dantrel::classids::Tool, nullptr) {}
  dantrel::Control* Create(int, int) override { return nullptr; }
};

// The folder of the tests' profiles, for the whole run.
inline QString TestConfigFolder() {
  static QTemporaryDir folder;
  static const bool set = [] {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    return true;
  }();
  (void)set;
  return folder.path();
}

// A profile of its own for each fixture.
inline std::unique_ptr<platform::Profile> FreshProfile() {
  TestConfigFolder();
  static int count = 0;
  return std::make_unique<platform::Profile>(QStringLiteral("DantrelTest%1").arg(++count));
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dantrel::LoadEditorStrings();
    auto& registry = dantrel::CreatorRegistry::Instance();
    registry.Clear();
    registry.Register(dantrel::CreatorControl::Get());
    registry.Register(dantrel::CreatorScene::Get());
    registry.Register(dantrel::CreatorView::Get());
    toolCreator_ = std::make_unique<AbstractToolCreator>();
    registry.Register(toolCreator_.get());
    rectCreator_ = std::make_unique<RecordingToolCreator<&dantrel::classids::SelectRectTool>>(
        "SelectRectTool", toolCreator_.get());
    registry.Register(rectCreator_.get());
    pasteCreator_ = std::make_unique<RecordingToolCreator<&dantrel::classids::PasteTool>>(
        "PasteTool", toolCreator_.get());
    registry.Register(pasteCreator_.get());
    zoomCreator_ = std::make_unique<RecordingToolCreator<&dantrel::classids::ZoomTool>>(
        "ZoomTool", toolCreator_.get());
    registry.Register(zoomCreator_.get());
    RecordingTool::holdsPicture = false;

    fatalTexts_.clear();
    dantrel::App::SetFatalHandler([this](const QString& text) { fatalTexts_.push_back(text); });
    logLines_.clear();
    dantrel::App::SetLogSink([this](const QString& line) { logLines_.push_back(line); });

    profile_ = FreshProfile();
    app_ = std::make_unique<dantrel::App>(profile_.get());
    app_->SetUi(&ui_);
    view_ = static_cast<dantrel::View*>(app_->CreateControl(dantrel::classids::View));
    app_->SetCanvasView(view_);
    view_->SetClientSize(1000, 700);
    scene_ = static_cast<dantrel::Scene*>(app_->CreateControl(dantrel::classids::Scene));
    app_->SetCurrentScene(scene_);
  }

  void TearDown() override {
    app_.reset();
    dantrel::App::SetFatalHandler({});
    dantrel::App::SetLogSink({});
    dantrel::CreatorRegistry::Instance().Clear();
  }

  RecordingTool* CurrentTool() const { return static_cast<RecordingTool*>(scene_->CurrentTool()); }

  // The messages shown so far, and forgets them.
  std::vector<ScriptedUi::Message> TakeMessages() {
    std::vector<ScriptedUi::Message> taken;
    taken.swap(ui_.messages);
    return taken;
  }

  ScriptedUi ui_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::App> app_;
  dantrel::View* view_ = nullptr;
  dantrel::Scene* scene_ = nullptr;
  std::vector<QString> fatalTexts_;
  std::vector<QString> logLines_;

 private:
  std::unique_ptr<AbstractToolCreator> toolCreator_;
  std::unique_ptr<RecordingToolCreator<&dantrel::classids::SelectRectTool>> rectCreator_;
  std::unique_ptr<RecordingToolCreator<&dantrel::classids::PasteTool>> pasteCreator_;
  std::unique_ptr<RecordingToolCreator<&dantrel::classids::ZoomTool>> zoomCreator_;
};

}  // namespace dantreltest
