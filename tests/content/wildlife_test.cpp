// The wildlife content: every model and animation the walkthrough's birds,
// butterflies and koi load is made; the animations read back through the
// player's reader, name parts their models have, keep the parts on their
// joints, loop without a jump, and share one track order per family (so
// cross-fades blend like parts); the models have life sizes and face the
// way their creatures move; and the poses look as they should (feet on the
// perch, wings folded or spread, the tail swaying both ways).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/wildlife.h"
#include "content/wildlife_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "render/environment/anim.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

// Stems of the file names: "jay" yields jay.qvm, jay_fly.qva and jay_glide.qva. The order is tied
// to kBirdScales below, since the size test reads both arrays with one index, so an entry added
// here needs its scale at the same position.
const char* const kBirds[] = {"jay", "robin", "sparrow"};
// Inches per model unit for the bird at the same index of kBirds. A robin 200 units long measures
// 200 * 0.05 = 10 inches.
const float kBirdScales[] = {0.06f, 0.05f, 0.04f};
const char* const kButterflies[] = {"charaxes", "ideopsis", "loxolomia",
                                    "monarch",  "morpho",   "tiger"};
const char* const kFish[] = {"fish_gold",  "fish_hi",     "fish_ki",    "fish_kohaku",
                             "fish_shiro", "fish_tashio", "fish_tancho"};

// The path helpers give paths relative to the fixture's temporary folder. ReadModel and ReadAnim
// join them to that folder and also use them as the name of the object they create.
QString Bird(const QString& file) { return QStringLiteral("wildlife/bird/") + file; }
QString Butterfly(const QString& file) { return QStringLiteral("wildlife/butterfly/") + file; }
QString Fish(const QString& file) { return QStringLiteral("wildlife/fish/") + file; }

// Bounds of a part in the space that parentWorld leads to. Whole models are measured from their
// root with null; a part deep in the tree needs its parent's current world matrix, or its box
// would miss the pose of the joints above it.
BoundingBox BoundsOf(Part& part, const Matrix4* parentWorld) {
  BoundingBox box;
  part.AccumulateBounds(box, true, parentWorld);
  return box;
}

// The size along each axis; the Length() of the result is the box's diagonal.
Point3 Extent(const BoundingBox& box) { return box.max - box.min; }

// True when no face of inner passes the matching face of outer by more than slack. Touching faces
// count as inside: with slack 0.01 and outer.max.x at 5, inner.max.x may be up to 5.01.
bool Inside(const BoundingBox& inner, const BoundingBox& outer, float slack) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.min.z >= outer.min.z - slack && inner.max.x <= outer.max.x + slack &&
         inner.max.y <= outer.max.y + slack && inner.max.z <= outer.max.z + slack;
}

// Each test gets its own freshly generated wildlife folder and runs with a NullDevice installed.
// The readers return a new object per call, so a test may pose or hide parts without changing what
// a later read returns.
class WildlifeContentTest : public testing::Test {
 protected:
  void SetUp() override {
    // This comes before the first assertion because TearDown runs even when SetUp stops early, and
    // it then needs previous_ to hold the real earlier device.
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    GenerateWildlife(out);
    // A failed write is reported but doesn't stop the setup, so the test body still runs and shows
    // which of its files are affected.
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  // device_ is a member and dies with the fixture, so the earlier device has to be back in place
  // before that.
  void TearDown() override { SetDevice(previous_); }

  // Returns null for a missing or empty file and for one the model reader rejects, so callers
  // assert on the result before using it. The caller owns the model.
  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(folder_.path() + u'/' + relative);
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  // Read with the player's own reader.
  static std::unique_ptr<Anim> ParseAnim(const QString& name, const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    auto anim = std::make_unique<Anim>(name);
    // Declared after the bytes it reads, so the stream is destroyed first and never outlives them.
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!anim->Parse(in)) return nullptr;
    return anim;
  }
  std::unique_ptr<Anim> ReadAnim(const QString& relative) {
    return ParseAnim(relative, ReadAll(folder_.path() + u'/' + relative));
  }

  // Members are built in this order and destroyed in reverse, so the application object exists
  // before the device, the texture services and the folder, and outlives them all.
  FakeApp app_;
  NullDevice device_;
  NameOnlyRenderServices textures_;
  QTemporaryDir folder_;

 private:
  // Whatever SetDevice returned in SetUp, null included; TearDown hands it back unchanged.
  Device* previous_ = nullptr;
};

// Puts every track's key into its part's matrix, as the player does.
void ApplyKey(Model& model, const Anim& anim, size_t key) {
  // Parts without a track keep the matrix they had, so applying a second clip to the same model
  // gives a clean pose only if both clips name the same parts. The assertion below leaves just
  // this function; the caller carries on with a partly posed model.
  for (const AnimTrack& track : anim.Tracks()) {
    Part* part = model.FindPart(track.partName);
    ASSERT_NE(part, nullptr);
    // A key past the end means the last one: with 5 keys, key 100000 becomes index 4. Tracks of
    // different lengths can therefore be stepped with one counter. The track must hold at least
    // one key, because size() - 1 wraps round on an empty one.
    const AnimKey& k = track.keys[std::min(key, track.keys.size() - 1)];
    Matrix4 matrix = MatrixFromQuaternion(k.rotation);
    // Elements 12 to 14 are the translation. The key's position replaces the part's offset from
    // its parent and isn't added to it, so a key has to repeat the joint's own offset to keep the
    // part attached.
    matrix.m[12] = k.position.x;
    matrix.m[13] = k.position.y;
    matrix.m[14] = k.position.z;
    part->SetMatrix(matrix);
  }
}

// ---- Files.

TEST_F(WildlifeContentTest, EveryFileTheCreaturesLoadIsMade) {
  // The list grows to 39 files, 17 of them models. The default animation is the one entry outside
  // the wildlife folders.
  QStringList files = {QStringLiteral("default/default.qva"), Fish(QStringLiteral("fish_food.qvm"))};
  for (const char* kind : kBirds) {
    const QString name = QString::fromLatin1(kind);
    files << Bird(name + QStringLiteral(".qvm")) << Bird(name + QStringLiteral("_fly.qva"))
          << Bird(name + QStringLiteral("_glide.qva"));
  }
  for (int i = 0; i <= 5; ++i) files << Bird(QStringLiteral("bird_idle%1.qva").arg(i));
  for (const char* file : {"bird_takeoff.qva", "bird_prepland.qva", "bird_land.qva"})
    files << Bird(QString::fromLatin1(file));
  for (const char* kind : kButterflies) files << Butterfly(QString::fromLatin1(kind) + ".qvm");
  files << Butterfly(QStringLiteral("butterfly_flying.qva"))
        << Butterfly(QStringLiteral("butterfly_idle.qva"));
  for (const char* kind : kFish) files << Fish(QString::fromLatin1(kind) + ".qvm");
  for (const char* file : {"fish_idle.qva", "fish_swim_slow.qva", "fish_swim_fast.qva",
                           "fish_eat.qva"})
    files << Fish(QString::fromLatin1(file));
  for (const QString& file : files)
    EXPECT_FALSE(ReadAll(folder_.path() + u'/' + file).isEmpty()) << file.toStdString();

  // Every picture a model names is made beside it.
  for (const QString& file : files) {
    // Only models name pictures, so the animations are passed over here.
    if (!file.endsWith(QLatin1String(".qvm"))) continue;
    std::unique_ptr<Model> model = ReadModel(file);
    ASSERT_NE(model, nullptr) << file.toStdString();
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    ASSERT_FALSE(meshes.empty()) << file.toStdString();
    for (const Mesh* mesh : meshes) {
      const QString texture = mesh->Material().TextureName();
      // Only names under the data folder are looked up; a mesh with any other texture name, or
      // none, is skipped.
      if (!texture.startsWith(QLatin1String("data\\"), Qt::CaseInsensitive)) continue;
      // Drops the five characters of the "data\" prefix and turns the separators round, so
      // data\wildlife\bird\a.tga becomes wildlife/bird/a.tga, relative to the generated folder.
      const QString relative = texture.mid(5).replace(u'\\', u'/');
      EXPECT_FALSE(ReadAll(folder_.path() + u'/' + relative).isEmpty())
          << file.toStdString() << " names " << texture.toStdString();
    }
  }
}

// ---- Animations.

TEST_F(WildlifeContentTest, AnimationsReadBackAndFitTheirModels) {
  // One animation together with the models that must be able to play it.
  struct Case {
    QString anim;
    QStringList models;
    // The family whose animations cross-fade into each other.
    const char* family;
    // Set for clips whose last key must match their first; the other clips may end in a different
    // pose from the one they start in.
    bool looping;
  };
  QStringList birds, butterflies, fish;
  for (const char* kind : kBirds) birds << Bird(QString::fromLatin1(kind) + ".qvm");
  for (const char* kind : kButterflies) butterflies << Butterfly(QString::fromLatin1(kind) + ".qvm");
  for (const char* kind : kFish) fish << Fish(QString::fromLatin1(kind) + ".qvm");
  std::vector<Case> cases;
  for (int i = 0; i <= 5; ++i)
    cases.push_back({Bird(QStringLiteral("bird_idle%1.qva").arg(i)), birds, "bird", false});
  cases.push_back({Bird(QStringLiteral("bird_takeoff.qva")), birds, "bird", false});
  cases.push_back({Bird(QStringLiteral("bird_prepland.qva")), birds, "bird", true});
  cases.push_back({Bird(QStringLiteral("bird_land.qva")), birds, "bird", false});
  for (const char* kind : kBirds) {
    const QString name = QString::fromLatin1(kind);
    // The fly and glide clips belong to one kind and are checked against that bird alone, while
    // the clips above are checked against all three. They still count as "bird", so their track
    // order must match the shared clips.
    const QStringList own = {Bird(name + QStringLiteral(".qvm"))};
    cases.push_back({Bird(name + QStringLiteral("_fly.qva")), own, "bird", true});
    cases.push_back({Bird(name + QStringLiteral("_glide.qva")), own, "bird", true});
  }
  cases.push_back({Butterfly(QStringLiteral("butterfly_flying.qva")), butterflies, "butterfly", true});
  cases.push_back({Butterfly(QStringLiteral("butterfly_idle.qva")), butterflies, "butterfly", true});
  for (const char* file : {"fish_idle.qva", "fish_swim_slow.qva", "fish_swim_fast.qva"})
    cases.push_back({Fish(QString::fromLatin1(file)), fish, "fish", true});
  cases.push_back({Fish(QStringLiteral("fish_eat.qva")), fish, "fish", false});

  // The reference track order of each family, taken from the first of its cases to be read.
  std::map<std::string, QStringList> familyTracks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anim.toStdString());
    std::unique_ptr<Anim> anim = ReadAnim(c.anim);
    ASSERT_NE(anim, nullptr);
    ASSERT_GT(anim->GetDuration(), 0.0f);
    ASSERT_FALSE(anim->Tracks().empty());

    QStringList names;
    for (const AnimTrack& track : anim->Tracks()) {
      SCOPED_TRACE(track.partName.toStdString());
      names << track.partName;
      // Two keys are the least that can span time, and the front() and back() calls below need a
      // key to exist.
      ASSERT_GE(track.keys.size(), 2u);
      EXPECT_EQ(track.keys.front().time, 0.0f);
      // Strictly rising: two keys at the same time would leave no interval to blend across.
      for (size_t k = 1; k < track.keys.size(); ++k)
        ASSERT_GT(track.keys[k].time, track.keys[k - 1].time) << "key " << k;
      EXPECT_LE(track.keys.back().time, anim->GetDuration() + 1e-6f);
      for (const AnimKey& key : track.keys) {
        const Quaternion& q = key.rotation;
        // Only a quaternion of unit length is a pure rotation.
        ASSERT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 1e-3f);
      }
      if (c.looping) {
        // The loop's end is its start: no jump when it wraps.
        const AnimKey& first = track.keys.front();
        const AnimKey& last = track.keys.back();
        EXPECT_NEAR((last.position - first.position).Length(), 0.0f, 1e-3f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored: (0, 0.6, 0, 0.8) against (0, -0.6, 0, -0.8) gives -1, which passes. The
        // tolerance of 1e-4 lets the two ends differ by about 1.6 degrees.
        const float dot = first.rotation.x * last.rotation.x + first.rotation.y * last.rotation.y +
                          first.rotation.z * last.rotation.z + first.rotation.w * last.rotation.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
      }
    }
    QStringList& family = familyTracks[c.family];
    // The first clip of a family fills the entry and so matches itself; later ones are compared
    // with it. The names can't be empty here, as a clip without tracks has already ended the test.
    if (family.isEmpty()) family = names;
    EXPECT_EQ(names, family) << "tracks in another order than the family's";

    for (const QString& file : c.models) {
      SCOPED_TRACE(file.toStdString());
      std::unique_ptr<Model> model = ReadModel(file);
      ASSERT_NE(model, nullptr);
      // The model's diagonal as read, before any key is applied. It makes the joint tolerance
      // relative, so one limit serves birds of hundreds of units and butterflies of a few.
      const float size = Extent(BoundsOf(*model->RootPart(), nullptr)).Length();
      for (const AnimTrack& track : anim->Tracks()) {
        Part* part = model->FindPart(track.partName);
        ASSERT_NE(part, nullptr) << track.partName.toStdString();
        // A track on the root would overwrite the matrix that places the whole creature.
        ASSERT_NE(part, model->RootPart()) << "the root is the creature's place, not a joint";
        // Keys hold the part on the joint it hangs from (a key at the
        // parent's origin would tear the part off).
        const Point3 joint = part->GetMatrix().GetTranslation();
        // Each key may stray from the joint by a tenth of the diagonal: 20 units on a model with a
        // diagonal of 200.
        for (const AnimKey& key : track.keys)
          ASSERT_LT((key.position - joint).Length(), 0.1f * size) << track.partName.toStdString();
      }
    }
  }
}

TEST_F(WildlifeContentTest, DefaultAnimationMovesNothing) {
  std::unique_ptr<Anim> fallback = ReadAnim(QStringLiteral("default/default.qva"));
  ASSERT_NE(fallback, nullptr);
  // A clip with no tracks must still parse and still have a length.
  EXPECT_GT(fallback->GetDuration(), 0.0f);
  EXPECT_TRUE(fallback->Tracks().empty());
}

// ---- Models.

TEST_F(WildlifeContentTest, ModelsHaveLifeSizesAndFaceTheirWay) {
  for (size_t i = 0; i < std::size(kBirds); ++i) {
    SCOPED_TRACE(kBirds[i]);
    std::unique_ptr<Model> model = ReadModel(Bird(QString::fromLatin1(kBirds[i]) + ".qvm"));
    ASSERT_NE(model, nullptr);
    const BoundingBox box = BoundsOf(*model->RootPart(), nullptr);
    // Standing on its feet; beak to tail and wingspan in inches at the
    // kind's scale.
    EXPECT_NEAR(box.min.y, 0.0f, 0.5f);
    // The limits are in inches, so the same 6 to 14 asks for 100 to 233 units from the jay but 150
    // to 350 from the sparrow.
    const float length = Extent(box).z * kBirdScales[i];
    EXPECT_GT(length, 6.0f);
    EXPECT_LT(length, 14.0f);
    const float span = Extent(box).x * kBirdScales[i];
    EXPECT_GT(span, 9.0f);
    EXPECT_LT(span, 20.0f);
    // The beak leads towards -z (the bird's matrix turns it round).
    Matrix4 head, tail;
    ASSERT_TRUE(model->GetPartWorldMatrix(model->FindPart(QStringLiteral("Head")), head));
    ASSERT_TRUE(model->GetPartWorldMatrix(model->FindPart(QStringLiteral("Tail")), tail));
    EXPECT_LT(head.GetTranslation().z, tail.GetTranslation().z);
  }
  for (const char* kind : kButterflies) {
    SCOPED_TRACE(kind);
    std::unique_ptr<Model> model = ReadModel(Butterfly(QString::fromLatin1(kind) + ".qvm"));
    ASSERT_NE(model, nullptr);
    // Butterflies and fish are measured without a scale factor, unlike the birds.
    const float span = Extent(BoundsOf(*model->RootPart(), nullptr)).x;
    EXPECT_GT(span, 3.0f);
    EXPECT_LT(span, 6.5f);
    // The head and feelers lead towards +z.
    Part* body = model->FindPart(QStringLiteral("Body"));
    ASSERT_NE(body, nullptr);
    BoundingBox own;
    // Takes the body's own meshes with an identity matrix, in the part's own space. Bounds of the
    // whole model would include the wings and say nothing about which way the head points.
    for (const Mesh* mesh : body->Meshes()) mesh->AddTransformedBounds(Matrix4(), own, true);
    // The body must reach further ahead of its origin than behind it: with z from -1 to 2, 2 > 1
    // holds.
    EXPECT_GT(own.max.z, -own.min.z);
  }
  for (const char* kind : kFish) {
    SCOPED_TRACE(kind);
    std::unique_ptr<Model> model = ReadModel(Fish(QString::fromLatin1(kind) + ".qvm"));
    ASSERT_NE(model, nullptr);
    Part* bounds = model->FindPart(QStringLiteral("boundbox"));
    ASSERT_NE(bounds, nullptr);
    // Measured while the part is still visible. The second measurement, of the whole model, relies
    // on hidden parts being left out; with the box still shown, the fish would be measured by its
    // bound box.
    const BoundingBox boundBox = BoundsOf(*bounds, nullptr);
    // What the fish shows (its bound box hidden, as in the pond) is a koi
    // of about two feet at scale 1, inside its bound box.
    bounds->SetVisible(false);
    const BoundingBox fish = BoundsOf(*model->RootPart(), nullptr);
    EXPECT_GT(Extent(fish).z, 20.0f);
    EXPECT_LT(Extent(fish).z, 28.0f);
    EXPECT_LT(Extent(fish).y, 10.0f);
    EXPECT_TRUE(Inside(fish, boundBox, 0.01f))
        << "shown " << fish.min.x << "," << fish.min.y << "," << fish.min.z << " to " << fish.max.x
        << "," << fish.max.y << "," << fish.max.z;
    // The head leads towards +z: the breast fins ahead, the tail fin
    // behind.
    Matrix4 fin, tail;
    ASSERT_TRUE(model->GetPartWorldMatrix(model->FindPart(QStringLiteral("Fin_R")), fin));
    ASSERT_TRUE(model->GetPartWorldMatrix(model->FindPart(QStringLiteral("TailFin")), tail));
    // The model's origin lies between the two joints, so a fish built the wrong way round fails
    // both checks.
    EXPECT_GT(fin.GetTranslation().z, 0.0f);
    EXPECT_LT(tail.GetTranslation().z, 0.0f);
  }
  std::unique_ptr<Model> food = ReadModel(Fish(QStringLiteral("fish_food.qvm")));
  ASSERT_NE(food, nullptr);
  const Point3 pellets = Extent(BoundsOf(*food->RootPart(), nullptr));
  EXPECT_GT(pellets.x, 0.2f);
  // The largest side is limited, so the pellets can't stretch along any axis.
  EXPECT_LT(std::max({pellets.x, pellets.y, pellets.z}), 2.0f);
}

// ---- Poses.

TEST_F(WildlifeContentTest, BirdsStandOnTheirFeetWithWingsFoldedAndFlyWithThemSpread) {
  // One robin is posed again and again below without being reloaded. That works because the bird
  // clips share one set of tracks, so each clip overwrites the parts the previous one moved.
  std::unique_ptr<Model> bird = ReadModel(Bird(QStringLiteral("robin.qvm")));
  ASSERT_NE(bird, nullptr);
  Part* legs = bird->FindPart(QStringLiteral("Legs"));
  ASSERT_NE(legs, nullptr);
  // Poses the shared bird at one key and checks that it perches. A failed assertion leaves only
  // the lambda, so the remaining clips are still checked.
  auto perchedCheck = [&](const QString& file, size_t key) {
    SCOPED_TRACE(file.toStdString() + " key " + std::to_string(key));
    std::unique_ptr<Anim> anim = ReadAnim(Bird(file));
    ASSERT_NE(anim, nullptr);
    ApplyKey(*bird, *anim, key);
    Matrix4 parent;
    // Fetched after ApplyKey, because the keys move the joints above the legs. BoundsOf then adds
    // the legs' own matrix on top of the parent's.
    ASSERT_TRUE(bird->GetPartWorldMatrix(bird->FindParent(legs), parent));
    // The feet on the perch, the wings folded against the body.
    EXPECT_NEAR(BoundsOf(*legs, &parent).min.y, 0.0f, 1.5f);
    // Folded means a width under 80 units, 4 inches at the robin's scale; the flight check below
    // asks for more than 200, or 10 inches.
    EXPECT_LT(Extent(BoundsOf(*bird->RootPart(), nullptr)).x, 80.0f);
  };
  for (int i = 0; i <= 5; ++i) {
    const QString idle = QStringLiteral("bird_idle%1.qva").arg(i);
    perchedCheck(idle, 0);
    perchedCheck(idle, 100000);  // the last key
  }
  // Take-off is perched only at its start and landing only at its end, so each is checked at that
  // one key.
  perchedCheck(QStringLiteral("bird_takeoff.qva"), 0);
  perchedCheck(QStringLiteral("bird_land.qva"), 100000);

  // In flight the wings reach out and beat up and down.
  std::unique_ptr<Anim> fly = ReadAnim(Bird(QStringLiteral("robin_fly.qva")));
  ASSERT_NE(fly, nullptr);
  Part* wing = bird->FindPart(QStringLiteral("Wingtip_L"));
  // The height limits start far outside any real pose, so the first key sets both.
  float widest = 0, highest = -1e9f, lowest = 1e9f;
  // Steps by the first track's key count; a shorter track holds its last key meanwhile.
  for (size_t key = 0; key < fly->Tracks().front().keys.size(); ++key) {
    ApplyKey(*bird, *fly, key);
    widest = std::max(widest, Extent(BoundsOf(*bird->RootPart(), nullptr)).x);
    Matrix4 tip;
    ASSERT_TRUE(bird->GetPartWorldMatrix(wing, tip));
    highest = std::max(highest, tip.GetTranslation().y);
    lowest = std::min(lowest, tip.GetTranslation().y);
  }
  EXPECT_GT(widest, 200.0f);
  // The wingtip joint must travel over 40 units between its highest and lowest key, 2 inches at
  // the robin's scale.
  EXPECT_GT(highest - lowest, 40.0f);
}

TEST_F(WildlifeContentTest, KoiSwayTheirTailsToBothSides) {
  std::unique_ptr<Model> koi = ReadModel(Fish(QStringLiteral("fish_kohaku.qvm")));
  ASSERT_NE(koi, nullptr);
  Part* fin = koi->FindPart(QStringLiteral("TailFin"));
  ASSERT_NE(fin, nullptr);
  for (const char* file : {"fish_swim_slow.qva", "fish_swim_fast.qva"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<Anim> swim = ReadAnim(Fish(QString::fromLatin1(file)));
    ASSERT_NE(swim, nullptr);
    // Both start at the middle, so a tail that bends to one side only leaves the other value at 0
    // and fails its check.
    float left = 0, right = 0;
    for (size_t key = 0; key < swim->Tracks().front().keys.size(); ++key) {
      ApplyKey(*koi, *swim, key);
      Matrix4 world;
      ASSERT_TRUE(koi->GetPartWorldMatrix(fin, world));
      // The fin's world position adds up the bends of every joint above it, so this measures the
      // sway of the whole body chain and not just the fin's own turn.
      left = std::min(left, world.GetTranslation().x);
      right = std::max(right, world.GetTranslation().x);
    }
    EXPECT_LT(left, -1.0f);
    EXPECT_GT(right, 1.0f);
  }
}

// ---- The writer.

TEST(AnimFileWriterTest, WritesThePackedLayoutThatThePlayerReads) {
  using wildlife::AnimClip;
  AnimClip clip;
  // The clip is given in whole milliseconds and the reader returns seconds: 1500 comes back as 1.5
  // and 250 as 0.25.
  clip.durationMs = 1500;
  clip.secondMs = 250;
  // Longer than the 255 characters that fit the name field, so the cut is exercised.
  const QString longName(300, u'w');
  // The second key's rotation is the first's negated: the same rotation,
  // which the writer stores with the first one's sign.
  clip.tracks = {{QStringLiteral("Wing_L"),
                  false,
                  {{0, Point3(1, 2, 3), {0, 0.6f, 0, 0.8f}},
                   {700, Point3(1, 2, 3), {0, -0.6f, 0, -0.8f}},
                   {1500, Point3(4, 5, 6), {0, 0, 0, 1}}}},
                 {longName, true, {{0, Point3(), {}}}}};
  const QByteArray bytes = wildlife::AnimFileBytes(clip);
  // A header of 20 bytes, 265 for each of the two tracks and 32 for each of the four keys: 20 +
  // 530 + 128 = 678.
  ASSERT_EQ(bytes.size(), 20 + 2 * 265 + 4 * 32);
  // The long name is cut to fit its field with its terminating zero.
  const qsizetype secondName = 20 + 265 + 3 * 32 + 4;
  // The second name starts at byte 385: the header, the first track's 265 bytes, its three keys of
  // 32, then 4 bytes into the second track. Its 255 characters end at byte 639 and the zero is
  // byte 640.
  EXPECT_EQ(bytes.mid(secondName, 255), QByteArray(255, 'w'));
  EXPECT_EQ(bytes.at(secondName + 255), '\0');

  std::unique_ptr<Anim> anim = std::make_unique<Anim>(QStringLiteral("written.qva"));
  MemStream in;
  in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
  ASSERT_TRUE(anim->Parse(in));
  EXPECT_FLOAT_EQ(anim->GetDuration(), 1.5f);
  EXPECT_FLOAT_EQ(anim->GetSecondTime(), 0.25f);
  ASSERT_EQ(anim->Tracks().size(), 2u);
  const AnimTrack& wing = anim->Tracks()[0];
  EXPECT_EQ(wing.partName, QStringLiteral("Wing_L"));
  EXPECT_FALSE(wing.mirror);
  ASSERT_EQ(wing.keys.size(), 3u);
  EXPECT_FLOAT_EQ(wing.keys[1].time, 0.7f);
  EXPECT_EQ(wing.keys[2].position, Point3(4, 5, 6));
  // The key was given as -0.6 and -0.8. Without the flip, blending it component by component with
  // its neighbour would pass through zero halfway, although both stand for the same rotation.
  EXPECT_FLOAT_EQ(wing.keys[1].rotation.y, 0.6f);
  EXPECT_FLOAT_EQ(wing.keys[1].rotation.w, 0.8f);
  // The reader returns the cut name, so a part with a longer name would no longer be found by it.
  EXPECT_EQ(anim->Tracks()[1].partName, QString(255, u'w'));
  EXPECT_TRUE(anim->Tracks()[1].mirror);
}

TEST(AnimFileWriterTest, QuaternionsComeFromMatricesThePlayerRebuilds) {
  // The turns of -2.9 and 3.1 radians are close to half a turn, where the matrix trace is negative
  // and w nearly 0 (cos 1.55 is about 0.02), so a conversion that divides by w alone loses
  // precision there. The last case mixes all three axes with a turn near a right angle about y.
  const Matrix4 cases[] = {
      Matrix4(),
      Matrix4::RotationX(0.7f),
      Matrix4::RotationY(-2.9f),
      Matrix4::RotationZ(3.1f),
      Matrix4::RotationX(1.4f) * Matrix4::RotationY(-1.47f) * Matrix4::RotationZ(0.5f),
  };
  for (const Matrix4& matrix : cases) {
    const wildlife::Quat q = wildlife::QuatFromMatrix(matrix);
    // Compared as matrices and not as quaternions, since q and -q are equally right answers. The
    // round trip also ties both functions to one direction of rotation: opposite conventions would
    // give the transposed matrix.
    const Matrix4 back = MatrixFromQuaternion({q.x, q.y, q.z, q.w});
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back(r, c), matrix(r, c), 1e-5f) << r << "," << c;
  }
}

}  // namespace
