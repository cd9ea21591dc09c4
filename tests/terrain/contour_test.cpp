/*
 * Checks how contour lines shape a terrain and how they are labelled, drawn, edited and saved. The
 * fixture puts one terrain, one contour map and the contours of a test into an object array that
 * it installs as the scene. Ground tests add lines, let the map collect them, invalidate the
 * heights and rebuild the terrain, then read heights back at grid vertices. Label and drawing
 * tests skip the ground and look at what a contour hands to fake renderers. Several tests also
 * swap in global settings, fonts or an edition, which have to be put back before the next test
 * runs.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/plan/planfonts.h"
#include "plan/fakeplanrenderer.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "support/stubobjectscene.h"
#include "terrain/terrainfield.h"
#include "terrain/textdrawtarget.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: 97 vertices a side.
constexpr float kLot = 576.0f;
// The middle vertex of a side: 576 / 6 gives 96 cells, so vertices run from 0 to 96 and vertex 48
// lies at 288 inches.
constexpr int kCentre = 48;

// Corners of a square in plan, with x and z between the two bounds and y at 0. The first corner is
// not repeated at the end; whether the outline closes is left to the flag given to AddContour. The
// order of the corners matters to the terrace tests, because the line's turning decides on which
// side the terrace lies.
std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

// A straight line parallel to the x axis at z = 100, with one point for each x given. Tests that
// measure across the line, such as the label bounds, count on that 100.
std::vector<Point3> Line(std::initializer_list<float> xs) {
  std::vector<Point3> points;
  for (const float x : xs) points.emplace_back(x, 0.0f, 100.0f);
  return points;
}

// Holds the scene for a test. The array takes plain pointers while the terrain and the contours
// are owned by other members, so a line can leave the scene by being dropped from the array and
// still exist.
class ContourTest : public testing::Test {
 protected:
  ContourTest() : terrainOwner(MakeTestTerrain(kLot, kLot)), terrain(*terrainOwner) {
    // The array is installed by address, so contours pushed onto it later become part of the scene
    // without another call.
    objects = {&terrain, &map};
    previous = SetSceneObjectArray(&objects);
  }
  // Runs before the members are destroyed, so the global scene array no longer points at this
  // fixture's vector when that vector goes.
  ~ContourTest() override { SetSceneObjectArray(previous); }

  // Makes a contour, adds it to the scene and returns a reference that stays valid as more are
  // added, because the vector holds pointers and not the contours themselves. Ids count up from
  // 10. All points get kind 0, and the elevation goes in as property text, the way a panel would
  // set it. A loop that calls this for each case piles up contours in the scene until the test
  // ends.
  Contour& AddContour(const std::vector<Point3>& points, bool closed, float elevation) {
    contours.push_back(std::make_unique<Contour>(10 + static_cast<int>(contours.size()), 5));
    Contour& contour = *contours.back();
    contour.InitFromPoints(points, std::vector<int32_t>(points.size(), 0), closed);
    contour.SetProp(Contour::kPropElevation, QString::number(elevation));
    objects.push_back(&contour);
    return contour;
  }

  // Brings the ground up to date with the lines now in the scene. The cache is emptied first so
  // that no earlier deltas are used, then the lines are collected, and the heights are invalidated
  // before the rebuild that reads them. A failed ASSERT here returns from this helper alone; the
  // calling test runs on.
  void Rebuild() {
    map.ClearCache();
    map.CollectContours();
    InvalidateAllTerrainHeights(terrain);
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
  }
  // Inches at the vertex.
  float Height(int column, int row) const {
    // Heights are stored in sixteenths of an inch, so ground at 60 inches reads 960 in the array.
    return terrain.Heights()[terrain.VertexIndex(column, row)] / 16.0f;
  }

  FakeApp app;
  std::unique_ptr<Terrain> terrainOwner;
  // Bound to *terrainOwner in the constructor's initialiser list, so it has to be declared after
  // that member.
  Terrain& terrain;
  ContourMap map{2, 2};
  std::vector<std::unique_ptr<Contour>> contours;
  // Does not own what it points to. The terrain and the map come first, then the contours in the
  // order they were added, which lets a test remove the newest line with pop_back.
  std::vector<Object*> objects;
  const std::vector<Object*>* previous = nullptr;
};

// ---- The label.

TEST_F(ContourTest, LabelTemplateShowsTheElevationInWholeFeetOrMetres) {
  // The elevation of 60 inches is 5 feet, or 1.524 metres, which the label rounds to 2. Units are
  // switched off so that the bare number takes the place of the "<>" mark.
  struct Case {
    bool metric;
    const char* expected;
  } const cases[] = {{false, "at 5 here"}, {true, "at 2 here"}};
  for (const Case& c : cases) {
    ScopedMetric units(app, c.metric);
    Contour& contour = AddContour(Line({0, 600}), false, 60.0f);
    contour.SetProp(Contour::kPropShowUnits, "0");
    contour.SetProp(Contour::kPropText, "at <> here");
    EXPECT_EQ(contour.GetLabelText(), QString::fromLatin1(c.expected)) << c.metric;
  }
}

// The offset says where the gap starts, not where its middle lies. On this line of 300 inches, 50
// percent with a gap of 40 leaves out 150 to 190. At 100 percent the gap would run past the end,
// so it is moved back to 260 to 300. A gap longer than the line leaves just the two end points,
// one on each side.
TEST(ContourLabelLayoutTest, GapSitsAtTheOffsetAndIsPushedBackFromTheEnd) {
  const std::vector<Point3> line = Line({0, 100, 200, 300});
  struct Case {
    const char* name;
    float offset;  // percent
    float gap;
    std::vector<float> before;  // x of the points up to the gap
    std::vector<float> after;   // x of the points after it
  } const cases[] = {
      {"middle", 50.0f, 40.0f, {0, 100, 150}, {190, 200, 300}},
      {"on a point", 0.0f + 100.0f / 3.0f, 20.0f, {0, 100}, {120, 200, 300}},
      {"at the end", 100.0f, 40.0f, {0, 100, 200, 260}, {300}},
      {"wider than the line", 10.0f, 500.0f, {0}, {300}},
      {"at the start", 0.0f, 50.0f, {0}, {50, 100, 200, 300}},
  };
  for (const Case& c : cases) {
    const ContourLabelLayout layout = LayoutContourLabel(line, c.offset, c.gap);
    std::vector<float> before, after;
    // Rounded because a third of the length, taken from a percentage, need not come out as exactly
    // 100 in float.
    for (const Point3& p : layout.lineBefore) before.push_back(std::round(p.x));
    for (const Point3& p : layout.lineAfter) after.push_back(std::round(p.x));
    EXPECT_EQ(before, c.before) << c.name;
    EXPECT_EQ(after, c.after) << c.name;
    // The anchor is the middle of the gap.
    EXPECT_NEAR(layout.anchor.x, (layout.lineBefore.back().x + layout.lineAfter.front().x) / 2, 1e-3)
        << c.name;
  }
}

TEST(ContourLabelLayoutTest, GapDirectionReadsLeftToRight) {
  // Drawn from right to left, the label still turns with the line but is
  // not upside down: its angle is that of the left-to-right direction.
  const std::vector<Point3> leftward = {Point3(300, 0, 0), Point3(0, 0, 0)};
  // The raw direction of this line is half a turn; turned round to read from left to right it
  // becomes 0.
  EXPECT_NEAR(LayoutContourLabel(leftward, 50.0f, 40.0f).angle, 0.0f, 1e-5f);
  const std::vector<Point3> rising = {Point3(0, 0, 0), Point3(100, 0, -100)};
  // Moving 100 in x and -100 in z gives a positive eighth of a turn, pi / 4, so the angle counts
  // towards negative z, which is up in plan. The line is about 141 long, so the gap from 28 to 68
  // fits without being moved.
  EXPECT_NEAR(LayoutContourLabel(rising, 20.0f, 40.0f).angle, 0.785398f, 1e-4f);
  // A gap shorter than half an inch keeps angle 0.
  EXPECT_EQ(LayoutContourLabel(rising, 20.0f, 0.2f).angle, 0.0f);
  // A line without points has to give an empty layout instead of reaching for a first or last
  // point.
  EXPECT_TRUE(LayoutContourLabel({}, 50.0f, 10.0f).lineBefore.empty());
}

// Half of the 36 inch text height is 18, so the box has to reach beyond z = 82 and z = 118,
// although the line itself has no extent in z.
TEST_F(ContourTest, LabelWidensTheBounds) {
  Contour& contour = AddContour(Line({0, 600}), false, 0.0f);
  contour.SetProp(Contour::kPropAddLabel, "1");
  contour.SetProp(Contour::kPropText, "<>");
  contour.SetProp(Contour::kPropTextHeight, "36");
  contour.SetProp(Contour::kPropTextOffset, "50");
  // The line lies at z = 100; the label box stands across it.
  EXPECT_LT(contour.GetBounds().min.z, 100.0f - 18.0f);
  EXPECT_GT(contour.GetBounds().max.z, 100.0f + 18.0f);
  // The two halves have to stop short of each other, which shows that the label has cut a gap into
  // the line.
  EXPECT_LT(contour.LineBefore().back().x, contour.LineAfter().front().x);
}

// ---- Drawing.

TEST_F(ContourTest, PlanShowsTheLineAroundItsLabelOtherViewsTheWholeLine) {
  StubObjectScene scene;
  FakePlanRenderer renderer;
  RenderContext& context = *reinterpret_cast<RenderContext*>(&renderer);
  struct Case {
    const char* name;
    int viewKind;
    bool label;
    float scale;  // pixels per inch
    bool walkthrough;
    size_t polylines;
    size_t texts;
  } const cases[] = {
      {"plan with a label", 0, true, 1.0f, false, 2, 1},
      {"plan, label too small to read", 0, true, 0.05f, false, 2, 0},
      {"plan without a label", 0, false, 1.0f, false, 1, 0},
      {"perspective", 2, true, 1.0f, false, 1, 0},
      {"walkthrough", 2, true, 1.0f, true, 0, 0},
  };
  // Once labelled, the plan keeps the gap even when the text is dropped: at 0.05 pixels an inch
  // the 36 inch text would be 1.8 pixels high, so two polylines are drawn and no text.
  for (const Case& c : cases) {
    Contour& contour = AddContour(Line({0, 600}), false, 24.0f);
    contour.SetProp(Contour::kPropAddLabel, c.label ? "1" : "0");
    contour.SetProp(Contour::kPropText, "<>");
    contour.SetProp(Contour::kPropTextHeight, "36");
    contour.SetProp(Contour::kPropTextOffset, "50");
    // Each case counts what it drew itself, so the records of the case before have to go first.
    renderer.Clear();
    renderer.viewKind = c.viewKind;
    renderer.scale = c.scale;
    scene.walkthrough = c.walkthrough;
    contour.Draw(&context);
    EXPECT_EQ(renderer.polylines.size(), c.polylines) << c.name;
    EXPECT_EQ(renderer.texts.size(), c.texts) << c.name;
    if (c.polylines == 2) {
      // The piece before the gap is drawn first and the one after it second, with the same points
      // that the contour reports.
      EXPECT_EQ(renderer.polylines[0].points, contour.LineBefore()) << c.name;
      EXPECT_EQ(renderer.polylines[1].points, contour.LineAfter()) << c.name;
    }
    if (c.texts == 1) {
      EXPECT_EQ(renderer.texts[0].text, contour.GetLabelText()) << c.name;
      EXPECT_FLOAT_EQ(renderer.texts[0].pixelHeight, 36.0f * c.scale) << c.name;
    }
  }
}

// Draw settings whose automatic dimension colour a test can change between cases. They start out
// white, the colour that makes the label add its dark copy.
class ColourSettings : public DrawSettings {
 public:
  uint32_t AutoDimColor() const override { return colour; }
  uint32_t colour = 0xFFFFFFFFu;
};

// The contours here never switch the label option on, and the default edition leaves it off, yet
// the perspective view still draws their text. That text depends on the view, the highlight and
// the settings' colour.
TEST_F(ContourTest, OtherViewsLabelTheLineAboveItsAnchor) {
  TextDrawTarget target;
  ColourSettings settings;
  // The settings object is local to the test, so the previous one has to be back in place before
  // this function returns. The checks in the loop are EXPECTs, which do not leave early, so the
  // last line is reached.
  const DrawSettings* previousSettings = SetDrawSettings(&settings);
  const float size = settings.DimensionFontSize();
  struct Case {
    const char* name;
    int viewMode;
    bool highlighted;
    uint32_t colour;
    std::vector<uint32_t> colours;  // of the texts drawn, in order
  } const cases[] = {
      {"white gets a dark copy under it", kViewModePerspective, false, 0xFFFFFFFFu,
       {0xFF202020u, 0xFFFFFFFFu}},
      {"another colour alone", kViewModePerspective, false, 0xFF00FF00u, {0xFF00FF00u}},
      {"not in the plan", kViewModePlan, false, 0xFFFFFFFFu, {}},
      {"not while highlighted", kViewModePerspective, true, 0xFFFFFFFFu, {}},
  };
  for (const Case& c : cases) {
    Contour& contour = AddContour(Line({0, 600}), false, 24.0f);
    contour.SetProp(Contour::kPropText, "<>");
    contour.SetFlags(kObjectHighlighted, c.highlighted);
    settings.colour = c.colour;
    target.viewMode = c.viewMode;
    target.Clear();
    contour.DrawPlanOutline(target.Context());
    std::vector<uint32_t> colours;
    // The order counts as well as the colours: the dark copy has to come first so that the white
    // text lies on top of it.
    for (const TextDrawTarget::Text& text : target.texts) colours.push_back(text.colour);
    EXPECT_EQ(colours, c.colours) << c.name;
    if (target.texts.empty()) continue;
    // Centred on the anchor and raised by one and a half text heights.
    const Point2 anchor = target.Project(contour.GetLabelAnchor());
    // The expected width takes 10 units for each character of the label, and half of it is the
    // shift that centres the text.
    const float width = 10.0f * contour.GetLabelText().size();
    EXPECT_FLOAT_EQ(target.texts[0].at.x, anchor.x - width / 2) << c.name;
    // Screen y grows downwards, so taking away one and a half heights raises the text. For white
    // labels texts[0] is the dark copy, and the last text is the label proper.
    EXPECT_FLOAT_EQ(target.texts[0].at.y, anchor.y - 1.5f * size) << c.name;
    EXPECT_EQ(target.texts.back().text, contour.GetLabelText()) << c.name;
  }
  SetDrawSettings(previousSettings);
}

// ---- Set-up, moves and the stored keys.

TEST_F(ContourTest, ToolSetUpTakesOnlyTheListedDefaults) {
  // Runs in the default edition, whose class list has no label options. The label fields therefore
  // stay at 0, off and white, where the Photo edition fills in a height of 36 and a colour of its
  // own. The terrace height is already 36 while the terrace itself is off.
  Contour& contour = AddContour(Line({0, 300}), false, 0.0f);
  EXPECT_FALSE(contour.AddsLabel());
  EXPECT_FALSE(contour.ShowsUnits());
  EXPECT_EQ(contour.GetTextHeight(), 0.0f);
  EXPECT_EQ(contour.GetTextColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(contour.HasTerrace());
  EXPECT_EQ(contour.GetTerraceHeight(), 36.0f);
  EXPECT_EQ(contour.GetLineStyle().colour, Contour::kLineColour);
  EXPECT_EQ(contour.GetLineStyle().width, 4.0f);
}

// Hortane Photo lists the label options under a closed group of their own,
// in the panel and in the add tool's defaults, and a contour drawn with
// untouched defaults gets a label; Hortane Pro lists none of them.
TEST_F(ContourTest, ThePhotoEditionListsTheLabelOptionsAndLabelsNewContours) {
  const std::vector<int> labelIds = {13, 14, 15, 16, 17, 18, 19, 20, 21};
  // Gathers the records with ids 13 to 21 in the order of the list, so comparing with labelIds
  // checks the order and catches missing or doubled records too.
  const auto labelRecords = [&](const PropRecordList& list) {
    std::vector<int> found;
    for (int i = 0; i < list.Count(); ++i) {
      const int id = list.At(i).id;
      if (id >= 13 && id <= 21) found.push_back(id);
    }
    return found;
  };
  {
    // The edition holds until the end of this block. What follows the block relies on the default
    // edition being back.
    ScopedEdition edition(Edition::Photo);
    const PropRecordList& defaults = Contour::ClassPropList();
    EXPECT_EQ(labelRecords(defaults), labelIds);
    const int group = defaults.Find(Contour::kPropLabelGroup);
    ASSERT_GE(group, 0);
    // For a group record the label field carries its open state, and "0" means closed.
    EXPECT_EQ(defaults.At(group).label, QStringLiteral("0"));
    EXPECT_EQ(defaults.GetString(Contour::kPropText, QString()), QStringLiteral("<>"));
    // 4284756530 is 0xFF643232, the same colour the new contour reports below. It does not fit a
    // signed 32-bit integer, hence the 64-bit read.
    EXPECT_EQ(defaults.GetInt64(Contour::kPropTextColor, 0), 4284756530LL);

    Contour& contour = AddContour(Line({0, 300}), false, 24.0f);
    EXPECT_TRUE(contour.AddsLabel());
    EXPECT_TRUE(contour.ShowsUnits());
    EXPECT_EQ(contour.GetTextHeight(), 36.0f);
    EXPECT_EQ(contour.GetTextColor(), 0xFF643232u);
    QString offset;
    contour.GetProp(Contour::kPropTextOffset, offset);
    EXPECT_FLOAT_EQ(offset.toFloat(), 50.0f);

    PropRecordList panel;
    contour.GetProps(panel);
    EXPECT_EQ(labelRecords(panel), labelIds);
    // Unticked, the label goes; its values stay.
    contour.SetProp(Contour::kPropAddLabel, QStringLiteral("0"));
    EXPECT_FALSE(contour.AddsLabel());
    EXPECT_EQ(contour.GetTextHeight(), 36.0f);
  }
  PropRecordList panel;
  Contour& pro = AddContour(Line({0, 300}), false, 24.0f);
  pro.GetProps(panel);
  EXPECT_TRUE(labelRecords(panel).empty());
  // The class list is asked for again because its content follows the edition in force.
  EXPECT_TRUE(labelRecords(Contour::ClassPropList()).empty());
  EXPECT_FALSE(pro.AddsLabel());
}

// With snapping, offsets of 4 and -5.9 fall back to an elevation of 0 while 10 is kept; without
// it, 4 stays 4. The height lives in the elevation property and not in the matrix, so the matrix
// has to come out unchanged.
TEST_F(ContourTest, VerticalMoveEditsTheElevationAndSnapsNearZero) {
  struct Case {
    float offset;
    bool snap;
    float elevation;
  } const cases[] = {{4.0f, true, 0.0f}, {-5.9f, true, 0.0f}, {4.0f, false, 4.0f},
                     {10.0f, true, 10.0f}};
  for (const Case& c : cases) {
    Contour& contour = AddContour(Line({0, 300}), false, 0.0f);
    const Matrix4 start = contour.GetMatrix();
    contour.Move(start, Point3(0, 0, 0), Point3(0, c.offset, 0), true, c.snap);
    EXPECT_FLOAT_EQ(contour.GetElevation(), c.elevation) << c.offset << c.snap;
    // The line stays where it was in plan.
    EXPECT_EQ(contour.GetMatrix(), start);
  }
}

// Guards the saved form: the listed keys have to appear in this order, and loading the lines into
// a fresh contour has to give the same lines again. The text holds a line break on purpose, since
// one value must not spill into a second line. The colour 4278190335 is 0xFF0000FF, too large for
// a signed 32-bit integer.
TEST_F(ContourTest, SavedKeysReadBackTheSame) {
  Contour& contour = AddContour(Square(100, 300), true, 48.0f);
  contour.SetProp(Contour::kPropTerrace, "1");
  contour.SetProp(Contour::kPropTerraceHeight, "24");
  contour.SetProp(Contour::kPropRevTerrace, "1");
  contour.SetProp(Contour::kPropText, "Top <>\nline two");
  contour.SetProp(Contour::kPropTextColor, "4278190335");
  const QStringList lines = SavedLines(contour);
  QStringList keys;
  for (const QString& line : lines) keys << line.section(QLatin1Char('='), 0, 0);
  const QStringList order = {"Version", "LineStyle", "Terrace", "RevTerrace", "Elevation",
                             "TerraceHeight", "AddLabel", "ShowUnits", "Text", "Font",
                             "TextStyle", "TextHeight", "TextOffset", "TextColor", "NumCurves"};
  int last = -1;
  for (const QString& key : order) {
    const int at = keys.indexOf(key);
    // indexOf gives -1 for a missing key, which is not above last either, so this one check
    // catches a key that is absent as well as one out of order.
    ASSERT_GT(at, last) << key.toStdString();
    last = at;
  }
  // Built with other constructor arguments than the first contour, so equal lines also show that
  // those arguments are not part of what is saved.
  Contour copy(99, 9);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_TRUE(copy.IsClosed());
  EXPECT_EQ(copy.GetText(), QStringLiteral("Top <>\nline two"));
  EXPECT_EQ(copy.GetTextColor(), 4278190335u);
}

// A system without the Windows faces: a serif family listed first and a
// sans family that stands in for "Arial".
class StandInFonts final : public PlanFonts {
 public:
  // Looks for the name, then for the fallback, and ends at index 0 if neither is known. "Arial"
  // answers 1 although no family has that name. An unknown face with "Arial" as its fallback also
  // gives 1, while one that skipped the fallback would give 0, the serif, and show up in the test.
  int FindFont(const QString& name, const QString& fallback) const override {
    const auto find = [](const QString& wanted) {
      if (wanted.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) return 1;
      for (int i = 0; i < 2; ++i)
        if (wanted.compare(QLatin1String(kFamilies[i]), Qt::CaseInsensitive) == 0) return i;
      return -1;
    };
    int index = find(name);
    if (index < 0) index = find(fallback);
    return index < 0 ? 0 : index;
  }
  QString GetFontName(int index) const override {
    return index >= 0 && index < 2 ? QLatin1String(kFamilies[index]) : QStringLiteral("Arial");
  }
  static constexpr const char* kFamilies[] = {"DejaVu Serif", "Liberation Sans"};
};

TEST_F(ContourTest, TheLabelKeepsTheFaceAskedForAndDrawsWithTheSystemsStandIn) {
  StandInFonts fonts;
  PlanFonts* const previousFonts = SetPlanFonts(&fonts);
  StubObjectScene scene;
  FakePlanRenderer renderer;
  RenderContext& context = *reinterpret_cast<RenderContext*>(&renderer);
  struct Case {
    const char* name;
    Edition edition;
    const char* setProp;   // a panel choice, or null
    // Null and an empty string differ here: null skips the reload, while an empty string loads a
    // "Font=" line without a value, which has to end as "Arial".
    const char* loadFont;  // a design's "Font" value, or null
    const char* saved;
    int drawn;
  } const cases[] = {
      {"defaults", Edition::Pro, nullptr, nullptr, "Arial", 1},
      {"photo defaults", Edition::Photo, nullptr, nullptr, "Arial", 1},
      {"a listed face chosen", Edition::Photo, "DejaVu Serif", nullptr, "DejaVu Serif", 0},
      {"a face not installed", Edition::Pro, nullptr, "Comic Sans MS", "Comic Sans MS", 1},
      {"no face in the file", Edition::Pro, nullptr, "", "Arial", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEdition edition(c.edition);
    Contour& contour = AddContour(Line({0, 600}), false, 24.0f);
    if (c.setProp) contour.SetProp(Contour::kPropFont, QLatin1String(c.setProp));
    if (c.loadFont) {
      // Takes the contour's own saved lines, replaces the font value and loads them back into the
      // same contour, so the font is the one thing that differs.
      QStringList lines = SavedLines(contour);
      for (QString& line : lines)
        if (line.startsWith(QStringLiteral("Font="))) line = "Font=" + QLatin1String(c.loadFont);
      LoadLines(contour, lines);
    }
    EXPECT_TRUE(SavedLines(contour).contains("Font=" + QLatin1String(c.saved)));
    QString shown;
    contour.GetProp(Contour::kPropFont, shown);
    EXPECT_EQ(shown, QLatin1String(c.saved));
    EXPECT_EQ(contour.GetFont(), c.drawn);

    contour.SetProp(Contour::kPropAddLabel, "1");
    contour.SetProp(Contour::kPropText, "<>");
    contour.SetProp(Contour::kPropTextHeight, "36");
    renderer.Clear();
    renderer.viewKind = 0;
    renderer.scale = 1.0f;
    contour.Draw(&context);
    EXPECT_EQ(renderer.texts.size(), 1u);
    if (!renderer.texts.empty()) EXPECT_EQ(renderer.texts[0].font, c.drawn);
  }
  SetPlanFonts(previousFonts);
}

// Moves the middle point of three from z = 100 to z = 400 through the sub-object interface, then
// looks for the change in the bounds and in the flattened outline.
TEST_F(ContourTest, PointEditFollowsAtOnceAndRebuildsWhenItEnds) {
  Contour& contour = AddContour(Line({0, 300, 600}), false, 24.0f);
  std::vector<int32_t> ids;
  contour.ListSubObjects(ids);
  ASSERT_EQ(ids.size(), 3u);
  // As the point tools do it: an update bracket around the change.
  contour.BeginUpdate(5);
  std::unique_ptr<SubObjectInfo> info = contour.GetSubObjectInfo(ids[1]);
  auto* point = dynamic_cast<ShapeSubObjectInfo*>(info.get());
  ASSERT_NE(point, nullptr);
  point->point.position.z = 400.0f;
  // The handles move along with the point; left behind, they would still describe a curve towards
  // the old place.
  point->point.inHandle = point->point.outHandle = point->point.position;
  ASSERT_TRUE(contour.SetSubObjectInfo(*point));
  // SetSubObjectInfo has to leave the caller's bracket open, so the count is still 1 until
  // EndUpdate closes it.
  EXPECT_EQ(contour.GetUpdateCount(), 1);
  contour.EndUpdate();
  EXPECT_GE(contour.GetBounds().max.z, 400.0f);
  const std::vector<Point3>& outline = contour.GetShape()->outline.points;
  EXPECT_TRUE(std::any_of(outline.begin(), outline.end(),
                          [](const Point3& p) { return std::fabs(p.z - 400.0f) < 0.01f; }));
}

// ---- The points a line gives the contour map.

TEST_F(ContourTest, CollectedPointsStayInsideTheBoxAtTheElevation) {
  Contour& contour = AddContour(Line({-400, 400}), false, 30.0f);
  // The lot with 120 inches around it, except that x stops at 200 so that the line is cut at both
  // ends: of -400 to 400, the part from -120 to 200 may remain. The huge y range keeps height from
  // excluding a point.
  const BoundingBox box(Point3(-120, -9999999, -120), Point3(200, 9999999, 696));
  std::vector<Point3> points;
  std::vector<int> groups;
  int counter = 1;
  contour.CollectPoints(box, points, groups, counter);
  ASSERT_FALSE(points.empty());
  // The counter holds the next free group number. One line without a terrace uses group 1 and
  // leaves 2.
  EXPECT_EQ(counter, 2);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_GE(points[i].x, -120.0f);
    EXPECT_LE(points[i].x, 200.0f);
    EXPECT_EQ(points[i].y, 30.0f);
    EXPECT_EQ(groups[i], 1);
  }
  // Flattened at no more than 4 cells (24 inches) apart.
  for (size_t i = 1; i < points.size(); ++i) EXPECT_LE(points[i].x - points[i - 1].x, 24.001f);
}

// The terrace ring takes a group of its own, so the counter goes from 1 to 3 and group 2 is the
// ring. Its height is 60 + 24 = 84.
TEST_F(ContourTest, TerraceRingLiesBesideTheLineOnTheChosenSide) {
  // A closed square: one terrace ring runs inside it, the reversed one
  // outside, both 4 cells (24 inches) away and TerraceHeight higher.
  const BoundingBox box(Point3(-1000, -9999999, -1000), Point3(1000, 9999999, 1000));
  float areas[2] = {};
  for (const bool reversed : {false, true}) {
    Contour& contour = AddContour(Square(200, 400), true, 60.0f);
    contour.SetProp(Contour::kPropTerrace, "1");
    contour.SetProp(Contour::kPropTerraceHeight, "24");
    contour.SetProp(Contour::kPropRevTerrace, reversed ? "1" : "0");
    std::vector<Point3> points;
    std::vector<int> groups;
    int counter = 1;
    contour.CollectPoints(box, points, groups, counter);
    EXPECT_EQ(counter, 3);
    std::vector<Point3> ring;
    for (size_t i = 0; i < points.size(); ++i) {
      if (groups[i] == 2) {
        EXPECT_EQ(points[i].y, 84.0f);
        ring.push_back(points[i]);
      }
    }
    ASSERT_GE(ring.size(), 4u);
    // The root of the area gives the side of the square ring. Moved by 24 on both sides, the 200
    // inch square becomes 152 or 248, and either one is 48 away from 200.
    const float side = std::sqrt(PolylineArea(ring));
    EXPECT_NEAR(std::fabs(side - 200.0f), 48.0f, 0.5f) << reversed;
    areas[reversed ? 1 : 0] = PolylineArea(ring);
  }
  // 40000 is the area of the line's own square. One ring has to be smaller and the other larger;
  // which is which does not matter to this check.
  EXPECT_NE(areas[0] < 40000.0f, areas[1] < 40000.0f);
}

// ---- The contour map.

TEST_F(ContourTest, WithoutLinesTheMapCoversNothing) {
  // With no lines the bounds shrink to a single point outside the lot and there are no deltas to
  // hand out. The rebuild below has to accept that and leave flat ground.
  map.CollectContours();
  EXPECT_EQ(map.GetBounds().min, Point3(-1, 0, -1));
  EXPECT_EQ(map.GetBounds().max, Point3(-1, 0, -1));
  ScreenRect rect;
  EXPECT_EQ(map.GetDeltas(GetTerrainLayout(terrain), &rect), nullptr);
  EXPECT_FALSE(map.HasCachedDeltas());
  Rebuild();
  EXPECT_EQ(Height(kCentre, kCentre), 0.0f);
}

TEST_F(ContourTest, MapIsNeitherSavedNorSelectable) {
  EXPECT_FALSE(map.HasFlags(kObjectUser));
  map.Select(true);
  EXPECT_FALSE(map.IsSelected());
}

TEST_F(ContourTest, OneClosedLineMakesAPlateauOverTheLot) {
  Rebuild();
  EXPECT_EQ(Height(kCentre, kCentre), 0.0f);
  // The line runs along vertices 32 and 64, since 192 / 6 = 32 and 384 / 6 = 64. Vertices 20 and 8
  // in the check below therefore lie outside it.
  AddContour(Square(192, 384), true, 60.0f);
  Rebuild();
  // Inside, on the line and out towards the edge the ground stands at 60;
  // only the grid's outer ring stays at 0.
  for (const int at : {kCentre, 32, 20, 8}) EXPECT_NEAR(Height(at, kCentre), 60.0f, 0.5f) << at;
  EXPECT_EQ(Height(0, kCentre), 0.0f);
  EXPECT_TRUE(map.HasCachedDeltas());

  // Taking the line away brings the flat ground back.
  objects.pop_back();
  // The contour still exists in the fixture's own list; leaving the scene array is enough for the
  // map not to collect it.
  Rebuild();
  EXPECT_EQ(Height(kCentre, kCentre), 0.0f);
}

// The outer square lies at vertices 8 and 88, the inner one at 40 and 56. Vertex 24 is halfway up
// the slope between 8 and 40, so about 60 of the 120 inches is expected there.
TEST_F(ContourTest, GroundRisesBetweenTwoConcentricLines) {
  AddContour(Square(48, 528), true, 0.0f);
  AddContour(Square(240, 336), true, 120.0f);
  Rebuild();
  EXPECT_NEAR(Height(kCentre, kCentre), 120.0f, 1.0f);
  // Outside the outer line the ground stays at its 0.
  EXPECT_NEAR(Height(5, kCentre), 0.0f, 1.0f);
  // From the outer line to the inner one the ground climbs steadily.
  float before = Height(10, kCentre);
  for (int column = 11; column <= 38; ++column) {
    // The slack of 0.1 covers one step of the stored heights, 1/16 or 0.0625 inch.
    EXPECT_GE(Height(column, kCentre), before - 0.1f) << column;
    before = Height(column, kCentre);
  }
  EXPECT_NEAR(Height(24, kCentre), 60.0f, 12.0f);
  EXPECT_GT(map.LastBuild().refinedPoints + map.LastBuild().contourPoints, 0);
}

// The square lies at vertices 24 and 72, so the centre is inside it and vertex 12 outside. Taking
// the larger and the smaller of the two heights keeps the test independent of the side the ring
// falls on.
TEST_F(ContourTest, TerraceStepsTheGroundUpBesideTheLine) {
  Contour& contour = AddContour(Square(144, 432), true, 60.0f);
  contour.SetProp(Contour::kPropTerrace, "1");
  contour.SetProp(Contour::kPropTerraceHeight, "24");
  // The ring goes to whichever side the line's turning puts it; the ground
  // on that side rises to 84, the other stays near 60.
  Rebuild();
  const float inside = Height(kCentre, kCentre);
  const float outside = Height(12, kCentre);
  EXPECT_NEAR(std::max(inside, outside), 84.0f, 1.0f);
  EXPECT_NEAR(std::min(inside, outside), 60.0f, 1.0f);
}

TEST_F(ContourTest, ANewLotOfTheSameGridSizeBuildsTheGroundAgain) {
  // Twice the lot in twice the cells: the same number of vertices, so only
  // the cell size tells the old deltas from the new.
  AddContour(Square(48, 528), true, 0.0f);
  AddContour(Square(240, 336), true, 120.0f);
  Rebuild();
  EXPECT_NEAR(Height(kCentre, kCentre), 120.0f, 1.0f);
  EXPECT_NEAR(Height(24, kCentre), 60.0f, 12.0f);
  TerrainSizing sizing;
  // 1152 inches in cells of 12 gives 96 cells, thus 97 vertices a side as before.
  sizing.lotX = sizing.lotZ = 2 * kLot;
  sizing.cellSize = 12.0f;
  terrain.SetLotSize(sizing);
  ASSERT_EQ(terrain.VerticesPerRow(), 97);
  // The steps of Rebuild without ClearCache, because the map itself has to notice the new cell
  // size. With the old deltas, vertex 24 would still lie on the slope; in the new grid it is at
  // 288 inches, inside the inner line.
  map.CollectContours();
  InvalidateAllTerrainHeights(terrain);
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  // The middle of the lines now lies at vertex 24.
  EXPECT_NEAR(Height(24, 24), 120.0f, 1.0f);
}

// The line starts at x = 800, past the limit of 696, so the build takes no point from it and its
// elevation of 200 does not reach the ground.
TEST_F(ContourTest, LinesFarBeyondTheLotAreIgnored) {
  // 576 + 120 is the last place a point is still taken.
  AddContour(Line({800, 900}), false, 200.0f);
  Rebuild();
  EXPECT_EQ(map.LastBuild().contourPoints, 0);
  EXPECT_EQ(Height(kCentre, kCentre), 0.0f);
}

TEST_F(ContourTest, CachedDeltasServeLaterRebuildsUntilALineChanges) {
  Contour& contour = AddContour(Square(192, 384), true, 60.0f);
  Rebuild();
  const TerrainGridLayout layout = GetTerrainLayout(terrain);
  ScreenRect rect;
  const int16_t* first = map.GetDeltas(layout, &rect);
  ASSERT_NE(first, nullptr);
  // Neither the layout nor the lines have changed, so the same buffer has to come back; comparing
  // the pointers shows that it was not built anew.
  EXPECT_EQ(map.GetDeltas(layout, &rect), first);
  // The ground follows a new elevation.
  contour.SetProp(Contour::kPropElevation, "30");
  Rebuild();
  EXPECT_NEAR(Height(kCentre, kCentre), 30.0f, 0.5f);
}

}  // namespace
