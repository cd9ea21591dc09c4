// The tree and shrub designers as scene objects: their defaults and
// resources, the property records and operations, when the tree is grown
// again and when it is only placed, and the keys of the design file.
// The generator is a fake that records what it was asked.
#include "objects/plants/treeeditor.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "core/proprecord.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

constexpr float kPi = 3.14159265f;

// Installs itself as the process's TreeBodyMaker for its lifetime and puts back the one it
// replaced, so an editor that asks for a maker reaches this object. Growing and placing are
// counted apart, which is how the tests tell a rebuild from a mere move.
class FakeTreeMaker : public TreeBodyMaker {
 public:
  FakeTreeMaker() { previous_ = SetMaker<TreeBodyMaker>(this); }
  ~FakeTreeMaker() override { SetMaker<TreeBodyMaker>(previous_); }

  // Every call hands out the same address, that of token_, so the pointer must not be used as a
  // real Model. The methods here ignore the model they get and keep one state for all editors
  // alive in a test.
  Model* TakeModel(const QString& name) override {
    takenName = name;
    return reinterpret_cast<Model*>(&token_);
  }
  void ReleaseModel(Model*) override { ++released; }
  // Fills the ring lists as a trunk of params.trunkNumSegs segments needs them: one ring more than
  // segments, so 20 segments give 21 rings. The centres are all default points and the radii all
  // 1, so only the list sizes mean anything to a test.
  void Generate(Model&, const TreeParams& params, std::vector<Point3>& centres,
                std::vector<float>& radii) override {
    ++generated;
    last = params;
    centres.assign(static_cast<size_t>(params.trunkNumSegs + 1), Point3());
    radii.assign(centres.size(), 1.0f);
  }
  void Place(Model&, const Matrix4& root) override {
    ++placed;
    lastRoot = root;
  }
  // The box takes its height from the parameters of the latest Generate and its place from the
  // latest Place, whichever editor caused them. With several editors in one test it describes the
  // last one grown and placed.
  bool GetBounds(Model&, BoundingBox& out) override {
    out = BoundingBox(Point3(-1, 0, -1), Point3(1, last.trunkHeight, 1));
    out.Transform(lastRoot);
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Pick(Model&, PickContext&, Object&) override {}
  void CollectResources(Model&, std::vector<Resource*>&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  int TriangleCount(Model&) override { return 0; }
  int VertexCount(Model&) override { return 0; }

  // The counters are not set back during a test. A test that wants the effect of one step
  // therefore notes the count before it and compares afterwards.
  int generated = 0;
  int placed = 0;
  int released = 0;
  QString takenName;
  TreeParams last;
  Matrix4 lastRoot;

 private:
  int token_ = 0;
  TreeBodyMaker* previous_ = nullptr;
};

class TreeEditorTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the scene's address is valid here. The
  // destructor puts the earlier scene back before scene_ itself is destroyed.
  TreeEditorTest() { previousScene_ = SetObjectScene(&scene_); }
  ~TreeEditorTest() override { SetObjectScene(previousScene_); }

  // The equals sign is part of the prefix, so a key that merely begins another key does not match:
  // "Trunk" would not find "TrunkSeed=77". The first matching line wins, and a missing key gives
  // the same empty string as a key with no value.
  static QString ValueOf(const QStringList& lines, const char* key) {
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    for (const QString& line : lines)
      if (line.startsWith(prefix)) return line.mid(prefix.size());
    return QString();
  }
  // Gives null for an id that is not in the list. The pointer refers to the record inside the
  // list, so the list must outlive it and should not be changed while it is used.
  static const PropRecord* Rec(const PropRecordList& list, int id) {
    const int index = list.Find(id);
    return index >= 0 ? &list.At(index) : nullptr;
  }
  static QStringList Keys(const QStringList& lines) {
    QStringList keys;
    for (const QString& line : lines) keys << line.section(u'=', 0, 0);
    return keys;
  }

  // Members are destroyed in reverse order, so the fake maker gives up its place before the scene
  // and the app go. Editors made inside a test body are gone before any of them.
  FakeApp app_;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
  FakeTreeMaker maker_;
};

TEST_F(TreeEditorTest, DefaultsOfTheTreeAndTheShrub) {
  TreeEditor tree(1, 1);
  ShrubEditor shrub(2, 2);
  struct Case {
    TreeEditor* object;
    const char* prefix;
    const char* bark;
    const char* branch;
    const char* foliage;
  } const cases[] = {
      {&tree, "Tree", "data\\tree2\\bark\\maple.jpg", "data\\tree2\\branch\\dogwood_branch.qvm",
       "data\\tree2\\foliage\\cork_foliage.qvm"},
      {&shrub, "Shrub", "data\\shrub2\\bark\\maple.jpg", "data\\shrub2\\branch\\azalea_branch.qvm",
       "data\\shrub2\\foliage\\azalea_korean_foliage.qvm"},
  };
  // Both objects are read through a TreeEditor pointer, so the shrub's own resources and name
  // prefix must be in place when it is seen as a tree.
  for (const Case& c : cases) {
    const TreeParams& p = c.object->GetParams();
    EXPECT_EQ(p.trunkTexture, QString::fromLatin1(c.bark));
    EXPECT_EQ(p.branchModel, QString::fromLatin1(c.branch));
    EXPECT_EQ(p.foliageModel, QString::fromLatin1(c.foliage));
    EXPECT_TRUE(c.object->GetModelName().startsWith(QString::fromLatin1(c.prefix)));
    EXPECT_TRUE(c.object->NeedsRebuild());
    EXPECT_EQ(c.object->GetUpdatePriority(), 0x0C000000u);
    EXPECT_FALSE(c.object->HasFlags(0x60000));
    EXPECT_TRUE(c.object->HasFlags(0x2));
    EXPECT_TRUE(c.object->HasFlags(0x4));
    // The numbers are the tree's for both.
    EXPECT_FLOAT_EQ(p.trunkHeight, 140.0f);
    EXPECT_EQ(p.trunkNumSegs, 16);
    EXPECT_EQ(p.numBranches, 13);
    EXPECT_FLOAT_EQ(p.branchMaxRollBottom, 100.0f);
    EXPECT_EQ(p.foliageMaxBottom, 5);
    EXPECT_FLOAT_EQ(p.foliageMaxRollTop, 100.0f);
  }
  EXPECT_TRUE(shrub.IsKindOf(kClassTreeEditor));
  EXPECT_EQ(shrub.GetClassName(), QStringLiteral("ShrubEditor"));
  EXPECT_EQ(tree.GetClassName(), QStringLiteral("TreeEditor"));
}

TEST_F(TreeEditorTest, PropertiesParseByKindAndOnlyMarkTheTree) {
  TreeEditor tree(1, 1);
  tree.SetPosition(Point3(10, 0, 20));
  // The first SetPosition grows the new tree, which sets the baseline of one for the counts below.
  ASSERT_EQ(maker_.generated, 1);
  struct Case {
    int id;
    const char* text;
    const char* shown;
  } const cases[] = {
      {5, "200", "200.000000"},  {9, "20", "20"},        {10, "7.9", "7"},
      {11, "31", "31"},          {14, "3", "3"},          {17, "2.5", "2.500000"},
      {23, "-40", "-40.000000"}, {34, "9", "9"},          {46, "150", "150.000000"},
      {50, "4", "4"},            {4, "data\\tree2\\bark\\oak.jpg", "data\\tree2\\bark\\oak.jpg"},
      {13, "data\\tree\\branch\\b.qvm", "data\\tree\\branch\\b.qvm"},
      {33, "data\\tree\\foliage\\f.qvm", "data\\tree\\foliage\\f.qvm"},
  };
  // Each text is set and read back in the form the property gives it. Floats come back with six
  // decimals, "2.5" as "2.500000", while a whole-number property drops the fraction, so "7.9"
  // reads as "7".
  for (const Case& c : cases) {
    tree.SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    tree.GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.shown)) << c.id;
  }
  // However many changed, nothing was grown until the update, which grows
  // once.
  EXPECT_EQ(maker_.generated, 1);
  EXPECT_TRUE(tree.NeedsRebuild());
  // The first Update grows the tree for all thirteen changes together and clears the mark. The
  // second finds nothing to do, so the count goes from 1 to 2 and not to 3.
  tree.Update();
  tree.Update();
  EXPECT_EQ(maker_.generated, 2);
  EXPECT_FLOAT_EQ(maker_.last.trunkHeight, 200.0f);
  EXPECT_EQ(maker_.last.branchModel, QStringLiteral("data\\tree\\branch\\b.qvm"));
  // Property 9 was set to 20 segments, and the fake gives one ring more than that.
  EXPECT_EQ(tree.GetRingCentres().size(), 21u);

  // Titles and groups change nothing and mark nothing.
  for (int id : {2, 3, 12, 32, 51, 99}) tree.SetProp(id, QStringLiteral("1"));
  EXPECT_FALSE(tree.NeedsRebuild());
}

TEST_F(TreeEditorTest, PropertyListInIdOrderWithPickersAndTitles) {
  struct Case {
    bool shrub;
    int titleId;
    const char* title;
    const char* barkFolders;
  } const cases[] = {
      {false, 2, "Tree Designer", "data\\tree\\bark\\,data\\tree2\\bark\\"},
      {true, 56, "Shrub Designer", "data\\shrub\\bark\\,data\\shrub2\\bark\\"},
  };
  for (const Case& c : cases) {
    TreeEditor tree(1, 1);
    ShrubEditor shrub(2, 2);
    // One reference serves both rows, so the same checks run on the list of the tree or of the
    // shrub.
    TreeEditor& object = c.shrub ? shrub : tree;
    PropRecordList list;
    object.GetProps(list);
    ASSERT_GT(list.Count(), 0);
    EXPECT_EQ(list.At(0).id, c.titleId);
    EXPECT_EQ(list.At(0).value, QStringLiteral("Edit ") + QString::fromLatin1(c.title));
    std::vector<int> ids;
    for (int i = 1; i < list.Count(); ++i) ids.push_back(list.At(i).id);
    // After the title the ids run without a gap from 3 to 50, which makes 48 records: index 0
    // holds id 3 and index 47 holds id 50. A property added, dropped or moved breaks this check.
    ASSERT_EQ(ids.size(), 48u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int>(i) + 3);
    const PropRecord* bark = Rec(list, 4);
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->type, kUITexture);
    EXPECT_EQ(bark->extra, QString::fromLatin1(c.barkFolders));
    EXPECT_EQ(bark->flags, QStringLiteral("Plants"));
    EXPECT_EQ(Rec(list, 13)->type, kUIModel);
    EXPECT_EQ(Rec(list, 33)->type, kUIModel);
    EXPECT_EQ(Rec(list, 3)->type, kUIGroup);
    EXPECT_EQ(Rec(list, 12)->value, QStringLiteral("Branches"));
    EXPECT_EQ(Rec(list, 32)->value, QStringLiteral("Foliage"));
    // Numbers carry their ranges.
    const PropFloatOptions height = Rec(list, 5)->ParseFloatOptions();
    EXPECT_FLOAT_EQ(height.minimum, 1.0f);
    EXPECT_FLOAT_EQ(height.maximum, 1200.0f);
    const PropFloatOptions roll = Rec(list, 27)->ParseFloatOptions();
    EXPECT_FLOAT_EQ(roll.minimum, -360.0f);
    EXPECT_EQ(roll.kind, 3);
  }
  // The class lists name the add titles and keep the defaults.
  PropRecordList& trees = TreeEditor::ClassPropList();
  EXPECT_EQ(trees.At(0).id, 2);
  EXPECT_EQ(trees.At(0).value, QStringLiteral("Add Tree Designer"));
  // The fallback passed in differs from the expected value here and in the two lookups on the
  // shrub's list, so a missing record cannot pass by returning it.
  EXPECT_EQ(trees.GetString(13, QString()), QStringLiteral("data\\tree2\\branch\\dogwood_branch.qvm"));
  PropRecordList& shrubs = ShrubEditor::ClassPropList();
  EXPECT_EQ(shrubs.At(0).id, 56);
  EXPECT_EQ(shrubs.At(0).value, QStringLiteral("Add Shrub Designer"));
  EXPECT_EQ(shrubs.GetString(33, QString()),
            QStringLiteral("data\\shrub2\\foliage\\azalea_korean_foliage.qvm"));
  EXPECT_FLOAT_EQ(shrubs.GetFloat(16, 0.0f), 120.0f);
}

TEST_F(TreeEditorTest, MovingTurningAndScalingOnlyPlaceTheTree) {
  TreeEditor tree(1, 1);
  tree.SetPosition(Point3(10, 5, 20));
  EXPECT_FLOAT_EQ(tree.GetPos().y, 5.0f);  // the whole point is kept
  const int grown = maker_.generated;

  // The third argument is the shift. It takes x from 10 to 40 and z from 20 to 10, while y ends at
  // 0 and not at 5 + 7 = 12: moving sets the tree on the ground plane, although SetPosition kept
  // the height.
  tree.Move(Matrix4(), Point3(10, 5, 20), Point3(30, 7, -10), false, false);
  EXPECT_FLOAT_EQ(tree.GetPos().x, 40.0f);
  EXPECT_FLOAT_EQ(tree.GetPos().y, 0.0f);
  EXPECT_FLOAT_EQ(tree.GetPos().z, 10.0f);
  // The translation of a root matrix stands in row 3, with x in column 0 and z in column 2.
  EXPECT_FLOAT_EQ(maker_.lastRoot(3, 0), 40.0f);
  EXPECT_FLOAT_EQ(maker_.lastRoot(3, 2), 10.0f);

  // A quarter turn about the origin: the angle is the start angle less the
  // turn, the model turned by minus that.
  tree.Rotate(Matrix4(), Point3(), Point3(40, 0, 10), 0.0f, kPi / 2);
  EXPECT_NEAR(tree.GetAngle(), -kPi / 2, 1e-6f);
  EXPECT_NEAR(std::hypot(tree.GetPos().x, tree.GetPos().z), std::hypot(40.0f, 10.0f), 1e-3f);
  const Matrix4 expected = Matrix4::RotationY(kPi / 2);
  EXPECT_NEAR(maker_.lastRoot(0, 0), expected(0, 0), 1e-6f);
  EXPECT_NEAR(maker_.lastRoot(0, 2), expected(0, 2), 1e-6f);

  const Point3 before = tree.GetPos();
  // The scale is taken about the origin, and with these arguments the position ends twice as far
  // from it. Only the position follows: the trunk height stays 140, and the maker is not asked to
  // grow anything.
  tree.Scale(Matrix4(), Point3(), before, Point3(1, 1, 1), Point3(1, 1, 1));
  EXPECT_NEAR(tree.GetPos().x, before.x * 2.0f, 1e-3f);
  EXPECT_NEAR(tree.GetPos().z, before.z * 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(tree.GetParams().trunkHeight, 140.0f);
  EXPECT_EQ(maker_.generated, grown);
}

TEST_F(TreeEditorTest, KeysRoundTripInOrderAndOldDesignsTurnTheOtherWay) {
  ShrubEditor shrub(1, 1);
  shrub.SetPosition(Point3(12, 0, -8));
  // The pivot is the shrub's own position, so it turns on the spot. The angle becomes 0 - (-0.5) =
  // 0.5, and it must not be zero, or the negated heading checked at the end would look the same.
  shrub.Rotate(Matrix4(), Point3(12, 0, -8), Point3(12, 0, -8), 0.0f, -0.5f);
  shrub.SetProp(TreeEditor::kPropTrunkSeed, QStringLiteral("77"));
  shrub.SetProp(TreeEditor::kPropFoliageMinTop, QStringLiteral("3"));
  // Property 21 is branchMinScaleBottom, as the check on the loaded copy shows.
  shrub.SetProp(21, QStringLiteral("55.5"));
  const QStringList lines = WithoutControlRefs(SavedLines(shrub));
  const QStringList keys = Keys(lines);
  // Keys written ahead of Pos are left out of the comparison. From Pos on the list must match to
  // its end, so an extra key, a missing one or a changed order fails, and Version has to come
  // last.
  const qsizetype pos = keys.indexOf(QStringLiteral("Pos"));
  ASSERT_GE(pos, 0);
  const QStringList expected = {
      "Pos", "Angle", "TrunkTex", "TrunkHeight", "TrunkTopDiam", "TrunkBotDiam",
      "TrunkCurveFactor", "TrunkNumSegs", "TrunkNumSides", "TrunkSeed", "BranchModel",
      "NumBranches", "BranchStartHeight", "BranchEndHeight", "BranchSpacingDist",
      "BranchSpacingAngle", "BranchMinScaleTop", "BranchMaxScaleTop", "BranchMinScaleBottom",
      "BranchMaxScaleBottom", "BranchMinTiltTop", "BranchMaxTiltTop", "BranchMinTiltBottom",
      "BranchMaxTiltBottom", "BranchMinRollTop", "BranchMaxRollTop", "BranchMinRollBottom",
      "BranchMaxRollBottom", "BranchSeed", "FoliageModel", "FoliageMinTop", "FoliageMaxTop",
      "FoliageMinBottom", "FoliageMaxBottom", "FoliageMinTiltTop", "FoliageMaxTiltTop",
      "FoliageMinTiltBottom", "FoliageMaxTiltBottom", "FoliageMinRollTop", "FoliageMaxRollTop",
      "FoliageMinRollBottom", "FoliageMaxRollBottom", "FoliageMinScaleTop", "FoliageMaxScaleTop",
      "FoliageMinScaleBottom", "FoliageMaxScaleBottom", "FoliageSeed", "Version"};
  EXPECT_EQ(keys.mid(pos), expected);
  EXPECT_EQ(ValueOf(lines, "Version"), QStringLiteral("100"));
  EXPECT_EQ(ValueOf(lines, "TrunkSeed"), QStringLiteral("77"));
  EXPECT_TRUE(ValueOf(lines, "BranchModel").contains(QStringLiteral("azalea_branch.qvm")));

  ShrubEditor copy(2, 2);
  // Taken after the copy is built, so only the growing done by the load itself is counted.
  const int grown = maker_.generated;
  LoadLines(copy, lines);
  EXPECT_EQ(maker_.generated, grown + 1);  // loading grows it at once
  EXPECT_FALSE(copy.NeedsRebuild());
  EXPECT_EQ(copy.GetParams().branchModel, shrub.GetParams().branchModel);
  EXPECT_EQ(copy.GetParams().foliageModel, shrub.GetParams().foliageModel);
  EXPECT_EQ(copy.GetParams().trunkTexture, shrub.GetParams().trunkTexture);
  EXPECT_EQ(copy.GetParams().foliageMinTop, 3);
  EXPECT_FLOAT_EQ(copy.GetParams().branchMinScaleBottom, 55.5f);
  EXPECT_NEAR(copy.GetAngle(), shrub.GetAngle(), 1e-6f);
  EXPECT_EQ(WithoutControlRefs(SavedLines(copy)), lines);

  // Without the version the heading is negated; missing keys read as 0.
  QStringList old = lines;
  // Dropping the version makes these lines read as an old design, so the saved angle of 0.5 loads
  // as -0.5. Dropping NumBranches shows that a missing key gives 0 and does not leave the default
  // of 13.
  old.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("Version=")) ||
           line.startsWith(QLatin1String("NumBranches="));
  });
  ShrubEditor older(3, 3);
  LoadLines(older, old);
  EXPECT_NEAR(older.GetAngle(), -shrub.GetAngle(), 1e-6f);
  EXPECT_EQ(older.GetParams().numBranches, 0);
}

TEST_F(TreeEditorTest, DefaultListSetsTheParametersAndTheDesignerDrawsNothingWithoutAMaker) {
  // ClassPropList returns a reference to the class's shared list. Copying it keeps the changes
  // below from reaching other tests that read the defaults.
  PropRecordList defaults = TreeEditor::ClassPropList();
  defaults.SetValue(TreeEditor::kPropTrunkHeight, QStringLiteral("300"));
  defaults.SetValue(TreeEditor::kPropNumBranches, QStringLiteral("21"));
  TreeEditor tree(1, 1);
  tree.ApplyDefaults(defaults);
  EXPECT_FLOAT_EQ(tree.GetParams().trunkHeight, 300.0f);
  EXPECT_EQ(tree.GetParams().numBranches, 21);
  EXPECT_EQ(tree.GetParams().branchModel, QStringLiteral("data\\tree2\\branch\\dogwood_branch.qvm"));

  // With no maker installed the designer has to manage without a model: no ring centres, and
  // bounds that still lie at its position.
  SetMaker<TreeBodyMaker>(nullptr);
  TreeEditor bare(2, 2);
  bare.SetPosition(Point3(1, 0, 1));
  EXPECT_EQ(bare.GetModel(), nullptr);
  EXPECT_TRUE(bare.GetRingCentres().empty());
  const BoundingBox box = bare.GetBounds();
  EXPECT_FLOAT_EQ(box.min.x, 1.0f);
  // Put back before the editors are destroyed. The checks above are EXPECTs, which do not leave
  // the test, so this line is reached even when one of them fails.
  SetMaker<TreeBodyMaker>(&maker_);
}

}  // namespace
