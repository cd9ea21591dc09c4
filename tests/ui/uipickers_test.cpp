// The picker rows: which row each record type gets, the colour row's
// value and dialog, the names the library pickers report, their clicks,
// the model-or-picture row's switching, the symbol row's options button,
// the model options reaching the panel, and a material chosen in a box's
// panel becoming one undo step.
#include "ui/uipickers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "core/boxobj.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "fakepickerdialogs.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/checkbox.h"
#include "ui/previewwnd.h"
#include "ui/propdlg.h"
#include "ui/statics.h"
#include "ui/uibuttons.h"
#include "ui/uicontrol.h"
#include "ui/uimetrics.h"

namespace {

// The defaulted comparison covers id, text and final together, so a test can compare the whole
// list of reports and catch a surplus one as well as a wrong one.
struct Report {
  int32_t id;
  QString text;
  bool final;
  bool operator==(const Report&) const = default;
};

class Recorder : public QWidget, public UIControl {
 public:
  Recorder() : UIControl(nullptr, 1) { resize(400, 300); }
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  void OnControl(int32_t id, const QString& text, bool final) override {
    reports.push_back({id, text, final});
  }
  std::vector<Report> reports;
};

// A press of the button on the widget's middle, as the preview hands it on.
void PressMiddle(QWidget* widget, Qt::MouseButton button) {
  // A press without a release is enough for the previews and the swatch to act. It is delivered
  // directly, so a dialog's answer and the report that follows are there when this function
  // returns.
  const QPoint at = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                    button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

// The id 40, the folder, the category and the 7 are fixed here, and the browser tests expect to
// find them again in the request. A param of 0 means the row has no options command.
PropRecord Picker(int type, const QString& value, int32_t param = 0) {
  return PropRecord::InitPicker(40, value, type, QStringLiteral("Look"),
                                QStringLiteral("data\\pics"), QStringLiteral("walls"), 7, param);
}

// The height of 1000 is merely room: the library rows take their height from their preview and do
// not fill the rectangle.
const UIRect kRow{0, 0, 300, 1000};

class PickerTest : public testing::Test {
 protected:
  // The members go in reverse order: first the parent with what it still holds, then the dialogs,
  // then the application.
  FakeApp app;
  FakePickerDialogs dialogs;
  Recorder parent;
};

TEST_F(PickerTest, FactoryBuildsTheRowOfEachPickerTypeAndNothingForOthers) {
  struct Case {
    int type;
    QString value;
    bool (*isRight)(UIControl*);
  };
  // The lambdas capture nothing, so they fit a plain function pointer. Each asks by dynamic_cast
  // for the exact row class, since the factory returns just the base type.
  const std::vector<Case> cases = {
      {kUIColor, QStringLiteral("4294901760"),
       [](UIControl* c) { return dynamic_cast<UIColor*>(c) != nullptr; }},
      {kUITexture, QStringLiteral("data\\pics\\a.jpg"),
       [](UIControl* c) { return dynamic_cast<UITexture*>(c) != nullptr; }},
      {kUIModel, QStringLiteral("data\\models\\chair.qvm"),
       [](UIControl* c) { return dynamic_cast<UIModel*>(c) != nullptr; }},
      {kUIModelPicture, QStringLiteral("data\\models\\chair.qvm"),
       [](UIControl* c) { return dynamic_cast<UIModelPicture*>(c) != nullptr; }},
      {kUIStyle, QStringLiteral("data\\styles\\a.sty"),
       [](UIControl* c) { return dynamic_cast<UIStyle*>(c) != nullptr; }},
      {kUISymbol, QStringLiteral("data\\symbols\\tree.sym"),
       [](UIControl* c) { return dynamic_cast<UISymbol*>(c) != nullptr; }},
      {kUILineStyle, QStringLiteral("1,0.1000,1,4278190080"),
       [](UIControl* c) { return dynamic_cast<UILineStyle*>(c) != nullptr; }},
      {kUICamera, QString(), [](UIControl* c) { return dynamic_cast<UICamera*>(c) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The row is owned here although its widget is a child of the parent. It is destroyed at the
    // end of each pass, which takes it off the parent before the next row is made.
    std::unique_ptr<UIControl> control(CreatePickerControl(&parent, Picker(c.type, c.value), kRow));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(c.isRight(control.get()));
    EXPECT_EQ(control->GetId(), 40);
    EXPECT_EQ(control->GetWnd()->parentWidget(), &parent);
    // The line style's value arrives with the panel's first update.
    if (c.type != kUILineStyle) EXPECT_EQ(control->GetValueText(), c.value);
  }
  // For a type that is no picker the factory returns null and raises no fatal error, so a caller
  // has to be ready for null.
  for (int type :
       {kUITitle, kUIFloat, kUIButton, kUICheckbox, kUIText, kUIDivider, kUICornerType}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(CreatePickerControl(&parent, Picker(type, QString()), kRow), nullptr);
  }
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

// ---- UIColor.

TEST_F(PickerTest, ColourRowShowsItsValueAndReportsTheDialogsChoice) {
  // 0xFFFF0000 is opaque red, 4294901760 as a decimal number. The swatch is compared in its lower
  // 24 bits alone, so its alpha does not matter here.
  UIColor row(&parent, 9, kRow, 0xFFFF0000u, QStringLiteral("Color"));
  EXPECT_EQ(row.GetSwatch()->GetColor() & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(row.GetValueText(), QStringLiteral("4294901760"));
  parent.reports.clear();

  // Cancelled: nothing. The dialog starts from the current colour.
  row.PickColour();
  EXPECT_EQ(dialogs.colourRequests, std::vector<uint32_t>{0xFFFF0000u});
  EXPECT_TRUE(parent.reports.empty());

  // Pure blue: alpha 255 and blue 255, as a decimal text.
  dialogs.colour = 0x000000FFu;
  // The dialog hands back 0x000000FF with an alpha of 0. The row sets the top byte before it
  // reports: 0xFF000000 is 4278190080, plus 255 gives 4278190335.
  PressMiddle(row.GetSwatch(), Qt::LeftButton);
  ASSERT_EQ(parent.reports.size(), 1u);
  EXPECT_EQ(parent.reports[0], (Report{9, QStringLiteral("4278190335"), true}));
  EXPECT_EQ(row.GetSwatch()->GetColor() & 0xFFFFFFu, 0x0000FFu);

  // A disabled row opens nothing.
  row.Enable(false);
  row.PickColour();
  // Two requests in all: the cancelled one and the chosen one. The call on the disabled row has
  // added none.
  EXPECT_EQ(dialogs.colourRequests.size(), 2u);

  // Values written by the panel are not reported.
  parent.reports.clear();
  // 4278255360 is 0xFF00FF00, opaque green. The swatch follows a written value just as it follows
  // the dialog.
  row.SetValueText(QStringLiteral("4278255360"), true, false);
  EXPECT_EQ(row.GetSwatch()->GetColor() & 0xFFFFFFu, 0x00FF00u);
  EXPECT_TRUE(parent.reports.empty());
}

// ---- The library pickers.

TEST_F(PickerTest, LibraryPickersReportTheNameTheirPreviewResolves) {
  // A full path with forward slashes. The picker is expected to turn it into the stored form,
  // relative to the program folder and with backslashes.
  const QString real = app.ProgramFolder() + QStringLiteral("data/pics/bark.jpg");
  struct Case {
    const char* name;
    int type;
    QString value;
    QString reported;
  };
  const std::vector<Case> cases = {
      {"texture by its real path", kUITexture, real, QStringLiteral("data\\pics\\bark.jpg")},
      {"texture in stored form", kUITexture, QStringLiteral("data\\pics\\bark.jpg"),
       QStringLiteral("data\\pics\\bark.jpg")},
      {"no texture", kUITexture, QString(), QString()},
      {"model", kUIModel, QStringLiteral("data\\models\\chair.qvm"),
       QStringLiteral("data\\models\\chair.qvm")},
      {"style", kUIStyle, QStringLiteral("data\\styles\\a.sty"),
       QStringLiteral("data\\styles\\a.sty")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.reports.clear();
    std::unique_ptr<UIControl> control(CreatePickerControl(&parent, Picker(c.type, c.value), kRow));
    // Unlike the check boxes and lists, a library picker reports once while it is being built,
    // also when it has no value. A test interested in later reports has to clear the list first.
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0], (Report{40, c.reported, true}));
    EXPECT_EQ(control->GetValueText(), c.reported);

    // A new value from the panel: shown, not reported.
    parent.reports.clear();
    // The text is kept as written. The model and style rows take this picture name too, so no
    // check of the file kind stands in the way.
    control->SetValueText(QStringLiteral("data\\pics\\other.jpg"), true, false);
    EXPECT_TRUE(parent.reports.empty());
    EXPECT_EQ(control->GetValueText(), QStringLiteral("data\\pics\\other.jpg"));
  }
}

TEST_F(PickerTest, LibraryRowsAreLaidOutByTheirPreviewsFrame) {
  UITexture row(&parent, 40, kRow, QString(), QStringLiteral("Look"), QString(), QString(), 0, 0);
  PreviewWindow* preview = row.GetPreview();
  const QSize frame = preview->GetFrameSize();
  EXPECT_EQ(row.height(), frame.height());
  EXPECT_EQ(row.width(), kRow.Width());
  EXPECT_EQ(preview->geometry().size(), frame);
  EXPECT_GT(preview->x(), 0);
  // The options button just right of the preview, centred on it.
  const QRect options = row.GetOptions()->geometry();
  // QRect's right() is the last pixel inside the rectangle. Adding 1 gives the first pixel beyond
  // it, and the other 2 are the gap.
  EXPECT_EQ(options.left(), preview->geometry().right() + 1 + 2);
  // Centres are whole pixels, so an odd difference in height can put the two one pixel apart.
  EXPECT_NEAR(options.center().y(), preview->geometry().center().y(), 1);
}

TEST_F(PickerTest, ClickOnTheTexturePreviewChangesTheMaterialWhileTheOptionsAreEnabled) {
  UITexture row(&parent, 40, kRow, QStringLiteral("data\\pics\\bark.jpg"), QStringLiteral("Look"),
                QStringLiteral("data\\pics"), QStringLiteral("walls"), 7, 0);
  parent.reports.clear();

  // This is the dialog's answer, and it has to be set before the press because the press runs the
  // whole choice. With no answer set the dialog counts as cancelled.
  dialogs.item = QStringLiteral("data\\pics\\stone.jpg");
  PressMiddle(row.GetPreview(), Qt::LeftButton);
  ASSERT_EQ(dialogs.browseRequests.size(), 1u);
  EXPECT_EQ(dialogs.browseRequests[0].current, QStringLiteral("data\\pics\\bark.jpg"));
  EXPECT_EQ(parent.reports,
            (std::vector<Report>{{40, QStringLiteral("data\\pics\\stone.jpg"), true}}));
  EXPECT_EQ(row.GetValueText(), QStringLiteral("data\\pics\\stone.jpg"));

  // A colour opens the colour dialog instead.
  row.SetMaterialText(FormatColorTextureKey(0xFF00FF00u));
  // The stored material is now a colour key, and the row decides by that which dialog to open. The
  // dialog starts from the colour read back out of the key. No answer is set, so it is cancelled.
  PressMiddle(row.GetPreview(), Qt::LeftButton);
  EXPECT_EQ(dialogs.colourRequests, std::vector<uint32_t>{0xFF00FF00u});

  // Options disabled: the click opens nothing.
  row.GetOptions()->Enable(false);
  PressMiddle(row.GetPreview(), Qt::LeftButton);
  // One browse and one colour request so far. The state of the options button decides about the
  // preview's click too, although the preview itself is still enabled.
  EXPECT_EQ(dialogs.RequestCount(), 2);
}

TEST_F(PickerTest, ModelAndStyleClicksOpenTheBrowserOnTheirKind) {
  struct Case {
    int type;
    int kind;
  };
  for (const Case& c :
       {Case{kUIModel, UIModel::kBrowseKind}, Case{kUIStyle, UIStyle::kBrowseKind}}) {
    SCOPED_TRACE(c.type);
    // The dialogs made last receive the requests while they live. A new set for each pass starts
    // with no request and no answer, so the first press is a cancelled one.
    FakePickerDialogs browser;
    // The style row gets a model's file name on purpose: the kind the browser opens on comes from
    // the row, not from the value.
    std::unique_ptr<UIControl> control(
        CreatePickerControl(&parent, Picker(c.type, QStringLiteral("data\\x\\old.qvm")), kRow));
    auto* picker = dynamic_cast<UILibraryPicker*>(control.get());
    ASSERT_NE(picker, nullptr);
    parent.reports.clear();
    // Cancelled: nothing changes.
    PressMiddle(picker->GetPreview(), Qt::LeftButton);
    ASSERT_EQ(browser.browseRequests.size(), 1u);
    const LibraryBrowseRequest& request = browser.browseRequests[0];
    EXPECT_EQ(request.kinds, std::vector<int>{c.kind});
    EXPECT_EQ(request.current, QStringLiteral("data\\x\\old.qvm"));
    EXPECT_EQ(request.folders, QStringList{QStringLiteral("data\\pics")});
    EXPECT_EQ(request.category, QStringLiteral("walls"));
    EXPECT_EQ(request.context, 7);
    EXPECT_TRUE(parent.reports.empty());

    browser.item = QStringLiteral("data\\x\\new.qvm");
    PressMiddle(picker->GetPreview(), Qt::LeftButton);
    EXPECT_EQ(parent.reports,
              (std::vector<Report>{{40, QStringLiteral("data\\x\\new.qvm"), true}}));
  }
}

// A panel that notes the buttons its controls press.
class NotingPanel : public PropDlg {
 public:
  // OnButton does not call the base class, so a press is noted here and has no further effect in
  // the panel.
  NotingPanel() : PropDlg(nullptr, 0) {}
  void OnButton(int32_t id) override { buttons.push_back(id); }
  std::vector<int32_t> buttons;
};

// The parameter is the button id the row sends to its panel. With 8412 the panel sees exactly that
// id. With 0 there is no command to send, and the options button offers no materials.
TEST_F(PickerTest, ModelOptionsCommandReachesThePanelOnlyWithAParameter) {
  for (int32_t param : {0, 8412}) {
    SCOPED_TRACE(param);
    NotingPanel panel;
    UIModel row(&panel, 40, kRow, QStringLiteral("data\\models\\chair.qvm"), QString(), QString(),
                QString(), 0, param);
    EXPECT_EQ(row.GetOptions()->AllowsMaterials(), param != 0);
    row.OnOptionsCommand();
    // Both branches name the vector type in full, because a conditional expression cannot take a
    // bare pair of braces.
    EXPECT_EQ(panel.buttons, param ? std::vector<int32_t>{param} : std::vector<int32_t>{});
    // The panels take the options away while the selection's models differ.
    row.EnableOptions(false);
    EXPECT_FALSE(row.GetOptions()->IsEnabled());
    row.EnableOptions(true);
    EXPECT_TRUE(row.GetOptions()->IsEnabled());
  }
}

// The row, the preview and the options button are asked one by one, so a part left enabled in a
// disabled row would be found.
TEST_F(PickerTest, EnablingARowTakesItsPartsAlong) {
  UITexture row(&parent, 40, kRow, QString(), QStringLiteral("Look"), QString(), QString(), 0, 0);
  EXPECT_TRUE(row.IsEnabled());
  row.Enable(false);
  EXPECT_FALSE(row.IsEnabled());
  EXPECT_FALSE(row.GetPreview()->isEnabled());
  EXPECT_FALSE(row.GetOptions()->IsEnabled());
  row.Enable(true);
  EXPECT_TRUE(row.IsEnabled());
  EXPECT_TRUE(row.GetOptions()->IsEnabled());
}

// ---- UIModelPicture.

TEST_F(PickerTest, ModelOrPictureRowShowsThePickerThatFitsTheValue) {
  const QString model = QStringLiteral("data\\models\\chair.qvm");
  const QString picture = QStringLiteral("data\\pics\\sign.bmp");
  UIModelPicture row(&parent, 40, kRow, picture, QStringLiteral("Look"), QString(), QString(), 0,
                     5);
  // The row holds two pickers and shows one of them. The value's file type decides which, and here
  // ".bmp" selects the picture picker. Height and value kind follow the picker shown.
  EXPECT_EQ(row.GetActivePicker(), row.GetPicturePicker());
  EXPECT_FALSE(row.GetPicturePicker()->isHidden());
  EXPECT_TRUE(row.GetModelPicker()->isHidden());
  EXPECT_EQ(row.GetValueKind(), 0);
  EXPECT_EQ(row.height(), row.GetPicturePicker()->height());
  // The picture picker offers pictures only.
  EXPECT_EQ(row.GetPicturePicker()->GetOptions()->GetMode(), TextureOptionsButton::kPictureOnly);

  struct Case {
    const char* name;
    QString value;
    bool picturePicker;
  };
  // The order makes the row switch in both directions. ".JPG" counts as a picture in capitals too,
  // and an empty value, which has no file type, falls to the model picker.
  const std::vector<Case> cases = {
      {"to a model", model, false},
      {"back to a picture", picture, true},
      {"a jpeg", QStringLiteral("data\\pics\\a.JPG"), true},
      {"nothing shows the model picker", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.reports.clear();
    row.SetValueText(c.value, true, true);
    // The two pickers have different classes, so one branch is cast to their common base to give
    // the expression a type.
    UILibraryPicker* shown = c.picturePicker ? static_cast<UILibraryPicker*>(row.GetPicturePicker())
                                             : row.GetModelPicker();
    UILibraryPicker* other = c.picturePicker ? static_cast<UILibraryPicker*>(row.GetModelPicker())
                                             : row.GetPicturePicker();
    EXPECT_EQ(row.GetActivePicker(), shown);
    // Switched at once, not at the next layout.
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(other->isHidden());
    // Hiding is not enough: the picker out of view is disabled as well.
    EXPECT_FALSE(other->IsEnabled());
    // Exactly one report may arrive, although the value passes through an inner picker which has a
    // report of its own to make.
    EXPECT_EQ(parent.reports, (std::vector<Report>{{40, c.value, true}}));
    EXPECT_EQ(row.GetValueText(), c.value);
  }

  // A choice in the picture picker switches too and goes on to the parent.
  row.SetValueText(model, true, false);
  // Called the way the inner picker calls it, with the row as the parent that receives the choice.
  // The row was silently set to a model just before, so the switch back to the picture picker is
  // due to this call.
  row.OnControl(40, picture, true);
  EXPECT_EQ(row.GetActivePicker(), row.GetPicturePicker());
  EXPECT_EQ(parent.reports.back(), (Report{40, picture, true}));
}

// ---- UISymbol.

TEST_F(PickerTest, SymbolRowOffersMaterialOptionsForPicturesOnly) {
  UISymbol row(&parent, 40, kRow, QStringLiteral("data\\symbols\\tree.sym"), QStringLiteral("Sym"),
               QString(), QString(), 0);
  TextureOptionsButton* options = row.GetOptions();
  // This mode is the symbol row's own. The picture picker of the row above uses kPictureOnly.
  EXPECT_EQ(options->GetMode(), TextureOptionsButton::kSymbolPicture);
  struct Case {
    const char* name;
    QString value;
    bool offered;
  };
  // The ending decides, in capitals as well: a ".sym" file and an empty value hide the button, a
  // picture brings it back. The cases alternate so that both directions are covered.
  const std::vector<Case> cases = {
      {"symbol file", QStringLiteral("data\\symbols\\tree.sym"), false},
      {"picture", QStringLiteral("data\\symbols\\tree.png"), true},
      {"nothing", QString(), false},
      {"symbol file in capitals", QStringLiteral("data\\symbols\\BUSH.SYM"), false},
      {"picture again", QStringLiteral("data\\symbols\\bush.jpg"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row.SetValueText(c.value, true, false);
    EXPECT_EQ(options->IsEnabled(), c.offered);
    EXPECT_EQ(options->isHidden(), !c.offered);
  }
  // A click on the preview changes the symbol also while the button is
  // hidden; the browser also lists symbols.
  row.SetValueText(QStringLiteral("data\\symbols\\tree.sym"), true, false);
  dialogs.item = QStringLiteral("data\\symbols\\bush.sym");
  PressMiddle(row.GetPreview(), Qt::LeftButton);
  ASSERT_EQ(dialogs.browseRequests.size(), 1u);
  // Two kinds in one request, 0 for pictures and 12 for symbols. The texture row refuses the click
  // while its options are disabled, but this row must not, or a symbol could no longer be
  // replaced.
  EXPECT_EQ(dialogs.browseRequests[0].kinds, (std::vector<int>{0, 12}));
  EXPECT_EQ(row.GetValueText(), QStringLiteral("data\\symbols\\bush.sym"));
}

// ---- UICamera.

TEST_F(PickerTest, CameraRowShowsFiveNumbersAndNothingElseAndNeverReports) {
  const UiMetrics& m = GetUiMetrics();
  UICamera row(&parent, 40, UIRect{0, 0, 40, 1000});
  // Never narrower than 64 pixels; a 4:3 view below the label.
  EXPECT_EQ(row.width(), 64);
  // The height is worked out in whole numbers: 64 * 1000 / 1333 is 48, so the view is 64 by 48
  // pixels.
  EXPECT_EQ(row.GetView()->geometry(), QRect(0, m.DialogY(10), 64, 64 * 1000 / 1333));
  EXPECT_EQ(row.height(), m.DialogY(10) + 64 * 1000 / 1333);
  EXPECT_EQ(row.GetLabel()->GetText(), QStringLiteral("Camera view:"));
  struct Case {
    const char* text;
    bool shown;
  };
  // The view needs exactly five usable numbers. The empty text follows a good one, so the old
  // camera has to go and may not stay on show. "nan" can be read as a number and is refused all
  // the same.
  const std::vector<Case> cases = {
      {"10.5,60,-20.25,0.5,1.25", true},
      {"", false},
      {"1,2,3,4", false},
      {"1,2,3,4,5", true},
      {"1,2,x,4,5", false},
      {"1,2,3,4,nan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A report is asked for with every value, which gives the check for an empty report list below
    // its weight.
    row.SetValueText(QString::fromUtf8(c.text), true, true);
    EXPECT_EQ(row.GetView()->HasCamera(), c.shown);
  }
  EXPECT_TRUE(parent.reports.empty());
  row.SetLabel(QStringLiteral("View from selected viewpoint:"));
  EXPECT_EQ(row.GetLabel()->GetText(), QStringLiteral("View from selected viewpoint:"));
}

// ---- UILineStyle.

TEST_F(PickerTest, LineStyleRowOpensTheDialogOnItsValueAndReportsTheResult) {
  UILineStyle row(&parent, 40, kRow, 0, 120, true, QStringLiteral("Line Style..."));
  // The fields are type, width, corner and colour, separated by commas. The request below must
  // hold them as numbers again, with 4278255360 as 0xFF00FF00.
  row.SetValueText(QStringLiteral("3,2.5000,0,4278255360"), true, false);
  // Without a panel: the row's own value.
  row.OnButton(UILineStyle::kButtonId + 1);
  // The row reacts to its own button's id alone; a neighbouring id opens nothing.
  EXPECT_EQ(dialogs.RequestCount(), 0);
  row.OnButton(UILineStyle::kButtonId);
  ASSERT_EQ(dialogs.lineStyleRequests.size(), 1u);
  const ViewMaterial::LineStyle& start = dialogs.lineStyleRequests[0].first;
  EXPECT_EQ(start.type, 3);
  EXPECT_FLOAT_EQ(start.width, 2.5f);
  EXPECT_EQ(start.corner, 0);
  EXPECT_EQ(start.colour, 0xFF00FF00u);
  EXPECT_TRUE(dialogs.lineStyleRequests[0].second);
  // No answer was set for this first dialog, so it ends as cancelled and the value is not
  // reported.
  EXPECT_TRUE(parent.reports.empty());

  ViewMaterial::LineStyle chosen;
  chosen.type = 2;
  chosen.width = 1.25f;
  chosen.corner = 2;
  chosen.colour = 0xFF0000FFu;
  dialogs.lineStyle = chosen;
  // This time the way starts at the button itself, so its link to the row is tested along with the
  // dialog.
  row.GetButton()->OnClicked();
  // The width is written with four decimals, 1.25 as "1.2500", and the colour 0xFF0000FF as the
  // decimal 4278190335.
  EXPECT_EQ(parent.reports,
            (std::vector<Report>{{40, QStringLiteral("2,1.2500,2,4278190335"), true}}));
}

TEST_F(PickerTest, LineStyleInALaterColumnSharesTheRowBefore) {
  const UiMetrics& m = GetUiMetrics();
  UILineStyle later(&parent, 40, UIRect{6, 10, 206, 1000}, 100, 90, false, QString());
  int dx = 0, dy = 0;
  later.GetLayoutOffset(dx, dy);
  EXPECT_EQ(later.geometry(), QRect(106, 10, 90, later.height()));
  EXPECT_EQ(dx, 100);
  // The layout has to go back up by the gap and the row's own height to place this row beside the
  // one before. The left edge is 6 + 100 = 106, and 100 is also handed back as dx.
  EXPECT_EQ(dy, -m.DialogY(2) - later.height());
  UILineStyle first(&parent, 41, UIRect{6, 10, 206, 1000}, 0, 90, false, QString());
  // dx and dy still hold the results for the later column, so the zeros below prove that a row in
  // the first column writes both.
  first.GetLayoutOffset(dx, dy);
  EXPECT_EQ(first.x(), 6);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

// ---- The stand-in library browser's listing.

TEST_F(PickerTest, LibraryListingHoldsTheItemsOfTheKindsInTheFoldersOnce) {
  // The files are picked to be left out as well as found: readme.txt is of no listed kind, and
  // sub/deep.jpg lies one folder deeper than the listing looks.
  LibraryFiles files(
      app.ProgramFolder(),
      {"data/pics/b.jpg", "data/pics/A.png", "data/pics/readme.txt", "data/pics/sub/deep.jpg",
       "data/signs/stop.bmp", "data/models/chair.qvm", "data/symbols/tree.sym"});
  ASSERT_TRUE(files.created);
  struct Case {
    const char* name;
    std::vector<int> kinds;
    QStringList folders;
    QStringList items;
  };
  // Kind 0 stands for pictures, 2 for models and 12 for symbols. The result is sorted as a whole,
  // so pics comes before signs although signs was asked for first, and a folder named twice adds
  // its items once. A folder that leads out of the data gives an empty list.
  const std::vector<Case> cases = {
      {"pictures of one folder, sorted without regard to case",
       {0},
       {QStringLiteral("data\\pics")},
       {QStringLiteral("data\\pics\\A.png"), QStringLiteral("data\\pics\\b.jpg")}},
      {"two folders, the same one twice",
       {0},
       {QStringLiteral("data\\signs"), QStringLiteral("data\\pics"), QStringLiteral("data\\pics")},
       {QStringLiteral("data\\pics\\A.png"), QStringLiteral("data\\pics\\b.jpg"),
        QStringLiteral("data\\signs\\stop.bmp")}},
      {"pictures and symbols",
       {0, 12},
       {QStringLiteral("data\\symbols")},
       {QStringLiteral("data\\symbols\\tree.sym")}},
      {"models",
       {2},
       {QStringLiteral("data\\models")},
       {QStringLiteral("data\\models\\chair.qvm")}},
      {"a folder outside the data", {0}, {QStringLiteral("..\\..")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryBrowseRequest request;
    request.kinds = c.kinds;
    request.folders = c.folders;
    EXPECT_EQ(ListLibraryItems(request), c.items);
  }
}

// ---- In a panel.

// An object with one line style.
class LineProbe : public AnyObj {
 public:
  static constexpr int kStyleId = 30;
  LineProbe(int id, uint32_t serial, int classId) : AnyObj(id, serial, classId) {}
  void GetProps(PropRecordList& list) override {
    list.Add(PropRecord(kStyleId, style, kUILineStyle, QStringLiteral("1"), QString()));
  }
  // Another id empties the text instead of leaving the caller's old one in it.
  void GetProp(int propertyId, QString& out, BlobList* = nullptr) const override {
    out = propertyId == kStyleId ? style : QString();
  }
  void SetProp(int propertyId, const QString& text, const BlobList* = nullptr) override {
    if (propertyId == kStyleId) style = text;
  }
  QString style;
};

class PanelPickerTest : public testing::Test {
 protected:
  // The table is made on the registry, and the creators are registered before the first object is
  // created. The table becomes the current one before that too. What was current before is kept
  // for the destructor.
  PanelPickerTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorBoxObj());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
  }
  // The order matters: the panel goes while the objects it shows still exist, and the history
  // drops its steps before the objects behind them are destroyed. The table stays current until
  // DestroyAll is done, and then the old one returns.
  ~PanelPickerTest() override {
    panel.reset();
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  FakeApp app;
  FakePickerDialogs dialogs;
  // Has to stand before the table, which takes it in its constructor and is destroyed before it.
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  std::unique_ptr<PropDlg> panel;
  // Creates the probe under the class id of a line. It is registered only in the test that needs
  // it.
  ClassIdCreator<LineProbe> lineCreator{kClassCadLine};

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

TEST_F(PanelPickerTest, LineStyleDialogStartsFromTheSelectionsCommonStyle) {
  registry.Register(&lineCreator);
  struct Case {
    const char* name;
    std::vector<const char*> styles;
    int type;
    float width;
    int corner;
    uint32_t colour;
  };
  // A field the objects do not share starts as "no choice": -1 for type, width and corner, and 0
  // for the colour. The others keep their common value. Widths of 1.500001 and 1.5 count as equal,
  // and the first object's width is used.
  const std::vector<Case> cases = {
      {"only the colours differ",
       {"2,1.5,1,4278190335", "2,1.5,1,4294901760", "2,1.5,1,4278255360"},
       2,
       1.5f,
       1,
       0u},
      {"types differ", {"2,1.5,1,4278190335", "3,1.5,1,4278190335"}, -1, 1.5f, 1, 0xFF0000FFu},
      {"corners differ", {"2,1.5,0,4278190335", "2,1.5,2,4278190335"}, 2, 1.5f, -1, 0xFF0000FFu},
      {"widths differ", {"2,1.5,1,4278190335", "2,2,1,4278190335"}, 2, -1.0f, 1, 0xFF0000FFu},
      {"widths within the tolerance",
       {"2,1.500001,1,4278190335", "2,1.5,1,4278190335"},
       2,
       1.500001f,
       1,
       0xFF0000FFu},
      {"one object", {"4,3,2,4278190335"}, 4, 3.0f, 2, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New dialogs for each case, so the single request expected below belongs to this selection.
    FakePickerDialogs noted;
    std::vector<Object*> selection;
    // The probes of earlier cases remain in the table until the fixture ends. What the dialog
    // starts from depends on this list alone.
    for (const char* style : c.styles) {
      auto* probe = static_cast<LineProbe*>(table.CreateControl(lineCreator.GetClassId()));
      probe->style = QString::fromUtf8(style);
      selection.push_back(probe);
    }
    panel.reset(PropDlg::PropDlgForSelection(selection));
    ASSERT_TRUE(panel->Create(nullptr));
    const PropRecord* record = panel->GetRecordList()->Get(LineProbe::kStyleId);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<UIControl> row(
        CreatePickerControl(panel.get(), *record, panel->GetInnerRect()));
    // No answer is set for the dialog, so it closes as cancelled and the probes keep their styles.
    // The test looks at its starting values only.
    row->OnButton(UILineStyle::kButtonId);
    ASSERT_EQ(noted.lineStyleRequests.size(), 1u);
    const ViewMaterial::LineStyle& start = noted.lineStyleRequests[0].first;
    EXPECT_EQ(start.type, c.type);
    EXPECT_FLOAT_EQ(start.width, c.width);
    EXPECT_EQ(start.corner, c.corner);
    EXPECT_EQ(start.colour, c.colour);
    // The row goes before the panel. A panel destroyed first would delete its child widgets, and
    // the pointer held here would then delete the row a second time.
    row.reset();
    panel.reset();
  }
}

TEST_F(PanelPickerTest, MaterialChosenInABoxPanelIsOneUndoStep) {
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  ASSERT_NE(box, nullptr);
  panel.reset(PropDlg::PropDlgForSelection({box}));
  ASSERT_TRUE(panel->Create(nullptr));
  const PropRecord* texture = nullptr;
  // The loop does not stop at a match, so the last texture record of the panel is the one used.
  // The pointer leads into the panel's own list and is valid only while that list is unchanged.
  for (const PropRecord& record : panel->GetRecordList()->Records())
    if (record.type == kUITexture) texture = &record;
  ASSERT_NE(texture, nullptr);
  QString before;
  box->GetProp(texture->id, before);

  // Building the row already reports its material to the panel, as the library pickers do. The
  // panel must see that the box has this value and leave the history empty.
  std::unique_ptr<UIControl> row(CreatePickerControl(panel.get(), *texture, panel->GetInnerRect()));
  auto* picker = dynamic_cast<UITexture*>(row.get());
  ASSERT_NE(picker, nullptr);
  // Showing the box's own material changes nothing.
  EXPECT_EQ(history.Count(), 0);

  dialogs.item = QStringLiteral("data\\pics\\granite.jpg");
  PressMiddle(picker->GetPreview(), Qt::LeftButton);
  // The choice travels from the picker to the panel and on to the box, and must leave one step
  // behind, however many calls that takes.
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Property Change"));
  QString after;
  box->GetProp(texture->id, after);
  EXPECT_EQ(after, QStringLiteral("data\\pics\\granite.jpg"));

  // A cancelled choice adds nothing.
  dialogs.item.reset();
  PressMiddle(picker->GetPreview(), Qt::LeftButton);
  // The step counted here is the one from the first choice.
  EXPECT_EQ(history.Count(), 1);

  // Undo must bring back the very text read before the row was built. This also shows that
  // building the row had not altered the box.
  ASSERT_TRUE(history.Undo());
  box->GetProp(texture->id, after);
  EXPECT_EQ(after, before);
  row.reset();
}

}  // namespace
