// The generated board-fence gate library: every gate reads back centred on
// x = 0, standing on the ground at the fence's standard height; two-leaf
// gates have a "gate_l" part left of the middle and a "gate_r" part right
// of it, one-leaf gates neither; and every gate is listed in the folder's
// information file with a preview picture.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/resourceinfo.h"
#include "geometry/box.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "meshreading.h"

namespace {

class FenceGateLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GenerateFenceGateModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  void TearDown() override { SetDevice(previous_); }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(PathOf(relative));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  FakeApp app_;
  NameOnlyRenderServices services_;
  NullDevice device_;
  Device* previous_ = nullptr;
  QTemporaryDir folder_;
};

BoundingBox PartBounds(Part& part) {
  BoundingBox box;
  box.Clear();
  part.AccumulateBounds(box, true, nullptr);
  return box;
}

TEST_F(FenceGateLibraryTest, GatesStandCentredAndDoubleOnesHaveTwoLeaves) {
  struct Case {
    const char* file;
    bool twoLeaves;
  };
  const Case cases[] = {
      {"deck_fence/gate/gate11.qvm", true},
      {"deck_fence/gate/gate12.qvm", false},
      {"deck_fence/gate/gate13.qvm", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(c.file));
    ASSERT_NE(model, nullptr);
    const BoundingBox all = model->GetBounds(true);
    EXPECT_NEAR((all.min.x + all.max.x) / 2, 0.0f, 0.01f);
    EXPECT_NEAR(all.min.y, 0.0f, 1.0f);
    EXPECT_NEAR(all.max.y, 72.0f, 0.5f);
    EXPECT_GE(all.Size().x, 36.0f);
    Part* left = model->FindPart(QStringLiteral("gate_l"));
    Part* right = model->FindPart(QStringLiteral("gate_r"));
    if (!c.twoLeaves) {
      EXPECT_EQ(left, nullptr);
      EXPECT_EQ(right, nullptr);
      continue;
    }
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Each leaf runs from its outer edge, where it hinges, to the middle.
    const BoundingBox l = PartBounds(*left);
    const BoundingBox r = PartBounds(*right);
    EXPECT_NEAR(l.min.x, all.min.x, 0.01f);
    EXPECT_NEAR(l.max.x, 0.0f, 0.01f);
    EXPECT_NEAR(r.min.x, 0.0f, 0.01f);
    EXPECT_NEAR(r.max.x, all.max.x, 0.01f);
  }
}

TEST_F(FenceGateLibraryTest, TheInformationFileListsEveryGateWithItsPreview) {
  const QByteArray bytes = ReadAll(PathOf(QStringLiteral("deck_fence/gate/gate.inf")));
  ASSERT_FALSE(bytes.isEmpty());
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kText8Bit);
  ResourceInfo info;
  ASSERT_TRUE(info.LoadStream(stream, QStringLiteral("data\\deck_fence\\gate\\gate.inf")));
  ASSERT_EQ(info.Folders().size(), 1u);
  QStringList listed;
  for (const ResourceItem& item : info.Folders().front().items) {
    EXPECT_FALSE(item.categories.empty());
    EXPECT_FALSE(ResourceInfo::Text(item.displayName).isEmpty());
    listed.append(ResourceInfo::Text(item.name));
  }
  // The standard gate's model is written with the fence pieces; its
  // preview and listing come from here.
  const QStringList gates = {"gate10", "gate11", "gate12", "gate13"};
  EXPECT_EQ(listed.size(), gates.size());
  for (const QString& base : gates) {
    SCOPED_TRACE(base.toStdString());
    EXPECT_TRUE(listed.contains(base, Qt::CaseInsensitive));
    const QImage preview(PathOf(QStringLiteral("deck_fence/gate/preview/preview_%1.bmp").arg(base)));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(112, 112));
    // Something is drawn over the sky.
    int drawn = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < preview.width(); ++x)
        if (qAbs(qGray(preview.pixel(x, y)) - qGray(preview.pixel(0, y))) > 24) ++drawn;
    EXPECT_GT(drawn, 100);
  }
}

}  // namespace
