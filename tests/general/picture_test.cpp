/*
 * Exercises pictures without a device: sizing from pixel counts, mesh and texture coordinates,
 * properties, saving, picking and drawing. A picture asks the registered PictureBodyMaker to
 * describe its file and hand out a model, and the registered ObjectRenderer which kind of view it
 * draws in; the fakes here answer both and record what comes back. Both fakes register themselves
 * when constructed and put the previous registration back when destroyed, so they must be
 * destroyed in the reverse order of their creation. Files have to be entered in the maker's map
 * before the picture is placed, because its size is worked out at that moment.
 */
#include "objects/general/picture.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

// Picture files as the texture manager would describe them, by path; the
// model is a token the picture only hands back.
class FakePictureMaker : public PictureBodyMaker {
 public:
  // SetMaker hands back the maker that was registered before, and the destructor registers that
  // one again. A second fake in an inner scope therefore gives way to the outer one when the scope
  // ends.
  FakePictureMaker() { previous_ = SetMaker<PictureBodyMaker>(this); }
  ~FakePictureMaker() override { SetMaker<PictureBodyMaker>(previous_); }

  // The model is just the address of this fake's own token, so two makers never hand out equal
  // pointers. It must not be read through as a Model. Every call counts, including those a test
  // makes itself to learn the pointer.
  Model* TakeModel(const QString&) override {
    ++takes;
    return reinterpret_cast<Model*>(&token_);
  }
  void ReleaseModel(Model* model) override {
    EXPECT_EQ(model, reinterpret_cast<Model*>(&token_)) << "a model of another maker";
    ++releases;
  }
  // A path that is not in the map fails and leaves out untouched, which stands for a file that
  // cannot be had.
  bool DescribePicture(const QString& path, PictureImage& out) override {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    out = found->second;
    return true;
  }
  void Build(Model&, const QString&, const std::vector<Vertex>&, const std::vector<uint16_t>&,
             const PictureMeshOptions& options) override {
    built = options;
  }
  // Keeps the last root matrix and counts the calls, so a test can tell a picture that was placed
  // anew from one that was left as it was.
  void Place(Model&, const Matrix4& root) override {
    placed = root;
    ++placings;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  bool GetCamera(RenderContext&, Point3& e, Point3& t) override {
    e = eye;
    t = target;
    return true;
  }
  // One outline is recorded per call, so the size of bars is the number of plan bars drawn since a
  // test last cleared it.
  void QueueFootprint(RenderContext&, const std::vector<Point3>& outline) override {
    bars.push_back(outline);
  }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}

  // Keys must match the path exactly as the picture passes it on, backslashes and folder included.
  std::map<QString, PictureImage> files;
  int takes = 0;
  int releases = 0;
  int placings = 0;
  Point3 eye{0.0f, 60.0f, -200.0f};
  Point3 target{0.0f, 60.0f, 0.0f};
  std::vector<std::vector<Point3>> bars;
  PictureMeshOptions built;
  Matrix4 placed;

 private:
  int token_ = 0;
  PictureBodyMaker* previous_ = nullptr;
};

// Draws in the view kind the test sets; counts the model draws.
class ViewRenderer : public ObjectRenderer {
 public:
  ViewRenderer() { previous_ = SetObjectRenderer(this); }
  ~ViewRenderer() override { SetObjectRenderer(previous_); }
  // Nothing is culled, so a missing draw in a test comes from the picture's own choice between bar
  // and model.
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return true; }
  int GetViewKind(RenderContext&) const override { return viewKind; }
  int GetViewKind(IdBuffer&) const override { return viewKind; }
  float GetCameraHeight(RenderContext&) const override { return 1000.0f; }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  void DrawModel(RenderContext&, Model&) override { ++modelDraws; }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

  // Tests may change this between draws; the picture asks for it through GetViewKind.
  int viewKind = kObjectViewPlan;
  int modelDraws = 0;

 private:
  ObjectRenderer* previous_ = nullptr;
};

// The render context is only passed through to the renderer and the maker.
RenderContext* PassedContext() {
  // Static storage gives a non-null address that stays valid for every call. No fake may read a
  // context through it.
  static char storage[8];
  return reinterpret_cast<RenderContext*>(storage);
}

// Describes a file by its pixel sizes. A texture size left at 0 takes the image's own size,
// meaning a texture without padding, and an infoHeight of 0 means the file carries no size
// information.
PictureImage File(int width, int height, float infoHeight = 0.0f, int textureWidth = 0,
                  int textureHeight = 0) {
  PictureImage image;
  image.imageWidth = width;
  image.imageHeight = height;
  image.textureWidth = textureWidth ? textureWidth : width;
  image.textureHeight = textureHeight ? textureHeight : height;
  image.infoHeight = infoHeight;
  return image;
}

class PictureTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so scene_ is complete when it is registered. The
  // destructor puts the former scene back before scene_ goes away.
  PictureTest() { previousScene_ = SetObjectScene(&scene_); }
  ~PictureTest() override { SetObjectScene(previousScene_); }

  // A picture placed with the class defaults and the file given.
  void Place(Picture& picture, const QString& path) {
    // The defaults are changed in a local list, so the texture path set here does not reach the
    // next picture placed.
    PropRecordList defaults = Picture::ClassPropList();
    defaults.SetValue(Picture::kPropTexture, path);
    picture.InitWithDefaults(Point3(10.0f, 0.0f, 20.0f), &defaults);
  }

  // A program folder, so that picture paths have their stored form.
  FakeApp app_;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
  FakePictureMaker maker_;
};

TEST(PictureSizing, FromPixelSizesAndInfoValues) {
  struct Case {
    const char* name;
    float aspect;
    float infoHeight;
    float width;
    float height;
  };
  const Case cases[] = {
      {"wide file, no information", 2.0f, 0.0f, 60.0f, 30.0f},
      {"tall file, no information", 0.5f, 0.0f, 30.0f, 60.0f},
      {"square file", 1.0f, 0.0f, 60.0f, 60.0f},
      {"information height", 2.0f, 72.0f, 144.0f, 72.0f},
      {"information height above the largest", 0.5f, 10000.0f, 3000.0f, 6000.0f},
      {"information height below the smallest", 1.0f, 3.0f, 6.0f, 6.0f},
      {"negative information is none", 2.0f, -5.0f, 60.0f, 30.0f},
      {"file without pixels counts as square", 0.0f, 0.0f, 60.0f, 60.0f},
      {"aspect that is not a number counts as square", NAN, 0.0f, 60.0f, 60.0f},
      {"information that is not a number is none", 2.0f, NAN, 60.0f, 30.0f},
  };
  for (const Case& c : cases) {
    // Starting from 1 x 1 makes a size that was never written show up as a mismatch.
    float width = 1.0f;
    float height = 1.0f;
    FitPictureSize(c.aspect, c.infoHeight, true, true, width, height);
    EXPECT_FLOAT_EQ(width, c.width) << c.name;
    EXPECT_FLOAT_EQ(height, c.height) << c.name;
  }
}

TEST(PictureSizing, WithoutFittingOnlyTheProportionsApply) {
  float width = 0.0f;
  float height = 0.0f;
  // With both switches off even a usable information height of 72 leaves the 0 x 0 alone.
  FitPictureSize(2.0f, 72.0f, false, false, width, height);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(height, 0.0f);
  width = 10.0f;
  height = 40.0f;
  // The height leads here: 40 times the aspect 2 gives a width of 80, and the earlier width of 10
  // is dropped.
  FitPictureSize(2.0f, 0.0f, false, true, width, height);
  EXPECT_FLOAT_EQ(width, 80.0f);
  EXPECT_FLOAT_EQ(height, 40.0f);
}

TEST_F(PictureTest, NewPictureIsSizedFromItsFile) {
  maker_.files[QStringLiteral("data\\picture\\wide.png")] = File(200, 100);
  maker_.files[QStringLiteral("data\\picture\\tall.png")] = File(100, 200);
  // The information height wins over the 60 unit rule: 90 high at an aspect of 300 / 100 gives 270
  // wide.
  maker_.files[QStringLiteral("data\\picture\\sized.png")] = File(300, 100, 90.0f);
  struct Case {
    const char* path;
    float width;
    float height;
  } const cases[] = {
      {"data\\picture\\wide.png", 60.0f, 30.0f},
      {"data\\picture\\tall.png", 30.0f, 60.0f},
      {"data\\picture\\sized.png", 270.0f, 90.0f},
      // A file that cannot be had keeps a square picture.
      {"data\\picture\\missing.png", 60.0f, 60.0f},
  };
  for (const Case& c : cases) {
    Picture picture(1, 1);
    Place(picture, QString::fromLatin1(c.path));
    EXPECT_FLOAT_EQ(picture.GetWidth(), c.width) << c.path;
    EXPECT_FLOAT_EQ(picture.GetHeight(), c.height) << c.path;
    EXPECT_TRUE(picture.KeepsAspect()) << c.path;
  }
}

// The image sits in the middle of its texture, so the unused part is split evenly between opposite
// edges. For 200 of 256 pixels that is (1 - 0.78125) / 2 = 0.109375 on each side, and u runs from
// 0.109375 to 0.890625.
TEST_F(PictureTest, PaddedPictureShowsOnlyItsImage) {
  maker_.files[QStringLiteral("p.png")] = File(200, 100, 0.0f, 256, 128);
  Picture picture(1, 1);
  Place(picture, QStringLiteral("p.png"));
  // The ranges start inverted, so the first vertex sets both ends.
  float minU = 1.0f, maxU = 0.0f, minV = 1.0f, maxV = 0.0f;
  for (const Vertex& v : picture.GetVertices()) {
    minU = std::min(minU, v.u);
    maxU = std::max(maxU, v.u);
    minV = std::min(minV, v.v);
    maxV = std::max(maxV, v.v);
  }
  const float uL = (1.0f - 200.0f / 256.0f) / 2.0f;
  const float vT = (1.0f - 100.0f / 128.0f) / 2.0f;
  EXPECT_FLOAT_EQ(minU, uL);
  EXPECT_FLOAT_EQ(maxU, 1.0f - uL);
  EXPECT_FLOAT_EQ(minV, vT);
  EXPECT_FLOAT_EQ(maxV, 1.0f - vT);
  // The image's proportions, not the texture's, size the picture.
  EXPECT_FLOAT_EQ(picture.GetPictureAspect(), 2.0f);
}

TEST_F(PictureTest, FlipsSwapTheImageEdges) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  // A copy, since the SetProp calls below change the picture's vertices. The first vertex is the
  // top left corner of the front.
  const Vertex topLeft = picture.GetVertices()[0];
  EXPECT_EQ(topLeft.u, 0.0f);
  EXPECT_EQ(topLeft.v, 0.0f);
  picture.SetProp(Picture::kPropFlipHoriz, QStringLiteral("1"));
  picture.SetProp(Picture::kPropFlipVert, QStringLiteral("1"));
  EXPECT_EQ(picture.GetVertices()[0].u, 1.0f);
  EXPECT_EQ(picture.GetVertices()[0].v, 1.0f);
}

TEST_F(PictureTest, FacingPictureHasOnlyItsFront) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  ASSERT_TRUE(picture.IsFacing());  // the class default
  // Reads the vertices afresh on each call, so it can be used before and after the facing switch.
  auto normalsZ = [&] {
    std::vector<float> out;
    for (const Vertex& v : picture.GetVertices()) out.push_back(v.nz);
    return out;
  };
  for (float nz : normalsZ()) EXPECT_EQ(nz, -1.0f);
  picture.SetProp(Picture::kPropFacing, QStringLiteral("0"));
  const std::vector<float> both = normalsZ();
  EXPECT_NE(std::find(both.begin(), both.end(), 1.0f), both.end());
  EXPECT_NE(std::find(both.begin(), both.end(), -1.0f), both.end());
}

// While proportions are kept, setting the width also changes the height, so the property's text
// alone cannot undo the edit. GetProp therefore adds a block holding both dimensions for these
// four properties, and SetProp with that block brings both back: 60 x 30 becomes 120 x 60 and then
// 60 x 30 again.
TEST_F(PictureTest, UndoOfASizeChangeRestoresBothDimensions) {
  maker_.files[QStringLiteral("wide.png")] = File(200, 100);
  Picture picture(1, 1);
  Place(picture, QStringLiteral("wide.png"));
  ASSERT_FLOAT_EQ(picture.GetWidth(), 60.0f);
  // What the undoable property command keeps before the change.
  for (int id : {Picture::kPropWidth, Picture::kPropHeight, Picture::kPropAspect,
                 Picture::kPropTexture}) {
    QString before;
    BlobList blocks;
    picture.GetProp(id, before, &blocks);
    // Eight bytes are two floats. The check stops the test before the undo step if the block is
    // absent or of another size.
    ASSERT_EQ(blocks.GetSize(0), 8u) << id;
    picture.SetProp(Picture::kPropWidth, QStringLiteral("120"));
    ASSERT_FLOAT_EQ(picture.GetHeight(), 60.0f) << id;  // scaled evenly
    picture.SetProp(id, before, &blocks);
    EXPECT_FLOAT_EQ(picture.GetWidth(), 60.0f) << id;
    EXPECT_FLOAT_EQ(picture.GetHeight(), 30.0f) << id;
  }
}

TEST_F(PictureTest, SizeEditsKeepProportionsOnlyWhenAsked) {
  maker_.files[QStringLiteral("wide.png")] = File(200, 100);
  Picture picture(1, 1);
  Place(picture, QStringLiteral("wide.png"));
  // The file's aspect of 2 turns a height of 50 into a width of 100.
  picture.SetProp(Picture::kPropHeight, QStringLiteral("50"));
  EXPECT_FLOAT_EQ(picture.GetWidth(), 100.0f);
  // With proportions off, the next height edit leaves the width at 100, and the picture is then
  // 100 x 10.
  picture.SetProp(Picture::kPropAspect, QStringLiteral("0"));
  picture.SetProp(Picture::kPropHeight, QStringLiteral("10"));
  EXPECT_FLOAT_EQ(picture.GetWidth(), 100.0f);
  // Turning proportions back on follows the width.
  picture.SetProp(Picture::kPropAspect, QStringLiteral("1"));
  EXPECT_FLOAT_EQ(picture.GetHeight(), 50.0f);
}

TEST_F(PictureTest, ScalingStaysWithinTheSizeLimits) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  const Point3 centre(10.0f, 0.0f, 20.0f);
  // The fourth argument is the size at the start of the drag and the fifth the relative change, so
  // this asks for 60 * (1 - 0.99) = 0.6 and is held at the lower limit of 6. The picture's height
  // is the z part of the scale.
  picture.Scale(Matrix4(), centre, centre, Point3(60.0f, 1.0f, 60.0f), Point3(-0.99f, 0, -0.99f));
  Point3 scale;
  picture.GetScale(scale);
  EXPECT_FLOAT_EQ(scale.x, 6.0f);
  EXPECT_FLOAT_EQ(scale.y, 1.0f);
  EXPECT_FLOAT_EQ(scale.z, 6.0f);
  // Counts from the passed 60 again, not from the 6 reached before: 60 * 501 = 30060 is held at
  // 6000, and 60 * 2 gives 120. The two sides change independently here although the picture keeps
  // its proportions in property edits.
  picture.Scale(Matrix4(), centre, centre, Point3(60.0f, 1.0f, 60.0f), Point3(500.0f, 0, 1.0f));
  EXPECT_FLOAT_EQ(picture.GetWidth(), 6000.0f);
  EXPECT_FLOAT_EQ(picture.GetHeight(), 120.0f);
}

// Up to a tilt of 1 degree a picture counts as upright and appears in plan as a bar; beyond that
// its face can be seen from above. The check of the lift after the loop relies on 90 being the
// last case.
TEST_F(PictureTest, TiltDecidesThePlanDrawingAndFlatPicturesAreLifted) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  struct Case {
    const char* tilt;
    bool planBar;
  } const cases[] = {{"0", true}, {"1", true}, {"1.5", false}, {"90", false}};
  for (const Case& c : cases) {
    picture.SetProp(Picture::kPropTilt, QString::fromLatin1(c.tilt));
    EXPECT_EQ(picture.ShowsPlanBar(kObjectViewPlan), c.planBar) << c.tilt;
    EXPECT_FALSE(picture.ShowsPlanBar(kObjectViewPerspective)) << c.tilt;
  }
  // Lying flat it floats one inch over the ground.
  EXPECT_FLOAT_EQ(picture.GetMatrix()(3, 1), 1.0f);
  picture.SetProp(Picture::kPropTilt, QStringLiteral("45"));
  EXPECT_FLOAT_EQ(picture.GetMatrix()(3, 1), 0.0f);
}

// The picture's own keys are compared at the end of the saved lines, since other keys may come
// before them. Their order is part of what is checked, and loading the lines into a second picture
// must save the same lines again.
TEST_F(PictureTest, KeysInTheirOrderAndBackAgain) {
  maker_.files[QStringLiteral("data\\picture\\wide.png")] = File(200, 100);
  Picture picture(1, 1);
  Place(picture, QStringLiteral("data\\picture\\wide.png"));
  picture.SetProp(Picture::kPropTilt, QStringLiteral("30"));
  picture.SetProp(Picture::kPropFlipVert, QStringLiteral("1"));
  const QStringList lines = SavedLines(picture);
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  const QStringList own = {"Texture", "Pos",    "Width",      "Height",    "Angle",
                           "Elevation", "Aspect", "Facing",   "Tilt",      "Shadow",
                           "RecvShadow", "FlipHoriz", "FlipVert"};
  // Without this check a short list would give mid a negative start.
  ASSERT_GE(keys.size(), own.size());
  EXPECT_EQ(keys.mid(keys.size() - own.size()), own);

  Picture copy(2, 2);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_FLOAT_EQ(copy.GetTilt(), 30.0f);
  EXPECT_TRUE(copy.IsFlippedVert());
}

// Takes the lines of a valid picture and spoils them one by one: the size keys are dropped, the
// position gets values that are not finite or overflow, and the tilt is out of range. The position
// must come out finite, and a tilt of 400 is held at 90.
TEST_F(PictureTest, MissingAndDamagedKeysReadSafely) {
  maker_.files[QStringLiteral("wide.png")] = File(200, 100);
  Picture source(1, 1);
  Place(source, QStringLiteral("wide.png"));
  QStringList lines;
  for (const QString& line : SavedLines(source)) {
    const QString key = line.section(QLatin1Char('='), 0, 0);
    if (key == QLatin1String("Width") || key == QLatin1String("Height") ||
        key == QLatin1String("Aspect")) {
      continue;
    }
    if (key == QLatin1String("Pos")) {
      lines.append(QStringLiteral("Pos=nan,inf,1e999"));
      continue;
    }
    if (key == QLatin1String("Tilt")) {
      lines.append(QStringLiteral("Tilt=400"));
      continue;
    }
    lines.append(line);
  }
  Picture copy(2, 2);
  LoadLines(copy, lines);
  // No size keys and no proportions: the picture keeps its 0 x 0.
  EXPECT_EQ(copy.GetWidth(), 0.0f);
  EXPECT_EQ(copy.GetHeight(), 0.0f);
  EXPECT_FALSE(copy.KeepsAspect());
  EXPECT_TRUE(std::isfinite(copy.GetPos().x) && std::isfinite(copy.GetPos().z));
  EXPECT_FLOAT_EQ(copy.GetTilt(), 90.0f);
}

// The picture is 60 wide and centred on x = 10, so its bar runs from -20 to 40: x = 38 hits and x
// = 42 misses. Across the bar, 4 units from the line at z = 20 still hits and 7 units does not.
TEST_F(PictureTest, PlanBarIsPickedOnTheGround) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  picture.SetProp(Picture::kPropFacing, QStringLiteral("0"));
  struct Case {
    float x;
    float z;
    bool hit;
  } const cases[] = {{10.0f, 20.0f, true}, {38.0f, 24.0f, true}, {42.0f, 20.0f, false},
                     {10.0f, 27.0f, false}};
  // The plan kinds, and the tools' object pick made in the plan view.
  for (const int kind : {2, 1}) {
    for (const Case& c : cases) {
      PickContext pick;
      // The ray goes straight down through the ground, so just x and z decide the hit.
      pick.Init(Point3(c.x, 500.0f, c.z), Point3(c.x, -500.0f, c.z), PickContext::kFiltered,
                nullptr, nullptr, nullptr, kind);
      picture.HitTest(pick);
      EXPECT_EQ(pick.hasHit, c.hit) << "kind " << kind << " at " << c.x << "," << c.z;
    }
  }
}

// The front looks toward -z. A ray from z = -100 meets it in either mode, while one from z = 100
// meets the back, which exists only when facing is off.
TEST_F(PictureTest, PerspectivePicksFindTheSidesThatShow) {
  scene_.viewKind = kObjectViewPerspective;
  maker_.files[QStringLiteral("wide.png")] = File(200, 100);  // 60 x 30 at (10, 0, 20)
  Picture picture(1, 1);
  Place(picture, QStringLiteral("wide.png"));
  struct Case {
    const char* facing;
    float fromZ;
    bool hit;
  } const cases[] = {{"1", -100.0f, true}, {"1", 100.0f, false}, {"0", 100.0f, true},
                     {"0", -100.0f, true}};
  for (const Case& c : cases) {
    picture.SetProp(Picture::kPropFacing, QString::fromLatin1(c.facing));
    PickContext pick;
    // The ray passes through the middle of the 30 high picture, from one side of z = 20 to the
    // other.
    pick.Init(Point3(10.0f, 15.0f, c.fromZ), Point3(10.0f, 15.0f, -c.fromZ),
              PickContext::kFiltered, nullptr, nullptr, nullptr, 1);
    picture.HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit) << c.facing << " from " << c.fromZ;
    if (!c.hit) continue;
    EXPECT_NEAR(pick.hitPoint.z, 20.0f, 0.001f);
    // The reported normal faces the ray.
    EXPECT_LT(pick.hitNormal.z * -c.fromZ, 0.0f);
  }
  // Above the picture: no hit.
  PickContext above;
  // Facing is still off from the last case, so both sides could be hit; the ray misses because y =
  // 45 is above the top edge at 30.
  above.Init(Point3(10.0f, 45.0f, -100.0f), Point3(10.0f, 45.0f, 100.0f), PickContext::kFiltered,
             nullptr, nullptr, nullptr, 1);
  picture.HitTest(above);
  EXPECT_FALSE(above.hasHit);
}

TEST_F(PictureTest, PlanViewsShowTheBarUnlessTiltedAndPerspectiveTheModel) {
  ViewRenderer renderer;
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));
  struct Case {
    int viewKind;
    const char* tilt;
    bool bar;
  } const cases[] = {{kObjectViewPlan, "0", true},
                     {kObjectViewPlan, "1.5", false},
                     {kObjectViewPerspective, "0", false}};
  for (const Case& c : cases) {
    renderer.viewKind = c.viewKind;
    picture.SetProp(Picture::kPropTilt, QString::fromLatin1(c.tilt));
    maker_.bars.clear();
    // The draw count keeps growing over the cases, so the difference is compared; the bars are
    // cleared instead.
    const int draws = renderer.modelDraws;
    picture.Draw(PassedContext());
    EXPECT_EQ(maker_.bars.size(), c.bar ? 1u : 0u) << c.viewKind << " " << c.tilt;
    EXPECT_EQ(renderer.modelDraws - draws, c.bar ? 0 : 1) << c.viewKind << " " << c.tilt;
  }
}

TEST_F(PictureTest, AFacingPictureTurnsTowardTheCameraWhenItMoves) {
  ViewRenderer renderer;
  renderer.viewKind = kObjectViewPerspective;
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));  // at (10, 0, 20), facing
  // Turns the card's own front direction, -z, by the last root matrix and compares it with the
  // direction to the eye. Height is left out because the turn is judged on the ground plane.
  auto facesEye = [&] {
    const Point3 normal = TransformNormal(Point3(0.0f, 0.0f, -1.0f), maker_.placed);
    const Point3 toEye = maker_.eye - picture.GetPos();
    return normal.x * toEye.x + normal.z * toEye.z > 0.0f;
  };
  // The eye is straight to the left, so an unturned front would give a product of 0 and fail the
  // check.
  maker_.eye = Point3(-300.0f, 60.0f, 20.0f);
  maker_.target = Point3(10.0f, 60.0f, 20.0f);
  picture.Draw(PassedContext());
  EXPECT_TRUE(facesEye());
  // The same camera again: nothing is placed anew.
  const int placings = maker_.placings;
  picture.Draw(PassedContext());
  EXPECT_EQ(maker_.placings, placings);
  // Now the eye is behind the unturned picture, at +z, so the front has to point the opposite way
  // from its default.
  maker_.eye = Point3(10.0f, 60.0f, 400.0f);
  maker_.target = Point3(10.0f, 60.0f, 20.0f);
  picture.Draw(PassedContext());
  EXPECT_GT(maker_.placings, placings);
  EXPECT_TRUE(facesEye());
}

// Each rise is measured from the start point at height 0, not from where the last case left the
// picture. Small rises of 2 and -3 settle on the ground, while 24 and -30 are kept, though both
// are smaller than the picture's 60.
TEST_F(PictureTest, APictureCanBeLiftedLessThanItsOwnSize) {
  Picture picture(1, 1);
  Place(picture, QStringLiteral("any.png"));  // 60 x 60
  struct Case {
    float rise;
    float elevation;
  } const cases[] = {{24.0f, 24.0f}, {2.0f, 0.0f}, {-3.0f, 0.0f}, {-30.0f, -30.0f}};
  for (const Case& c : cases) {
    picture.Move(Matrix4(), Point3(10.0f, 0.0f, 20.0f), Point3(0.0f, c.rise, 0.0f), true, true);
    EXPECT_FLOAT_EQ(picture.GetElevation(), c.elevation) << c.rise;
  }
}

TEST_F(PictureTest, ModelsGoBackOnlyToTheMakerTheyCameFrom) {
  auto picture = std::make_unique<Picture>(1, 1);
  Place(*picture, QStringLiteral("any.png"));
  EXPECT_EQ(maker_.takes, 1);
  // This call raises maker_.takes to 2, which is why the count is checked before it.
  EXPECT_EQ(picture->GetModel(), reinterpret_cast<Model*>(maker_.TakeModel(QString())));
  {
    // Another registration (a device that was made anew): the picture
    // takes its model from there and never hands the old one to it.
    FakePictureMaker other;
    // Any property edit that needs the model would do; this one makes the picture notice that
    // another maker is registered.
    picture->SetProp(Picture::kPropElevation, QStringLiteral("5"));
    EXPECT_EQ(other.takes, 1);
    EXPECT_EQ(picture->GetModel(), other.TakeModel(QString()));
    // The picture has to go while other is still registered, so that its release can be counted
    // there.
    picture.reset();
    EXPECT_EQ(other.releases, 1);
  }
  // The old model was not returned to its own maker either: once that maker was replaced, the
  // picture simply let go of it.
  EXPECT_EQ(maker_.releases, 0);
}

}  // namespace
