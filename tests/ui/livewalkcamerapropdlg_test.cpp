// The walkthrough camera path's panel over real paths and over the add
// tool's options: the point rows, "Preview" and the camera view follow
// point editing and the point selection, "Cut to next point" leaves no
// speed to set, the camera view shows (and the camera model stands at) the
// selected point or the preview position, and the panel registry makes
// this panel for the path's requests with its help topics.

#include "ui/livewalkcamerapropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "objects/general/livewalkcamera.h"
#include "platform/stringtable.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/statics.h"
#include "ui/uilists.h"
#include "ui/uipickers.h"

namespace {

using Cam = LivewalkCamera;

// Hands out a stand-in model and keeps where the camera puts it.
class ModelPlacementHost : public LivewalkCameraHost {
 public:
  ModelPlacementHost() { previous_ = SetLivewalkCameraHost(this); }
  ~ModelPlacementHost() override { SetLivewalkCameraHost(previous_); }
  ModelPlacementHost(const ModelPlacementHost&) = delete;
  ModelPlacementHost& operator=(const ModelPlacementHost&) = delete;

  // The camera only hands the model back to the host.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&storage_); }
  void SetModelRootMatrix(Model&, const Matrix4& matrix) override {
    modelAt = matrix.GetTranslation();
  }
  Point3 modelAt;

 private:
  LivewalkCameraHost* previous_ = nullptr;
  char storage_[8] = {};
};

class LivewalkCameraPanelTest : public PanelSceneTest {
 protected:
  LivewalkCameraPanelTest() { registry.Register(GetCreatorLivewalkCamera()); }
  ~LivewalkCameraPanelTest() override {
    panel.reset();
    table.DestroyAll();
  }

  // A path along x then z, 120 inches a span, in the scene and selected
  // with the paths made before.
  Cam* NewCamera() {
    auto* camera = static_cast<Cam*>(table.CreateControl(kClassLivewalkCamera));
    const std::vector<Point3> points = {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)};
    camera->SetPathPoints(points, std::vector<int32_t>(points.size(), kPointLine), false);
    scene->AddObject(*camera, true);
    cameras.push_back(camera);
    scene->SelectObjects(cameras);
    return camera;
  }

  LivewalkCameraPropDlg& ShowSelection() {
    panel = std::make_unique<LivewalkCameraPropDlg>(cameras);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }

  // Selects the points of the camera (point editing on).
  void SelectPoints(Cam& camera, const std::vector<int>& points) {
    std::vector<int32_t> ids;
    camera.ListSubObjects(ids);
    std::vector<SubObjectRef> chosen;
    for (int i : points) chosen.emplace_back(&camera, ids.at(static_cast<size_t>(i)));
    scene->Selection().SelectSubObjects(chosen);
  }

  UIControl* Row(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row;
  }
  bool Enabled(int32_t id) const {
    UIControl* row = Row(id);
    return row && row->IsEnabled();
  }
  bool Hidden(int32_t id) const {
    UIControl* row = Row(id);
    return row && row->IsHidden();
  }
  UICamera* View() const { return dynamic_cast<UICamera*>(Row(Cam::kPropCamera)); }

  static QString ViewOf(const Cam& camera, int point) {
    float heading = 0.0f;
    float tilt = 0.0f;
    const Point3 eye = camera.GetCameraPose(point, &heading, &tilt);
    return LivewalkCameraPropDlg::ViewText(eye, heading, tilt);
  }

  ModelPlacementHost host;
  std::vector<Object*> cameras;
  std::unique_ptr<LivewalkCameraPropDlg> panel;
};

TEST_F(LivewalkCameraPanelTest, RowsFollowPointEditingAndThePointSelection) {
  struct Case {
    const char* name;
    bool editing;
    std::vector<int> points;  // selected while editing
    int viewPoint;            // the view's point; -1: the preview position
    bool pointRows;           // shown and enabled
    bool viewEnabled;
    int label;
  };
  const std::vector<Case> cases = {
      {"path", false, {}, -1, false, true, LivewalkCameraPropDlg::kPathViewLabel},
      {"editing, none selected", true, {}, -1, false, false,
       LivewalkCameraPropDlg::kPointViewLabel},
      {"editing, one selected", true, {1}, 1, true, true, LivewalkCameraPropDlg::kPointViewLabel},
      {"editing, two selected", true, {0, 2}, -1, true, false,
       LivewalkCameraPropDlg::kPointViewLabel},
      // Back from editing: the rows and the label go back.
      {"path again", false, {}, -1, false, true, LivewalkCameraPropDlg::kPathViewLabel},
  };
  Cam* camera = NewCamera();
  camera->SetProp(Cam::kPropPreview, QStringLiteral("25"));
  ShowSelection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Flags().SetSubObjectMode(c.editing);
    if (c.editing) SelectPoints(*camera, c.points);
    panel->RefreshValues();

    for (int32_t id = Cam::kPropElevation; id <= Cam::kPropAccelerate; ++id) {
      EXPECT_EQ(Hidden(id), !c.editing) << id;
      EXPECT_EQ(Enabled(id), c.pointRows) << id;
    }
    // "Preview" is for the path as a whole.
    EXPECT_EQ(Hidden(Cam::kPropPreview), c.editing);
    EXPECT_EQ(Enabled(Cam::kPropPreview), c.points.empty());
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->IsEnabled(), c.viewEnabled);
    EXPECT_EQ(View()->GetLabel()->GetText(), platform::LoadString(c.label));
    EXPECT_EQ(View()->GetValueText(), ViewOf(*camera, c.viewPoint));
    // The camera model stands where the view is taken from.
    const Point3 eye = camera->GetCameraPose(c.viewPoint);
    EXPECT_NEAR(host.modelAt.x, eye.x, 0.01f);
    EXPECT_NEAR(host.modelAt.y, eye.y, 0.01f);
    EXPECT_NEAR(host.modelAt.z, eye.z, 0.01f);
  }
  // The preview is a quarter of the path, not one of its points.
  EXPECT_NE(ViewOf(*camera, -1), ViewOf(*camera, 0));
}

TEST_F(LivewalkCameraPanelTest, CutLeavesNoSpeedToSet) {
  Cam* camera = NewCamera();
  ShowSelection();
  scene->Flags().SetSubObjectMode(true);
  SelectPoints(*camera, {0});
  for (const bool cut : {true, false}) {
    SCOPED_TRACE(cut ? "cut" : "no cut");
    camera->SetProp(Cam::kPropCut, cut ? QStringLiteral("1") : QStringLiteral("0"));
    panel->RefreshValues();
    EXPECT_EQ(Enabled(Cam::kPropSpeed), !cut);
    EXPECT_EQ(Enabled(Cam::kPropAccelerate), !cut);
    // Slowing down towards the point still applies.
    EXPECT_TRUE(Enabled(Cam::kPropDecelerate));
    EXPECT_TRUE(Enabled(Cam::kPropHoldTime));
  }
}

TEST_F(LivewalkCameraPanelTest, SeveralPathsShowNoViewAndNoPreview) {
  NewCamera();
  NewCamera();
  ShowSelection();
  ASSERT_NE(View(), nullptr);
  EXPECT_TRUE(View()->GetValueText().isEmpty());
  EXPECT_TRUE(Hidden(Cam::kPropPreview));
  EXPECT_TRUE(View()->IsEnabled());
}

TEST_F(LivewalkCameraPanelTest, EditPointsSwitchesPointEditing) {
  NewCamera();
  ShowSelection();
  ASSERT_NE(panel->GetEditPointsToggle(), nullptr);
  panel->OnButton(Cam::kPropEditPoints);
  EXPECT_TRUE(scene->IsSubObjectMode());
  // The point rows come with the scene's next refresh.
  panel->RefreshValues();
  EXPECT_FALSE(Hidden(Cam::kPropElevation));
}

TEST_F(LivewalkCameraPanelTest, TheRegistryMakesThisPanelForThePathsRequests) {
  NewCamera();
  InstallSmallPanelMakers();
  // A copy of the add tool's options, so that the program's list stays.
  PropRecordList options = Cam::ClassPropList();
  struct Case {
    const char* name;
    PanelRequest request;
    int helpId;
  };
  const std::vector<Case> cases = {
      {"options", PanelRequest::ForList(kClassLivewalkCamera, &options, kClassLivewalkCamera),
       LivewalkCameraPropDlg::kListHelpId},
      {"selection", PanelRequest::ForSelection(kClassLivewalkCamera, cameras),
       LivewalkCameraPropDlg::kSelectionHelpId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PropDlg> made(MakePropDlg(c.request));
    auto* cameraPanel = dynamic_cast<LivewalkCameraPropDlg*>(made.get());
    ASSERT_NE(cameraPanel, nullptr);
    EXPECT_TRUE(cameraPanel->Create(nullptr));
    EXPECT_EQ(cameraPanel->GetHelpId(), c.helpId);
  }
  EXPECT_EQ(MakeLivewalkCameraPropDlg(PanelRequest::ForSelection(kClassLivewalkCamera, {})),
            nullptr);
  RemoveSmallPanelMakers();
}

TEST_F(LivewalkCameraPanelTest, OptionsOfferNoPointRows) {
  PropRecordList options = Cam::ClassPropList();
  panel = std::make_unique<LivewalkCameraPropDlg>(&options, kClassLivewalkCamera);
  ASSERT_TRUE(panel->Create(nullptr));
  // Even while another object's points are edited.
  scene->Flags().SetSubObjectMode(true);
  panel->RefreshValues();
  for (int32_t id = Cam::kPropElevation; id <= Cam::kPropSpeed; ++id) {
    EXPECT_TRUE(Hidden(id)) << id;
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_NE(panel->FindControl(Cam::kPropName), nullptr);
}

}  // namespace
