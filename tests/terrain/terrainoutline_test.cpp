// The outlines of the graders, height grids and height maps over a
// photograph: when each type queues its outline (and with what), the line
// style records of their panels and add tools per edition, and the strokes
// an outline is drawn in.

#include "objects/terrain/terrainoutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/legacypathgrader.h"
#include "objects/terrain/pathgrader.h"
#include "support/scopededition.h"
#include "support/stubobjectscene.h"
#include "support/viewrenderer.h"
#include "terrain/terrainscene.h"

namespace {

constexpr float kOutlineLot = 576.0f;
// The default outline: solid, 1 inch, mitred, opaque (100, 50, 50).
const QString kOutlineDefaultStyle = QStringLiteral("1,1.0000,1,4284756530");

class OutlineRecordingQueue : public TerrainOutlineQueue {
 public:
  OutlineRecordingQueue() : previous_(SetTerrainOutlineQueue(this)) {}
  ~OutlineRecordingQueue() override { SetTerrainOutlineQueue(previous_); }
  void QueueOutline(RenderContext&, const TerrainOutlineRequest& request) override {
    requests.push_back(request);
  }
  std::vector<TerrainOutlineRequest> requests;

 private:
  TerrainOutlineQueue* previous_;
};

// The context is only handed on to the queue.
RenderContext& OutlinePassedContext() {
  static char storage[8];
  return *reinterpret_cast<RenderContext*>(storage);
}

std::vector<int> OutlineRecordIds(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

// The five types, each made as its add tool (or a design) makes it.
class ShaperOutlineTest : public testing::Test {
 protected:
  ShaperOutlineTest() : scene(kOutlineLot, kOutlineLot) {
    area.InitFromPoints({Point3(100, 0, 100), Point3(100, 0, 200), Point3(200, 0, 200),
                         Point3(200, 0, 100)},
                        std::vector<int32_t>(4, 0));
    grid.InitFromCorners(Point3(120, 0, 120), Point3(360, 0, 360));
    map.InitFromCorners(Point3(300, 0, 300), Point3(420, 0, 420));
  }

  struct Drawn {
    const char* name;
    Object* object;
    TerrainOutlineKind kind;
    const Polyline* outline;
    const ViewMaterial::LineStyle* style;
    float depthKey;
  };
  std::vector<Drawn> AllTypes() {
    return {
        {"area grader", &area, TerrainOutlineKind::kAreaGrader, &area.GetShape()->outline,
         &area.GetLineStyle(), 1.0f},
        {"path grader", &path, TerrainOutlineKind::kPathGrader, &path.Outline().outline,
         &path.GetLineStyle(), 1.0f},
        {"legacy path grader", &legacy, TerrainOutlineKind::kLegacyPathGrader,
         &legacy.Outline().outline, &legacy.GetLineStyle(), 1.0f},
        {"height grid", &grid, TerrainOutlineKind::kHeightGrid, &grid.Outline(),
         &grid.GetLineStyle(), 9999999.0f},
        {"height map", &map, TerrainOutlineKind::kHeightMap, &map.Outline(), &map.GetLineStyle(),
         9999999.0f},
    };
  }

  TerrainScene scene;
  StubObjectScene objectScene;
  OutlineRecordingQueue queue;
  ViewRenderer renderer;
  AreaGrader area{2, 2};
  PathGrader path{3, 3};
  LegacyPathGrader legacy{4, 4};
  HeightGrid grid{5, 5};
  HeightMap map{6, 6};
};

// Over a photograph every type queues one entry with its own kind, key,
// outline and line style, in the plan and perspective views alike.
TEST_F(ShaperOutlineTest, EachTypeQueuesItsOutlineOverAPhotograph) {
  ScopedEdition edition(Edition::Photo);
  for (const int view : {kObjectViewPlan, kObjectViewPerspective}) {
    renderer.viewKind = view;
    objectScene.viewKind = view;
    for (const Drawn& drawn : AllTypes()) {
      SCOPED_TRACE(drawn.name);
      queue.requests.clear();
      drawn.object->Draw(&OutlinePassedContext());
      ASSERT_EQ(queue.requests.size(), 1u);
      const TerrainOutlineRequest& request = queue.requests[0];
      EXPECT_EQ(request.kind, drawn.kind);
      EXPECT_EQ(request.owner, drawn.object);
      EXPECT_EQ(request.outline, drawn.outline);
      EXPECT_EQ(request.style, drawn.style);
      EXPECT_EQ(TerrainOutlineDepthKey(request.kind), drawn.depthKey);
      EXPECT_EQ(drawn.style->ToString(), kOutlineDefaultStyle);
    }
  }
}

// Nothing is queued in the full edition, while the walkthrough runs, when
// the bounds lie outside the view, or without a context.
TEST_F(ShaperOutlineTest, NothingIsQueuedWhereTheOutlineCannotShow) {
  struct Case {
    const char* name;
    bool photo;
    bool walkthrough;
    bool visible;
    bool context;
  };
  const std::vector<Case> cases = {
      {"full edition", false, false, true, true},
      {"walkthrough", true, true, true, true},
      {"outside the view", true, false, false, true},
      {"no context", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEdition edition(c.photo ? Edition::Photo : Edition::Pro);
    objectScene.walkthrough = c.walkthrough;
    renderer.visible = c.visible;
    queue.requests.clear();
    for (const Drawn& drawn : AllTypes())
      drawn.object->Draw(c.context ? &OutlinePassedContext() : nullptr);
    EXPECT_TRUE(queue.requests.empty());
  }
}

// The panels list the line style in their place over a photograph, the
// full edition's do not; the add tools' lists hold the default style.
TEST_F(ShaperOutlineTest, PanelsAndAddToolsListTheLineStyleOverAPhotograph) {
  struct Case {
    const char* name;
    Object* object;
    int id;
    PropRecordList& (*classList)();
    std::vector<int> panel;
    std::vector<int> defaults;
  };
  const std::vector<Case> cases = {
      {"area grader", &area, AreaGrader::kPropLineStyle, &AreaGrader::ClassPropList,
       {2, 3, 5, 6, 7, 4, 8, 9, 10, 11, 12, 13}, {2, 3, 5, 6, 7, 4, 8, 9, 10, 11, 12, 13}},
      {"legacy path grader", &legacy, LegacyPathGrader::kPropLineStyle,
       &LegacyPathGrader::ClassPropList, {2, 3, 4, 5, 6, 7, 9}, {2, 3, 8, 9, 4, 5, 6, 7}},
      {"height grid", &grid, HeightGrid::kPropLineStyle, &HeightGrid::ClassPropList,
       {2, 3, 4, 5, 6, 7, 9, 8, 10, 11}, {2, 3, 9, 8, 10, 11, 6, 7}},
      {"height map", &map, HeightMap::kPropLineStyle, &HeightMap::ClassPropList,
       {2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      PropRecordList panel;
      c.object->GetProps(panel);
      const std::vector<int> ids = OutlineRecordIds(panel);
      EXPECT_EQ(std::count(ids.begin(), ids.end(), c.id), 0);
      const std::vector<int> defaults = OutlineRecordIds(c.classList());
      EXPECT_EQ(std::count(defaults.begin(), defaults.end(), c.id), 0);
    }
    ScopedEdition edition(Edition::Photo);
    c.object->SetProp(c.id, QStringLiteral("3,2.0000,0,4278190335"));
    PropRecordList panel;
    c.object->GetProps(panel);
    EXPECT_EQ(OutlineRecordIds(panel), c.panel);
    ASSERT_NE(panel.Get(c.id), nullptr);
    EXPECT_EQ(panel.Get(c.id)->value, QStringLiteral("3,2.0000,0,4278190335"));
    EXPECT_EQ(panel.Get(c.id)->type, kUILineStyle);
    const PropRecordList& defaults = c.classList();
    EXPECT_EQ(OutlineRecordIds(defaults), c.defaults);
    ASSERT_NE(defaults.Get(c.id), nullptr);
    EXPECT_EQ(defaults.Get(c.id)->value, kOutlineDefaultStyle);
  }
}

// A style chosen in the add tool's panel goes to the objects it makes.
TEST_F(ShaperOutlineTest, NewObjectsTakeTheStyleOfTheAddToolsList) {
  ScopedEdition edition(Edition::Photo);
  const QString chosen = QStringLiteral("2,3.0000,0,4278255360");
  struct Restore {
    PropRecordList& list;
    int id;
    ~Restore() { list.SetValue(id, kOutlineDefaultStyle); }
  };
  Restore areaList{AreaGrader::ClassPropList(), AreaGrader::kPropLineStyle};
  Restore gridList{HeightGrid::ClassPropList(), HeightGrid::kPropLineStyle};
  Restore mapList{HeightMap::ClassPropList(), HeightMap::kPropLineStyle};
  for (Restore* restore : {&areaList, &gridList, &mapList}) {
    restore->list.SetValue(restore->id, chosen);
  }

  AreaGrader newArea(7, 7);
  newArea.InitFromPoints({Point3(10, 0, 10), Point3(10, 0, 90), Point3(90, 0, 90)},
                         std::vector<int32_t>(3, 0));
  HeightGrid newGrid(8, 8);
  newGrid.InitFromCorners(Point3(0, 0, 0), Point3(100, 0, 100));
  HeightMap newMap(9, 9);
  newMap.InitFromCorners(Point3(0, 0, 0), Point3(100, 0, 100));
  EXPECT_EQ(newArea.GetLineStyle().ToString(), chosen);
  EXPECT_EQ(newGrid.GetLineStyle().ToString(), chosen);
  EXPECT_EQ(newMap.GetLineStyle().ToString(), chosen);
}

// The strokes of an outline: one closed loop per curve of a closed outline
// (its bridges left out), runs split after gap points of an open one, and
// nothing for an outline with fewer than two points.
TEST(ShaperOutlineRunsTest, LoopsPerCurveAndRunsBetweenGaps) {
  const auto tag = [](int curve, int point) { return (curve << 16) | point; };
  Polyline closed;
  closed.points = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0, 10), Point3(2, 0, 2),
                   Point3(4, 0, 2), Point3(4, 0, 4), Point3(0, 0, 0)};
  closed.closed = true;
  closed.attributes.resize(closed.points.size());
  const int tags[] = {tag(0, 0), tag(0, 1), tag(0, 2), tag(1, 0), tag(1, 1), tag(1, 2), -1};
  for (size_t i = 0; i < closed.points.size(); ++i) closed.attributes[i].tag = tags[i];
  const std::vector<PolylineRun> loops = StrokeRuns(closed);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0].closed);
  EXPECT_EQ(loops[0].points.size(), 3u);
  EXPECT_EQ(loops[1].points.size(), 3u);
  EXPECT_EQ(loops[1].points[0].x, 2.0f);

  Polyline open;
  open.points = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(3, 0, 0)};
  open.attributes.resize(4);
  open.attributes[1].tag = -1;
  const std::vector<PolylineRun> runs = StrokeRuns(open);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].closed);
  EXPECT_EQ(runs[0].points.size(), 2u);
  EXPECT_EQ(runs[1].points.size(), 2u);

  Polyline plain;
  plain.points = {Point3(0, 0, 0), Point3(5, 0, 0), Point3(5, 0, 5)};
  plain.closed = true;
  ASSERT_EQ(StrokeRuns(plain).size(), 1u);
  EXPECT_TRUE(StrokeRuns(plain)[0].closed);

  Polyline single;
  single.points = {Point3(1, 0, 1)};
  EXPECT_TRUE(StrokeRuns(single).empty());
  EXPECT_TRUE(StrokeRuns(Polyline()).empty());
}

}  // namespace
