// The 3-D design over a photograph: its snapshot read from a file that the
// snapshot writer made, kept byte for byte through saving and loading,
// damaged snapshot bytes refused without a crash, its default size and
// properties, and the edit handover with its undoable read-back.

#include "render/environment/photodesign.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/persist.h"
#include "core/proprecord.h"
#include "effectfixture.h"
#include "objects/photo/photobackdrop.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/environment/effectcopies.h"
#include "render/environment/lwscene.h"
#include "render/environment/watercopies.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"

namespace {

using effecttest::EffectFixture;

// Writes small snapshot files with LWScene into a temporary folder and checks the PhotoDesign
// objects that read them. WriteSnapshot returns the bytes of the file it made, DesignFrom reads a
// file by its path, and Saved and LoadInto carry a design's keys through memory streams, so bytes
// can be compared at every stage. The design file below ends each snapshot, and the edit handover
// must give it back unchanged. The photo environment, the body maker, the edit host and the photo
// services are global, so the fixture and CountingPhotoServices put them back when they end.
const QByteArray kDesignFile = QByteArray("[Design]\r\nVersion=1\r\n") + QByteArray(200, 'd');

// One triangle is enough for a model of known size: its three corners touch all six sides of the
// box from a to b, so the bounds are exactly that box.
Mesh* PhotoDesignSpan(const Point3& a, const Point3& b) {
  std::vector<Vertex> v = {{a.x, a.y, a.z, 0, 1, 0, 0, 0},
                           {a.x, b.y, b.z, 0, 1, 0, 0, 1},
                           {b.x, b.y, b.z, 0, 1, 0, 1, 1}};
  std::vector<uint16_t> i = {0, 1, 2};
  // The mesh comes back as a raw pointer, and each caller here passes it straight to AddMesh.
  return new Mesh(v.data(), i.data(), 0, 3, 3, RenderMaterial(), nullptr);
}

// A photograph twice as wide as high: 400 units wide.
class WidePhoto : public PhotoEnvironment {
 public:
  WidePhoto() {
    PhotoTextureInfo info;
    // Image and texture sizes are equal, so the ratio is 2 whichever of them is read.
    info.imageWidth = info.textureWidth = 200;
    info.imageHeight = info.textureHeight = 100;
    backdrop_ = PhotoBackdrop(QStringLiteral("photo.jpg"), 0, info);
  }
  const PhotoBackdrop* GetBackdrop() const override { return &backdrop_; }

 private:
  PhotoBackdrop backdrop_;
};

// Cameras for every context; counts the draws through the design's own
// camera and, inside the first, lets the test draw a nested pass.
class CountingPhotoServices : public PhotoModelServices {
 public:
  // Installs itself for its own lifetime and remembers the services it replaced, so a test only
  // has to declare one on the stack.
  CountingPhotoServices() : previous_(SetPhotoModelServices(this)) {}
  ~CountingPhotoServices() override { SetPhotoModelServices(previous_); }
  bool GetViewCamera(RenderContext* context, PhotoCamera& out) override {
    out = PhotoCamera();
    out.passKind = context ? context->PassKind() : 0;
    return true;
  }
  void DrawWithCamera(RenderContext&, const PhotoCamera& camera,
                      const std::function<void(RenderContext&)>&) override {
    // The draw callback in the third parameter is never called, so nothing is rendered; the pass
    // is noted before any nested drawing, which puts the outer pass first in the list.
    passes.push_back(camera.passKind);
    if (inside) {
      // The callback is moved out before it runs, because its own draws come back through this
      // method and would otherwise start it again.
      auto nested = std::move(inside);
      nested();
    }
  }
  void PickWithCamera(Model&, PickContext&, Object&, const PhotoCamera&) override {}
  bool GetScreenRectWithCamera(Model&, const PhotoCamera&, ScreenRect&) override { return false; }
  void BuildStrip(Object&, const PhotoStripBuild&, const ObjectMaterial&, const ObjectMaterial*,
                  Model&) override {}
  int PartIdOf(const RenderMaterial&) override { return -1; }
  PhotoLamp FindLamp(Model&) override { return PhotoLamp(); }

  std::vector<int> passes;
  std::function<void()> inside;

 private:
  PhotoModelServices* previous_ = nullptr;
};

class PhotoDesignTest : public EffectFixture {
 protected:
  void RegisterCreators(CreatorRegistry& registry) override {
    EffectFixture::RegisterCreators(registry);
    registry.Register(GetCreatorLWFireEffect());
    registry.Register(GetCreatorLWParticleEmitter());
    registry.Register(GetCreatorLWWaterFlow());
    registry.Register(GetCreatorPhotoDesign());
  }

  void SetUp() override {
    EffectFixture::SetUp();
    RegisterBodyMaker<AccessoryModelMaker>();
    // Tests start without a photograph, so default sizes are based on a width of 200 unless a test
    // sets its own environment.
    previousEnvironment_ = SetPhotoEnvironment(nullptr);
  }

  void TearDown() override {
    // The hosts set by the tests capture local variables by reference, so an empty host must
    // replace them once the test body has ended.
    SetPhotoDesignHost(PhotoDesignHost());
    SetPhotoEnvironment(previousEnvironment_);
    UnregisterBodyMaker<AccessoryModelMaker>();
    EffectFixture::TearDown();
  }

  // A snapshot file of a model spanning `extent` (with a clipping mesh
  // part) and a pond surface, written by the snapshot writer; its bytes.
  QByteArray WriteSnapshot(const QString& name, const Point3& extent, bool withPond = true) {
    Model model(QStringLiteral("source"));
    model.MakeEmpty();
    model.RootPart()->AddMesh(PhotoDesignSpan(Point3(0, 0, 0), extent));
    // The mixed case of the name is deliberate: the design has to recognise the clipping part
    // without regard to case.
    auto* clip = new Part(QStringLiteral("FX_ClipMesh01"), &model);
    // At 1 unit a side the clipping mesh lies inside every extent used here and does not change
    // the model's bounds.
    clip->AddMesh(PhotoDesignSpan(Point3(0, 0, 0), Point3(1, 1, 1)));
    model.RootPart()->AddChild(clip);
    // Declared outside the if, so that the pond still exists when the snapshot is written.
    Water pond;
    LWScene snapshot;
    snapshot.AddModel(&model);
    if (withPond) {
      pond.Setup(2, 2, 0.0f, false, nullptr, nullptr);
      std::vector<Vertex>& v = pond.Vertices()->Edit();
      // The remainder picks x and the quotient picks z, so the four vertices form a 5 by 5 square
      // at height 1: k = 1 is (5, 1, 0) and k = 2 is (0, 1, 5).
      for (int k = 0; k < 4; ++k) v[k] = {(k % 2) * 5.0f, 1, (k / 2) * 5.0f, 0, 1, 0, 0, 0};
      pond.SetLevel(1.0f);
      // The bounds are refreshed after the vertices were edited directly, before the pond goes
      // into the snapshot.
      pond.UpdateBounds();
      snapshot.AddWaterOf(pond);
    }
    MemStream design;
    design.LoadBytes(kDesignFile.constData(), static_cast<uint32_t>(kDesignFile.size()),
                     kOpenRead, kTextBinary);
    const QString path = dir_.filePath(name);
    FileStream out;
    EXPECT_TRUE(out.Open(path, kOpenWrite, kTextBinary));
    EXPECT_TRUE(snapshot.WriteSnapshot(out, design));
    // The file has to be finished before it is read back, or the returned bytes could lack its
    // end.
    EXPECT_TRUE(out.Finish());
    return FileBytes(path);
  }

  static QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QByteArray Bytes(MemStream& stream) {
    // QByteArray copies the data, so the result stays unchanged when the design later takes other
    // bytes.
    return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                      static_cast<int>(stream.GetSize()));
  }

  PhotoDesign* NewDesign() { return New<PhotoDesign>(); }

  // A design read from the snapshot file.
  PhotoDesign* DesignFrom(const QString& path) {
    // Nothing is asserted here, so a test can also pass the path of a file that does not exist and
    // examine the design that results.
    PhotoDesign* design = NewDesign();
    design->SetModelPath(path, false);
    return design;
  }

  // The keys the design writes.
  static QByteArray Saved(PhotoDesign& design) {
    DynMemStream out;
    {
      // The inner block ends the PersistStream before the bytes are taken from the memory stream.
      PersistStream persist(&out, false, false);
      design.Save(persist);
    }
    return QByteArray(reinterpret_cast<const char*>(out.Data()),
                      static_cast<qsizetype>(out.Content().size()));
  }
  static void LoadInto(PhotoDesign& design, const QByteArray& keys) {
    DynMemStream in;
    in.Write(keys.constData(), static_cast<uint32_t>(keys.size()));
    // Writing leaves the position at the end; without the rewind the load would find nothing to
    // read.
    in.Rewind();
    PersistStream persist(&in, true, false);
    design.Load(persist);
  }
  // The design's keys with its byte block replaced by these bytes.
  QByteArray KeysWithBlock(const QByteArray& block) {
    // A spare design saves the block, so the keys around it are well formed and only the bytes
    // inside are damaged.
    PhotoDesign* carrier = NewDesign();
    MemStream bytes;
    if (!block.isEmpty())
      bytes.LoadBytes(block.constData(), static_cast<uint32_t>(block.size()), kOpenRead,
                      kTextBinary);
    carrier->SetSnapshotBytes(bytes);
    return Saved(*carrier);
  }

  QTemporaryDir dir_;
  PhotoEnvironment* previousEnvironment_ = nullptr;
};

TEST_F(PhotoDesignTest, ReadsTheSnapshotWriterFile) {
  const QByteArray file = WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  ASSERT_NE(design->GetSnapshot(), nullptr);
  // The design keeps the whole file, including the design file at its end, and not just the parts
  // it can show.
  EXPECT_EQ(Bytes(design->SnapshotBytes()), file);
  ASSERT_NE(design->GetModel(), nullptr);
  EXPECT_EQ(design->GetModel(), design->GetSnapshot()->GetModel());
  EXPECT_EQ(design->GetSnapshot()->Waters().size(), 1u);
  // The clipping mesh is found whatever its case, and stays hidden.
  ASSERT_EQ(design->ClipParts().size(), 1u);
  EXPECT_FALSE(design->ClipParts()[0]->IsVisible());
  // The largest side is three quarters of the photograph's width (200
  // without a photograph); the limit is 1200.
  EXPECT_NEAR(design->GetSize().x, 150.0f, 1e-3f);
  // The 40-unit side becomes 0.75 x 200 = 150, a scale of 3.75, which takes the 20-unit side to
  // 75.
  EXPECT_NEAR(design->GetSize().y, 75.0f, 1e-3f);
  EXPECT_FLOAT_EQ(design->GetMaxSize(), 1200.0f);
}

TEST_F(PhotoDesignTest, DefaultSizeFollowsThePhotoWidth) {
  WriteSnapshot(QStringLiteral("a.lws"), Point3(10, 20, 40), false);
  WidePhoto photo;
  // Set before the design reads its file, because the default size is worked out from this
  // photograph.
  SetPhotoEnvironment(&photo);
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  // Depth (z) is the largest side: 0.75 x 400.
  EXPECT_NEAR(design->GetSize().z, 300.0f, 1e-3f);
  // The scale is 300 / 40 = 7.5, so the 10-unit width becomes 75.
  EXPECT_NEAR(design->GetSize().x, 75.0f, 1e-3f);
}

TEST_F(PhotoDesignTest, KeysRoundTripWithTheSnapshotBytesKept) {
  const QString path = dir_.filePath(QStringLiteral("a.lws"));
  const QByteArray file = WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  PhotoDesign* design = DesignFrom(path);
  // Two values are set to see them travel through the keys. The effects switch is left alone, so
  // the EnableEffects=1 found below is its default.
  design->SetProp(PhotoDesign::kPropReflectBack, QStringLiteral("0"));
  design->SetProp(PhotoAccessory::kPropAngleY, QStringLiteral("30"));
  const QByteArray keys = Saved(*design);

  // The block comes first, then the design's two keys, then the
  // accessory's.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(keys.constData()),
                                          keys.size() / 2);
  const qsizetype numBytes = text.indexOf(QStringLiteral("NumBytes=%1").arg(file.size()));
  const qsizetype reflect = text.indexOf(QStringLiteral("ReflectBack=0"));
  const qsizetype effects = text.indexOf(QStringLiteral("EnableEffects=1"));
  const qsizetype pos = text.indexOf(QStringLiteral("Pos="));
  // indexOf gives -1 for a missing key. With the first position at 0 or more and each later one
  // greater than the one before, the chain of checks proves that all four keys are present as well
  // as in order.
  ASSERT_GE(numBytes, 0);
  EXPECT_LT(numBytes, reflect);
  EXPECT_LT(reflect, effects);
  EXPECT_LT(effects, pos);

  // The reloaded design needs no file on disk.
  ASSERT_TRUE(QFile::remove(path));
  PhotoDesign* loaded = NewDesign();
  LoadInto(*loaded, keys);
  EXPECT_EQ(Bytes(loaded->SnapshotBytes()), file);
  ASSERT_NE(loaded->GetModel(), nullptr);
  EXPECT_FALSE(loaded->ReflectsBack());
  EXPECT_TRUE(loaded->EffectsEnabled());
  EXPECT_EQ(loaded->GetSize(), design->GetSize());
  EXPECT_FLOAT_EQ(loaded->GetAngles().y, 30.0f);
  EXPECT_EQ(loaded->GetSnapshot()->Waters().size(), 1u);
  // Saving again gives the same keys.
  EXPECT_EQ(Saved(*loaded), keys);
}

TEST_F(PhotoDesignTest, DamagedSnapshotBytesAreRefusedWithoutACrash) {
  const QByteArray good = WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool keepsModel;  // the model itself was whole
  };
  QByteArray badMagic = good;
  // XOR with a value other than zero always changes the byte, whatever the format's first byte is.
  badMagic[0] = static_cast<char>(badMagic[0] ^ 0x5A);
  // The file holds the model, then the records, then the design file. Leaving off the design file
  // and 20 bytes more ends inside the records, and leaving off one byte hurts only the design
  // file, so in both cases the model before the cut is still read.
  const std::vector<Case> cases = {
      {"garbage", QByteArray(500, '\x7f'), false},
      {"not a model", badMagic, false},
      {"cut in the model", good.left(40), false},
      {"cut in the records", good.left(good.size() - kDesignFile.size() - 20), true},
      {"design cut short", good.left(good.size() - 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhotoDesign* design = NewDesign();
    LoadInto(*design, KeysWithBlock(c.bytes));
    // Even bytes that give no model are kept exactly as they came, so they are there to be saved
    // again.
    EXPECT_EQ(Bytes(design->SnapshotBytes()), c.bytes);
    EXPECT_EQ(design->GetModel() != nullptr, c.keepsModel);
    // Whatever was read, a frame and the keys still work.
    design->Update();
    EXPECT_EQ(Saved(*design).isEmpty(), false);
  }

  // No bytes and no readable file: logged, no snapshot.
  app_.logLines.clear();
  PhotoDesign* missing = DesignFrom(dir_.filePath(QStringLiteral("none.lws")));
  EXPECT_EQ(missing->GetSnapshot(), nullptr);
  EXPECT_EQ(missing->GetModel(), nullptr);
  // The log was cleared just before this design was made, so messages from the damaged cases
  // cannot satisfy the check.
  EXPECT_TRUE(app_.logLines.join('\n').contains(QStringLiteral("Error reading")));
}

TEST_F(PhotoDesignTest, PropertiesOfThePanel) {
  WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  PropRecordList list;
  design->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // Comparing whole vectors fixes the order of the panel's rows as well as which rows there are.
  EXPECT_EQ(ids, (std::vector<int>{19, 6, 8, 10, 9, 11, 12, 13, 14, 22, 15, 16, 17, 18, 20, 21}));
  EXPECT_EQ(list.Get(22)->type, kUIButton);

  // Each switch goes to 0 and then to 1, so the result does not depend on its starting value.
  for (int id : {PhotoDesign::kPropEnableEffects, PhotoDesign::kPropReflectBack}) {
    SCOPED_TRACE(id);
    QString out;
    design->SetProp(id, QStringLiteral("0"));
    design->GetProp(id, out);
    EXPECT_EQ(out, QStringLiteral("0"));
    design->SetProp(id, QStringLiteral("1"));
    design->GetProp(id, out);
    EXPECT_EQ(out, QStringLiteral("1"));
  }

  // The tool's defaults: no model group, picker or shadow.
  const PropRecordList& defaults = PhotoDesign::ClassPropList();
  EXPECT_EQ(defaults.At(0).id, PhotoDesign::kPropTitle);
  // Find returns -1 for an id that is not in the list.
  for (int dropped : {3, 4, 7}) EXPECT_EQ(defaults.Find(dropped), -1) << dropped;
}

TEST_F(PhotoDesignTest, EffectsOffStopsTheSnapshotsWaterAnimation) {
  WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  // The reference points into the design's snapshot, so the design must not be given another file
  // while it is in use.
  LWWater& water = *design->GetSnapshot()->Waters()[0];
  design->SetProp(PhotoDesign::kPropEnableEffects, QStringLiteral("0"));
  // The switch is checked after a frame update, both here and when it is turned on again.
  design->Update();
  EXPECT_FALSE(design->GetSnapshot()->WaterEffects());
  EXPECT_FALSE(water.AnimationOn());
  design->SetProp(PhotoDesign::kPropEnableEffects, QStringLiteral("1"));
  design->Update();
  EXPECT_TRUE(water.AnimationOn());
}

TEST_F(PhotoDesignTest, EditReadBackIsUndoable) {
  const QByteArray before = WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  const QByteArray after = WriteSnapshot(QStringLiteral("b.lws"), Point3(20, 20, 20));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  design->SetProp(PhotoAccessory::kPropWidth, QStringLiteral("100"));
  const Point3 oldSize = design->GetSize();
  // The width goes from 150 to 100 and the other sides follow: 20 units high at 100 / 40 = 2.5
  // gives 50.
  ASSERT_NEAR(oldSize.y, 50.0f, 1e-3f);

  PhotoDesignEditCmd cmd(*design, dir_.filePath(QStringLiteral("b.lws")));
  ASSERT_TRUE(cmd.HasUsableResult());
  cmd.Do();
  EXPECT_EQ(Bytes(design->SnapshotBytes()), after);
  // Scale evenly: the new design's proportions at the same width.
  EXPECT_NEAR(design->GetSize().x, 100.0f, 1e-3f);
  // The new model is a cube, so keeping the width of 100 makes the height 100 as well, up from 50.
  EXPECT_NEAR(design->GetSize().y, 100.0f, 1e-3f);
  ASSERT_NE(design->GetModel(), nullptr);

  cmd.Undo();
  EXPECT_EQ(Bytes(design->SnapshotBytes()), before);
  // The comparison is exact, with no tolerance: undo has to bring back the very size from before.
  EXPECT_EQ(design->GetSize(), oldSize);
  ASSERT_NE(design->GetModel(), nullptr);

  // Running the command again after an undo is the redo, and it must give the same bytes and width
  // as the first time.
  cmd.Do();
  EXPECT_EQ(Bytes(design->SnapshotBytes()), after);
  EXPECT_NEAR(design->GetSize().x, 100.0f, 1e-3f);

  // A result that is no snapshot is not worth a command.
  QFile junk(dir_.filePath(QStringLiteral("junk.lws")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a snapshot");
  // Closed before the command looks at it, so that the text is really in the file.
  junk.close();
  PhotoDesignEditCmd bad(*design, junk.fileName());
  EXPECT_FALSE(bad.HasUsableResult());
  PhotoDesignEditCmd none(*design, dir_.filePath(QStringLiteral("none.lws")));
  EXPECT_FALSE(none.HasUsableResult());
}

TEST_F(PhotoDesignTest, EditHandsTheDesignCopyOverAndCleansUp) {
  WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  const QByteArray after = WriteSnapshot(QStringLiteral("b.lws"), Point3(20, 20, 20));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  const QByteArray before = Bytes(design->SnapshotBytes());

  struct Case {
    const char* name;
    bool success;
    QByteArray result;  // what the full edition leaves in the copy
    bool changes;
  };
  // The edited case has to come last: all the cases share one design, and the unchanged ones
  // compare it with the bytes from before.
  const std::vector<Case> cases = {
      {"cancelled", false, QByteArray(), false},
      {"no snapshot written", true, QByteArray("[Design]\r\n"), false},
      {"edited", true, after, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString handed;
    QString copy;
    PhotoDesignHost host;
    host.editDesign = [&](const QString& designPath, QString& outCopy) {
      handed = designPath;
      // Checked inside the call because the handed file exists only while the host runs; it must
      // hold just the design file, without the model and records in front of it.
      EXPECT_EQ(FileBytes(designPath), kDesignFile);
      copy = dir_.filePath(QStringLiteral("copy.hzp"));
      QFile file(copy);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.result);
      file.close();
      // A cancelled edit reports no path, although the copy has been written by then.
      outCopy = c.success ? copy : QString();
      return c.success;
    };
    // The lambda refers to variables of this pass of the loop, so each pass installs a new host.
    SetPhotoDesignHost(host);
    const std::vector<Object*> selection = {design};
    EXPECT_EQ(EditPhotoDesign(selection), c.changes);
    EXPECT_EQ(Bytes(design->SnapshotBytes()), c.changes ? after : before);
    EXPECT_FALSE(handed.isEmpty());
    EXPECT_FALSE(QFile::exists(handed));
    if (c.success) EXPECT_FALSE(QFile::exists(copy));
    // After a cancelled edit nobody else knows of the copy, so the test removes it; in the other
    // cases it is already gone and this does nothing.
    QFile::remove(copy);
  }

  // Several objects, or none with a snapshot: nothing runs.
  int runs = 0;
  PhotoDesignHost counting;
  // The host would report success, so a count of 0 shows that it was never called, not that it
  // failed.
  counting.editDesign = [&](const QString&, QString&) { return ++runs > 0; };
  SetPhotoDesignHost(counting);
  // The same design listed twice already counts as several objects.
  EXPECT_FALSE(EditPhotoDesign({design, design}));
  EXPECT_FALSE(EditPhotoDesign({NewDesign()}));
  EXPECT_EQ(runs, 0);
}

}  // namespace

namespace {

TEST_F(PhotoDesignTest, WaterPassesShowTheDesignOnlyInsideItsOwnDrawing) {
  WriteSnapshot(QStringLiteral("a.lws"), Point3(40, 20, 10));
  PhotoDesign* design = DesignFrom(dir_.filePath(QStringLiteral("a.lws")));
  CountingPhotoServices services;
  RenderContext view(Matrix4(), Matrix4(), RenderContext::kPassView);
  RenderContext reflection(Matrix4(), Matrix4(), RenderContext::kPassReflection);
  RenderContext refraction(Matrix4(), Matrix4(), RenderContext::kPassRefraction);

  // Another object's water passes: nothing.
  design->Draw(&reflection);
  design->Draw(&refraction);
  EXPECT_TRUE(services.passes.empty());

  // The design's own water, drawn inside its main-view drawing.
  services.inside = [&] {
    // The depth is 1 while the main view is being drawn, which is what lets the two water passes
    // below through.
    EXPECT_EQ(design->DrawDepth(), 1);
    design->Draw(&reflection);
    design->Draw(&refraction);
  };
  design->Draw(&view);
  // The view pass is 0, and the reflection (2) and refraction (1) follow in the order in which the
  // lambda draws them.
  EXPECT_EQ(services.passes, (std::vector<int>{0, 2, 1}));
  // The depth must fall back to 0, or later water passes of other objects would show the design
  // too.
  EXPECT_EQ(design->DrawDepth(), 0);
}

}  // namespace
