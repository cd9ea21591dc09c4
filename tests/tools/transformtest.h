#pragma once
// What the transform tool tests share: a scene over a top-down view with
// movable blocks, a command history, a grid snapper and scripted dialogs,
// and helpers that drive the current tool through the scene with synthetic
// mouse and key input.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "boxhit.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "render/nulldevice.h"
#include "render/snapquery.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/testview.h"
#include "tools/movetool.h"
#include "tools/rotatetool.h"
#include "tools/selecttool.h"
#include "tools/transformtool.h"

namespace transformtest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A box placed by its matrix: bounds, picks and the screen rectangle follow
// the matrix, so moving, turning and resizing are seen everywhere.
class Block : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  Block(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    BoundingBox box = local;
    box.Transform(matrix);
    return box;
  }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& value) override {
    matrix = value;
    UpdateIndex();
  }
  bool CanLift() const override { return liftable; }
  void BeginUpdate(int kind) override {
    Object::BeginUpdate(kind);
    kinds.push_back(kind);
  }
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this)) return;
    ReportBoxHit(context, this, GetBounds());
  }
  bool GetScreenRect(ScreenRect& out, int) override {
    if (screenRect) {
      out = *screenRect;
      return true;
    }
    View* view = GetView();
    if (!view) return false;
    Point3 corners[8];
    GetBounds().GetCorners(corners);
    out = ScreenRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (const Point3& corner : corners) {
      const ScreenPoint p = view->ProjectToScreen(corner);
      out.left = std::min(out.left, p.x);
      out.top = std::min(out.top, p.y);
      out.right = std::max(out.right, p.x);
      out.bottom = std::max(out.bottom, p.y);
    }
    return true;
  }

  BoundingBox local;
  Matrix4 matrix = kIdentityMatrix;
  bool liftable = false;
  std::optional<ScreenRect> screenRect;  // a fixed outline instead of the projected one
  std::vector<int> kinds;                // the update kinds asked for
};

// An object drawn by its outline: the shape's matrix places it and its
// sub-objects are the outline's points. Tests derive from it for the class
// id and the answers they need.
template <int ClassId>
class OutlineObject : public Object {
 public:
  static constexpr int kClassId = ClassId;
  OutlineObject(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (const CurvePoint& p : shape.curves[0]->points) box.Extend(p.position);
    return box;
  }
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  Shape* GetShape() const override { return &shape; }

  mutable Shape shape;
};

// Snapping through real snap queries over the view: the grid step offers
// one fixed segment (when set) as an edge instead of a grid; the last query
// kept is at hand.
class SegmentSnapper : public SceneSnapper, public SnapEnvironment {
 public:
  explicit SegmentSnapper(View& view) : view_(view) {
    previous_ = SetSceneSnapper(this);
    previousEnvironment_ = SetSnapEnvironment(this);
  }
  ~SegmentSnapper() override {
    SetSceneSnapper(previous_);
    SetSnapEnvironment(previousEnvironment_);
  }
  bool IsSnapEnabled() const override { return true; }
  uint32_t GetEnabledSnapKinds() const override { return 0xFFFFFFBFu; }
  int GetSnapTolerance() const override { return 25; }
  SnapQuery& BeginQuery(const Point3& point, float limit, uint32_t kinds, int) override {
    const ScreenPoint s = view_.ProjectToScreen(point);
    query_.Init(point, Point2(static_cast<float>(s.x), static_cast<float>(s.y)), limit,
                static_cast<int32_t>(kinds), nullptr);
    return query_;
  }
  void TestGrid(SnapQuery& query) override {
    if (segment) query.TestEdge(segment->first, segment->second);
  }
  void TestRadius(SnapQuery&, const Point3&, float, float, float) override {}
  void Read(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
            uint32_t& options) const override {
    cursor = query.cursor;
    excluded = nullptr;
    options = 0;
  }
  bool Result(const SnapQuery& query, Point3& out) const override {
    out = query.Snapped();
    return query.HasResult();
  }
  void KeepAsLast(const SnapQuery& query) override { last = query; }
  void ClearLast() override { last = SnapQuery(); }

  bool ProjectToScreen(const Point3& point, Point2& out) const override {
    const ScreenPoint s = view_.ProjectToScreen(point);
    out = Point2(static_cast<float>(s.x), static_cast<float>(s.y));
    return true;
  }
  float GridSize() const override { return 24.0f; }
  float GridOriginZ() const override { return 0.0f; }
  int SnapTolerance() const override { return 25; }

  std::optional<std::pair<Point3, Point3>> segment;
  SnapQuery last;

 private:
  View& view_;
  SnapQuery query_;
  SceneSnapper* previous_ = nullptr;
  SnapEnvironment* previousEnvironment_ = nullptr;
};

class HelpHooks : public DesignFileHooks {
 public:
  QString GetHelpText() override { return text; }
  void SetHelpText(const QString& value) override { text = value; }
  QString text;
};

// Snaps every point to a grid of `step` inches when the grid kind (2) is
// asked for; the query is a block of storage that only this fake reads.
class GridSnapper : public SceneSnapper {
 public:
  GridSnapper() { previous_ = SetSceneSnapper(this); }
  ~GridSnapper() override { SetSceneSnapper(previous_); }
  bool IsSnapEnabled() const override { return true; }
  uint32_t GetEnabledSnapKinds() const override { return 0xFFFFFFBFu; }
  int GetSnapTolerance() const override { return 25; }
  SnapQuery& BeginQuery(const Point3& point, float, uint32_t kinds, int) override {
    point_ = point;
    kinds_ = kinds;
    snapped_ = false;
    return *reinterpret_cast<SnapQuery*>(handle_);
  }
  void TestGrid(SnapQuery&) override {
    if ((kinds_ & 2u) == 0) return;
    result_ = Point3(std::round(point_.x / step) * step, point_.y,
                     std::round(point_.z / step) * step);
    snapped_ = true;
  }
  void TestRadius(SnapQuery&, const Point3&, float, float, float) override {}
  void Read(const SnapQuery&, Point3& cursor, const Shape*& excluded,
            uint32_t& options) const override {
    cursor = point_;
    excluded = nullptr;
    options = 0;
  }
  bool Result(const SnapQuery&, Point3& out) const override {
    out = snapped_ ? result_ : point_;
    return snapped_;
  }
  void KeepAsLast(const SnapQuery&) override {}
  void ClearLast() override {}

  float step = 24.0f;

 private:
  Point3 point_;
  Point3 result_;
  uint32_t kinds_ = 0;
  bool snapped_ = false;
  alignas(16) unsigned char handle_[16] = {};
  SceneSnapper* previous_ = nullptr;
};

// The dialogs of the keyboard entry, answering as scripted.
class ScriptedDialogs : public TransformEntryDialogs {
 public:
  ScriptedDialogs() { previous_ = SetTransformEntryDialogs(this); }
  ~ScriptedDialogs() override { SetTransformEntryDialogs(previous_); }
  bool AskMove(bool allowVertical, MoveEntry& entry) override {
    verticalOffered = allowVertical;
    entry = move;
    return ok;
  }
  bool AskAngle(float& radians) override {
    radians = angle;
    return ok;
  }
  bool AskScale(float& factor) override {
    factor = scale;
    return ok;
  }
  bool AskDistance(float& inches) override {
    inches = distance;
    return ok;
  }

  bool ok = true;
  MoveEntry move;
  float angle = 0.0f;
  float scale = 1.0f;
  float distance = 0.0f;
  bool verticalOffered = false;

 private:
  TransformEntryDialogs* previous_ = nullptr;
};

// A scene with the transform tools registered, over a top-down view of
// 640 x 480 pixels looking down on (600, 0, 600) from 500 inches.
class TransformToolTest : public testing::Test {
 public:
  TransformToolTest() : TransformToolTest(std::vector<ControlCreator*>{}) {}
  // With creators registered ahead of the blocks', for tests that need the
  // real class behind the blocks' class id.
  explicit TransformToolTest(const std::vector<ControlCreator*>& ahead) : table(registry) {
    previousFrame_ = SetSceneFrame(&frame);
    previousHooks_ = SetDesignFileHooks(&help);
    previousView_ = GetView();
    previousHistory_ = SetCommandHistory(&history);
    history.SetHost(&host);
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    for (ControlCreator* creator : ahead) registry.Register(creator);
    registry.Register(&blockCreator);
    std::vector<ControlCreator*> tools;
    AppendSelectToolCreators(tools);
    AppendTransformToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);

    view = MakeTestView(kWidth, kHeight);
    view->SetSlotCamera(View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}, false);
    view->SetActiveSlot(View::kSlotTopDown, true);
    view->UpdateTransforms();

    settings.snapEnabled = false;
    ClearHeldKeys();
  }

  ~TransformToolTest() override {
    ClearHeldKeys();
    history.Clear();
    scene->Tools().DestroyTool();
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetCommandHistory(previousHistory_);
    SetDesignFileHooks(previousHooks_);
    SetSceneFrame(previousFrame_);
  }

  Block* Add(const Point3& min, const Point3& max) {
    auto* block = static_cast<Block*>(table.CreateControl(kClassBoxObj));
    block->local = BoundingBox(min, max);
    scene->AddObject(block, true);
    return block;
  }

  template <class T>
  T* Use(int classId) {
    scene->SetTool(classId);
    return static_cast<T*>(scene->Tools().GetTool());
  }

  QPoint Screen(const Point3& point) const {
    const ScreenPoint p = view->ProjectToScreen(point);
    return QPoint(p.x, p.y);
  }
  // The client pixel over the middle of the object's top.
  QPoint Over(const Object* object) const {
    const BoundingBox box = object->GetBounds();
    return Screen(Point3((box.min.x + box.max.x) * 0.5f, box.max.y,
                         (box.min.z + box.max.z) * 0.5f));
  }
  // The ground point under a client pixel.
  Point3 Ground(const QPoint& point) const {
    Point3 start, end;
    view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
    const float t = start.y / (start.y - end.y);
    return start + (end - start) * t;
  }

  // A press, several moves and (unless cancelled) a release, through the
  // scene. Escape instead of the release when `escape` is set.
  void Drag(const QPoint& from, const QPoint& to, bool escape = false) {
    EXPECT_TRUE(scene->OnLButtonDown(from));
    for (int step = 1; step <= 4; ++step) {
      scene->OnMouseMove(from + (to - from) * step / 4);
    }
    if (escape) {
      EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
      scene->OnKeyUp(kKeyEscape);
      scene->OnLButtonUp(to);
    } else {
      EXPECT_TRUE(scene->OnLButtonUp(to));
    }
  }

  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  ControlTable table;
  ClassCreator<Block> blockCreator;
  SceneFrame frame;
  HelpHooks help;
  CommandHistory history;
  SceneHost host;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;

 private:
  SceneFrame* previousFrame_ = nullptr;
  DesignFileHooks* previousHooks_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  View* previousView_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

inline void ExpectMatrixEq(const Matrix4& actual, const Matrix4& expected, float tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual.m[r * 4 + c], expected.m[r * 4 + c], tolerance) << "row " << r << " col " << c;
    }
  }
}

inline void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace transformtest
