// The extrusion and lathe add tools: their answers (command, cursor,
// options panel, pick mask, curve type of new points), and drawing with
// synthetic clicks: two points make the object, open with a right click or
// closed by clicking the first point again, as one undo step with the
// options' values.

#include <gtest/gtest.h>

#include <vector>

#include "app/commandtable.h"
#include "core/proprecord.h"
#include "objects/general/extrusion.h"
#include "objects/general/lathe.h"
#include "outlinetooltest.h"
#include "tools/addextrusiontools.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"

namespace {

// Drives the extrusion and lathe add tools through synthetic clicks and checks both what they
// answer and what they build. The fixture hands its base two lists of creators, object classes and
// tools, and keeps the small panel makers installed for its own lifetime, so that starting a tool
// can show an options panel. Both tests walk a table of cases and go back to the move tool after
// each one, so the next case starts its tool afresh. The drawing test also undoes the new object
// and clears the history, which keeps its counts to a single case.
class ExtrusionToolsTest : public outlinetooltest::OutlineToolTest {
 public:
  ExtrusionToolsTest() : OutlineToolTest(ObjectCreators(), ToolCreators()) {
    InstallSmallPanelMakers();
  }
  ~ExtrusionToolsTest() override { RemoveSmallPanelMakers(); }

 private:
  static std::vector<ControlCreator*> ObjectCreators() {
    return {GetCreatorExtrusion(), GetCreatorLathe()};
  }
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendExtrusionToolCreators(creators);
    return creators;
  }
};

TEST_F(ExtrusionToolsTest, EachMenuCommandStartsItsToolWithItsAnswers) {
  struct Case {
    int command;
    int toolClass;
    const char* name;
    int cursor;
    int objectClass;
    PropRecordList* list;
    int curveTypeId;
    int helpTopic;
  };
  const std::vector<Case> cases = {
      {1561, kClassAddExtrusionTool, "AddExtrusionTool", 76, kClassExtrusion,
       &Extrusion::ClassPropList(), Extrusion::kPropCurveType, 705},
      {1562, kClassAddLatheTool, "AddLatheTool", 79, kClassLathe, &Lathe::ClassPropList(),
       Lathe::kPropCurveType, LathePropDlg::kListHelpId},
  };
  const CommandTable commands;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The class comes from the command table and not from the row, so a menu command wired to the
    // wrong tool fails here before anything is started.
    const int toolClass = commands.GetToolClass(k.command);
    ASSERT_EQ(toolClass, k.toolClass);
    auto* tool = Start<OutlineTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(k.name));
    EXPECT_EQ(tool->GetCommandId(), k.command);
    EXPECT_EQ(LastToolCursorIndex(), k.cursor);
    EXPECT_EQ(tool->GetObjectClassId(), k.objectClass);
    // Compares addresses: the tool must hand out the class's own list, not a copy.
    EXPECT_EQ(tool->GetDefaultProps(), k.list);
    // Points rest on decks and pools too.
    EXPECT_EQ(tool->GetShapeFlags(), 0x40000u);
    EXPECT_TRUE(tool->UsesAngleConstraint());
    // New points take the options' curve type: Spline at first.
    EXPECT_EQ(tool->GetNewPointCurveType(), 1);
    // The tool is already running when the option changes, so the next check passes only if the
    // curve type is read from the list on demand and not remembered from the start.
    k.list->SetValue(k.curveTypeId, QStringLiteral("0"));
    EXPECT_EQ(tool->GetNewPointCurveType(), 0);
    k.list->SetValue(k.curveTypeId, QStringLiteral("1"));
    ASSERT_NE(panels.shown, nullptr);
    EXPECT_TRUE(panels.shown->IsListForm());
    EXPECT_EQ(panels.shown->GetRecordList(), k.list);
    EXPECT_EQ(panels.shown->GetHelpId(), k.helpTopic);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(ExtrusionToolsTest, TwoPointsMakeTheObjectOpenOrClosedAsDrawn) {
  struct Case {
    const char* name;
    int toolClass;
    std::vector<QPoint> leftClicks;
    bool rightClick;  // finish open at c
    size_t points;
    bool closed;
  };
  // An open case ends with a right click that adds c itself: {a} gives 2 points and {a, b} gives
  // 3. In a closed case the last click on a closes the outline and adds no point, so {a, b, c, a}
  // gives 3.
  const std::vector<Case> cases = {
      {"extrusion, open", kClassAddExtrusionTool, {a}, true, 2, false},
      {"extrusion, closed", kClassAddExtrusionTool, {a, b, c, a}, false, 3, true},
      {"lathe, open", kClassAddLatheTool, {a, b}, true, 3, false},
      {"lathe, closed", kClassAddLatheTool, {a, b, c, a}, false, 3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<OutlineTool>(k.toolClass);
    ASSERT_NE(tool, nullptr);
    for (const QPoint& p : k.leftClicks) LeftClick(p);
    if (k.rightClick) RightClick(c);
    scene->FlushPendingObjects();
    std::vector<Object*> made;
    // Either class counts, so an object left over from an earlier case would break the expected
    // total of one.
    for (Object* object : Objects<Object>()) {
      if (object->IsKindOf(kClassExtrusion) || object->IsKindOf(kClassLathe))
        made.push_back(object);
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(PointsOf(made[0]).size(), k.points);
    EXPECT_EQ(IsClosed(made[0]), k.closed);
    if (auto* extrusion = dynamic_cast<Extrusion*>(made[0])) {
      EXPECT_FLOAT_EQ(extrusion->GetHeight(), Extrusion::kDefaultHeight);
      EXPECT_GT(extrusion->GetTriangleCount(), 0);
    }
    if (auto* lathe = dynamic_cast<Lathe*>(made[0])) {
      EXPECT_EQ(lathe->GetSides(), Lathe::kDefaultSides);
      EXPECT_GT(lathe->GetTriangleCount(), 0);
    }
    // The whole drawing is one step, even with the four clicks of a closed outline, so a single
    // undo is enough to take it back.
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    history.Clear();
    NextFrame();
    scene->SetTool(kClassMoveTool);
  }
}

}  // namespace
