// An object's surface material with its plan appearance: the option word,
// the main material's records, the plan appearance kept across a save and
// a load, older designs, the plan taking the main texture, the options that
// clear plan values, and the plan line style's text form.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "support/fakeapp.h"
#include "util/edition.h"

namespace {

// The id of the main material's first record, its texture; the other records are addressed as
// offsets from it.
constexpr int kBase = 20;
const QString kBrick = QStringLiteral("data\\region\\Brick.jpg");
const QString kGrass = QStringLiteral("data\\region\\Grass.jpg");

// The stream holds UTF-16 text, two bytes a unit. The line break after the last line leaves an
// empty piece when split, which is dropped so that the key lists compared below do not end in an
// empty key.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Takes the part before the first "=", in order and with repeats kept, so the keys of two
// materials written one after the other both show.
QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

// The main material's keys of a version-201 material of the texture.
QStringList MaterialLines(const QString& texture, const char* size = "48") {
  return {"Version=201",  "Material=" + texture, QStringLiteral("MatSize=") + size,
          "MatAngle=0",   "MatOffset=0,0",        "Shininess=0",
          "EnableBump=1"};
}

// A design's material with a plan appearance of its own.
QStringList PlanViewLines() {
  // The plan transparency and line style must stay the last two lines, as the test of damaged
  // values replaces them by counting from the end. The colour 4278190335 is 0xFF0000FF. Main and
  // plan differ in texture and size (48 and 96), so a mix-up between them shows.
  return MaterialLines(kBrick) + QStringList{"Version=1", "PlanView=1"} +
         MaterialLines(kGrass, "96") +
         QStringList{"CustomView=1", "PlanTransp=40", "PlanLineStyle=3,2.5000,2,4278190335"};
}

class ViewMaterialTest : public ::testing::Test {
 protected:
  // Init comes before any load, save or edit in these tests; the options given here decide which
  // plan values the material keeps.
  void Make(ViewMaterial& material, uint32_t options) {
    material.Init(kBase, kBrick, QStringLiteral("data\\region\\"), QStringLiteral("Surface"),
                  QStringLiteral("Materials"), 55, options);
  }

  // All materials go into one stream back to back, the way an object with two surfaces writes
  // them.
  QStringList Save(const std::vector<const ViewMaterial*>& materials) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    for (const ViewMaterial* material : materials) material->Save(writer);
    return LinesOf(memory);
  }

  // Loads the materials in turn; true when the reader then stands at
  // "Next".
  bool Load(const std::vector<ViewMaterial*>& materials, const QStringList& lines) {
    // The extra "Next=1" line stands for whatever follows the material in a design. A material
    // that reads a line too many or too few leaves the reader elsewhere, and the final ReadInt
    // then fails.
    DynMemStream memory;
    for (const QString& line : lines + QStringList{"Next=1"}) memory.WriteLine(line);
    // Writing left the position at the end of the stream; reading has to start at the front.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    for (ViewMaterial* material : materials) material->Load(reader);
    int32_t next = 0;
    return reader.ReadInt("Next", next, 0);
  }

  FakeApp app_;
};

// Bits 3 to 7 set and the three low bits clear. Two of them can be told apart by the cases further
// down: 0xD8 has the transparency without the line style, and 0xC8 has neither.
constexpr uint32_t kAllOptions = 0xF8;

TEST_F(ViewMaterialTest, TheOptionWordSetsThePlanOptionsAndTheMainMaterialsRecords) {
  struct Case {
    uint32_t options;
    bool customView, transparency, lineStyle;
    uint32_t mainOptions;
  };
  // Each option is tried alone, so that one setting another's flag would show. The custom view
  // option also turns on the main material's offsets, while transparency and line style leave its
  // options at 0. The last case adds the three low bits, which must not disturb the plan flags.
  const std::vector<Case> cases = {
      {0, false, false, false, 0},
      {ViewMaterial::kOptionCustomView, true, false, false, ObjectMaterial::kShowOffsets},
      {ViewMaterial::kOptionTransparency, false, true, false, 0},
      {ViewMaterial::kOptionLineStyle, false, false, true, 0},
      {ViewMaterial::kOptionShininess, false, false, false, ObjectMaterial::kShowShininess},
      {ViewMaterial::kOptionBump, false, false, false, ObjectMaterial::kShowBump},
      {kAllOptions | 0x7, true, true, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ViewMaterial material;
    Make(material, c.options);
    EXPECT_EQ(material.HasCustomViewOption(), c.customView);
    EXPECT_EQ(material.HasTransparencyOption(), c.transparency);
    EXPECT_EQ(material.HasLineStyleOption(), c.lineStyle);
    EXPECT_EQ(material.GetMainMaterial().GetOptions(), c.mainOptions);
  }
}

// With every plan option on, the list still has exactly the main material's records in this
// edition, and ids outside that range are refused.
TEST_F(ViewMaterialTest, PublishesAndEditsTheMainMaterialOnly) {
  ViewMaterial material;
  Make(material, kAllOptions);
  PropRecordList list;
  material.GetProps(list);
  // Stops the test on a wrong count, since the checks below read the first record.
  ASSERT_EQ(list.Count(), ObjectMaterial::kRecordCount);
  EXPECT_EQ(list.At(0).id, kBase);
  EXPECT_EQ(list.At(0).value, kBrick);
  EXPECT_EQ(list.At(0).context, 55);
  EXPECT_EQ(list.At(0).param, 0);

  struct Case {
    int32_t id;
    const char* text;
    bool taken;
    const char* read;  // GetProp afterwards; null when not the material's
  };
  // The last two ids lie just before and just after the material's range: both must be refused for
  // writing and for reading. Size and angle read back with six decimals, the bump switch as a bare
  // "0".
  const std::vector<Case> cases = {
      {kBase + ObjectMaterial::kSize, "120", true, "120.000000"},
      {kBase + ObjectMaterial::kAngle, "33", true, "33.000000"},
      {kBase + ObjectMaterial::kBump, "0", true, "0"},
      {kBase - 1, "1", false, nullptr},
      {kBase + ObjectMaterial::kRecordCount, "1", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(material.SetProp(c.id, QString::fromLatin1(c.text)), c.taken);
    QString out;
    EXPECT_EQ(material.GetProp(c.id, out), c.read != nullptr);
    if (c.read) {
      EXPECT_EQ(out, QString::fromLatin1(c.read));
    }
  }
}

// Goes through two loads: the material read from the hand-written lines is saved, and a fresh one
// is loaded from that text, so the writer and the reader are checked against each other.
TEST_F(ViewMaterialTest, APlanAppearanceReadFromADesignIsSavedAndReadBack) {
  ViewMaterial material;
  Make(material, kAllOptions);
  ASSERT_TRUE(Load({&material}, PlanViewLines()));
  ASSERT_TRUE(material.HasPlanView());

  const QStringList saved = Save({&material});
  // The saved order has the main material, the PlanView line, then the plan material and its three
  // values. There is no separate Version line before PlanView here, although the hand-written
  // lines have one; the reader takes both forms.
  EXPECT_EQ(KeysOf(saved), QStringList({"Version", "Material", "MatSize", "MatAngle",
                                        "MatOffset", "Shininess", "EnableBump", "PlanView",
                                        "Version", "Material", "MatSize", "MatAngle",
                                        "MatOffset", "Shininess", "EnableBump", "CustomView",
                                        "PlanTransp", "PlanLineStyle"}));
  EXPECT_TRUE(saved.contains(QStringLiteral("PlanView=1")));

  ViewMaterial reloaded;
  Make(reloaded, kAllOptions);
  ASSERT_TRUE(Load({&reloaded}, saved));
  EXPECT_TRUE(reloaded.HasPlanView());
  EXPECT_TRUE(reloaded.IsCustomView());
  EXPECT_FLOAT_EQ(reloaded.GetPlanTransparency(), 40.0f);
  // The width is written with four decimals, so 2.5 comes back as 2.5000.
  EXPECT_EQ(reloaded.GetPlanLineStyle().ToString(), QStringLiteral("3,2.5000,2,4278190335"));
  EXPECT_EQ(reloaded.GetPlanMaterial().GetTextureName(), kGrass);
  EXPECT_FLOAT_EQ(reloaded.GetPlanMaterial().GetSize(), 96.0f);
  EXPECT_EQ(reloaded.GetMainMaterial().GetTextureName(), kBrick);
}

TEST_F(ViewMaterialTest, WithoutAPlanAppearanceThePlanFollowsTheMainTexture) {
  // Two in a row, as objects with two surfaces write them; the first one
  // has no plan appearance of its own.
  ViewMaterial plain;
  Make(plain, kAllOptions);
  // Moves the main texture away from the one Make set, so that the plan texture checked after
  // loading can be seen to come from the main material.
  plain.SetProp(kBase, kGrass);
  ViewMaterial planned;
  Make(planned, kAllOptions);
  ASSERT_TRUE(Load({&planned}, PlanViewLines()));

  const QStringList saved = Save({&plain, &planned});
  ViewMaterial first;
  ViewMaterial second;
  Make(first, kAllOptions);
  Make(second, kAllOptions);
  // If the first material misjudged where its block ends, the second would start at the wrong line
  // and the check for "Next" would fail.
  ASSERT_TRUE(Load({&first, &second}, saved));
  EXPECT_FALSE(first.HasPlanView());
  EXPECT_EQ(first.GetMainMaterial().GetTextureName(), kGrass);
  EXPECT_EQ(first.GetPlanMaterial().GetTextureName(), kGrass);
  EXPECT_FALSE(first.IsCustomView());
  EXPECT_TRUE(second.HasPlanView());
  // The second material's main texture is the brick one, so grass here can come only from its own
  // plan block.
  EXPECT_EQ(second.GetPlanMaterial().GetTextureName(), kGrass);
  EXPECT_FLOAT_EQ(second.GetPlanTransparency(), 40.0f);
}

// The copy must work with and without a plan appearance read from a design, and must not change
// whether one is saved.
TEST_F(ViewMaterialTest, ThePlanCanTakeTheMainTextureSizeAndAngle) {
  struct Case {
    const char* name;
    bool planViewRead;
  };
  const std::vector<Case> cases = {
      {"a material without a plan appearance", false},
      {"a material whose plan appearance was read", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewMaterial material;
    Make(material, kAllOptions);
    if (c.planViewRead) ASSERT_TRUE(Load({&material}, PlanViewLines()));
    // The edits follow the load because loading would overwrite them. They set texture, size and
    // angle to values that differ from those loaded for both main and plan.
    material.SetProp(kBase, kGrass);
    material.SetProp(kBase + ObjectMaterial::kSize, QStringLiteral("72"));
    material.SetProp(kBase + ObjectMaterial::kAngle, QStringLiteral("30"));

    material.CopyMainTextureToPlan();
    const ObjectMaterial& plan = material.GetPlanMaterial();
    EXPECT_EQ(plan.GetTextureName(), kGrass);
    EXPECT_FLOAT_EQ(plan.GetSize(), 72.0f);
    EXPECT_FLOAT_EQ(plan.GetAngle(), 30.0f);
    // The plan appearance read (or its absence) is what a save writes.
    EXPECT_EQ(material.HasPlanView(), c.planViewRead);
    EXPECT_EQ(Save({&material}).contains(QStringLiteral("PlanView=1")), c.planViewRead);
  }
}

// The design always contains both plan values. Load must still succeed with the options off, which
// shows that the lines are read past even when their values are dropped.
TEST_F(ViewMaterialTest, OptionsThatAreOffClearThePlanValuesRead) {
  struct Case {
    uint32_t options;
    float transparency;
    int32_t lineType;
  };
  // A line style whose option is off has type 0, which is not the default style's type 1. With
  // transparency off the 40 from the design becomes 0, and the line style keeps its 3.
  const std::vector<Case> cases = {
      {kAllOptions, 40.0f, 3},
      {kAllOptions & ~uint32_t{ViewMaterial::kOptionTransparency}, 0.0f, 3},
      {kAllOptions & ~uint32_t{ViewMaterial::kOptionLineStyle}, 40.0f, 0},
      {0, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ViewMaterial material;
    Make(material, c.options);
    ASSERT_TRUE(Load({&material}, PlanViewLines()));
    EXPECT_FLOAT_EQ(material.GetPlanTransparency(), c.transparency);
    EXPECT_EQ(material.GetPlanLineStyle().type, c.lineType);
  }
}

// Bad plan values must not make the load fail: the reader still has to arrive at the line after
// the material.
TEST_F(ViewMaterialTest, DamagedPlanValuesLeaveTheDefaults) {
  QStringList lines = PlanViewLines();
  // The last two lines are the transparency and the line style. "nan" parses as a floating-point
  // number in some readers, so it needs a case of its own beside plain garbage.
  lines.replace(lines.size() - 2, QStringLiteral("PlanTransp=nan"));
  lines.replace(lines.size() - 1, QStringLiteral("PlanLineStyle=garbage"));
  ViewMaterial material;
  Make(material, kAllOptions);
  ASSERT_TRUE(Load({&material}, lines));
  EXPECT_FLOAT_EQ(material.GetPlanTransparency(), 0.0f);
  EXPECT_EQ(material.GetPlanLineStyle(), ViewMaterial::LineStyle());
}

// Each text is read into a fresh style, which starts as type 1, width 0.1, corner 1 and opaque
// black.
TEST_F(ViewMaterialTest, TheLineStyleTextAppliesOnlyFourNumbersInRange) {
  struct Case {
    const char* text;
    int32_t type;
    float width;
    int32_t corner;
    uint32_t colour;
  };
  // In "9,0.01,5,0" type 9 and corner 5 are refused and keep their 1, the width rises to the
  // minimum 0.1, and colour 0 leaves black. In "2,100,3,16711680" the width is cut to 72 and the
  // colour, 0xFF0000, becomes opaque as 0xFFFF0000. "4,3,1" has three parts, so even its valid
  // type is not applied.
  const std::vector<Case> cases = {
      {"3,2.5,2,255", 3, 2.5f, 2, 0xFF0000FFu},
      {"0,72,0,4278190080", 0, 72.0f, 0, 0xFF000000u},
      {"9,0.01,5,0", 1, 0.1f, 1, 0xFF000000u},
      {"2,100,3,16711680", 2, 72.0f, 1, 0xFFFF0000u},
      {"-1,-4,-1,1", 1, 0.1f, 1, 0xFF000001u},
      {"2,nan,0,1", 2, 0.1f, 0, 0xFF000001u},
      {"4,3,1", 1, 0.1f, 1, 0xFF000000u},
      // A type that is not a number reads as 0; a width that is not one
      // keeps the width.
      {"4,x,1,5", 4, 0.1f, 1, 0xFF000005u},
      {"x,2,1,255", 0, 2.0f, 1, 0xFF0000FFu},
      {"", 1, 0.1f, 1, 0xFF000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ViewMaterial::LineStyle style;
    style.FromString(QString::fromLatin1(c.text));
    EXPECT_EQ(style.type, c.type);
    EXPECT_FLOAT_EQ(style.width, c.width);
    EXPECT_EQ(style.corner, c.corner);
    EXPECT_EQ(style.colour, c.colour);
  }
  // The default style's text has the same form as a saved one; 4278190080 is 0xFF000000.
  EXPECT_EQ(ViewMaterial::LineStyle().ToString(), QStringLiteral("1,0.1000,1,4278190080"));
}

// Read into a style whose every field differs from the default, so that a
// field the text leaves alone is seen to stay.
TEST_F(ViewMaterialTest, TheLineStyleTextKeepsEveryFieldItRefuses) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Fields are taken or refused one by one once there are exactly four. "9,2,1,255" keeps type 3
  // but takes the other three. A width of 0.05 is raised to 0.1, while 0 is refused and leaves 6.
  // In " 5 ,\t1.5, 1,nothing" the blanks are ignored and the unreadable colour stays. Three or
  // five parts change nothing.
  const std::vector<Case> cases = {
      {"1,0.1000,1,4278190080", "1,0.1000,1,4278190080"},
      {"3,2.5,0", "3,6.0000,2,4278255360"},
      {"3,2.5,0,255,1", "3,6.0000,2,4278255360"},
      {"9,2,1,255", "3,2.0000,1,4278190335"},
      {"-1,2,1,255", "3,2.0000,1,4278190335"},
      {"2,0.05,2,0", "2,0.1000,2,4278255360"},
      {"2,0,2,16711680", "2,6.0000,2,4294901760"},
      {"2,100,5,1", "2,72.0000,2,4278190081"},
      {"4, 6 , 0 , 65280", "4,6.0000,0,4278255360"},
      {" 5 ,\t1.5, 1,nothing", "5,1.5000,1,4278255360"},
      // The markers of a merged style change nothing.
      {"-1,-1.0000,-1,0", "3,6.0000,2,4278255360"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ViewMaterial::LineStyle style;
    // The starting colour 0xFF00FF00 is 4278255360 in the expected texts, so that number marks a
    // colour left alone.
    style.Init(3, 6.0f, 2, 0xFF00FF00u);
    style.FromString(QString::fromLatin1(c.text));
    EXPECT_EQ(style.ToString(), QString::fromLatin1(c.expected));
  }
}

// ---- The photo edition's block.

class PhotoViewMaterialTest : public ViewMaterialTest {
 protected:
  // The edition is process-wide and is read by the materials, so it has to be set before a test
  // creates one. TearDown puts back the edition that the other tests here expect.
  void SetUp() override { SetCurrentEdition(Edition::Photo); }
  void TearDown() override { SetCurrentEdition(Edition::Pro); }

  // Turns a record's offset within the block into its property id. Block order and id order are
  // separate: the switch and the tabs come first in the list, yet the main material keeps kBase as
  // its first id.
  static int Id(int offset) { return PropIdNumbering::BlockRecordId(kBase, offset); }
  // A refused id is reported with its offset, and the test goes on with an empty text.
  static QString Value(const ViewMaterial& material, int offset) {
    QString out;
    EXPECT_TRUE(material.GetProp(Id(offset), out)) << offset;
    return out;
  }
};

// An option that is off removes its record from the list but does not move the ids of the others.
TEST_F(PhotoViewMaterialTest, PublishesTheWholeBlockInOrderAndLeavesGapsForOptionsOff) {
  using N = PropIdNumbering;
  // The three words differ in the transparency and line style bits alone: 0xF8 has both, 0xC8
  // neither, 0xD8 just the transparency.
  const struct {
    uint32_t options;
    bool transparency;
    bool lineStyle;
  } cases[] = {{kAllOptions, true, true}, {0xC8, false, false}, {0xD8, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ViewMaterial material;
    Make(material, c.options);
    PropRecordList list;
    material.GetProps(list);
    // The switch, the tabs and the fourteen material records are there in every case. With the
    // optional ones that makes 18 records for 0xF8, 16 for 0xC8 and 17 for 0xD8.
    std::vector<int> expected = {Id(N::kCustomViewSwitch), Id(N::kViewTabs)};
    for (int k = 0; k < 14; ++k) expected.push_back(Id(N::kMainMaterial + k));
    if (c.transparency) expected.push_back(Id(N::kPlanTransparency));
    if (c.lineStyle) expected.push_back(Id(N::kPlanLineStyle));
    std::vector<int> ids;
    for (const PropRecord& record : list.Records()) ids.push_back(record.id);
    EXPECT_EQ(ids, expected);
    // The main material keeps the ids the full edition gives it.
    EXPECT_EQ(Id(N::kMainMaterial), kBase);
    EXPECT_EQ(list.Get(Id(N::kCustomViewSwitch))->type, kUICheckbox);
    EXPECT_EQ(list.Get(Id(N::kViewTabs))->type, kUITabBar);
    EXPECT_EQ(list.Get(Id(N::kViewTabs))->label, QStringLiteral("5104,5105"));
    EXPECT_EQ(list.Get(Id(N::kPlanMaterial))->type, kUITexture);
    // Without its option a record's id is taken and its value ignored.
    EXPECT_TRUE(material.SetProp(Id(N::kPlanTransparency), QStringLiteral("40")));
    EXPECT_FLOAT_EQ(material.GetPlanTransparency(), c.transparency ? 40.0f : 0.0f);
    EXPECT_TRUE(material.SetProp(Id(N::kPlanLineStyle), QStringLiteral("3,2,1,255")));
    EXPECT_EQ(material.GetPlanLineStyle().type, c.lineStyle ? 3 : 0);
  }
}

// Follows the switch through off, on and off again, with an edit after each change to see whether
// it reaches the other material.
TEST_F(PhotoViewMaterialTest, BothMaterialsStayEqualUntilTheCustomViewIsTicked) {
  using N = PropIdNumbering;
  ViewMaterial material;
  Make(material, kAllOptions);
  // Either material's edit reaches the other while the switch is off.
  ASSERT_TRUE(material.SetProp(Id(N::kPlanMaterial), kGrass));
  EXPECT_EQ(material.GetMainMaterial().GetTextureName(), kGrass);
  ASSERT_TRUE(material.SetProp(Id(N::kMainMaterial + ObjectMaterial::kAngle), "30"));
  EXPECT_FLOAT_EQ(material.GetPlanMaterial().GetAngle(), 30.0f);

  ASSERT_TRUE(material.SetProp(Id(N::kCustomViewSwitch), "1"));
  EXPECT_EQ(Value(material, N::kCustomViewSwitch), QStringLiteral("1"));
  // With the switch on, the plan takes the brick texture and the main material keeps the grass
  // one.
  ASSERT_TRUE(material.SetProp(Id(N::kPlanMaterial), kBrick));
  EXPECT_EQ(material.GetPlanMaterial().GetTextureName(), kBrick);
  EXPECT_EQ(material.GetMainMaterial().GetTextureName(), kGrass);

  // Unticking resumes the copying with the next edit only.
  ASSERT_TRUE(material.SetProp(Id(N::kCustomViewSwitch), "0"));
  // Turning the switch off does not align the two by itself: the plan still has the brick texture
  // until the size edit below sets off the copying.
  EXPECT_EQ(material.GetPlanMaterial().GetTextureName(), kBrick);
  ASSERT_TRUE(material.SetProp(Id(N::kMainMaterial + ObjectMaterial::kSize), "60"));
  EXPECT_FLOAT_EQ(material.GetPlanMaterial().GetSize(), 60.0f);
  // An id past the end of the block is refused, unlike the id of a record whose option is off.
  EXPECT_FALSE(material.SetProp(kBase + 40, "1"));
}

TEST_F(PhotoViewMaterialTest, SavesItsPlanAppearanceAndReadsFullEditionDesigns) {
  using N = PropIdNumbering;
  ViewMaterial material;
  Make(material, kAllOptions);
  // The switch has to be on before the plan edits below, or they would change the main material as
  // well.
  material.SetProp(Id(N::kCustomViewSwitch), "1");
  material.SetProp(Id(N::kPlanMaterial), kGrass);
  material.SetProp(Id(N::kPlanMaterial + ObjectMaterial::kSize), "96");
  material.SetProp(Id(N::kPlanMaterial + ObjectMaterial::kAngle), "15");
  material.SetProp(Id(N::kPlanTransparency), "40");
  material.SetProp(Id(N::kPlanLineStyle), "3,2.5,2,4278190335");
  const QStringList saved = Save({&material});
  // Compared with the other edition's layout there is one more Version line, the "Version=100"
  // checked below, between the main material and PlanView.
  EXPECT_EQ(KeysOf(saved), QStringList({"Version", "Material", "MatSize", "MatAngle",
                                        "MatOffset", "Shininess", "EnableBump", "Version",
                                        "PlanView", "Version", "Material", "MatSize",
                                        "MatAngle", "MatOffset", "Shininess", "EnableBump",
                                        "CustomView", "PlanTransp", "PlanLineStyle"}));
  EXPECT_TRUE(saved.contains(QStringLiteral("Version=100")));

  ViewMaterial reloaded;
  Make(reloaded, kAllOptions);
  ASSERT_TRUE(Load({&reloaded}, saved));
  EXPECT_TRUE(reloaded.IsCustomView());
  EXPECT_EQ(reloaded.GetPlanMaterial().GetTextureName(), kGrass);
  // The main material was never given these values, so 96 and 15 show that the plan part was read
  // back separately.
  EXPECT_FLOAT_EQ(reloaded.GetPlanMaterial().GetSize(), 96.0f);
  EXPECT_FLOAT_EQ(reloaded.GetPlanMaterial().GetAngle(), 15.0f);
  EXPECT_FLOAT_EQ(reloaded.GetPlanTransparency(), 40.0f);
  EXPECT_EQ(reloaded.GetPlanLineStyle().ToString(), QStringLiteral("3,2.5000,2,4278190335"));

  // A full-edition design: no custom view, the plan shows the main texture.
  ViewMaterial pro;
  Make(pro, kAllOptions);
  // This text has no "Version=100" line and ends at "PlanView=0". The material must accept that,
  // stop before the line after it, and fill the plan from the main texture and its size of 48.
  ASSERT_TRUE(Load({&pro}, MaterialLines(kGrass) + QStringList{"PlanView=0"}));
  EXPECT_FALSE(pro.IsCustomView());
  EXPECT_EQ(pro.GetPlanMaterial().GetTextureName(), kGrass);
  EXPECT_FLOAT_EQ(pro.GetPlanMaterial().GetSize(), 48.0f);
}

// Checks both ends of the defaults: AddViewTexturePropRecord builds the list, and
// SetTextureFromProps passes its values to a new material.
TEST_F(PhotoViewMaterialTest, DefaultListsCarryTheWholeBlockAndNewObjectsTakeIt) {
  using N = PropIdNumbering;
  const QString style = QStringLiteral("2,0.5000,1,4278190335");
  // Six records are the switch, the tabs, the two textures, the transparency and the line style;
  // 0xC8 lacks the last two, which leaves four. 0xFA is 0xF8 with bit 0x02 added, which starts the
  // list with the custom view ticked.
  const struct {
    uint32_t options;
    QString planTexture;
    QString lineStyle;
    int records;
  } cases[] = {
      {0xF8, QString(), QString(), 6},
      {0xFA, kGrass, style, 6},  // ticked, with a plan texture and line style of its own
      {0xC8, QString(), QString(), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    PropRecordList list;
    AddViewTexturePropRecord(kBase, kBrick, QStringLiteral("data\\region\\"),
                             QStringLiteral("Surface"), QStringLiteral("Materials"), list, 55,
                             c.options, c.planTexture, c.lineStyle);
    ASSERT_EQ(list.Count(), c.records);
    EXPECT_EQ(list.At(0).id, Id(N::kCustomViewSwitch));
    EXPECT_EQ(list.At(1).id, Id(N::kViewTabs));
    EXPECT_EQ(list.At(2).id, kBase);
    EXPECT_EQ(list.At(3).id, Id(N::kPlanMaterial));
    // Without a plan texture of its own the list offers the main one for the plan too.
    const QString plan = c.planTexture.isEmpty() ? kBrick : c.planTexture;
    EXPECT_EQ(list.At(3).value, plan);
    if (c.records == 6) {
      // An empty line style argument gives the default style's text, not an empty value.
      EXPECT_EQ(list.Get(Id(N::kPlanLineStyle))->value,
                c.lineStyle.isEmpty() ? QStringLiteral("1,0.1000,1,4278190080") : style);
    }

    // Changes a value after the list is built, as a user editing the defaults would. For 0xC8
    // there is no such record, and the material's transparency is expected to stay 0.
    list.SetValue(Id(N::kPlanTransparency), QStringLiteral("25"));
    ViewMaterial material;
    // The ticked bit is left out of the material's own options, so a custom view found afterwards
    // must have come from the list.
    Make(material, c.options & ~0x02u);
    material.SetTextureFromProps(list);
    EXPECT_EQ(material.IsCustomView(), (c.options & 0x02u) != 0);
    EXPECT_EQ(material.GetMainMaterial().GetTextureName(), kBrick);
    EXPECT_EQ(material.GetPlanMaterial().GetTextureName(), plan);
    EXPECT_FLOAT_EQ(material.GetPlanTransparency(), c.records == 6 ? 25.0f : 0.0f);
  }
  // Hortane Pro's list holds the main texture picker alone.
  SetCurrentEdition(Edition::Pro);
  PropRecordList pro;
  // The same call in the other edition adds a single record, the main texture under kBase,
  // although the options ask for the plan values too.
  AddViewTexturePropRecord(kBase, kBrick, QString(), QString(), QString(), pro, 55, 0xF8);
  ASSERT_EQ(pro.Count(), 1);
  EXPECT_EQ(pro.At(0).id, kBase);
}

}  // namespace
