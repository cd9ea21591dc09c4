// The walkthrough snapshot file: a small design with a pond and a fountain
// written and read back whole; the header and the centring; damaged files
// (wrong magic or version, counts past the end, cut records, a cut design)
// refused with a clear result.

#include "render/environment/lwscene.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "effectfixture.h"
#include "render/environment/effectcopies.h"
#include "render/environment/watercopies.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

using effecttest::EffectFixture;

// The text is 21 bytes and the filler 300, so the design is 321 bytes long. The damage test
// depends on that length: a file cut 100 bytes short must still end inside the design.
const QByteArray kDesign = QByteArray("[Design]\r\nVersion=1\r\n") + QByteArray(300, 'x');

// A box-like mesh spanning (x0..x1, y0..y1, z0..z1) at two corners.
Mesh* Span(const Point3& a, const Point3& b) {
  // One triangle is enough. Both a and b are vertices, so the bounds of the mesh are the whole box
  // between them.
  std::vector<Vertex> v = {{a.x, a.y, a.z, 0, 1, 0, 0, 0},
                           {a.x, b.y, b.z, 0, 1, 0, 0, 1},
                           {b.x, b.y, b.z, 0, 1, 0, 1, 1}};
  std::vector<uint16_t> i = {0, 1, 2};
  return new Mesh(v.data(), i.data(), 0, 3, 3, RenderMaterial(), nullptr);
}

// Holds one small scene for the tests and the helpers that write it, read it back and patch its
// header. GoogleTest builds a new fixture for each test, so edits to the pond or the fountain do
// not carry over.
class LWSceneTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    registry_.Register(GetCreatorLWFireEffect());
    registry_.Register(GetCreatorLWParticleEmitter());
    registry_.Register(GetCreatorLWWaterFlow());
    fountain_.MakeEmpty();
    // Centre (100, 5, -40).
    fountain_.RootPart()->AddMesh(Span(Point3(90, 0, -50), Point3(110, 10, -30)));
    // WriteSnapshot takes the design from this stream, so it must be loaded before the first call
    // of Write.
    design_.LoadBytes(kDesign.constData(), static_cast<uint32_t>(kDesign.size()), kOpenRead,
                      kTextBinary);
  }

  // The pond's surface, the fountain's spray and glow into a snapshot.
  void FillPondAndFountain(LWScene& snapshot) {
    snapshot.AddModel(&fountain_);
    pond_.Setup(4, 4, 0.0f, false, nullptr, nullptr);
    std::vector<Vertex>& v = pond_.Vertices()->Edit();
    // A 4 x 4 grid with 5 units between vertices, row by row: k = 5 gives (95, 1, -45). Vertex 0
    // at x = 90 is the one the round trip checks.
    for (int k = 0; k < 16; ++k) v[k] = {90.0f + (k % 4) * 5, 1, -50.0f + (k / 4) * 5, 0, 1, 0, 0, 0};
    pond_.SetLevel(1.0f);
    pond_.UpdateBounds();
    // The water goes in before its dripper. A dripper names its water by its place in the
    // snapshot's list, and one whose water has no copy there is dropped.
    snapshot.AddWaterOf(pond_);
    snapshot.AddDripper(&pond_, 5, 0.1f, 0.5f);
    auto* spray = New<ParticleEmitter>();
    // The definition gives no position, so the emitter stands at the point passed in. With the
    // fountain's centre at x = 100, z = -40 it should come back at (0, 10, 0).
    spray->Setup(Definition("spray", "MaxParticles=5\nParticlesSec=4\n"), Point3(100, 10, -40),
                 Point3(0, 1, 0));
    spray->Export(snapshot);
    auto* flame = New<LWFireEffect>();
    flame->Setup(Definition("fire", "Size=2,3\n"), Point3(100, 0, -40), Point3());
    flame->Export(snapshot);
    Corona glow(QStringLiteral("glow.bmp"), Point3(100, 20, -40), Point3(0, -1, 0), 0, 0, 30,
                720, Point3(1, 1, 1), ControlRef());
    auto* copy = new LWCorona();
    copy->CopyFrom(glow);
    snapshot.AddCorona(copy);
  }

  // Writes the snapshot to a file and gives back its bytes.
  QByteArray Write(LWScene& snapshot, bool* ok = nullptr) {
    // The path is the same for each call, so a second Write in a test replaces the first file. A
    // refused snapshot leaves an empty file and gives back no bytes.
    const QString path = dir_.filePath(QStringLiteral("scene.lws"));
    FileStream out;
    EXPECT_TRUE(out.Open(path, kOpenWrite, kTextBinary));
    const bool written = snapshot.WriteSnapshot(out, design_);
    // The stream has to be finished before QFile opens the same path, or the bytes read could lack
    // what is still buffered.
    EXPECT_TRUE(out.Finish());
    if (ok) *ok = written;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  static bool Read(LWScene& snapshot, const QByteArray& bytes) {
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    return snapshot.Read(in);
  }

  // The header's position: after the model, found by reading it.
  static uint32_t HeaderAt(const QByteArray& bytes) {
    // The model stands first and its length is not fixed, so its end is found by parsing it. The
    // position returned is the base that the header offsets in these tests are added to.
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    Model model(QStringLiteral("probe"));
    EXPECT_TRUE(model.ReadFile(in, nullptr));
    return in.Tell();
  }
  static uint32_t Field(const QByteArray& bytes, uint32_t offset) {
    uint32_t v = 0;
    // Copied with memcpy because the model before the header can leave the field at an unaligned
    // address. The caller keeps offset + 4 within the bytes.
    memcpy(&v, bytes.constData() + offset, 4);
    return v;
  }
  static void SetField(QByteArray& bytes, uint32_t offset, uint32_t value) {
    // data() detaches a shared QByteArray first, so patching a copy leaves the array it was copied
    // from as it was.
    memcpy(bytes.data() + offset, &value, 4);
  }

  QTemporaryDir dir_;
  Model fountain_{QStringLiteral("fountain")};
  Water pond_;
  MemStream design_;
};

TEST_F(LWSceneTest, PondAndFountainRoundTrip) {
  LWScene snapshot;
  FillPondAndFountain(snapshot);
  bool ok = false;
  const QByteArray bytes = Write(snapshot, &ok);
  ASSERT_TRUE(ok);
  // The offset is the centre (100, 5, -40) negated in x and z. Height is left alone, so y stays 0.
  EXPECT_EQ(snapshot.Offset(), Point3(-100, 0, 40));

  const uint32_t h = HeaderAt(bytes);
  EXPECT_EQ(Field(bytes, h), LWScene::kMagic);
  // The header is 13 fields of 4 bytes: magic, version, its own size, seven counts, then the
  // design's offset, the design's size and the end of the file.
  EXPECT_EQ(Field(bytes, h + 8), 52u);
  const std::vector<uint32_t> counts = {Field(bytes, h + 12), Field(bytes, h + 16),
                                        Field(bytes, h + 20), Field(bytes, h + 24),
                                        Field(bytes, h + 28), Field(bytes, h + 32),
                                        Field(bytes, h + 36)};
  // The five ones are the pond, its dripper, the spray, the flame and the glow. The zeros at 16
  // and 20 are kinds this scene has none of.
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(Field(bytes, h + 44), static_cast<uint32_t>(kDesign.size()));
  EXPECT_EQ(Field(bytes, h + 48), static_cast<uint32_t>(bytes.size()));
  // mid() without a length runs to the end of the file, so this also proves that nothing follows
  // the design.
  EXPECT_EQ(bytes.mid(Field(bytes, h + 40)), kDesign);

  LWScene read;
  ASSERT_TRUE(Read(read, bytes));
  ASSERT_NE(read.GetModel(), nullptr);
  const BoundingBox box = read.GetModel()->GetBounds(true);
  EXPECT_NEAR(box.Center().x, 0.0f, 1e-4f);
  EXPECT_NEAR(box.Center().y, 5.0f, 1e-4f);
  EXPECT_NEAR(box.Center().z, 0.0f, 1e-4f);
  ASSERT_EQ(read.Waters().size(), 1u);
  // Vertex 0 was at x = 90, and 90 - 100 = -10: the water moves by the same offset as the model.
  EXPECT_EQ(read.Waters()[0]->Vertices()->Items()[0].x, -10.0f);
  ASSERT_EQ(read.Drippers().size(), 1u);
  EXPECT_EQ(read.Drippers()[0]->waterIndex, 0);
  ASSERT_EQ(read.Particles().size(), 1u);
  EXPECT_EQ(read.Particles()[0]->GetPosition(), Point3(0, 10, 0));
  ASSERT_EQ(read.Fires().size(), 1u);
  EXPECT_FLOAT_EQ(read.Fires()[0]->GetHeight(), 3.0f);
  ASSERT_EQ(read.Coronas().size(), 1u);
  EXPECT_EQ(read.Coronas()[0]->GetPosition(), Point3(0, 20, 0));

  // The design copy comes back byte for byte, and can be written again.
  const QString copyPath = dir_.filePath(QStringLiteral("copy.hzp"));
  ASSERT_TRUE(read.SaveDesignCopy(copyPath));
  QFile copy(copyPath);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), kDesign);
  EXPECT_FALSE(read.SaveDesignCopy(dir_.filePath(QStringLiteral("no/such/folder/x.hzp"))));
}

TEST_F(LWSceneTest, DesignWithoutEffectsHasZeroCountsAndTheDesignNext) {
  LWScene snapshot;
  snapshot.AddModel(&fountain_);
  const QByteArray bytes = Write(snapshot);
  const uint32_t h = HeaderAt(bytes);
  // Offsets 12 to 36 in steps of 4 are the seven counts. With no records the design starts right
  // behind the 52-byte header.
  for (uint32_t k = 12; k <= 36; k += 4) EXPECT_EQ(Field(bytes, h + k), 0u) << k;
  EXPECT_EQ(Field(bytes, h + 40), h + 52);
  LWScene read;
  EXPECT_TRUE(Read(read, bytes));
}

TEST_F(LWSceneTest, EmptyDesignIsNoSnapshot) {
  LWScene none;
  // Starts as true, so the false below must come from WriteSnapshot.
  bool ok = true;
  EXPECT_TRUE(Write(none, &ok).isEmpty());
  EXPECT_FALSE(ok);
  Model flat(QStringLiteral("flat"));
  flat.MakeEmpty();
  LWScene empty;
  empty.AddModel(&flat);
  EXPECT_TRUE(Write(empty, &ok).isEmpty());
  EXPECT_FALSE(ok);
}

TEST_F(LWSceneTest, DamagedFilesAreRefused) {
  LWScene snapshot;
  FillPondAndFountain(snapshot);
  const QByteArray good = Write(snapshot);
  const uint32_t h = HeaderAt(good);

  struct Case {
    const char* name;
    uint32_t offset;  // into the header
    uint32_t value;
  };
  // The large values test the bounds arithmetic as well. In 32 bits, design offset 0xFFFFFF00 plus
  // the 321 bytes of the design wraps round to 65, which would look like a place inside the file.
  const std::vector<Case> cases = {
      {"magic", 0, 0x12345678},
      {"version", 4, 101},
      {"header size", 8, 48},
      {"water count", 12, 0xFFFFFFFF},
      {"sheet count", 20, 1000000},
      {"corona count", 36, 2},
      {"design offset", 40, 0xFFFFFF00},
      {"design size", 44, 0x7FFFFFFF},
      {"end", 48, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a new copy, so one patch cannot hide behind an earlier one.
    QByteArray bytes = good;
    SetField(bytes, h + c.offset, c.value);
    LWScene read;
    EXPECT_FALSE(Read(read, bytes));
  }

  // An older version is read.
  QByteArray older = good;
  SetField(older, h + 4, 99);
  LWScene read;
  EXPECT_TRUE(Read(read, older));

  // Cut anywhere: in the model, the header, the records or the design.
  for (int cut : {10, static_cast<int>(h) + 20, static_cast<int>(h) + 100,
                  static_cast<int>(good.size()) - 100, static_cast<int>(good.size()) - 1}) {
    SCOPED_TRACE(cut);
    LWScene partial;
    // h + 20 falls inside the 52-byte header and h + 100 is 48 bytes behind it, among the records.
    // The last cut lacks a single byte of the design.
    EXPECT_FALSE(Read(partial, good.left(cut)));
  }
}

TEST_F(LWSceneTest, CutDesignIsLogged) {
  LWScene snapshot;
  snapshot.AddModel(&fountain_);
  QByteArray bytes = Write(snapshot);
  const uint32_t h = HeaderAt(bytes);
  // The design claims 10 bytes fewer than it has: the reading ends short of
  // the expected end.
  SetField(bytes, h + 44, Field(bytes, h + 44) - 10);
  LWScene read;
  app_.logLines.clear();
  EXPECT_FALSE(Read(read, bytes));
  const QString expected = QStringLiteral("Error reading LWScene (expected size=%1, actual size=%2)")
                               .arg(bytes.size())
                               .arg(bytes.size() - 10);
  EXPECT_TRUE(app_.logLines.join('\n').contains(expected)) << app_.logLines.join('\n').toStdString();
}

TEST_F(LWSceneTest, WaterEffectsSwitchTheCopiesAnimation) {
  LWScene snapshot;
  FillPondAndFountain(snapshot);
  LWWater& water = *snapshot.Waters()[0];
  EXPECT_TRUE(snapshot.WaterEffects());
  // Switched off behind the snapshot's back, as a marker: if setting the same value again reached
  // the waters, the animation would come back on.
  water.SetAnimationOn(false);
  snapshot.SetWaterEffects(true);  // unchanged: nothing happens
  EXPECT_FALSE(water.AnimationOn());
  snapshot.SetWaterEffects(false);
  snapshot.SetWaterEffects(true);
  EXPECT_TRUE(water.AnimationOn());
}

TEST_F(LWSceneTest, DestructionTakesTheControlsAtOnce) {
  // Declared outside the block so that it outlives the snapshot. It must then give null without a
  // frame passing in between.
  ControlRef emitter;
  {
    LWScene snapshot;
    FillPondAndFountain(snapshot);
    ASSERT_EQ(snapshot.Particles().size(), 1u);
    emitter = snapshot.Particles()[0]->GetRef();
  }
  EXPECT_EQ(emitter.Get(), nullptr);
}

}  // namespace
