// The generated sprinkler head model and what the rendering side does with
// it: the eight nozzle markers face out round the head, one per 45 degrees
// of sweep from +z towards +x, the ripple marker faces down; the markers
// leave the model whole, and the bounds part stretches the model's bounds
// over the coverage square without moving it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "objects/water/sprinklerbody.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/sprinkler_maker.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

class SprinklerHeadModelTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    RegisterBodyMaker<SprinklerBodyMaker>();
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GenerateSiteModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  void TearDown() override {
    UnregisterBodyMaker<SprinklerBodyMaker>();
    SetDevice(previous_);
  }

  std::unique_ptr<Model> ReadHead() {
    const QString relative = QStringLiteral("sprinkler/sprinkler head.qvm");
    const QByteArray bytes = ReadAll(folder_.path() + u'/' + relative);
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  FakeApp app_;
  NullDevice device_;
  NameOnlyRenderServices textures_;
  QTemporaryDir folder_;

 private:
  Device* previous_ = nullptr;
};

TEST_F(SprinklerHeadModelTest, NozzlesFaceOutRoundTheHeadAndLeaveTheModel) {
  std::unique_ptr<Model> model = ReadHead();
  ASSERT_NE(model, nullptr);
  const BoundingBox before = model->GetBounds(true);
  EXPECT_NEAR(before.min.y, 0.0f, 0.2f);

  SprinklerBodyMaker* maker = GetMaker<SprinklerBodyMaker>();
  ASSERT_NE(maker, nullptr);
  const std::vector<SprinklerEffectPart> parts = maker->TakeEffectParts(*model);
  ASSERT_EQ(parts.size(), 9u);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const SprinklerEffectPart& part = parts[static_cast<size_t>(k - 1)];
    EXPECT_EQ(part.name, QStringLiteral("fx_sprn%1").arg(k));
    // Out along the middle of the nozzle's 45 degrees, and a little up.
    const float a = (static_cast<float>(k) - 0.5f) * static_cast<float>(M_PI) / 4.0f;
    EXPECT_NEAR(part.direction.x, std::sin(a) * std::cos(20.0f * M_PI / 180), 0.02f);
    EXPECT_NEAR(part.direction.z, std::cos(a) * std::cos(20.0f * M_PI / 180), 0.02f);
    EXPECT_GT(part.direction.y, 0.2f);
  }
  EXPECT_EQ(parts[8].name, QStringLiteral("fx_rip"));
  EXPECT_NEAR(parts[8].direction.y, -1.0f, 0.01f);

  std::vector<Part::FoundPart> left;
  model->FindPartsByPrefix(QStringLiteral("fx_"), left);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(maker->TakeEffectParts(*model).empty());
  EXPECT_NE(model->FindPart(QStringLiteral("head")), nullptr);
}

// The bounds part's corners stay in world space wherever the model stands.
TEST_F(SprinklerHeadModelTest, BoundsPartCoversTheCoverageSquare) {
  std::unique_ptr<Model> model = ReadHead();
  ASSERT_NE(model, nullptr);
  model->SetRootMatrix(Matrix4::Translation(300, 10, -40));
  SprinklerBodyMaker* maker = GetMaker<SprinklerBodyMaker>();
  ASSERT_NE(maker, nullptr);
  maker->AddBoundsPart(*model, Point3(300, 12, -40), 120);
  const BoundingBox bounds = model->GetBounds(false);
  EXPECT_NEAR(bounds.min.x, 180.0f, 0.01f);
  EXPECT_NEAR(bounds.max.x, 420.0f, 0.01f);
  EXPECT_NEAR(bounds.min.z, -160.0f, 0.01f);
  EXPECT_NEAR(bounds.max.z, 80.0f, 0.01f);
  EXPECT_NEAR(bounds.min.y, 10.0f, 0.2f);
  const Part* part = model->FindPart(QStringLiteral("dummy"));
  ASSERT_NE(part, nullptr);
  EXPECT_FALSE(part->HasFlag(Part::kCastsShadows));
  EXPECT_FALSE(part->HasFlag(Part::kLightmapped));
}

}  // namespace
