// A generated tree drawn in perspective through the hardware device and
// compared with its golden picture: a leaning, tapering trunk with the
// designer's default branches up its upper half, each carrying leaf cards
// at its attachment points. The picture is also checked for its plain
// facts, so that a wrong picture cannot be blessed by accident: bark near
// the ground in the middle, leaves above it, background in the corners.
//
// The branch and foliage models and their textures are the test's own, so
// that the picture does not change with generated content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <memory>

#include "geometry/box.h"
#include "geometry/meshstorage.h"
#include "objects/plants/treeparams.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/treegen.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr char kGolden[] = "tree_3d_view";
const QString kBark = QStringLiteral("data\\test\\treegen_bark.png");
const QString kLeaves = QStringLiteral("data\\test\\treegen_leaves.png");

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray Striped(const QColor& base, const QColor& stripe, int every) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(base);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; x += every) image.setPixelColor(x, y, stripe);
  return Png(image);
}

void WriteSuiteFiles() {
  // Brown bark, green leaves: told apart by hue alone.
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/treegen_bark.png"),
                                    Striped(QColor(120, 84, 52), QColor(90, 62, 40), 4));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/treegen_leaves.png"),
                                    Striped(QColor(70, 140, 50), QColor(50, 110, 36), 3));
}

Part* AddPart(Model& model, const QString& name, std::unique_ptr<Mesh> mesh) {
  auto* part = new Part(name, &model);
  if (mesh) part->AddMesh(mesh.release());
  model.RootPart()->AddChild(part);
  return part;
}

std::unique_ptr<Mesh> Box(const BoundingBox& box, const RenderMaterial& material) {
  MeshBuilder builder(false);
  builder.AddBox(box, Matrix4(), 1.0f / 12.0f, true, true, 0.0f);
  return builder.MakeMesh(material, true);
}

// A marker triangle at the point facing +y (by its index order).
std::unique_ptr<Mesh> Marker(const Point3& at) {
  const Vertex v[3] = {{at.x - 1, at.y, at.z - 1, 0, 1, 0, 0, 0},
                       {at.x - 1, at.y, at.z + 2, 0, 1, 0, 0, 0},
                       {at.x + 2, at.y, at.z - 1, 0, 1, 0, 0, 0}};
  const uint16_t indices[3] = {0, 1, 2};
  return std::make_unique<Mesh>(v, indices, 0, 3, 3, RenderMaterial(), nullptr);
}

// Two variants: limbs along +x with markers along their upper side.
void BuildBranches(Model& model) {
  model.MakeEmpty();
  const RenderMaterial bark(Color4(1, 1, 1, 1), kBark, 0, 0, false);
  for (int a = 0; a < 2; ++a) {
    const float length = a == 0 ? 48.0f : 36.0f;
    AddPart(model, QStringLiteral("branch%1").arg(a),
            Box(BoundingBox(Point3(0, -1, -1), Point3(length, 1, 1)), bark));
    for (int k = 0; k < 5; ++k) {
      AddPart(model, QStringLiteral("branch%1_attach%2").arg(a).arg(k),
              Marker(Point3(length * (0.3f + 0.175f * k), 1, 0)));
    }
  }
}

// One leaf cluster: a flat slab growing along +x.
void BuildFoliage(Model& model) {
  model.MakeEmpty();
  const RenderMaterial leaves(Color4(1, 1, 1, 1), kLeaves, 0, 0, false);
  AddPart(model, QStringLiteral("foliage1"),
          Box(BoundingBox(Point3(0, -1, -9), Point3(22, 1, 9)), leaves));
}

bool IsBrown(QRgb pixel) {
  const QColor c = QColor::fromRgb(pixel);
  return c.red() > c.green() && c.green() > c.blue() && c.red() - c.blue() > 25;
}

bool IsGreen(QRgb pixel) {
  const QColor c = QColor::fromRgb(pixel);
  return c.green() > c.red() + 20 && c.green() > c.blue() + 20;
}

class TreeGenGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, 320, 240); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    InstallMaterialServices();
    BuildBranches(branches_);
    BuildFoliage(foliage_);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (Device().InScene()) Device().EndFrame(nullptr);
    tree_.SetRootPart(new Part(QString(), &tree_));
    branches_.SetRootPart(new Part(QString(), &branches_));
    foliage_.SetRootPart(new Part(QString(), &foliage_));
    UninstallMaterialServices();
  }

  QImage Draw() {
    // The designer's defaults with a fuller crown.
    TreeParams params;
    params.numBranches = 24;
    params.branchStartHeight = 60.0f;
    params.branchSpacingDist = 3.5f;
    params.branchSpacingAngle = 137.5f;
    params.branchMinTiltBottom = 30.0f;
    params.branchMaxTiltBottom = 45.0f;
    params.branchMinTiltTop = 55.0f;
    params.branchMaxTiltTop = 70.0f;
    params.trunkTexture = kBark;
    params.trunkSeed = 5;
    params.branchSeed = 9;
    params.foliageSeed = 3;
    tree_.MakeEmpty();
    GenerateTree(tree_, params, &branches_, &foliage_);
    GoldenView view;
    view.eye = Point3(150.0f, 120.0f, -170.0f);
    view.target = Point3(0.0f, 85.0f, 0.0f);
    view.width = 320;
    view.height = 240;
    return RenderGoldenImage(Device(), tree_, view);
  }

  Model branches_{QStringLiteral("test_branches")};
  Model foliage_{QStringLiteral("test_foliage")};
  Model tree_{QStringLiteral("Tree1")};
};

TEST_F(TreeGenGlTest, ATreeInPerspectiveLooksAsItsGoldenPicture) {
  const QImage picture = Draw();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);

  // Bark in the middle just above the ground, leaves in the crown, the
  // background in the corners.
  int bark = 0;
  for (int y = picture.height() * 70 / 100; y < picture.height() * 85 / 100; ++y) {
    for (int x = picture.width() * 2 / 5; x < picture.width() * 3 / 5; ++x) {
      if (IsBrown(picture.pixel(x, y))) ++bark;
    }
  }
  EXPECT_GT(bark, 20) << "no trunk near the ground";
  int leaves = 0;
  for (int y = 0; y < picture.height() / 2; ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (IsGreen(picture.pixel(x, y))) ++leaves;
    }
  }
  EXPECT_GT(leaves, picture.width() * picture.height() / 20) << "no leaves in the crown";
  const QRgb background = picture.pixel(0, 0);
  EXPECT_FALSE(IsGreen(background));
  EXPECT_FALSE(IsBrown(background));

  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

}  // namespace
