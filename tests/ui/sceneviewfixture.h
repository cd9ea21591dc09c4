#pragma once
// A design's scene over a view, as the tests of the view's commands, the
// viewpoints and the paste placement share them: the scene core's creator,
// the stand-ins of the system objects and a move tool in the control table,
// and a view of 640 x 480 on the null device whose cameras fit a drawing
// extent of 1200 x 1200.
//
// The fixture sits on top of a test class that provides the program's
// services and settings (`app`, `settings`), so that these outlive the scene
// and the view. A test registers its own creators in its constructor, then
// makes the scene and the view.

#include <gtest/gtest.h>

#include <memory>

#include "testview.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

// The program's services and the settings, for the scene and view below.
class ProgramSettingsTest : public testing::Test {
 protected:
  FakeApp app;
  Settings settings;
};

template <class Base = ProgramSettingsTest>
class SceneViewFixture : public Base {
 protected:
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 480;

  SceneViewFixture() : table(registry) {
    previousView_ = GetView();
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    registry.Register(&moveTool);
    previousTable_ = ControlTable::SetCurrent(&table);
  }
  ~SceneViewFixture() override {
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // A new design; `keepView` as Scene::Init takes it.
  void MakeScene(bool keepView) {
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(keepView);
  }

  void MakeView() { view = MakeTestView(kViewWidth, kViewHeight); }

  CreatorRegistry registry;
  ControlTable table;
  TestToolCreator moveTool{kClassMoveTool};
  Scene* scene = nullptr;
  std::unique_ptr<View> view;

 private:
  View* previousView_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};
