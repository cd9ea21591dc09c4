// The dialog base: controls addressed by id, the exchange between controls
// and members (and the changes the controls report while it runs), Enter
// and Escape, and the remembered placement with its stored record and its
// clamping to the screens.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QtEndian>
#include <memory>

#include "platform/profile.h"
#include "ui/checkbox.h"
#include "ui/entrydlgs.h"
#include "ui/slider.h"
#include "util/units.h"

namespace {

// A dialog of one control of every kind the exchange knows, with the
// members it fills; a tick of the backup box enables the interval field.
class ExchangeDlg : public BaseDialog {
 public:
  // kFirstRadio stands for three ids, 20 to 22, one for each button of the group, so none of those
  // may be given to another control.
  static constexpr int kBackup = 10, kOwnBox = 11, kMixed = 12, kFirstRadio = 20, kCombo = 30,
                       kSlider = 40, kOwnSlider = 41, kInterval = 50, kLength = 51, kName = 52;

  // Builds the controls and registers each under its id, since the exchange functions and the
  // tests reach them by id alone. The dialog owns them all through Qt's parent chain.
  ExchangeDlg() : BaseDialog(nullptr, 0) {
    auto* layout = new QVBoxLayout(this);
    auto add = [&](int id, QWidget* w) {
      layout->addWidget(w);
      SetItem(id, w);
    };
    add(kBackup, new QCheckBox(QStringLiteral("Enabled"), this));
    auto* own = new Checkbox;
    // Checkbox is constructed without a parent here, so this makes the dialog its owner.
    own->setParent(this);
    add(kOwnBox, own);
    auto* mixed = new QCheckBox(this);
    mixed->setTristate(true);
    add(kMixed, mixed);
    // The buttons get a parent of their own because Qt makes radio buttons with the same parent
    // exclude one another. Their ids run on from kFirstRadio, so the button's index is its id
    // minus kFirstRadio.
    auto* radios = new QWidget(this);
    auto* radioLayout = new QVBoxLayout(radios);
    for (int i = 0; i < 3; ++i) {
      auto* radio = new QRadioButton(radios);
      radioLayout->addWidget(radio);
      SetItem(kFirstRadio + i, radio);
    }
    layout->addWidget(radios);
    auto* combo = new QComboBox(this);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    add(kCombo, combo);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    add(kSlider, slider);
    auto* ownSlider = new Slider;
    // Create gives this slider its parent, rectangle and id itself, so it is registered directly
    // instead of going through add and the layout.
    ownSlider->Create(this, QRect(0, 0, 120, 20), kOwnSlider);
    ownSlider->SetRange(0, 10);
    SetItem(kOwnSlider, ownSlider);
    add(kInterval, new QLineEdit(this));
    add(kLength, new QLineEdit(this));
    add(kName, new QLineEdit(this));
  }

  using BaseDialog::ExchangeOnChange;

  bool backup = false;
  bool ownBox = false;
  int mixed = 1;
  // The index within the group, counted from zero. It starts at -1, which is no button's index.
  int radio = -1;
  int combo = -1;
  int slider = 0;
  int ownSlider = 0;
  // Lies within the allowed 1 to 60. The tests expect this 10 back whenever a typed value is not
  // taken over.
  int interval = 10;
  float length = 0.0f;
  QString name;
  int updates = 0;

 protected:
  // One function serves both directions: dx tells each call whether to fill the control from the
  // member or the member from the control.
  void DoDataExchange(DataExchange& dx) override {
    // Stays ahead of the backup box on purpose. The test on user changes needs the combo box to
    // report its change while the check box is still unwritten.
    ExchangeCombo(dx, kCombo, combo);
    ExchangeCheck(dx, kBackup, backup);
    ExchangeCheck(dx, kOwnBox, ownBox);
    ExchangeCheckState(dx, kMixed, mixed);
    ExchangeRadio(dx, kFirstRadio, radio);
    ExchangeSlider(dx, kSlider, slider);
    ExchangeSlider(dx, kOwnSlider, ownSlider);
    // Typed values outside 1 to 60 are pulled to the nearer end, so 75 becomes 60 and 0 becomes 1.
    ExchangeInt(dx, kInterval, interval, 1, 60);
    // One decimal, limited to 0 through 50: a typed 80 is saved as 50 and -3 as 0.
    EntryFormat format;
    format.kind = ValueKind::Number;
    format.decimals = 1;
    format.clamped = true;
    format.minimum = 0.0f;
    format.maximum = 50.0f;
    ExchangeValue(dx, kLength, format, length);
    ExchangeText(dx, kName, name);
  }
  // Decides by the member, not the check box, so it must run after the members are up to date.
  // That holds after a load as well as after a save.
  void UpdateControls() override {
    ++updates;
    EnableItem(kInterval, backup);
  }
};

// Gives null when the id is unknown or the control is of another class. The tests use the result
// without checking, so the type named must match the one registered.
template <class T>
T* Get(const BaseDialog& dialog, int id) {
  return dialog.Item<T>(id);
}

}  // namespace

TEST(BaseDialogItemsTest, ControlsAreFoundByIdUntilTheyGo) {
  BaseDialog dialog(nullptr, 0);
  auto* edit = new QLineEdit(&dialog);
  auto* label = new QLabel(&dialog);
  auto* button = new QPushButton(&dialog);
  auto* box = new QPlainTextEdit(&dialog);
  dialog.SetItem(1, edit);
  dialog.SetItem(2, label);
  dialog.SetItem(3, button);
  dialog.SetItem(4, box);
  for (int id : {1, 2, 3, 4}) {
    SCOPED_TRACE(id);
    // The text differs for each id, so a mix-up between two controls would show.
    dialog.SetItemText(id, QStringLiteral("text %1").arg(id));
    EXPECT_EQ(dialog.GetItemText(id), QStringLiteral("text %1").arg(id));
  }
  EXPECT_EQ(dialog.Item<QLineEdit>(1), edit);
  EXPECT_EQ(dialog.Item<QLabel>(1), nullptr);  // the wrong kind

  dialog.EnableItem(3, false);
  dialog.ShowItem(2, false);
  EXPECT_FALSE(button->isEnabled());
  // The dialog is never shown, so isVisible would be false for every control. isHidden is true
  // here only because of the explicit hide.
  EXPECT_TRUE(label->isHidden());

  // A destroyed control leaves no dangling entry; unknown ids do nothing.
  delete edit;
  EXPECT_EQ(dialog.GetItem(1), nullptr);
  dialog.EnableItem(1, false);
  dialog.SetItemText(99, QStringLiteral("x"));
  EXPECT_EQ(dialog.GetItemText(99), QString());
  // Registering null takes the entry for that id out again.
  dialog.SetItem(3, nullptr);
  EXPECT_EQ(dialog.GetItem(3), nullptr);
}

TEST(BaseDialogExchangeTest, LoadingThenSavingCarriesEveryKindOfControl) {
  ExchangeDlg dialog;
  dialog.backup = true;
  dialog.ownBox = true;
  dialog.mixed = Checkbox::kIndeterminate;
  dialog.radio = 2;
  dialog.combo = 1;
  dialog.slider = 42;
  dialog.ownSlider = 7;
  dialog.interval = 25;
  dialog.length = 12.5f;
  dialog.name = QStringLiteral("Patio");
  // False loads the members into the controls, true further down saves the controls into the
  // members.
  dialog.UpdateData(false);

  EXPECT_EQ(Get<QCheckBox>(dialog, ExchangeDlg::kBackup)->checkState(), Qt::Checked);
  EXPECT_EQ(Get<Checkbox>(dialog, ExchangeDlg::kOwnBox)->GetState(), Checkbox::kChecked);
  EXPECT_EQ(Get<QCheckBox>(dialog, ExchangeDlg::kMixed)->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(Get<QRadioButton>(dialog, ExchangeDlg::kFirstRadio + 2)->isChecked());
  EXPECT_EQ(Get<QComboBox>(dialog, ExchangeDlg::kCombo)->currentIndex(), 1);
  EXPECT_EQ(Get<QSlider>(dialog, ExchangeDlg::kSlider)->value(), 42);
  // The control works in float while the member is an int, so loading converts 7 to 7.0.
  EXPECT_FLOAT_EQ(Get<Slider>(dialog, ExchangeDlg::kOwnSlider)->GetValue(), 7.0f);
  EXPECT_EQ(dialog.GetItemText(ExchangeDlg::kInterval), QStringLiteral("25"));
  EXPECT_EQ(dialog.GetItemText(ExchangeDlg::kName), QStringLiteral("Patio"));
  EXPECT_TRUE(dialog.GetItem(ExchangeDlg::kInterval)->isEnabled());

  // The user changes everything; saving reads it back.
  Get<QCheckBox>(dialog, ExchangeDlg::kBackup)->setChecked(false);
  Get<Checkbox>(dialog, ExchangeDlg::kOwnBox)->SetState(Checkbox::kUnchecked);
  Get<QCheckBox>(dialog, ExchangeDlg::kMixed)->setCheckState(Qt::Checked);
  // Checking the first button unchecks the third through Qt's exclusive group, so the save finds
  // exactly one checked.
  Get<QRadioButton>(dialog, ExchangeDlg::kFirstRadio)->setChecked(true);
  Get<QComboBox>(dialog, ExchangeDlg::kCombo)->setCurrentIndex(2);
  Get<QSlider>(dialog, ExchangeDlg::kSlider)->setValue(9);
  // A value between two whole numbers, to show that saving into the int member rounds: cutting off
  // the fraction would give 3.
  Get<Slider>(dialog, ExchangeDlg::kOwnSlider)->SetValue(3.5f);
  dialog.SetItemText(ExchangeDlg::kName, QStringLiteral("Deck"));
  dialog.UpdateData(true);

  EXPECT_FALSE(dialog.backup);
  EXPECT_FALSE(dialog.ownBox);
  EXPECT_EQ(dialog.mixed, Checkbox::kChecked);
  EXPECT_EQ(dialog.radio, 0);
  EXPECT_EQ(dialog.combo, 2);
  EXPECT_EQ(dialog.slider, 9);
  EXPECT_EQ(dialog.ownSlider, 4);  // half away from zero
  EXPECT_EQ(dialog.name, QStringLiteral("Deck"));
  // The dependent field follows the inputs at the end of every exchange.
  EXPECT_FALSE(dialog.GetItem(ExchangeDlg::kInterval)->isEnabled());
}

TEST(BaseDialogExchangeTest, OkReadsTheControlsAndCancelLeavesTheMembers) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ExchangeDlg dialog;
    // Fills the fields first, so that apart from the two changes below OK reads back what the
    // members already held.
    dialog.UpdateData(false);
    dialog.show();
    // No control was set to save on change here, so the member can change only when OK reads the
    // controls.
    Get<QCheckBox>(dialog, ExchangeDlg::kBackup)->setChecked(true);
    dialog.SetItemText(ExchangeDlg::kInterval, QStringLiteral("75"));
    if (ok) {
      dialog.accept();
    } else {
      dialog.reject();
    }
    EXPECT_EQ(dialog.backup, ok);
    // OK runs the same limits as any other save, so 75 arrives as 60. Cancel never reads the field
    // and the starting 10 remains.
    EXPECT_EQ(dialog.interval, ok ? 60 : 10);
  }
}

TEST(BaseDialogExchangeTest, TypedNumbersAreClampedOrKeptNeverStoredAsTyped) {
  // Three outcomes. A number out of range is clamped, and the field is rewritten to show it. Text
  // that is no number keeps the member, and the field goes back to 10. Spaces around a number are
  // ignored. The value 99999999999 does not fit a 32-bit int, so it counts as unreadable and keeps
  // 10 instead of being clamped to 60.
  const struct {
    const char* typed;
    int interval;
    const char* shown;
  } cases[] = {
      {"25", 25, "25"}, {"0", 1, "1"},   {"-4", 1, "1"},      {"75", 60, "60"},
      {"abc", 10, "10"}, {"", 10, "10"}, {" 30 ", 30, "30"}, {"99999999999", 10, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new dialog for each case, so that the value kept on bad input is always the initial 10.
    ExchangeDlg dialog;
    dialog.UpdateData(false);
    dialog.SetItemText(ExchangeDlg::kInterval, QString::fromLatin1(c.typed));
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.interval, c.interval);
    EXPECT_EQ(dialog.GetItemText(ExchangeDlg::kInterval), QString::fromLatin1(c.shown));
  }

  const struct {
    const char* typed;
    float length;
  } values[] = {{"12.5", 12.5f}, {"80", 50.0f}, {"-3", 0.0f}};
  for (const auto& c : values) {
    SCOPED_TRACE(c.typed);
    ExchangeDlg dialog;
    dialog.UpdateData(false);
    dialog.SetItemText(ExchangeDlg::kLength, QString::fromLatin1(c.typed));
    dialog.UpdateData(true);
    EXPECT_FLOAT_EQ(dialog.length, c.length);
    // The field is rewritten in the standard form with one decimal. The expected text comes from
    // the same formatter, so the test does not depend on how that writes a number.
    EXPECT_EQ(dialog.GetItemText(ExchangeDlg::kLength),
              FormatValue(ValueKind::Number, c.length, 1));
  }
}

TEST(BaseDialogExchangeTest, UserChangesSaveAtOnceButLoadingDoesNotSaveHalfWritten) {
  ExchangeDlg dialog;
  // Switched on before the first load, so that the load itself sets off the reports. For the radio
  // group the first id stands for all its buttons.
  for (int id : {ExchangeDlg::kBackup, ExchangeDlg::kCombo, ExchangeDlg::kFirstRadio,
                 ExchangeDlg::kSlider, ExchangeDlg::kOwnSlider}) {
    dialog.ExchangeOnChange(id);
  }
  // Loading writes the combo box first; the change it reports must not
  // save the still unwritten check box over its member.
  dialog.backup = true;
  dialog.combo = 2;
  // A filled QComboBox starts at index 0, so writing 2 is a real change and sends a report in the
  // middle of the load. A save at that moment would read the unticked box and turn backup to
  // false.
  dialog.UpdateData(false);
  EXPECT_TRUE(dialog.backup);
  EXPECT_EQ(dialog.combo, 2);
  EXPECT_TRUE(Get<QCheckBox>(dialog, ExchangeDlg::kBackup)->isChecked());

  // A click saves and brings the dependent controls into step.
  Get<QCheckBox>(dialog, ExchangeDlg::kBackup)->click();
  EXPECT_FALSE(dialog.backup);
  EXPECT_FALSE(dialog.GetItem(ExchangeDlg::kInterval)->isEnabled());

  // Any button of the radio group reports, not only the first.
  Get<QRadioButton>(dialog, ExchangeDlg::kFirstRadio + 1)->click();
  EXPECT_EQ(dialog.radio, 1);
  // Setting the index from code sends the same change signal as a user's choice, so outside a load
  // it saves at once.
  Get<QComboBox>(dialog, ExchangeDlg::kCombo)->setCurrentIndex(0);
  EXPECT_EQ(dialog.combo, 0);
  Get<QSlider>(dialog, ExchangeDlg::kSlider)->setValue(77);
  EXPECT_EQ(dialog.slider, 77);
}

TEST(BaseDialogKeysTest, EnterAcceptsAndEscapeCancels) {
  // kOkDisabled has the buttons but OK greyed out. kInTextBox has the buttons too, with the key
  // going to the text box of many lines.
  enum Setup { kWithButtons, kWithoutButtons, kOkDisabled, kInTextBox };
  const struct {
    const char* name;
    Setup setup;
    int key;
    int result;  // -1: still open
  } cases[] = {
      {"Enter with OK", kWithButtons, Qt::Key_Return, QDialog::Accepted},
      {"keypad Enter with OK", kWithButtons, Qt::Key_Enter, QDialog::Accepted},
      {"Enter without any push button", kWithoutButtons, Qt::Key_Return, QDialog::Accepted},
      {"Enter while OK is disabled", kOkDisabled, Qt::Key_Return, -1},
      {"Enter in a text box of many lines", kInTextBox, Qt::Key_Return, -1},
      {"Escape with buttons", kWithButtons, Qt::Key_Escape, QDialog::Rejected},
      {"Escape without buttons", kWithoutButtons, Qt::Key_Escape, QDialog::Rejected},
  };
  // Makes MakeButtons callable from the test.
  struct Dlg : BaseDialog {
    Dlg() : BaseDialog(nullptr, 0) {}
    using BaseDialog::MakeButtons;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dlg dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    layout->addWidget(edit);
    QWidget* focus = edit;
    if (c.setup == kInTextBox) {
      auto* box = new QPlainTextEdit(&dialog);
      layout->addWidget(box);
      focus = box;
    }
    if (c.setup != kWithoutButtons) {
      QDialogButtonBox* buttons = dialog.MakeButtons(true);
      layout->addWidget(buttons);
      // Enter must not get round a disabled OK, so this dialog has to stay open.
      if (c.setup == kOkDisabled) buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    }
    // Neither Accepted (1) nor Rejected (0), so -1 remains if finished is never sent.
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    dialog.show();
    focus->setFocus();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // The key goes to the control, not the dialog. QLineEdit leaves Enter unhandled and Qt passes
    // it up to the dialog, while QPlainTextEdit uses it for a new line, so it never gets there.
    QCoreApplication::sendEvent(focus, &press);
    EXPECT_EQ(result, c.result);
  }
}

TEST(BaseDialogPlacementTest, TheRecordRoundTripsAndRefusesWhatItIsNot) {
  const QRect normal(40, 60, 300, 200);
  for (bool maximized : {false, true}) {
    const QByteArray data = BaseDialog::EncodePlacement(normal, maximized);
    ASSERT_EQ(data.size(), 44);
    EXPECT_EQ(qFromLittleEndian<int32_t>(data.constData()), 44);
    // The record is a row of little-endian 32-bit numbers that starts with its own length in
    // bytes. The right edge at offset 36 is exclusive, 40 + 300 = 340, where QRect::right() would
    // give 339.
    EXPECT_EQ(qFromLittleEndian<int32_t>(data.constData() + 36), 340);  // right
    QRect back;
    // Starts as the opposite of the expected value, so a decode that leaves it untouched fails the
    // test.
    bool max = !maximized;
    ASSERT_TRUE(BaseDialog::DecodePlacement(data, &back, &max));
    EXPECT_EQ(back, normal);
    EXPECT_EQ(max, maximized);
  }
  QByteArray shortRecord = BaseDialog::EncodePlacement(normal, false);
  // Only 40 bytes remain while the length field inside still says 44.
  shortRecord.chop(4);
  QByteArray wrongLength = BaseDialog::EncodePlacement(normal, false);
  // The reverse case: all 44 bytes are there but the length field says 40.
  qToLittleEndian<int32_t>(40, wrongLength.data());
  const QByteArray empty = BaseDialog::EncodePlacement(QRect(10, 10, 0, 5), false);
  QByteArray inverted = BaseDialog::EncodePlacement(normal, false);
  // Puts the right edge far left of the left edge at 40. Subtracting the two in 32 bits would
  // overflow, so the order of the edges has to be tested without relying on that difference.
  qToLittleEndian<int32_t>(INT32_MIN, inverted.data() + 36);
  for (const QByteArray& bad : {shortRecord, wrongLength, empty, inverted, QByteArray()}) {
    QRect back;
    // The maximized flag may be passed as null by a caller that does not need it.
    EXPECT_FALSE(BaseDialog::DecodePlacement(bad, &back, nullptr));
  }
}

TEST(BaseDialogPlacementTest, ASavedRectangleIsBroughtOntoAScreen) {
  const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 800, 600)};
  // The second screen ends at x = 2080, so a window 300 wide moves back to 1780. The one at 1200
  // has 80 pixels on the first screen and 220 on the second, so it goes to the second. One that
  // touches no screen lands in the bottom right corner of the first: 1280 - 300 = 980 and 1024 -
  // 200 = 824. Only a window larger than its screen changes size.
  const struct {
    const char* name;
    QRect saved;
    QRect expected;
  } cases[] = {
      {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"over the right edge of the second", {2000, 50, 300, 200}, {1780, 50, 300, 200}},
      {"mostly on the second", {1200, 100, 300, 200}, {1280, 100, 300, 200}},
      {"above and left of everything", {-900, -500, 300, 200}, {0, 0, 300, 200}},
      {"far away on no screen", {9000, 9000, 300, 200}, {980, 824, 300, 200}},
      {"larger than its screen", {1300, 0, 1000, 900}, {1280, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BaseDialog::ClampToScreens(c.saved, screens), c.expected);
  }
  // With no screens to go by, the rectangle comes back unchanged.
  EXPECT_EQ(BaseDialog::ClampToScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

TEST(BaseDialogPlacementTest, ADialogReturnsWhereItWasLeft) {
  const QString previous = platform::GetProfile().DisplayName();
  // A profile of its own keeps the test away from real settings, and removing its file clears what
  // an earlier run may have left.
  platform::SetProfileName(QStringLiteral("Hortane Dialog Base Test"));
  QFile::remove(platform::GetProfile().FileName());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  {
    BaseDialog dialog(nullptr, 0);
    dialog.RememberPlacement(QStringLiteral("TestDlg"));
    dialog.show();
    // Set after show, so this is the placement the dialog has when it closes, not the one it
    // opened with.
    dialog.setGeometry(screen.left() + 30, screen.top() + 40, 220, 140);
    // Cancel stores the placement as well: it does not belong to the data that Cancel throws away.
    dialog.reject();
  }
  QByteArray stored;
  ASSERT_TRUE(platform::GetProfile().GetProfileBinary(QStringLiteral("Settings"),
                                                      QStringLiteral("TestDlg"), &stored));
  {
    BaseDialog dialog(nullptr, 0);
    dialog.RememberPlacement(QStringLiteral("TestDlg"));
    dialog.show();
    // The stored place is in force once the dialog is shown, without any setGeometry here.
    EXPECT_EQ(dialog.geometry(), QRect(screen.left() + 30, screen.top() + 40, 220, 140));
    dialog.accept();
  }
  // A placement left beyond the screens comes back on one.
  platform::GetProfile().WriteProfileBinary(
      QStringLiteral("Settings"), QStringLiteral("TestDlg"),
      BaseDialog::EncodePlacement(QRect(screen.right() + 5000, 10, 200, 100), false));
  {
    BaseDialog dialog(nullptr, 0);
    dialog.RememberPlacement(QStringLiteral("TestDlg"));
    dialog.show();
    // The whole window has to lie on the screen, not just a corner of it.
    EXPECT_TRUE(screen.contains(dialog.geometry()));
    dialog.reject();
  }
  // The file goes before the old name returns, because FileName is asked of the profile in force
  // at that moment.
  QFile::remove(platform::GetProfile().FileName());
  platform::SetProfileName(previous);
}
