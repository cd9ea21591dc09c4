// Fountains: keys, panel and default lists, curtain part names, and which
// effect parts become water when, through a recording body maker.

#include "objects/water/fountain.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/water/fountainbody.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// A model is its file name and the effect parts it has.
struct FakeModel {
  QString file;
  Matrix4 root;
  int taken = 0;  // the how-many-th model taken
};

class FakeModels : public StubAccessoryModels {
 public:
  // Undoes the cast made in TakeModel, so it may be given only models that came from there.
  static FakeModel& Of(Model& model) { return *reinterpret_cast<FakeModel*>(&model); }
  // Makes a new record at each call, even for a path taken before, so Taken() counts calls and not
  // distinct files. The records are held by pointer, which keeps their addresses valid while the
  // vector grows, and they live as long as this object.
  Model* TakeModel(const QString& path, bool) override {
    models_.push_back(std::make_unique<FakeModel>());
    models_.back()->file = path;
    models_.back()->taken = static_cast<int>(models_.size());
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  // A box 72 wide and deep and 60 high standing on the model's origin, moved by whatever root
  // PlaceModel stored last. The file name plays no part in it.
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-36, 0, -36), Point3(36, 60, 36));
    box.Transform(Of(model).root);
    return box;
  }
  int Taken() const { return static_cast<int>(models_.size()); }

 private:
  std::vector<std::unique_ptr<FakeModel>> models_;
};

// Records what the fountain asks of the render side. The effect parts of
// a model are the names listed for its file; a part is its index + 1.
class RecordingBodies : public FountainBodyMaker {
 public:
  // Installs this recorder as the current maker and keeps the one it replaced for the destructor.
  // A fountain made earlier would not have got its body from here.
  RecordingBodies() : previous_(SetMaker<FountainBodyMaker>(this)) {}
  ~RecordingBodies() override { SetMaker<FountainBodyMaker>(previous_); }

  // Every fountain gets the address of the same counter as its body, so the number of streams is
  // shared between fountains. Tests that check StreamCount therefore work with one fountain; live
  // counts the bodies handed out and not yet returned.
  FountainBody* CreateBody(Fountain&) override {
    ++live;
    return reinterpret_cast<FountainBody*>(&streams);
  }
  void DestroyBody(FountainBody*) override { --live; }
  BoundingBox PrepareModel(Model&) override {
    ++prepared;
    return BoundingBox();
  }
  // A file without an entry in parts yields an empty list, so its model simply has no effect
  // parts.
  void CollectEffectParts(Model& model, std::vector<FountainEffectPart>& out) override {
    const QStringList names = parts.value(FakeModels::Of(model).file);
    for (qsizetype i = 0; i < names.size(); ++i) {
      FountainEffectPart part;
      part.name = names[i];
      // Counting from 1 keeps the first part from being a null pointer. In the mixed model
      // "fx_mist" is at index 6 and so becomes part 7.
      part.part = reinterpret_cast<Part*>(static_cast<intptr_t>(i + 1));
      out.push_back(part);
    }
  }
  // Turns the pointer back into its number and keeps the order of the calls; the list of parts
  // itself is not changed, so a later collection reports the part again.
  void DeletePart(Model&, Part* part) override {
    deleted.push_back(static_cast<int>(reinterpret_cast<intptr_t>(part)));
  }
  // Notes the kind of every water built, in order, but counts a stream only for the walkthrough. A
  // bell built while designing thus adds to built and leaves streams at 0.
  void BuildWaterStream(Fountain&, FountainBody&, Model&, int kind, Part*, const Point3&,
                        bool walkthrough) override {
    built.push_back(kind);
    if (walkthrough) ++streams;
  }
  int StreamCount(const FountainBody&) const override { return streams; }
  void ClearStreams(FountainBody&) override { streams = 0; }
  void AnimateStreams(Fountain&, FountainBody&, float) override { ++animated; }
  void BindWaterMaterial(Fountain&, FountainBody&, ShaderState&, const RenderMaterial&) override {}
  void SetWaterGlow(float) override {}

  QHash<QString, QStringList> parts;
  std::vector<int> built;
  std::vector<int> deleted;
  int streams = 0;
  int live = 0;
  int prepared = 0;
  int animated = 0;

 private:
  FountainBodyMaker* previous_ = nullptr;
};

// The model Place uses unless told otherwise, and also the one the class's default list must
// offer. With a pool and a bell among its parts, it gives one water to build.
const QString kDefaultModel = QStringLiteral("data\\fountain\\Fountain5.qvm");
const QString kMixed = QStringLiteral("data\\fountain\\Mixed.qvm");

class FountainTest : public testing::Test {
 protected:
  // The creators are registered before the table is asked for a control of their class, and the
  // table is made current before the scene is created. The effect parts are listed here so that
  // they are known before any fountain collects them.
  FountainTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorFountain());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    bodies.parts.insert(kDefaultModel, {QStringLiteral("fx_pool"), QStringLiteral("fx_bell")});
    bodies.parts.insert(
        kMixed, {QStringLiteral("FX_Bell01"), QStringLiteral("fx_trumpet"),
                 QStringLiteral("fx_waterfall2"), QStringLiteral("fx_pool"),
                 QStringLiteral("fx_rip"), QStringLiteral("fx_bird"), QStringLiteral("fx_mist")});
  }
  // Destroys the controls while the recorder and the models are still there, since fountains give
  // their bodies back to the recorder. The previous table becomes current again only after that.
  ~FountainTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Sets the fountain up before it joins the scene, so the scene receives it with its model and
  // position. The table made it and destroys it in the end, so callers must not delete the
  // pointer.
  Fountain* Place(const QString& model = kDefaultModel) {
    auto* fountain = static_cast<Fountain*>(table.CreateControl(kClassFountain));
    fountain->SetupAt(model, Point3(10, 0, 20), 2.0f);
    scene->AddObject(*fountain, true);
    return fountain;
  }

  FakeApp app;
  FakeModels models;
  RecordingBodies bodies;
  // Declared before table, which is constructed from it, and after the fakes. Members are
  // destroyed in reverse order, so the table goes first and the fakes outlast it.
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// The cases ignore letter case and accept "fx_waterfall" even with an underscore suffix. After the
// short "fx_wfall", digits and letters are accepted but an underscore is not: "fx_wfall12" is a
// curtain, "fx_wfall1_2" a corner.
TEST(FountainCurtainNames, TellCurtainsFromWaterfallCorners) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"fx_waterfall", true}, {"FX_Waterfall_left", true},
      {"fx_wfall", true},     {"fx_wfall12", true},
      {"fx_WFALL3b", true},   {"fx_wfall1_2", false},
      {"fx_wfall_", false},   {"fx_wfal", false},
      {"fx_water", false},    {"", false},
      {"fx_bell", false},
  };
  for (const auto& [name, curtain] : cases)
    EXPECT_EQ(IsFountainCurtainPartName(QString::fromLatin1(name)), curtain) << name;
}

TEST_F(FountainTest, NewFountainHasItsDefaultsAndKeysRoundTripExactly) {
  Fountain* fountain = Place();
  EXPECT_EQ(fountain->GetClassName(), "Fountain");
  EXPECT_TRUE(fountain->IsKindOf(kClassAccessory));
  EXPECT_EQ(bodies.live, 1);

  QStringList saved = SavedLines(*fountain);
  // The first four values are written with six decimals, the volume as a whole number. The
  // comparison is on text, so a change of format fails as surely as a change of value.
  const QStringList expected = {
      QStringLiteral("FlowRate=20.000000"), QStringLiteral("Transparency=10.000000"),
      QStringLiteral("SpraySize=50.000000"), QStringLiteral("SprayDensity=50.000000"),
      QStringLiteral("SoundVolume=100")};
  // Guards the subtraction below, which would give a negative start if fewer than five lines had
  // been saved.
  ASSERT_GE(saved.size(), expected.size());
  // The fountain's keys close the record, in this order.
  EXPECT_EQ(saved.mid(saved.size() - expected.size()), expected);
  EXPECT_GT(saved.indexOf(QStringLiteral("FlowRate=20.000000")),
            saved.indexOf(QStringLiteral("Version=101")));

  // Values the panel cannot set travel through the file unchanged.
  QStringList edited = saved;
  // The edits are made on a copy of the saved text. 87.25 has an exact binary form, so reading and
  // writing it must give back "87.250000" to the last digit.
  edited.replaceInStrings(QStringLiteral("FlowRate=20.000000"),
                          QStringLiteral("FlowRate=87.250000"));
  edited.replaceInStrings(QStringLiteral("Transparency=10.000000"),
                          QStringLiteral("Transparency=100.000000"));
  edited.replaceInStrings(QStringLiteral("SoundVolume=100"), QStringLiteral("SoundVolume=-3"));
  auto* reopened = static_cast<Fountain*>(table.CreateControl(kClassFountain));
  LoadLines(*reopened, edited);
  EXPECT_FLOAT_EQ(reopened->GetFlowRate(), 87.25f);
  EXPECT_FLOAT_EQ(reopened->GetTransparency(), 100.0f);
  EXPECT_EQ(reopened->GetSoundVolume(), -3);
  // The second fountain is another control, so the lines that refer to controls may differ and are
  // left out; the rest must match the edited text.
  EXPECT_EQ(WithoutControlRefs(SavedLines(*reopened)), WithoutControlRefs(edited));
}

TEST_F(FountainTest, KeysMissingFromAnOlderDesignReadZero) {
  Fountain* fountain = Place();
  QStringList saved = SavedLines(*fountain);
  // Takes out the five fountain keys by prefix, whatever their values, and leaves the accessory's
  // lines, which is why the model name can still be checked below.
  saved.removeIf([](const QString& line) {
    for (const char* key :
         {"FlowRate=", "Transparency=", "SpraySize=", "SprayDensity=", "SoundVolume="})
      if (line.startsWith(QLatin1String(key))) return true;
    return false;
  });
  auto* older = static_cast<Fountain*>(table.CreateControl(kClassFountain));
  LoadLines(*older, saved);
  // Zero and not the default of a new fountain: a missing flow rate reads 0 where Place gives 20,
  // and a missing volume 0 where it gives 100.
  EXPECT_EQ(older->GetFlowRate(), 0.0f);
  EXPECT_EQ(older->GetTransparency(), 0.0f);
  EXPECT_EQ(older->GetSpraySize(), 0.0f);
  EXPECT_EQ(older->GetSprayDensity(), 0.0f);
  EXPECT_EQ(older->GetSoundVolume(), 0);
  EXPECT_EQ(older->FlowFraction(), 0.0f);
  EXPECT_EQ(older->GetModelName(), kDefaultModel);
  // A damaged number reads as a missing one.
  QStringList damaged = SavedLines(*fountain);
  // Common number parsers accept "nan" as a valid float, so it needs a check of its own. NaN
  // equals nothing, not even itself, so the comparison with 0 below fails if it gets through.
  damaged.replaceInStrings(QStringLiteral("FlowRate=20.000000"), QStringLiteral("FlowRate=nan"));
  auto* broken = static_cast<Fountain*>(table.CreateControl(kClassFountain));
  LoadLines(*broken, damaged);
  EXPECT_EQ(broken->GetFlowRate(), 0.0f);
}

TEST_F(FountainTest, PanelShowsTheAccessoryRowsWithTheFountainPicker) {
  const QString model = QStringLiteral("data\\fountain\\Wall Fountain1.qvm");
  Fountain* fountain = Place(model);
  EXPECT_EQ(fountain->GetPanelRequest({fountain}).kind, kClassFountain);

  PropRecordList panel;
  fountain->GetProps(panel);
  ASSERT_FALSE(panel.IsEmpty());
  EXPECT_EQ(panel.At(0).id, Fountain::kPropTitle);
  EXPECT_EQ(panel.At(0).value, QStringLiteral("Edit Fountain"));
  PropRecordList accessoryRows;
  // The qualified name bypasses the fountain's override and asks the base class for its rows on
  // the same object, so both lists describe the same state.
  static_cast<Accessory*>(fountain)->Accessory::GetProps(accessoryRows);
  // The same rows as the accessory's (their title aside), in order.
  ASSERT_EQ(panel.Count(), accessoryRows.Count());
  for (int i = 1; i < panel.Count(); ++i) EXPECT_EQ(panel.At(i).id, accessoryRows.At(i).id);

  // One expectation for two records: the row of a placed fountain, holding that fountain's model,
  // and the row of the class defaults, holding the default model. They differ in value and param
  // alone.
  struct Picker {
    const PropRecord* record;
    QString value;
    int param;
  };
  const PropRecordList& defaults = Fountain::ClassPropList();
  ASSERT_FALSE(defaults.IsEmpty());
  EXPECT_EQ(defaults.At(0).id, Fountain::kPropTitle);
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Fountain"));
  EXPECT_NE(defaults.Get(Accessory::kPropElevation), nullptr);
  // Find answers -1 for an id that is not in the list: the fountain's title row stands in the
  // accessory's place, not beside it.
  EXPECT_EQ(defaults.Find(Accessory::kPropTitle), -1);
  for (const Picker& p : {Picker{panel.Get(Accessory::kPropModel), model, 16},
                          Picker{defaults.Get(Accessory::kPropModel), kDefaultModel, 0}}) {
    // Get may return null, and the checks below read through the pointer, so the test has to stop
    // here in that case.
    ASSERT_NE(p.record, nullptr);
    EXPECT_EQ(p.record->type, kUIModel);
    EXPECT_EQ(p.record->value, p.value);
    EXPECT_EQ(p.record->label, QStringLiteral("Model"));
    EXPECT_EQ(p.record->extra, QStringLiteral("data\\fountain\\"));
    EXPECT_EQ(p.record->flags, QStringLiteral("Fountains"));
    EXPECT_EQ(p.record->context, kClassFountain);
    EXPECT_EQ(p.record->param, p.param);
  }

  // Ids the accessory does not know change nothing.
  const QStringList before = SavedLines(*fountain);
  // The saved lines before and after serve as the check, so a change to any stored property would
  // show, not just one to the fountain's own values.
  for (int id : {Fountain::kPropTitle, 18, 40, 999}) fountain->SetProp(id, QStringLiteral("55"));
  EXPECT_EQ(SavedLines(*fountain), before);
  // The accessory's own rows still work.
  fountain->SetProp(Accessory::kPropElevation, QStringLiteral("6"));
  EXPECT_FLOAT_EQ(fountain->GetElevation(), 6.0f);
}

TEST_F(FountainTest, MaterialsListCountsEachFountainUnderWaterFeatures) {
  Place();
  Place();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  std::vector<const MaterialsItem*> found;
  // Gathers the items of every category, so an entry filed under a wrong one is still found and
  // shows up in the checks. The pointers lead into list, which must stay unchanged while they are
  // used.
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& entry : category.items) found.push_back(&entry);
  // Two fountains of the same model share one entry with quantity 2, not two entries of 1.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->category, QStringLiteral("Water Features"));
  EXPECT_EQ(found[0]->kindDescription, QStringLiteral("Fountain"));
  EXPECT_EQ(found[0]->source, kDefaultModel);
  EXPECT_FLOAT_EQ(found[0]->quantity, 2.0f);
  EXPECT_EQ(found[0]->kind, static_cast<int>(ValueKind::Number));
}

// Bell and trumpet water shows while designing; curtains, streams and the
// walkthrough effects' placeholders belong to the walkthrough.
TEST_F(FountainTest, EffectPartsBecomeWaterByNameAndMode) {
  Fountain* fountain = Place(kMixed);
  // Placing the fountain may already have built water, so the records are emptied to hold nothing
  // but what RebuildEffects does.
  bodies.built.clear();
  bodies.deleted.clear();
  fountain->RebuildEffects();
  EXPECT_EQ(bodies.built, (std::vector<int>{Fountain::kBell, Fountain::kTrumpet}));
  EXPECT_TRUE(bodies.deleted.empty());
  EXPECT_EQ(fountain->StreamCount(), 0);
  // True on account of the waterfall and the ripple among the mixed parts, although neither has
  // been built as water in this mode.
  EXPECT_TRUE(fountain->HasWater());
  EXPECT_FALSE(fountain->EffectsDirty());

  scene->Flags().SetWalkthroughRunning(true);
  bodies.built.clear();
  // Setting the flag builds nothing by itself; the test asks for the effects explicitly. Of the
  // seven parts the bell, the trumpet and the waterfall become streams, hence the count of 3.
  fountain->CreateEffects();
  EXPECT_EQ(bodies.built,
            (std::vector<int>{Fountain::kBell, Fountain::kTrumpet, Fountain::kCurtain}));
  EXPECT_EQ(fountain->StreamCount(), 3);
  // "fx_bird" and "fx_mist" (parts 6 and 7) leave the model, the later first.
  EXPECT_EQ(bodies.deleted, (std::vector<int>{7, 6}));
  fountain->Update();
  EXPECT_EQ(bodies.animated, 1);

  scene->Flags().SetWalkthroughRunning(false);
  // The flag is already off when the fountain is told of the end. With its streams cleared, the
  // next Update leaves the animation count at the 1 it had reached.
  fountain->OnLivewalkEnd();
  EXPECT_EQ(fountain->StreamCount(), 0);
  fountain->Update();
  EXPECT_EQ(bodies.animated, 1);
}

TEST_F(FountainTest, WaterForTheSoundComesFromSheetsCurtainsAndRipplesOnly) {
  const std::vector<std::pair<QStringList, bool>> cases = {
      {{QStringLiteral("fx_pool")}, false},
      {{QStringLiteral("fx_pool"), QStringLiteral("fx_rip")}, true},
      {{QStringLiteral("fx_waterfall")}, true},
      {{QStringLiteral("fx_mist")}, false},  // only in the walkthrough
      {{}, false},
  };
  for (const auto& [names, water] : cases) {
    SCOPED_TRACE(names.join(QLatin1Char(',')).toStdString());
    // Replaces the parts of the mixed file before the next fountain is placed, so each case gets a
    // fountain that collects its own list. Fountains of earlier cases stay in the scene.
    bodies.parts.insert(kMixed, names);
    Fountain* fountain = Place(kMixed);
    EXPECT_EQ(fountain->HasWater(), water);
  }
}

TEST_F(FountainTest, DragRemovesTheStreamsAndRebuildsOnceAfterIt) {
  // Only water built for the walkthrough counts as a stream in the recorder, so the mode is set
  // first. The default model then gives exactly one, from its bell; the pool adds none.
  scene->Flags().SetWalkthroughRunning(true);
  Fountain* fountain = Place();
  fountain->CreateEffects();
  ASSERT_EQ(fountain->StreamCount(), 1);

  fountain->BeginUpdate(0);
  EXPECT_EQ(fountain->StreamCount(), 0);
  bodies.built.clear();
  // TakeModel adds a record at each call, so a larger number after the update shows that the model
  // was taken anew, even though its file is the same.
  const int takenBefore = models.Taken();
  // Inside the update the model is refreshed but nothing is built.
  fountain->Update();
  fountain->RebuildEffects();
  EXPECT_TRUE(bodies.built.empty());
  EXPECT_GT(models.Taken(), takenBefore);
  EXPECT_EQ(fountain->StreamCount(), 0);

  // Ending the update only marks the effects as out of date. The next Update builds the bell once
  // and clears the mark, so the one after it leaves built at a single entry.
  fountain->EndUpdate();
  EXPECT_TRUE(fountain->EffectsDirty());
  fountain->Update();
  EXPECT_EQ(bodies.built, (std::vector<int>{Fountain::kBell}));
  EXPECT_EQ(fountain->StreamCount(), 1);
  fountain->Update();
  EXPECT_EQ(bodies.built.size(), 1u);
}

// A stream's water mesh belongs to the model it was built in: a new model
// drops the streams before the old model goes.
TEST_F(FountainTest, ChangingTheModelDropsTheStreamsOfTheOldOne) {
  scene->Flags().SetWalkthroughRunning(true);
  Fountain* fountain = Place();
  fountain->CreateEffects();
  ASSERT_EQ(fountain->StreamCount(), 1);
  // The old stream is gone as soon as the property is set, while the new water waits for the next
  // Update. That gives 3 streams, the bell, trumpet and curtain of the mixed model.
  fountain->SetProp(Accessory::kPropModel, kMixed);
  EXPECT_EQ(fountain->StreamCount(), 0);
  EXPECT_TRUE(fountain->EffectsDirty());
  fountain->Update();
  EXPECT_EQ(fountain->StreamCount(), 3);
}

TEST_F(FountainTest, BodyIsGivenBackWithTheFountain) {
  Fountain* fountain = Place();
  EXPECT_EQ(bodies.live, 1);
  // Detaching must leave the fountain alive, since the pointer is used once more to destroy it.
  // Its body has to be back with the maker by the time DestroyControl returns.
  scene->DetachObject(*fountain, true);
  table.DestroyControl(fountain);
  EXPECT_EQ(bodies.live, 0);
}

}  // namespace
