// The writers of new library items: where each type's item goes, the merged
// model standing on the origin, textures of a model saved as imported
// moved (or copied) beside it under its name, the plant information file
// read back by the library, destinations outside the type's folder refused,
// failed writes reported, the model cache re-filing an older model of the
// same file, and the add tool taken only where the design allows it.

#include "ui/newlibitem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "core/sceneobjectlist.h"
#include "objects/general/accessory.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/rendermaterial.h"
#include "support/scenecmdfixture.h"
#include "ui/plantinfopage.h"
#include "util/paths.h"

namespace {

// The picture of a written file (TGA through the program's own reader).
QImage ReadPicture(const QString& path) {
  // The result is a null image when the file cannot be opened, which callers test with isNull().
  // Only a name ending in .tga, in whatever case, goes to ReadTga; every other suffix is left to
  // Qt's own image readers.
  QImage picture;
  if (path.endsWith(".tga", Qt::CaseInsensitive)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) ReadTga(file.readAll(), picture);
    return picture;
  }
  return QImage(path);
}

// A model of one quad from lo to hi (a slope up from lo's corner), with the
// texture when one is given.
void AddQuad(Model& model, const Point3& lo, const Point3& hi, const QString& texture = {}) {
  // Each row is a position, a normal and a texture coordinate. The corners run round the quad: two
  // at lo.y on the lo.z side, then two at hi.y on the hi.z side. One quad is therefore enough to
  // give a bounding box that spans exactly lo to hi, which the placement test relies on.
  const Vertex vertices[4] = {{lo.x, lo.y, lo.z, 0, 1, 0, 0, 0},
                              {hi.x, lo.y, lo.z, 0, 1, 0, 1, 0},
                              {hi.x, hi.y, hi.z, 0, 1, 0, 1, 1},
                              {lo.x, hi.y, hi.z, 0, 1, 0, 0, 1}};
  // Two triangles share the diagonal from corner 0 to corner 2, so four vertices and six indices
  // make the quad. The Mesh constructor below is given the same counts.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  RenderMaterial material;
  // Without a texture the material is left as constructed, and the fixture supplies the default
  // picture for that case.
  if (!texture.isEmpty()) material.SetTexture(texture, false);
  auto* part = new Part(QStringLiteral("quad"), &model);
  part->AddMesh(new Mesh(vertices, indices, 0, 4, 6, material, nullptr));
  model.RootPart()->AddChild(part);
}

// MakeEmpty() comes before AddQuad(), which hangs its part on RootPart(). The caller owns the
// model and passes the writer a plain pointer to it.
std::unique_ptr<Model> QuadModel(const Point3& lo, const Point3& hi) {
  auto model = std::make_unique<Model>(QStringLiteral("quad"));
  model->MakeEmpty();
  AddQuad(*model, lo, hi);
  return model;
}

// The model cache as the writer reaches it: models by name, each new one
// read from its file.
class CacheSource : public ModelSource {
 public:
  // Installing and removing the source is tied to this object's life, so a test just declares one
  // before it saves. The manager is declared ahead of previous_ and so is already built when
  // SetModelSource(this) runs. The destructor unregisters before the manager is destroyed.
  CacheSource() : previous_(SetModelSource(this)) {}
  ~CacheSource() override { SetModelSource(previous_); }
  // There is no lookup first: each call files another new model under the path. A fresh pointer
  // under a name therefore shows that the writer asked for the model again after rewriting its
  // file.
  Model* GetModel(const QString& path, const QString&, bool) override {
    auto* model = new Model(path);
    manager.Add(model);
    return model;
  }
  ResMgr* GetModelMgr() override { return &manager; }
  ResMgr manager;

 private:
  ModelSource* previous_ = nullptr;
};

// An object that records what the writers tell the design's objects.
class ReplaceProbe : public AnyObj {
 public:
  using AnyObj::AnyObj;
  // Both overrides only record their arguments and change nothing, so a test can check how often
  // the writer called, with which model and with which form of the path.
  void ReplaceModel(Model* model, const QString& path) override {
    replaced.push_back({model, path});
  }
  void ReloadModel(const QString& path) override { reloaded.append(path); }
  std::vector<std::pair<Model*, QString>> replaced;
  QStringList reloaded;
};

// Keeps a default property of a class list and puts it back.
class KeptDefault {
 public:
  // A class's property list is shared by all its objects and outlives a single test, so a default
  // set by a save would otherwise leak into later tests. Declare this before the save. The
  // destructor puts the value back even when an ASSERT leaves the test early. The list is held by
  // reference and must outlive the guard.
  KeptDefault(PropRecordList& list, int id) : list_(list), id_(id) {
    value_ = list.GetString(id, QString());
  }
  ~KeptDefault() { list_.SetValue(id_, value_); }

 private:
  PropRecordList& list_;
  int id_;
  QString value_;
};

// Runs the writers against a scene with a handful of registered tools, with message boxes caught
// and a plant ResourceInfo of its own. The message box handler and the ResourceInfo pointer are
// process-wide settings, so the constructor keeps the earlier ones and TearDown() puts them back.
// A test reads boxes to see what the user would have been told.
class NewLibItemTest : public SceneCommandTest {
 protected:
  NewLibItemTest() {
    StartScene({&probeCreator, &moveTool, &addPlantTool, &addAccessoryTool, &addPoolTool});
    // The handler notes the text and answers OK at once, so no real box waits for a click. It
    // captures this, so it must not stay installed after the fixture is gone.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
    previousInfo_ = SetPlantResourceInfo(&info);
    // The picture a material without a texture of its own falls back to.
    WritePicture(Program("data/default/default.jpg"), qRgb(128, 128, 128));
  }
  // The globals are restored first, while the members they point to still exist, and then the base
  // class takes the scene down.
  void TearDown() override {
    SetPlantResourceInfo(previousInfo_);
    platform::SetMessageBoxHandler(previousBoxes_);
    SceneCommandTest::TearDown();
  }

  // Both helpers simply join strings, so the base folders must end in a slash and rest must not
  // begin with one.
  QString Custom(const QString& rest) const { return app.CustomDataFolder() + rest; }
  QString Program(const QString& rest) const { return app.programFolder + rest; }
  // QImage::save() does not create folders, hence the mkpath() first. The file format follows from
  // the suffix of the path. A failed ASSERT here ends only this helper: the failure is recorded,
  // but the calling test runs on.
  static void WritePicture(const QString& path, QRgb colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
  }

  // Makes the table build a ReplaceProbe wherever a kClassBoxObj is asked for. The static_casts
  // from CreateControl(kClassBoxObj) in the tests are valid only because of this.
  ClassIdCreator<ReplaceProbe> probeCreator{kClassBoxObj};
  TestToolCreator moveTool{kClassMoveTool};
  TestToolCreator addPlantTool{kClassAddPlantTool};
  TestToolCreator addAccessoryTool{kClassAddAccessoryTool};
  TestToolCreator addPoolTool{kClassAddPoolTool};
  ResourceInfo info;
  QStringList boxes;

 private:
  platform::MessageBoxHandler previousBoxes_;
  ResourceInfo* previousInfo_ = nullptr;
};

// ---- The type tables.

TEST_F(NewLibItemTest, TypesNameTheirFoldersClassesAndTools) {
  // A tool id of 0 means the type has no add tool, as with balusters. The rows -1 and 16 check
  // both ends of the range, and each falls back to Accessory in all four functions.
  const struct {
    int type;
    const char* folder;
    const char* name;
    int classId;
    int toolId;
  } models[] = {
      {kModelAccessory, "accessory/Custom/", "Accessory", kClassAccessory, kClassAddAccessoryTool},
      {kModelBaluster, "deck_fence/baluster/Custom/", "Baluster", kClassDeck, 0},
      {kModelPlant, "plant/Custom/", "Plant", kClassPlant, kClassAddPlantTool},
      {kModelWindow, "building/window/Custom/", "Window", kClassWindow, kClassAddWindowTool},
      // Out of the table: Accessory.
      {-1, "accessory/Custom/", "Accessory", kClassAccessory, kClassAddAccessoryTool},
      {16, "accessory/Custom/", "Accessory", kClassAccessory, kClassAddAccessoryTool},
  };
  for (const auto& c : models) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ModelTypeFolder(c.type), Custom(QLatin1String(c.folder)));
    EXPECT_EQ(ModelTypeName(c.type), QLatin1String(c.name));
    EXPECT_EQ(ModelTypeClassId(c.type), c.classId);
    EXPECT_EQ(ModelTypeToolId(c.type), c.toolId);
  }
  // Unlike model types, an unknown picture type does not fall back to a usable one: it gives an
  // empty sub-folder, class 0 and tool 0, so callers cannot treat the two tables alike.
  const struct {
    int type;
    const char* folder;
    int classId;
    int toolId;
  } pictures[] = {
      {kPictureDeckFence, "deck_fence/Custom/", kClassFence, 0},
      {kPicturePlant, "plant_picture/Custom/", kClassPlant, kClassAddPlantTool},
      {kPictureRegion, "region/Custom/", kClassRegion, kClassAddRegionTool},
      {kPictureRetWall, "retwall/Custom/", kClassRetWall, kClassAddEdgingTool},
      {kPictureTerrain, "terrain/Custom/", kClassTerrain, 0},
      // Out of the table: the bare Custom Data folder and no class.
      {16, "", 0, 0},
  };
  for (const auto& c : pictures) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(PictureTypeFolder(c.type), Custom(QLatin1String(c.folder)));
    EXPECT_EQ(PictureTypeClassId(c.type), c.classId);
    EXPECT_EQ(PictureTypeToolId(c.type), c.toolId);
  }
  // The name has slashes in it, so it serves as a label and cannot be used as a file or folder
  // name.
  EXPECT_EQ(PictureTypeName(kPictureRegion), QStringLiteral("Region/Patio/Path/Pond/Stream Fill"));
  // The folders are not created by asking.
  EXPECT_FALSE(QFileInfo::exists(ModelTypeFolder(kModelWindow)));
}

TEST_F(NewLibItemTest, PictureDefaultsFeedEveryPropertyOfTheirKind) {
  // Coping is property 31 of a pool and property 20 of a pool decking, and one call must set both.
  // Property 15, the pool finish, is the control that must not change.
  KeptDefault coping(Pool::ClassPropList(), 31);
  KeptDefault deckingCoping(PoolDecking::ClassPropList(), 20);
  KeptDefault finish(Pool::ClassPropList(), 15);
  SetPictureTypeDefault(kPicturePoolCoping, Custom("pool/coping/Custom/Stone.jpg"));
  // The default is kept in stored form, not as the absolute path passed in: relative, starting at
  // Custom Data and with backslashes.
  const QString stored = QStringLiteral("Custom Data\\pool\\coping\\Custom\\Stone.jpg");
  EXPECT_EQ(Pool::ClassPropList().GetString(31, QString()), stored);
  EXPECT_EQ(PoolDecking::ClassPropList().GetString(20, QString()), stored);
  EXPECT_NE(Pool::ClassPropList().GetString(15, QString()), stored);
}

// ---- Destinations.

TEST_F(NewLibItemTest, DestinationsOutsideTheTypesFolderAreRefused) {
  const QString folder = ModelTypeFolder(kModelAccessory);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(app.documentsFolder + "elsewhere"));
  // The link lies inside the accessory folder but leads to elsewhere. As text, escape/Birdbath.qvm
  // is within the folder, so comparing path strings is not enough to refuse it; the link has to be
  // followed.
  ASSERT_TRUE(QFile::link(app.documentsFolder + "elsewhere", folder + "escape"));
  // Characters not allowed in a name are dropped: "Bird:ba*th?.qvm" becomes "Birdbath.qvm", while
  // "?*.qvm" has no name left and is refused. Double points inside a name shrink to one, but ".."
  // as a folder step is resolved. The stored path with two such steps ends at Custom Data\x.qvm,
  // which is still under Custom Data yet outside the type's own folder, and so is refused.
  const struct {
    const char* what;
    QString destination;
    QString expected;  // empty: refused
  } cases[] = {
      {"in the folder", folder + "Birdbath.qvm", folder + "Birdbath.qvm"},
      {"in a sub-folder", folder + "Mine/Birdbath.qvm", folder + "Mine/Birdbath.qvm"},
      {"stored form", QStringLiteral("Custom Data\\accessory\\Custom\\Birdbath.qvm"),
       folder + "Birdbath.qvm"},
      {"name cleaned", folder + "Bird:ba*th?.qvm", folder + "Birdbath.qvm"},
      {"points of a name", folder + "Bird..bath.qvm", folder + "Bird.bath.qvm"},
      {"another type's folder", ModelTypeFolder(kModelPlant) + "Birdbath.qvm", QString()},
      {"the documents folder", app.documentsFolder + "Birdbath.qvm", QString()},
      {"climbing out", folder + "../../../Birdbath.qvm", QString()},
      {"climbing out, stored", QStringLiteral("Custom Data\\accessory\\Custom\\..\\..\\x.qvm"),
       QString()},
      {"through a link", folder + "escape/Birdbath.qvm", QString()},
      {"no name", folder + "?*.qvm", QString()},
      {"a drive path", QStringLiteral("C:\\Birdbath.qvm"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_EQ(CheckLibraryDestination(c.destination, folder, &error), c.expected);
    // The error text and the returned path exclude each other: an accepted path leaves the error
    // empty, and a refusal fills it.
    EXPECT_EQ(error.isEmpty(), !c.expected.isEmpty());
    if (!error.isEmpty()) EXPECT_TRUE(error.contains("must be written to the directory"));
  }

  // The writer refuses with its message and writes nothing.
  auto model = QuadModel(Point3(0, 0, 0), Point3(1, 1, 1));
  // The last two flags ask for the selection to be deleted and for the type's add tool to be
  // taken. Both are off here, so only the writing itself is tested.
  EXPECT_FALSE(SaveLibraryModel(kModelAccessory, app.documentsFolder + "elsewhere/Birdbath.qvm",
                                {model.get()}, nullptr, nullptr, false, false));
  EXPECT_FALSE(QFileInfo::exists(app.documentsFolder + "elsewhere/Birdbath.qvm"));
  // The count is asserted before boxes[0] is read, because indexing an empty list would crash the
  // test instead of failing it.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QDir::cleanPath(folder)));
  // The target lies in the accessory folder, which is a library folder but not the one for this
  // picture type. The second box shows that each refused call reports once.
  EXPECT_FALSE(SaveLibraryPicture(kPicturePicture, "data\\picture\\x.png", folder + "x.png",
                                  nullptr, nullptr, false, false));
  EXPECT_EQ(boxes.size(), 2);
}

// ---- Models.

TEST_F(NewLibItemTest, MergedModelsStandOnTheOriginInTheirTypesFolder) {
  KeptDefault accessory(Accessory::ClassPropList(), 4);
  KeptDefault plant(Plant::ClassPropList(), 4);
  const struct {
    int type;
    const char* name;
    PropRecordList* defaults;  // null: the type sets none
  } cases[] = {
      {kModelAccessory, "Birdbath", &Accessory::ClassPropList()},
      {kModelPlant, "Maple", &Plant::ClassPropList()},
      {kModelBaluster, "Spindle", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two pieces of a selection standing at x = 100, z = -50 on ground
    // raised to y = 30.
    auto first = QuadModel(Point3(95, 30, -55), Point3(105, 40, -45));
    // This piece rests on top of the first and inside its outline. Together they span x 95 to 105,
    // y 30 to 48 and z -55 to -45, so the merged model has its centre at x = 100, z = -50 and its
    // foot at y = 30.
    auto second = QuadModel(Point3(100, 40, -50), Point3(102, 48, -48));
    const QString destination = ModelTypeFolder(c.type) + c.name + ".qvm";
    // Read anew in each round, since the accessory round itself changes this default. The baluster
    // round then compares with the value at its own start.
    const QString before = Accessory::ClassPropList().GetString(4, QString());
    ASSERT_TRUE(SaveLibraryModel(c.type, destination, {first.get(), second.get()}, nullptr, nullptr,
                                 false, false));
    // The file is read back through a second model opened by its stored path, so the checks below
    // see what was written and not what is still in memory.
    Model saved(MakePathRelative(destination));
    saved.Load();
    EXPECT_TRUE(saved.HasFlag(Model::kOwnFile));
    // The height must stay 48 - 30 = 18 while the foot moves to 0, and the centre moves from (100,
    // -50) to (0, 0) in x and z. Moving the pieces one by one would stack them wrongly and give
    // another height.
    const BoundingBox box = saved.GetBounds(true);
    EXPECT_NEAR(box.min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(box.max.y, 18.0f, 1e-3f);
    EXPECT_NEAR(box.Center().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.Center().z, 0.0f, 1e-3f);
    // The sources keep their place.
    EXPECT_NEAR(first->GetBounds(true).min.x, 95.0f, 1e-3f);
    if (c.defaults) {
      EXPECT_EQ(c.defaults->GetString(4, QString()), MakePathRelative(destination));
    } else {
      EXPECT_EQ(Accessory::ClassPropList().GetString(4, QString()), before);
    }
    // Only a plant item gets an information file, and only with its page.
    EXPECT_FALSE(QFileInfo::exists(ModelTypeFolder(c.type) + c.name + ".inf"));
  }
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_TRUE(app.fatalErrors.isEmpty()) << app.fatalErrors.join("; ").toStdString();
}

TEST_F(NewLibItemTest, NothingToSaveWritesNothingAndSaysNothing) {
  const QString destination = ModelTypeFolder(kModelAccessory) + "Empty.qvm";
  // False with no message: an empty list of models is not reported as an error, unlike a refused
  // destination or a failed write. A caller cannot take false to mean that the user has been told
  // something.
  EXPECT_FALSE(SaveLibraryModel(kModelAccessory, destination, {}, nullptr, nullptr, false, false));
  EXPECT_FALSE(QFileInfo::exists(destination));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(NewLibItemTest, AModelSavedAsImportedTakesItsTexturesAlongUnderItsName) {
  // An import's textures lie in the temporary folder; a library texture
  // that other items use lies in the data folder.
  WritePicture(Custom("temp/temp7_Texture2.png"), qRgb(200, 0, 0));
  WritePicture(Custom("temp/plain.png"), qRgb(0, 200, 0));
  WritePicture(Program("data/accessory/Fountain_stone.png"), qRgb(0, 0, 200));
  Model model(QStringLiteral("imported"));
  model.MakeEmpty();
  // The new name is the item's name plus the old name from the underscore on: temp7_Texture2.png
  // becomes Birdbath_Texture2.png, and Fountain_stone.png becomes Birdbath_stone.png. The first
  // two quads share a texture, so when the second is handled its file has already been moved and
  // only its material needs the new name.
  AddQuad(model, Point3(0, 0, 0), Point3(1, 1, 1), "Custom Data\\temp\\temp7_Texture2.png");
  AddQuad(model, Point3(1, 0, 0), Point3(2, 1, 1), "Custom Data\\temp\\temp7_Texture2.png");
  AddQuad(model, Point3(2, 0, 0), Point3(3, 1, 1), "Custom Data\\temp\\plain.png");
  AddQuad(model, Point3(3, 0, 0), Point3(4, 1, 1), "data\\accessory\\Fountain_stone.png");
  KeptDefault accessory(Accessory::ClassPropList(), 4);

  const QString folder = ModelTypeFolder(kModelAccessory);
  ASSERT_TRUE(SaveLibraryModel(kModelAccessory, folder + "Birdbath.qvm", {&model}, nullptr, nullptr,
                               false, true));
  EXPECT_TRUE(QFileInfo::exists(folder + "Birdbath.qvm"));
  // Moved once, though two meshes use it.
  EXPECT_TRUE(QFileInfo::exists(folder + "Birdbath_Texture2.png"));
  EXPECT_FALSE(QFileInfo::exists(Custom("temp/temp7_Texture2.png")));
  // Copied: the library's own file stays for the items that use it.
  EXPECT_TRUE(QFileInfo::exists(folder + "Birdbath_stone.png"));
  EXPECT_TRUE(QFileInfo::exists(Program("data/accessory/Fountain_stone.png")));
  // Without an underscore a texture stays where it is.
  EXPECT_TRUE(QFileInfo::exists(Custom("temp/plain.png")));

  // The checks look at the model that was passed in, not at a reloaded one: saving also renames
  // the textures in its materials. Otherwise they would still name the temporary file that has
  // been moved away. The meshes are expected in the order the quads were added.
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  ASSERT_EQ(meshes.size(), 4u);
  const QString moved = QStringLiteral("Custom Data\\accessory\\Custom\\Birdbath_Texture2.png");
  // Paths are compared without regard to case, so a change of case in the stored name does not
  // fail the test.
  EXPECT_EQ(meshes[0]->Material().TextureName().compare(moved, Qt::CaseInsensitive), 0)
      << meshes[0]->Material().TextureName().toStdString();
  EXPECT_EQ(meshes[1]->Material().TextureName().compare(moved, Qt::CaseInsensitive), 0);
  EXPECT_TRUE(meshes[2]->Material().TextureName().endsWith("plain.png", Qt::CaseInsensitive));
  EXPECT_TRUE(
      meshes[3]->Material().TextureName().endsWith("Birdbath_stone.png", Qt::CaseInsensitive));
}

TEST_F(NewLibItemTest, AFailedWriteIsReportedWithThePathAndAnsweredFalse) {
  // A folder stands where the file would go: nothing can be written there.
  const QString folder = ModelTypeFolder(kModelAccessory);
  ASSERT_TRUE(QDir().mkpath(folder + "Birdbath.qvm"));
  auto model = QuadModel(Point3(0, 0, 0), Point3(1, 1, 1));
  KeptDefault accessory(Accessory::ClassPropList(), 4);
  const QString before = Accessory::ClassPropList().GetString(4, QString());
  // The destination itself is acceptable, so this gets past the folder check and fails at the
  // write. The text beginning "Error writing" tells this message from a refusal.
  EXPECT_FALSE(SaveLibraryModel(kModelAccessory, folder + "Birdbath.qvm", {model.get()}, nullptr,
                                nullptr, false, false));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Birdbath.qvm"));
  EXPECT_TRUE(boxes[0].startsWith("Error writing"));
  // Nothing after the failed write ran.
  EXPECT_EQ(Accessory::ClassPropList().GetString(4, QString()), before);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), 0);

  // A picture whose source cannot be read.
  const QString pictures = PictureTypeFolder(kPicturePicture);
  // The message names the destination, Sign.png, although it is the source that is missing.
  // Nothing may be left at the destination, or the library would hold a broken item.
  EXPECT_FALSE(SaveLibraryPicture(kPicturePicture, "data\\picture\\missing.png",
                                  pictures + "Sign.png", nullptr, nullptr, false, true));
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].contains("Sign.png"));
  EXPECT_FALSE(QFileInfo::exists(pictures + "Sign.png"));
}

TEST_F(NewLibItemTest, RewritingAFileInUseRefilesTheCachedModelAndTellsTheObjects) {
  CacheSource cache;
  const QString folder = ModelTypeFolder(kModelAccessory);
  const QString relative = QStringLiteral("Custom Data\\accessory\\Custom\\Birdbath.qvm");
  auto* old = new Model(relative);
  // Files a model under the destination's name before the save, as if the design were already
  // using an earlier Birdbath.qvm.
  cache.manager.Add(old);
  auto* probe = static_cast<ReplaceProbe*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*probe, true);
  KeptDefault accessory(Accessory::ClassPropList(), 4);

  auto model = QuadModel(Point3(0, 0, 0), Point3(1, 1, 1));
  // Sets the counter so that the new name can be foretold: the writer takes the next number, 42,
  // for the old model.
  app.runningNumber = 41;
  ASSERT_TRUE(SaveLibraryModel(kModelAccessory, folder + "Birdbath.qvm", {model.get()}, nullptr,
                               nullptr, false, false));
  // The old model is renamed and not removed, so pointers to it stay valid. That frees its former
  // name for the model made from the new file; with both under one name, a lookup could return the
  // outdated one.
  EXPECT_EQ(cache.manager.Find("$$$RenamedDueToImport42"), old);
  Resource* fresh = cache.manager.Find(relative);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  // The object is told exactly once, and gets the old model's pointer with the stored path of the
  // new file.
  ASSERT_EQ(probe->replaced.size(), 1u);
  EXPECT_EQ(probe->replaced[0].first, old);
  EXPECT_EQ(probe->replaced[0].second, relative);
}

// ---- Plants and pictures.

TEST_F(NewLibItemTest, PlantItemsGetAnInformationFileTheLibraryReadsBack) {
  KeptDefault plant(Plant::ClassPropList(), 4);
  PlantInfoWizPage page(0);
  page.SetBotanicalName("Acer rubrum");
  page.SetMatureAgeText("2 years 6 months");
  page.SetMatureHeightText("36\"");
  // The flags count from 0 and the zones from 1, so indexes 2, 3 and 4 are written as "3,4,5".
  plantinfo::ZoneFlags zones{};
  zones[2] = zones[3] = zones[4] = true;
  page.SetZones(zones);

  // A 3-D plant and a picture plant.
  auto model = QuadModel(Point3(0, 0, 0), Point3(10, 36, 10));
  const QString modelPath = ModelTypeFolder(kModelPlant) + "Maple.qvm";
  ASSERT_TRUE(
      SaveLibraryModel(kModelPlant, modelPath, {model.get()}, nullptr, &page, false, false));
  WritePicture(Program("data/picture/birch.png"), qRgb(20, 120, 20));
  const QString picturePath = PictureTypeFolder(kPicturePlant) + "Birch.tga";
  // The source is a PNG and the target a TGA, so this save also converts. It runs after the
  // model's save and asks for the tool, so the plant default and the current tool checked below
  // are the ones it leaves.
  ASSERT_TRUE(SaveLibraryPicture(kPicturePlant, "data\\picture\\birch.png", picturePath, nullptr,
                                 &page, false, true));
  EXPECT_FALSE(ReadPicture(picturePath).isNull());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassAddPlantTool);
  EXPECT_EQ(Plant::ClassPropList().GetString(4, QString()), MakePathRelative(picturePath));

  for (const QString& item : {modelPath, picturePath}) {
    SCOPED_TRACE(item.toStdString());
    // The information file sits beside the item under the same base name: Maple.qvm gives
    // Maple.inf and Birch.tga gives Birch.inf.
    const QString inf = item.left(item.lastIndexOf('.')) + ".inf";
    QFile file(inf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // FF FE is the byte order mark of little-endian UTF-16. It is checked on the raw bytes, before
    // DecodeText() turns them into a string.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The data row starts with two tabs because the Filename and Category columns are left empty.
    // The columns are separated by tabs and the lines end in CR LF.
    EXPECT_EQ(platform::DecodeText(bytes),
              QStringLiteral("\"Filename\"\t\"Category\"\t\"Botanical Name\"\t\"Zones\"\t"
                             "\"Mature Age\"\t\"Mature Height\"\r\n"
                             "\t\t\"Acer rubrum\"\t\"3,4,5\"\t\"2.5\"\t\"36\"\r\n"));
    QString botanical;
    QString zonesText;
    float age = 0.0f;
    float height = 0.0f;
    ASSERT_TRUE(LookupModelInfo(MakePathRelative(item), nullptr, &botanical, &zonesText, &age,
                                &height, nullptr));
    EXPECT_EQ(botanical, QStringLiteral("Acer rubrum"));
    EXPECT_EQ(zonesText, QStringLiteral("3,4,5"));
    // The age changes unit on the way: "2 years 6 months" is written as 2.5 years and read back as
    // 2.5 * 12 = 30 months. The height stays 36 throughout.
    EXPECT_FLOAT_EQ(age, 30.0f);
    EXPECT_FLOAT_EQ(height, 36.0f);
  }
}

TEST_F(NewLibItemTest, PicturesConvertToTheirDestinationsFormat) {
  KeptDefault finish(Pool::ClassPropList(), 15);
  WritePicture(Program("data/picture/tile.png"), qRgb(10, 90, 200));
  const struct {
    int type;
    const char* name;
  } cases[] = {
      {kPicturePoolFinish, "Blue.jpg"},
      {kPicturePoolFinish, "Blue.bmp"},
      {kPicturePoolFinish, "Blue.tga"},
      {kPictureTerrain, "Moss.png"},
  };
  // The order of the rows matters to the checks after the loop. Blue.tga is the last pool finish,
  // so it must be the default that remains, and the terrain row after it must change neither that
  // default nor the tool.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = PictureTypeFolder(c.type) + c.name;
    ASSERT_TRUE(SaveLibraryPicture(c.type, "data\\picture\\tile.png", target, nullptr, nullptr,
                                   false, true));
    const QImage written = ReadPicture(target);
    ASSERT_FALSE(written.isNull());
    // Only the size is compared: JPEG is lossy, so a written colour need not come back exactly.
    EXPECT_EQ(written.size(), QSize(4, 4));
    // No .inf beside a picture that is not a plant.
    EXPECT_FALSE(QFileInfo::exists(target.left(target.lastIndexOf('.')) + ".inf"));
  }
  // The terrain type has no tool; the pool finish's tool stays.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassAddPoolTool);
  EXPECT_EQ(Pool::ClassPropList().GetString(15, QString()),
            QStringLiteral("Custom Data\\pool\\finish\\Custom\\Blue.tga"));
}

TEST_F(NewLibItemTest, TheAddToolIsTakenOnlyWhereTheDesignLetsObjectsBeAdded) {
  KeptDefault plant(Plant::ClassPropList(), 4);
  WritePicture(Program("data/picture/birch.png"), qRgb(20, 120, 20));
  const QString target = PictureTypeFolder(kPicturePlant) + "Birch.tga";
  const struct {
    const char* what;
    // Each filter is a class id combined with a flag for hidden or frozen. Either one keeps the
    // add tool from being taken.
    std::vector<uint32_t> filters;
    bool locked;
    bool switchTool;
    int tool;
  } cases[] = {
      {"free", {}, false, true, kClassAddPlantTool},
      {"not asked", {}, false, false, kClassMoveTool},
      {"plants hidden", {kClassPlant | kTypeFilterHidden}, false, true, kClassMoveTool},
      {"plants frozen", {kClassPlant | kTypeFilterFrozen}, false, true, kClassMoveTool},
      {"layer locked", {}, true, true, kClassMoveTool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every round sets the tool, the filters and the lock afresh, so nothing carries over from the
    // row before. The move tool is the starting point because it differs both from the plant tool
    // and from 0, so a tool that was wrongly cleared would show too.
    scene->SetTool(kClassMoveTool);
    scene->SetTypeFilters(c.filters);
    scene->GetLayers().SetLocked(scene->GetCurrentLayer(), c.locked);
    // The answer is true even where the tool is not taken: it speaks for the saved item, not for
    // the switch.
    EXPECT_TRUE(SaveLibraryPicture(kPicturePlant, "data\\picture\\birch.png", target, nullptr,
                                   nullptr, false, c.switchTool));
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.tool);
    // The item and the default are written all the same.
    EXPECT_EQ(Plant::ClassPropList().GetString(4, QString()), MakePathRelative(target));
  }
}

TEST_F(NewLibItemTest, TheSelectionIsDeletedAsOneUndoableStep) {
  auto* a = static_cast<ReplaceProbe*>(table.CreateControl(kClassBoxObj));
  auto* b = static_cast<ReplaceProbe*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*a, true);
  scene->AddObject(*b, true);
  // Only a is selected; b is there to show that deleting the selection leaves other objects alone.
  a->Select(true);
  KeptDefault accessory(Accessory::ClassPropList(), 4);
  auto model = QuadModel(Point3(0, 0, 0), Point3(1, 1, 1));
  ASSERT_TRUE(SaveLibraryModel(kModelAccessory, ModelTypeFolder(kModelAccessory) + "Cube.qvm",
                               {model.get()}, nullptr, nullptr, true, false));
  EXPECT_FALSE(InScene(a));
  EXPECT_TRUE(InScene(b));
  // A single Undo() must bring back the very same object, since the test looks for the pointer a
  // again.
  history.Undo();
  EXPECT_TRUE(InScene(a));
  // The choice is remembered for the next wizard.
  EXPECT_EQ(platform::GetProfile().GetProfileInt("Settings", "ModelWizardDeleteOld", -1), 1);
}

}  // namespace
