// The fountain library: every model stands on the ground about its axis,
// is listed in the folder's information file, has its spout as a "nozzle"
// part, and effect parts whose water surfaces face up and whose sheets
// start at the top of their spout.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

class FountainModelsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GenerateFountainModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  void TearDown() override { SetDevice(previous_); }

  std::unique_ptr<Model> ReadModel(const QString& relative) {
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

BoundingBox PartBox(Part& part, const Matrix4& parentWorld) {
  BoundingBox box;
  part.SetVisible(true);
  part.AccumulateBounds(box, true, &parentWorld);
  return box;
}

TEST_F(FountainModelsTest, EachFountainHasItsSpoutAndWaterParts) {
  struct Case {
    const char* file;
    // The stream part (bell, trumpet or curtain) and its spout.
    const char* stream;
    const char* spout;
    bool hasRipple;
    bool hasPreview;
  };
  const Case cases[] = {
      {"Tiered Fountain3.qvm", "fx_bell", "nozzle", true, false},
      {"Wall Fountain2.qvm", "fx_waterfall", "nozzle_lip", false, true},
      {"Bell Fountain1.qvm", "fx_bell", "nozzle_cap", true, false},
      {"Trumpet Fountain1.qvm", "fx_trump", "nozzle", false, false},
  };
  const QByteArray info = ReadAll(folder_.path() + QStringLiteral("/fountain/fountain.inf"));
  ASSERT_TRUE(info.startsWith("File\tCategory\tDisplayName\r\n"));
  // The default model, written with the site models, is listed too.
  EXPECT_TRUE(info.contains("\r\nFountain5.qvm\t"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(info.contains(QByteArray("\r\n") + c.file + '\t'));
    std::unique_ptr<Model> model =
        ReadModel(QStringLiteral("fountain/") + QString::fromLatin1(c.file));
    ASSERT_NE(model, nullptr);

    // Standing on the ground; a round fountain centred on its axis.
    BoundingBox box;
    model->RootPart()->AccumulateBounds(box, true, nullptr);
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_NEAR(box.min.x + box.max.x, 0.0f, 0.2f);

    std::vector<Part::FoundPart> found;
    model->FindPartsByPrefix(QStringLiteral("fx_"), found);
    const Part::FoundPart* stream = nullptr;
    bool pool = false, ripple = false;
    for (const Part::FoundPart& part : found) {
      ASSERT_FALSE(part.part->Meshes().empty()) << part.part->Name().toStdString();
      if (part.part->Name() == QLatin1String(c.stream)) stream = &part;
      if (part.part->Name().startsWith(QLatin1String("fx_pool"))) {
        pool = true;
        // Water surfaces face up.
        const std::vector<Vertex> v = VerticesOf(*part.part->Meshes()[0]);
        for (const Vertex& vertex : v) ASSERT_GT(vertex.ny, 0.99f);
      }
      if (part.part->Name().startsWith(QLatin1String("fx_rip"))) ripple = true;
    }
    EXPECT_TRUE(pool);
    EXPECT_EQ(ripple, c.hasRipple);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->part->IsVisible());

    // The water leaves from the top of the spout.
    Part* spout = model->FindPart(QString::fromLatin1(c.spout));
    ASSERT_NE(spout, nullptr);
    const BoundingBox spoutBox = PartBox(*spout, Matrix4());
    const BoundingBox streamBox = PartBox(*stream->part, stream->parentWorld);
    EXPECT_GE(streamBox.min.y, spoutBox.max.y - 0.01f);
    EXPECT_LE(streamBox.min.y, spoutBox.max.y + 1.0f);

    std::vector<Part::FoundPart> previews;
    model->FindPartsByPrefix(QStringLiteral("preview"), previews);
    EXPECT_EQ(!previews.empty(), c.hasPreview);
  }
}

}  // namespace
