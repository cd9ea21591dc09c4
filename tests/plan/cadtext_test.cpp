// Plan texts: the measured block and its footprint, drawing through the
// plan renderer, picking and screen rectangles by view, the transforms
// (mirroring keeps the words readable and in place), properties, fonts and
// the design-file keys.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/planfonts.h"
#include "support/fakeapp.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"

namespace {

// Allowed difference in world units or pixels for sizes and positions derived through float
// arithmetic. Checks on radians and on heights use tighter bounds of their own.
constexpr float kTolerance = 0.01f;



// A font list of two families.
class TwoFonts : public PlanFonts {
 public:
  // Registers itself as the global font list and keeps the list it displaced, which the destructor
  // puts back. Instances therefore have to live on the stack and end in reverse order of creation,
  // or a dead list would be put back.
  TwoFonts() { previous_ = SetPlanFonts(this); }
  ~TwoFonts() override { SetPlanFonts(previous_); }
  // Tries the wanted name, then the caller's fallback, then "Arial", and takes the first exact,
  // case-sensitive match. With the two names below, "Nonesuch" ends at "Arial", index 1. Index 0
  // is the answer when none of the three is listed.
  int FindFont(const QString& name, const QString& fallback) const override {
    for (const QString& wanted : {name, fallback, QStringLiteral("Arial")}) {
      const int index = names.indexOf(wanted, 0);
      if (index >= 0) return index;
    }
    return 0;
  }
  QString GetFontName(int index) const override {
    return index >= 0 && index < names.size() ? names[index] : QStringLiteral("Arial");
  }
  // "Arial" is deliberately not first: its index of 1 differs from the 0 that comes back when
  // nothing matches or no list is registered, so a test can tell a real lookup from a default.
  QStringList names{QStringLiteral("Verdana"), QStringLiteral("Arial")};

 private:
  PlanFonts* previous_ = nullptr;
};

// Reads the stream's bytes as UTF-16, two bytes to a QChar, and cuts them at CR LF. The terminator
// after the last line leaves one empty piece at the end, which is dropped; empty lines elsewhere
// stay. A bare line feed does not split a line, so one that leaks into a saved value stays visible
// to the tests.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A vertical pick ray through the plan point.
PickContext PickAt(float x, float z, int pickViewKind = 2) {
  PickContext context;
  context.Init(Point3(x, 1000.0f, z), Point3(x, -1000.0f, z), PickContext::kFiltered, nullptr,
               nullptr, nullptr, pickViewKind);
  return context;
}

// Shared set-up for the tests. A test makes a text, changes it through its setters, properties or
// transforms, and then reads back its geometry, the calls the fake renderer recorded, or the lines
// it saves. GoogleTest builds a new fixture for each test, so ids and recorded calls do not carry
// over from one test to the next.
class CadTextTest : public ::testing::Test {
 protected:
  // "Hello" at (100, 0, 200), 10 high: the base measure makes the block 30
  // wide (0.6 of the height per character) and 10 deep.
  std::unique_ptr<CadText> MakeText(const QString& text = QStringLiteral("Hello"),
                                    float height = 10.0f, float angle = 0.0f, int align = 0) {
    auto made = std::make_unique<CadText>(++nextId_, 1);
    made->Setup(Point3(100.0f, 0.0f, 200.0f), text, QStringLiteral("Arial"), 0, 0xFF102030u,
                height, angle, align);
    return made;
  }

  // Returns what the text writes to a design file, split into lines. Together with Load it makes a
  // round trip through memory, without touching the disk.
  QStringList Save(CadText& text) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    text.Save(writer);
    return LinesOf(memory);
  }

  // Writes the given lines to a fresh stream and lets the text read them, so a test can edit saved
  // lines before loading them. The rewind is needed because writing leaves the stream at its end,
  // while the reader has to start at the first line.
  void Load(CadText& text, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    text.Load(reader);
  }

  // Members are built in this order and destroyed in reverse. Texts made inside a test body are
  // locals, so they are gone before the application, renderer and scene are torn down.
  FakeApp app_;
  // Collects the text calls of successive draws in its texts list, so a test that draws more than
  // once clears it first to count only the latest draw.
  FakePlanRenderer renderer_;
  StubObjectScene scene_;
  int nextId_ = 0;
};

TEST_F(CadTextTest, StartsAsAnEmptyBlackTextOfItsClass) {
  CadText text(1, 1);
  EXPECT_EQ(text.GetClassName(), QStringLiteral("CadText"));
  for (int classId : {kClassCadText, kClassCadObject, kClassObject, kClassControl}) {
    EXPECT_TRUE(text.IsKindOf(classId)) << classId;
  }
  EXPECT_FALSE(text.IsKindOf(kClassCadShape));
  EXPECT_FALSE(text.HasFlags(kObjectTypeCapability));
  EXPECT_TRUE(text.GetText().isEmpty());
  EXPECT_EQ(text.GetHeight(), 48.0f);
  EXPECT_EQ(text.GetColour(), 0xFF000000u);
  EXPECT_EQ(text.GetAlignment(), CadText::kAlignLeft);
  EXPECT_EQ(text.GetStyle(), CadText::kRegular);

  // The creator returns a plain owning pointer to the base class, so the test takes ownership and
  // checks the class through the virtual id.
  std::unique_ptr<Control> made(GetCreatorCadText()->Create(4, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassCadText);
}

TEST_F(CadTextTest, TheBlockHangsBelowItsPositionAlongTheTextDirection) {
  auto text = MakeText();
  // Five characters at 0.6 * 10 each give 30. The y of the block size is its depth, which lies
  // along z in the world.
  EXPECT_NEAR(text->GetBlockSize().x, 30.0f, kTolerance);
  EXPECT_NEAR(text->GetBlockSize().y, 10.0f, kTolerance);
  ExpectNear(text->GetBounds().min, Point3(100, 0, 190));
  ExpectNear(text->GetBounds().max, Point3(130, 0, 200));
  const Polyline& footprint = text->GetFootprint();
  ASSERT_EQ(footprint.Count(), 4);
  EXPECT_TRUE(footprint.closed);
  // The corners start at the anchor, run along the text direction and then go down to the far
  // edge, so points 0 and 1 are the top of the first line.
  ExpectNear(footprint.points[0], Point3(100, 0, 200));
  ExpectNear(footprint.points[1], Point3(130, 0, 200));
  ExpectNear(footprint.points[2], Point3(130, 0, 190));
  ExpectNear(footprint.points[3], Point3(100, 0, 190));

  // The world matrix maps the unit block onto it.
  ExpectNear(TransformCoord(Point3(1, 0, 0), text->GetMatrix()), Point3(130, 0, 200));
  ExpectNear(TransformCoord(Point3(0, 0, -1), text->GetMatrix()), Point3(100, 0, 190));

  // Turned by 90 degrees the lines run along +z and the block lies on +x.
  auto turned = MakeText(QStringLiteral("Hello"), 10.0f, 90.0f);
  // The width of 30 now spans z 200..230 and the depth of 10 spans x 100..110, with the anchor
  // still at (100, 0, 200).
  ExpectNear(turned->GetBounds().min, Point3(100, 0, 200));
  ExpectNear(turned->GetBounds().max, Point3(110, 0, 230));
  // Setup takes the angle in degrees while GetAngle returns radians; GetAngleDegrees gives it back
  // in degrees.
  EXPECT_NEAR(turned->GetAngle(), kHalfPi, 0.0001f);
}

TEST_F(CadTextTest, MultiLineTextsCoverTheWidestLineAndEveryLine) {
  // The block is the same for every alignment: alignment moves the shorter
  // lines inside it, not the block.
  for (int align : {0, 1, 2}) {
    SCOPED_TRACE(align);
    auto text = MakeText(QStringLiteral("ab\nlonger line\nc"), 10.0f, 0.0f, align);
    // The widest line, "longer line", has 11 characters: 11 * 0.6 * 10 = 66. Three lines of 10
    // make the depth 30, so z runs from 170 to 200.
    EXPECT_NEAR(text->GetBlockSize().x, 66.0f, kTolerance);
    EXPECT_NEAR(text->GetBlockSize().y, 30.0f, kTolerance);
    ExpectNear(text->GetBounds().min, Point3(100, 0, 170));
    ExpectNear(text->GetBounds().max, Point3(166, 0, 200));

    renderer_.Clear();
    text->Draw(&FakeRenderContext());
    ASSERT_EQ(renderer_.texts.size(), 1u);
    // The renderer gets the whole text in one call, with its line breaks and alignment, and the
    // anchor is the same for each alignment. Placing the shorter lines is therefore left to the
    // renderer.
    EXPECT_EQ(renderer_.texts[0].alignment, align);
    EXPECT_EQ(renderer_.texts[0].text, QStringLiteral("ab\nlonger line\nc"));
    EXPECT_NEAR(renderer_.texts[0].screen.x, 100.0f, kTolerance);
    // Screen y grows downwards while plan z grows upwards, so z = 200 becomes -200.
    EXPECT_NEAR(renderer_.texts[0].screen.y, -200.0f, kTolerance);
  }
}

TEST_F(CadTextTest, DrawsAtItsProjectedPositionInPixels) {
  auto text = MakeText(QStringLiteral("Hello"), 10.0f, 30.0f);
  // Two pixels per unit: the anchor (100, 200) goes to (200, -400) and the height of 10 becomes 20
  // pixels.
  renderer_.scale = 2.0f;
  text->SetProp(CadText::kPropStyle, QStringLiteral("3"));
  text->Draw(&FakeRenderContext());
  ASSERT_EQ(renderer_.texts.size(), 1u);
  const FakePlanRenderer::TextCall& call = renderer_.texts[0];
  EXPECT_NEAR(call.screen.x, 200.0f, kTolerance);
  EXPECT_NEAR(call.screen.y, -400.0f, kTolerance);
  EXPECT_NEAR(call.pixelHeight, 20.0f, kTolerance);
  EXPECT_EQ(call.style, 3);
  // The angle changes sign for the same reason as screen y, and reaches the renderer in radians.
  EXPECT_NEAR(call.angle, -30.0f * 0.017453292f, 0.0001f);

  // Nothing outside the view.
  renderer_.Clear();
  renderer_.visible = false;
  text->Draw(&FakeRenderContext());
  EXPECT_TRUE(renderer_.texts.empty());
}

TEST_F(CadTextTest, TheColourKeepsItsRgbAndTakesTheOpacityAsAlpha) {
  auto text = MakeText();
  // The three colours share their RGB and differ only in alpha. The stored alpha must have no
  // effect, even when it is 0, which would otherwise make the text invisible.
  for (uint32_t colour : {0xFF336699u, 0x10336699u, 0x00336699u}) {
    SCOPED_TRACE(colour);
    // Properties travel as strings, and a colour is written as an unsigned decimal number.
    text->SetProp(CadText::kPropColour, QString::number(colour));
    renderer_.Clear();
    text->Draw(&FakeRenderContext());
    ASSERT_EQ(renderer_.texts.size(), 1u);
    EXPECT_EQ(renderer_.texts[0].colour, 0xFF336699u);

    renderer_.Clear();
    text->DrawPlan(FakeRenderContext(), kPlanNoElevation, 0.5f);
    ASSERT_EQ(renderer_.texts.size(), 1u);
    // An opacity of 0.5 gives 255 * 0.5 = 127.5, cut down to 127, which is 0x7F. Rounding up would
    // give 0x80 and fail here.
    EXPECT_EQ(renderer_.texts[0].colour, 0x7F336699u);
  }
}

TEST_F(CadTextTest, ATextTwoPixelsHighIsNotDrawnButCanStillBePicked) {
  auto text = MakeText(QStringLiteral("Hello"), 48.0f);
  struct Case {
    float scale;
    bool drawn;
  };
  // Scales are chosen so that the 48 high text comes out at 2, 1 and 2.1 pixels. The limit itself
  // is not drawn; the height has to exceed 2 pixels.
  for (const Case& c : {Case{2.0f / 48.0f, false}, Case{1.0f / 48.0f, false},
                        Case{2.1f / 48.0f, true}}) {
    SCOPED_TRACE(c.scale);
    renderer_.Clear();
    renderer_.scale = c.scale;
    text->Draw(&FakeRenderContext());
    EXPECT_EQ(renderer_.texts.size(), c.drawn ? 1u : 0u);
  }

  // "Hello" 48 high: x 100..244, z 152..200.
  PickContext inside = PickAt(200.0f, 170.0f);
  text->HitTest(inside);
  EXPECT_EQ(inside.hitObject, text.get());
  ExpectNear(inside.hitPoint, Point3(200, 0, 170));
  ExpectNear(inside.hitNormal, Point3(0, 1, 0));
  // The distance runs from the ray's start at y = 1000 to the text at y = 0.
  EXPECT_NEAR(inside.bestDistance, 1000.0f, kTolerance);

  // One point lies just left of the block and one just below it. The y of each Point2 is used as
  // the plan's z.
  for (const Point2& outside : {Point2(99.0f, 170.0f), Point2(200.0f, 150.0f)}) {
    PickContext missed = PickAt(outside.x, outside.y);
    text->HitTest(missed);
    EXPECT_EQ(missed.hitObject, nullptr);
  }
}

TEST_F(CadTextTest, ATextIsFramedAndPickedWhereItIsDrawnNeverInPerspective) {
  PlanMainView view;
  auto text = MakeText();
  // The plan and top-down views draw the text, and there it is edited:
  // its footprint (x 100..130, z 190..200) one pixel per inch on the
  // screen.
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    view.slot = slot;
    ScreenRect rect;
    ASSERT_TRUE(text->GetScreenRect(rect, 0));
    // With this view, screen x is x + 100 and screen y is 100 - z, so the edge z = 200 is the top
    // at -100 and z = 190 the bottom at -90. The tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(rect.left, 200, 1);
    EXPECT_NEAR(rect.right, 230, 1);
    EXPECT_NEAR(rect.top, -100, 1);
    EXPECT_NEAR(rect.bottom, -90, 1);
    PickContext context = PickAt(110.0f, 195.0f);
    text->HitTest(context);
    EXPECT_EQ(context.hitObject, text.get());
  }
  view.slot = kObjectViewPerspective;
  ScreenRect rect;
  EXPECT_FALSE(text->GetScreenRect(rect, 0));
  // The same ray hit the text in the loop above; only the view's slot has changed, so the miss
  // comes from the view and not from the geometry.
  PickContext perspective = PickAt(110.0f, 195.0f);
  text->HitTest(perspective);
  EXPECT_EQ(perspective.hitObject, nullptr);
}

TEST_F(CadTextTest, MovingAndTurningMoveThePositionAndTurnTheText) {
  auto text = MakeText();
  text->Move(text->GetMatrix(), Point3(100, 0, 200), Point3(5, 7, -10), false, false);
  // The 7 along y is dropped: a text stays at its height in the plan and moves only in x and z.
  ExpectNear(text->GetPosition(), Point3(105, 0, 190));
  ExpectNear(text->GetBounds().min, Point3(105, 0, 180));

  // A quarter turn about (0, 0, 200): the angle goes the other way round,
  // wrapped into 0..360.
  text->Rotate(text->GetMatrix(), Point3(0, 0, 200), Point3(100, 0, 200), 0.0f, kHalfPi);
  ExpectNear(text->GetPosition(),
             TransformCoord(Point3(100, 0, 0), Matrix4::RotationY(kHalfPi)) + Point3(0, 0, 200));
  // Turning by +90 about y takes 90 off the text's angle: 0 - 90 = -90, wrapped to 270.
  EXPECT_NEAR(text->GetAngleDegrees(), 270.0f, 0.01f);
  // The block turns with its position: the text's x axis follows the turn.
  const Point3 xAxis = TransformNormal(Point3(1, 0, 0), text->GetMatrix());
  const Point3 expected = TransformNormal(Point3(30, 0, 0), Matrix4::RotationY(kHalfPi));
  ExpectNear(xAxis, expected);
}

TEST_F(CadTextTest, ScalingKeepsTheHeightWithinItsLimitsAndScalesThePosition) {
  struct Case {
    Point3 change;
    float height;
  };
  // The change is added to a factor of 1: 0.25 gives 48 * 1.25 = 60. A change of 100 would give
  // 4848 and is held at 2400, and -0.999 would give 0.048 and is raised to 1. The 3 along z in the
  // first case has no effect.
  const Case cases[] = {
      {Point3(1.0f, 0.5f, 3.0f), 96.0f},       // the larger of x and y
      {Point3(0.0f, 0.25f, 0.0f), 60.0f},
      {Point3(100.0f, 0.0f, 0.0f), 2400.0f},   // at most 2400
      {Point3(-0.999f, -0.999f, 0.0f), 1.0f},  // at least 1
  };
  const Point3 pivot(40, 0, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto text = MakeText(QStringLiteral("Hello"), 48.0f);
    Point3 scale;
    text->GetScale(scale);
    ExpectNear(scale, Point3(48, 48, 48));
    text->Scale(text->GetMatrix(), pivot, Point3(100, 0, 200), scale, c.change);
    EXPECT_NEAR(text->GetHeight(), c.height, 0.001f);
    // The position follows the height actually reached, not the one asked for. At the upper limit
    // the factor is 2400 / 48 = 50, so the offset (60, 120) from the pivot becomes (3000, 6000)
    // and not 101 times as large.
    const float factor = c.height / 48.0f;
    ExpectNear(text->GetPosition(), Point3(40 + 60 * factor, 0, 80 + 120 * factor), 0.02f);
  }
}

// The matrix carries the size of the whole block, here 36 wide and 24 deep for two lines of 12.
// Reading it back has to yield the height of one line, 12 and not 24, along with the position and
// angle. More than one line and a slanted angle are used so that such a mix-up would show.
TEST_F(CadTextTest, TakingItsOwnMatrixChangesNothing) {
  auto text = MakeText(QStringLiteral("Hello\nthere"), 12.0f, 30.0f, CadText::kAlignCentre);
  text->SetMatrix(text->GetMatrix());
  ExpectNear(text->GetPosition(), Point3(100, 0, 200));
  EXPECT_NEAR(text->GetHeight(), 12.0f, 0.001f);
  EXPECT_NEAR(text->GetAngleDegrees(), 30.0f, 0.01f);
  EXPECT_EQ(text->GetAlignment(), CadText::kAlignCentre);
}

TEST_F(CadTextTest, MirroringLeftToRightKeepsTheWordsReadableInPlace) {
  struct Case {
    int align;
    int mirroredAlign;
  };
  // Left and right alignment swap, because a line that touched one end of the block touches the
  // other end in the mirror image. Centred lines stay centred.
  for (const Case& c : {Case{0, 2}, Case{2, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.align);
    auto text = MakeText(QStringLiteral("Hello"), 10.0f, 0.0f, c.align);
    // Mirrored about the line x = 0.
    text->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
    EXPECT_EQ(text->GetAlignment(), c.mirroredAlign);
    // The anchor went to the other end: the block covers the mirror image
    // of where it was, x -130..-100.
    ExpectNear(text->GetPosition(), Point3(-130, 0, 200));
    ExpectNear(text->GetBounds().min, Point3(-130, 0, 190));
    ExpectNear(text->GetBounds().max, Point3(-100, 0, 200));
    // The flip ends up in the anchor and alignment alone. Angle and height stay as they were, so
    // the words are neither turned round nor given a negative size.
    EXPECT_NEAR(text->GetAngleDegrees(), 0.0f, 0.01f);
    EXPECT_NEAR(text->GetHeight(), 10.0f, 0.001f);
  }
}

TEST_F(CadTextTest, MirroringTopToBottomMovesTheAnchorToTheOtherEdge) {
  auto text = MakeText(QStringLiteral("Hello\nthere"), 10.0f);
  // Mirrored about the line z = 0: the block (z 180..200) lands on
  // -200..-180, whose top edge is now the anchor.
  text->BakeTransform(Matrix4::Scaling(1.0f, 1.0f, -1.0f));
  ExpectNear(text->GetPosition(), Point3(100, 0, -180));
  ExpectNear(text->GetBounds().min, Point3(100, 0, -200));
  ExpectNear(text->GetBounds().max, Point3(130, 0, -180));
  // The flip is across the lines, not along them, so left and right keep their meaning and the
  // alignment does not swap. The angle also stays 0 instead of becoming 180, which would put the
  // words upside down.
  EXPECT_EQ(text->GetAlignment(), CadText::kAlignLeft);
  EXPECT_NEAR(text->GetAngleDegrees(), 0.0f, 0.01f);
}

TEST_F(CadTextTest, PropertiesReadAndWriteTheirValues) {
  auto text = MakeText();
  struct Case {
    int id;
    QString value;
    QString expected;
  };
  // The cases run in order on one text and their effects add up: the block checked after the loop
  // has two lines from the first case and the height of 24.5 from the fourth, 2 * 24.5 = 49.
  // Floats read back with six decimals, and an unknown font reads back as the one found in its
  // place.
  const Case cases[] = {
      {CadText::kPropText, QStringLiteral("a\nb"), QStringLiteral("a\nb")},
      {CadText::kPropAlign, QStringLiteral("2"), QStringLiteral("2")},
      {CadText::kPropStyle, QStringLiteral("1"), QStringLiteral("1")},
      {CadText::kPropHeight, QStringLiteral("24.5"), QStringLiteral("24.500000")},
      {CadText::kPropColour, QStringLiteral("4278190335"), QStringLiteral("4278190335")},
      {CadText::kPropAngle, QStringLiteral("45"), QStringLiteral("45.000000")},
      {CadText::kPropFont, QStringLiteral("Nonesuch"), QStringLiteral("Arial")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    text->SetProp(c.id, c.value);
    QString out;
    text->GetProp(c.id, out);
    EXPECT_EQ(out, c.expected);
  }
  // Text and height changes rebuilt the block.
  EXPECT_NEAR(text->GetBlockSize().y, 49.0f, kTolerance);
  // A value that is no number leaves the height alone.
  text->SetProp(CadText::kPropHeight, QStringLiteral("nan"));
  EXPECT_NEAR(text->GetHeight(), 24.5f, 0.001f);
}

TEST_F(CadTextTest, FontsAreFoundByNameWithArialAsTheFallback) {
  TwoFonts fonts;
  auto text = MakeText();
  EXPECT_EQ(text->GetFont(), 1);  // "Arial"
  text->SetProp(CadText::kPropFont, QStringLiteral("Verdana"));
  EXPECT_EQ(text->GetFont(), 0);
  QString name;
  text->GetProp(CadText::kPropFont, name);
  EXPECT_EQ(name, QStringLiteral("Verdana"));
  text->SetProp(CadText::kPropFont, QStringLiteral("Nonesuch"));
  EXPECT_EQ(text->GetFont(), 1);

  // Without a registered list every name is "Arial" at index 0.
  SetPlanFonts(nullptr);
  EXPECT_EQ(FindPlanFont(QStringLiteral("Verdana"), QStringLiteral("Arial")), 0);
  EXPECT_EQ(GetPlanFontName(3), QStringLiteral("Arial"));
  // Registers the list again after the check without one, so that the state is as TwoFonts left it
  // when its destructor restores the earlier list.
  SetPlanFonts(&fonts);
}

TEST_F(CadTextTest, ThePanelAndTheAddListHoldTheRecordsInOrder) {
  auto text = MakeText();
  PropRecordList list;
  text->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // This is the order of the records in the list, not of their ids: 7 comes before 6, and 10
  // before 9.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 7, 6, 8, 10, 9}));
  EXPECT_EQ(list.Get(2)->value, QStringLiteral("Edit Text"));
  EXPECT_EQ(list.Get(3)->extra, QStringLiteral("CadText"));
  EXPECT_EQ(list.Get(4)->type, kUIText);
  EXPECT_EQ(list.Get(4)->value, QStringLiteral("Hello"));
  EXPECT_EQ(list.Get(5)->type, kUIFontListBox);
  EXPECT_EQ(list.Get(5)->value, QStringLiteral("Arial"));
  // The label holds the caption first and then the choices, separated by commas.
  EXPECT_EQ(list.Get(7)->label, QStringLiteral("Style,Regular, Italic, Bold, Bold italic"));
  EXPECT_EQ(list.Get(6)->label, QStringLiteral("Alignment,Left, Center, Right"));
  const PropFloatOptions height = list.Get(8)->ParseFloatOptions();
  // The same limits of 1 and 2400 that scaling keeps to.
  EXPECT_EQ(height.minimum, 1.0f);
  EXPECT_EQ(height.maximum, 2400.0f);
  EXPECT_EQ(list.Get(9)->type, kUIColor);
  // This is 0xFF102030, the colour given by MakeText, in decimal.
  EXPECT_EQ(list.Get(9)->value, QStringLiteral("4279246896"));

  // A list that already has records gets no second title.
  PropRecordList shared;
  shared.Add(PropRecord(2, QStringLiteral("Edit Objects"), kUITitle, QString(), QString()));
  text->GetProps(shared);
  EXPECT_EQ(shared.Get(2)->value, QStringLiteral("Edit Objects"));

  // The list for adding a text has the same ids in the same order, but its own title and the
  // default values in place of those of an existing text.
  const PropRecordList& defaults = CadText::ClassPropList();
  // Without this the second list's ids would be appended to the first and the comparison would
  // fail.
  ids.clear();
  for (const PropRecord& record : defaults.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 7, 6, 8, 10, 9}));
  EXPECT_EQ(defaults.Get(2)->value, QStringLiteral("Add Text"));
  EXPECT_EQ(defaults.GetString(5, QString()), QStringLiteral("Arial"));
  EXPECT_EQ(defaults.GetFloat(8, 0.0f), 48.0f);
  EXPECT_EQ(defaults.GetInt64(9, 0), 0xFF000000u);
}

TEST_F(CadTextTest, TheDesignFileKeepsEveryValueAndTheLineBreaks) {
  // Has to be registered before the font is set and stay so until after loading, since both turn
  // the name "Verdana" into an index through the current list.
  TwoFonts fonts;
  // The text includes an empty line, which a loader that skips empty pieces would lose.
  auto text = MakeText(QStringLiteral("first line\nsecond\n\nlast"), 18.0f, 15.0f,
                       CadText::kAlignRight);
  text->SetProp(CadText::kPropFont, QStringLiteral("Verdana"));
  text->SetProp(CadText::kPropStyle, QStringLiteral("2"));
  text->SetRenderPriority(0x14000123u);

  const QStringList lines = Save(*text);
  const QStringList keys = KeysOf(lines);
  // Takes the keys from "Pos" to the end, which are the text's own; inherited ones such as
  // "RenderPriority" come before them.
  const QStringList own = keys.mid(keys.indexOf(QStringLiteral("Pos")));
  EXPECT_EQ(own, QStringList({"Pos", "Text", "Font", "Align", "Style", "Height", "Color",
                              "Angle"}));
  EXPECT_TRUE(keys.indexOf(QStringLiteral("RenderPriority")) < keys.indexOf(QStringLiteral("Pos")));
  // The font is stored by name, so the file does not depend on the order of the font list.
  EXPECT_TRUE(lines.contains(QStringLiteral("Font=Verdana")));
  // The file is read line by line, so a raw line break inside the text would cut its value short.
  // The breaks have to be written in another form and restored on loading.
  for (const QString& line : lines) EXPECT_FALSE(line.contains(u'\n')) << line.toStdString();

  CadText loaded(9, 1);
  Load(loaded, lines);
  EXPECT_EQ(loaded.GetText(), QStringLiteral("first line\nsecond\n\nlast"));
  ExpectNear(loaded.GetPosition(), text->GetPosition());
  EXPECT_EQ(loaded.GetFont(), 0);
  EXPECT_EQ(loaded.GetAlignment(), CadText::kAlignRight);
  EXPECT_EQ(loaded.GetStyle(), 2);
  EXPECT_NEAR(loaded.GetHeight(), 18.0f, 0.0001f);
  EXPECT_EQ(loaded.GetColour(), 0xFF102030u);
  EXPECT_NEAR(loaded.GetAngleDegrees(), 15.0f, 0.0001f);
  EXPECT_EQ(loaded.GetRenderPriority(), 0x14000123u);
  ExpectNear(loaded.GetBounds().min, text->GetBounds().min);
  ExpectNear(loaded.GetBounds().max, text->GetBounds().max);
  // Saving the loaded text must give identical lines, which also covers keys that are not compared
  // one by one above.
  EXPECT_EQ(Save(loaded), lines);
}

TEST_F(CadTextTest, DamagedNumbersLoadAsTheDefaultsAndKeepTheBoundsFinite) {
  auto text = MakeText();
  QStringList lines = Save(*text);
  // Spoils the three numeric lines in place and leaves the others as saved, so the text itself
  // must still load.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Pos="))) line = QStringLiteral("Pos=nan,inf,-inf");
    if (line.startsWith(QStringLiteral("Height="))) line = QStringLiteral("Height=inf");
    if (line.startsWith(QStringLiteral("Angle="))) line = QStringLiteral("Angle=nan");
  }
  CadText loaded(9, 1);
  Load(loaded, lines);
  EXPECT_EQ(loaded.GetText(), QStringLiteral("Hello"));
  EXPECT_TRUE(std::isfinite(loaded.GetHeight()));
  EXPECT_TRUE(std::isfinite(loaded.GetAngleDegrees()));
  const BoundingBox bounds = loaded.GetBounds();
  // A single bad number in position, height or angle would spread through the block's corners into
  // the bounds. The checks ask only for finite values, not for particular ones.
  for (float value : {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y,
                      bounds.max.z}) {
    EXPECT_TRUE(std::isfinite(value)) << value;
  }
}

TEST_F(CadTextTest, SetTextRebuildsTheBlock) {
  auto text = MakeText();
  text->SetText(QStringLiteral("Hi"));
  EXPECT_EQ(text->GetText(), QStringLiteral("Hi"));
  // Two characters at 6 each give 12, so the right edge moves from 130 to 112 while the anchor
  // stays.
  EXPECT_NEAR(text->GetBlockSize().x, 12.0f, kTolerance);
  ExpectNear(text->GetBounds().max, Point3(112, 0, 200));
}

}  // namespace
