// The snapshot's copies of effects and water: made from live ones, written
// as records, read back; wrong kinds left alone; short or damaged records
// refused without touching memory they do not hold.

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "effectfixture.h"
#include "render/environment/effectcopies.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lwscene.h"
#include "render/environment/watercopies.h"
#include "render/environment/waterflowmesh.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"

namespace {

using effecttest::EffectFixture;

// A stream holding the bytes written so far, for reading back.
std::unique_ptr<MemStream> AsReadable(const DynMemStream& written, size_t cut = 0) {
  // cut drops that many bytes from the end to make a short record. It must not exceed the size
  // written, as the subtraction is unsigned and would wrap.
  auto stream = std::make_unique<MemStream>();
  const size_t size = written.Content().size() - cut;
  stream->LoadBytes(written.Data(), static_cast<uint32_t>(size), kOpenRead, kTextBinary);
  return stream;
}

uint32_t U32At(const DynMemStream& stream, size_t offset) {
  // Puts the value together from the lowest byte up, so the result does not depend on the host's
  // byte order: 10 00 00 00 in hex gives 16.
  const uint8_t* b = stream.Data() + offset;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A 4 x 3 grid at height 2 over (0..30, 0..20) with a distinct alpha per
// vertex.
void FillGrid(Water& water) {
  water.Setup(4, 3, 0.25f, false, nullptr, nullptr);
  std::vector<Vertex>& v = water.Vertices()->Edit();
  // Vertices run row by row, so index 5 is row 1, column 1, at (10, 2, 10). The round trip test
  // looks at that one.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) v[r * 4 + c] = {c * 10.0f, 2.0f, r * 10.0f, 0, 1, 0, 0.5f, 0.25f};
  std::vector<uint32_t>& colours = water.Colours()->Edit();
  // The top byte grows by 0x11 per vertex: 0x10FFFFFF, 0x21FFFFFE, and so on up to 0xCBFFFFF4 for
  // the twelfth. Nothing overflows, so a swapped or lost colour shows.
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0x10FFFFFFu * uint32_t(i + 1);
  water.SetLevel(2.0f);
  water.SetDeferredKey(123.0f);
  water.SetRippleStrength(0.5f);
  water.SetNightGlow(1.5f);
  // Called after the vertices are placed, because a copy made without an outline takes its corners
  // from the bounds.
  water.UpdateBounds();
}

// Two triangles of a small upright quad.
std::unique_ptr<Mesh> Quad() {
  // Vertex 3 is the corner away from the origin in both x and y, and each vertex has its own
  // colour, so a wrong order after a round trip is noticed.
  std::vector<Vertex> v = {{0, 0, 0, 0, 0, -1, 0, 0},
                           {0, 10, 0, 0, 0, -1, 0, 1},
                           {10, 0, 0, 0, 0, -1, 1, 0},
                           {10, 10, 0, 0, 0, -1, 1, 1}};
  std::vector<uint16_t> i = {0, 1, 2, 2, 1, 3};
  std::vector<uint32_t> colours = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
  return std::make_unique<Mesh>(v.data(), i.data(), 0, 4, 6, RenderMaterial(), colours.data());
}

// A lamp post standing over (90..110, -50..-30).
class LampPost : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  LampPost(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  // Fixed, so the occlusion tolerance of a glow owned by the post can be worked out by hand.
  BoundingBox GetBounds() const override { return {Point3(90, 0, -50), Point3(110, 40, -30)}; }
  Matrix4 GetMatrix() const override { return {}; }
  void SetMatrix(const Matrix4&) override {}
};

// Registers the control classes that the tests create through New, the lamp post among them,
// before any test body runs.
class CopiesTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    registry_.Register(GetCreatorLWFireEffect());
    registry_.Register(GetCreatorLWParticleEmitter());
    registry_.Register(GetCreatorLWWaterFlow());
    registry_.Register(&lampCreator_);
  }
  // Registered by address, so it is a member and not a local of SetUp, which would be gone when a
  // test runs.
  ClassCreator<LampPost> lampCreator_;
  // Moves a point at x = 100, z = -40 to x = 0, z = 0 and leaves its height, as a snapshot does
  // with a scene centred there.
  const Point3 offset{-100.0f, 0.0f, 40.0f};
};

TEST_F(CopiesTest, FireRoundTripMovesThePositionAndCutsTheName) {
  auto* fire = New<LWFireEffect>();
  ASSERT_NE(fire, nullptr);
  // The definition's Pos is added to the place passed in: (100, 5, -40) + (1, 2, 3) = (101, 7,
  // -37). Writing with the offset then gives the (1, 7, 3) expected below.
  fire->Setup(Definition("f", "Pos=1,2,3\nSize=4,5\nAlpha=0.5\nFacing=0\nTexAnimFps=4\n"),
              Point3(100, 5, -40), Point3());
  // Fires hold the name as set up; a 300-character one keeps 254.
  const QString longName = QString(300, QChar('a'));
  auto* source = New<LWFireEffect>();
  source->CopyFrom(*fire);
  DynMemStream out;
  ASSERT_TRUE(source->Write(out, offset));
  ASSERT_EQ(out.GetSize(), LWFireEffect::kRecordSize);

  auto in = AsReadable(out);
  auto* copy = New<LWFireEffect>();
  ASSERT_TRUE(copy->Read(*in));
  EXPECT_EQ(copy->GetPosition(), Point3(1, 7, 3));
  EXPECT_FLOAT_EQ(copy->GetWidth(), 4.0f);
  EXPECT_FLOAT_EQ(copy->GetHeight(), 5.0f);
  EXPECT_FLOAT_EQ(copy->GetAlpha(), 0.5f);
  EXPECT_FALSE(copy->IsFacing());
  // Four frames a second are kept as the time between frames, 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(copy->GetFrameInterval(), 0.25f);
  EXPECT_EQ(copy->GetLight(), nullptr);

  // The name field keeps 254 characters and its terminator.
  fire->Setup(Definition("g", QByteArray("Texture=") + longName.toUtf8() + "\n"), Point3(),
              Point3());
  source->CopyFrom(*fire);
  DynMemStream named;
  ASSERT_TRUE(source->Write(named, Point3()));
  auto namedIn = AsReadable(named);
  // Reads into the copy that already holds the first fire, so the second record must replace the
  // name from before. The last 46 of the 300 characters are lost.
  ASSERT_TRUE(copy->Read(*namedIn));
  EXPECT_EQ(copy->GetTextureName(), longName.left(254));
}

TEST_F(CopiesTest, ParticleRoundTripKeepsEveryFieldAndStartsEmpty) {
  auto* live = New<ParticleEmitter>();
  live->Setup(Definition("p", "Pos=1,0,0\nVel=1,2,3\nAccel=0,-9,0\nMinSize=1\nMaxSize=2\n"
                              "MinLife=0.5\nMaxLife=1\nParticlesSec=10\nMaxParticles=20\n"
                              "Alpha=0.7\n"),
              Point3(100, 0, -40), Point3(1, 1, 1));
  auto* source = New<LWParticleEmitter>();
  source->CopyFrom(*live);
  DynMemStream out;
  ASSERT_TRUE(source->Write(out, offset));
  ASSERT_EQ(out.GetSize(), LWParticleEmitter::kRecordSize);
  auto in = AsReadable(out);
  auto* copy = New<LWParticleEmitter>();
  ASSERT_TRUE(copy->Read(*in));
  EXPECT_EQ(copy->GetPosition(), Point3(1, 0, 0));
  // Compared with the live emitter and not with the definition's numbers, since the record has to
  // keep whatever Setup made of them. The offset moves the position but not directions such as
  // this one.
  EXPECT_EQ(copy->GetVelocity(), live->GetVelocity());
  EXPECT_EQ(copy->GetAcceleration(), live->GetAcceleration());
  EXPECT_FLOAT_EQ(copy->GetMaxSize(), 2.0f);
  EXPECT_FLOAT_EQ(copy->GetSpawnInterval(), live->GetSpawnInterval());
  EXPECT_EQ(copy->GetMaxParticles(), 20);
  EXPECT_FLOAT_EQ(copy->GetAlpha(), 0.7f);
  // Particles in flight are no part of the record. The copy has to spawn its own, which the 20
  // steps of 0.1 seconds below give it time for.
  EXPECT_TRUE(copy->LiveParticles().empty());
  Advance(1.0f);
  // The comma makes both calls the loop body: the emitter steps first, then the clock moves on.
  for (int i = 0; i < 20; ++i) copy->Step(), FrameValuesWriter::AdvanceFrame(0.1f);
  EXPECT_FALSE(copy->LiveParticles().empty());
}

TEST_F(CopiesTest, InactiveEmittersAreNotExported) {
  LWScene snapshot;
  auto* emitter = New<ParticleEmitter>();
  // Export itself checks the active flag, so callers can export an emitter without asking first.
  emitter->SetActive(false);
  emitter->Export(snapshot);
  EXPECT_TRUE(snapshot.Particles().empty());
  emitter->SetActive(true);
  emitter->Export(snapshot);
  EXPECT_EQ(snapshot.Particles().size(), 1u);
}

TEST_F(CopiesTest, RecordsOfAnotherKindLeaveTheCopyAsConstructed) {
  // A dripper record where a fire, an emitter and a glow are expected: each
  // is a record of its own size, so read a stream long enough for them.
  DynMemStream out;
  // Filled with one byte value, so the tag each reader finds first belongs to none of the kinds.
  // The particle record's length is enough for each of the four readers.
  std::vector<uint8_t> junk(LWParticleEmitter::kRecordSize, 0x41);
  out.Write(junk.data(), static_cast<uint32_t>(junk.size()));
  auto in = AsReadable(out);
  auto* fire = New<LWFireEffect>();
  // A foreign record is not an error: Read returns true but takes nothing over. A false result is
  // kept for streams that are too short or damaged.
  ASSERT_TRUE(fire->Read(*in));
  EXPECT_EQ(fire->GetFrameCount(), 0);
  // Back to the start, so the next reader meets the same foreign tag and has the full length
  // before it.
  in->Seek(0);
  auto* emitter = New<LWParticleEmitter>();
  ASSERT_TRUE(emitter->Read(*in));
  // Five seconds of stepping spawn nothing, as the emitter still has the settings it was
  // constructed with.
  for (int i = 0; i < 5; ++i) emitter->Step(), FrameValuesWriter::AdvanceFrame(1.0f);
  EXPECT_TRUE(emitter->LiveParticles().empty());
  in->Seek(0);
  LWCorona corona;
  ASSERT_TRUE(corona.Read(*in));
  EXPECT_EQ(corona.GetTexture(), nullptr);
  in->Seek(0);
  WaterDripper dripper;
  ASSERT_TRUE(dripper.Read(*in));
  // -1 stands for no water and is the value a dripper is constructed with.
  EXPECT_EQ(dripper.waterIndex, -1);
}

TEST_F(CopiesTest, ShortRecordsAreRefused) {
  // Pairs the writer and the reader of one kind behind the same signatures, so one loop can cut
  // records of all six kinds.
  struct Case {
    const char* name;
    std::function<bool(DataStream&)> write;
    std::function<bool(DataStream&)> read;
  };
  Water live;
  FillGrid(live);
  // The flow and the water are filled from live objects so that their records carry data of
  // varying length. The other four kinds are written as constructed.
  auto* flowSource = New<LWWaterFlow>();
  std::unique_ptr<Mesh> mesh = Quad();
  WaterFlowMesh flow;
  flow.SetMesh(mesh.get(), 0.0f);
  flowSource->CopyFrom(0, flow, FlowWave(), FlowWave(), 1.0f, 40.0f);
  LWWater waterSource;
  waterSource.CopyFrom(live);
  // Stands for the waters written or read earlier. The grid has no ripple sources, so an empty
  // list is enough.
  std::vector<LWWater*> none;
  const std::vector<Case> cases = {
      {"fire", [&](DataStream& s) { return New<LWFireEffect>()->Write(s, Point3()); },
       [&](DataStream& s) { return New<LWFireEffect>()->Read(s); }},
      {"particles", [&](DataStream& s) { return New<LWParticleEmitter>()->Write(s, Point3()); },
       [&](DataStream& s) { return New<LWParticleEmitter>()->Read(s); }},
      {"corona", [&](DataStream& s) { return LWCorona().Write(s, Point3()); },
       [&](DataStream& s) { return LWCorona().Read(s); }},
      {"dripper", [&](DataStream& s) { return WaterDripper().Write(s); },
       [&](DataStream& s) { return WaterDripper().Read(s); }},
      {"water", [&](DataStream& s) { return waterSource.Write(s, none, Point3()); },
       [&](DataStream& s) { return LWWater().Read(s, none); }},
      {"flow", [&](DataStream& s) { return flowSource->Write(s, Point3()); },
       [&](DataStream& s) { return New<LWWaterFlow>()->Read(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynMemStream out;
    ASSERT_TRUE(c.write(out));
    // The whole record has to read first, or the refusals below could have a cause other than the
    // cut. The temporary stream lives until the end of the full expression, so passing it by
    // reference holds.
    ASSERT_TRUE(c.read(*AsReadable(out)));
    // One byte and four bytes cut into the last field, and half the size cuts into the middle of
    // the record.
    for (size_t cut : {size_t(1), size_t(4), out.Content().size() / 2}) {
      auto in = AsReadable(out, cut);
      EXPECT_FALSE(c.read(*in)) << "cut " << cut;
    }
  }
}

TEST_F(CopiesTest, GlowRecordAlwaysReadsTheFixedLookAndWidensTheTolerance) {
  auto* owner = New<LampPost>();
  // The post is passed as the owner, which is what makes Write work out the tolerance from a box.
  // The glow stands off centre, at x = 104 in a box from 90 to 110.
  Corona live(QStringLiteral("corona_garden_point.bmp"), Point3(104, 30, -40),
              Point3(0, -1, 0), 0.1f, 0.5f, 55.0f, 720.0f, Point3(1, 0.5f, 0.25f),
              owner->GetRef());
  LWCorona source;
  source.CopyFrom(live);
  DynMemStream out;
  ASSERT_TRUE(source.Write(out, offset));
  ASSERT_EQ(out.GetSize(), LWCorona::kRecordSize);
  LWCorona copy;
  ASSERT_TRUE(copy.Read(*AsReadable(out)));
  EXPECT_EQ(copy.GetPosition(), Point3(4, 30, 0));
  EXPECT_EQ(copy.GetColour(), Point3(1, 0.5f, 0.25f));
  EXPECT_FLOAT_EQ(copy.GetOuterAngle(), 0.5f);
  // Neither the 55 nor the 720 of the live glow comes back. Size, fade start, far distance and
  // greatest intensity have fixed values after reading, while position, colour and angle are kept.
  EXPECT_FLOAT_EQ(copy.GetSize(), 20.0f);
  EXPECT_FLOAT_EQ(copy.GetFadeStart(), 10.0f);
  EXPECT_FLOAT_EQ(copy.GetFarDistance(), 1000.0f);
  EXPECT_FLOAT_EQ(copy.GetMaxIntensity(), 0.2f);
  // The farthest corner of the post's box lies 14 and 10 away.
  EXPECT_FLOAT_EQ(copy.GetOcclusionTolerance(), 16.0f + 14.0f * 14.0f + 10.0f * 10.0f);
  // Without a scene owner the glow's own tolerance is written.
  LWCorona alone;
  // Set to a value that the box formula could not give, as that starts at 16.
  alone.SetOcclusionTolerance(3.0f);
  DynMemStream out2;
  ASSERT_TRUE(alone.Write(out2, Point3()));
  ASSERT_TRUE(copy.Read(*AsReadable(out2)));
  EXPECT_FLOAT_EQ(copy.GetOcclusionTolerance(), 3.0f);
}

TEST_F(CopiesTest, DripperFindsItsWaterCopyAndDisturbsAtItsInterval) {
  Water live;
  FillGrid(live);
  LWScene snapshot;
  Water other;
  snapshot.AddDripper(&other, 5, 0.2f, 0.5f);  // not copied: no dripper
  EXPECT_TRUE(snapshot.Drippers().empty());
  snapshot.AddWaterOf(live);
  // The second call returns the copy made by the first. Without that, drippers and ripple links to
  // the same water could end up at different copies.
  EXPECT_EQ(snapshot.AddWaterOf(live), snapshot.Waters()[0]);  // one copy per water
  snapshot.AddDripper(&live, 5, 0.2f, 0.5f);
  ASSERT_EQ(snapshot.Drippers().size(), 1u);
  WaterDripper& dripper = *snapshot.Drippers()[0];
  EXPECT_EQ(dripper.waterIndex, 0);

  DynMemStream out;
  ASSERT_TRUE(dripper.Write(out));
  WaterDripper copy;
  // The water travels as an index and not as a pointer, so the copy read here can work on the
  // first snapshot's list further down.
  ASSERT_TRUE(copy.Read(*AsReadable(out)));
  EXPECT_EQ(copy.cell, 5);
  EXPECT_FLOAT_EQ(copy.interval, 0.5f);

  // Twice a second: count the disturbances through the wave state.
  LWWater& water = *snapshot.Waters()[0];
  int drops = 0;
  // The time of the last drop is set to now, so the first drop falls due a full interval later and
  // not at the first update.
  copy.lastDropTime = GetElapsedTime();
  // Ten steps of 0.1 make one second. At an interval of 0.5 that gives a drop about halfway and
  // one at the end, so two.
  for (int i = 0; i < 10; ++i) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    const float before = copy.lastDropTime;
    copy.Update(snapshot.Waters());
    // Update returns nothing to count, but it stamps the time when it lets a drop fall, so a
    // changed stamp is one drop.
    if (copy.lastDropTime != before) ++drops;
  }
  EXPECT_EQ(drops, 2);
  // A drop pushes the surface down, so the wave at cell 5 has a negative speed.
  EXPECT_LT(water.Waves()[5].speed, 0.0f);
  // An index outside the list does nothing.
  copy.waterIndex = 7;
  copy.Update(snapshot.Waters());
}

TEST_F(CopiesTest, WaterRoundTripCarriesGridAlphaLinksAndLevel) {
  Water pond, stream;
  FillGrid(pond);
  FillGrid(stream);
  // The stream takes its ripples from the pond. This link between two waters is what the record
  // must carry without a pointer.
  stream.AddRippleSource(&pond, 6, 2.0f);
  std::vector<Point3> outline = {{0, 2, 0}, {0, 2, 20}, {30, 2, 20}};
  LWScene snapshot;
  // The pond is added and written before the stream, so that its place in the list is known when
  // the stream's link to it is read.
  LWWater* pondCopy = snapshot.AddWaterOf(pond);
  LWWater* streamCopy = snapshot.AddWaterOf(stream);
  DynMemStream out;
  ASSERT_TRUE(pondCopy->Write(out, snapshot.Waters(), offset));
  // Taken before the stream is written, because both records go into the same buffer.
  const uint32_t firstSize = out.GetSize();
  ASSERT_TRUE(streamCopy->Write(out, snapshot.Waters(), offset));
  // Without an outline the copy got the four corners of its box, became
  // reflective and took the ripple factor.
  EXPECT_EQ(pondCopy->Outline().size(), 4u);
  EXPECT_TRUE(pondCopy->Improved());
  EXPECT_GE(pondCopy->RippleStrength(), 0.01f);
  EXPECT_LE(pondCopy->RippleStrength(), 1.0f);
  // 128 fixed bytes, 4 outline points of 12, 12 vertices of 32 and 12 colours of 4: 128 + 48 + 384
  // + 48 = 608.
  EXPECT_EQ(firstSize, 128u + 4 * 12 + 12 * 32 + 12 * 4);

  auto in = AsReadable(out);
  std::vector<LWWater*> read;
  LWWater a, b;
  ASSERT_TRUE(a.Read(*in, read));
  // The first water must be in the list before the second is read, since the link is looked up
  // among the waters read so far.
  read.push_back(&a);
  ASSERT_TRUE(b.Read(*in, read));
  EXPECT_EQ(a.Columns(), 4);
  EXPECT_EQ(a.Rows(), 3);
  EXPECT_FLOAT_EQ(a.FlowSpeed(), 0.25f);
  EXPECT_FLOAT_EQ(a.DeferredKey(), 123.0f);
  EXPECT_FLOAT_EQ(a.Level(), 2.0f);
  EXPECT_FLOAT_EQ(a.NightGlow(), 1.5f);
  EXPECT_TRUE(a.Improved());
  // Vertex 5 was at (10, 2, 10), so it should now be at x = -90, z = 50.
  EXPECT_EQ(a.Vertices()->Items()[5].x, 10.0f - 100.0f);
  EXPECT_EQ(a.Vertices()->Items()[5].z, 10.0f + 40.0f);
  ASSERT_NE(a.Colours(), nullptr);
  EXPECT_EQ(a.Colours()->Items(), pond.Colours()->Items());
  ASSERT_EQ(b.RippleSources().size(), 1u);
  // The link leads to the water just read, not to the live pond or its first copy.
  EXPECT_EQ(b.RippleSources()[0].source, &a);
  EXPECT_EQ(b.RippleSources()[0].key, 6);
  EXPECT_EQ(a.Source(), nullptr);
}

TEST_F(CopiesTest, MaskedWaterCarriesItsMaskAsSixteenBitTexels) {
  Water pool;
  // One rectangle, 40 by 20, serves both as the only polygon and as the outline, so the record has
  // four outline points.
  std::vector<std::vector<Point3>> polygons = {
      {{0, 0, 0}, {0, 0, 20}, {40, 0, 20}, {40, 0, 0}}};
  pool.Setup(4, 4, 0.0f, true, &polygons, &polygons[0]);
  pool.UpdateBounds();
  ASSERT_NE(pool.MaskTexture(), nullptr);
  LWWater copy;
  copy.CopyFrom(pool);
  DynMemStream out;
  std::vector<LWWater*> list = {&copy};
  ASSERT_TRUE(copy.Write(out, list, Point3()));
  // The mask's size depends on how Setup laid it out, so it is taken from the record and not
  // assumed.
  const uint32_t maskWidth = U32At(out, 44), maskHeight = U32At(out, 48);
  ASSERT_GT(maskWidth * maskHeight, 0u);
  // Without the texels this is 128 + 48 + 512 = 688 bytes, plus two for each texel. A masked water
  // writes no vertex colours, which the null colours below confirm.
  EXPECT_EQ(out.GetSize(), 128u + 4 * 12 + 16 * 32 + maskWidth * maskHeight * 2);
  LWWater read;
  std::vector<LWWater*> none;
  ASSERT_TRUE(read.Read(*AsReadable(out), none));
  EXPECT_NE(read.MaskTexture(), nullptr);
  EXPECT_EQ(read.Colours(), nullptr);
  EXPECT_EQ(read.Material().RenderKind(), kWaterMaskKind);
  // (20, 10) is the middle of the rectangle and (-20, 10) lies 20 outside it, so the answers do
  // not depend on how the edge was drawn.
  EXPECT_TRUE(read.MaskCovers(20, 10));
  EXPECT_FALSE(read.MaskCovers(-20, 10));
}

TEST_F(CopiesTest, DamagedWaterAndSheetRecordsAreRefused) {
  Water live;
  FillGrid(live);
  LWWater source;
  source.CopyFrom(live);
  std::vector<LWWater*> none;
  DynMemStream out;
  ASSERT_TRUE(source.Write(out, none, Point3()));
  // Overwrites one 32-bit field of a record that is otherwise good, so each refusal comes from
  // that field.
  struct Patch {
    size_t offset;
    uint32_t value;
  };
  // Grids that are no grid, counts far past the bytes, a half mask.
  for (const Patch& p : std::vector<Patch>{{12, 1},
                                           {16, 0x7FFFFFFF},
                                           {56, 13},
                                           {52, 0x10000000},
                                           {60, 0x10000000},
                                           {44, 64},
                                           {44, 0x100000},
                                           {12, 0x80000000}}) {
    // Bytes 12 and 16 hold the two sides of the grid. The 13 put at byte 56 is just one more than
    // 4 x 3 = 12, so counts must match the grid and not merely fit the stream. The 64 at byte 44
    // gives a mask width while its height stays 0.
    SCOPED_TRACE(p.offset);
    std::vector<uint8_t> bytes = out.Content();
    // Lowest byte first, as in the record: 13 becomes 0D 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[p.offset + i] = static_cast<uint8_t>(p.value >> (8 * i));
    MemStream in;
    in.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    LWWater copy;
    EXPECT_FALSE(copy.Read(in, none));
  }

  // A sheet whose indices name vertices it does not have.
  LWWaterSheet sheet;
  DynMemStream sheetOut;
  ASSERT_TRUE(sheet.Write(sheetOut, Point3()));
  // One vertex and three indices, behind a header of seven fields, 28 bytes.
  uint32_t header[7] = {LWWaterSheet::kMagic, 100, 28, 1, 3, 0, 0};
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(header),
                             reinterpret_cast<uint8_t*>(header) + sizeof(header));
  // 36 bytes are one vertex of 32 and its colour of 4, and 6 bytes are three 16-bit indices, 70 in
  // all. The length is therefore right, and the index is the one thing wrong.
  bytes.resize(bytes.size() + 36 + 6, 0);
  // Byte 68 is the low half of the last index. With one vertex, 0 is the only index allowed.
  bytes[bytes.size() - 2] = 9;  // the third index: 9
  MemStream in;
  in.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
  EXPECT_FALSE(LWWaterSheet().Read(in));
}

TEST_F(CopiesTest, FlowRoundTripKeepsTheMeshTheWavesAndTheRestState) {
  std::unique_ptr<Mesh> mesh = Quad();
  WaterFlowMesh live;
  live.SetMesh(mesh.get(), WaterFlowMesh::kFountainOffset);
  // Each field has a value of its own, so waves that are swapped or read one field off would show.
  FlowWave w1{1, 2, 3, 0.4f}, w2{5, 6, 7, 0.8f};
  auto* source = New<LWWaterFlow>();
  source->CopyFrom(0, live, w1, w2, 0.5f, 40.0f);
  ASSERT_NE(source->GetMesh(), nullptr);
  // The copy needs a mesh of its own: writing or moving it must not touch the live one.
  EXPECT_NE(source->GetMesh(), mesh.get());
  DynMemStream out;
  ASSERT_TRUE(source->Write(out, offset));
  auto* copy = New<LWWaterFlow>();
  ASSERT_TRUE(copy->Read(*AsReadable(out)));
  EXPECT_EQ(copy->Kind(), 0);
  EXPECT_FLOAT_EQ(copy->Speed(), 0.5f);
  EXPECT_FLOAT_EQ(copy->Wave2().weight, 0.8f);
  // The 40 passed to CopyFrom comes back as 1 - 40 / 100 = 0.6.
  EXPECT_FLOAT_EQ(copy->Alpha(), 0.6f);
  ASSERT_NE(copy->GetMesh(), nullptr);
  EXPECT_EQ(copy->GetMesh()->VertexCount(), 4);
  EXPECT_EQ(copy->GetMesh()->Vertices()->Items()[3].x, 10.0f - 100.0f);
  ASSERT_NE(copy->GetMesh()->ColourStream(), nullptr);
  EXPECT_EQ(copy->GetMesh()->ColourStream()->Items()[2], 0xFF000003u);
  EXPECT_EQ(copy->GetMesh()->Material().RenderKind(), LWWaterFlow::kKind0Shader);
  ASSERT_NE(copy->Flow(), nullptr);
  // The rest positions must move with the vertices: corner 3 at (10, 10, 0) becomes (-90, 10, 40).
  // If they stayed behind, the waves would be worked out around the old place.
  EXPECT_EQ(copy->Flow()->RestPositions()[3], Point3(-90, 10, 40));
  EXPECT_FLOAT_EQ(copy->Flow()->GetBaseOffset(), WaterFlowMesh::kFountainOffset);
}

TEST_F(CopiesTest, SheetRoundTripKeepsColoursIndicesAndFlow) {
  LWWaterSheet source;
  // A sheet copied from nothing has no mesh; give it one through a copy of
  // a live sheet's fields.
  WaterSheet live(nullptr);
  source.CopyFrom(live);
  DynMemStream empty;
  ASSERT_TRUE(source.Write(empty, Point3()));
  // With no mesh there are no vertices, colours or indices behind the fixed part.
  EXPECT_EQ(empty.GetSize(), LWWaterSheet::kFixedSize);

  // A record written by hand: one triangle.
  uint32_t header[7] = {LWWaterSheet::kMagic, 100, 28, 3, 3, 0x3F000000u /*0.5*/, 0x80FF0000u};
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(header),
                             reinterpret_cast<uint8_t*>(header) + sizeof(header));
  Vertex v[3] = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 5, 0, 1, 0, 0, 1}, {5, 3, 0, 0, 1, 0, 1, 0}};
  // The order matters: vertices (3 x 32 = 96 bytes), then colours (12), then indices (6). With the
  // header the record is 142 bytes.
  bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(v), reinterpret_cast<uint8_t*>(v) + 96);
  uint32_t colours[3] = {1, 2, 3};
  bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(colours),
               reinterpret_cast<uint8_t*>(colours) + 12);
  uint16_t indices[3] = {0, 1, 2};
  bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(indices),
               reinterpret_cast<uint8_t*>(indices) + 6);
  MemStream in;
  in.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
  LWWaterSheet sheet;
  ASSERT_TRUE(sheet.Read(in));
  EXPECT_FLOAT_EQ(sheet.GetFlowRate(), 0.5f);
  EXPECT_EQ(sheet.RecordColour(), 0x80FF0000u);
  ASSERT_NE(sheet.GetMesh(), nullptr);
  // x and y come from the third vertex and z from the second, so the bounds must be built from all
  // the vertices read.
  EXPECT_EQ(sheet.GetBounds().max, Point3(5, 3, 5));
  // Written again, the same bytes come out.
  DynMemStream again;
  ASSERT_TRUE(sheet.Write(again, Point3()));
  // The offset is zero, so nothing moves and the bytes can be compared whole. A field that is read
  // but not written back would show here.
  EXPECT_EQ(again.Content(), bytes);
}

}  // namespace
