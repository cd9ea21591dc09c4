// The captions of the object panels in Hortane Pro, as a new user meets
// them: each add command of the menus shows its tool's options panel, and
// the objects drawn with the mouse show their own panels once made. No
// panel may show a section title, button, toggle or check box whose caption
// is empty or only a number (a record whose texts sit in the wrong fields
// shows its open flag, "0" or "1", where its caption belongs).

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "ui/checkbox.h"
#include "ui/propdlg.h"
#include "ui/uibuttons.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "util/strings.h"

namespace {

// How the user draws an object once its add tool runs, in its own square
// of the view.
enum class Draw {
  kNone,     // only the tool's options panel is looked at
  kOutline,  // three corners clicked, the fourth right-clicked
  kLine,     // two points clicked, a third right-clicked
  kClick,    // one click in the middle
  kOnFence,  // one click on the fence drawn just before
};

struct Kind {
  const char* name;
  int command;
  Draw draw;
};

// The add commands of the Add menu's submenus and of the toolbars. The drawn kinds are those a
// user builds a garden from; the fence comes right before its gate.
constexpr Kind kKinds[] = {
    {"House", 1502, Draw::kOutline},
    {"Deck", 1505, Draw::kOutline},
    {"Retaining Wall", 1529, Draw::kLine},
    {"Pool", 1542, Draw::kOutline},
    {"Pond", 1526, Draw::kOutline},
    {"Hedge", 1513, Draw::kLine},
    {"Region", 1528, Draw::kOutline},
    {"Patio", 1522, Draw::kOutline},
    {"Path", 1520, Draw::kLine},
    {"Overlay", 1519, Draw::kClick},
    {"Fence", 1510, Draw::kLine},
    {"Fence Gate", 1511, Draw::kOnFence},
    {"Panel Fence", 1598, Draw::kNone},
    {"Deck Stairs", 1506, Draw::kNone},
    {"Door", 1508, Draw::kNone},
    {"Window", 1540, Draw::kNone},
    {"House Light", 1503, Draw::kNone},
    {"Column", 1504, Draw::kNone},
    {"Accent Strip", 1577, Draw::kNone},
    {"Patio Stairs", 1523, Draw::kNone},
    {"Slope", 1533, Draw::kNone},
    {"Area Grader", 1501, Draw::kNone},
    {"Path Grader", 1521, Draw::kNone},
    {"Contour Line", 1566, Draw::kNone},
    {"Height Grid", 1514, Draw::kNone},
    {"Lot Boundary", 1518, Draw::kNone},
    {"Stream", 1536, Draw::kNone},
    {"Fountain", 1512, Draw::kNone},
    {"Waterfall", 1539, Draw::kNone},
    {"Rock Border", 1531, Draw::kNone},
    {"Pool Decking", 1543, Draw::kNone},
    {"Pool Wall", 1544, Draw::kNone},
    {"Pool Seat", 1546, Draw::kNone},
    {"Pool Light", 1547, Draw::kNone},
    {"Sprinkler Head", 1534, Draw::kNone},
    {"Sprinkler Line", 1535, Draw::kNone},
    {"Landscape Light", 1517, Draw::kNone},
    {"Plant Row", 1565, Draw::kNone},
    {"Road", 1569, Draw::kNone},
    {"Sidewalk", 1567, Draw::kNone},
    {"Guardrail", 1576, Draw::kNone},
    {"Street Light", 1571, Draw::kNone},
    {"Box", 1558, Draw::kNone},
    {"Cylinder", 1560, Draw::kNone},
    {"Ramp", 1559, Draw::kNone},
    {"3D Text", 1537, Draw::kNone},
    {"Rectangle", 1583, Draw::kNone},
    {"Text", 1590, Draw::kNone},
    {"Linear Dimension", 1588, Draw::kNone},
};

// The captions of the panel that show nothing a user can read: empty, or
// only a number once the inline icon (its marker and number) is taken out.
QStringList BadCaptions(const PropDlg& panel) {
  static const QRegularExpression icon(QString(QChar(kCaptionIconMarker)) + QStringLiteral("\\d+"));
  static const QRegularExpression number(QStringLiteral("^[-+]?[0-9.]*$"));
  QStringList bad;
  const auto check = [&](const char* what, int id, QString caption) {
    caption.remove(icon);
    caption = caption.trimmed();
    if (number.match(caption).hasMatch())
      bad << QStringLiteral("%1 %2: \"%3\"").arg(QLatin1String(what)).arg(id).arg(caption);
  };
  std::vector<const UIControl*> controls(panel.GetChildren().begin(), panel.GetChildren().end());
  for (size_t i = 0; i < controls.size(); ++i) {
    const UIControl* control = controls[i];
    if (control->IsHidden()) continue;
    if (auto* title = dynamic_cast<const UITitle*>(control)) {
      check("title", control->GetId(), title->GetTitle());
    } else if (auto* group = dynamic_cast<const UIGroup*>(control)) {
      check("group", control->GetId(), group->GetCaption());
      for (const UIControl* child : group->GetChildren()) controls.push_back(child);
    } else if (auto* button = dynamic_cast<const UIButton*>(control)) {
      check("button", control->GetId(), button->GetCaption());
    } else if (auto* toggle = dynamic_cast<const UIToggle*>(control)) {
      check("toggle", control->GetId(), toggle->GetText());
    } else if (auto* box = dynamic_cast<const UICheckbox*>(control)) {
      if (box->GetBox()) check("check box", control->GetId(), box->GetBox()->text());
    }
  }
  return bad;
}

// The square of the view the n-th drawn kind uses: a grid of four columns
// and three rows, so that no click lands on an object drawn before.
ViewSquare Cell(int n) {
  const int column = n % 4;
  const int row = (n / 4) % 3;
  const int left = 6 + column * 23;
  const int top = 8 + row * 30;
  return PercentOfView(left, left + 16, top, top + 20);
}

void DrawKind(Draw draw, const ViewSquare& square) {
  const int middleX = (square.left + square.right) / 2;
  const int middleY = (square.top + square.bottom) / 2;
  switch (draw) {
    case Draw::kNone:
      break;
    case Draw::kOutline:
      ClickSquareOutline(square);
      break;
    case Draw::kLine:
      ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
      ClickInView(QPoint(square.right, square.top), Qt::LeftButton);
      ClickInView(QPoint(square.right, square.bottom), Qt::RightButton);
      break;
    case Draw::kClick:
      ClickInView(QPoint(middleX, middleY), Qt::LeftButton);
      break;
    case Draw::kOnFence:
      // The fence of the cell before runs along its top edge.
      ClickInView(QPoint(middleX, square.top + 4), Qt::LeftButton);
      break;
  }
}

// Starts the add tool as the user does: through its menu item, or where it
// has none through its toolbar button's command.
bool StartTool(AppWin& frame, int command) {
  if (frame.FindAction(command) != nullptr) return Trigger(frame, command);
  return frame.OnCommand(command) && Frames(2);
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  int cell = 0;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ASSERT_TRUE(StartTool(frame, kind.command)) << "the command starts nothing";
    const PropDlg* options = frame.GetPropDlg();
    ASSERT_NE(options, nullptr) << "the tool shows no options panel";
    EXPECT_TRUE(options->IsListForm());
    EXPECT_EQ(BadCaptions(*options).join(u'\n').toStdString(), "") << "in the tool's options";
    if (kind.draw == Draw::kNone) continue;

    // The gate goes on the fence of the cell before.
    const ViewSquare square = Cell(kind.draw == Draw::kOnFence ? cell - 1 : cell++);
    const size_t before = GetScene()->GetObjectList().UpdateOrder().size();
    DrawKind(kind.draw, square);
    ASSERT_TRUE(Frames(2));
    ASSERT_GT(GetScene()->GetObjectList().UpdateOrder().size(), before) << "nothing was drawn";
    const PropDlg* panel = frame.GetPropDlg();
    ASSERT_NE(panel, nullptr) << "the new object shows no panel";
    EXPECT_FALSE(panel->IsListForm()) << "the panel is not the new object's";
    EXPECT_EQ(BadCaptions(*panel).join(u'\n').toStdString(), "") << "in the object's panel";
  }
  done = true;
}

}  // namespace

TEST(PanelCaptionsInTheProgram, EveryKindsPanelsNameTheirSectionsAndButtons) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/captions.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
