// The effect framework: the running list's life cycle, the definition
// library and its files, making effects by type, and effect placements in
// models.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/filemgr.h"
#include "effectfixture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"

namespace {

using namespace effecttest;

using EffectListTest = EffectFixture;

// Covers removal during the walk: ending gives up in the first Update, and the list has to drop it
// without skipping after, which moves down into its place.
TEST_F(EffectListTest, AFinishedEffectLeavesInTheSameUpdateAndIsDeletedNextFrame) {
  EffectList& list = GetSceneEffectList();
  Scripted* first = New<Scripted>();
  Scripted* ending = New<Scripted>();
  Scripted* after = New<Scripted>();
  ending->lives = 0;
  list.Add(first);
  list.Add(ending);
  // A null effect is ignored, so the count below is 3, not 4.
  list.Add(nullptr);
  list.Add(after);
  ASSERT_EQ(list.Count(), 3);
  const ControlRef endingRef = ending->GetRef();

  list.Update();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Contains(ending));
  // The effect after the one that ended is still stepped in that update.
  EXPECT_EQ(first->steps, 1);
  EXPECT_EQ(after->steps, 1);
  // Queued: its references resolve to nothing, the object lives until the
  // next frame's deletions.
  EXPECT_EQ(endingRef.Get(), nullptr);
  // Leaving the list queues the deletion once; ProcessControlDeletions then deletes the object and
  // returns how many it handled, after which ending must not be touched.
  EXPECT_EQ(table_->QueuedDeletionCount(), 1);
  EXPECT_EQ(table_->ProcessControlDeletions(), 1);

  list.Update();
  EXPECT_EQ(after->steps, 2);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(EffectListTest, DrawReachesEveryEffect) {
  EffectList& list = GetSceneEffectList();
  Scripted* a = New<Scripted>();
  Scripted* b = New<Scripted>();
  list.Add(a);
  list.Add(b);
  RenderContext context;
  list.Draw(context);
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
}

TEST_F(EffectListTest, ClearQueuesEveryEffectUnlessTheProgramShutsDown) {
  EffectList& list = GetSceneEffectList();
  list.Add(New<Scripted>());
  list.Add(New<Scripted>());

  app_.shuttingDown = true;
  // While the program shuts down, Clear does nothing to the list: it keeps both effects and no
  // deletion is queued.
  list.Clear();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(table_->QueuedDeletionCount(), 0);

  app_.shuttingDown = false;
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(table_->QueuedDeletionCount(), 2);
}

TEST_F(EffectListTest, EffectsOfOneOwnerGoAndTheOthersKeepTheirOrder) {
  EffectList& list = GetSceneEffectList();
  EffectOwner* pond = New<EffectOwner>();
  EffectOwner* lamp = New<EffectOwner>();
  Scripted* a = New<Scripted>();
  Scripted* b = New<Scripted>();
  Scripted* c = New<Scripted>();
  Scripted* d = New<Scripted>();
  // Attaching both records the owner and adds the effect to the scene's list, so no separate Add
  // is needed.
  AttachSceneEffect(a, pond);
  AttachSceneEffect(b, lamp);
  AttachSceneEffect(c, pond);
  AttachSceneEffect(d, lamp);
  EXPECT_EQ(b->GetOwner(), lamp->GetRef());

  // Takes out a and c, the first and third of four, so the check covers an entry removed from the
  // middle and the order b, d of the rest.
  list.RemoveEffectsOf(pond);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0), b);
  EXPECT_EQ(list.At(1), d);
  EXPECT_EQ(table_->QueuedDeletionCount(), 2);

  list.Remove(d);
  list.Remove(d);  // no longer listed: nothing more
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(table_->QueuedDeletionCount(), 3);

  // A null owner takes out every effect left, not just those without an owner: b belongs to lamp
  // and still goes, bringing the queue to 4.
  list.RemoveEffectsOf(nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(table_->QueuedDeletionCount(), 4);
}

TEST_F(EffectListTest, EffectsAreEffectsOfTheirClass) {
  ParticleEmitter* emitter = New<ParticleEmitter>();
  EXPECT_TRUE(emitter->IsKindOf(kClassParticleEmitter));
  EXPECT_TRUE(emitter->IsKindOf(kClassEffect));
  EXPECT_TRUE(emitter->IsKindOf(kClassControl));
  EXPECT_FALSE(emitter->IsKindOf(kClassSoundEffect));
  EXPECT_FALSE(emitter->IsObject());
  EXPECT_EQ(emitter->GetClassName(), QStringLiteral("ParticleEmitter"));
  EXPECT_TRUE(emitter->GetOwner().IsNone());
  EXPECT_TRUE(emitter->IsActive());
  emitter->SetExport(false);
  EXPECT_FALSE(emitter->IsActive());
  // The abstract base makes nothing.
  EXPECT_EQ(GetCreatorEffect()->Create(1, 1), nullptr);
}

// ---- Definitions

using EffectLibraryTest = EffectFixture;

TEST_F(EffectLibraryTest, DefinitionFilesReadAsKeyValueLines) {
  struct Case {
    const char* what;
    QByteArray text;
    bool valid;
    const char* key;
    const char* value;  // null: the key is missing
  };
  // A line is split at its first =, so Path=a=b gives the key Path and the value a=b. Blanks are
  // dropped only in front of the key: Alpha =0.5 is stored under a name ending in a blank, and
  // looking up Alpha misses it.
  const Case cases[] = {
      {"plain", "Type=Particle\r\n", true, "Type", "Particle"},
      {"key in any case", "TYPE=Fire\r\n", true, "type", "Fire"},
      {"leading blanks skipped", "   Alpha=0.5\r\n", true, "Alpha", "0.5"},
      {"a blank before = is part of the key", "Alpha =0.5\r\n", true, "Alpha", nullptr},
      {"a second = belongs to the value", "Path=a=b\r\n", true, "Path", "a=b"},
      {"first of two wins", "Volume=20\r\nVolume=80\r\n", true, "Volume", "20"},
      {"comments and empty lines", "// spray\r\n\r\nLoop=1\r\n", true, "Loop", "1"},
      {"a line without = spoils the file", "Type=Sound\r\nbroken\r\n", false, "Type", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectDefinition definition;
    MemStream stream;
    ASSERT_TRUE(stream.LoadBytes(c.text.constData(), static_cast<uint32_t>(c.text.size()),
                                 kOpenRead, kTextUtf16));
    EXPECT_EQ(definition.LoadStream(stream), c.valid);
    if (!c.valid) continue;
    QString value;
    const bool found = definition.Lookup(c.key, value, QString());
    EXPECT_EQ(found, c.value != nullptr);
    if (c.value) EXPECT_EQ(value, QString::fromLatin1(c.value));
  }
}

TEST_F(EffectLibraryTest, LoadsTheTextFilesOfTheEffectFolder) {
  SuperFileMgr files;
  SuperFileMgr* previous = SetSuperFileMgr(&files);
  const QString folder = app_.programFolder + QStringLiteral("data/effect/");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("nested")));
  // ASSERT_TRUE leaves only the lambda when it fails, which is why the lambda returns nothing. The
  // file closes as it goes out of scope, so the text is on disk before the library loads.
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile file(folder + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(QStringLiteral("Spray_Big.txt"), "Type=Particle\r\nMaxParticles=40\r\n");
  write(QStringLiteral("broken.txt"), "Type=Particle\r\nno equals here\r\n");
  write(QStringLiteral("notes.md"), "Type=Particle\r\n");
  write(QStringLiteral("nested/inner.txt"), "Type=Particle\r\n");

  EffectLibrary library;
  // Put in before loading to show that Load replaces the contents rather than adding to them.
  library.Add(Definition(QStringLiteral("stale"), "Type=Fire\r\n"));
  // One bad file does not fail the load: broken.txt is left out and the result is still true.
  EXPECT_TRUE(library.Load());
  ASSERT_EQ(library.Count(), 1);
  EXPECT_EQ(library.At(0).Name(), QStringLiteral("Spray_Big"));

  app_.logLines.clear();
  // Names come from the file name without its extension and are compared without regard to case.
  const EffectDefinition* found = library.Find(QStringLiteral("spray_big"));
  ASSERT_NE(found, nullptr);
  int limit = 0;
  found->GetInt("MaxParticles", limit, 0);
  EXPECT_EQ(limit, 40);
  EXPECT_TRUE(app_.logLines.isEmpty());

  // The broken file, the other extension, the subfolder and what was
  // there before are all missing, and each lookup says so.
  for (const char* name : {"broken", "notes", "inner", "stale"}) {
    SCOPED_TRACE(name);
    app_.logLines.clear();
    EXPECT_EQ(library.Find(QString::fromLatin1(name)), nullptr);
    ASSERT_EQ(app_.logLines.size(), 1);
    EXPECT_EQ(app_.logLines[0], QStringLiteral("Effect %1 not found").arg(QLatin1String(name)));
  }
  SetSuperFileMgr(previous);
}

TEST_F(EffectLibraryTest, WithoutAFolderTheLibraryIsEmpty) {
  SuperFileMgr files;
  SuperFileMgr* previous = SetSuperFileMgr(&files);
  EffectLibrary library;
  // A missing folder counts as an empty library, not as a failure, so Load still returns true.
  EXPECT_TRUE(library.Load());
  EXPECT_EQ(library.Count(), 0);
  // files is a local, so the global pointer has to be put back before it goes out of scope.
  SetSuperFileMgr(previous);
}

TEST_F(EffectLibraryTest, TheFirstOfTwoDefinitionsOfOneNameIsUsed) {
  EffectLibrary library;
  library.Add(Definition(QStringLiteral("glow"), "Type=Light\r\n"));
  library.Add(Definition(QStringLiteral("GLOW"), "Type=Fire\r\n"));
  // Glow matches both names when case is ignored, and the one added first wins, so the type is
  // Light and not Fire.
  EXPECT_EQ(library.FindType(QStringLiteral("Glow")), QStringLiteral("Light"));
}

TEST_F(EffectLibraryTest, TheTypeDecidesWhatIsMade) {
  Define(QStringLiteral("spray"), "Type=Particle\r\n");
  Define(QStringLiteral("splash"), "Type=Sound\r\n");
  Define(QStringLiteral("torch"), "type=FIRE\r\n");
  Define(QStringLiteral("lamp"), "Type=light\r\n");
  Define(QStringLiteral("mystery"), "Type=Smoke\r\n");
  Define(QStringLiteral("untyped"), "Alpha=1\r\n");
  struct Case {
    const char* name;
    EffectConditions conditions;
    int classId;  // 0: nothing made
  };
  // The first value means daylight, which stops lights; the second means that fire is enabled.
  // Dusk therefore allows all four kinds, and a case that differs from it in one value shows which
  // kind that value blocks.
  const EffectConditions dusk{false, true};
  const Case cases[] = {
      {"spray", dusk, kClassParticleEmitter},
      {"splash", dusk, kClassSoundEffect},
      {"torch", dusk, kClassFireEffect},
      {"torch", {false, false}, 0},  // "FireEnabled" off
      {"lamp", dusk, kClassLightEffect},
      {"lamp", {true, true}, 0},  // daylight
      {"spray", {true, false}, kClassParticleEmitter},
      {"mystery", dusk, 0},
      {"untyped", dusk, 0},
      {"missing", dusk, 0},
  };
  EffectOwner* owner = New<EffectOwner>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conditions = c.conditions;
    // A made effect is appended, so the old count is also its index; when nothing is made the
    // count must stay as it was.
    const int before = GetSceneEffectList().Count();
    Effect* effect = AddSceneEffect(QString::fromLatin1(c.name), Point3(1, 2, 3), Point3(0, 1, 0),
                                    owner);
    if (c.classId == 0) {
      EXPECT_EQ(effect, nullptr);
      EXPECT_EQ(GetSceneEffectList().Count(), before);
      continue;
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetClassId(), c.classId);
    EXPECT_EQ(effect->GetOwner(), owner->GetRef());
    EXPECT_EQ(GetSceneEffectList().Count(), before + 1);
    EXPECT_EQ(GetSceneEffectList().At(before), effect);
  }
  // The stand-in fire was set up from its definition at the placement.
  conditions = EffectConditions();
  auto* fire = static_cast<Scripted*>(AddSceneEffect(QStringLiteral("TORCH"), Point3(4, 5, 6),
                                                     Point3(1, 0, 0), nullptr));
  ASSERT_NE(fire, nullptr);
  // The setup goes by the definition, so the name is torch as defined, not TORCH as asked for.
  EXPECT_EQ(fire->setupName, QStringLiteral("torch"));
  EXPECT_EQ(fire->position, Point3(4, 5, 6));
  EXPECT_EQ(fire->direction, Point3(1, 0, 0));
  EXPECT_TRUE(fire->GetOwner().IsNone());
}

// ---- Placements

// A flat square of the side at the height, facing up.
Mesh* Square(float x, float y, float z, float side) {
  const float h = side / 2;
  std::vector<Vertex> v = {{x - h, y, z - h, 0, 1, 0, 0, 0},
                           {x - h, y, z + h, 0, 1, 0, 0, 1},
                           {x + h, y, z + h, 0, 1, 0, 1, 1},
                           {x + h, y, z - h, 0, 1, 0, 1, 0}};
  // Two triangles share the corners 0 and 2. Their order agrees with the normals: for a side of 2
  // the first has edges (0, 0, 2) and (2, 0, 2), whose cross product (0, 4, 0) points up.
  std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

// Hangs a new part below the parent, in the same model. The place is relative to the parent, and a
// null mesh leaves the part without geometry. The child is returned so that further parts can hang
// from it.
Part* AddPart(Part* parent, const char* name, Mesh* mesh, const Matrix4& place = {}) {
  Part* child = new Part(QString::fromLatin1(name), parent->GetModel());
  child->SetMatrix(place);
  if (mesh) child->AddMesh(mesh);
  parent->AddChild(child);
  return child;
}

TEST_F(EffectLibraryTest, EffectPartsOfAModelBecomePlacements) {
  Model model(QStringLiteral("lamp.qvm"));
  model.MakeEmpty();
  Part* post = AddPart(model.RootPart(), "post", nullptr, Matrix4::Translation(0, 10, 0));
  AddPart(post, "FX_Torch", Square(1, 2, 3, 2));
  AddPart(post, "fx_empty", nullptr);
  AddPart(model.RootPart(), "lamp_glass", Square(0, 0, 0, 2));
  std::vector<EffectPart> parts;
  // Only FX_Torch yields a placement: fx_empty has no mesh to take a position from, and lamp_glass
  // lacks the prefix.
  CollectEffectParts(model, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].name, QStringLiteral("Torch"));
  // The middle of the square, (1, 2, 3), is carried up by the post's move of 10, which gives y =
  // 12.
  EXPECT_EQ(parts[0].position, Point3(1, 12, 3));
  EXPECT_EQ(parts[0].normal, Point3(0, 1, 0));
}

}  // namespace
