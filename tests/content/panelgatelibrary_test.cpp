// The generated panel gate library: every gate reads back centred on x = 0
// and standing on the ground, swings by the leaf parts its kind needs (one
// "gate", a "gate_l" and "gate_r" pair, or none), with each leaf inside the
// gate and hinged a little in from the outer edge, and is listed in the
// folder's information file with a preview picture.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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

// Writes the generated gates into a temporary folder for each test, then reads them back from disk
// and measures them. The fixture swaps in a null device before generating and puts the former one
// back afterwards. The shape test picks four gates by path, while the listing test walks the paths
// that the writer reported in written_. Part boxes start cleared, so a leaf's box holds that
// part's bounds alone.
BoundingBox PartBounds(Part& part) {
  BoundingBox box;
  box.Clear();
  part.AccumulateBounds(box, true, nullptr);
  return box;
}

class PanelGateLibraryTest : public testing::Test {
 protected:
  // The device is swapped before the first assertion: gtest still runs TearDown after a fatal
  // failure here, and TearDown hands previous_ back.
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GeneratePanelGateModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
    written_ = out.Written();
  }
  void TearDown() override { SetDevice(previous_); }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  // Gives nullptr both for a file that yields no bytes and for one the model reader rejects, so
  // callers assert on the result before using it.
  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(PathOf(relative));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  // TearDown runs before these members are destroyed, so device_ is no longer the current device
  // when it goes.
  FakeApp app_;
  NameOnlyRenderServices services_;
  NullDevice device_;
  Device* previous_ = nullptr;
  QTemporaryDir folder_;
  QStringList written_;
};

TEST_F(PanelGateLibraryTest, GatesAreCentredAndSwingByTheirLeaves) {
  // The leaves stand in the order the part search returns them; an empty list means the gate must
  // have no leaf part at all.
  struct Case {
    const char* file;
    std::vector<const char*> leaves;
  };
  const std::vector<Case> cases = {
      {"panelfence/gate/Fence13 Gate1.qvm", {"gate"}},
      {"panelfence/gate/Fence02 Gate1.qvm", {"gate"}},
      {"panelfence/gate/Fence05 Gate2.qvm", {"gate_l", "gate_r"}},
      {"panelfence/gate/Fence04 Gate1.qvm", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(c.file));
    ASSERT_NE(model, nullptr);
    const BoundingBox all = model->GetBounds(true);
    EXPECT_NEAR((all.min.x + all.max.x) / 2, 0.0f, 0.01f);
    EXPECT_NEAR((all.min.z + all.max.z) / 2, 0.0f, 1.0f);
    EXPECT_NEAR(all.min.y, 0.0f, 4.5f);
    EXPECT_GE(all.Size().x, 12.0f);
    EXPECT_LE(all.Size().x, 360.0f);

    std::vector<Part::FoundPart> found;
    model->FindPartsByPrefix(QStringLiteral("gate"), found);
    // Has to be fatal, because the loop below indexes c.leaves by the position in found.
    ASSERT_EQ(found.size(), c.leaves.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].part->Name(), QString::fromLatin1(c.leaves[i]));
      const BoundingBox leaf = PartBounds(*found[i].part);
      EXPECT_GE(leaf.min.x, all.min.x);
      EXPECT_LE(leaf.max.x, all.max.x);
    }
    if (!found.empty()) {
      // The hinge of the (left) leaf is a little in from the left edge, and
      // a right leaf mirrors it.
      const BoundingBox left = PartBounds(*found[0].part);
      // With a gate from -24 to 24 and a left leaf starting at -22.5, the hinge is 1.5, and a
      // right leaf must then end at 22.5.
      const float hinge = left.min.x - all.min.x;
      EXPECT_GT(hinge, 0.0f);
      EXPECT_LT(hinge, 3.0f);
      if (found.size() == 2) {
        const BoundingBox right = PartBounds(*found[1].part);
        EXPECT_NEAR(all.max.x - right.max.x, hinge, 0.01f);
      }
    }
  }
}

TEST_F(PanelGateLibraryTest, TheInformationFileListsEveryGateWithItsPreview) {
  const QByteArray bytes = ReadAll(PathOf(QStringLiteral("panelfence/gate/gate.inf")));
  ASSERT_FALSE(bytes.isEmpty());
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kText8Bit);
  ResourceInfo info;
  ASSERT_TRUE(info.LoadStream(stream, QStringLiteral("data\\panelfence\\gate\\gate.inf")));
  ASSERT_EQ(info.Folders().size(), 1u);
  QStringList listed;
  for (const ResourceItem& item : info.Folders().front().items) {
    EXPECT_FALSE(item.categories.empty());
    EXPECT_FALSE(ResourceInfo::Text(item.displayName).isEmpty());
    listed.append(ResourceInfo::Text(item.name));
  }
  int gates = 0;
  for (const QString& relative : written_) {
    if (!relative.endsWith(QLatin1String(".qvm"))) continue;
    ++gates;
    const QString base = QFileInfo(relative).completeBaseName();
    SCOPED_TRACE(base.toStdString());
    EXPECT_TRUE(listed.contains(base, Qt::CaseInsensitive));
    const QImage preview(
        PathOf(QStringLiteral("panelfence/gate/preview/preview_%1.bmp").arg(base)));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(112, 112));
    // Each pixel is compared with the leftmost one on its row, so a background that changes only
    // from top to bottom counts as nothing. Against a grey of 200, a pixel of 170 counts and one
    // of 180 does not.
    int drawn = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < preview.width(); ++x)
        if (qAbs(qGray(preview.pixel(x, y)) - qGray(preview.pixel(0, y))) > 24) ++drawn;
    EXPECT_GT(drawn, 100);
  }
  // Each gate was found in the list above, so with distinct gate names equal counts also rule out
  // entries that have no model.
  EXPECT_EQ(gates, listed.size());
}

}  // namespace
