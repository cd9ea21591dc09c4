#include "objects/general/livewalkcamera.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "core/scenehooks.h"
#include "general/camerapathsupport.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"
#include "util/framevalues.h"

namespace {

// The scene as a lone camera sees it: one layer, the walkthrough and the
// point-editing mode as the test sets them, for the object and the outline
// alike.
class CameraScene : public StubObjectScene, public ShapeSceneFlags {
 public:
  // The slot keeps a plain pointer to this object, so the earlier flags are remembered here and
  // put back by the destructor, otherwise the next test would call into a dead scene.
  CameraScene() { previousFlags_ = SetShapeSceneFlags(this); }
  ~CameraScene() override { SetShapeSceneFlags(previousFlags_); }

  bool IsWalkthroughRunning() const override { return walkthrough; }
  bool IsPointEditMode() const override { return subObjectMode; }

 private:
  const ShapeSceneFlags* previousFlags_ = nullptr;
};

// The walkthrough settings' mode.
class WalkFrame : public SceneFrame {
 public:
  // Same install and restore pattern as the scene. Copying is deleted because a copy's destructor
  // would restore the slot while the original is still in use.
  WalkFrame() { previous_ = SetSceneFrame(this); }
  ~WalkFrame() override { SetSceneFrame(previous_); }
  WalkFrame(const WalkFrame&) = delete;
  WalkFrame& operator=(const WalkFrame&) = delete;
  int GetWalkthroughType() const override { return mode; }
  // The standard mode is the starting value, so a test that wants the camera to lead the view has
  // to choose the camera-path mode itself.
  int mode = kWalkthroughModeStandard;

 private:
  SceneFrame* previous_ = nullptr;
};

// Records what the camera asks of the layers above.
class RecordingHost : public LivewalkCameraHost {
 public:
  RecordingHost() { previous_ = SetLivewalkCameraHost(this); }
  ~RecordingHost() override { SetLivewalkCameraHost(previous_); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  float MaxWalkthroughSpeed() const override { return maxSpeed; }
  bool IsWalkthroughWarmingUp() const override { return warmingUp; }
  // Poses are appended, not overwritten, so a test can tell one view change from none as well as
  // read the pose.
  void SetViewCamera(const Point3& eye, const Point3& target) override {
    views.push_back({eye, target});
  }
  // Hands out the address of a dummy buffer as the model. Nothing may read through it; the pointer
  // only has to be non-null and come back to this host. Every take raises the count that
  // ReleaseModel lowers, so zero at the end means that takes and releases balance.
  Model* TakeModel(const QString& path) override {
    modelPath = path;
    ++modelsHeld;
    return reinterpret_cast<Model*>(&modelStorage);
  }
  void ReleaseModel(Model*) override { --modelsHeld; }
  // Holds just the latest matrix, whichever camera set it, so a test should read it right after
  // the update or refresh it is about.
  void SetModelRootMatrix(Model&, const Matrix4& matrix) override { modelMatrix = matrix; }
  void DrawSprite(RenderContext&, const QString& picture, const Point3& position, float width,
                  float height, float angle) override {
    sprites.push_back({picture, position, width, height, angle});
  }

  struct Sprite {
    QString picture;
    Point3 position;
    float width;
    float height;
    float angle;
  };
  float maxSpeed = 100.0f;
  bool warmingUp = false;
  std::vector<CameraPose> views;
  QString modelPath;
  int modelsHeld = 0;
  Matrix4 modelMatrix;
  std::vector<Sprite> sprites;

 private:
  LivewalkCameraHost* previous_ = nullptr;
  char modelStorage[8] = {};
};

// Counts the model draws.
class CountingRenderer : public ObjectRenderer {
 public:
  CountingRenderer() { previous_ = SetObjectRenderer(this); }
  ~CountingRenderer() override { SetObjectRenderer(previous_); }
  CountingRenderer(const CountingRenderer&) = delete;
  CountingRenderer& operator=(const CountingRenderer&) = delete;
  // Every box counts as visible, so a draw count of zero in a test comes from the camera's own
  // decision and not from culling.
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return true; }
  int GetViewKind(RenderContext&) const override { return kObjectViewPlan; }
  int GetViewKind(IdBuffer&) const override { return kObjectViewPlan; }
  float GetCameraHeight(RenderContext&) const override { return 1000.0f; }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  // The one draw call that is counted; the other draw calls do nothing, which keeps the path's own
  // drawing out of the number.
  void DrawModel(RenderContext&, Model&) override { ++modelDraws; }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}
  int modelDraws = 0;

 private:
  ObjectRenderer* previous_ = nullptr;
};

// The render context is only passed through to the host and the renderer.
RenderContext& PassedContext() {
  // No context is ever constructed here. The reference is just an address to hand on, and code
  // that read a member through it would run into raw bytes.
  static char storage[8];
  return *reinterpret_cast<RenderContext*>(storage);
}

// Keeps the class's default name and restores it.
class DefaultName {
 public:
  // The old name is read in the initializer list, before the body overwrites it. The property list
  // belongs to the class and not to one camera, so without the restore the changed name would leak
  // into later tests.
  explicit DefaultName(const QString& name)
      : saved_(LivewalkCamera::ClassPropList().GetString(LivewalkCamera::kPropName, QString())) {
    LivewalkCamera::ClassPropList().SetValue(LivewalkCamera::kPropName, name);
  }
  ~DefaultName() { LivewalkCamera::ClassPropList().SetValue(LivewalkCamera::kPropName, saved_); }
  DefaultName(const DefaultName&) = delete;
  DefaultName& operator=(const DefaultName&) = delete;

 private:
  QString saved_;
};

// Members are destroyed in reverse order of declaration, so the cameras go before the host, frame
// and scene they call, and the host still receives their ReleaseModel calls. Keep the cameras
// declared after those three. The destructor body runs before any of this and takes the object
// list out of the global slot while the list still exists.
class LivewalkCameraTest : public testing::Test {
 protected:
  LivewalkCameraTest() { previousArray_ = SetSceneObjectArray(&objects); }
  ~LivewalkCameraTest() override { SetSceneObjectArray(previousArray_); }

  // A new camera, in the scene's object list when asked.
  LivewalkCamera& NewCamera(bool inScene = true) {
    // The ids are worked out before the camera is added, so the first camera gets 1 for both and
    // the second gets 2.
    cameras.push_back(std::make_unique<LivewalkCamera>(static_cast<int>(cameras.size()) + 1,
                                                       static_cast<uint32_t>(cameras.size()) + 1));
    // The camera joins the scene list after its constructor has run, so it does not find itself
    // when it picks its number. The list holds borrowed pointers; the ownership stays with the
    // cameras vector.
    if (inScene) objects.push_back(cameras.back().get());
    return *cameras.back();
  }
  // A camera on the path.
  LivewalkCamera& CameraOn(const std::vector<PathPoint>& points, bool closed) {
    LivewalkCamera& camera = NewCamera();
    Shape shape;
    shape.curves.push_back(std::make_unique<Curve>(MakePath(points, closed)));
    // The camera class id together with no default list makes the camera keep the settings of the
    // given points. Any other combination would replace them with new-path values, and the speeds,
    // holds and cuts set by the tests would be lost.
    camera.InitFromShape(shape, kClassLivewalkCamera, nullptr);
    return camera;
  }
  // Gives a changeable curve even from a const camera. The camera must already have a shape with a
  // curve, so do not call it on a fresh camera that was given no path.
  static Curve& PathOf(const LivewalkCamera& camera) { return *camera.GetShape()->curves[0]; }

  CameraScene scene;
  WalkFrame frame;
  RecordingHost host;
  std::vector<Object*> objects;
  // Held by unique_ptr so that the references returned by NewCamera and CameraOn stay valid when
  // the vector grows.
  std::vector<std::unique_ptr<LivewalkCamera>> cameras;

 private:
  const std::vector<Object*>* previousArray_ = nullptr;
};

// The position lies at height zero and the elevation is kept apart from it, which is why the
// expected eye heights further down are 72.
PathPoint At(float x, float z = 0.0f) {
  PathPoint p;
  p.position = Point3(x, 0.0f, z);
  p.elevation = 72.0f;
  return p;
}

// ---- Naming.

TEST_F(LivewalkCameraTest, NewPathsAreNumberedAfterTheScenesCameras) {
  struct Case {
    const char* name;
    QStringList existing;
    QString defaultName;
    QString expected;
  };
  // The new number is one above the largest number found behind the prefix, whatever the case: 3
  // and 10 give 11, not 4. Names such as "Cameras 9" or "Camera x" do not count, and a default
  // without the prefix is used unchanged. A number too large for an int ends at 2147483647 instead
  // of wrapping round to a negative one.
  const Case cases[] = {
      {"empty design", {}, "Camera 1", "Camera 1"},
      {"after the first", {"Camera 1"}, "Camera 1", "Camera 2"},
      {"prefix in capitals", {"CAMERA 7"}, "Camera 1", "Camera 8"},
      {"largest number wins", {"camera 3", "Camera 10", "Tour"}, "Camera 1", "Camera 11"},
      {"empty default", {"Camera 4"}, "", "Camera 5"},
      {"prefix in any case in the default", {"Camera 4"}, "CAMERA 1", "Camera 5"},
      {"not the prefix", {"Cameras 9", "Camera", "Camera x"}, "Camera 1", "Camera 1"},
      {"a default of its own", {"Camera 4"}, "Garden tour", "Garden tour"},
      {"numbers at the top of the range", {"Camera 99999999999"}, "Camera 1", "Camera 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties just the scene's list. Cameras of earlier rounds stay alive in the fixture but no
    // longer take part in the numbering.
    objects.clear();
    for (const QString& name : c.existing) NewCamera().SetName(name);
    // Lives for one round of the loop, so the class default is back before the next case creates
    // its existing cameras.
    const DefaultName defaults(c.defaultName);
    // Created outside the scene list, as the name is settled in the constructor and the camera
    // need not be listed for that.
    EXPECT_EQ(NewCamera(false).GetName(), c.expected);
  }
}

TEST_F(LivewalkCameraTest, SecondNewPathInAnEmptyDesignIsCameraTwo) {
  EXPECT_EQ(NewCamera().GetName(), "Camera 1");
  EXPECT_EQ(NewCamera().GetName(), "Camera 2");
  EXPECT_EQ(host.modelPath, QString::fromUtf16(kCameraModelPath));
  EXPECT_EQ(host.modelsHeld, 2);
  // Destroying the cameras has to hand back both models, one for each camera.
  cameras.clear();
  objects.clear();
  EXPECT_EQ(host.modelsHeld, 0);
}

TEST_F(LivewalkCameraTest, CamerasAreListedByNameOncePerName) {
  CreatorRegistry registry;
  registry.Register(GetCreatorLivewalkCamera());
  ControlTable table(registry);
  // These cameras are made and owned by a control table, not by the fixture, and the table is set
  // as the current one while the references to them are in use.
  ControlTable* previous = ControlTable::SetCurrent(&table);
  std::vector<LivewalkCamera*> made;
  // "path b" and "PATH B" differ only in case, so four cameras give three entries. Sorted without
  // regard to case the list is Path A, path b, Path C, which are made[1], made[0] and made[3].
  for (const char* name : {"path b", "Path A", "PATH B", "Path C"}) {
    auto* camera = static_cast<LivewalkCamera*>(table.CreateControl(kClassLivewalkCamera));
    ASSERT_NE(camera, nullptr);
    camera->SetName(QString::fromUtf8(name));
    objects.push_back(camera);
    made.push_back(camera);
  }
  std::vector<ControlRef> list;
  ListCamerasByName(list);
  ASSERT_EQ(list.size(), 3u);
  // The first camera of a name is kept.
  EXPECT_EQ(list[0].Get(), made[1]);
  EXPECT_EQ(list[1].Get(), made[0]);
  EXPECT_EQ(list[2].Get(), made[3]);
  EXPECT_EQ(FindCameraByName(list, "path c"), 2);
  EXPECT_EQ(FindCameraByName(list, "Path B"), 1);
  EXPECT_EQ(FindCameraByName(list, "Path D"), -1);
  // An empty reference must be accepted by the comparison, and a real camera does not sort before
  // it.
  EXPECT_FALSE(CameraNameLess(list[0], ControlRef()));
  // The scene list goes first because DestroyAll deletes the cameras it points to; the earlier
  // table is put back last, before this local one goes out of scope.
  objects.clear();
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

// ---- Keys.

QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  // Takes the text before the first equals sign, so a value that contains one does not disturb the
  // key.
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

// The lines with the values of the keys replaced (key, new value pairs).
QStringList WithValues(QStringList lines, const std::vector<std::pair<QString, QString>>& values) {
  // Every line with the key is changed, not just the first. A key that is not found fails the
  // test, since otherwise a renamed key would leave the saved value in place and the case would
  // check nothing.
  for (const auto& [key, value] : values) {
    bool found = false;
    for (QString& line : lines) {
      if (line.section(QLatin1Char('='), 0, 0) != key) continue;
      line = key + QLatin1Char('=') + value;
      found = true;
    }
    EXPECT_TRUE(found) << key.toStdString();
  }
  return lines;
}

TEST_F(LivewalkCameraTest, KeysFollowTheObjectKeysInOrder) {
  LivewalkCamera& camera = CameraOn({At(0), At(100)}, false);
  // The line break in the name checks that a value cannot split into two lines when saved.
  camera.SetName("Front\nBack");
  camera.SetProp(LivewalkCamera::kPropReverse, "1");
  const QStringList lines = SavedLines(camera);
  const QStringList keys = KeysOf(lines);
  const int version = static_cast<int>(keys.indexOf("Version"));
  // indexOf gives -1 for a missing key, and zero would mean that no object keys come before the
  // version, so both are refused here before the index is used.
  ASSERT_GT(version, 0);
  EXPECT_EQ(keys.mid(version, 5), QStringList({"Version", "Name", "Reverse", "Xform", "NumCurves"}));
  EXPECT_EQ(lines[version], "Version=302");
  EXPECT_EQ(lines[version + 2], "Reverse=1");

  LivewalkCamera& copy = NewCamera();
  LoadLines(copy, lines);
  EXPECT_EQ(copy.GetName(), "Front\nBack");
  EXPECT_TRUE(copy.IsReversed());
  // Saving the copy again must give the same lines. This would fail if loading a reversed path
  // turned its points round a second time.
  EXPECT_EQ(SavedLines(copy), lines);
}

TEST_F(LivewalkCameraTest, AbsentKeysReadAsTheirDefaults) {
  LivewalkCamera& camera = CameraOn({At(0), At(100)}, false);
  camera.SetName("Tour");
  camera.SetProp(LivewalkCamera::kPropReverse, "1");
  QStringList lines = SavedLines(camera);
  // Removes the two keys from a file that was saved reversed, so the stored points run from 100 to
  // 0 while nothing says so any more.
  lines.removeIf([](const QString& line) {
    return line.startsWith("Name=") || line.startsWith("Reverse=");
  });
  LivewalkCamera& copy = NewCamera();
  LoadLines(copy, lines);
  // The missing name reads as empty and replaces the automatic "Camera n" name that the copy
  // received when it was created.
  EXPECT_EQ(copy.GetName(), QString());
  EXPECT_FALSE(copy.IsReversed());
  // The path after them is still read, in the order it was saved.
  ASSERT_EQ(PathOf(copy).Count(), 2);
  EXPECT_NEAR(PathOf(copy).points[0].position.x, 100.0f, 0.001f);
  EXPECT_NEAR(PathOf(copy).points[1].position.x, 0.0f, 0.001f);
}

TEST_F(LivewalkCameraTest, OlderVersionsAreConverted) {
  // The limit is set to the stored speed, so 60 is in range and any other result comes from the
  // version conversion and not from clamping.
  host.maxSpeed = 60.0f;
  FlatGround ground(10.0f);
  // Conversions add up with age. Version 301 turns the cut and smoothing switches on; 300 also
  // flips the direction, 30 to -30. Version 0 moves handle heights 5 and 6 into hold and speed,
  // clears the handle, leaves the cut off, and takes the ground off the elevation: 100 - 10 = 90.
  struct Case {
    const char* version;
    float direction, hold, speed, handleIn, cut, smooth, elevation;
  };
  // Stored: direction 30, handle heights 5 and 6, hold 2, speed 60 (the
  // maximum), switches off, elevation 100.
  const Case cases[] = {
      {"302", 30.0f, 2.0f, 60.0f, 5.0f, 0.0f, 0.0f, 100.0f},
      {"301", 30.0f, 2.0f, 60.0f, 5.0f, 1.0f, 1.0f, 100.0f},
      {"300", -30.0f, 2.0f, 60.0f, 5.0f, 1.0f, 1.0f, 100.0f},
      // Hold and speed came from the handle heights; the elevation was an
      // absolute height, 10 above the ground.
      {"0", -30.0f, 5.0f, 6.0f, 0.0f, 0.0f, 1.0f, 90.0f},
  };
  LivewalkCamera& camera = CameraOn({At(0), At(100)}, false);
  const QStringList saved = SavedLines(camera);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // All cases start from the same saved lines and write the same stored values; the version is
    // the sole difference between them.
    const QStringList lines = WithValues(
        saved, {{"Version", c.version}, {"D0,0", "30"}, {"D0,2", "100"}, {"D0,3", "5"},
                {"D0,4", "6"}, {"D0,5", "2"}, {"D0,6", "60"}, {"D0,7", "0"}, {"D0,8", "0"},
                {"D0,9", "0"}});
    LivewalkCamera& copy = NewCamera();
    LoadLines(copy, lines);
    copy.Update();
    const float* p = PathOf(copy).points[0].params;
    EXPECT_NEAR(p[kCameraParamDirection], c.direction, 0.001f);
    EXPECT_NEAR(p[kCameraParamHold], c.hold, 0.001f);
    EXPECT_NEAR(p[kCameraParamSpeed], c.speed, 0.001f);
    EXPECT_NEAR(p[kCameraParamHandleIn], c.handleIn, 0.001f);
    EXPECT_EQ(p[kCameraParamCut], c.cut);
    EXPECT_EQ(p[kCameraParamDecelerate], c.smooth);
    EXPECT_EQ(p[kCameraParamAccelerate], c.smooth);
    EXPECT_NEAR(p[kCameraParamElevation], c.elevation, 0.001f);
  }
}

TEST_F(LivewalkCameraTest, DamagedValuesLoadWithinRange) {
  LivewalkCamera& camera = CameraOn({At(0), At(100), At(100, 100)}, false);
  // Covers values that are too large, negative, infinite and not a number, spread over three
  // points so that one repair cannot hide another.
  const QStringList lines = WithValues(
      SavedLines(camera), {{"D0,1", "500"}, {"D0,2", "1e30"}, {"D0,5", "1e30"}, {"D0,6", "-5"},
                           {"D1,1", "nan"}, {"D1,5", "inf"}, {"D2,5", "-3"}, {"D2,2", "-1e9"}});
  LivewalkCamera& copy = NewCamera();
  LoadLines(copy, lines);
  for (const CurvePoint& point : PathOf(copy).points) {
    // Checks all parameters of the point, including those not damaged above, because one
    // non-finite value would spread through the path calculation.
    for (float value : point.params) EXPECT_TRUE(std::isfinite(value));
    EXPECT_GE(point.params[kCameraParamAngle], LivewalkCamera::kMinAngle);
    EXPECT_LE(point.params[kCameraParamAngle], LivewalkCamera::kMaxAngle);
    EXPECT_GE(point.params[kCameraParamHold], 0.0f);
    EXPECT_LE(point.params[kCameraParamHold], LivewalkCamera::kMaxHoldTime);
    EXPECT_GE(point.params[kCameraParamSpeed], 0.0f);
    EXPECT_LE(std::fabs(point.params[kCameraParamElevation]), LivewalkCamera::kMaxElevation);
    EXPECT_TRUE(IsFinite(point.position));
  }
  // The damaged path still walks, and its count ends.
  scene.walkthrough = true;
  frame.mode = kWalkthroughModeCameraPath;
  copy.SetActive(true);
  copy.OnLivewalkStart();
  const int frames = copy.CountPathFrames(1.0f / 30.0f);
  EXPECT_GT(frames, 1);
  // Staying under the cap shows that the count came to the end of the path by itself and was not
  // cut off.
  EXPECT_LT(frames, kCameraMaxCountedFrames);
  CameraPose pose;
  ASSERT_TRUE(copy.StepPathAt(1.0f, 0.1f, false, &pose));
  EXPECT_TRUE(IsFinite(pose.eye));
  EXPECT_TRUE(IsFinite(pose.target));
}

// ---- Properties.

std::vector<int> IdsOf(const PropRecordList& list) {
  std::vector<int> ids;
  // Keeps the records' own order, so a comparison with this list checks the order as well as the
  // set of ids.
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

TEST_F(LivewalkCameraTest, PropertyRecordsInTheirOrder) {
  host.maxSpeed = 60.0f;
  LivewalkCamera& camera = CameraOn({At(0), At(100)}, false);
  PropRecordList list;
  camera.GetProps(list);
  // The order is part of the expectation: 15 comes before 14, so sorting the records by id would
  // fail here.
  EXPECT_EQ(IdsOf(list),
            (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 16, 17, 18, 19}));
  EXPECT_EQ(list.Get(3)->extra, "LivewalkCamera");
  EXPECT_EQ(list.Get(16)->extra, "0,2");
  EXPECT_EQ(list.Get(17)->extra, "1,2");
  const PropFloatOptions speed = list.Get(14)->ParseFloatOptions();
  EXPECT_EQ(speed.minimum, 1.0f);
  // The upper speed limit follows the host's current maximum, set to 60 above.
  EXPECT_EQ(speed.maximum, 60.0f);
  const PropFloatOptions elevation = list.Get(10)->ParseFloatOptions();
  EXPECT_EQ(elevation.minimum, 12.0f);
  EXPECT_EQ(elevation.maximum, 7200.0f);
  EXPECT_EQ(elevation.sliderMaximum, 360.0f);

  // A second object of a selection adds no title.
  PropRecordList shared;
  // Stands for the list after another object has already filled it. The title must keep its text,
  // and record 99 must still be in second place, so nothing may be inserted between the two.
  shared.Add(PropRecord(2, "Edit", kUITitle, QString(), QString()));
  shared.Add(PropRecord(99, "other", kUIStatic, QString(), QString()));
  camera.GetProps(shared);
  EXPECT_EQ(shared.Get(2)->value, "Edit");
  EXPECT_EQ(shared.At(1).id, 99);
}

TEST_F(LivewalkCameraTest, SwitchRecordsShowTheCommonValue) {
  struct Case {
    const char* name;
    std::vector<bool> cuts;  // per point; empty: a camera without points
    QString shown;
  };
  // One value shared by all points is shown; a mixture shows an empty text. A camera without
  // points shows the "(NOSEL)" mark, so that it differs from a mixture.
  const Case cases[] = {
      {"all on", {true, true}, "1"},
      {"all off", {false, false}, "0"},
      {"mixed", {true, false}, ""},
      {"no points", {}, "(NOSEL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LivewalkCamera* camera = &NewCamera();
    // The camera without a path serves the "no points" case; for the others it is replaced by one
    // with as many points as there are switches, set 100 apart.
    if (!c.cuts.empty()) {
      std::vector<PathPoint> points;
      for (size_t i = 0; i < c.cuts.size(); ++i) {
        points.push_back(At(100.0f * static_cast<float>(i)));
        points.back().cut = c.cuts[i];
      }
      camera = &CameraOn(points, false);
    }
    PropRecordList list;
    camera->GetProps(list);
    EXPECT_EQ(list.Get(LivewalkCamera::kPropCut)->value, c.shown);
  }
}

TEST_F(LivewalkCameraTest, SetAndGetPropertyValues) {
  LivewalkCamera& camera = CameraOn({At(0), At(100)}, false);
  camera.SetName("Tour");
  // A text consisting of a line break alone must not wipe out the name.
  camera.SetProp(LivewalkCamera::kPropName, "\n");
  EXPECT_EQ(camera.GetName(), "Tour");
  camera.SetProp(LivewalkCamera::kPropName, "Evening");
  EXPECT_EQ(camera.GetName(), "Evening");

  camera.SetProp(LivewalkCamera::kPropHoldTime, "2.5");
  camera.SetProp(LivewalkCamera::kPropSpeed, "6");
  camera.SetProp(LivewalkCamera::kPropCut, "1");
  camera.SetProp(LivewalkCamera::kPropElevation, "60");
  // No point is selected, and the four settings then go to every point of the path.
  for (const CurvePoint& point : PathOf(camera).points) {
    EXPECT_FLOAT_EQ(point.params[kCameraParamHold], 2.5f);
    EXPECT_FLOAT_EQ(point.params[kCameraParamSpeed], 6.0f);
    EXPECT_FLOAT_EQ(point.params[kCameraParamCut], 1.0f);
    EXPECT_FLOAT_EQ(point.params[kCameraParamElevation], 60.0f);
  }
  QString text;
  camera.GetProp(LivewalkCamera::kPropHoldTime, text);
  EXPECT_FLOAT_EQ(ParsePropFloat(text), 2.5f);
  camera.SetProp(LivewalkCamera::kPropClosed, "1");
  camera.GetProp(LivewalkCamera::kPropClosed, text);
  EXPECT_EQ(text, "1");
  EXPECT_TRUE(PathOf(camera).closed);

  struct PreviewCase {
    const char* text;
    float value;
  };
  // The preview position is kept between 0 and 100: 250 reads back as 100 and -5 as 0.
  for (const PreviewCase& c : {PreviewCase{"40", 40.0f}, PreviewCase{"250", 100.0f},
                               PreviewCase{"-5", 0.0f}, PreviewCase{"nan", 0.0f}}) {
    SCOPED_TRACE(c.text);
    camera.SetProp(LivewalkCamera::kPropPreview, c.text);
    EXPECT_EQ(camera.GetPreview(), c.value);
  }
}

TEST_F(LivewalkCameraTest, ReverseTwiceRestoresThePathAndPointsKeepTheirSettings) {
  std::vector<PathPoint> points = {At(0), At(100), At(100, 50)};
  // Each point gets its own numbers, directions 10, 20, 30, holds 0, 1, 2 and speeds 3, 4, 5, so
  // settings that end up at the wrong point show.
  for (size_t i = 0; i < points.size(); ++i) {
    points[i].direction = 10.0f * static_cast<float>(i + 1);
    points[i].hold = static_cast<float>(i);
    points[i].speed = 3.0f + static_cast<float>(i);
  }
  LivewalkCamera& camera = CameraOn(points, false);
  camera.SetProp(LivewalkCamera::kPropReverse, "1");
  EXPECT_TRUE(camera.IsReversed());
  const Curve& reversed = PathOf(camera);
  for (size_t i = 0; i < points.size(); ++i) {
    // Input point i is expected at the mirrored index: with three points, 0 is found at 2 and 1
    // stays in the middle. Its settings move with it, and the view direction is not turned round.
    const CurvePoint& point = reversed.points[points.size() - 1 - i];
    EXPECT_NEAR(point.position.x, points[i].position.x, 0.001f);
    EXPECT_NEAR(point.position.z, points[i].position.z, 0.001f);
    EXPECT_EQ(point.params[kCameraParamDirection], points[i].direction);
    EXPECT_EQ(point.params[kCameraParamHold], points[i].hold);
    EXPECT_EQ(point.params[kCameraParamSpeed], points[i].speed);
  }
  // Asking for the state it is in changes nothing.
  camera.SetProp(LivewalkCamera::kPropReverse, "1");
  // The last input point, at z 50, is still first. A setter that toggled would have brought the
  // path back to its old order.
  EXPECT_NEAR(PathOf(camera).points[0].position.z, 50.0f, 0.001f);
  camera.SetProp(LivewalkCamera::kPropReverse, "0");
  for (size_t i = 0; i < points.size(); ++i) {
    const CurvePoint& point = PathOf(camera).points[i];
    EXPECT_NEAR(point.position.x, points[i].position.x, 0.001f);
    EXPECT_NEAR(point.position.z, points[i].position.z, 0.001f);
    EXPECT_EQ(point.params[kCameraParamDirection], points[i].direction);
  }
}

TEST_F(LivewalkCameraTest, DefaultPropertyList) {
  const PropRecordList& list = LivewalkCamera::ClassPropList();
  EXPECT_EQ(IdsOf(list), (std::vector<int>{2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(list.GetString(4, QString()), "Camera 1");
  EXPECT_EQ(list.Get(3)->extra, "LivewalkCamera");
  // The fallback -1 differs from the expected value, so a missing record fails instead of passing
  // by its fallback. The loop over the ids 10 to 13 below uses the same trick with zeros.
  EXPECT_EQ(list.GetInt(9, -1), kPointSpline);
  EXPECT_EQ(list.Get(9)->extra, QString());
  EXPECT_EQ(list.GetFloat(14, 0.0f), 4.0f);
  const PropFloatOptions speed = list.Get(14)->ParseFloatOptions();
  EXPECT_EQ(speed.minimum, 1.0f);
  EXPECT_EQ(speed.maximum, 100.0f);
  for (int id : {10, 11, 12, 13}) EXPECT_EQ(list.GetFloat(id, -1.0f), 0.0f) << id;
}

// ---- A new path.

TEST_F(LivewalkCameraTest, NewPathLooksAtItsMiddle) {
  LivewalkCamera& camera = NewCamera();
  // The middle is that of the bounding box: x runs from 0 to 200 and z from 0 to 300, giving (100,
  // 150). The average of the points would be (125, 112.5), so the two cannot be confused. The
  // fourth point lies exactly on the middle.
  const std::vector<Point3> drawn = {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 300),
                                     Point3(100, 0, 150)};
  camera.SetPathPoints(drawn, std::vector<int32_t>(drawn.size(), kPointLine), false);
  const Point3 centre(100, 0, 150);
  const Curve& path = PathOf(camera);
  ASSERT_EQ(path.Count(), 4);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CurvePoint& point = path.points[static_cast<size_t>(i)];
    // Compares unit look vectors instead of angles, so the test depends neither on the sign of the
    // heading nor on where it wraps.
    Point3 look = CameraLookOffset(CameraTiltOf(point), CameraHeadingOf(point));
    Point3 wanted = centre - drawn[static_cast<size_t>(i)];
    look.Normalize();
    wanted.Normalize();
    ExpectPoint(look, wanted, 0.001f);
  }
  // The point in the middle keeps a level view along +Z.
  EXPECT_EQ(path.points[3].params[kCameraParamDirection], 0.0f);
  EXPECT_EQ(path.points[3].params[kCameraParamAngle], 0.0f);
  for (const CurvePoint& point : path.points) {
    EXPECT_EQ(point.params[kCameraParamElevation], 72.0f);
    EXPECT_EQ(point.params[kCameraParamHold], 0.0f);
    EXPECT_EQ(point.params[kCameraParamSpeed], 4.0f);
    EXPECT_EQ(point.params[kCameraParamCut], 0.0f);
    EXPECT_EQ(point.params[kCameraParamDecelerate], 1.0f);
    EXPECT_EQ(point.params[kCameraParamAccelerate], 1.0f);
  }
}

TEST_F(LivewalkCameraTest, ShapesOfOtherClassesGetNewSettingsAndSplitPathsKeepTheirs) {
  Shape shape;
  std::vector<PathPoint> points = {At(0), At(100)};
  // The speed 9 marks settings taken over from the shape, as against 4, the default for new paths.
  points[0].speed = 9.0f;
  shape.curves.push_back(std::make_unique<Curve>(MakePath(points, false)));
  struct Case {
    const char* name;
    int classId;
    bool withDefaults;
    float speed;
  };
  // Settings survive only when the shape comes from a camera and no default list is given. The
  // list in the second case is empty, so it is its presence that counts and not its contents.
  const Case cases[] = {
      {"split off a camera path", kClassLivewalkCamera, false, 9.0f},
      {"from the add tool", kClassLivewalkCamera, true, 4.0f},
      {"an outline of another class", kClassLivewalkCamera + 1, false, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LivewalkCamera& camera = NewCamera();
    PropRecordList defaults;
    camera.InitFromShape(shape, c.classId, c.withDefaults ? &defaults : nullptr);
    EXPECT_EQ(PathOf(camera).points[0].params[kCameraParamSpeed], c.speed);
  }
}

TEST_F(LivewalkCameraTest, MirroringTurnsTheViewDirections) {
  struct Case {
    float direction;
    float mirrored;
  };
  // Direction 0 looks along +Z and -90 along +X, so scaling x by -1 swaps the sides and changes
  // the sign: 30 becomes -30. A view straight along Z has no x part and stays at 0.
  for (const Case& c : {Case{30.0f, -30.0f}, Case{0.0f, 0.0f}, Case{-120.0f, 120.0f}}) {
    SCOPED_TRACE(c.direction);
    PathPoint first = At(0);
    first.direction = c.direction;
    LivewalkCamera& camera = CameraOn({first, At(100)}, false);
    camera.BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
    EXPECT_NEAR(PathOf(camera).points[0].params[kCameraParamDirection], c.mirrored, 0.01f);
    // The mirrored place is in the point itself, 100 to -100, and not in a separate matrix.
    EXPECT_NEAR(PathOf(camera).points[1].position.x, -100.0f, 0.01f);
  }
}

// ---- Editing and drawing.

TEST_F(LivewalkCameraTest, ModelFollowsTheSingleSelectedPoint) {
  CountingRenderer renderer;
  PathPoint second = At(100, 40);
  second.direction = -90.0f;
  LivewalkCamera& camera = CameraOn({At(0), second, At(200)}, false);
  camera.Select(true);
  scene.subObjectMode = true;
  Shape& path = *camera.GetShape();
  // The last part of the id is the point's index. With points 0 and 1 both selected there is no
  // single point, so the queries give -1 and no model is drawn.
  path.SelectSubObject(MakeSubObjectId(0, 0, 0), true);
  path.SelectSubObject(MakeSubObjectId(0, 0, 1), true);
  camera.Update();
  EXPECT_EQ(camera.GetSingleSelectedPoint(), -1);
  EXPECT_EQ(camera.GetSelectedPointField(), -1);
  camera.Draw(&PassedContext());
  EXPECT_EQ(renderer.modelDraws, 0);

  path.SelectSubObject(MakeSubObjectId(0, 0, 0), false);
  // The selection was changed directly on the shape, and the camera is updated before it is asked
  // or drawn.
  camera.Update();
  EXPECT_EQ(camera.GetSelectedPointField(), 1);
  camera.Draw(&PassedContext());
  EXPECT_EQ(renderer.modelDraws, 1);
  // The model stands at the point, looking along its direction (+X).
  ExpectPoint(host.modelMatrix.GetTranslation(), Point3(100, 72, 40));
  // Moving the unit Z point by the matrix and taking off the translation leaves the rotation
  // alone. The direction -90 must turn the model's forward axis from +Z to +X.
  ExpectPoint(Point3::Transform(Point3(0, 0, 1), host.modelMatrix) -
                  host.modelMatrix.GetTranslation(),
              Point3(1, 0, 0), 0.001f);

  // No model while the walkthrough runs.
  scene.walkthrough = true;
  // The count stays at the 1 from the draw before, although the same point is still selected.
  camera.Draw(&PassedContext());
  EXPECT_EQ(renderer.modelDraws, 1);
}

TEST_F(LivewalkCameraTest, ModelStandsAtThePreviewPosition) {
  LivewalkCamera& camera = CameraOn({At(0), At(100), At(100, 100)}, false);
  struct Case {
    const char* preview;
    Point3 eye;
  };
  // Both spans are 100 long, so half of the path falls exactly on the corner at (100, 0). The ends
  // are at 0 and 100, and the eye is 72 above the ground throughout.
  for (const Case& c : {Case{"0", Point3(0, 72, 0)}, Case{"50", Point3(100, 72, 0)},
                        Case{"100", Point3(100, 72, 100)}}) {
    SCOPED_TRACE(c.preview);
    camera.SetProp(LivewalkCamera::kPropPreview, c.preview);
    camera.Refresh();
    ExpectPoint(host.modelMatrix.GetTranslation(), c.eye);
    // An index of -1 names no point and yields the preview position, the same place where the
    // model stands.
    ExpectPoint(camera.GetCameraPose(-1), c.eye);
  }
  EXPECT_TRUE(camera.GetBounds().min.x <= 0.0f && camera.GetBounds().max.x >= 100.0f);
}

TEST_F(LivewalkCameraTest, PlanSpritesShowHoldsCutsAndDirection) {
  PathPoint cut = At(100);
  cut.cut = true;
  // The cut span ends at this holding point, so the test also settles which sprite wins: the cut
  // is shown, not the hold. The span that leaves the holding point gets a plain arrow, as it is
  // the end of a span that matters.
  PathPoint holds = At(100, 100);
  holds.hold = 2.0f;
  LivewalkCamera& camera = CameraOn({At(0), cut, holds, At(0, 100)}, false);
  camera.DrawPathMarkers(PassedContext());
  // Four points of an open path give three spans with one sprite each. The check has to stop the
  // test on failure because the loop below indexes the sprites.
  ASSERT_EQ(host.sprites.size(), 3u);
  struct Expected {
    const char16_t* picture;
    float size;
    Point3 middle;
    float angle;
  };
  // Span 0 runs along +X (to a point that does not hold), span 1 along +Z
  // and starts with a cut, span 2 along -X.
  const Expected expected[] = {
      {kCameraArrowSprite, 10.0f, Point3(50, 72, 0), kHalfPi},
      {kCameraCutSprite, 15.0f, Point3(100, 72, 50), 0.0f},
      {kCameraArrowSprite, 10.0f, Point3(50, 72, 100), -kHalfPi},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RecordingHost::Sprite& sprite = host.sprites[i];
    EXPECT_EQ(sprite.picture, QString::fromUtf16(expected[i].picture));
    EXPECT_EQ(sprite.width, expected[i].size);
    EXPECT_EQ(sprite.height, expected[i].size);
    // Both sides are wrapped, since the same heading may come back a full turn away from the
    // expected value.
    EXPECT_NEAR(WrapAngle(sprite.angle), WrapAngle(expected[i].angle), 0.001f);
    // Shifted sideways off the path by the pixel shift (one unit a pixel
    // here).
    EXPECT_NEAR(sprite.position.Distance(expected[i].middle), i == 1 ? 15.0f : 12.5f, 0.01f);
  }

  // A span that ends at a holding point shows the hold sprite.
  host.sprites.clear();
  PathPoint end = At(0, 100);
  end.hold = 1.0f;
  LivewalkCamera& second = CameraOn({At(0), end}, false);
  second.DrawPathMarkers(PassedContext());
  ASSERT_EQ(host.sprites.size(), 1u);
  EXPECT_EQ(host.sprites[0].picture, QString::fromUtf16(kCameraHoldSprite));
}

// ---- The walk.

TEST_F(LivewalkCameraTest, UpdateDrivesTheViewOnlyForTheActivePathInCameraMode) {
  PathPoint start = At(0);
  // Without the smooth start the camera moves at full speed from the first frame, which keeps the
  // expected distance a simple product: 48 * 0.1 = 4.8.
  start.accelerate = false;
  LivewalkCamera& camera = CameraOn({start, At(480)}, false);
  struct Case {
    const char* name;
    bool walkthrough;
    int mode;
    bool active;
    bool warmingUp;
    bool moves;
  };
  // The first case meets all conditions, and each later one breaks exactly one of them, so a
  // failure points to the condition that is not respected.
  const Case cases[] = {
      {"camera-path walk", true, kWalkthroughModeCameraPath, true, false, true},
      {"not walking", false, kWalkthroughModeCameraPath, true, false, false},
      {"standard walk", true, kWalkthroughModeStandard, true, false, false},
      {"another path is active", true, kWalkthroughModeCameraPath, false, false, false},
      {"warming up", true, kWalkthroughModeCameraPath, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.walkthrough = c.walkthrough;
    // The walk is always started in camera-path mode with the camera active. The mode and active
    // state of the case are applied afterwards, so the cases test what Update checks in every
    // frame and not what the start call checks.
    frame.mode = kWalkthroughModeCameraPath;
    camera.SetActive(true);
    camera.OnLivewalkStart();
    frame.mode = c.mode;
    camera.SetActive(c.active);
    host.warmingUp = c.warmingUp;
    host.views.clear();
    // Frame values are shared by the whole program. Resetting and then advancing once makes Update
    // see one frame of 0.1 seconds, with nothing left from the round before.
    FrameValuesWriter::Reset();
    FrameValuesWriter::AdvanceFrame(0.1f);
    camera.Update();
    EXPECT_EQ(host.views.size(), c.moves ? 1u : 0u);
    if (c.moves && !host.views.empty()) {
      // 48 inches a second for a tenth of a second.
      ExpectPoint(host.views[0].eye, Point3(4.8f, 72, 0));
      // The direction is 0, so the target lies 10 ahead along +Z and moves sideways together with
      // the eye.
      ExpectPoint(host.views[0].target, Point3(4.8f, 72, 10));
    }
  }
  FrameValuesWriter::Reset();
  camera.OnLivewalkEnd();
  // The end of the walkthrough also ends the active state, and the segments built at the start are
  // dropped.
  EXPECT_FALSE(camera.IsActive());
  EXPECT_TRUE(camera.GetSegments().empty());
}

TEST_F(LivewalkCameraTest, CountingFramesLeavesTheWalkStateUnchanged) {
  LivewalkCamera& camera = CameraOn({At(0), At(300), At(300, 300)}, false);
  scene.walkthrough = true;
  frame.mode = kWalkthroughModeCameraPath;
  camera.SetActive(true);
  camera.OnLivewalkStart();
  // Three points on an open path make two segments; their presence shows that the start call has
  // prepared the walk.
  ASSERT_EQ(camera.GetSegments().size(), 2u);
  // Twelve steps of 0.1 seconds, at times 2.0 to 3.1, bring the walk away from its starting state.
  // Otherwise a count that reset the state would go unnoticed.
  for (int i = 0; i < 12; ++i) camera.StepPathAt(2.0f + 0.1f * static_cast<float>(i), 0.1f, false);
  const CameraWalkState before = camera.GetWalkState();
  const int first = camera.CountPathFrames(1.0f / 25.0f);
  // A second count gives the same number only if the first one left nothing behind and did not
  // start from where the walk had got to.
  EXPECT_EQ(camera.CountPathFrames(1.0f / 25.0f), first);
  EXPECT_EQ(camera.GetWalkState(), before);
  // Counting plays the path through to its end, and that end must not be taken for the end of the
  // real walk.
  EXPECT_FALSE(camera.IsFinished());
  // Starting the walk again begins at the first point.
  camera.OnLivewalkStart();
  // A default state is the beginning of the walk, so nothing of the twelve steps may remain after
  // a new start.
  EXPECT_EQ(camera.GetWalkState(), CameraWalkState());
}

}  // namespace
