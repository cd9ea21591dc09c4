// The placement add tools of the plan symbol and the plan text: the preview
// that follows the cursor outside the scene's list, the click that adds it
// as one undo step, the text question after the click (added whether it is
// answered or cancelled), the symbol's options from the tool's defaults,
// Ctrl for more than one, and a tool that ends before its click (the
// accessory tool's too, whose preview lives in the scene list).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/entrydialogs.h"
#include "core/proprecord.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "plan/fakeplanrenderer.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "tools/placementtools.h"
#include "tools/toolclasses.h"
#include "tools/tooldialogs.h"
#include "tools/toolhooks.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"
#include "ui/textdlg.h"

namespace {

using transformtest::ExpectNear;

// Takes the options panels the tools show, as the main window does.
class PanelFrame : public SceneFrame {
 public:
  // The panel the interface makes for the request, and the kind named.
  void ShowPanel(const PanelRequest& request) override {
    kind = request.kind;
    shown.reset(MakePropDlg(request));
  }
  std::unique_ptr<PropDlg> shown;
  int kind = 0;
};

// The text question, answered as scripted.
class ScriptedText : public ToolEntryDialogs {
 public:
  ScriptedText() { previous_ = SetToolEntryDialogs(this); }
  ~ScriptedText() override { SetToolEntryDialogs(previous_); }
  bool AskAngleDistance(float&, float&) override { return false; }
  bool AskFilletDistance(bool, float&) override { return false; }
  bool AskOverlayDistance(float, float&) override { return false; }
  bool EditViewpoints() override { return false; }
  bool AskText(QString& text) override {
    offered.push_back(text);
    if (ok) text = answer;
    return ok;
  }

  bool ok = true;
  QString answer;
  std::vector<QString> offered;

 private:
  ToolEntryDialogs* previous_ = nullptr;
};

// Once the next modal dialog runs: `fill` works on it, then it is
// confirmed (accept true) or cancelled.
void WhenModal(std::function<void(QDialog&)> fill, bool accept) {
  QTimer::singleShot(0, [fill, accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    if (accept) {
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
}

// The position each tool's object takes.
Point3 PositionOf(const Object* object) {
  if (object->IsKindOf(kClassCadSymbol)) {
    return static_cast<const CadSymbol*>(object)->GetPosition();
  }
  return static_cast<const CadText*>(object)->GetPosition();
}

struct ToolCase {
  const char* name;
  int toolClass;
  int objectClass;
  int commandId;
  const char* helpBar;  // the third field of the command string
};
const ToolCase kTools[] = {
    {"symbol", kClassAddCadSymbolTool, kClassCadSymbol, 1587,
     "Add Symbol $BAR $LCLICK to add a symbol $BAR hold $CTRL $PLUS $LCLICK to add more than one "
     "$BAR $F1"},
    {"text", kClassAddCadTextTool, kClassCadText, 1590,
     "Add Text $BAR $LCLICK to add text $BAR hold $CTRL $PLUS $LCLICK to add more than one $BAR "
     "$F1"},
};

class PlacementToolsTest : public transformtest::TransformToolTest {
 public:
  PlacementToolsTest() {
    previousFrame_ = SetSceneFrame(&panels);
    registry.Register(GetCreatorCadSymbol());
    registry.Register(GetCreatorCadText());
    std::vector<ControlCreator*> creators;
    AppendPlacementToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    // The tools' defaults are process-wide: each test starts from and
    // leaves them as they were.
    symbolDefaults_ = CadSymbol::ClassPropList();
    textDefaults_ = CadText::ClassPropList();
  }
  ~PlacementToolsTest() override {
    ClearHeldKeys();
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    CadSymbol::ClassPropList() = symbolDefaults_;
    CadText::ClassPropList() = textDefaults_;
    SetSceneFrame(previousFrame_);
  }

  PreviewPlacementTool* Start(int toolClass) { return Use<PreviewPlacementTool>(toolClass); }
  void MoveTo(const QPoint& p) { scene->OnMouseMove(p); }
  void Click(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void NextFrame() { table.DeliverPostedEvents(); }
  Point3 Ground(const QPoint& p) const {
    Point3 ground = TransformToolTest::Ground(p);
    ground.y = 0.0f;
    return ground;
  }
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  int ObjectCount() const { return static_cast<int>(scene->GetObjectList().UpdateOrder().size()); }

  const QPoint a{200, 150};
  const QPoint b{420, 330};
  PanelFrame panels;

 private:
  SceneFrame* previousFrame_ = nullptr;
  PropRecordList symbolDefaults_;
  PropRecordList textDefaults_;
};

TEST_F(PlacementToolsTest, EachToolIsRegisteredWithItsCommandCursorAndOptions) {
  const std::vector<ControlCreator*> all = ToolCreators();
  for (const ToolCase& k : kTools) {
    SCOPED_TRACE(k.name);
    int found = 0;
    for (const ControlCreator* creator : all) {
      if (creator->GetClassId() == k.toolClass) {
        ++found;
        EXPECT_EQ(creator->GetClassName(), ClassNameOf(k.toolClass));
      }
    }
    EXPECT_EQ(found, 1);

    PreviewPlacementTool* tool = Start(k.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassId(), k.toolClass);
    EXPECT_EQ(tool->GetClassName(), ClassNameOf(k.toolClass));
    EXPECT_TRUE(tool->IsKindOf(kClassCreateTool));
    EXPECT_TRUE(tool->IsKindOf(k.toolClass));
    EXPECT_FALSE(tool->IsKindOf(kClassAddShapeTool));
    EXPECT_EQ(tool->GetCommandId(), k.commandId);
    const QStringList fields = platform::LoadString(k.commandId).split(QLatin1Char('\n'));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2], QString::fromUtf8(k.helpBar));
    EXPECT_EQ(tool->GetObjectClassId(), k.objectClass);
    EXPECT_EQ(LastToolCursorIndex(), CreateTool::kCursorAddObject);
    // The options panel: the type's panel over its own default list.
    EXPECT_EQ(panels.kind, k.objectClass);
    ASSERT_NE(panels.shown, nullptr);
    EXPECT_TRUE(panels.shown->IsListForm());
    EXPECT_EQ(panels.shown->GetRecordList(), tool->GetDefaultProps());
    EXPECT_EQ(panels.shown->GetClassId(), k.objectClass);
    // Armed, but nothing to show before the cursor moves.
    EXPECT_TRUE(tool->IsArmed());
    EXPECT_EQ(tool->GetPreview(), nullptr);
  }
  EXPECT_EQ(&CadSymbol::ClassPropList(),
            static_cast<AddCadSymbolTool*>(Start(kClassAddCadSymbolTool))->GetDefaultProps());
  EXPECT_EQ(&CadText::ClassPropList(),
            static_cast<AddCadTextTool*>(Start(kClassAddCadTextTool))->GetDefaultProps());
}

TEST_F(PlacementToolsTest, ThePreviewFollowsTheCursorOutsideTheSceneList) {
  for (const ToolCase& k : kTools) {
    SCOPED_TRACE(k.name);
    const int before = ObjectCount();
    PreviewPlacementTool* tool = Start(k.toolClass);
    MoveTo(a);
    Object* preview = tool->GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetClassId(), k.objectClass);
    ExpectNear(PositionOf(preview), Ground(a), 1e-3f);
    // Built once, then kept open for the moves that follow.
    EXPECT_TRUE(preview->IsUpdating());
    EXPECT_FALSE(InScene(preview));

    MoveTo(b);
    EXPECT_EQ(tool->GetPreview(), preview) << "the same object moves";
    ExpectNear(PositionOf(preview), Ground(b), 1e-3f);
    ExpectNear(tool->GetCurrentPoint(), Ground(b), 1e-3f);
    EXPECT_TRUE(preview->IsUpdating());
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(history.Count(), 0);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(PlacementToolsTest, TheToolDrawsItsPreview) {
  FakePlanRenderer renderer;
  CadText::ClassPropList().SetValue(CadText::kPropText, QStringLiteral("Herb bed"));
  PreviewPlacementTool* tool = Start(kClassAddCadTextTool);
  RenderContext context;
  tool->Draw(&context);
  EXPECT_TRUE(renderer.texts.empty()) << "no preview before the cursor moved";
  MoveTo(a);
  tool->Draw(&context);
  ASSERT_EQ(renderer.texts.size(), 1u);
  EXPECT_EQ(renderer.texts[0].text, QStringLiteral("Herb bed"));
  // The help bar names the tool.
  QString expected;
  tool->ShowHelpText(expected);
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(help.text, expected);
}

TEST_F(PlacementToolsTest, AClickAddsThePreviewAsOneUndoStepAndTheToolForgetsIt) {
  ScriptedText dialogs;
  dialogs.ok = false;
  for (const ToolCase& k : kTools) {
    SCOPED_TRACE(k.name);
    PreviewPlacementTool* tool = Start(k.toolClass);
    MoveTo(a);
    Object* preview = tool->GetPreview();
    ASSERT_NE(preview, nullptr);
    const int before = ObjectCount();
    // The click places the preview at the click point first.
    scene->OnLButtonDown(b);
    scene->OnLButtonUp(b);
    EXPECT_EQ(tool->GetPreview(), nullptr);
    EXPECT_TRUE(InScene(preview));
    EXPECT_FALSE(preview->IsUpdating());
    ExpectNear(PositionOf(preview), Ground(b), 1e-3f);
    EXPECT_EQ(ObjectCount(), before + 1);
    ASSERT_EQ(history.Count(), 1);
    // Without Ctrl the move tool follows, with the new object selected.
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_TRUE(preview->IsSelected());

    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(InScene(preview));
    EXPECT_EQ(ObjectCount(), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(InScene(preview));
    history.Clear();
  }
}

TEST_F(PlacementToolsTest, AToolThatAddedWithoutCtrlPlacesNothingMore) {
  PreviewPlacementTool* tool = Start(kClassAddCadSymbolTool);
  Click(a);
  ASSERT_EQ(history.Count(), 1);
  const int after = ObjectCount();
  // Until the switch on the next frame the tool is disarmed.
  EXPECT_FALSE(tool->IsArmed());
  MoveTo(b);
  EXPECT_EQ(tool->GetPreview(), nullptr);
  scene->OnLButtonDown(b);
  scene->OnLButtonUp(b);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(ObjectCount(), after);
}

TEST_F(PlacementToolsTest, TheTextIsAskedAfterTheClickAndAddedWhateverTheAnswer) {
  CadText::ClassPropList().SetValue(CadText::kPropText, QStringLiteral("North bed"));
  struct Case {
    const char* name;
    bool registered;  // without a registration nothing is asked
    bool ok;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"ok replaces the text", true, true, QStringLiteral("Roses\nand lavender")},
      {"cancel keeps the default", true, false, QStringLiteral("North bed")},
      {"no dialog keeps the default", false, false, QStringLiteral("North bed")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<ScriptedText> dialogs;
    if (k.registered) {
      dialogs = std::make_unique<ScriptedText>();
      dialogs->ok = k.ok;
      dialogs->answer = QStringLiteral("Roses\nand lavender");
    }
    PreviewPlacementTool* tool = Start(kClassAddCadTextTool);
    MoveTo(a);
    auto* text = static_cast<CadText*>(tool->GetPreview());
    ASSERT_NE(text, nullptr);
    Click(b);
    if (dialogs) {
      // Asked once, with the preview's text.
      EXPECT_EQ(dialogs->offered, std::vector<QString>{QStringLiteral("North bed")});
    }
    EXPECT_EQ(text->GetText(), k.expected);
    EXPECT_TRUE(InScene(text));
    EXPECT_FALSE(tool->IsCaptured());
    ASSERT_EQ(history.Count(), 1);
    // The text comes back with the redo as it was added.
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(InScene(text));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(text->GetText(), k.expected);
    NextFrame();
    history.Clear();
  }
}

TEST_F(PlacementToolsTest, TheTextQuestionRunsTheTextDialog) {
  InstallEntryDialogs();
  CadText::ClassPropList().SetValue(CadText::kPropText, QStringLiteral("Patio"));
  struct Case {
    bool accept;
    QString expected;
  };
  const std::vector<Case> cases = {{true, QStringLiteral("Pond\nedge")},
                                   {false, QStringLiteral("Patio")}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.accept);
    QString shown;
    WhenModal(
        [&shown](QDialog& dialog) {
          auto* textDialog = dynamic_cast<TextDlg*>(&dialog);
          ASSERT_NE(textDialog, nullptr);
          shown = textDialog->GetEdit()->toPlainText();
          textDialog->GetEdit()->setPlainText(QStringLiteral("Pond\r\nedge"));
        },
        k.accept);
    PreviewPlacementTool* tool = Start(kClassAddCadTextTool);
    MoveTo(a);
    auto* text = static_cast<CadText*>(tool->GetPreview());
    ASSERT_NE(text, nullptr);
    Click(a);
    EXPECT_EQ(shown, QStringLiteral("Patio"));
    EXPECT_EQ(text->GetText(), k.expected);
    EXPECT_TRUE(InScene(text));
    EXPECT_EQ(history.Count(), 1);
    NextFrame();
    history.Clear();
  }
  UninstallEntryDialogs();
}

TEST_F(PlacementToolsTest, TheSymbolLandsOnTheGroundWithTheToolsOptions) {
  // A block under the cursor does not lift the symbol: the tool picks the
  // ground plane only.
  Add(Point3(560, 0, 560), Point3(640, 80, 640));
  const QPoint over = Screen(Point3(600, 80, 600));
  PropRecordList& defaults = CadSymbol::ClassPropList();
  defaults.SetValue(CadSymbol::kPropAngle, QStringLiteral("30"));
  defaults.SetValue(CadSymbol::kPropTransparency, QStringLiteral("40"));
  defaults.SetValue(CadSymbol::kPropAspect, QStringLiteral("0"));

  PreviewPlacementTool* tool = Start(kClassAddCadSymbolTool);
  MoveTo(a);
  auto* symbol = static_cast<CadSymbol*>(tool->GetPreview());
  ASSERT_NE(symbol, nullptr);
  // Options changed while the preview follows the cursor reach it.
  defaults.SetValue(CadSymbol::kPropAngle, QStringLiteral("45"));
  Click(over);
  EXPECT_EQ(history.Count(), 1);
  ExpectNear(symbol->GetPosition(), Ground(over), 1e-3f);
  EXPECT_FLOAT_EQ(symbol->GetPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(symbol->GetAngleDegrees(), 45.0f);
  EXPECT_FLOAT_EQ(symbol->GetTransparency(), 40.0f);
  EXPECT_FALSE(symbol->KeepsProportions());
  EXPECT_EQ(symbol->GetPath().compare(defaults.GetString(CadSymbol::kPropSymbol, QString()),
                                      Qt::CaseInsensitive),
            0);
}

TEST_F(PlacementToolsTest, ThePreviewFollowsTheSnappedPoint) {
  transformtest::GridSnapper snapper;
  settings.snapEnabled = true;
  PreviewPlacementTool* tool = Start(kClassAddCadTextTool);
  MoveTo(a);
  const Point3 raw = Ground(a);
  const Point3 grid(std::round(raw.x / 24.0f) * 24.0f, 0.0f, std::round(raw.z / 24.0f) * 24.0f);
  ASSERT_NE(tool->GetPreview(), nullptr);
  ExpectNear(PositionOf(tool->GetPreview()), grid, 1e-3f);
}

TEST_F(PlacementToolsTest, CtrlKeepsTheToolArmedForTheNextObject) {
  ScriptedText dialogs;
  dialogs.ok = false;
  for (const ToolCase& k : kTools) {
    SCOPED_TRACE(k.name);
    PreviewPlacementTool* tool = Start(k.toolClass);
    SetKeyDown(kKeyControl, true);
    MoveTo(a);
    Object* first = tool->GetPreview();
    Click(a);
    NextFrame();
    ASSERT_EQ(scene->Tools().GetTool(), tool);
    EXPECT_TRUE(tool->IsArmed());
    EXPECT_EQ(tool->GetPreview(), nullptr);

    // The next move starts a new preview from the defaults.
    MoveTo(b);
    Object* second = tool->GetPreview();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(InScene(second));
    Click(b);
    EXPECT_TRUE(InScene(first));
    EXPECT_TRUE(InScene(second));
    ExpectNear(PositionOf(second), Ground(b), 1e-3f);
    EXPECT_EQ(history.Count(), 2);

    // The last one without Ctrl ends the tool.
    SetKeyDown(kKeyControl, false);
    Click(a);
    EXPECT_EQ(history.Count(), 3);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    history.Clear();
  }
}

TEST_F(PlacementToolsTest, AToolEndedBeforeItsClickLeavesNothing) {
  struct Ending {
    const char* name;
    std::function<void()> end;
    bool emptiesDesign;
  };
  const std::vector<Ending> endings = {
      {"another tool", [this] { scene->SetTool(kClassMoveTool); }, false},
      {"escape",
       [this] {
         EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
         scene->OnKeyUp(kKeyEscape);
         NextFrame();
       },
       false},
      // File New and Open empty the design with the tool still drawing.
      {"a new design", [this] { scene->Document().Clear(); }, true},
  };
  // The accessory tool keeps its preview in the scene list meanwhile.
  registry.Register(GetCreatorAccessory());
  std::vector<int> tools;
  for (const ToolCase& k : kTools) tools.push_back(k.toolClass);
  tools.push_back(kClassAddAccessoryTool);
  for (const int toolClass : tools) {
    for (const Ending& e : endings) {
      SCOPED_TRACE(testing::Message() << ClassNameOf(toolClass).toStdString() << ", " << e.name);
      const int before = ObjectCount();
      // The selection from before the tool comes back when it ends.
      Object* bed = nullptr;
      if (!e.emptiesDesign) {
        bed = static_cast<Object*>(table.CreateControl(kClassBoxObj));
        static_cast<transformtest::Block*>(bed)->local =
            BoundingBox(Point3(100, 0, 100), Point3(160, 20, 160));
        scene->AddObject(bed, true);
        scene->SelectObjects({bed});
      }
      PreviewPlacementTool* tool = Start(toolClass);
      MoveTo(a);
      MoveTo(b);
      ASSERT_NE(tool->GetPreview(), nullptr);
      const ControlRef preview = tool->GetPreview()->GetRef();
      e.end();
      scene->FlushPendingObjects();
      EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
      EXPECT_EQ(preview.Get(), nullptr) << "the preview is destroyed with the tool";
      EXPECT_EQ(ObjectCount(), e.emptiesDesign ? 0 : before + 1);
      EXPECT_EQ(history.Count(), 0);
      if (bed != nullptr) {
        EXPECT_TRUE(bed->IsSelected());
        scene->SelectObjects({});
      }
    }
  }
}

TEST_F(PlacementToolsTest, ARefusedToolShowsNoPreviewAndAddsNothing) {
  // The frame's message box answers the refusal.
  scene->SetTypeFilters({static_cast<uint32_t>(kClassCadText) | kTypeFilterHidden});
  PreviewPlacementTool* tool = Start(kClassAddCadTextTool);
  ASSERT_TRUE(tool->IsRefused());
  EXPECT_FALSE(tool->IsArmed());
  MoveTo(a);
  EXPECT_EQ(tool->GetPreview(), nullptr);
  Click(b);
  EXPECT_EQ(history.Count(), 0);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  scene->SetTypeFilters({});
}

}  // namespace
