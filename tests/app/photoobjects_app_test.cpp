// The objects of Hortane Photo, run whole, one kind at a time: over a
// photograph of the yard the kind's item in the Add menu starts its tool,
// a click (or an outline clicked point by point) adds the object, one row
// of its panel is changed the way the user changes it (a number typed into
// the row's box, a box ticked, a curve type pressed over the selected
// points), Undo and Redo in the Edit menu take the change back and forth,
// and the design saved and opened again holds the same object with the
// same keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/backpicturedlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/object.h"
#include "core/scene.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/photostrips.h"
#include "objects/photo/phototext.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/photopanels.h"
#include "ui/propdlg.h"
#include "ui/shapepropdlg.h"
#include "ui/textdlg.h"
#include "ui/uibuttons.h"
#include "ui/uifloat.h"
#include "ui/uilists.h"

namespace {

constexpr int kPhotoBackPicture = 1033;
constexpr int kPhotoUndo = 57643;
constexpr int kPhotoRedo = 57644;
// Edit > Select > Select All: every point of the object while its points
// are edited.
constexpr int kPhotoSelectAll = 1006;

const char kYardPhotograph[] = "data\\picture2\\background\\Front Yard 1.jpg";
const char kPhotoTextTyped[] = "Front bed";

// How the kind's tool takes its object.
enum class PhotoPlacing {
  kClick,    // one click in the middle of the view
  kOutline,  // three corners of a square clicked, the fourth right-clicked
};

// How the user changes the panel's row.
enum class PhotoRowEdit {
  kTypeNumber,  // the number typed into the row's box, then Enter
  kTickBox,     // a click on the row's check box
  kCurveType,   // Edit Points, Select All, the row's toggle of that index
};

// One kind of photo object: its Add menu item, how it is placed, its
// panel, the row changed and the start of the key line the change writes.
struct PhotoKindCase {
  const char* name;
  int command;
  int classId;
  PhotoPlacing placing;
  bool (*isOwnPanel)(PropDlg*);
  int row;
  PhotoRowEdit editing;
  const char* typed;  // the number typed, or the index of the curve type
  const char* key;    // how a line of the object's saved keys starts after the change
};

// The kind's name in the test's output.
void PrintTo(const PhotoKindCase& kind, std::ostream* out) { *out << kind.name; }

template <class Panel>
bool IsPhotoPanel(PropDlg* panel) {
  return dynamic_cast<Panel*>(panel) != nullptr;
}

constexpr PhotoPlacing kClick = PhotoPlacing::kClick;
constexpr PhotoPlacing kOutline = PhotoPlacing::kOutline;
constexpr PhotoRowEdit kType = PhotoRowEdit::kTypeNumber;
constexpr PhotoRowEdit kTick = PhotoRowEdit::kTickBox;
constexpr PhotoRowEdit kCurve = PhotoRowEdit::kCurveType;

// The region, mask, edging and wall are outlines (the edging and the wall
// left open by the right click); the others take one click. The text has
// no panel of its own: the generic panel shows its records.
const PhotoKindCase kPhotoKinds[] = {
    {"Region", 1549, kClassPhotoRegion, kOutline, &IsPhotoPanel<PhotoRegionPropDlg>,
     PhotoRegion::kPropSize, kType, "70", "PicSize=70.000000"},
    {"Mask", 1553, kClassPhotoMask, kOutline, &IsPhotoPanel<PhotoMaskPropDlg>,
     PhotoShape::kPropCurveType, kCurve, "1", "I0=1,"},
    {"Edging", 1555, kClassPhotoEdging, kOutline, &IsPhotoPanel<PhotoEdgingPropDlg>,
     PhotoStrip::kPropClosed, kTick, "", "Closed=1"},
    {"RetainingWall", 1557, kClassPhotoRetWall, kOutline, &IsPhotoPanel<PhotoRetWallPropDlg>,
     PhotoStrip::kPropWidth, kType, "12", "Width=12.000000"},
    {"Plant", 1551, kClassPhotoPlant, kClick, &IsPhotoPanel<PhotoPlantPropDlg>,
     PhotoPlant::kPropStartingAge, kType, "3", "StartingAge=36.000000"},
    {"Picture", 1556, kClassPhotoPicture, kClick, &IsPhotoPanel<PhotoPicturePropDlg>,
     PhotoShape::kPropFlipHoriz, kTick, "", "FlipHoriz=1"},
    {"Accessory", 1550, kClassPhotoAccessory, kClick, &IsPhotoPanel<PhotoAccessoryPropDlg>,
     PhotoAccessory::kPropAngleY, kType, "30", "Angles=0.000000,30.000000,0.000000"},
    {"Light", 1552, kClassPhotoLight, kClick, &IsPhotoPanel<PhotoLightPropDlg>,
     PhotoLight::kPropWattage, kType, "90", "Wattage=90.000000"},
    {"Text", 1554, kClassPhotoText, kClick, nullptr, CadText::kPropHeight, kType, "12",
     "Height=12.000000"},
};

// The saved keys, one to a line, as the test's output shows them.
std::string PhotoKeys(const QStringList& lines) {
  return lines.join(QLatin1Char('\n')).toStdString();
}

bool HasPhotoKeyLine(const QStringList& lines, const char* start) {
  return std::any_of(lines.begin(), lines.end(), [start](const QString& line) {
    return line.startsWith(QLatin1String(start));
  });
}

// The design's objects of exactly the class, without a tool's preview.
std::vector<Object*> PhotoObjectsOfClass(int classId) {
  std::vector<Object*> out;
  for (Object* object : SceneObjectsOf<Object>()) {
    if (object->GetClassId() == classId && object->TakesPartInLayers()) out.push_back(object);
  }
  return out;
}

// The photograph chosen in the background picture dialog, as the user
// starts a photo design.
void ChooseYardPhotograph(AppWin& frame) {
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* dialog = dynamic_cast<BackPictureDlg*>(QApplication::activeModalWidget())) {
      dialog->ChoosePicture(QString::fromLatin1(kYardPhotograph));
      dialog->accept();
    }
  });
  answer.start();
  ASSERT_TRUE(Trigger(frame, kPhotoBackPicture));
  answer.stop();
  ASSERT_EQ(GetSettings()->GetBackPicture().path, QString::fromLatin1(kYardPhotograph));
}

// Answers the text question of the text tool, once it shows.
void AnswerPhotoTextQuestion(int& answered) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, &answered] {
    auto* dialog = dynamic_cast<TextDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    dialog->GetEdit()->setPlainText(QString::fromLatin1(kPhotoTextTyped));
    dialog->accept();
    ++answered;
    poll->stop();
    poll->deleteLater();
  });
  poll->start(50);
}

void PlacePhotoObject(const PhotoKindCase& kind) {
  if (kind.placing == PhotoPlacing::kOutline) {
    ClickSquareOutline(PercentOfView(30, 70, 35, 75));
  } else {
    const QSize size = GetView()->ClientSize();
    ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  }
  Frames(3);
}

// The panel of the selection, which must be that of the object.
PropDlg* PhotoObjectPanel(AppWin& frame, Object* object) {
  PropDlg* panel = frame.GetPropDlg();
  if (panel == nullptr || panel->IsListForm()) return nullptr;
  const std::vector<Object*>& shown = panel->GetSelection();
  return shown.size() == 1 && shown[0] == object ? panel : nullptr;
}

void ClickPanelWidget(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  Frames(2);
}

// The row changed the way the user changes it; false with a message when
// the panel offers no such row or the row takes no input.
testing::AssertionResult EditPhotoRow(AppWin& frame, Object* object, const PhotoKindCase& kind) {
  PropDlg* panel = PhotoObjectPanel(frame, object);
  if (panel == nullptr) return testing::AssertionFailure() << "the object shows no panel";
  switch (kind.editing) {
    case PhotoRowEdit::kTypeNumber: {
      auto* row = dynamic_cast<UIFloat*>(panel->FindControl(kind.row));
      UIFloatEdit* box = row ? row->GetNumberBox() : nullptr;
      if (box == nullptr) return testing::AssertionFailure() << "no number row " << kind.row;
      if (!box->isVisible() || !box->isEnabled())
        return testing::AssertionFailure() << "the number box cannot be reached";
      // A click selects what the box shows; the typed value replaces it and
      // Enter applies it.
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
      box->selectAll();
      QTest::keyClicks(box, QString::fromLatin1(kind.typed));
      QTest::keyClick(box, Qt::Key_Return);
      Frames(2);
      break;
    }
    case PhotoRowEdit::kTickBox: {
      auto* row = dynamic_cast<UICheckbox*>(panel->FindControl(kind.row));
      if (row == nullptr) return testing::AssertionFailure() << "no check box row " << kind.row;
      if (!row->GetBox()->isVisible() || !row->GetBox()->isEnabled())
        return testing::AssertionFailure() << "the check box cannot be reached";
      ClickPanelWidget(row->GetBox());
      break;
    }
    case PhotoRowEdit::kCurveType: {
      auto* shapePanel = dynamic_cast<ShapePropDlg*>(panel);
      UIToggle* editPoints = shapePanel ? shapePanel->GetEditPointsToggle() : nullptr;
      if (editPoints == nullptr) return testing::AssertionFailure() << "no Edit Points toggle";
      ClickPanelWidget(editPoints);
      if (!GetScene()->IsSubObjectMode())
        return testing::AssertionFailure() << "Edit Points edits no points";
      if (!Trigger(frame, kPhotoSelectAll))
        return testing::AssertionFailure() << "no live Select All while points are edited";
      shapePanel = dynamic_cast<ShapePropDlg*>(PhotoObjectPanel(frame, object));
      UICurveType* row = shapePanel ? shapePanel->GetCurveTypeRow() : nullptr;
      const int index = QString::fromLatin1(kind.typed).toInt();
      if (row == nullptr || index >= row->GetToggleCount())
        return testing::AssertionFailure() << "no curve type row over the selected points";
      if (!row->GetToggle(index)->isVisible() || !row->GetToggle(index)->isEnabled())
        return testing::AssertionFailure() << "the curve type cannot be pressed";
      ClickPanelWidget(row->GetToggle(index));
      // Edit Points again: back to the whole object.
      shapePanel = dynamic_cast<ShapePropDlg*>(PhotoObjectPanel(frame, object));
      if (shapePanel == nullptr || shapePanel->GetEditPointsToggle() == nullptr)
        return testing::AssertionFailure() << "the panel went away while points were edited";
      ClickPanelWidget(shapePanel->GetEditPointsToggle());
      if (GetScene()->IsSubObjectMode())
        return testing::AssertionFailure() << "Edit Points does not end the point editing";
      break;
    }
  }
  return testing::AssertionSuccess();
}

// What the panel's row shows, or "(no row)".
std::string PhotoRowText(AppWin& frame, Object* object, int row) {
  PropDlg* panel = PhotoObjectPanel(frame, object);
  UIControl* control = panel ? panel->FindControl(row) : nullptr;
  return control ? control->GetValueText().toStdString() : "(no row)";
}

void DrivePhotoKind(const PhotoKindCase& kind, const QString& path, bool& done) {
  AppWin& frame = *AppWin::Get();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ChooseYardPhotograph(frame);
  if (testing::Test::HasFatalFailure()) return;

  // ---- Added through the Add menu.
  ASSERT_TRUE(Trigger(frame, kind.command)) << "no live Add menu item";
  int answered = 0;
  if (kind.classId == kClassPhotoText) AnswerPhotoTextQuestion(answered);
  PlacePhotoObject(kind);
  std::vector<Object*> objects = PhotoObjectsOfClass(kind.classId);
  ASSERT_EQ(objects.size(), 1u) << "the tool added no object";
  Object* object = objects[0];
  if (kind.classId == kClassPhotoText) {
    EXPECT_EQ(answered, 1) << "no text question";
    EXPECT_EQ(static_cast<PhotoText*>(object)->GetText(), QString::fromLatin1(kPhotoTextTyped));
  }
  EXPECT_TRUE(object->IsSelected());
  PropDlg* panel = PhotoObjectPanel(frame, object);
  ASSERT_NE(panel, nullptr) << "the new object shows no panel";
  EXPECT_EQ(panel->GetClassId(), kind.classId);
  if (kind.isOwnPanel != nullptr) EXPECT_TRUE(kind.isOwnPanel(panel)) << "not the kind's panel";

  // ---- The panel's row changed.
  const QStringList added = SavedLines(*object);
  const std::string shownBefore = PhotoRowText(frame, object, kind.row);
  ASSERT_FALSE(HasPhotoKeyLine(added, kind.key)) << "the object has the value already";
  ASSERT_TRUE(EditPhotoRow(frame, object, kind));
  const QStringList edited = SavedLines(*object);
  EXPECT_TRUE(HasPhotoKeyLine(edited, kind.key))
      << "the object did not take the value:\n" << PhotoKeys(edited);
  const std::string shownAfter = PhotoRowText(frame, object, kind.row);
  EXPECT_NE(shownAfter, shownBefore) << "the panel does not show the change";

  // ---- Undo and Redo: the object's keys and the panel follow.
  ASSERT_TRUE(Trigger(frame, kPhotoUndo)) << "no live Undo";
  EXPECT_EQ(PhotoKeys(SavedLines(*object)), PhotoKeys(added)) << "Undo did not take it back";
  EXPECT_EQ(PhotoRowText(frame, object, kind.row), shownBefore);
  ASSERT_TRUE(Trigger(frame, kPhotoRedo)) << "no live Redo";
  EXPECT_EQ(PhotoKeys(SavedLines(*object)), PhotoKeys(edited)) << "Redo did not make it again";
  EXPECT_EQ(PhotoRowText(frame, object, kind.row), shownAfter);

  // ---- Saved and opened again: the same keys.
  const std::string saved = PhotoKeys(WithoutControlRefs(SavedLines(*object)));
  ASSERT_TRUE(SaveAndReopen(*App::Get(), path));
  ASSERT_TRUE(Frames(3));
  objects = PhotoObjectsOfClass(kind.classId);
  ASSERT_EQ(objects.size(), 1u) << "the reopened design lost the object";
  EXPECT_EQ(PhotoKeys(WithoutControlRefs(SavedLines(*objects[0]))), saved);
  done = true;
}

class PhotoObjectInTheProgram : public testing::TestWithParam<PhotoKindCase> {};

TEST_P(PhotoObjectInTheProgram, AddEditUndoRedoSaveAndReopen) {
  const PhotoKindCase& kind = GetParam();
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString path = home.path() + QStringLiteral("/yard.hzq");
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      DrivePhotoKind(kind, path, done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(PhotoObjects, PhotoObjectInTheProgram, testing::ValuesIn(kPhotoKinds),
                         [](const testing::TestParamInfo<PhotoKindCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

