/*
 * Drives a Text3D through its properties, moves, scaling, mirroring, picking and saved lines, with
 * no real mesh ever built. A fake body maker stands in for the mesh code: it measures lettering by
 * simple arithmetic and counts the calls it gets, so the tests can work out expected positions by
 * hand and see when a rebuild or pick took place. The fixture puts that maker and a stub scene in
 * place before each test body and restores the previous ones afterwards. Most cases place a text
 * at x = 100, z = 50, change it, then read it back through getters, its matrix or its saved lines.
 */
#include "objects/general/text3d.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "support/stubobjectscene.h"

namespace {

// Lettering as plain measures: every line is one unit tall and as wide as
// its longest line has characters; the lines lie flat from z = 0 down by
// the spacing, extruded down along y by the depth.
class FakeTextMaker : public Text3DBodyMaker {
 public:
  // The maker registers itself on construction and puts the earlier one back on destruction, so it
  // has to outlive each Text3D that a test creates.
  FakeTextMaker() { previous_ = SetMaker<Text3DBodyMaker>(this); }
  ~FakeTextMaker() override { SetMaker<Text3DBodyMaker>(previous_); }

  // The address of token_ serves as a non-null handle. It points at an int, not a Model, so the
  // methods here must never look inside the model they are given.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  // Counts the call and keeps the text and alignment for the tests, then derives the size from the
  // characters alone. Font, style and colour have no effect on the result.
  Text3DBuild Build(Model&, const QString& text, int, int, int align, float depth,
                    uint32_t) override {
    ++builds;
    lastText = text;
    lastAlign = align;
    // Empty lettering is measured as the word "Text", so the box has a width of 4 rather than
    // none.
    const QStringList lines =
        text.isEmpty() ? QStringList{QStringLiteral("Text")} : text.split(QLatin1Char('\n'));
    // The type has to match what QString::size returns, because std::max takes two arguments of
    // one type.
    qsizetype widest = 0;
    for (const QString& line : lines) widest = std::max(widest, line.size());
    Text3DBuild built;
    built.tallest = 1.0f;
    built.lineSpacing = kSpacing;
    // For "A\nWWW" at depth 12 there are two lines, the widest of 3 characters, so the box runs
    // from (0, -12, -2.5) to (3, 0, 0). These are local units; the text scales them by its letter
    // height.
    built.local = BoundingBox(Point3(0.0f, -depth, -kSpacing * static_cast<float>(lines.size())),
                              Point3(static_cast<float>(widest), 0.0f, 0.0f));
    return built;
  }
  void Place(Model&, const Matrix4& root) override { placed = root; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Pick(Model&, PickContext&, Object&) override { ++picks; }
  void CollectResources(Model&, std::vector<Resource*>&) override {}

  static constexpr float kSpacing = 1.25f;
  int builds = 0;
  int picks = 0;
  QString lastText;
  int lastAlign = -1;
  Matrix4 placed;

 private:
  int token_ = 0;
  Text3DBodyMaker* previous_ = nullptr;
};

// Members are built before the constructor body and destroyed after the destructor body, in
// reverse order. The previous scene is therefore back in place while scene_ still exists, and the
// maker goes before the scene and the app.
class Text3DTest : public ::testing::Test {
 protected:
  Text3DTest() { previousScene_ = SetObjectScene(&scene_); }
  ~Text3DTest() override { SetObjectScene(previousScene_); }

  // Works on a copy of the class's list, so the lettering set here does not leak into the defaults
  // that other tests read.
  void Place(Text3D& text, const QString& lettering = QStringLiteral("3D Text")) {
    PropRecordList defaults = Text3D::ClassPropList();
    defaults.SetValue(Text3D::kPropText, lettering);
    text.InitAt(Point3(100.0f, 0.0f, 50.0f), &defaults);
  }

  // Returns what follows "key=" on the first line that has it. The equals sign is part of the
  // prefix, so a key that merely begins with the same letters is not taken. A missing key gives a
  // null string.
  static QString ValueOf(const QStringList& lines, const char* key) {
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    for (const QString& line : lines)
      if (line.startsWith(prefix)) return line.mid(prefix.size());
    return QString();
  }

  FakeApp app_;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
  FakeTextMaker maker_;
};

TEST_F(Text3DTest, TiltDecidesHowHighTheBlockStands) {
  Text3D text(1, 1);
  Place(text, QStringLiteral("A\nWWW"));
  text.SetProp(Text3D::kPropElevation, QStringLiteral("10"));
  // 48 inches for a 1-unit line; two lines reach 2.5 units down.
  const float drop = 2.0f * FakeTextMaker::kSpacing * 48.0f;
  // With a drop of 2 x 1.25 x 48 = 120, lying flat at 90 degrees adds nothing, standing upright at
  // 0 adds all 120, and 60 degrees adds cos 60 = 0.5 of it: 10 + 60 = 70.
  struct Case {
    const char* tilt;
    float base;
  } const cases[] = {{"90", 10.0f}, {"0", 10.0f + drop}, {"60", 10.0f + 0.5f * drop}};
  for (const Case& c : cases) {
    // One text goes through all the tilts, so its height must follow from the current tilt and
    // elevation and not build up from one case to the next.
    text.SetProp(Text3D::kPropTilt, QString::fromLatin1(c.tilt));
    EXPECT_NEAR(text.GetMatrix()(3, 1), c.base, 0.001f) << c.tilt;
  }
}

TEST_F(Text3DTest, HeightScalesTheLetteringAndStaysWithinItsLimits) {
  Text3D text(1, 1);
  Place(text);
  EXPECT_FLOAT_EQ(text.GetLetterScale(), 48.0f);
  const Point3 centre(100.0f, 0.0f, 50.0f);
  // The new height is 48 x (1 + added), held between 6 and 240: 0.48 becomes 6, 480 becomes 240,
  // and 72 is kept.
  struct Case {
    float added;
    float height;
  } const cases[] = {{-0.99f, 6.0f}, {9.0f, 240.0f}, {0.5f, 72.0f}};
  for (const Case& c : cases) {
    // The size at the start of the drag is passed in as 48 each time. The last case expects 72
    // although the text is 240 high by then, so scaling must work from the size given, not from
    // the current height.
    text.Scale(Matrix4(), centre, centre, Point3(48.0f, 48.0f, 48.0f),
               Point3(c.added, c.added, c.added));
    Point3 scale;
    text.GetScale(scale);
    EXPECT_FLOAT_EQ(scale.x, c.height) << c.added;
    EXPECT_FLOAT_EQ(scale.y, c.height) << c.added;
    EXPECT_FLOAT_EQ(scale.z, c.height) << c.added;
  }
}

// Angle, tilt, elevation and the walkthrough switch change only placement or visibility, so they
// must leave the mesh alone. Id 99 stands for a property the text does not know.
TEST_F(Text3DTest, OnlyLetteringChangesRebuildTheMesh) {
  Text3D text(1, 1);
  Place(text);
  struct Case {
    int id;
    const char* value;
    bool rebuilds;
  } const cases[] = {
      {Text3D::kPropText, "Hello", true},     {Text3D::kPropFont, "Arial", true},
      {Text3D::kPropAlign, "1", true},        {Text3D::kPropStyle, "2", true},
      {Text3D::kPropHeight, "60", true},      {Text3D::kPropDepth, "4", true},
      {Text3D::kPropColor, "4278190335", true}, {Text3D::kPropAngle, "45", false},
      {Text3D::kPropTilt, "0", false},        {Text3D::kPropElevation, "12", false},
      {Text3D::kPropShowLivewalk, "1", false}, {99, "1", false},
  };
  for (const Case& c : cases) {
    // The count is taken afresh for each row, since placing the text and the earlier rows have
    // already caused builds.
    const int before = maker_.builds;
    text.SetProp(c.id, QString::fromLatin1(c.value));
    EXPECT_EQ(maker_.builds > before, c.rebuilds) << c.id;
    if (c.id == 99) continue;
    QString out;
    text.GetProp(c.id, out);
    // Compared as numbers, so the way a value's decimals are written does not matter.
    EXPECT_EQ(out.toDouble(), QString::fromLatin1(c.value).toDouble()) << c.id;
  }
}

// An index past the end becomes the last entry and a negative one the first: style 9 gives 3,
// alignment -4 gives 0.
TEST_F(Text3DTest, ListIndicesOutsideTheirListsAreKeptInside) {
  Text3D text(1, 1);
  Place(text);
  text.SetProp(Text3D::kPropStyle, QStringLiteral("9"));
  text.SetProp(Text3D::kPropAlign, QStringLiteral("-4"));
  EXPECT_EQ(text.GetStyle(), 3);
  EXPECT_EQ(text.GetAlign(), 0);
}

TEST_F(Text3DTest, KeysInTheirOrderAndBackAgain) {
  Text3D text(1, 1);
  Place(text, QStringLiteral("Line one\nLine two"));
  text.SetProp(Text3D::kPropTilt, QStringLiteral("0"));
  // This is 0xFF00FF00, too large for a signed 32-bit integer, so the colour must be written and
  // read as an unsigned value.
  text.SetProp(Text3D::kPropColor, QStringLiteral("4278255360"));
  const QStringList lines = SavedLines(text);
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  const QStringList own = {"FileVersion", "Pos",   "Text",  "Font",      "Align",
                           "Style",       "Height", "Depth", "Color",     "Angle",
                           "Tilt",        "Elevation", "ShowLivewalk"};
  ASSERT_GE(keys.size(), own.size());
  // Only the tail of the key list is compared, which leaves room for keys written ahead of the
  // text's own.
  EXPECT_EQ(keys.mid(keys.size() - own.size()), own);
  EXPECT_EQ(ValueOf(lines, "FileVersion"), QStringLiteral("100"));
  EXPECT_EQ(ValueOf(lines, "Color"), QStringLiteral("4278255360"));

  Text3D copy(2, 2);
  LoadLines(copy, lines);
  EXPECT_EQ(copy.GetText(), QStringLiteral("Line one\nLine two"));
  EXPECT_EQ(copy.GetColor(), 4278255360u);
  // With a version the text stays where it was saved.
  EXPECT_EQ(SavedLines(copy), lines);
}

TEST_F(Text3DTest, TextsWithoutAVersionMoveByOneLine) {
  Text3D text(1, 1);
  Place(text);
  QStringList lines = SavedLines(text);
  lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("FileVersion=")); });
  Text3D copy(2, 2);
  LoadLines(copy, lines);
  // Without a version, z goes up by one line spacing at the letter height: 48 x 1.25 = 60, from 50
  // to 110.
  EXPECT_FLOAT_EQ(copy.GetPos().z, 50.0f + 48.0f * FakeTextMaker::kSpacing);
  // Saved again it carries the version and stays put from then on.
  Text3D again(3, 3);
  LoadLines(again, SavedLines(copy));
  EXPECT_FLOAT_EQ(again.GetPos().z, copy.GetPos().z);
}

TEST_F(Text3DTest, MissingAndDamagedKeysReadAsDefaults) {
  Text3D text(1, 1);
  // The version is given so that the one-line shift for older texts does not come into play. A
  // missing Text key reads as "Text", not as the "3D Text" of the default list, and a height that
  // is not a number falls back to 48 instead of being clamped.
  LoadLines(text, {QStringLiteral("FileVersion=100"), QStringLiteral("Font=No Such Face"),
                   QStringLiteral("Style=7"), QStringLiteral("Height=nan")});
  EXPECT_EQ(text.GetText(), QStringLiteral("Text"));
  EXPECT_EQ(text.GetFontName(), QStringLiteral("Arial"));
  EXPECT_FLOAT_EQ(text.GetHeight(), 48.0f);
  EXPECT_FLOAT_EQ(text.GetDepth(), 12.0f);
  EXPECT_FLOAT_EQ(text.GetTilt(), 90.0f);
  EXPECT_EQ(text.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(text.GetStyle(), 3);
}

TEST_F(Text3DTest, WalkthroughShowsTheTextOnlyWhenAsked) {
  Text3D text(1, 1);
  Place(text);
  EXPECT_NE(text.GetModel(), nullptr);
  // No property changes here, so GetModel has to consult the scene's walkthrough state when it is
  // called.
  scene_.walkthrough = true;
  EXPECT_EQ(text.GetModel(), nullptr);
  QString flag;
  text.GetProp(Text3D::kPropShowLivewalk, flag);
  EXPECT_EQ(flag, QStringLiteral("0"));
  EXPECT_FALSE(text.ShowsInLivewalk());
  PickContext pick;
  // The ray runs straight down at x = 100, z = 40, within the flat text's z range of -10 to 50.
  // The same ray reaches the maker once the switch is on, so the earlier count of 0 comes from the
  // text being hidden and not from a miss.
  pick.Init(Point3(100.0f, 100.0f, 40.0f), Point3(100.0f, -100.0f, 40.0f), PickContext::kFiltered,
            nullptr, nullptr, nullptr, 1);
  text.HitTest(pick);
  EXPECT_EQ(maker_.picks, 0);
  text.SetProp(Text3D::kPropShowLivewalk, QStringLiteral("1"));
  EXPECT_NE(text.GetModel(), nullptr);
  text.HitTest(pick);
  EXPECT_EQ(maker_.picks, 1);
}

TEST_F(Text3DTest, MirroringKeepsTheLetteringReadable) {
  const Matrix4 mirrorX = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  struct Case {
    const char* tilt;
    const char* align;
    int expected;
  } const cases[] = {
      {"0", "0", 2},   // upright left-aligned becomes right-aligned
      {"0", "2", 0},
      {"0", "1", 1},   // centred stays centred
      {"90", "0", 2},
  };
  // Each case needs a new text, because baking a transform changes its position and alignment for
  // good.
  for (const Case& c : cases) {
    Text3D text(1, 1);
    Place(text, QStringLiteral("AB"));
    text.SetProp(Text3D::kPropTilt, QString::fromLatin1(c.tilt));
    text.SetProp(Text3D::kPropAlign, QString::fromLatin1(c.align));
    text.BakeTransform(mirrorX);
    EXPECT_EQ(text.GetAlign(), c.expected) << c.tilt << " " << c.align;
    // The maker must have been given the new alignment too; changing only the stored setting would
    // leave the old mesh in use.
    EXPECT_EQ(maker_.lastAlign, c.expected) << c.tilt << " " << c.align;
    // The lettering spans x = 100 to 196; its mirror image spans -196 to
    // -100, and the text now starts at its left end.
    EXPECT_NEAR(text.GetPos().x, -196.0f, 0.01f) << c.tilt;
    EXPECT_TRUE(std::isfinite(text.GetAngleDegrees()));
  }
}

// This mirror leaves the reading direction along x alone, so unlike a mirror across x it must not
// swap left and right.
TEST_F(Text3DTest, FlatTextMirroredAcrossZCoversItsMirrorImage) {
  Text3D text(1, 1);
  Place(text, QStringLiteral("AB"));
  // Flat at z = 50, one line reaches 60 inches toward -z: z = -10 to 50.
  text.BakeTransform(Matrix4::Scaling(1.0f, 1.0f, -1.0f));
  // The image spans z = -50 to 10: the text starts at its top edge, reads
  // the same way as before and keeps its alignment.
  EXPECT_EQ(text.GetAlign(), 0);
  EXPECT_NEAR(text.GetPos().z, 10.0f, 0.01f);
  EXPECT_NEAR(text.GetPos().x, 100.0f, 0.01f);
  EXPECT_NEAR(text.GetAngleDegrees(), 0.0f, 0.01f);
}

TEST_F(Text3DTest, VerticalMovesSnapOntoTheGround) {
  Text3D text(1, 1);
  Place(text);
  struct Case {
    float rise;
    bool snap;
    float elevation;
  } const cases[] = {{5.0f, true, 0.0f}, {-5.0f, true, 0.0f}, {7.0f, true, 7.0f},
                     {5.0f, false, 5.0f}};
  for (const Case& c : cases) {
    // Every move is measured from the start point passed in. The last case gives 5 and not 12,
    // although the case before it left the text at 7. A rise of 5 either way snaps to the ground,
    // while 7 is already too far.
    text.Move(Matrix4(), Point3(100.0f, 0.0f, 50.0f), Point3(0.0f, c.rise, 0.0f), true, c.snap);
    EXPECT_FLOAT_EQ(text.GetElevation(), c.elevation) << c.rise << c.snap;
  }
  // A sideways move by nothing must leave x and z as they were, even with snapping on.
  text.Move(Matrix4(), Point3(100.0f, 0.0f, 50.0f), Point3(0.0f, 0.0f, 0.0f), false, true);
  EXPECT_FLOAT_EQ(text.GetPos().x, 100.0f);
  EXPECT_FLOAT_EQ(text.GetPos().z, 50.0f);
}

TEST_F(Text3DTest, DefaultListAndNewTextFromIt) {
  const PropRecordList& list = Text3D::ClassPropList();
  EXPECT_EQ(list.GetString(Text3D::kPropText, QString()), QStringLiteral("3D Text"));
  EXPECT_EQ(list.GetString(Text3D::kPropFont, QString()), QStringLiteral("Arial"));
  // Read as 64 bits because opaque white, 0xFFFFFFFF, does not fit a signed 32-bit integer.
  EXPECT_EQ(list.GetInt64(Text3D::kPropColor, 0), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(list.GetFloat(Text3D::kPropTilt, 0.0f), 90.0f);
  Text3D text(1, 1);
  // With no list passed, the text takes the class's default list.
  text.InitAt(Point3(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(maker_.lastText, QStringLiteral("3D Text"));
  EXPECT_FLOAT_EQ(text.GetHeight(), 48.0f);
  EXPECT_FLOAT_EQ(text.GetDepth(), 12.0f);
  EXPECT_FALSE(text.ShowsInLivewalk());
  // Lettering neither casts nor receives shadows and is no material.
  EXPECT_FALSE(text.HasFlags(kObjectCanReceiveShadows | kObjectCanCastShadows |
                             kObjectCanListMaterials));
}

// Hortane Photo's texts are blue and shown in the walkthrough unless told
// otherwise, whether new from the add tool's list or read from a design
// that leaves the keys out; keys that are there load as written in both.
TEST_F(Text3DTest, EachEditionHasItsOwnColourAndWalkthroughDefaults) {
  const struct {
    Edition edition;
    uint32_t colour;
    bool shown;
  } cases[] = {
      {Edition::Pro, 0xFFFFFFFFu, false},
      {Edition::Photo, 0xFF0080FFu, true},
  };
  for (const auto& c : cases) {
    ScopedEdition edition(c.edition);
    SCOPED_TRACE(c.shown ? "photo" : "pro");
    // The list is asked for again under each edition. One built once and kept would still hold the
    // first row's colour and switch in the second.
    const PropRecordList& list = Text3D::ClassPropList();
    EXPECT_EQ(static_cast<uint32_t>(list.GetInt64(Text3D::kPropColor, 0)), c.colour);
    EXPECT_EQ(list.GetInt(Text3D::kPropShowLivewalk, -1), c.shown ? 1 : 0);
    Text3D added(1, 1);
    added.InitAt(Point3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(added.GetColor(), c.colour);
    EXPECT_EQ(added.ShowsInLivewalk(), c.shown);

    Text3D bare(2, 2);
    LoadLines(bare, {QStringLiteral("FileVersion=100")});
    EXPECT_EQ(bare.GetColor(), c.colour);
    EXPECT_EQ(bare.ShowsInLivewalk(), c.shown);
    Text3D given(3, 3);
    // The colour is 0xFF0000FF, which is neither edition's default, and the 0 contradicts the
    // photo edition's switch, so a default put in place of a saved value would show.
    LoadLines(given, {QStringLiteral("FileVersion=100"), QStringLiteral("Color=4278190335"),
                      QStringLiteral("ShowLivewalk=0")});
    EXPECT_EQ(given.GetColor(), 0xFF0000FFu);
    EXPECT_FALSE(given.ShowsInLivewalk());
  }
}

// A default list whose walkthrough switch the user turned on gives new
// texts that show in the walkthrough.
TEST_F(Text3DTest, ANewTextTakesTheWalkthroughSwitchOfItsList) {
  PropRecordList defaults = Text3D::ClassPropList();
  defaults.SetValue(Text3D::kPropShowLivewalk, QStringLiteral("1"));
  Text3D text(1, 1);
  text.InitAt(Point3(), &defaults);
  EXPECT_TRUE(text.ShowsInLivewalk());
}

}  // namespace
