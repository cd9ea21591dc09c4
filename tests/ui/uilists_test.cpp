// The panel's check boxes and lists: what a written value shows and
// reports, what a click or a choice reports to the parent (value first,
// then the button), which writes stay silent, and how the lists keep their
// selection when their items change.
#include "ui/uilists.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"

namespace {

// Sends a press and then a release straight to the widget. sendEvent runs the handlers before it
// returns, so the log can be read at once without an event loop. The default point (5, 5) is
// counted from the widget's own corner.
void Click(QWidget* widget, QPoint pos = QPoint(5, 5)) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's buttons argument holds the state after the event: the left button is down during the
    // press, and nothing is held once the release arrives. The button that caused the event stays
    // LeftButton both times.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
  }
}

// The key goes to the widget itself, so it needs no keyboard focus. As with Click, whatever the
// key leads to has been logged by the time this returns.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// The parent of the controls under test: records what reaches it, in order,
// as "control <id> <text> <final>" and "button <id>".
class Recorder : public QWidget, public UIControl {
 public:
  Recorder() : UIControl(nullptr, 1) { resize(500, 300); }

  QWidget* GetWnd() override { return this; }
  void Enable(bool) override {}
  bool IsEnabled() override { return true; }
  // The entry is written before the hook runs, so a hook already finds it in the log. An empty
  // text leaves two blanks in a row, as in "control 42  final", which is what the tests for empty
  // values compare with.
  void OnControl(int32_t id, const QString& text, bool final) override {
    log.append(QStringLiteral("control %1 %2 %3").arg(id).arg(text).arg(final ? "final" : "drag"));
    if (onControl) onControl();
  }
  void OnButton(int32_t id) override { log.append(QStringLiteral("button %1").arg(id)); }

  QStringList log;
  // Runs inside the report, while the control that sent it has not yet returned from its own call.
  // It lets a test look at a control halfway through a change. Empty unless a test sets it.
  std::function<void()> onControl;
};

// The expected texts in this file spell this id out as 42, so a new number here has to be carried
// into all of them.
constexpr int kId = 42;
const QString kReport1 = QStringLiteral("control 42 1 final");
const QString kReport0 = QStringLiteral("control 42 0 final");
const QString kButton = QStringLiteral("button 42");

// Four items take the indexes 0 to 3. An extra entry, where a string list has one, follows them at
// index 4.
const QStringList kFour = {QStringLiteral("Brick"), QStringLiteral("Stone"),
                           QStringLiteral("Gravel"), QStringLiteral("Sand")};

class UIListsTest : public testing::Test {
 protected:
  void SetUp() override { parent_.show(); }

  // The left edge 10 and the top edge 20 come back as plain numbers in the geometry tests. The
  // width is in dialog units and depends on the metrics.
  UIRect Row() const { return UIRect{10, 20, 10 + GetUiMetrics().DialogX(150), 40}; }

  // The new box is a child of parent_. A test may delete it, which takes it off the parent, or
  // leave it for the parent to destroy.
  UICheckbox* MakeCheckbox(const QString& value, int xOffset = 0) {
    return new UICheckbox(&parent_, kId, Row(), value, QStringLiteral("Visible"), xOffset, 120);
  }
  UITriCheck* MakeTriCheck(const QString& value) {
    return new UITriCheck(&parent_, kId, Row(), value, QStringLiteral("Sides"),
                          QStringLiteral("Left"), QStringLiteral("Back"), QStringLiteral("Right"));
  }
  UIListBox* MakeListBox(const QString& value, const QStringList& items = kFour) {
    return new UIListBox(&parent_, kId, Row(), value, QStringLiteral("Material"), items);
  }
  UIListBoxString* MakeStringList(const QString& value, const QString& extra) {
    return new UIListBoxString(&parent_, kId, Row(), value, QStringLiteral("Material"), kFour,
                               extra);
  }
  // The names go in after the constructor has run, so a value given to the constructor meets an
  // empty list. The tests therefore pass "" and choose with SelectFont. The leading word "Font"
  // gets no entry: DejaVu Sans is index 0, Liberation Serif 1 and Noto Mono 2.
  UIFontListBox* MakeFontList(const QString& value) {
    auto* list = new UIFontListBox(&parent_, kId, Row(), value);
    list->GetList()->FillFonts(QStringLiteral("Font, DejaVu Sans, Liberation Serif, Noto Mono"));
    return list;
  }

  // Declared before parent_ and so destroyed after it: the controls still have the application
  // around them while they go.
  FakeApp app_;
  Recorder parent_;  // owns the controls' widgets
};

// ---- UICheckbox.

TEST_F(UIListsTest, CheckboxValuesSetTheBoxAndReportTheirReading) {
  struct Case {
    QString value;
    int state;
    QString reported;
  };
  // The text is read as a leading whole number and a positive one checks the box. " 2;x" gives 2,
  // so checked; "-3" and "yes", which reads as 0, give unchecked. Empty text is a case of its own
  // and shows the mixed state.
  const std::vector<Case> cases = {
      {"", Checkbox::kIndeterminate, ""}, {"1", Checkbox::kChecked, "1"},
      {"5", Checkbox::kChecked, "1"},     {"0", Checkbox::kUnchecked, "0"},
      {"-3", Checkbox::kUnchecked, "0"},  {"yes", Checkbox::kUnchecked, "0"},
      {" 2;x", Checkbox::kChecked, "1"},
  };
  // One box takes all the values in turn, so every value also has to replace the state its
  // forerunner left.
  UICheckbox* box = MakeCheckbox("0");
  for (const Case& c : cases) {
    parent_.log.clear();
    // The last argument asks for the report. With false the same write is silent, as
    // ValuesWrittenWithoutNotifyAreNeverReported checks.
    box->SetValueText(c.value, true, true);
    EXPECT_EQ(box->GetState(), c.state) << c.value.toStdString();
    // The window keeps the text as given; the report carries the reading,
    // even when it is empty.
    EXPECT_EQ(box->GetValueText(), c.value);
    EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 %1 final").arg(c.reported)})
        << c.value.toStdString();
  }
}

// A mixed box goes the same way as a checked one: both "" and "1" end at 0, and "0" ends at 1. The
// click travels from the inner box through the row to the parent, while Toggle starts in the row,
// and both have to end in the same state and value.
TEST_F(UIListsTest, CheckboxClickAndToggleReportTheOppositeNeverIndeterminate) {
  struct Case {
    QString value;
    int state;
    QString report;
  };
  // A box that differs across the selection is never left indeterminate.
  const std::vector<Case> cases = {{"", Checkbox::kUnchecked, kReport0},
                                   {"1", Checkbox::kUnchecked, kReport0},
                                   {"0", Checkbox::kChecked, kReport1}};
  // A click also tells the parent of the button; Toggle only reports.
  for (const bool click : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(click ? "click " : "toggle ") + c.value.toStdString());
      UICheckbox* box = MakeCheckbox(c.value);
      // Emptied after construction, so the comparison below covers the click or toggle alone,
      // including the order of its entries.
      parent_.log.clear();
      if (click) {
        Click(box->GetBox());
      } else {
        box->Toggle();
      }
      EXPECT_EQ(box->GetState(), c.state);
      EXPECT_EQ(parent_.log, (click ? QStringList{c.report, kButton} : QStringList{c.report}));
      // The expected value is cut out of the report: split at the blanks, "control 42 0 final" has
      // "0" as field 2, counted from 0.
      EXPECT_EQ(box->GetValueText(), c.report.section(u' ', 2, 2));
      delete box;
    }
  }
}

// Disabling must not lose the value. The row keeps it apart from what the inner box shows and
// writes it to the box again when it is enabled.
TEST_F(UIListsTest, CheckboxEnableDisablesTheBoxAndReappliesTheValue) {
  struct Case {
    QString value;
    int state;
  };
  const std::vector<Case> cases = {
      {"", Checkbox::kIndeterminate}, {"1", Checkbox::kChecked}, {"0", Checkbox::kUnchecked}};
  for (const Case& c : cases) {
    UICheckbox* box = MakeCheckbox(c.value);
    parent_.log.clear();
    box->Enable(false);
    EXPECT_FALSE(box->IsEnabled());
    // Two functions that differ by one capital: IsEnabled is the control's and answers for the
    // inner box, isEnabled is Qt's and answers for the outer widget.
    EXPECT_TRUE(box->isEnabled()) << "only the inner box is disabled";
    // Something draws over the box while it is disabled.
    box->GetBox()->SetState(c.state == Checkbox::kChecked ? Checkbox::kUnchecked
                                                          : Checkbox::kChecked);
    box->Enable(true);
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_EQ(box->GetState(), c.state) << c.value.toStdString();
    // Neither drawing over the box nor applying the value again counts as a change by the user, so
    // the parent hears nothing.
    EXPECT_TRUE(parent_.log.isEmpty());
    delete box;
  }
}

TEST_F(UIListsTest, CheckboxInALaterColumnSharesThePreviousRow) {
  const UiMetrics& m = GetUiMetrics();
  struct Case {
    int xOffset;
    int left, dx, dy;
  };
  // A positive offset moves the box right and asks the layout to step back up by one row, its gap
  // of 2 units and its height of 8. With 60 the left edge is 10 + 60 = 70. Zero and negative
  // offsets leave the box in the first column with nothing to take back.
  const std::vector<Case> cases = {
      {0, 10, 0, 0},
      {-4, 10, 0, 0},
      {60, 70, 60, -(m.DialogY(2) + m.DialogY(8))},
  };
  for (const Case& c : cases) {
    UICheckbox* box = MakeCheckbox("1", c.xOffset);
    // Both start at 1, so an expected 0 proves that GetLayoutOffset wrote it.
    int dx = 1, dy = 1;
    box->GetLayoutOffset(dx, dy);
    EXPECT_EQ(box->geometry(), QRect(c.left, 20, 120, m.DialogY(8))) << c.xOffset;
    EXPECT_EQ(box->GetBox()->geometry(), QRect(0, 0, 120, m.DialogY(8))) << c.xOffset;
    EXPECT_EQ(dx, c.dx) << c.xOffset;
    EXPECT_EQ(dy, c.dy) << c.xOffset;
    delete box;
  }
}

TEST_F(UIListsTest, CheckboxCaptionsNamingAStringShowIt) {
  platform::AddStrings(QStringLiteral("6286\tEdit Points\n"));
  struct Case {
    QString caption;
    QString shown;
  };
  // "#6286" is looked up because digits alone follow the sign. "#62x" is no number and stays as it
  // is, and so does a caption without the sign.
  const std::vector<Case> cases = {
      {"#6286", "Edit Points"}, {"Edit Points", "Edit Points"}, {"#62x", "#62x"}, {"", ""}};
  for (const Case& c : cases) {
    auto* box = new UICheckbox(&parent_, kId, Row(), "1", c.caption, 0, 120);
    EXPECT_EQ(box->GetBox()->text(), c.shown) << c.caption.toStdString();
    // The inner box has an id of its own. The parent still hears the row's id, as the click test
    // shows with "button 42".
    EXPECT_EQ(box->GetBox()->GetId(), UICheckbox::kBoxId);
    delete box;
  }
}

// ---- UITriCheck.

TEST_F(UIListsTest, TriCheckValuesAreBitMasks) {
  struct Case {
    QString value;
    bool first, second, third;
    QString reported;
  };
  // The boxes stand for the bits 1, 2 and 4, so "6" checks the second and the third. "9" is 8 + 1:
  // the bit without a box is not shown, but the value stays 9. A negative number clears every box
  // although its low bits are set, and "x" reads as 0.
  const std::vector<Case> cases = {
      {"6", false, true, true, "6"},   {"1", true, false, false, "1"},
      {"7", true, true, true, "7"},    {"9", true, false, false, "9"},
      {"-1", false, false, false, "-1"}, {"", false, false, false, ""},
      {"x", false, false, false, "0"},
  };
  UITriCheck* row = MakeTriCheck("0");
  for (const Case& c : cases) {
    parent_.log.clear();
    row->SetValueText(c.value, true, true);
    const bool expected[3] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(row->GetBox(i)->GetState(),
                expected[i] ? Checkbox::kChecked : Checkbox::kUnchecked)
          << c.value.toStdString() << " box " << i;
    }
    // Here the row gives back its reading, "0" for "x", whereas UICheckbox gives back the text as
    // it was written.
    EXPECT_EQ(row->GetValueText(), c.reported);
    EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 %1 final").arg(c.reported)})
        << c.value.toStdString();
  }
}

// The click flips one box and the mask follows: "2" with the first box gives 2 + 1 = 3, "7" with
// the third gives 7 - 4 = 3. From "" and "-1" the boxes start clear, so the mask is just the bit
// of the clicked box.
TEST_F(UIListsTest, TriCheckClickReportsTheMaskThenTheButton) {
  struct Case {
    QString value;
    int box;
    QString mask;
  };
  const std::vector<Case> cases = {
      {"2", 0, "3"}, {"3", 1, "1"}, {"0", 2, "4"}, {"", 1, "2"}, {"-1", 0, "1"}, {"7", 2, "3"},
  };
  for (const Case& c : cases) {
    UITriCheck* row = MakeTriCheck(c.value);
    parent_.log.clear();
    Click(row->GetBox(c.box));
    EXPECT_EQ(parent_.log, (QStringList{QStringLiteral("control 42 %1 final").arg(c.mask), kButton}))
        << c.value.toStdString() << " box " << c.box;
    EXPECT_EQ(row->GetValueText(), c.mask);
    delete row;
  }
}

// The stored value is 4, but a click on the first box reports 1 and not 5. The mask is thus
// gathered from what the boxes show at that moment, and only a checked box adds its bit.
TEST_F(UIListsTest, TriCheckCountsAMixedBoxAsClear) {
  UITriCheck* row = MakeTriCheck("4");
  row->GetBox(2)->SetState(Checkbox::kIndeterminate);
  Click(row->GetBox(0));
  EXPECT_EQ(parent_.log, (QStringList{kReport1, kButton}));
}

TEST_F(UIListsTest, TriCheckSplitsTheRowBesideTheLabel) {
  const UiMetrics& m = GetUiMetrics();
  UITriCheck* row = MakeTriCheck("0");
  const int width = m.DialogX(PanelWidthUnits() - 12);
  const int label = m.DialogX(57);
  // Whole pixels only: if 200 remained beside the label, each box would get 66 and the last 2
  // pixels of the row would stay empty.
  const int each = (width - label) / 3;
  EXPECT_EQ(row->geometry(), QRect(10, 20, width, m.DialogY(8)));
  EXPECT_EQ(row->GetLabel()->geometry(), QRect(0, 0, label, m.DialogY(8)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row->GetBox(i)->geometry(), QRect(label + i * each, 0, each, m.DialogY(8)));
    EXPECT_EQ(row->GetBox(i)->GetId(), 1000 + i);
  }
  EXPECT_EQ(row->GetBox(1)->text(), QStringLiteral("Back"));
}

// "5" is 1 + 4, so the second box starts clear. It is checked by hand while the row is disabled,
// and enabling the row has to clear it again from the stored mask.
TEST_F(UIListsTest, TriCheckEnableFollowsTheLabelAndReappliesTheMask) {
  UITriCheck* row = MakeTriCheck("5");
  row->Enable(false);
  EXPECT_FALSE(row->IsEnabled());
  EXPECT_FALSE(row->GetBox(0)->isEnabled());
  row->GetBox(1)->SetState(Checkbox::kChecked);
  row->Enable(true);
  EXPECT_TRUE(row->IsEnabled());
  EXPECT_EQ(row->GetBox(1)->GetState(), Checkbox::kUnchecked);
  EXPECT_EQ(row->GetBox(2)->GetState(), Checkbox::kChecked);
  EXPECT_TRUE(parent_.log.isEmpty());
}

// ---- UIListBox.

TEST_F(UIListsTest, ListBoxKeepsAnIndexBeyondTheItemsUntilTheItemsChange) {
  UIListBox* list = MakeListBox("1");
  // Index 7 lies beyond the four items. The control remembers it all the same, while the list
  // itself has nothing to select and shows -1.
  list->SetValueText("7", true, false);
  EXPECT_EQ(list->GetCurrentIndex(), 7);
  EXPECT_EQ(list->GetList()->currentIndex(), -1);
  // New items are the moment the remembered index is brought into range: 7 becomes 3, the last
  // one, in the control as well as in the list.
  list->SetItems(kFour);
  EXPECT_EQ(list->GetCurrentIndex(), 3);
  EXPECT_EQ(list->GetList()->currentIndex(), 3);
  // Fewer items clamp again; none at all leave no index.
  list->SetItems(kFour.mid(0, 2));
  EXPECT_EQ(list->GetList()->currentIndex(), 1);
  list->SetItems({});
  EXPECT_EQ(list->GetCurrentIndex(), -1);
  // Items that come back do not bring a choice with them. An index of -1 stays -1 and is not
  // raised to 0.
  list->SetItems(kFour);
  EXPECT_EQ(list->GetList()->currentIndex(), -1);
  EXPECT_TRUE(parent_.log.isEmpty());
}

// The order of the cases matters, because each is compared with the index left by the one before.
// "0;Brick" is silent only since "0" came first. "x" reads as 0 and is news after "", and "9" is
// reported although no item can be selected for it.
TEST_F(UIListsTest, ListBoxReportsOnlyAChangedIndex) {
  struct Case {
    QString value;
    int index;    // selected in the list afterwards
    QString log;  // empty: nothing reported
  };
  // One after the other, starting from index 2.
  const std::vector<Case> cases = {
      {"2", 2, ""},
      {"0", 0, "control 42 0 final"},
      {"0;Brick", 0, ""},
      {"3;Sand", 3, "control 42 3 final"},
      {"", -1, "control 42  final"},
      {"x", 0, "control 42 0 final"},
      {"9", -1, "control 42 9 final"},
  };
  UIListBox* list = MakeListBox("2");
  for (const Case& c : cases) {
    parent_.log.clear();
    list->SetValueText(c.value, true, true);
    EXPECT_EQ(list->GetList()->currentIndex(), c.index) << c.value.toStdString();
    EXPECT_EQ(parent_.log, c.log.isEmpty() ? QStringList() : QStringList{c.log})
        << c.value.toStdString();
  }
}

// The list is moved behind the control's back, which still holds 2. Writing 2 compares equal to
// the stored index and ends there, so the list stays at 0. Moving the list from code is not
// reported either.
TEST_F(UIListsTest, ListBoxWritingTheCurrentIndexDoesNotReselect) {
  UIListBox* list = MakeListBox("2");
  list->GetList()->setCurrentIndex(0);
  list->SetValueText("2", true, true);
  EXPECT_EQ(list->GetList()->currentIndex(), 0);
  EXPECT_TRUE(parent_.log.isEmpty());
}

// Down on the closed list counts as the user's choice and moves from 1 to 2. One value is reported
// and no button, unlike a click on a check box.
TEST_F(UIListsTest, ListBoxChoiceReportsTheIndex) {
  UIListBox* list = MakeListBox("1");
  Key(list->GetList(), Qt::Key_Down);
  EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 2 final")});
  EXPECT_EQ(list->GetCurrentIndex(), 2);
}

TEST_F(UIListsTest, ListBoxItemsCarryTheirPositionAndOpenWideEnough) {
  const QString longItem = QString(60, u'W');
  UIListBox* list = MakeListBox("0", {QStringLiteral("A"), longItem, QStringLiteral("#GDIHANDLE#0#Plain")});
  BitmapComboBox* box = list->GetList();
  ASSERT_EQ(box->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box->GetItemValue(i), i);
  // Neither a picture nor its code from a text the program did not register.
  EXPECT_EQ(box->itemText(2), QStringLiteral("Plain"));
  EXPECT_TRUE(box->GetItemPicture(2).isNull());
  const int longWidth = QFontMetrics(GetUiMetrics().font).horizontalAdvance(longItem);
  EXPECT_GE(box->GetHorizontalExtent(), longWidth);
  EXPECT_GT(box->GetDroppedWidth(), box->GetHorizontalExtent());
  // Shorter items narrow the extent again.
  list->SetItems({QStringLiteral("A")});
  // The extent has to be worked out anew from the present items. One that could only grow would
  // still be as wide as the long item.
  EXPECT_LT(box->GetHorizontalExtent(), longWidth);
}

// ---- UIListBoxString.

TEST_F(UIListsTest, StringListSelectsTheValueAmongItsItems) {
  struct Case {
    QString extra;
    QString value;
    int index;
    QString custom;
  };
  // Items are matched without regard to case. A text that matches none goes to the extra entry at
  // index 4 as its custom text, or selects nothing where there is no extra entry. Empty text
  // selects nothing in both kinds of list.
  const std::vector<Case> cases = {
      {"Other", "Stone", 1, ""},
      {"Other", "gravel", 2, ""},
      {"Other", "Slate", 4, "Slate"},
      {"Other", "", -1, ""},
      {"", "Stone", 1, ""},
      {"", "Slate", -1, ""},
      {"", "", -1, ""},
  };
  for (const Case& c : cases) {
    UIListBoxString* list = MakeStringList(c.value, c.extra);
    EXPECT_EQ(list->GetList()->currentIndex(), c.index) << c.value.toStdString();
    EXPECT_EQ(list->GetList()->GetCustomText(), c.custom) << c.value.toStdString();
    // The value is the text as given, not the item found for it: "gravel" stays in small letters,
    // and "Slate" is kept even where nothing could be selected.
    EXPECT_EQ(list->GetValue(), c.value);
    delete list;
  }
  EXPECT_TRUE(parent_.log.isEmpty());
}

TEST_F(UIListsTest, StringListReportsAChangedTextAsItStands) {
  UIListBoxString* list = MakeStringList("Stone", "Other");
  struct Case {
    QString value;
    QString log;  // empty: nothing reported
  };
  // Each text is compared with the one before, ignoring case: "STONE" after "Stone" is no change,
  // nor is "slate" after "Slate".
  const std::vector<Case> cases = {
      {"STONE", ""},
      {"Slate", "control 42 Slate final"},
      {"slate", ""},
      {"Brick", "control 42 Brick final"},
      {"", "control 42  final"},
  };
  for (const Case& c : cases) {
    parent_.log.clear();
    list->SetValueText(c.value, true, true);
    EXPECT_EQ(parent_.log, c.log.isEmpty() ? QStringList() : QStringList{c.log})
        << c.value.toStdString();
  }
}

TEST_F(UIListsTest, StringListChoosingAnItemClearsTheCustomText) {
  UIListBoxString* list = MakeStringList("Slate", "Other");
  ComboBox* box = list->GetList();
  ASSERT_EQ(box->currentIndex(), 4);
  ASSERT_EQ(box->GetCustomText(), QStringLiteral("Slate"));
  // Home on the closed box chooses the first item.
  Key(box, Qt::Key_Home);
  EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 Brick final")});
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_TRUE(box->GetCustomText().isEmpty());
  // Choosing the extra entry reports its own text.
  parent_.log.clear();
  // End goes to index 4, the extra entry. Its custom text was cleared by the choice before, so its
  // own name "Other" is what remains to report.
  Key(box, Qt::Key_End);
  EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 Other final")});
  EXPECT_EQ(list->GetValue(), QStringLiteral("Other"));
}

// The value is found again by its text, so "Gravel" moves from index 2 to 1. When the items no
// longer hold it, the extra entry takes it over. That entry is then at index 1 too, which is why
// its text is checked as well.
TEST_F(UIListsTest, StringListKeepsItsValueAcrossNewItems) {
  UIListBoxString* list = MakeStringList("Gravel", "Other");
  list->SetItems({QStringLiteral("Mulch"), QStringLiteral("Gravel")});
  EXPECT_EQ(list->GetList()->count(), 3);
  EXPECT_EQ(list->GetList()->currentIndex(), 1);
  list->SetItems({QStringLiteral("Mulch")});
  EXPECT_EQ(list->GetList()->currentIndex(), 1);
  EXPECT_EQ(list->GetList()->itemText(1), QStringLiteral("Other"));
  EXPECT_EQ(list->GetList()->GetCustomText(), QStringLiteral("Gravel"));
  EXPECT_TRUE(parent_.log.isEmpty());
}

// ---- UIFontListBox.

TEST_F(UIListsTest, FontListReportsAChangedFontBeforeSelectingIt) {
  UIFontListBox* list = MakeFontList("");
  list->SelectFont(QStringLiteral("DejaVu Sans"));
  // No list returns -2, so this value would show that the hook had not run.
  int indexAtReport = -2;
  QString nameAtReport;
  // A parent that asks the list for its font during the report still gets the old one. The new
  // name is in the reported text, and the list follows after the parent has returned.
  parent_.onControl = [&] {
    indexAtReport = list->GetList()->currentIndex();
    nameAtReport = list->GetFontName();
  };
  list->SetValueText(QStringLiteral("liberation serif"), true, true);
  EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 liberation serif final")});
  EXPECT_EQ(indexAtReport, 0);
  EXPECT_EQ(nameAtReport, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(list->GetList()->currentIndex(), 1);
}

TEST_F(UIListsTest, FontListSelectsKnownNamesOnly) {
  // "NOTO MONO" equals the current font apart from case and is silent. A font the list does not
  // know is still reported, but leaves nothing selected.
  struct Case {
    QString value;
    int index;
    QString log;  // empty: nothing reported
  };
  // One after the other, starting from "Noto Mono".
  const std::vector<Case> cases = {
      {"NOTO MONO", 2, ""},
      {"Comic Relief", -1, "control 42 Comic Relief final"},
      {"DejaVu Sans", 0, "control 42 DejaVu Sans final"},
      {"", -1, "control 42  final"},
  };
  UIFontListBox* list = MakeFontList("");
  list->SelectFont(QStringLiteral("Noto Mono"));
  for (const Case& c : cases) {
    parent_.log.clear();
    list->SetValueText(c.value, true, true);
    EXPECT_EQ(list->GetList()->currentIndex(), c.index) << c.value.toStdString();
    EXPECT_EQ(parent_.log, c.log.isEmpty() ? QStringList() : QStringList{c.log})
        << c.value.toStdString();
  }
}

// A choice in the list reports the name as the list spells it, whereas a written value is passed
// on in the spelling of the writer.
TEST_F(UIListsTest, FontListChoiceReportsTheFaceName) {
  UIFontListBox* list = MakeFontList("");
  list->SelectFont(QStringLiteral("DejaVu Sans"));
  Key(list->GetList(), Qt::Key_Down);
  EXPECT_EQ(parent_.log, QStringList{QStringLiteral("control 42 Liberation Serif final")});
  EXPECT_EQ(list->GetFontName(), QStringLiteral("Liberation Serif"));
}

// ---- All five.

TEST_F(UIListsTest, ValuesWrittenWithoutNotifyAreNeverReported) {
  struct Case {
    const char* name;
    std::function<UIControl*()> make;
    QString value;
  };
  // Each starting value differs from the one written later, so a control that ignored the missing
  // notify flag would show up in the log.
  const std::vector<Case> cases = {
      {"checkbox", [&] { return MakeCheckbox("0"); }, "1"},
      {"checkbox empty", [&] { return MakeCheckbox("1"); }, ""},
      {"tricheck", [&] { return MakeTriCheck("0"); }, "5"},
      {"listbox", [&] { return MakeListBox("0"); }, "2"},
      {"stringlist", [&] { return MakeStringList("Brick", "Other"); }, "Slate"},
      {"fontlist", [&] { return MakeFontList(""); }, "Noto Mono"},
  };
  for (const Case& c : cases) {
    UIControl* control = c.make();
    control->SetValueText(c.value, true, false);
    // Enabling may apply the value once more, and that has to be as silent as the write. The log
    // is not cleared in this test, so construction must not report either.
    control->Enable(false);
    control->Enable(true);
    EXPECT_TRUE(parent_.log.isEmpty()) << c.name << ": " << parent_.log.join('|').toStdString();
    // Deleted through the base pointer, which is correct only while UIControl's destructor is
    // virtual.
    delete control;
  }
}

TEST_F(UIListsTest, EnableDisablesTheListsWithTheirParts) {
  struct Case {
    const char* name;
    std::function<UIControl*()> make;
  };
  const std::vector<Case> cases = {
      {"listbox", [&] { return MakeListBox("0"); }},
      {"stringlist", [&] { return MakeStringList("Brick", ""); }},
      {"fontlist", [&] { return MakeFontList(""); }},
  };
  for (const Case& c : cases) {
    UIControl* control = c.make();
    control->Enable(false);
    EXPECT_FALSE(control->IsEnabled()) << c.name;
    control->Enable(true);
    EXPECT_TRUE(control->IsEnabled()) << c.name;
    delete control;
  }
}

}  // namespace
