// Part animations: the .qva reader (fields, damaged files refused before
// anything is allocated for their counts, the default animation in place of
// a bad one, the fatal path when that is bad too), the registry, sampling
// at frame times against hand-computed poses, looping and the end of a
// clip, the controller's queue and cross-fades, and an actor's controller
// made through the actors' hooks.
#include "render/environment/anim.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "core/datastream.h"
#include "objects/general/actor.h"
#include "render/actorhooks.h"
#include "render/model.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "support/stubaccessorymodels.h"
#include "support/stubobjectscene.h"
#include "util/framevalues.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTolerance = 1e-4f;

// ---- A small .qva writer

struct KeyData {
  uint32_t ms = 0;
  Point3 position;
  Quaternion rotation;
};

struct TrackData {
  QByteArray name;
  std::vector<KeyData> keys;
  uint8_t mirror = 0;
};

void Put32(QByteArray& out, uint32_t v) {
  char bytes[4];
  qToLittleEndian(v, bytes);
  out.append(bytes, 4);
}

void PutFloat(QByteArray& out, float v) { Put32(out, std::bit_cast<uint32_t>(v)); }

QByteArray Qva(uint32_t durationMs, const std::vector<TrackData>& tracks,
               uint32_t version = Anim::kVersion) {
  QByteArray out;
  Put32(out, Anim::kMagic);
  Put32(out, version);
  Put32(out, durationMs);
  Put32(out, durationMs / 2);
  Put32(out, static_cast<uint32_t>(tracks.size()));
  for (const TrackData& track : tracks) {
    Put32(out, Anim::kTrackMagic);
    QByteArray name = track.name.left(255);
    name.append(QByteArray(256 - name.size(), '\0'));
    out.append(name);
    Put32(out, static_cast<uint32_t>(track.keys.size()));
    out.append(static_cast<char>(track.mirror));
    for (const KeyData& key : track.keys) {
      Put32(out, key.ms);
      PutFloat(out, key.position.x);
      PutFloat(out, key.position.y);
      PutFloat(out, key.position.z);
      PutFloat(out, key.rotation.x);
      PutFloat(out, key.rotation.y);
      PutFloat(out, key.rotation.z);
      PutFloat(out, key.rotation.w);
    }
  }
  return out;
}

void Set32(QByteArray& bytes, int offset, uint32_t v) {
  qToLittleEndian(v, bytes.data() + offset);
}

// A turn about +y (left-handed, as Matrix4::RotationY).
Quaternion TurnY(float radians) {
  return Quaternion{0.0f, std::sin(radians / 2), 0.0f, std::cos(radians / 2)};
}

// Element-wise comparison with a readable failure.
void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, const char* what) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual.m[i], expected.m[i], kTolerance) << what << " element " << i;
}

Matrix4 Pose(float turnY, const Point3& position) {
  Matrix4 m = Matrix4::RotationY(turnY);
  m.SetTranslation(position);
  return m;
}

// Files in the fake program folder, a registry of the test's own, the frame
// clock back at its start, and a model of three parts: root > Body > Wing.
class AnimTest : public testing::Test {
 protected:
  AnimTest() : model(QStringLiteral("data\\wildlife\\test\\bird.qvm")) {
    previousMgr_ = SetAnimMgr(&anims);
    FrameValuesWriter::Reset();
    Write("data/default/default.qva", Qva(1000, {{"default", {{0, {}, {}}}}}));
    model.MakeEmpty();
    body = new Part(QStringLiteral("Body"), &model);
    wing = new Part(QStringLiteral("Wing"), &model);
    body->AddChild(wing);
    model.RootPart()->AddChild(body);
  }
  ~AnimTest() override {
    SetAnimMgr(previousMgr_);
    FrameValuesWriter::Reset();
  }

  void Write(const QString& relative, const QByteArray& bytes) {
    const QString path = app.programFolder + relative;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Writes the file under data/anim/ and returns the animation of it.
  Anim* Make(const QString& name, const QByteArray& bytes) {
    Write(QStringLiteral("data/anim/") + name, bytes);
    return anims.GetAnim(QStringLiteral("data\\anim\\") + name);
  }

  bool Logged(const QString& text) const {
    for (const QString& line : app.logLines)
      if (line.contains(text)) return true;
    return false;
  }

  static void Advance(float seconds) { FrameValuesWriter::AdvanceFrame(seconds); }

  FakeApp app;
  AnimMgr anims;
  Model model;
  Part* body = nullptr;
  Part* wing = nullptr;

 private:
  AnimMgr* previousMgr_ = nullptr;
};

// Body moves from the origin to (10, 20, -4) and turns a quarter about y in
// the first second; Wing stays at (1, 0, 0), mirrored.
std::vector<TrackData> FlapTracks() {
  return {{"body", {{0, {0, 0, 0}, {}}, {1000, {10, 20, -4}, TurnY(kPi / 2)}}},
          {"WING", {{0, {1, 0, 0}, {}}}, 1}};
}

// A still pose: Body at the position, turned about y; Wing where it is.
QByteArray Still(const Point3& at, float turnY, uint32_t durationMs = 2000) {
  return Qva(durationMs, {{"Body", {{0, at, TurnY(turnY)}, {1000, at, TurnY(turnY)}}},
                          {"Wing", {{0, {}, {}}}}});
}

// ---- The quaternion helpers

TEST(QuaternionTest, MatchesTheMatrixRotationsAndSlerpsTheShortWay) {
  struct Case {
    const char* what;
    Quaternion q;
    Matrix4 expected;
  };
  const float s = std::sin(kPi / 6), c = std::cos(kPi / 6);
  const Case cases[] = {
      {"identity", Quaternion{}, Matrix4()},
      {"y third", Quaternion{0, s, 0, c}, Matrix4::RotationY(kPi / 3)},
      {"x third", Quaternion{s, 0, 0, c}, Matrix4::RotationX(kPi / 3)},
      {"z third", Quaternion{0, 0, s, c}, Matrix4::RotationZ(kPi / 3)},
  };
  for (const Case& test : cases)
    ExpectMatrixNear(MatrixFromQuaternion(test.q), test.expected, test.what);

  // Half way from no turn to a quarter turn is an eighth turn, also when
  // the end is given as its negation (the same rotation).
  const Quaternion quarter = TurnY(kPi / 2);
  const Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  for (const Quaternion& end : {quarter, negated}) {
    const Quaternion half = SlerpQuaternion(Quaternion{}, end, 0.5f);
    ExpectMatrixNear(MatrixFromQuaternion(half), Matrix4::RotationY(kPi / 4), "slerp half");
    const Quaternion whole = SlerpQuaternion(Quaternion{}, end, 1.0f);
    ExpectMatrixNear(MatrixFromQuaternion(whole), Matrix4::RotationY(kPi / 2), "slerp end");
  }
  // Nearly equal rotations blend without dividing by a vanishing sine.
  const Quaternion tiny = TurnY(1e-4f);
  const Quaternion mid = SlerpQuaternion(Quaternion{}, tiny, 0.5f);
  EXPECT_TRUE(std::isfinite(mid.w));
  EXPECT_NEAR(mid.y, tiny.y / 2, 1e-6f);
}

// ---- The reader

TEST_F(AnimTest, ReadsEveryField) {
  // "Flügel" in the 8-bit code page of model files.
  QByteArray wingName("Fl\xFCgel");
  Anim* anim = Make("read.qva",
                    Qva(2500, {{"body", {{0, {1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.9f}},
                                         {1500, {4, 5, 6}, {}}}},
                               {wingName, {}, 7}}));
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->IsLoaded());
  EXPECT_FLOAT_EQ(anim->GetDuration(), 2.5f);
  EXPECT_FLOAT_EQ(anim->GetSecondTime(), 1.25f);
  ASSERT_EQ(anim->Tracks().size(), 2u);
  const AnimTrack& first = anim->Tracks()[0];
  EXPECT_EQ(first.partName, u"body");
  EXPECT_FALSE(first.mirror);
  ASSERT_EQ(first.keys.size(), 2u);
  EXPECT_EQ(first.keys[0].position, Point3(1, 2, 3));
  EXPECT_FLOAT_EQ(first.keys[0].rotation.y, 0.2f);
  EXPECT_FLOAT_EQ(first.keys[0].rotation.w, 0.9f);
  EXPECT_FLOAT_EQ(first.keys[1].time, 1.5f);
  EXPECT_EQ(first.keys[1].position, Point3(4, 5, 6));
  EXPECT_EQ(anim->Tracks()[1].partName, QString::fromUtf8("Fl\u00fcgel"));
  EXPECT_TRUE(anim->Tracks()[1].mirror);
  EXPECT_TRUE(anim->Tracks()[1].keys.empty());
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

// Damaged and foreign files are refused (before any count is trusted) and
// the default animation takes their place, with the reason in the log.
TEST_F(AnimTest, RefusesDamagedFilesForTheDefault) {
  const QByteArray good = Qva(1000, FlapTracks());
  const int track0 = static_cast<int>(Anim::kHeaderSize);
  struct Case {
    const char* what;
    std::function<QByteArray()> bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"empty file", [] { return QByteArray(); }, "is not a valid animation"},
      {"truncated header", [&] { return good.left(12); }, "is not a valid animation"},
      {"foreign magic",
       [&] {
         QByteArray b = good;
         Set32(b, 0, 0x12345678);
         return b;
       },
       "is not a valid animation"},
      {"old version", [] { return Qva(1000, FlapTracks(), 100); },
       "old version number (expected=101, actual=100)"},
      {"track count larger than the file",
       [&] {
         QByteArray b = good;
         Set32(b, 16, 0xFFFFFFFF);
         return b;
       },
       "is not a valid animation"},
      {"track header cut short", [&] { return good.left(track0 + 100); },
       "is not a valid animation"},
      {"track magic",
       [&] {
         QByteArray b = good;
         Set32(b, track0, 0);
         return b;
       },
       "is not a valid animation"},
      {"key count overflow",
       [&] {
         QByteArray b = good;
         Set32(b, track0 + 260, 0xFFFFFFFF);
         return b;
       },
       "is not a valid animation"},
      {"key count past the end",
       [&] {
         QByteArray b = good;
         Set32(b, track0 + 260, 3);
         return b.left(track0 + 265 + 2 * 32 + 10);
       },
       "is not a valid animation"},
      {"last key cut short", [&] { return good.chopped(5); }, "is not a valid animation"},
      {"name without its 0",
       [&] {
         QByteArray b = good;
         for (int i = 0; i < 256; ++i) b[track0 + 4 + i] = 'x';
         return b;
       },
       "is not a valid animation"},
  };
  int n = 0;
  for (const Case& test : cases) {
    app.logLines.clear();
    const QString name = QStringLiteral("damaged%1.qva").arg(n++);
    Anim* anim = Make(name, test.bytes());
    ASSERT_NE(anim, nullptr) << test.what;
    ASSERT_EQ(anim->Tracks().size(), 1u) << test.what;
    EXPECT_EQ(anim->Tracks()[0].partName, u"default") << test.what;
    EXPECT_FLOAT_EQ(anim->GetDuration(), 1.0f) << test.what;
    EXPECT_TRUE(Logged(QString::fromLatin1(test.logged))) << test.what;
    EXPECT_TRUE(Logged(QStringLiteral("Animation data\\anim\\%1 not found, loading "
                                      "data\\default\\default.qva")
                           .arg(name)))
        << test.what;
  }
  // A missing file too.
  Anim* missing = anims.GetAnim(QStringLiteral("data\\anim\\nothing.qva"));
  ASSERT_EQ(missing->Tracks().size(), 1u);
  EXPECT_EQ(missing->Tracks()[0].partName, u"default");
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

// The reader on its own leaves a refused stream without tracks when the
// count itself was refused, whatever the count claimed.
TEST_F(AnimTest, ParseRefusesHugeCountsWithoutAllocating) {
  QByteArray bytes = Qva(1000, FlapTracks());
  Set32(bytes, 16, 0x7FFFFFFF);
  MemStream stream;
  ASSERT_TRUE(stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                               kTextBinary));
  Anim anim(QStringLiteral("data\\anim\\huge.qva"));
  EXPECT_FALSE(anim.Parse(stream));
  EXPECT_TRUE(anim.Tracks().empty());
  EXPECT_FALSE(anim.IsLoaded());
}

// Without a readable default the program takes the fatal path; where that
// returns (while a report is under way) the animation is empty and plays
// on no model.
TEST_F(AnimTest, BadDefaultIsFatal) {
  Write("data/default/default.qva", QByteArray("not an animation"));
  Anim* anim = Make("broken.qva", QByteArray("nor this"));
  ASSERT_EQ(app.fatalErrors.size(), 1);
  EXPECT_EQ(app.fatalErrors[0], u"Error opening data\\default\\default.qva");
  EXPECT_TRUE(anim->Tracks().empty());
  EXPECT_TRUE(anim->IsLoaded());
  AnimCtrl ctrl(model);
  ctrl.Play(anim, true, 0.0f);
  EXPECT_EQ(ctrl.Current(), nullptr);
}

// One animation per path, whatever the case; an unloaded one stays
// registered and reads its file again at its next use.
TEST_F(AnimTest, RegistryKeepsOnePerPathAndReloads) {
  Anim* anim = Make("flap.qva", Qva(1000, FlapTracks()));
  EXPECT_EQ(anims.GetAnim(QStringLiteral("DATA\\Anim\\FLAP.QVA")), anim);
  EXPECT_FALSE(anim->Unload());
  EXPECT_FALSE(anim->IsLoaded());
  EXPECT_TRUE(anim->Tracks().empty());
  anim->Use();
  EXPECT_EQ(anim->Tracks().size(), 2u);
  EXPECT_EQ(anims.Count(), 1);
}

// ---- Sampling and the controller

// Playback at frame times: positions linear, rotations slerped between
// keys; past the last key the last pose holds; a clip that does not loop
// ends at its duration and leaves its last pose; a mirrored track negates
// its part's rotation.
TEST_F(AnimTest, SamplesAtFrameTimes) {
  Anim* flap = Make("flap.qva", Qva(2000, FlapTracks()));
  AnimCtrl ctrl(model);
  ctrl.Play(flap, false, 0.0f);
  ASSERT_NE(ctrl.Current(), nullptr);
  // The first pose shows at once.
  ExpectMatrixNear(body->GetMatrix(), Matrix4(), "start");
  Matrix4 mirrored = Matrix4::Scaling(-1, -1, -1);
  mirrored.SetTranslation({1, 0, 0});
  ExpectMatrixNear(wing->GetMatrix(), mirrored, "mirrored wing");

  struct Step {
    float advance;
    Matrix4 body;
    bool playing;
  };
  const Step steps[] = {
      {0.25f, Pose(kPi / 8, {2.5f, 5, -1}), true},
      {0.5f, Pose(3 * kPi / 8, {7.5f, 15, -3}), true},
      {0.75f, Pose(kPi / 2, {10, 20, -4}), true},   // 1.5 s: past the last key
      {0.6f, Pose(kPi / 2, {10, 20, -4}), false},   // 2.1 s: ended
  };
  float at = 0;
  for (const Step& step : steps) {
    Advance(step.advance);
    at += step.advance;
    EXPECT_EQ(ctrl.Update(), step.playing) << at;
    ExpectMatrixNear(body->GetMatrix(), step.body, "body");
  }
  EXPECT_EQ(ctrl.Current(), nullptr);
  EXPECT_FALSE(ctrl.Update());
  EXPECT_EQ(ctrl.GetRemainingTime(), 0.0f);
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 2, {10, 20, -4}), "held");
}

// A looping clip of 2 s sampled at 5 s elapsed uses 1 s, and wraps back to
// its first segment after passing the last key.
TEST_F(AnimTest, LoopsWithinItsDuration) {
  Anim* flap = Make("flap.qva", Qva(2000, FlapTracks()));
  AnimCtrl ctrl(model);
  ctrl.Play(flap, true, 0.0f);
  EXPECT_EQ(ctrl.GetRemainingTime(), AnimCtrl::kLoopingRemaining);
  Advance(1.5f);
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 2, {10, 20, -4}), "1.5 s");
  Advance(0.75f);  // 2.25 s: 0.25 s into the second round
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 8, {2.5f, 5, -1}), "2.25 s");
  Advance(2.75f);  // 5 s
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 2, {10, 20, -4}), "5 s");
}

// A looping clip of no length holds its first key instead of sampling at
// a time that is not a number.
TEST_F(AnimTest, LoopingClipWithoutLengthHoldsItsStart) {
  Anim* flat = Make("flat.qva", Qva(0, FlapTracks()));
  AnimCtrl ctrl(model);
  ctrl.Play(flat, true, 0.0f);
  Advance(0.5f);
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Matrix4(), "held start");
}

// A track without keys leaves its part where it stands; a track whose
// first key comes late holds that key's pose until then.
TEST_F(AnimTest, SparseTracksHoldWhatTheyHave) {
  Anim* sparse = Make(
      "sparse.qva",
      Qva(2000, {{"body", {{500, {4, 0, 0}, {}}, {1500, {8, 0, 0}, {}}}}, {"wing", {}}}));
  const Matrix4 wingAt = Matrix4::Translation(0, 3, 0);
  wing->SetMatrix(wingAt);
  AnimCtrl ctrl(model);
  ctrl.Play(sparse, false, 0.0f);
  ExpectMatrixNear(body->GetMatrix(), Matrix4::Translation(4, 0, 0), "before the first key");
  Advance(1.0f);
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Matrix4::Translation(6, 0, 0), "between the keys");
  ExpectMatrixNear(wing->GetMatrix(), wingAt, "keyless");
}

// Cross-fade: the blend lasts no longer than what is left of the current
// clip; half way the pose is half of each; then the queued clip is the
// current one.
TEST_F(AnimTest, CrossFadesIntoTheQueuedClip) {
  Anim* from = Make("from.qva", Still({0, 0, 0}, 0));
  Anim* to = Make("to.qva", Still({10, 0, 0}, kPi / 2));
  AnimCtrl ctrl(model);
  ctrl.Play(from, false, 0.0f);
  Advance(1.8f);
  ctrl.Update();
  ctrl.Play(to, true, 0.5f);
  ASSERT_NE(ctrl.Queued(), nullptr);
  EXPECT_NEAR(ctrl.GetBlendDuration(), 0.2f, kTolerance);
  EXPECT_TRUE(ctrl.IsPlaying(from));
  EXPECT_TRUE(ctrl.IsPlaying(to));
  EXPECT_EQ(ctrl.GetRemainingTime(), AnimCtrl::kLoopingRemaining);  // the queued one's

  Advance(0.1f);
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 4, {5, 0, 0}), "half way");
  EXPECT_NE(ctrl.Queued(), nullptr);

  Advance(0.15f);
  EXPECT_TRUE(ctrl.Update());
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 2, {10, 0, 0}), "blend done");
  EXPECT_EQ(ctrl.Queued(), nullptr);
  ASSERT_NE(ctrl.Current(), nullptr);
  EXPECT_EQ(ctrl.Current()->GetAnim(), to);
  EXPECT_FALSE(ctrl.IsPlaying(from));
}

// Replacement without a blend: a blend of 0 (or below 0.00001 s, or one
// that is not a number) promotes the queued clip and then fades into the
// new one over no time, which completes at the next update; clips with
// another track count replace the current one at once.
TEST_F(AnimTest, ReplacesAtOnceWithoutBlend) {
  Anim* first = Make("first.qva", Still({1, 0, 0}, 0));
  Anim* second = Make("second.qva", Still({2, 0, 0}, 0));
  Anim* third = Make("third.qva", Still({3, 0, 0}, 0));
  Anim* single = Make("single.qva", Qva(1000, {{"body", {{0, {7, 0, 0}, {}}}}}));

  for (float blend : {0.0f, 0.000001f, -1.0f, std::nanf("")}) {
    AnimCtrl ctrl(model);
    ctrl.Play(first, true, 0.0f);
    ctrl.Play(second, true, 0.5f);
    ASSERT_NE(ctrl.Queued(), nullptr) << blend;
    ctrl.Play(third, true, blend);
    EXPECT_EQ(ctrl.Current()->GetAnim(), second) << blend;
    EXPECT_EQ(ctrl.Queued()->GetAnim(), third) << blend;
    EXPECT_EQ(ctrl.GetBlendDuration(), 0.0f) << blend;
    EXPECT_FALSE(ctrl.IsPlaying(first)) << blend;
    Advance(0.05f);
    EXPECT_TRUE(ctrl.Update());
    EXPECT_EQ(ctrl.Current()->GetAnim(), third) << blend;
    EXPECT_EQ(ctrl.Queued(), nullptr) << blend;
    EXPECT_NEAR(body->GetMatrix().m[12], 3.0f, kTolerance) << blend;
  }

  AnimCtrl ctrl(model);
  ctrl.Play(first, true, 0.0f);
  ctrl.Play(single, true, 0.5f);
  EXPECT_EQ(ctrl.Current()->GetAnim(), single);
  EXPECT_EQ(ctrl.Queued(), nullptr);
  EXPECT_NEAR(body->GetMatrix().m[12], 7.0f, kTolerance);
}

// A clip naming a part the model lacks is not played: logged, and the
// controller goes on as it was. Names compare without regard to case.
TEST_F(AnimTest, ClipThatDoesNotFitLeavesTheControllerAlone) {
  Anim* fits = Make("Fits.qva", Qva(1000, FlapTracks()));
  Anim* tail = Make("tail.qva", Qva(1000, {{"tail", {{0, {}, {}}}}}));
  AnimCtrl ctrl(model);
  ctrl.Play(fits, true, 0.0f);
  ctrl.Play(tail, true, 0.5f);
  EXPECT_TRUE(Logged(QStringLiteral("Error: Animation data\\anim\\tail.qva is not compatible "
                                    "with model data\\wildlife\\test\\bird.qvm")));
  EXPECT_EQ(ctrl.Current()->GetAnim(), fits);
  EXPECT_EQ(ctrl.Queued(), nullptr);
  EXPECT_TRUE(ctrl.IsPlaying(QStringLiteral("DATA\\ANIM\\fits.QVA")));
  EXPECT_FALSE(ctrl.IsPlaying(tail));
  EXPECT_FALSE(ctrl.IsPlaying(static_cast<const Anim*>(nullptr)));
  ctrl.Play(nullptr, true, 0.0f);
  EXPECT_EQ(ctrl.Current()->GetAnim(), fits);
}

// Stop ends both clips and leaves the model's pose; the time left counts
// down for a clip that does not loop.
TEST_F(AnimTest, StopKeepsTheLastPose) {
  Anim* flap = Make("flap.qva", Qva(2000, FlapTracks()));
  AnimCtrl ctrl(model);
  ctrl.Play(flap, false, 0.0f);
  Advance(0.5f);
  ctrl.Update();
  EXPECT_NEAR(ctrl.GetRemainingTime(), 1.5f, kTolerance);
  ctrl.Stop();
  EXPECT_EQ(ctrl.Current(), nullptr);
  EXPECT_FALSE(ctrl.Update());
  EXPECT_EQ(ctrl.GetRemainingTime(), 0.0f);
  ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 4, {5, 10, -2}), "kept");
}

// ---- Actors

// The model cache hands out the test's model.
class OneModel : public StubAccessoryModels {
 public:
  explicit OneModel(Model& model) : model_(model) {}
  Model* TakeModel(const QString&, bool) override { return &model_; }

 private:
  Model& model_;
};

// With the hooks and the actors' animations registered, an actor's model
// gets a controller that its update advances, driven by animation paths.
TEST_F(AnimTest, ActorsAnimateThroughTheirController) {
  Make("flap.qva", Qva(2000, FlapTracks()));
  StubObjectScene scene;
  OneModel models(model);
  RegisterActorHooks();
  RegisterActorAnimations();
  {
    Actor actor(1, 1);
    actor.SetModel(QStringLiteral("data\\wildlife\\test\\bird.qvm"));
    AnimCtrl* ctrl = GetAnimCtrl(actor);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->GetModel(), &model);
    EXPECT_TRUE(model.HasFlag(Model::kSecondPass));
    ActorAnimation* animation = actor.GetAnimation();
    animation->Play(QStringLiteral("data\\anim\\flap.qva"), false, 0.0f);
    EXPECT_TRUE(animation->IsPlaying(QStringLiteral("data\\anim\\FLAP.qva")));
    Advance(0.5f);
    actor.Update();
    ExpectMatrixNear(body->GetMatrix(), Pose(kPi / 4, {5, 10, -2}), "actor");
    EXPECT_NEAR(animation->GetRemainingTime(), 1.5f, kTolerance);
    animation->Stop();
    EXPECT_FALSE(animation->Update());
  }
  RemoveActorAnimations();
  {
    Actor still(2, 2);
    still.SetModel(QStringLiteral("data\\wildlife\\test\\bird.qvm"));
    EXPECT_EQ(still.GetAnimation(), nullptr);
    EXPECT_EQ(GetAnimCtrl(still), nullptr);
  }
  UnregisterActorHooks();
}

}  // namespace
