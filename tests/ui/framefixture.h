#pragma once
// The main frame over a real scene, as the frame's tests share it: every
// class's creator in the control table, a command history, and on Open() the
// frame with its view and a new design. The tests that want the message
// boxes ask for them; each is noted and answered with `answer`.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/appwin.h"
#include "app/commandline.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

class FrameFixture : public testing::Test {
 protected:
  // `creators` are handed to the registry with the scene core's own (the
  // plan objects, for the tests that read designs holding them).
  explicit FrameFixture(std::vector<ControlCreator*> creators = {}) : table(registry) {
    RegisterAllCreators(registry, creators);
    EXPECT_TRUE(app.fatalErrors.isEmpty());
    previousTable_ = ControlTable::SetCurrent(&table);
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
  }
  ~FrameFixture() override {
    frame.reset();
    history.Clear();
    table.DestroyAll();
    if (previousHandler_) platform::SetMessageBoxHandler(*previousHandler_);
    SetCommandHistory(previousHistory_);
    ControlTable::SetCurrent(previousTable_);
    AppWin::SetFrameCmdLine(nullptr);
  }

  // From here on every message box is noted in `boxes` and answered with
  // `answer`, which starts as `firstAnswer`.
  void NoteMessageBoxes(int firstAnswer) {
    answer = firstAnswer;
    auto previous = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
    if (!previousHandler_) previousHandler_ = std::move(previous);
  }

  // The frame with its view and a new design; the command line must be
  // set before.
  void Open() {
    AppWin::SetFrameCmdLine(&cmdLine);
    frame = std::make_unique<AppWin>();
    view = new View(frame.get());
    frame->SetView(view);
    frame->resize(900, 700);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    ASSERT_NE(scene, nullptr);
    scene->Document().NewDocument();
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  SceneHost host;
  CommandHistory history;
  CmdLine cmdLine;
  std::unique_ptr<AppWin> frame;
  View* view = nullptr;
  Scene* scene = nullptr;
  std::vector<platform::MessageBoxRequest> boxes;
  int answer = platform::kIdCancel;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  std::optional<platform::MessageBoxHandler> previousHandler_;
};
