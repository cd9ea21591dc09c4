// The custom model panel over a selected model of two triangles: which
// rows each editing mode shows and enables, the two exclusive mode
// toggles, and the polygon buttons with their undo steps.
#include "ui/custommodelpropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/models/custommodel.h"
#include "support/panelscene.h"
#include "ui/uibuttons.h"

namespace {

// Or'ed into an index to name a triangle: 1 alone selects the second vertex, 1 | kTri the second
// triangle.
constexpr int32_t kTri = CustomModel::kTriangleFlag;

class CustomModelPropDlgTest : public PanelSceneTest {
 protected:
  // The model is built by hand so that each test knows its geometry. The first two triangles share
  // the edge between vertices 1 and 2. Vertex 3 lies at height 5, so the second face tilts while
  // the first stays level.
  CustomModelPropDlgTest() {
    registry.Register(GetCreatorCustomModel());
    model = static_cast<CustomModel*>(table.CreateControl(kClassCustomModel));
    // Two triangles facing up that meet at a fold, and a loose one of
    // another texture.
    model->Vertices() = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 5, 10},
                         {30, 0, 0}, {30, 0, 10}, {40, 0, 0}};
    CustomModelTri first;
    first.v = {0, 1, 2};
    first.texture = QStringLiteral("a");
    // Copied once the texture is set, so both folded triangles carry "a". The corners 2, 1, 3 run
    // along the shared edge against the direction of 0, 1, 2, which keeps both faces turned
    // upwards.
    CustomModelTri second = first;
    second.v = {2, 1, 3};
    CustomModelTri loose = first;
    loose.v = {4, 5, 6};
    loose.texture = QStringLiteral("b");
    // Every corner starts straight up, even on the tilted triangle, so a later change of a normal
    // shows against (0, 1, 0).
    for (CustomModelTri* tri : {&first, &second, &loose}) {
      for (Point3& n : tri->normal) n = Point3(0, 1, 0);
    }
    model->Triangles() = {first, second, loose};
    model->Rebuild();
    scene->AddObject(*model, true);
    scene->SelectObjects({model});
    // The prompt is shared by the whole class of panels and the stub captures this fixture, so the
    // one it replaces is kept for the destructor to put back. A negative answer stands for
    // cancelling.
    previousPrompt_ = CustomModelPropDlg::SetSmoothnessPrompt(
        [this](QWidget*, int& value) {
          ++prompts;
          value = answer;
          return answer >= 0;
        });
  }
  // The panel goes first, while the model, the scene and the stubbed prompt are still there for
  // it.
  ~CustomModelPropDlgTest() override {
    panel.reset();
    CustomModelPropDlg::SetSmoothnessPrompt(previousPrompt_);
  }

  // The new panel is constructed before the assignment destroys the old one. A caller that needs
  // the old panel's mode ended beforehand must reset it first, as the loop over the modes does.
  CustomModelPropDlg& Panel() {
    panel = std::make_unique<CustomModelPropDlg>(std::vector<Object*>{model});
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  // A row the panel does not have counts as hidden, and in Enabled as disabled.
  bool Shown(int32_t id) {
    UIControl* row = panel->FindControl(id);
    return row && !row->IsHidden();
  }
  bool Enabled(int32_t id) {
    UIControl* row = panel->FindControl(id);
    return row && row->IsEnabled();
  }
  // Gives -1 both for a missing row and for a control that is no toggle, since the cast yields
  // null for either.
  int State(int32_t id) {
    auto* toggle = dynamic_cast<UIToggle*>(panel->FindControl(id));
    return toggle ? toggle->GetState() : -1;
  }
  std::vector<Point3> Normals() const {
    std::vector<Point3> out;
    for (const CustomModelTri& tri : model->Triangles()) {
      out.insert(out.end(), tri.normal.begin(), tri.normal.end());
    }
    return out;
  }

  CustomModel* model = nullptr;
  std::unique_ptr<CustomModelPropDlg> panel;
  int prompts = 0;
  int answer = -1;  // -1: the prompt is cancelled

 private:
  CustomModelPropDlg::SmoothnessPrompt previousPrompt_;
};

TEST_F(CustomModelPropDlgTest, EachModeShowsAndEnablesItsRows) {
  struct Case {
    const char* name;
    int32_t toggle;        // pressed after building; 0: none
    bool mapping;          // the triangles are mapped
    int32_t selected;      // selected sub-object after the press; -1: none
    bool mappingRows;      // 18-24 shown
    bool polygonRows;      // 28-32 shown
    bool elevationRow;     // 33 shown
    bool materialEnabled;  // 14-24 enabled
    bool polygonEnabled;   // 28-32 enabled
    bool elevationEnabled;
  };
  const std::vector<Case> cases = {
      {"whole model", 0, false, -1, false, false, false, true, false, false},
      {"whole model mapped", 0, true, -1, true, false, false, true, false, false},
      {"points", CustomModelPropDlg::kEditPointsId, true, -1, false, false, true, false, false,
       false},
      {"a point", CustomModelPropDlg::kEditPointsId, true, 1, false, false, true, false, false,
       true},
      // Mapped triangles count only once selected.
      {"polygons", CustomModelPropDlg::kEditPolygonsId, true, -1, false, true, false, false, false,
       false},
      {"a polygon", CustomModelPropDlg::kEditPolygonsId, true, 1 | kTri, true, true, false, true,
       true, false},
  };
  // Traced for "a polygon": all triangles are mapped, the press starts polygon editing, 1 | kTri
  // selects the second triangle, and after the refresh the mapping rows are shown and the material
  // is enabled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CustomModelTri& tri : model->Triangles()) tri.setMapping = c.mapping;
    CustomModelPropDlg& shown = Panel();
    if (c.toggle != 0) shown.OnButton(c.toggle);
    if (c.selected >= 0) {
      // The selection is made on the model and not through the panel, so the rows follow only
      // after UpdateValues.
      model->SelectSubObject(c.selected, true);
      shown.UpdateValues();
    }
    EXPECT_EQ(Shown(CustomModelPropDlg::kFirstMappingId), c.mappingRows);
    EXPECT_EQ(Shown(CustomModelPropDlg::kLastMappingId), c.mappingRows);
    EXPECT_EQ(Shown(CustomModelPropDlg::kSelectConnectedId), c.polygonRows);
    EXPECT_EQ(Shown(CustomModel::kPropTwoSided), c.polygonRows);
    EXPECT_EQ(Shown(CustomModelPropDlg::kSmoothnessId), c.polygonRows);
    EXPECT_EQ(Shown(CustomModelPropDlg::kVertexElevationId), c.elevationRow);
    EXPECT_EQ(Enabled(CustomModelPropDlg::kMaterialId), c.materialEnabled);
    EXPECT_EQ(Enabled(CustomModel::kPropEnableBump), c.materialEnabled);
    EXPECT_EQ(Enabled(CustomModelPropDlg::kFlipId), c.polygonEnabled);
    EXPECT_EQ(Enabled(CustomModelPropDlg::kVertexElevationId), c.elevationEnabled);
    // Leaving the mode for the next case.
    panel.reset();
    // The scene keeps its selection and its point editing flag from case to case, so both are
    // cleared or the next panel would start inside the old mode.
    scene->Selection().DeselectSubObjects(nullptr);
    scene->Flags().SetSubObjectMode(false);
  }
}

TEST_F(CustomModelPropDlgTest, PointAndPolygonModesExcludeEachOther) {
  CustomModelPropDlg& shown = Panel();
  shown.OnButton(CustomModelPropDlg::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(model->GetEditMode(), CustomModel::kEditPoints);

  shown.OnButton(CustomModelPropDlg::kEditPolygonsId);
  // The flag is true in both modes, so only the model's edit mode tells that points gave way to
  // polygons.
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(model->GetEditMode(), CustomModel::kEditPolygons);
  EXPECT_EQ(State(CustomModelPropDlg::kEditPointsId), UIToggle::kOff);
  EXPECT_EQ(State(CustomModelPropDlg::kEditPolygonsId), UIToggle::kOn);
  EXPECT_EQ(shown.GetEditMode(), CustomModel::kEditPolygons);

  // Switching the active mode off leaves point editing.
  shown.OnButton(CustomModelPropDlg::kEditPolygonsId);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(model->GetEditMode(), CustomModel::kEditNone);

  // Point editing left elsewhere ends the mode at the next refresh; closing
  // the panel takes the model out of its mode.
  shown.OnButton(CustomModelPropDlg::kEditPointsId);
  scene->Flags().SetSubObjectMode(false);
  shown.UpdateValues();
  EXPECT_EQ(State(CustomModelPropDlg::kEditPointsId), UIToggle::kOff);
  shown.OnButton(CustomModelPropDlg::kEditPolygonsId);
  panel.reset();
  EXPECT_EQ(model->GetEditMode(), CustomModel::kEditNone);
}

TEST_F(CustomModelPropDlgTest, FlipIsOneUndoableStep) {
  CustomModelPropDlg& shown = Panel();
  const std::vector<CustomModelTri> before = model->Triangles();
  const int count = history.Count();
  // Outside point editing every triangle turns over.
  shown.OnButton(CustomModelPropDlg::kFlipId);
  ASSERT_EQ(history.Count(), count + 1);
  // Turning over reverses the corner order, 0, 1, 2 becoming 2, 1, 0, and negates the normals. The
  // loose triangle is checked too because nothing was selected.
  EXPECT_EQ(model->Triangles()[0].v, (std::array<int32_t, 3>{2, 1, 0}));
  EXPECT_EQ(model->Triangles()[2].normal[0], Point3(0, -1, 0));
  history.Undo();
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(model->Triangles()[i].v, before[i].v);
    EXPECT_EQ(model->Triangles()[i].normal, before[i].normal);
  }
  history.Redo();
  EXPECT_EQ(model->Triangles()[0].v, (std::array<int32_t, 3>{2, 1, 0}));
}

TEST_F(CustomModelPropDlgTest, SmoothnessRunsOnlyWhenConfirmed) {
  CustomModelPropDlg& shown = Panel();
  const std::vector<Point3> before = Normals();
  const int count = history.Count();
  // Cancelling must still count one prompt but leave no undo step behind.
  answer = -1;
  shown.OnButton(CustomModelPropDlg::kSmoothnessId);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(history.Count(), count);

  // Full smoothness blends the two folded triangles where they meet.
  answer = 100;
  shown.OnButton(CustomModelPropDlg::kSmoothnessId);
  ASSERT_EQ(history.Count(), count + 1);
  // Index 1 is vertex 1 in both triangles, 0, 1, 2 and 2, 1, 3. The second face points along (-1,
  // 2, -1), so a blend with the level one cannot stay straight up.
  const Point3 shared = model->Triangles()[0].normal[1];
  EXPECT_EQ(shared, model->Triangles()[1].normal[1]);
  EXPECT_NE(shared, Point3(0, 1, 0));
  // The loose triangle keeps its own face normal.
  EXPECT_NEAR(model->Triangles()[2].normal[0].y, 1.0f, 1e-6f);
  history.Undo();
  EXPECT_EQ(Normals(), before);
}

TEST_F(CustomModelPropDlgTest, SelectConnectedIsOneSelectionStep) {
  CustomModelPropDlg& shown = Panel();
  shown.OnButton(CustomModelPropDlg::kEditPolygonsId);
  model->SelectSubObject(0 | kTri, true);
  shown.OnButton(CustomModelPropDlg::kSelectConnectedId);
  // Triangle 1 is reached over the shared edge, while triangle 2 has no vertex in common with
  // them. One undo must lead back to the selection made before the press.
  EXPECT_EQ(model->SelectedTriangles(), (std::vector<int>{0, 1}));
  history.Undo();
  EXPECT_EQ(model->SelectedTriangles(), (std::vector<int>{0}));

  // Starts from triangle 0 alone, as the undo left it. Triangle 1 has the same texture "a" and
  // joins, the loose one with "b" does not.
  shown.OnButton(CustomModelPropDlg::kSelectSameMaterialId);
  EXPECT_EQ(model->SelectedTriangles(), (std::vector<int>{0, 1}));
}

}  // namespace
