// The generated panel fence library: every panel reads back with its two
// posts where the panel fence expects them (the start post centred on
// x = 0, the end post one panel width further, so that panels joined end to
// end share their posts), stands on the ground, faces its triangles the
// way their normals say, is listed in the library's information file and
// has its preview picture.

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
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "meshreading.h"

namespace {

BoundingBox PartBounds(Part& part) {
  BoundingBox box;
  box.Clear();
  part.AccumulateBounds(box, true, nullptr);
  return box;
}

class PanelFenceLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GeneratePanelFenceModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
    written_ = out.Written();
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

  QStringList Panels() const {
    QStringList panels;
    for (const QString& relative : written_)
      if (relative.endsWith(QLatin1String(".qvm"))) panels.append(relative);
    return panels;
  }

  FakeApp app_;
  NameOnlyRenderServices services_;
  NullDevice device_;
  Device* previous_ = nullptr;
  QTemporaryDir folder_;
  QStringList written_;
};

TEST_F(PanelFenceLibraryTest, PanelsJoinEndToEndOnTheirPosts) {
  const QStringList panels = Panels();
  EXPECT_GE(panels.size(), 7);
  for (const QString& relative : panels) {
    SCOPED_TRACE(relative.toStdString());
    std::unique_ptr<Model> model = ReadModel(relative);
    ASSERT_NE(model, nullptr);
    Part* start = model->FindPart(QStringLiteral("post_a"));
    Part* end = model->FindPart(QStringLiteral("post_b"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    const BoundingBox a = PartBounds(*start);
    const BoundingBox b = PartBounds(*end);
    const BoundingBox all = model->GetBounds(true);
    // The panel fence takes the model's width less one post as the panel
    // width: it must be the distance between the post centres.
    const float panelWidth = all.Size().x - a.Size().x;
    EXPECT_NEAR((a.min.x + a.max.x) / 2, 0.0f, 0.01f);
    EXPECT_NEAR((b.min.x + b.max.x) / 2, panelWidth, 0.01f);
    EXPECT_NEAR(a.Size().x, b.Size().x, 0.01f);
    EXPECT_NEAR(all.min.y, 0.0f, 0.01f);
    EXPECT_NEAR(a.min.y, 0.0f, 0.01f);
    EXPECT_NEAR((all.min.z + all.max.z) / 2, 0.0f, 3.0f);
    EXPECT_GE(panelWidth, 24.0f);
    EXPECT_LE(panelWidth, 144.0f);
  }
}

TEST_F(PanelFenceLibraryTest, TrianglesFaceAlongTheirNormals) {
  for (const QString& relative : Panels()) {
    SCOPED_TRACE(relative.toStdString());
    std::unique_ptr<Model> model = ReadModel(relative);
    ASSERT_NE(model, nullptr);
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    int wrong = 0;
    for (const Mesh* mesh : meshes) {
      const std::vector<Vertex> v = VerticesOf(*mesh);
      const std::vector<uint16_t> index = IndicesOf(*mesh);
      for (size_t t = 0; t + 2 < index.size(); t += 3) {
        const Vertex& p = v[index[t]];
        const Vertex& q = v[index[t + 1]];
        const Vertex& r = v[index[t + 2]];
        const Point3 face = (Point3(q.x, q.y, q.z) - Point3(p.x, p.y, p.z))
                                .Cross(Point3(r.x, r.y, r.z) - Point3(p.x, p.y, p.z));
        const Point3 normal(p.nx + q.nx + r.nx, p.ny + q.ny + r.ny, p.nz + q.nz + r.nz);
        if (face.Dot(normal) < 0) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PanelFenceLibraryTest, TheInformationFileListsEveryPanelWithItsPreview) {
  const QByteArray bytes = ReadAll(PathOf(QStringLiteral("panelfence/panelfence.inf")));
  ASSERT_FALSE(bytes.isEmpty());
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kText8Bit);
  ResourceInfo info;
  ASSERT_TRUE(info.LoadStream(stream, QStringLiteral("data\\panelfence\\panelfence.inf")));
  ASSERT_EQ(info.Folders().size(), 1u);
  QStringList listed;
  for (const ResourceItem& item : info.Folders().front().items) {
    const QString name = ResourceInfo::Text(item.name);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(item.categories.empty());
    EXPECT_FALSE(ResourceInfo::Text(item.displayName).isEmpty());
    listed.append(name);
  }
  // Fence01 is written with the deck and fence models; the others here.
  EXPECT_TRUE(listed.contains(QStringLiteral("Fence01"), Qt::CaseInsensitive));
  for (const QString& relative : Panels()) {
    const QString base = QFileInfo(relative).completeBaseName();
    SCOPED_TRACE(base.toStdString());
    EXPECT_TRUE(listed.contains(base, Qt::CaseInsensitive));
    const QImage preview(PathOf(QStringLiteral("panelfence/preview/preview_%1.bmp").arg(base)));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(112, 112));
    // The panel is drawn over the sky: above the lawn, many pixels differ
    // from the sky at the picture's left edge on their row.
    int drawn = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < preview.width(); ++x)
        if (qAbs(qGray(preview.pixel(x, y)) - qGray(preview.pixel(0, y))) > 24) ++drawn;
    EXPECT_GT(drawn, 100);
  }
}

}  // namespace
