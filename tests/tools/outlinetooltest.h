#pragma once
// The fixture of the outline add tool tests: a scene with the tool hooks,
// the given object and tool creators, a frame that takes the options panels
// the tools hand on (made as the interface makes them), synthetic clicks in
// the view and the points of the objects made.

#include <QPoint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "tools/toolhooks.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"

namespace outlinetooltest {

// Takes the options panels the tools hand to the main window.
class PanelFrame : public SceneFrame {
 public:
  // The panel the interface makes for the request, and the kind named.
  void ShowPanel(const PanelRequest& request) override {
    kind = request.kind;
    shown.reset(MakePropDlg(request));
  }
  std::unique_ptr<PropDlg> shown;
  int kind = 0;
};

class OutlineToolTest : public transformtest::TransformToolTest {
 public:
  // `ahead`: the object classes the tools make (registered ahead of the
  // blocks'); `tools`: the tool creators.
  OutlineToolTest(const std::vector<ControlCreator*>& ahead,
                  const std::vector<ControlCreator*>& tools)
      : TransformToolTest(ahead) {
    for (ControlCreator* creator : tools) registry.Register(creator);
    InstallToolHooks();
    previousFrame_ = SetSceneFrame(&panels);
  }
  ~OutlineToolTest() override {
    scene->Tools().DestroyTool();
    SetSceneFrame(previousFrame_);
    UninstallToolHooks();
  }

  template <class T>
  T* Start(int classId) {
    scene->SetTool(classId);
    return dynamic_cast<T*>(scene->Tools().GetTool());
  }
  void MoveTo(const QPoint& p) { scene->OnMouseMove(p); }
  void LeftClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void RightClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnRButtonDown(p);
    scene->OnRButtonUp(p);
  }
  void NextFrame() { table.DeliverPostedEvents(); }
  Point3 Ground(const QPoint& p) const {
    Point3 ground = TransformToolTest::Ground(p);
    ground.y = 0.0f;
    return ground;
  }

  // The scene's objects of the type, oldest first.
  template <class T>
  std::vector<T*> Objects() {
    scene->FlushPendingObjects();
    std::vector<T*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (T* typed = dynamic_cast<T*>(object)) out.push_back(typed);
    }
    return out;
  }

  static std::vector<Point3> PointsOf(const Object* object) {
    std::vector<Point3> points;
    if (const Shape* shape = object->GetShape()) shape->GetFirstCurvePoints(points);
    return points;
  }
  static std::vector<int> KindsOf(const Object* object) {
    std::vector<int> kinds;
    const Shape* shape = object->GetShape();
    if (!shape || shape->curves.empty()) return kinds;
    for (const CurvePoint& p : shape->curves[0]->points) kinds.push_back(p.kind);
    return kinds;
  }
  static bool IsClosed(const Object* object) {
    const Shape* shape = object->GetShape();
    return shape && !shape->curves.empty() && shape->curves[0]->closed;
  }

  // Corners of a rectangle well inside the view, in client pixels.
  const QPoint a{200, 150};
  const QPoint b{400, 150};  // level with a
  const QPoint c{400, 350};

  PanelFrame panels;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

}  // namespace outlinetooltest
