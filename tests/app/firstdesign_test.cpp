// A new user's first design, end to end: Hortane Pro runs whole (its own
// main, frame loop and device on the display) and is driven as a user
// drives it, through its commands, the mouse on the view, the keyboard and
// its dialogs. In the top-down view, where the program opens, the user
// draws a plan rectangle and a box and places a plan text; types a new
// height into the box's panel; undoes and redoes it; saves the design. The
// program then starts again on the saved file, and the design must come
// back as it was saved; pictures of the top-down and the perspective view,
// written through the program's own picture export, must show the objects.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "ui/toolbar.h"
#include "core/boxobj.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/plan/cadtext.h"
#include "tools/movetool.h"
#include "ui/propdlg.h"
#include "ui/textdlg.h"
#include "ui/uifloat.h"

namespace {

// The commands the user gives: the add tools (they have no menu item; the
// plan-detail and modeling toolbars send them), the views, the picture
// export and the move tool.
constexpr int kCmdRectangle = 1583;
constexpr int kCmdBox = 1558;
constexpr int kCmdPlanText = 1590;
constexpr int kCmdTopDown = 5101;
constexpr int kCmdPerspective = 5102;
constexpr int kCmdZoomToSelection = 1904;
constexpr int kCmdExportViewport = 1050;

const QString kPlanText = QStringLiteral("Our first garden");
// The height typed into the box's panel: six feet.
const QString kTypedHeight = QStringLiteral("6'");
constexpr float kNewHeight = 72.0f;

// Dialogs the test answers appear within this time; anything modal that
// stays longer is a dialog nobody expected, and is closed with a failure.
constexpr int kDialogTimeoutMs = 15000;

// A command as the menu item sends it when there is one, else as its
// toolbar button would (the frame's own command routing).
void Command(AppWin& frame, int id) {
  if (QAction* action = frame.FindAction(id); action != nullptr && action->isEnabled()) {
    action->trigger();
  } else {
    frame.SendCommand(id);
  }
}

// Answers the next modal dialog of type T with `answer` once it has been
// shown for a moment (the dialogs run their own event loop; a timer of
// that loop finds them). When the dialog is still open two seconds after
// the answer, `fallback` (when given) closes it through its own interface.
// Fails the test when no dialog comes.
template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer, const char* what,
                      std::function<void(T&)> fallback = {}) {
  struct State {
    QElapsedTimer waiting;  // since the call
    QElapsedTimer shown;    // since the dialog was seen, then since the answer
    bool answered = false;
    QPointer<QWidget> dialog;
  };
  auto* poll = new QTimer(qApp);
  auto state = std::make_shared<State>();
  state->waiting.start();
  auto finish = [poll] {
    poll->stop();
    poll->deleteLater();
  };
  QObject::connect(poll, &QTimer::timeout, [=] {
    T* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (state->answered) {
      // The fallback when the dialog stays open after the answer.
      if (dialog == nullptr || dialog != state->dialog.data()) {
        finish();
      } else if (state->shown.elapsed() > 2000) {
        finish();
        if (fallback) fallback(*dialog);
      }
      return;
    }
    if (dialog == nullptr || !dialog->isVisible()) {
      if (state->waiting.elapsed() < kDialogTimeoutMs) return;
      finish();
      ADD_FAILURE() << what << " never opened";
      return;
    }
    // Let it settle (a file dialog fills its folder view) before answering.
    if (!state->shown.isValid()) {
      state->shown.start();
      return;
    }
    if (state->shown.elapsed() < 300) return;
    state->answered = true;
    state->dialog = dialog;
    state->shown.restart();
    answer(*dialog);
  });
  poll->start(50);
}

// A modal widget that nobody answers (a message nobody expected) would
// hang the program: the guard closes it after the timeout and fails.
class ModalGuard {
 public:
  ModalGuard() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != seen_) {
        seen_ = modal;
        clock_.start();
        return;
      }
      if (modal == nullptr || clock_.elapsed() < kDialogTimeoutMs) return;
      QString text = modal->windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) text += " " + box->text();
      ADD_FAILURE() << "Unexpected dialog: " << text.toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      seen_ = nullptr;
    });
    timer_.start(250);
  }

 private:
  QTimer timer_;
  QPointer<QWidget> seen_;
  QElapsedTimer clock_;
};

// Types a path into the program's save dialog and accepts it, as a user
// would.
void AnswerSaveDialog(const QString& path, const char* what) {
  AnswerNextDialog<QFileDialog>(
      [path](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
          // A dialog of another kind than Qt's own: choose the file through it.
          dialog.selectFile(path);
          static_cast<QDialog&>(dialog).accept();
          return;
        }
        name->selectAll();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
      },
      what,
      [path, what](QFileDialog& dialog) {
        ADD_FAILURE() << what << " took no typed name";
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
      });
}

// ---- The view: pixels of the viewport's device window.

QSize ViewSize() {
  const QSize size = GetView()->ClientSize();
  return size;
}

// The ground point under a pixel of the view.
Point3 GroundUnder(const QPoint& pixel) {
  Point3 start;
  Point3 end;
  GetView()->ClientToRay(ScreenPoint(pixel.x(), pixel.y()), start, end);
  const float dy = start.y - end.y;
  const float t = std::fabs(dy) > 1e-6f ? start.y / dy : 0.0f;
  return Point3(start.x + (end.x - start.x) * t, 0.0f, start.z + (end.z - start.z) * t);
}

QPoint PixelOf(const Point3& world) {
  const ScreenPoint p = GetView()->ProjectToScreen(world);
  return QPoint(p.x, p.y);
}

// The mouse moves to the pixel (the system pointer too, for whatever reads
// the cursor position) and rests there for a frame.
void MoveMouse(const QPoint& pixel) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(pixel));
  QTest::mouseMove(window, pixel);
  Frames(1, 2000);
}

void ClickAt(const QPoint& pixel) {
  MoveMouse(pixel);
  QTest::mouseClick(ViewWindow(), Qt::LeftButton, Qt::NoModifier, pixel);
  Frames(2, 4000);
}

// A key pressed while the view has the keyboard (where the frame's
// accelerators act).
void KeyInView(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = GetView()->FocusWidget();
  focus->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(focus, key, modifiers);
  Frames(2, 4000);
}

// ---- The design's objects.

// One object of the design as the design file keeps it: its class and the
// keys it writes.
struct ObjectRecord {
  QString className;
  QString keys;
  bool operator==(const ObjectRecord& other) const = default;
};

QString KeysOf(Object& object) {
  DynMemStream memory;
  {
    PersistStream stream(&memory, false, false);
    object.Save(stream);
  }
  return QString(reinterpret_cast<const QChar*>(memory.Data()),
                 static_cast<qsizetype>(memory.GetSize() / 2));
}

std::vector<Object*> UserObjects() {
  std::vector<Object*> objects;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder()) {
    if (object != nullptr && object->HasFlags(kObjectUser)) objects.push_back(object);
  }
  return objects;
}

std::vector<ObjectRecord> Records() {
  std::vector<ObjectRecord> records;
  for (Object* object : UserObjects()) records.push_back({object->GetClassName(), KeysOf(*object)});
  return records;
}

Object* FindUserObject(int classId) {
  for (Object* object : UserObjects()) {
    if (object->GetClassId() == classId) return object;
  }
  return nullptr;
}

// The corner points of an object's main outline (plan shapes).
std::vector<Point3> OutlineOf(const Object& object) {
  std::vector<Point3> points;
  const Shape* shape = object.GetShape();
  if (shape == nullptr || shape->curves.empty() || !shape->curves.front()) return points;
  for (const CurvePoint& point : shape->curves.front()->points) points.push_back(point.position);
  return points;
}

QString TextOf(Object& object) {
  const auto* text = dynamic_cast<const CadText*>(&object);
  return text != nullptr ? text->GetText() : QString();
}

QString DecodeDesignFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 2) return QString();
  return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// ---- Pictures.

int ColourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// The colour most pixels of the region have.
QRgb CommonColour(const QImage& image, const QRect& region, const QRect& excluded = QRect()) {
  std::map<QRgb, int> counts;
  const QRect r = region.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (excluded.contains(x, y)) continue;
      ++counts[image.pixel(x, y) | 0xFF000000u];
    }
  }
  QRgb best = 0;
  int bestCount = -1;
  for (const auto& [colour, count] : counts) {
    if (count > bestCount) {
      best = colour;
      bestCount = count;
    }
  }
  return best;
}

// The share of the region's pixels that differ clearly from the colour.
double ShareDiffering(const QImage& image, const QRect& region, QRgb background) {
  const QRect r = region.intersected(image.rect());
  if (r.isEmpty()) return 0.0;
  int differing = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (ColourDistance(image.pixel(x, y), background) > 24) ++differing;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(r.width()) * r.height());
}

// The screen rectangle of a box of the world in the current view.
QRect ProjectedRect(const BoundingBox& box) {
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (int i = 0; i < 8; ++i) {
    const Point3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                        (i & 4) ? box.max.z : box.min.z);
    const QPoint p = PixelOf(corner);
    left = std::min(left, p.x());
    top = std::min(top, p.y());
    right = std::max(right, p.x());
    bottom = std::max(bottom, p.y());
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// With HORTANE_KEEP_SHOT naming a folder, what the view shows on the
// screen is kept there too, to compare with the exported pictures.
void KeepScreen(const char* name) {
  const char* keep = getenv("HORTANE_KEEP_SHOT");
  if (keep == nullptr) return;
  QWidget* widget = GetView()->FocusWidget();
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
      .save(QString::fromUtf8(keep) + "/" + name);
}

// Writes a picture of the current view through File > Export Viewport to
// File..., answering its dialog with the path; the picture has the view's
// size. The grid is hidden for the picture (a picture shows it as the view
// does), so that only the objects can set their areas apart from the
// background.
QImage ExportView(AppWin& frame, const QString& path) {
  Settings* settings = GetSettings();
  bool gridShown = false;
  if (settings != nullptr) {
    settings->renderToFileRes = ViewSize();
    gridShown = settings->showGrid;
    settings->showGrid = false;
  }
  AnswerSaveDialog(path, "The picture's save dialog");
  // Then the picture's settings, taken as they stand.
  AnswerNextDialog<RenderToFileDlg>([](RenderToFileDlg& dialog) { dialog.accept(); },
                                    "The picture's settings");
  Command(frame, kCmdExportViewport);
  Frames(1, 4000);
  if (settings != nullptr) settings->showGrid = gridShown;
  return QImage(path);
}

// ---- What the first run leaves for the second.

struct FirstRun {
  bool done = false;
  std::vector<ObjectRecord> saved;
  QStringList skipped;  // steps whose tool is not in this build
};

void DrawAndSave(App& app, const QString& designPath, FirstRun& run) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(GetView(), nullptr);
  ASSERT_NE(ViewWindow(), nullptr);
  Scene& scene = *GetScene();

  // A new design opens in the top-down view, where the user draws.
  ASSERT_EQ(GetView()->GetActiveSlot(), View::kSlotTopDown);

  // A user reaches the three tools from the category toolbars.
  for (int id : {kCmdRectangle, kCmdBox, kCmdPlanText}) {
    bool enabled = false;
    for (const ToolBar* bar : frame.FindToolbarsWith(id)) {
      enabled = enabled || bar->GetButtonState(id) != ToolBar::kStateDisabled;
    }
    EXPECT_TRUE(enabled) << "no enabled toolbar button for " << id;
  }

  // Where things go: the rectangle at the left, the box at the right, the
  // text below them.
  const QSize size = ViewSize();
  auto at = [&size](double fx, double fy) {
    return QPoint(static_cast<int>(size.width() * fx), static_cast<int>(size.height() * fy));
  };
  const QPoint rectFrom = at(0.15, 0.20), rectTo = at(0.40, 0.50);
  const QPoint boxFrom = at(0.55, 0.20), boxTo = at(0.80, 0.50);
  const QPoint textAt = at(0.30, 0.75);
  // The snaps may pull a click to a nearby grid point or object: about
  // twenty pixels of the plan.
  const float tolerance =
      (GroundUnder(QPoint(20, 0)) - GroundUnder(QPoint(0, 0))).Length();

  // The plan rectangle: two clicks at opposite corners.
  if (frame.IsCommandAvailable(kCmdRectangle)) {
    Command(frame, kCmdRectangle);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(scene.Tools().GetCurrentToolClass(), kClassAddCadRectTool);
    ClickAt(rectFrom);
    MoveMouse(rectTo);
    ClickAt(rectTo);
    Object* rect = FindUserObject(kClassCadShape);
    ASSERT_NE(rect, nullptr) << "no plan shape after the rectangle's second click";
    const std::vector<Point3> corners = OutlineOf(*rect);
    ASSERT_EQ(corners.size(), 4u);
    const Point3 a = GroundUnder(rectFrom), b = GroundUnder(rectTo);
    const Point3 expected[4] = {
        Point3(std::min(a.x, b.x), 0, std::min(a.z, b.z)),
        Point3(std::min(a.x, b.x), 0, std::max(a.z, b.z)),
        Point3(std::max(a.x, b.x), 0, std::max(a.z, b.z)),
        Point3(std::max(a.x, b.x), 0, std::min(a.z, b.z)),
    };
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(corners[i].x, expected[i].x, tolerance);
      EXPECT_NEAR(corners[i].z, expected[i].z, tolerance);
      EXPECT_FLOAT_EQ(corners[i].y, 0.0f);
    }
  } else {
    run.skipped << "rectangle (the rectangle tool is not in this build)";
  }

  // The box: two clicks at opposite corners of its footprint.
  BoxObj* box = nullptr;
  if (frame.IsCommandAvailable(kCmdBox)) {
    Command(frame, kCmdBox);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(scene.Tools().GetCurrentToolClass(), kClassAddBoxTool);
    ClickAt(boxFrom);
    MoveMouse(boxTo);
    ClickAt(boxTo);
    box = static_cast<BoxObj*>(FindUserObject(kClassBoxObj));
    ASSERT_NE(box, nullptr) << "no box after the box tool's second click";
    const Point3 a = GroundUnder(boxFrom), b = GroundUnder(boxTo);
    EXPECT_NEAR(box->GetSize().x, std::fabs(a.x - b.x), 2 * tolerance);
    EXPECT_NEAR(box->GetSize().z, std::fabs(a.z - b.z), 2 * tolerance);
  } else {
    run.skipped << "box tool (the box tool is not in this build; a box was put in directly)";
    box = static_cast<BoxObj*>(app.GetControlTable().CreateControl(kClassBoxObj));
    ASSERT_NE(box, nullptr);
    const Point3 a = GroundUnder(boxFrom), b = GroundUnder(boxTo);
    box->InitAt((a + b) * 0.5f, std::fabs(a.x - b.x), std::fabs(a.z - b.z));
    scene.AddObject(*box, true);
    ASSERT_TRUE(Frames(2));
  }
  const float toolHeight = box->GetSize().y;
  ASSERT_NE(toolHeight, kNewHeight);

  // The plan text: a click, then the text typed into its dialog.
  if (frame.IsCommandAvailable(kCmdPlanText)) {
    Command(frame, kCmdPlanText);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(scene.Tools().GetCurrentToolClass(), kClassAddCadTextTool);
    AnswerNextDialog<TextDlg>(
        [](TextDlg& dialog) {
          dialog.GetEdit()->selectAll();
          QTest::keyClicks(dialog.GetEdit(), kPlanText);
          auto* buttons = dialog.findChild<QDialogButtonBox*>();
          if (buttons != nullptr && buttons->button(QDialogButtonBox::Ok) != nullptr) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
          } else {
            dialog.accept();
          }
        },
        "The text dialog");
    ClickAt(textAt);
    Object* text = FindUserObject(kClassCadText);
    ASSERT_NE(text, nullptr) << "no plan text after the click";
    EXPECT_EQ(TextOf(*text), kPlanText);
  } else {
    run.skipped << "plan text (the plan-text tool is not in this build)";
  }

  // The box is picked by a click on it with the move tool; its panel shows.
  Command(frame, 1701);  // Move
  ASSERT_TRUE(Frames(2));
  ClickAt(PixelOf(box->GetBounds().Center()));
  ASSERT_TRUE(box->IsSelected()) << "a click on the box did not select it";
  ASSERT_TRUE(Frames(2));
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetClassId(), kClassBoxObj);
  auto* heightRow = dynamic_cast<UIFloat*>(panel->FindControl(BoxObj::kPropHeight));
  ASSERT_NE(heightRow, nullptr) << "the box's panel has no height row";
  UIFloatEdit* heightBox = heightRow->GetNumberBox();
  ASSERT_NE(heightBox, nullptr);
  // The selected box is framed in the view, with the move tool's handles on
  // the frame.
  ScreenRect boxFrame;
  EXPECT_TRUE(box->GetScreenRect(boxFrame, 0)) << "the selected box has no frame";
  if (auto* move = dynamic_cast<MoveTool*>(scene.Tools().GetTool())) {
    EXPECT_TRUE(MoveTool::HasHandles(move->GetSelectionRect())) << "no handles on the box";
  } else {
    ADD_FAILURE() << "the move tool is not the current tool";
  }

  // A new height typed into the row's number box: a click selects what it
  // shows, the typed value replaces it, Enter applies it.
  QTest::mouseClick(heightBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, heightBox->height() / 2));
  heightBox->selectAll();
  QTest::keyClicks(heightBox, kTypedHeight);
  QTest::keyClick(heightBox, Qt::Key_Return);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(box->GetSize().y, kNewHeight);
  EXPECT_TRUE(scene.IsModified());

  // Undo takes the height back, redo applies it again; the panel follows.
  KeyInView(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(box->GetSize().y, toolHeight);
  EXPECT_FLOAT_EQ(heightBox->GetValue(), toolHeight);
  KeyInView(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(box->GetSize().y, kNewHeight);
  EXPECT_FLOAT_EQ(heightBox->GetValue(), kNewHeight);

  // Saved with Ctrl+S: an untitled design asks where.
  run.saved = Records();
  AnswerSaveDialog(designPath, "The design's save dialog");
  KeyInView(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(QFileInfo::exists(designPath)) << designPath.toStdString();
  EXPECT_FALSE(scene.IsModified());
  EXPECT_EQ(scene.Document().GetDesignPath(), designPath);
  EXPECT_EQ(frame.windowTitle(), "Hortane Pro by Quorvane - " + QFileInfo(designPath).fileName());

  // The file holds every object with its keys.
  const QString text = DecodeDesignFile(designPath);
  for (const ObjectRecord& record : run.saved) {
    SCOPED_TRACE(record.className.toStdString());
    EXPECT_TRUE(text.contains("[Class]=" + record.className));
    for (const QString& line : record.keys.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
  }
  EXPECT_TRUE(text.contains(QStringLiteral("Size=%1,%2,%3")
                                .arg(box->GetSize().x, 0, 'f', 6)
                                .arg(kNewHeight, 0, 'f', 6)
                                .arg(box->GetSize().z, 0, 'f', 6)));
  if (FindUserObject(kClassCadText) != nullptr) {
    EXPECT_TRUE(text.contains(kPlanText));
  }
  run.done = true;
}

// The objects the pictures do not show (the program does not draw them
// yet): the test reports them as left out, see the end of the test.
void ReopenAndPicture(App& app, const QString& designPath, const QString& pictures,
                      const FirstRun& first, QStringList& notShown) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Scene& scene = *GetScene();
  EXPECT_EQ(scene.Document().GetDesignPath(), designPath);
  EXPECT_FALSE(scene.IsModified());

  // The same objects, in the same order, with the same keys.
  const std::vector<ObjectRecord> reopened = Records();
  ASSERT_EQ(reopened.size(), first.saved.size());
  for (size_t i = 0; i < reopened.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reopened[i].className, first.saved[i].className);
    EXPECT_EQ(reopened[i].keys, first.saved[i].keys);
  }
  auto* box = static_cast<BoxObj*>(FindUserObject(kClassBoxObj));
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->GetSize().y, kNewHeight);
  Object* rect = FindUserObject(kClassCadShape);
  if (rect != nullptr) {
    EXPECT_EQ(OutlineOf(*rect).size(), 4u);
  }
  Object* text = FindUserObject(kClassCadText);
  if (text != nullptr) {
    EXPECT_EQ(TextOf(*text), kPlanText);
  }

  // The top-down picture: the rectangle and the box show against the
  // plan's background.
  Command(frame, kCmdTopDown);
  ASSERT_TRUE(Frames(3));
  KeepScreen("screen-plan.png");
  const QImage plan = ExportView(frame, pictures + "/plan.png");
  ASSERT_FALSE(plan.isNull()) << "no top-down picture";
  EXPECT_EQ(plan.size(), ViewSize());
  const QRgb planBackground = CommonColour(plan, plan.rect());
  struct Shown {
    const char* name;
    Object* object;
  };
  for (const Shown& shown : {Shown{"rectangle", rect}, Shown{"box", box}, Shown{"text", text}}) {
    if (shown.object == nullptr) continue;
    SCOPED_TRACE(shown.name);
    // The outline, fill or letters of the object: its projected area with
    // a few pixels around it for lines drawn on its edge.
    const QRect area = ProjectedRect(shown.object->GetBounds()).adjusted(-3, -3, 3, 3);
    ASSERT_TRUE(plan.rect().contains(area)) << area.x() << "," << area.y();
    if (ShareDiffering(plan, area, planBackground) <= 0.05) {
      notShown << QStringLiteral("the %1 in the top-down picture").arg(shown.name);
    }
  }

  // The perspective picture: the box shows (plan shapes and texts are plan
  // graphics only).
  Command(frame, kCmdPerspective);
  ASSERT_TRUE(Frames(2));
  Command(frame, kCmdZoomToSelection);
  ASSERT_TRUE(Frames(3));
  ASSERT_EQ(GetView()->GetActiveSlot(), View::kSlotPerspective);
  KeepScreen("screen-perspective.png");
  const QImage perspective = ExportView(frame, pictures + "/perspective.png");
  ASSERT_FALSE(perspective.isNull()) << "no perspective picture";
  EXPECT_EQ(perspective.size(), ViewSize());
  const QRect boxArea = ProjectedRect(box->GetBounds()).intersected(perspective.rect());
  ASSERT_FALSE(boxArea.isEmpty());
  // Around the box: what is behind it.
  const QRect around = boxArea.adjusted(-12, -12, 12, 12);
  const QRgb behind = CommonColour(perspective, around, boxArea);
  if (ShareDiffering(perspective, boxArea, behind) <= 0.5) {
    notShown << QStringLiteral("the box in the perspective picture");
  }
}

}  // namespace

TEST(FirstDesign, DrawEditUndoSaveReopenAndPicture) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString designPath = home.path() + "/First Design.hzp";
  const QString pictures = home.path();
  // HORTANE_KEEP_SHOT names a folder that keeps the pictures, screen grabs
  // of the view and the program's log for a look afterwards.
  if (const char* keep = getenv("HORTANE_KEEP_SHOT")) {
    QDir().mkpath(QString::fromUtf8(keep));
  }

  char name[] = "hortane-pro";
  FirstRun first;
  {
    char* argv[] = {name, nullptr};
    const int code = RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
      QTimer::singleShot(200, window, [&first, designPath, window] {
        ModalGuard guard;
        DrawAndSave(*App::Get(), designPath, first);
        // Whatever happened, the window closes without the save question.
        if (Scene* scene = GetScene()) scene->ClearModified();
        window->close();
      });
    });
    EXPECT_EQ(code, 0);
  }
  ASSERT_TRUE(first.done) << "the first run stopped before the design was saved";

  QStringList notShown;
  {
    QByteArray path = designPath.toLocal8Bit();
    char* argv[] = {name, path.data(), nullptr};
    const int code = RunProgram(Edition::Pro, 2, argv, [&](QMainWindow* window) {
      QTimer::singleShot(200, window, [&first, &home, &notShown, designPath, pictures, window] {
        ModalGuard guard;
        ReopenAndPicture(*App::Get(), designPath, pictures, first, notShown);
        if (const char* keep = getenv("HORTANE_KEEP_SHOT")) {
          QFile::copy(home.path() + "/Documents/Hortane Pro/Custom Data/temp/log.txt",
                      QString::fromUtf8(keep) + "/log.txt");
          for (const char* file : {"/plan.png", "/perspective.png"}) {
            QFile::copy(pictures + file, QString::fromUtf8(keep) + file);
          }
        }
        if (Scene* scene = GetScene()) scene->ClearModified();
        window->close();
      });
    });
    EXPECT_EQ(code, 0);
  }
  // Every step ran with the program's own tools and every object shows in
  // its pictures.
  EXPECT_TRUE(first.skipped.isEmpty()) << "not done: " << first.skipped.join("; ").toStdString();
  EXPECT_TRUE(notShown.isEmpty()) << "not shown: " << notShown.join(", ").toStdString();
}
