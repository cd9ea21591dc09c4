// The rock-border strips, laid as ponds, streams and rock borders lay them:
// each gives an unbroken border, with no gap where the strip repeats; and
// the strips come out the same on every run.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "render/bodies/rocklaying_maker.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

// Generates the rock border strips, then lays each along a straight path and looks for gaps. The
// fixture installs a null device before generating and restores the former one afterwards. One
// test compares the bytes of two runs; the other reads a strip back, lays it into an empty target
// model and projects the target's triangles onto the path.
const char* const kStrips[] = {"rock/rockborder/rock border1.qvm",
                               "rock/rockborder/rock border2.qvm"};

class RockStripsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    Generate(folder_.path());
  }
  void TearDown() override { SetDevice(previous_); }

  static void Generate(const QString& root) {
    ContentWriter out(root);
    objectmodels::GenerateRockStripModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  std::unique_ptr<Model> ReadModel(const char* relative) {
    const QByteArray bytes = ReadAll(PathOf(QString::fromLatin1(relative)));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(QString::fromLatin1(relative));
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

TEST_F(RockStripsTest, TheSameOnEveryRun) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  Generate(again.path());
  for (const char* file : kStrips) {
    SCOPED_TRACE(file);
    const QByteArray bytes = ReadAll(PathOf(QString::fromLatin1(file)));
    // Without this check, two runs that both wrote nothing would compare as equal.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, ReadAll(again.path() + u'/' + QString::fromLatin1(file)));
  }
}

TEST_F(RockStripsTest, EachStripLaysAnUnbrokenBorder) {
  for (const char* file : kStrips) {
    SCOPED_TRACE(file);
    std::unique_ptr<Model> strip = ReadModel(file);
    ASSERT_NE(strip, nullptr);
    Model target(QStringLiteral("RockBorder1"));
    target.MakeEmpty();
    const float length = 600.0f;
    // The path runs along x from 0 to 600, so a vertex's x is also its distance along the border,
    // and the coverage check below can ignore y and z.
    EXPECT_GT(LayRocksFromStrip(target, *strip, nullptr, QString(),
                                {Point3(0, 0, 0), Point3(length, 0, 0)}, 12.0f, true),
              0.0f);
    // Every 2 inches of the path have rock over them.
    constexpr float kSlot = 2.0f;
    // One flag for each slot, 300 in all; slot 10 stands for x from 20 to 22.
    std::vector<bool> covered(static_cast<size_t>(length / kSlot), false);
    for (Mesh* mesh : target.RootPart()->Meshes()) {
      const std::vector<Vertex> vertices = VerticesOf(*mesh);
      const std::vector<uint16_t> indices = IndicesOf(*mesh);
      // Indices are taken three at a time as separate triangles. Writing the bound as t + 2 avoids
      // the unsigned wrap that size() - 2 would give on an empty mesh.
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        float low = vertices[indices[t]].x, high = low;
        for (size_t k = 1; k < 3; ++k) {
          low = std::min(low, vertices[indices[t + k]].x);
          high = std::max(high, vertices[indices[t + k]].x);
        }
        // Marks each slot the triangle's x range touches, even partly: a range from 3 to 7 marks
        // slots 1, 2 and 3, since slot 4 starts at 8. Rock overhanging either end of the path is
        // clipped by the two limits, and a triangle wholly before x = 0 marks nothing.
        for (int slot = std::max(0, static_cast<int>(low / kSlot));
             slot < static_cast<int>(covered.size()) && slot * kSlot < high; ++slot)
          covered[slot] = true;
      }
    }
    // Each slot has its own expectation, so a failure lists the start of every gap instead of
    // stopping at the first.
    for (size_t i = 0; i < covered.size(); ++i) EXPECT_TRUE(covered[i]) << "at " << i * kSlot;
  }
}

}  // namespace
