// Columns, parts, pool accessories and rocks: accessories with their own
// library folder, defaults, panel and materials-list line; the rock's
// texture and keys.

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/column.h"
#include "objects/general/modellibrary.h"
#include "objects/water/poolaccessory.h"
#include "objects/water/rock.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Models that remember their file and the texture put on them. Every
// model stands on the origin; its size is the file's entry in `sizes`
// (10 x 30 x 10 for any other file).
struct FileModel {
  // The path exactly as TakeModel received it; it is also the key that GetBounds looks up in
  // `sizes`.
  QString file;
  Matrix4 root;
  // Stays 0 until ApplyTexture writes a number. CountingTextures numbers its names from 1, so a
  // new model that nobody has textured differs from one carrying a known texture.
  int texture = 0;
};

// Hands out FileModel objects under the Model type that the accessories hold. The calls overridden
// here cast the pointer back, so a test can look at what an accessory did to its model.
class FileModels : public StubAccessoryModels {
 public:
  // Valid only for a model that came from TakeModel of this class: the cast is unchecked, and any
  // other Model would be read as the wrong type.
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  // Each call makes a new record, even for a path taken before, so two accessories with the same
  // file keep separate roots and textures. The records are held by unique_ptr, so the pointers
  // handed out stay valid when the vector grows.
  Model* TakeModel(const QString& path, bool) override {
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  // The box is centred on x and z and stands on y 0 before the root moves it. The 20 x 10 x 40
  // boulder therefore spans (-10, 0, -20) to (10, 10, 20) and is then carried to where the
  // accessory stands.
  BoundingBox GetBounds(Model& model, bool) override {
    const Point3 size = sizes.value(Of(model).file, Point3(10, 30, 10));
    BoundingBox box(Point3(-size.x / 2, 0, -size.z / 2), Point3(size.x / 2, size.y, size.z / 2));
    box.Transform(Of(model).root);
    return box;
  }

  // Filled by the fixture before a test places anything. The lookup is by exact text, so a path
  // spelled differently gets the 10 x 30 x 10 size.
  QHash<QString, Point3> sizes;

 private:
  // Owns every model handed out and drops none before the fixture ends, so a test can still read a
  // model that its rock has replaced.
  std::vector<std::unique_ptr<FileModel>> models_;
};

// Texture references counted by name; a texture is a number, 1 upwards.
class CountingTextures : public RockTextureMaker {
 public:
  // Installs itself as the texture maker and remembers the one it displaced. The destructor puts
  // that one back, so makers must go in the reverse order of their making.
  CountingTextures() : previous_(SetMaker<RockTextureMaker>(this)) {}
  ~CountingTextures() override { SetMaker<RockTextureMaker>(previous_); }
  // A name gets its number at its first request and keeps it: the first name is 1, the second 2.
  // The number itself travels as the pointer, so the result must not be dereferenced, only handed
  // back to this class.
  RockTexture* TakeTexture(const QString& name) override {
    if (!ids.contains(name)) ids.insert(name, static_cast<int>(ids.size()) + 1);
    ++held[name];
    return reinterpret_cast<RockTexture*>(static_cast<intptr_t>(ids.value(name)));
  }
  // Finds the name again from the number. A null pointer is number 0, which no name has, so the
  // count goes to the empty name and the named entries that the tests read stay right.
  void ReleaseTexture(RockTexture* texture) override {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(texture));
    --held[ids.key(id)];
  }
  // Writes the number on the model and leaves the counts alone: putting a texture on a model takes
  // no further reference.
  void ApplyTexture(Model& model, RockTexture* texture) override {
    FileModels::Of(model).texture = static_cast<int>(reinterpret_cast<intptr_t>(texture));
  }

  // Entries stay after the last release, so a test can still ask for the number of a texture that
  // is no longer held.
  QHash<QString, int> ids;
  // References taken less references given back, by name. A name never taken reads as 0, the same
  // as one fully released.
  QHash<QString, int> held;

 private:
  RockTextureMaker* previous_;
};

// Serves twice: PlaceRock's texture when a test names none, and the texture expected of a rock
// whose saved lines have no RockTex key.
const QString kDefaultRockTexture = QStringLiteral("data\\rock\\rock6.jpg");
const QString kBoulder = QStringLiteral("data\\rock\\model\\Boulder24.qvm");
const QString kFlatRock = QStringLiteral("data\\rock\\model\\Flat Rock3.qvm");

class LibraryAccessoryTest : public testing::Test {
 protected:
  // The creators are registered before the first CreateControl, because the table makes its
  // objects by class id from the registry. The scene comes after the table is made current.
  LibraryAccessoryTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorColumn());
    registry.Register(GetCreatorPartObj());
    registry.Register(GetCreatorPoolAccessory());
    registry.Register(GetCreatorRock());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    models.sizes.insert(kBoulder, Point3(20, 10, 40));
    models.sizes.insert(kFlatRock, Point3(50, 5, 30));
  }
  ~LibraryAccessoryTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Makes the accessory by class id, so `classId` has to be that of an accessory class: the cast
  // is not checked. The table owns the result. With `add` false the object stays out of the scene
  // and thus out of its materials list.
  Accessory* Place(int classId, const QString& model, bool add = true) {
    auto* accessory = static_cast<Accessory*>(table.CreateControl(classId));
    accessory->Setup(model, Point3(10, 0, 20), Point3(), Point3(), 0.0f, false, true);
    if (add) scene->AddObject(*accessory, true);
    return accessory;
  }
  // Uses the rock's own Setup, which takes the texture as well. The texture is in place before the
  // rock enters the scene, and a test that names none gets the default.
  Rock* PlaceRock(const QString& model, const QString& texture = kDefaultRockTexture) {
    auto* rock = static_cast<Rock*>(table.CreateControl(kClassRock));
    rock->Setup(model, Point3(0, 0, 0), 0.0f, texture);
    scene->AddObject(*rock, true);
    return rock;
  }

  FakeApp app;
  FileModels models;
  CountingTextures textures;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// One accessory class and what its lists should hold. The two tests of the lists walk the same
// checks for the four classes, so a new class needs only a row here and a creator in the fixture.
struct LibraryCase {
  int classId;
  const char* className;
  // The words put into the title texts, which can differ from the class name: PoolAccessory is
  // titled with "Pool Accessory".
  const char* titleWord;
  const char* folder;
  const char* defaultModel;
  const char* category;
  // Expected of the panel's model picker only. The default list is checked against 0 for each
  // class.
  int panelParam;
  float sliderMax;
  int sizeDecimals;
  // Returns the class's own list by reference, not a copy, so a change made through it would reach
  // later readers of that list.
  std::function<PropRecordList&()> defaults;
};

// Built on the first call and shared afterwards, so the rows must stay unchanged. Parts are the
// only row with decimals in their sizes and with an empty category; rocks are the only one whose
// panel parameter is 0.
const std::vector<LibraryCase>& LibraryCases() {
  static const std::vector<LibraryCase> cases = {
      {kClassColumn, "Column", "Column", "data\\column\\", "data\\column\\column9.qvm", "Columns",
       16, 360.0f, 0, []() -> PropRecordList& { return Column::ClassPropList(); }},
      {kClassPartObj, "PartObj", "Part", "data\\part\\", "data\\part\\Smooth Sphere2.qvm", "", 16,
       360.0f, 2, []() -> PropRecordList& { return PartObj::ClassPropList(); }},
      {kClassPoolAccessory, "PoolAccessory", "Pool Accessory", "data\\pool\\accessory\\",
       "data\\pool\\accessory\\Stairs1.qvm", "Pool Accessories", 16, 600.0f, 0,
       []() -> PropRecordList& { return PoolAccessory::ClassPropList(); }},
      {kClassRock, "Rock", "Rock", "data\\rock\\model\\", "data\\rock\\model\\Boulder24.qvm",
       "Rockery", 0, 120.0f, 0, []() -> PropRecordList& { return Rock::ClassPropList(); }},
  };
  return cases;
}

// Builds the expected title from the same string table the program loads from, so the check
// follows the table's wording. Panels use format 6445 and default lists 6438.
QString Title(int formatId, const char* word) {
  return platform::LoadString(formatId).replace(QStringLiteral("%s"), QString::fromUtf8(word));
}

// The records both lists share: no terrain alignment, the picker over the
// class's folder, the size rows capped at the class's slider maximum; a
// rock's texture picker right after the model.
void ExpectLibraryRecords(const PropRecordList& list, const LibraryCase& c, const QString& model,
                          int param) {
  // A failing check inside this helper names the class. The ASSERT checks below leave only this
  // helper, so the calling test goes on with its own checks after a failure here.
  SCOPED_TRACE(c.className);
  EXPECT_EQ(list.Find(Accessory::kPropAlign), -1);
  EXPECT_EQ(list.Find(Accessory::kPropTitle), -1);
  const PropRecord* picker = list.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->value, model);
  EXPECT_EQ(picker->label, platform::LoadString(6329));
  EXPECT_EQ(picker->extra, QString::fromLatin1(c.folder));
  // For parts the expected text is empty. QString compares null and empty as equal, so a record
  // made without a category passes too.
  EXPECT_EQ(picker->flags, QString::fromUtf8(c.category));
  EXPECT_EQ(picker->context, c.classId);
  EXPECT_EQ(picker->param, param);
  for (int id : {Accessory::kPropWidth, Accessory::kPropDepth, Accessory::kPropHeight}) {
    const PropRecord* size = list.Get(id);
    if (!size) continue;  // the default list has no size rows
    const PropFloatOptions options = size->ParseFloatOptions();
    EXPECT_FLOAT_EQ(options.sliderMaximum, c.sliderMax) << id;
    EXPECT_EQ(options.decimals, c.sizeDecimals) << id;
    EXPECT_FLOAT_EQ(options.minimum, Accessory::kMinSize) << id;
    EXPECT_FLOAT_EQ(options.maximum, Accessory::kMaxSize) << id;
    EXPECT_FALSE(options.label.isEmpty()) << id;
  }
  // The picker was found above, so this index is not -1. The texture row is sought by position,
  // not by id, because its place right after the model is part of what is checked.
  const int model4 = list.Find(Accessory::kPropModel);
  if (c.classId == kClassRock) {
    // Keeps At within the list when the model is its last record.
    ASSERT_LT(model4 + 1, list.Count());
    const PropRecord& texture = list.At(model4 + 1);
    EXPECT_EQ(texture.id, Rock::kPropTexture);
    EXPECT_EQ(texture.type, kUITexture);
    EXPECT_EQ(texture.label, platform::LoadString(6321));
    EXPECT_EQ(texture.extra, QStringLiteral("#material,data\\rock\\"));
    EXPECT_EQ(texture.flags, QStringLiteral("Rockery"));
    EXPECT_EQ(texture.context, kClassRock);
    EXPECT_EQ(texture.param, 0);
  } else {
    EXPECT_EQ(list.Find(Rock::kPropTexture), -1);
  }
}

TEST_F(LibraryAccessoryTest, EachClassHasItsOwnLibraryPanelAndDefaults) {
  for (const LibraryCase& c : LibraryCases()) {
    SCOPED_TRACE(c.className);
    // Not the class's default file, so a panel that showed the default instead of the object's own
    // model would fail. It has no entry in `sizes` either, which makes the object 10 wide, the
    // width read from the panel below.
    const QString model = QString::fromLatin1(c.folder) + QStringLiteral("Other1.qvm");
    Accessory* object = Place(c.classId, model, false);
    EXPECT_EQ(object->GetClassName(), c.className);
    EXPECT_TRUE(object->IsKindOf(c.classId));
    EXPECT_TRUE(object->IsKindOf(kClassAccessory));
    EXPECT_TRUE(object->IsKindOf(kClassObject));
    // The panel is chosen by class id, so each class opens its own panel and not the plain
    // accessory's.
    EXPECT_EQ(object->GetPanelRequest({object}).kind, c.classId);

    PropRecordList panel;
    object->GetProps(panel);
    ASSERT_FALSE(panel.IsEmpty());
    EXPECT_EQ(panel.At(0).id, kModelLibraryTitleId);
    EXPECT_EQ(panel.At(0).value, Title(6445, c.titleWord));
    ExpectLibraryRecords(panel, c, model, c.panelParam);
    // The value rows keep the accessory's values.
    EXPECT_EQ(panel.GetFloat(Accessory::kPropWidth, 0.0f), 10.0f);
    if (c.classId == kClassRock) {
      EXPECT_EQ(panel.GetString(Rock::kPropTexture, QString()), kDefaultRockTexture);
    }
    // A list that has its title already keeps it.
    PropRecordList titled;
    titled.Add(PropRecord(99, QStringLiteral("mine"), kUITitle, QString(), QString()));
    object->GetProps(titled);
    EXPECT_EQ(titled.At(0).id, 99);
    EXPECT_EQ(titled.Find(kModelLibraryTitleId), -1);

    const PropRecordList& defaults = c.defaults();
    ASSERT_FALSE(defaults.IsEmpty());
    EXPECT_EQ(defaults.At(0).id, kModelLibraryTitleId);
    EXPECT_EQ(defaults.At(0).value, Title(6438, c.titleWord));
    // The same records as in the panel, now with the class's default file and parameter 0. The
    // size rows may be absent here, and the helper skips them.
    ExpectLibraryRecords(defaults, c, QString::fromLatin1(c.defaultModel), 0);
    EXPECT_NE(defaults.Get(Accessory::kPropElevation), nullptr);
  }
  // The accessory's own defaults are left as they were.
  EXPECT_EQ(Accessory::ClassPropList().GetString(Accessory::kPropModel, QString()),
            QString::fromLatin1(Accessory::kDefaultModel));
  // Asked after the four classes have made their lists without the alignment row. It shows that
  // they took it out of copies and not out of the accessory's own list.
  EXPECT_NE(Accessory::ClassPropList().Get(Accessory::kPropAlign), nullptr);
}

// Columns and pool accessories count, rocks measure their volume, parts
// stay out of the list.
TEST_F(LibraryAccessoryTest, MaterialsListLinesByClass) {
  const QString column = QStringLiteral("data\\column\\column9.qvm");
  const QString stairs = QStringLiteral("data\\pool\\accessory\\Stairs1.qvm");
  // Two columns of one file should merge into a single line of quantity 2, while the one pool
  // accessory gives a line of quantity 1.
  Place(kClassColumn, column);
  Place(kClassColumn, column);
  Place(kClassPoolAccessory, stairs);
  // Has no row in the expected lines. The comparison of counts further down fails if a part adds a
  // line.
  Place(kClassPartObj, QStringLiteral("data\\part\\Smooth Sphere2.qvm"));
  Rock* rock = PlaceRock(kBoulder);
  // The aspect lock goes off first, so that setting one side does not rescale the others. The
  // boulder, 20 x 10 x 40 by itself, then becomes exactly 20 x 30 x 40.
  rock->SetProp(Accessory::kPropAspect, QStringLiteral("0"));
  rock->SetProp(Accessory::kPropWidth, QStringLiteral("20"));
  rock->SetProp(Accessory::kPropHeight, QStringLiteral("30"));
  rock->SetProp(Accessory::kPropDepth, QStringLiteral("40"));
  // The volume expected below is 20 x 30 x 40 = 24000, so the test stops here if the size is not
  // what it was set to.
  ASSERT_EQ(rock->GetSize(), Point3(20, 30, 40));

  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  struct Line {
    QString category, item, source;
    float quantity;
    int kind;
  };
  const std::vector<Line> expected = {
      {QStringLiteral("Building"), platform::LoadString(6435), column, 2.0f,
       static_cast<int>(ValueKind::Number)},
      {QStringLiteral("Pool"), platform::LoadString(6529), stairs, 1.0f,
       static_cast<int>(ValueKind::Number)},
      {platform::LoadString(6066), platform::LoadString(6474), kBoulder, 24000.0f,
       static_cast<int>(ValueKind::Volume)},
  };
  // Flattens the categories into pointers to the list's own items. They are good only as long as
  // `list` is neither changed nor gone.
  std::vector<const MaterialsItem*> found;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) found.push_back(&entry);
  }
  // The counts must agree first: the loop below looks only for expected lines, so it would not
  // notice an extra one.
  ASSERT_EQ(found.size(), expected.size());
  for (const Line& line : expected) {
    SCOPED_TRACE(line.item.toStdString());
    const MaterialsItem* match = nullptr;
    // Lines are matched by their description alone, since their order in the list is not part of
    // the check. The category, source, quantity and kind are then compared on the match.
    for (const MaterialsItem* entry : found) {
      if (entry->kindDescription == line.item) match = entry;
    }
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->category, line.category);
    EXPECT_EQ(match->source, line.source);
    EXPECT_FLOAT_EQ(match->quantity, line.quantity);
    EXPECT_EQ(match->kind, line.kind);
  }
}

TEST_F(LibraryAccessoryTest, RockKeysLeadWithItsTextureAndReopen) {
  // A texture other than the default, so reading it back shows that the key was used and not just
  // the default filled in.
  Rock* rock = PlaceRock(kFlatRock, QStringLiteral("data\\rock\\rock2.jpg"));
  rock->SetProp(Accessory::kPropElevation, QStringLiteral("4"));
  const QStringList saved = SavedLines(*rock);
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_EQ(saved.first(), QStringLiteral("RockTex=data\\rock\\rock2.jpg"));
  // The texture line is at 0. If no Layer line were saved, indexOf would give -1 and the
  // comparison would fail, so this also requires that line to be there.
  EXPECT_LT(saved.indexOf(QStringLiteral("RockTex=data\\rock\\rock2.jpg")),
            saved.indexOf(QRegularExpression(QStringLiteral("^Layer=.*"))));

  auto* reopened = static_cast<Rock*>(table.CreateControl(kClassRock));
  LoadLines(*reopened, saved);
  // Saving again must give the same lines, so no value may change in a round trip, the order of
  // the keys included.
  EXPECT_EQ(SavedLines(*reopened), saved);
  EXPECT_EQ(reopened->GetTexture(), QStringLiteral("data\\rock\\rock2.jpg"));
  // The reopened rock has a model of its own, made with texture 0. A match with the name's number
  // means that reading put the texture on the model and did not only store its name.
  EXPECT_EQ(FileModels::Of(*reopened->GetModel()).texture,
            textures.ids.value(QStringLiteral("data\\rock\\rock2.jpg")));

  // A record written without the texture key gets the default texture.
  QStringList withoutTexture = saved;
  // The texture line leads, as checked above, so this removes just that key and leaves the
  // accessory's lines whole.
  withoutTexture.removeFirst();
  auto* older = static_cast<Rock*>(table.CreateControl(kClassRock));
  // Gives the rock a third texture before it reads. The default found afterwards must then come
  // from the reading itself, not from a value left by the constructor.
  older->SetTexture(QStringLiteral("data\\rock\\rock1.jpg"));
  LoadLines(*older, withoutTexture);
  EXPECT_EQ(older->GetTexture(), kDefaultRockTexture);
  EXPECT_EQ(older->GetModelName(), kFlatRock);
}

// The texture is put on the model, kept through model changes and its
// reference given back when it changes and when the rock goes.
TEST_F(LibraryAccessoryTest, RockTextureIsCountedAndOnEveryModel) {
  const QString granite = QStringLiteral("data\\rock\\granite1.jpg");
  Rock* rock = PlaceRock(kBoulder);
  // One reference for one rock. It also shows that the name has a number, so the comparison of
  // numbers below cannot pass with 0 on both sides.
  EXPECT_EQ(textures.held.value(kDefaultRockTexture), 1);
  EXPECT_EQ(FileModels::Of(*rock->GetModel()).texture, textures.ids.value(kDefaultRockTexture));

  // The count of the old texture must fall to 0 and the new one rise to 1. A rock that took the
  // new one without giving back the old would leave 1 and 1.
  rock->SetProp(Rock::kPropTexture, granite);
  QString value;
  rock->GetProp(Rock::kPropTexture, value);
  EXPECT_EQ(value, granite);
  EXPECT_EQ(textures.held.value(kDefaultRockTexture), 0);
  EXPECT_EQ(textures.held.value(granite), 1);
  EXPECT_EQ(FileModels::Of(*rock->GetModel()).texture, textures.ids.value(granite));

  // The new file brings a new FileModel with texture 0, so the rock has to put its texture on
  // again. The check fails if the texture were applied only when it changes.
  rock->SetProp(Accessory::kPropModel, kFlatRock);
  EXPECT_EQ(FileModels::Of(*rock->GetModel()).texture, textures.ids.value(granite));

  // The count is read after both steps: the scene lets go of the rock, then the table carries out
  // its pending deletions.
  scene->DeleteObject(*rock, true);
  table.ProcessControlDeletions();
  EXPECT_EQ(textures.held.value(granite), 0);
}

// A new model keeps the rock's proportions to its model; with a zero side
// the rock takes the new model's own size.
TEST_F(LibraryAccessoryTest, RockModelChangeKeepsItsScale) {
  // The expected size is the new model's size times the scale on the old one, side by side. In the
  // scaled row 40 x 5 x 10 on the 20 x 10 x 40 boulder is 2, 0.5 and 0.25, which makes the 50 x 5
  // x 30 flat rock 100 x 2.5 x 7.5.
  struct Case {
    const char* name;
    Point3 size;      // before the change, on the 20 x 10 x 40 boulder
    Point3 expected;  // on the 50 x 5 x 30 flat rock
  } cases[] = {
      {"own size", Point3(20, 10, 40), Point3(50, 5, 30)},
      {"scaled", Point3(40, 5, 10), Point3(100, 2.5f, 7.5f)},
      {"zero width", Point3(0, 10, 40), Point3(50, 5, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rock* rock = PlaceRock(kBoulder);
    // With the aspect lock on, setting the width could move the other sides, and the sizes in the
    // table would not be the ones the model change starts from.
    rock->SetProp(Accessory::kPropAspect, QStringLiteral("0"));
    rock->SetProp(Accessory::kPropWidth, QString::number(c.size.x));
    rock->SetProp(Accessory::kPropHeight, QString::number(c.size.y));
    rock->SetProp(Accessory::kPropDepth, QString::number(c.size.z));
    rock->SetProp(Accessory::kPropModel, kFlatRock);
    EXPECT_EQ(rock->GetModelName(), kFlatRock);
    // The sizes pass through text and through a division by the old model's side, so they are
    // compared with a small tolerance.
    EXPECT_NEAR(rock->GetSize().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(rock->GetSize().y, c.expected.y, 1e-3f);
    EXPECT_NEAR(rock->GetSize().z, c.expected.z, 1e-3f);
  }
}

}  // namespace
