// A generated house drawn through the hardware device and compared with its
// golden picture: an L of six corners with a hip roof, one gable end,
// overhang, fascia and corner trims.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/curve.h"
#include "geometry/shape.h"
#include "render/buildingmodel.h"
#include "render/devicetexture.h"
#include "render/model.h"
#include "render/part.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr char kGolden[] = "house_l_hip_gable";

class BuildingModelGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(nullptr, 320, 240); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    roof_ = Plain("house-roof", 0xFF8A3B2Au);
    walls_ = Plain("house-walls", 0xFFE8DDB5u);
    model_.MakeEmpty();
  }
  void TearDown() override {
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
    model_.SetRootPart(new Part(QString(), &model_));
  }

  // A one-colour texture of its own.
  static std::unique_ptr<Texture> Plain(const char* name, uint32_t argb) {
    DeviceTexturePtr data = DeviceTexture::Create(2, 2, 1, kFormatA8R8G8B8, kPoolManaged);
    const uint32_t texels[4] = {argb, argb, argb, argb};
    std::memcpy(data->MutableBits(0), texels, sizeof(texels));
    auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
    texture->AttachD3DTexture(data);
    return texture;
  }

  // The L: 480 x 360 with a 240 x 180 notch, centred on the origin; the
  // edge at x = -240 is a gable end.
  void BuildHouse(float pitch) {
    const float corners[6][2] = {{0, 0}, {0, 360}, {240, 360}, {240, 180}, {480, 180}, {480, 0}};
    outline_.curves.clear();
    outline_.segmentData = true;
    auto curve = std::make_unique<Curve>();
    for (int i = 0; i < 6; ++i) {
      const Point3 p(corners[i][0] - 240.0f, 0.0f, corners[i][1] - 180.0f);
      CurvePoint point(p, p, p, kPointLine);
      point.params[0] = i == 0 ? 1.0f : 0.0f;
      curve->points.push_back(point);
    }
    curve->closed = true;
    curve->RenumberFrom(1000);
    outline_.curves.push_back(std::move(curve));
    ASSERT_TRUE(BuildBuildingModel(nullptr, model_, outline_, pitch, roof_.get(), walls_.get(),
                                   0xFFFFFFFFu, 108.0f, 0.0f, 12.0f, 4.0f, 4.0f, 0.0f));
  }

  QImage Draw() {
    GoldenView view;
    view.eye = Point3(-520.0f, 430.0f, -640.0f);
    view.target = Point3(0.0f, 90.0f, 0.0f);
    view.width = 320;
    view.height = 240;
    return RenderGoldenImage(Device(), model_, view);
  }

  std::unique_ptr<Texture> roof_;
  std::unique_ptr<Texture> walls_;
  Model model_{QStringLiteral("Building1")};
  Shape outline_;
};

TEST_F(BuildingModelGlTest, TheHouseLooksAsItsGoldenPicture) {
  BuildHouse(35.0f);
  const QImage picture = Draw();
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

TEST_F(BuildingModelGlTest, TheGoldenCheckSeesAChangedRoof) {
  if (qgetenv("HORTANE_UPDATE_GOLDEN") == "1") GTEST_SKIP() << "golden pictures are being written";
  const QImage golden(GoldenFolder() + QString::fromLatin1(kGolden) + QStringLiteral(".png"));
  if (golden.isNull()) GTEST_SKIP() << "no golden picture yet";
  // The same house built and drawn twice gives the same picture.
  BuildHouse(35.0f);
  const QImage first = Draw();
  BuildHouse(35.0f);
  const QImage second = Draw();
  const GoldenTolerance tolerance;
  EXPECT_EQ(CompareGoldenImages(first, second, tolerance.channel).differing, 0);
  // A flatter roof is caught, and the failure names the difference
  // picture it wrote.
  BuildHouse(20.0f);
  const ::testing::AssertionResult result =
      MatchesGoldenImage(Draw(), QString::fromLatin1(kGolden), tolerance);
  EXPECT_FALSE(result);
  const std::string message = result.message();
  const std::string marker = "difference picture ";
  const size_t at = message.find(marker);
  ASSERT_NE(at, std::string::npos) << message;
  const size_t end = message.find(',', at);
  const std::string diff = message.substr(at + marker.size(), end - at - marker.size());
  EXPECT_FALSE(QImage(QString::fromStdString(diff)).isNull()) << diff;
}

}  // namespace
