#pragma once
// A headless editor for the tool tests: an App with its canvas logic and
// document, no window. The picture is 64 x 64 in a 72 x 72 canvas, which
// fits it at exactly one canvas pixel per picture pixel: at zoom 1 and no
// pan, canvas point = picture point + (4, 4). Input is synthetic: the
// buttons and modifiers are set in the App's input state and the events go
// through the App's dispatch, as the canvas widget sends them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "piceditor/app/app.h"
#include "piceditor/appfixture.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/history.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/tools/tool.h"
#include "piceditor/tools/toolcreators.h"

namespace dantreltest {

// The classes the tool tests make, registered afresh (the painting tools
// keep class id 0 here).
inline void RegisterToolBenchClasses() {
  using namespace dantrel;
  CreatorRegistry& registry = CreatorRegistry::Instance();
  registry.Clear();
  registry.Register(CreatorControl::Get());
  registry.Register(CreatorScene::Get());
  registry.Register(CreatorView::Get());
  registry.Register(&CreatorPanTool());
  registry.Register(&CreatorSelectEllipseTool());
  registry.Register(&CreatorSelectFreehandTool());
  registry.Register(&CreatorSelectPolyTool());
  registry.Register(&CreatorSelectRectTool());
  registry.Register(&CreatorSelectTool());
  registry.Register(&CreatorTool());
  registry.Register(&CreatorZoomRectTool());
  registry.Register(&CreatorZoomTool());
}

// The mask as rows of '#' (0x00FFFFFF), '.' (0) and '?' (anything else).
inline std::string MaskText(const dantrel::Image& mask, int w, int h) {
  std::string text;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = mask.Pixel(x, y);
      text += p == 0x00FFFFFFu ? '#' : p == 0 ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

class ToolBench : public ::testing::Test {
 public:
  static constexpr int kPictureSide = 64;
  static constexpr int kClientSide = 72;

  void SetUp() override {
    dantrel::LoadEditorStrings();
    RegisterToolBenchClasses();
    profile_ = FreshProfile();  // in the tests' own folder
    app_ = std::make_unique<dantrel::App>(profile_.get());
    view_ = static_cast<dantrel::View*>(app_->CreateControl(dantrel::classids::View));
    app_->SetCanvasView(view_);
    scene_ = static_cast<dantrel::Scene*>(app_->CreateControl(dantrel::classids::Scene));
    app_->SetCurrentScene(scene_);
    view_->SetClock([this] { return clockMs_; });
    view_->SetClientSize(kClientSide, kClientSide);
    scene_->SetPicture(UniformPicture(kPictureSide, kPictureSide, 0x00FFFFFFu));
    scene_->SetMask(UniformPicture(kPictureSide, kPictureSide, 0));
    view_->SetZoom(1.0f);
  }

  void TearDown() override {
    app_.reset();
    dantrel::CreatorRegistry::Instance().Clear();
  }

  dantrel::ToolBase* Use(int classId) { return scene_->SetTool(classId); }
  dantrel::Tool* CurrentTool() const { return static_cast<dantrel::Tool*>(scene_->CurrentTool()); }

  // The canvas point of a picture point at zoom 1 without pan.
  static QPoint At(int x, int y) { return QPoint(x + 4, y + 4); }

  dantrel::App::InputState& Input() { return app_->Input(); }
  void Shift(bool down) { Input().shift = down; }
  void Ctrl(bool down) { Input().control = down; }

  bool Press(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().leftButton = true;
    return app_->DispatchLButtonDown(p);
  }
  bool Move(const QPoint& p) {
    view_->SetPointerPos(p);
    return app_->DispatchMouseMove(p);
  }
  bool Release(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().leftButton = false;
    return app_->DispatchLButtonUp(p);
  }
  void Drag(const QPoint& from, const QPoint& to) {
    Press(from);
    Move(to);
    Release(to);
  }
  void Click(const QPoint& p) {
    Press(p);
    Release(p);
  }
  bool MiddlePress(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().middleButton = true;
    return app_->DispatchMButtonDown(p);
  }
  bool MiddleRelease(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().middleButton = false;
    return app_->DispatchMButtonUp(p);
  }
  bool RightPress(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().rightButton = true;
    return app_->DispatchRButtonDown(p);
  }
  bool RightRelease(const QPoint& p) {
    view_->SetPointerPos(p);
    Input().rightButton = false;
    return app_->DispatchRButtonUp(p);
  }
  bool KeyDown(int key) { return app_->DispatchKeyDown(key); }
  bool KeyUp(int key) { return app_->DispatchKeyUp(key); }
  void Key(int key) {
    KeyDown(key);
    KeyUp(key);
  }
  // One tick of the canvas timer for the current tool, the frame clock
  // moved on by 20 ms first.
  bool Tick() {
    clockMs_ += 20;
    view_->UpdateFrameTiming();
    return CurrentTool()->Tick();
  }

  // A mask with the rectangle (right and bottom exclusive) selected.
  static std::unique_ptr<dantrel::Image> MaskWith(int left, int top, int right, int bottom) {
    auto mask = UniformPicture(kPictureSide, kPictureSide, 0);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) mask->SetPixel(x, y, 0x00FFFFFFu);
    return mask;
  }
  // The top-left corner of the mask as text.
  std::string MaskCorner(int w, int h) const { return MaskText(*scene_->Mask(), w, h); }
  int HistoryCount() { return app_->History().Count(); }

  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::App> app_;
  dantrel::View* view_ = nullptr;
  dantrel::Scene* scene_ = nullptr;
  uint32_t clockMs_ = 1000;
};

}  // namespace dantreltest
