// The interface models, rich-text pages, zone panels and named plan
// symbols: each is made, and each reads back the way the programs read it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExtrasContentTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    GenerateExtras(out);
    ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
    written_ = out.Written();
  }
  void TearDown() override { SetDevice(previous_); }

  QByteArray Bytes(const QString& relative) const {
    return ReadAll(folder_.path() + u'/' + relative);
  }

  bool ReadModel(const QString& relative, Model& model) const {
    const QByteArray bytes = Bytes(relative);
    if (bytes.isEmpty()) return false;
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    return model.ReadFile(in, nullptr);
  }

  FakeApp app_;
  NullDevice device_;
  QTemporaryDir folder_;
  QStringList written_;

 private:
  Device* previous_ = nullptr;
};

std::vector<Vertex> VerticesOf(const Mesh& mesh) {
  return mesh.Vertices() ? mesh.Vertices()->Items() : std::vector<Vertex>();
}

// The camera marker: its origin is the eye, it looks along +z (the lens is
// the only thing in front of the eye), and it is small beside a person.
TEST_F(ExtrasContentTest, CameraModelLooksAlongPlusZFromItsOrigin) {
  Model model(QStringLiteral("camera"));
  ASSERT_TRUE(ReadModel(QStringLiteral("ui/camera.qvm"), model));
  EXPECT_GT(model.TriangleCount(), 12);
  const BoundingBox box = model.GetBounds(true);
  EXPECT_NEAR(box.max.z, 5.0f, 0.01f);
  EXPECT_LT(box.min.z, -5.0f);
  EXPECT_LT(box.min.x, 0.0f);
  EXPECT_GT(box.max.x, 0.0f);
  EXPECT_LT(box.min.y, 0.0f);
  EXPECT_GT(box.max.y, 0.0f);
  EXPECT_LT(box.max.y - box.min.y, 36.0f);
  // In front of the eye the lens is narrower than the body.
  for (Mesh* mesh : model.RootPart()->Meshes()) {
    for (const Vertex& v : VerticesOf(*mesh)) {
      if (v.z > 0.01f) {
        EXPECT_LE(std::hypot(v.x, v.y), 3.01f);
      }
    }
  }
}

// The light cone: apex at the origin, radius 1 at z = 1, every vertex on
// the cone's side, with rings between apex and base for the fade, all in
// a part whose name holds "glass".
TEST_F(ExtrasContentTest, LightConeIsAUnitConeAlongPlusZInAGlassPart) {
  Model model(QStringLiteral("light_cone"));
  ASSERT_TRUE(ReadModel(QStringLiteral("ui/light_cone.qvm"), model));
  const BoundingBox box = model.GetBounds(true);
  EXPECT_NEAR(box.min.z, 0.0f, 1e-4);
  EXPECT_NEAR(box.max.z, 1.0f, 1e-4);
  EXPECT_NEAR(box.max.x, 1.0f, 1e-3);
  EXPECT_NEAR(box.min.y, -1.0f, 1e-3);
  std::vector<Part::FoundPart> glass;
  model.FindPartsByPrefix(QStringLiteral("cone_glass"), glass);
  ASSERT_EQ(glass.size(), 1u);
  ASSERT_TRUE(glass[0].part->Name().contains(QStringLiteral("glass")));
  ASSERT_FALSE(glass[0].part->Meshes().empty());
  std::vector<float> ringHeights;
  for (Mesh* mesh : glass[0].part->Meshes()) {
    for (const Vertex& v : VerticesOf(*mesh)) {
      EXPECT_NEAR(std::hypot(v.x, v.y), v.z, 1e-3);
      bool known = false;
      for (float z : ringHeights) known = known || std::fabs(z - v.z) < 1e-4f;
      if (!known) ringHeights.push_back(v.z);
    }
  }
  EXPECT_GE(ringHeights.size(), 5u);
}

TEST_F(ExtrasContentTest, PagesAreRichTextAndTheCardPageNamesTheCard) {
  for (const char* name : {"ui/videocard_low.rtf", "ui/upload_video.rtf"}) {
    SCOPED_TRACE(name);
    const QByteArray rtf = Bytes(QString::fromLatin1(name));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // Groups balance and close at the end; the text is plain ASCII.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
      const char c = rtf[i];
      EXPECT_GT(static_cast<unsigned char>(c), 0u);
      EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
      if (c == '\\') {
        ++i;  // an escaped character
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        EXPECT_GE(--depth, 0);
      }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_GT(rtf.count("\\par"), 2);
  }
  EXPECT_TRUE(Bytes(QStringLiteral("ui/videocard_low.rtf")).contains("[VIDEOCARD]"));
}

TEST_F(ExtrasContentTest, EveryZonePanelDecodesAndShowsItsSign) {
  const char* const files[] = {"plantzone_us_east.jpg",    "plantzone_us_west.jpg",
                               "plantzone_canada_east.jpg", "plantzone_canada_west.jpg",
                               "plantzone_alaska.jpg",     "plantzone_europe.jpg",
                               "plantzone_australia.jpg",  "plantzone_mexico.jpg",
                               "plantzone_hawaii.jpg"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    QImage panel;
    const QByteArray bytes = Bytes(QStringLiteral("ui/") + QString::fromLatin1(file));
    ASSERT_TRUE(panel.loadFromData(bytes, "JPG"));
    EXPECT_EQ(panel.size(), QSize(512, 512));
    // A pale background with a darker sign: not a blank picture.
    EXPECT_GT(qGray(panel.pixel(40, 480)), 200);
    int darkest = 255;
    for (int y = 100; y < 320; y += 4)
      for (int x = 100; x < 412; x += 4) darkest = std::min(darkest, qGray(panel.pixel(x, y)));
    EXPECT_LT(darkest, 150);
  }
}

// One plan shape of a symbol file, as the symbol reader gets it.
struct SymbolShape {
  bool closed = false;
  bool filled = false;
  std::vector<Point3> points;
  BoundingBox box;
};

bool ReadSymbol(const QByteArray& bytes, std::vector<SymbolShape>& shapes) {
  MemStream in;
  if (!in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextUtf16))
    return false;
  PersistStream stream(&in, true, false);
  int32_t count = 0;
  if (!stream.ReadInt("Count", count, 0) || count < 1) return false;
  for (int i = 0; i < count; ++i) {
    QString className, material, lineStyle, skipped;
    int32_t version = 0;
    float transparency = -1;
    if (!stream.SkipToKey("[Class]") || !stream.ReadString("[Class]", className, QString()) ||
        className != QStringLiteral("CadShape"))
      return false;
    for (const char* key : {"Index", "Magic", "Layer", "AdvFlags", "RenderPriority"})
      if (!stream.ReadString(key, skipped, QString())) return false;
    if (!stream.ReadInt("Version", version, 0) || version != 201) return false;
    if (!stream.ReadPath("Material", material, QString())) return false;
    for (const char* key : {"MatSize", "MatAngle", "MatOffset", "Shininess", "EnableBump"})
      if (!stream.ReadString(key, skipped, QString())) return false;
    if (!stream.ReadInt("Version", version, 0) ||
        !stream.ReadFloat("Transparency", transparency, 0) || transparency != 0.0f ||
        !stream.ReadString("LineStyle", lineStyle, QString()) || lineStyle.split(u',').size() != 4)
      return false;
    Shape outline;
    outline.multiCurve = true;
    if (!outline.Load(stream) || outline.curves.size() != 1) return false;
    SymbolShape shape;
    shape.closed = outline.curves[0]->closed;
    // A fill is a solid colour key; an open outline has none.
    if (!material.isEmpty()) {
      if (!shape.closed || ParseTextureKey(material).kind != 0) return false;
      shape.filled = true;
    }
    outline.GetFirstCurvePoints(shape.points);
    for (const Point3& p : shape.points) shape.box.Extend(p);
    shapes.push_back(shape);
  }
  return !stream.SkipToKey("[Class]");
}

// The named symbols: they read, and the doors and windows have the opening
// band that wall objects fit across the wall (the first closed four-point
// shape with two corners on the lowest z), while the light has none and is
// fitted as a whole.
TEST_F(ExtrasContentTest, NamedSymbolsReadAndDoorsAndWindowsHaveTheirOpening) {
  struct Case {
    const char* file;
    bool opening;
    bool swing;  // shapes outside the opening band
  };
  const Case cases[] = {
      {"Door2.sym", true, true},        {"Garage Door1.sym", true, true},
      {"Window1.sym", true, false},     {"Window2.sym", true, false},
      {"Awning2.sym", true, true},      {"Light1.sym", false, true},
      {"North Indicator2.sym", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<SymbolShape> shapes;
    ASSERT_TRUE(ReadSymbol(Bytes(QStringLiteral("symbol/other/") + QString::fromLatin1(c.file)),
                           shapes));
    BoundingBox all;
    for (const SymbolShape& s : shapes) {
      all.Extend(s.box.min);
      all.Extend(s.box.max);
    }
    EXPECT_GE(all.max.x - all.min.x, 12.0f);
    const SymbolShape* reference = nullptr;
    for (const SymbolShape& s : shapes) {
      if (!s.closed || s.points.size() != 4) continue;
      int low = 0;
      for (const Point3& p : s.points) low += std::fabs(p.z - all.min.z) < 1.0f ? 1 : 0;
      if (low == 2) {
        reference = &s;
        break;
      }
    }
    EXPECT_EQ(reference != nullptr, c.opening);
    if (!reference) continue;
    EXPECT_EQ(reference, &shapes[0]);
    EXPECT_TRUE(reference->filled);  // it hides the wall line in the opening
    bool swing = false;
    for (const SymbolShape& s : shapes) {
      const BoundingBox& r = reference->box;
      const bool inside = s.box.min.x >= r.min.x - 1 && s.box.max.x <= r.max.x + 1 &&
                          s.box.min.z >= r.min.z - 1 && s.box.max.z <= r.max.z + 1;
      swing = swing || !inside;
    }
    EXPECT_EQ(swing, c.swing);
  }
}

TEST_F(ExtrasContentTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  ContentWriter out(again.path());
  GenerateExtras(out);
  ASSERT_EQ(out.Written(), written_);
  for (const QString& relative : written_) {
    SCOPED_TRACE(relative.toStdString());
    EXPECT_EQ(Bytes(relative), ReadAll(again.path() + u'/' + relative));
  }
}

}  // namespace
