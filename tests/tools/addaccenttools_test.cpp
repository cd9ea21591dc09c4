// The accent add tools: their answers (command, cursor, options panel, pick
// mask, help text), and drawing with synthetic clicks: the shape needs
// three points and is always closed, the strip is made from two points,
// open, or closed by clicking its first point again; each accent is one
// undo step and takes the options' values.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/commandtable.h"
#include "core/proprecord.h"
#include "objects/paving/accent.h"
#include "platform/stringtable.h"
#include "tools/addaccenttools.h"
#include "support/scopedoption.h"
#include "outlinetooltest.h"
#include "ui/accentpanels.h"
#include "ui/smallpanels.h"

namespace {

using transformtest::ExpectNear;

// Both tool tables and panels must be in place before a test starts a tool: the base class gets
// the creators of the accent objects and of the tools, and the panel makers stay installed exactly
// as long as the fixture lives. Without the makers the options panel checks below would have
// nothing of the accents' own to look at.
class AccentToolsTest : public outlinetooltest::OutlineToolTest {
 public:
  AccentToolsTest() : OutlineToolTest(AccentCreators(), ToolCreators()) { InstallSmallPanelMakers(); }
  ~AccentToolsTest() override { RemoveSmallPanelMakers(); }

 private:
  // This and ToolCreators are static because the constructor calls them for the base class's
  // arguments, before the fixture's own part exists.
  static std::vector<ControlCreator*> AccentCreators() {
    return {GetCreatorAccentObject(), GetCreatorAccentShape(), GetCreatorAccentStrip()};
  }
  // The accent tools answer to kClassAddShapeTool as a base class, so the shape tools' creators go
  // in ahead of theirs.
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendAccentToolCreators(creators);
    return creators;
  }
};

TEST_F(AccentToolsTest, EachMenuCommandStartsItsToolWithItsAnswers) {
  struct Case {
    int command;
    int toolClass;
    const char* name;
    int cursor;
    int objectClass;
    PropRecordList* list;
    int helpTopic;
    const char* helpBar;
  };
  const std::vector<Case> cases = {
      {1578, kClassAddAccentShapeTool, "AddAccentShapeTool", 90, kClassAccentShape,
       &AccentShape::ClassPropList(), AccentShapePropDlg::kListHelpId,
       "Add Accent Shape $BAR $LCLICK to draw shape $BAR $RCLICK when done $BAR $BACK to undo "
       "last point $BAR hold $SHIFT for 45° constraint $BAR $F1"},
      {1577, kClassAddAccentStripTool, "AddAccentStripTool", 89, kClassAccentStrip,
       &AccentStrip::ClassPropList(), AccentStripPropDlg::kListHelpId,
       "Add Accent Strip $BAR $LCLICK to draw strip $BAR $RCLICK when done $BAR $BACK to undo "
       "last point $BAR hold $SHIFT for 45° constraint $BAR $F1"},
  };
  const CommandTable commands;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The tool is started from the class the command table gives, so the menu entry and the tool
    // are tested as one chain; a wrong entry stops the test before Start.
    const int toolClass = commands.GetToolClass(k.command);
    ASSERT_EQ(toolClass, k.toolClass);
    auto* tool = Start<OutlineTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(k.name));
    for (int base : {k.toolClass, int{kClassAddShapeTool}, int{kClassCreateTool}, int{kClassTool}})
      EXPECT_TRUE(tool->IsKindOf(base)) << base;
    EXPECT_EQ(tool->GetCommandId(), k.command);
    EXPECT_EQ(LastToolCursorIndex(), k.cursor);
    EXPECT_EQ(tool->GetObjectClassId(), k.objectClass);
    // This compares addresses, not contents: the tool has to hand out the class's own list, the
    // same one its options panel edits.
    EXPECT_EQ(tool->GetDefaultProps(), k.list);
    // Accents rest on decks and pools too.
    EXPECT_EQ(tool->GetShapeFlags(), 0x40000u);
    EXPECT_TRUE(tool->UsesAngleConstraint());
    // The accent's own options panel over its default list.
    EXPECT_EQ(panels.kind, k.objectClass);
    ASSERT_NE(panels.shown, nullptr);
    EXPECT_NE(dynamic_cast<AccentObjectPropDlg*>(panels.shown.get()), nullptr);
    EXPECT_TRUE(panels.shown->IsListForm());
    EXPECT_EQ(panels.shown->GetRecordList(), k.list);
    EXPECT_EQ(panels.shown->GetClassId(), k.objectClass);
    EXPECT_EQ(panels.shown->GetHelpId(), k.helpTopic);
    // The command's string holds three fields separated by newlines, the help bar text last. The
    // size is asserted first because fields[2] is read next.
    const QStringList fields = platform::LoadString(k.command).split(QLatin1Char('\n'));
    ASSERT_EQ(fields.size(), 3);
    // The help text has a degree sign, two bytes in UTF-8, so it can't be read as Latin-1 the way
    // the plain class name is.
    EXPECT_EQ(fields[2], QString::fromUtf8(k.helpBar));
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AccentToolsTest, TooFewPointsMakeNothingAndDrawingGoesOn) {
  struct Case {
    const char* name;
    int toolClass;
    std::vector<QPoint> leftClicks;
  };
  // A right click on the last point adds nothing: the shape still has two
  // points, the strip one.
  const std::vector<Case> cases = {
      {"shape after two points", kClassAddAccentShapeTool, {a, b}},
      {"strip after one point", kClassAddAccentStripTool, {a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<OutlineTool>(k.toolClass);
    ASSERT_NE(tool, nullptr);
    for (const QPoint& p : k.leftClicks) LeftClick(p);
    // Three pixels off the last click rather than right on it, so the tool has to match the point
    // by nearness.
    RightClick(k.leftClicks.back() + QPoint(3, 0));
    EXPECT_EQ(tool->GetPoints().size(), k.leftClicks.size());
    EXPECT_TRUE(Objects<AccentObject>().empty());
    EXPECT_EQ(history.Count(), 0);
    // One more point makes the accent.
    RightClick(c);
    EXPECT_TRUE(tool->GetPoints().empty());
    EXPECT_EQ(Objects<AccentObject>().size(), 1u);
    // A count of one also shows that the right click that made nothing left no step behind.
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<AccentObject>().empty());
    // Clears what the undo left to redo, since the next case expects a count of 0 before its
    // accent is made.
    history.Clear();
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AccentToolsTest, TheShapeIsAlwaysClosedAndTheStripAsDrawn) {
  struct Case {
    const char* name;
    int toolClass;
    int objectClass;
    std::vector<QPoint> leftClicks;
    QPoint rightClick;  // none when the left clicks end the drawing
    std::vector<QPoint> expected;
    bool closed;
  };
  // A position outside the view, so it can't be mistaken for a real click; the drawing loop skips
  // the right click when it finds it.
  const QPoint none(-1, -1);
  const std::vector<Case> cases = {
      {"shape", kClassAddAccentShapeTool, kClassAccentShape, {a, b}, c, {a, b, c}, true},
      {"open strip", kClassAddAccentStripTool, kClassAccentStrip, {a}, b, {a, b}, false},
      // Clicking the first point again closes the path there.
      {"closed strip", kClassAddAccentStripTool, kClassAccentStrip, {a, b, c, a}, none,
       {a, b, c}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(Start<OutlineTool>(k.toolClass), nullptr);
    for (const QPoint& p : k.leftClicks) LeftClick(p);
    if (k.rightClick != none) RightClick(k.rightClick);
    const std::vector<AccentObject*> accents = Objects<AccentObject>();
    // Asking for the base class finds an accent of either kind, so an extra one of the wrong kind
    // would show here too; the class id then tells which was made.
    ASSERT_EQ(accents.size(), 1u);
    EXPECT_EQ(accents[0]->GetClassId(), k.objectClass);
    const std::vector<Point3> points = PointsOf(accents[0]);
    // Four left clicks must give three points in the closed strip: the second click on the first
    // point closes the path and is not stored. The assert also keeps the loop within the expected
    // points.
    ASSERT_EQ(points.size(), k.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      // Only the plan position is compared, so the height is dropped from a copy and the accent
      // itself stays unchanged.
      Point3 flat = points[i];
      flat.y = 0.0f;
      ExpectNear(flat, Ground(k.expected[i]), 0.5f);
    }
    EXPECT_EQ(IsClosed(accents[0]), k.closed);
    // The accent is built: its outline became at least one loop.
    EXPECT_FALSE(accents[0]->GetLoops().empty());
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<AccentObject>().empty());
    history.Clear();
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AccentToolsTest, TheOptionsSetBeforeDrawingAreTheNewAccents) {
  PropRecordList& shapeList = AccentShape::ClassPropList();
  PropRecordList& stripList = AccentStrip::ClassPropList();
  // The options are named objects because each lasts until the end of its scope; an unnamed one
  // would be gone before the first click. The two lists get different curve types, 1 and 2, so a
  // tool that read the other's list would fail.
  const ScopedOption shapeCurve(shapeList, AccentObject::kPropCurveType, QStringLiteral("1"));
  const ScopedOption shapeBorder(shapeList, AccentObject::kPropAddBorder, QStringLiteral("1"));
  const ScopedOption stripCurve(stripList, AccentObject::kPropCurveType, QStringLiteral("2"));
  const ScopedOption stripWidth(stripList, AccentStrip::kPropWidth, QStringLiteral("24"));

  ASSERT_NE(Start<OutlineTool>(kClassAddAccentShapeTool), nullptr);
  LeftClick(a);
  LeftClick(b);
  RightClick(c);
  ASSERT_NE(Start<OutlineTool>(kClassAddAccentStripTool), nullptr);
  LeftClick(a);
  // Two points are enough for a strip, so it runs straight from a to c, while the shape above
  // needed all three.
  RightClick(c);
  const std::vector<AccentShape*> shapes = Objects<AccentShape>();
  const std::vector<AccentStrip*> strips = Objects<AccentStrip>();
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(strips.size(), 1u);
  // Round brackets matter here: (3, 1) is three ones, a kind for each of a, b and c, while braces
  // would make the two values 3 and 1. The strip's (2, 2) is likewise two twos, one for each end.
  EXPECT_EQ(KindsOf(shapes[0]), std::vector<int>(3, 1));
  EXPECT_TRUE(shapes[0]->GetAddBorder());
  EXPECT_EQ(KindsOf(strips[0]), std::vector<int>(2, 2));
  EXPECT_FLOAT_EQ(strips[0]->GetWidth(), 24.0f);
}

}  // namespace
