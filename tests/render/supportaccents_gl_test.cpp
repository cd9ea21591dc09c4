// A patio with its border, an edging along its front and an accent shape
// with a border band inset into its paving, drawn through the hardware
// device and compared with its golden picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/paving/accent.h"
#include "objects/paving/edging.h"
#include "objects/paving/patio.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/scenerenderers.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/squareaccent.h"

namespace {

constexpr char kGolden[] = "patio_edging_accent";

// A 16-pixel picture of one colour with a grid of joints every 8 pixels.
QByteArray Picture(const QColor& colour, const QColor& joint) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  for (int i = 0; i < 16; i += 8)
    for (int j = 0; j < 16; ++j) {
      image.setPixelColor(i, j, joint);
      image.setPixelColor(j, i, joint);
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class SupportAccentsGlTest : public GlDeviceFixture {
 protected:
  // The pictures have names of their own: textures of the program's names
  // may already be cached from tests without a hardware device.
  static void SetUpTestSuite() {
    MakeDevice(
        [] {
          WriteProgramFile(QStringLiteral("data/region/golden_paving.jpg"),
                           Picture(QColor(170, 150, 130), QColor(120, 105, 95)));
          WriteProgramFile(QStringLiteral("data/region/golden_border.jpg"),
                           Picture(QColor(150, 70, 55), QColor(110, 50, 40)));
          WriteProgramFile(QStringLiteral("data/region/golden_accent.jpg"),
                           Picture(QColor(70, 110, 150), QColor(45, 75, 110)));
          WriteProgramFile(QStringLiteral("data/region/golden_edging.jpg"),
                           Picture(QColor(90, 90, 90), QColor(60, 60, 60)));
        },
        320, 240);
  }
  static void TearDownTestSuite() { DropDevice(); }

  // The objects' materials find their objects through the current table.
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorScene());
    registry_.Register(GetCreatorPatio());
    registry_.Register(GetCreatorEdging());
    registry_.Register(GetCreatorAccentShape());
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
    InstallMaterialServices();
    RegisterSceneRenderers();
    picture_.MakeEmpty();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (device_->InScene()) device_->EndFrame(nullptr);
    picture_.SetRootPart(new Part(QString(), &picture_));
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UninstallMaterialServices();
    UnregisterSceneRenderers();
  }

  // A 192 x 144 patio centred on the origin, 6 inches thick with a flat
  // border; an edging along its front; a 72 x 48 accent with a border band
  // in its middle.
  void BuildScene() {
    auto* patio = static_cast<Patio*>(table_.CreateControl(kClassPatio));
    const std::vector<Point3> corners = SquareCorners(-96, -72, 144);
    std::vector<Point3> outline = corners;
    for (Point3& p : outline)
      if (p.x > 0) p.x += 48;  // widened to 192
    PatioSettings settings;
    settings.height = 6.0f;
    settings.copingType = Patio::kCopingFlat;
    settings.copingLength = 12.0f;
    patio->InitFromPoints(outline, LineKinds(outline.size()), settings);
    patio->SetProp(Patio::kPropPavingMaterial, QStringLiteral("data\\region\\golden_paving.jpg"));
    patio->SetProp(Patio::kPropBorderMaterial, QStringLiteral("data\\region\\golden_border.jpg"));
    scene_->AddObject(*patio, true);

    auto* edging = static_cast<Edging*>(table_.CreateControl(kClassEdging));
    const std::vector<Point3> front{Point3(-110, 0, -84), Point3(110, 0, -84)};
    edging->InitFromPoints(front, LineKinds(front.size()), false, Edging::ClassPropList());
    edging->SetProp(Edging::kPropMaterial, QStringLiteral("data\\region\\golden_edging.jpg"));
    scene_->AddObject(*edging, true);

    AccentShape* accent = AddSquareAccent(table_, *scene_, -36, -24, 48);
    Shape wider;
    std::vector<Point3> inset = SquareCorners(-36, -24, 48);
    for (Point3& p : inset)
      if (p.x > -36) p.x += 24;  // 72 x 48
    wider.SetFromPoints(Matrix4(), inset, LineKinds(inset.size()), true);
    accent->InitFromShape(wider, kClassAccentShape, nullptr);
    accent->SetProp(AccentObject::kPropMaterial, QStringLiteral("data\\region\\golden_accent.jpg"));
    accent->SetProp(AccentObject::kPropBorderColor, QString::number(0xFFF0E6C8u));
    accent->SetProp(AccentObject::kPropBorderWidth, QStringLiteral("3"));
    accent->SetProp(AccentObject::kPropAddBorder, QStringLiteral("1"));
    scene_->GetObjectList().UpdateAll();
    scene_->GetObjectList().ClearTransientFlags();
    ASSERT_EQ(patio->GetAccents().size(), 1u);

    // Both models in one picture: copies of their meshes side by side.
    auto* root = new Part(QString(), &picture_);
    for (Model* model : {patio->GetModel(), edging->GetModel()}) {
      ASSERT_NE(model, nullptr);
      std::vector<Mesh*> meshes;
      model->CollectMeshes(meshes);
      auto* part = new Part(QString(), &picture_);
      for (const Mesh* mesh : meshes) part->AddMesh(mesh->Clone().release());
      root->AddChild(part);
    }
    picture_.SetRootPart(root);
  }

  QImage Draw() {
    GoldenView view;
    view.eye = Point3(-160.0f, 210.0f, -300.0f);
    view.target = Point3(0.0f, 0.0f, 0.0f);
    view.width = 320;
    view.height = 240;
    return RenderGoldenImage(Device(), picture_, view);
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  Scene* scene_ = nullptr;
  Model picture_{QStringLiteral("PatioEdgingAccent")};
};

TEST_F(SupportAccentsGlTest, ThePatioWithEdgingAndAccentLooksAsItsGoldenPicture) {
  BuildScene();
  const QImage picture = Draw();
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

}  // namespace
