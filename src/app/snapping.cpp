#include "app/snapping.h"

#include <QPoint>
#include <algorithm>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/shapedraw.h"
#include "render/snapquery.h"
#include "tools/toolhooks.h"

namespace {

// Without settings snapping follows the defaults of the settings.
constexpr float kDefaultGridSize = 24.0f;
constexpr int kDefaultSnapTolerance = 25;

// The tests' view of the application: the main view, the design's grid and
// the pixel tolerance.
class AppSnapEnvironment final : public SnapEnvironment {
 public:
  bool ProjectToScreen(const Point3& point, Point2& out) const override {
    const View* view = GetView();
    if (!view) return false;
    const ScreenPoint screen = view->ProjectToScreen(point);
    out = Point2(static_cast<float>(screen.x), static_cast<float>(screen.y));
    return true;
  }
  float GridSize() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->gridSize : kDefaultGridSize;
  }
  // The grid's z lines are counted from the terrain's size along z.
  float GridOriginZ() const override {
    const Scene* scene = GetScene();
    const Object* terrain = scene ? scene->GetTerrain() : nullptr;
    if (!terrain) return 0.0f;
    const BoundingBox box = terrain->GetBounds();
    return box.max.z >= box.min.z ? box.max.z - box.min.z : 0.0f;
  }
  int SnapTolerance() const override {
    const Settings* settings = GetSettings();
    // A negative tolerance from a damaged settings file snaps nothing
    // rather than squaring into a positive reach.
    return settings ? std::max(settings->snapTolerance, 0) : kDefaultSnapTolerance;
  }
  Texture* SnapTipsPicture() const override {
    const App* app = App::Get();
    return app ? app->Resources().GetInterfaceTexture(AppResources::kTexSnaps) : nullptr;
  }
};

// The scene's side: the working query of Scene::SnapPoint and the last one.
class AppSceneSnapper final : public SceneSnapper {
 public:
  bool IsSnapEnabled() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->snapEnabled : true;
  }
  uint32_t GetEnabledSnapKinds() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->snapTypes : static_cast<uint32_t>(SnapKind::DefaultTypes);
  }
  int GetSnapTolerance() const override { return GetSnapEnvironment().SnapTolerance(); }
  SnapQuery& BeginQuery(const Point3& point, float limit, uint32_t kinds, int) override {
    Point2 screen;
    // A point that cannot be projected keeps the screen origin; no
    // candidate can be projected either, so nothing snaps.
    GetSnapEnvironment().ProjectToScreen(point, screen);
    working_.Init(point, screen, limit, static_cast<int32_t>(kinds), nullptr);
    return working_;
  }
  void TestGrid(SnapQuery& query) override { query.TestGrid(); }
  void TestRadius(SnapQuery& query, const Point3& centre, float radius, float startAngle,
                  float endAngle) override {
    query.TestRadius(centre, radius, startAngle, endAngle);
  }
  void Read(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
            uint32_t& options) const override {
    cursor = query.cursor;
    excluded = query.excludedShape;
    options = static_cast<uint32_t>(query.enabledKinds);
  }
  bool Result(const SnapQuery& query, Point3& out) const override {
    out = query.snapped;
    return query.kind != 0;
  }
  void KeepAsLast(const SnapQuery& query) override { last_ = query; }
  void ClearLast() override { last_ = SnapQuery(); }

  const SnapQuery& Last() const { return last_; }

 private:
  SnapQuery working_;
  SnapQuery last_;
};

// An outline offers its corner points (only when it knows them from its
// sample records), its midpoints and its edges.
class AppOutlineSnapper final : public OutlineSnapper {
 public:
  void OfferPolyline(SnapQuery& query, const Polyline& polyline) override {
    const bool hasRecords =
        !polyline.attributes.empty() && polyline.attributes.size() >= polyline.points.size();
    const std::vector<CurveSampleInfo>* records = hasRecords ? &polyline.attributes : nullptr;
    if (records) query.TestPoints(polyline.points, records);
    query.TestMidpoints(polyline.points, polyline.closed, records);
    query.TestEdges(polyline.points, polyline.closed, records);
  }
};

class AppSnapTip final : public ToolSnapTip {
 public:
  explicit AppSnapTip(const AppSceneSnapper& snapper) : snapper_(snapper) {}
  bool HasResult() const override { return snapper_.Last().HasResult(); }
  void Draw(RenderContext& context, const QPoint& cursor) override {
    snapper_.Last().DrawSnapTip(
        context, Point2(static_cast<float>(cursor.x()), static_cast<float>(cursor.y())));
  }

 private:
  const AppSceneSnapper& snapper_;
};

struct Installed {
  AppSnapEnvironment environment;
  AppSceneSnapper sceneSnapper;
  AppOutlineSnapper outlineSnapper;
  AppSnapTip tip{sceneSnapper};
  SnapEnvironment* previousEnvironment = nullptr;
  SceneSnapper* previousSceneSnapper = nullptr;
  OutlineSnapper* previousOutlineSnapper = nullptr;
  ToolSnapTip* previousTip = nullptr;
};

Installed* gInstalled = nullptr;
const SnapQuery kNoSnap;

}  // namespace

void InstallSnapping() {
  if (gInstalled) return;
  gInstalled = new Installed;
  gInstalled->previousEnvironment = SetSnapEnvironment(&gInstalled->environment);
  gInstalled->previousSceneSnapper = SetSceneSnapper(&gInstalled->sceneSnapper);
  gInstalled->previousOutlineSnapper = SetOutlineSnapper(&gInstalled->outlineSnapper);
  gInstalled->previousTip = SetToolSnapTip(&gInstalled->tip);
}

void UninstallSnapping() {
  if (!gInstalled) return;
  // Only what is still ours is handed back.
  if (&GetSnapEnvironment() == &gInstalled->environment) {
    SetSnapEnvironment(gInstalled->previousEnvironment);
  }
  if (GetSceneSnapper() == &gInstalled->sceneSnapper) {
    SetSceneSnapper(gInstalled->previousSceneSnapper);
  }
  if (GetOutlineSnapper() == &gInstalled->outlineSnapper) {
    SetOutlineSnapper(gInstalled->previousOutlineSnapper);
  }
  ToolSnapTip* current = SetToolSnapTip(gInstalled->previousTip);
  if (current != &gInstalled->tip) SetToolSnapTip(current);
  delete gInstalled;
  gInstalled = nullptr;
}

const SnapQuery& GetLastSnapQuery() {
  return gInstalled ? gInstalled->sceneSnapper.Last() : kNoSnap;
}
