// The line-style dialog: the width list's presets in both unit systems and
// the custom width, the type list with and without "No Line", merged styles
// whose unset fields stay unset, the colour, and Copy and Paste through the
// clipboard; the custom width dialog's clamping.

#include "ui/linestyledlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "fakepickerdialogs.h"
#include "memoryclipboard.h"
#include "support/fakeapp.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "util/units.h"

namespace {

// Drives LineStyleDlg and the LineWidthDlg it opens, building start and expected values with
// Style. Choose imitates a pick in a list, and AnswerCustomWidth has to be called before a pick
// that opens the modal width dialog. Widths are in inches whichever unit system is shown, and a
// field of -1, or a colour of 0, means the merged objects have no common value. Copy and Paste
// meet in the clipboard held by the fixture.
ViewMaterial::LineStyle Style(int32_t type, float width, int32_t corner, uint32_t colour) {
  ViewMaterial::LineStyle style;
  style.Init(type, width, corner, colour);
  return style;
}

// The user picks an entry of a list.
void Choose(ComboBox* list, int index) {
  list->setCurrentIndex(index);
  // Qt sends activated only when a user picks an entry, not from setCurrentIndex, so it is emitted
  // by hand. The index is set first, so a slot that reads the list finds the new row.
  emit list->activated(index);
}

// Answers the custom width dialog as soon as it is up: the text typed and
// OK, or Cancel without a text.
void AnswerCustomWidth(std::optional<QString> text) {
  // The timer has to be started before the modal dialog opens, because opening blocks the caller;
  // it then fires inside the dialog's own event loop. The text is captured by value, since this
  // function has returned by then.
  QTimer::singleShot(0, [text] {
    // If no width dialog is the active modal widget, the cast gives null and nothing is answered.
    auto* dialog = dynamic_cast<LineWidthDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (!text) {
      dialog->reject();
      return;
    }
    // The text must be in the field before accept(), which reads and clamps it.
    dialog->GetEdit()->setText(*text);
    dialog->accept();
  });
}

// The tests use app to switch the unit system through ScopedMetric, and clipboard to place data
// for Paste.
class LineStyleDlgTest : public testing::Test {
 protected:
  FakeApp app;
  MemoryClipboard clipboard;
};

TEST_F(LineStyleDlgTest, WidthListShowsThePresetOrTheWidthAsCustomText) {
  struct Case {
    bool metric;
    float width;
    int selected;  // -1: nothing
    bool custom;
  };
  // Presets depend on the unit system. 2.5 mm is 2.5 / 25.4 = 0.0984252 in and matches metric row
  // 0; 600 mm is 23.622047 in and matches row 6. A width of 0.1 in is row 0 in inches but custom
  // in metric, and the unset -1 selects nothing.
  const Case cases[] = {
      {false, 6.0f, 4, false},
      {false, 5.0f, LineStyleDlg::kCustomWidthValue, true},
      {false, 0.1f, 0, false},
      {true, 0.0984252f, 0, false},
      // 0.1 in lies more than the tolerance from 2.5 mm.
      {true, 0.1f, LineStyleDlg::kCustomWidthValue, true},
      {true, 23.622047f, 6, false},
      {false, -1.0f, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metric << " " << c.width);
    // Set before the dialog is built, because the width list is filled for the unit system in
    // force. It also governs the expected text from FormatValue below.
    ScopedMetric units(app, c.metric);
    LineStyleDlg dialog(nullptr, Style(1, c.width, 1, 0xFF000000u), true);
    BitmapComboBox* widths = dialog.GetWidthList();
    // The extra entry after the presets is the custom one, at index kPresetCount.
    EXPECT_EQ(widths->count(), LineStyleDlg::kPresetCount + 1);
    EXPECT_EQ(widths->currentIndex(), c.selected);
    EXPECT_EQ(widths->GetCustomText(),
              c.custom ? FormatValue(ValueKind::Length, c.width, 2) : QString());
    // Each preset row has its stroke picture, the custom entry none.
    EXPECT_FALSE(widths->GetItemPicture(0).isNull());
    EXPECT_TRUE(widths->GetItemPicture(LineStyleDlg::kPresetCount).isNull());
  }
}

TEST_F(LineStyleDlgTest, ChoosingAPresetTakesTheWidthOfTheUnitSystemInUse) {
  for (bool metric : {false, true}) {
    SCOPED_TRACE(metric);
    ScopedMetric units(app, metric);
    LineStyleDlg dialog(nullptr, Style(1, 5.0f, 1, 0xFF000000u), true);
    dialog.show();
    Choose(dialog.GetWidthList(), 2);
    // Row 2 is 2 in, or 50 mm in metric: 50 / 25.4 = 1.968504 in. The same row therefore stores a
    // different width in each system.
    EXPECT_FLOAT_EQ(dialog.GetLineStyle().width, metric ? 1.968504f : 2.0f);
    EXPECT_TRUE(dialog.GetWidthList()->GetCustomText().isEmpty());
  }
}

TEST_F(LineStyleDlgTest, CustomWidthIsClampedAndShowsAsAPresetWhenItMatches) {
  struct Case {
    std::optional<QString> typed;  // nullopt: cancelled
    float width;
    int selected;
  };
  // Typed widths are held between 0.1 and 72 in, and the result is then compared with the presets.
  // So 0 becomes 0.1 and selects row 0, and 12" selects row 5, while 3" has no preset. Cancelling
  // keeps 5.0 and the custom selection.
  const Case cases[] = {
      {QStringLiteral("0"), 0.1f, 0},
      {QStringLiteral("200\""), 72.0f, LineStyleDlg::kCustomWidthValue},
      {QStringLiteral("12\""), 12.0f, 5},
      {QStringLiteral("3\""), 3.0f, LineStyleDlg::kCustomWidthValue},
      {std::nullopt, 5.0f, LineStyleDlg::kCustomWidthValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or(QStringLiteral("(cancel)")).toStdString());
    LineStyleDlg dialog(nullptr, Style(1, 5.0f, 1, 0xFF000000u), true);
    dialog.show();
    // Queued first, because Choose does not return until the width dialog has closed.
    AnswerCustomWidth(c.typed);
    Choose(dialog.GetWidthList(), LineStyleDlg::kCustomWidthValue);
    EXPECT_FLOAT_EQ(dialog.GetLineStyle().width, c.width);
    EXPECT_EQ(dialog.GetWidthList()->currentIndex(), c.selected);
  }
}

TEST_F(LineStyleDlgTest, TypeListOffersNoLineOnlyWhenAllowed) {
  for (bool noLine : {true, false}) {
    SCOPED_TRACE(noLine);
    LineStyleDlg dialog(nullptr, Style(3, 1.0f, 0, 0xFF000000u), noLine);
    dialog.show();
    BitmapComboBox* types = dialog.GetTypeList();
    // Without "No Line" each type moves up one row, so type 3 is found in row 3 or in row 2. That
    // is why the item's value is compared, not its index.
    ASSERT_EQ(types->count(), noLine ? 6 : 5);
    EXPECT_EQ(types->GetItemValue(types->currentIndex()), 3);
    EXPECT_EQ(types->itemText(0), noLine ? QStringLiteral("No Line") : QString());
    Choose(types, 0);
    EXPECT_EQ(dialog.GetLineStyle().type, noLine ? 0 : 1);
    Choose(types, 4);
    // Row 4 is type 4 with "No Line" at the top and type 5 without it.
    EXPECT_EQ(dialog.GetLineStyle().type, noLine ? 4 : 5);
    Choose(dialog.GetCornerList(), 2);
    EXPECT_EQ(dialog.GetLineStyle().corner, 2);
  }
}

TEST_F(LineStyleDlgTest, MergedStyleKeepsEachObjectsOwnValuesForFieldsLeftUnset) {
  // Types and corners differ; width and colour are shared.
  const ViewMaterial::LineStyle merged = Style(-1, 2.0f, -1, 0xFF00FF00u);
  LineStyleDlg dialog(nullptr, merged, true);
  dialog.show();
  EXPECT_EQ(dialog.GetTypeList()->currentIndex(), -1);
  EXPECT_EQ(dialog.GetCornerList()->currentIndex(), -1);
  // Row 3 is the 4 in preset. Only the width is chosen; type and corner remain unset.
  Choose(dialog.GetWidthList(), 3);
  dialog.accept();
  const QString text = dialog.GetLineStyle().ToString();
  // Applied to two objects of their own type and corner.
  ViewMaterial::LineStyle first = Style(2, 1.0f, 0, 0xFF0000FFu);
  ViewMaterial::LineStyle second = Style(5, 6.0f, 2, 0xFFFF0000u);
  // FromString overwrites just the fields that are set in the text. The first style keeps type 2
  // and corner 0, the second type 5 and corner 2; both take width 4.0 and the green.
  first.FromString(text);
  second.FromString(text);
  EXPECT_EQ(first, Style(2, 4.0f, 0, 0xFF00FF00u));
  EXPECT_EQ(second, Style(5, 4.0f, 2, 0xFF00FF00u));
}

TEST_F(LineStyleDlgTest, ColourComesOpaqueFromTheColourDialogAndCancelKeepsIt) {
  FakePickerDialogs pickers;
  // A mixed colour opens the colour dialog on black.
  LineStyleDlg dialog(nullptr, Style(1, 1.0f, 1, 0), true);
  dialog.show();
  dialog.ChooseColour();
  ASSERT_EQ(pickers.colourRequests.size(), 1u);
  EXPECT_EQ(pickers.colourRequests[0], 0xFF000000u);
  // No colour has been given to the fake picker yet, so this first call counts as cancelled and
  // the colour stays 0, not the black the picker opened on.
  EXPECT_EQ(dialog.GetLineStyle().colour, 0u);
  pickers.colour = 0x00123456u;
  dialog.ChooseColour();
  // The picked value has no alpha; the dialog adds it, turning 0x00123456 into 0xFF123456.
  EXPECT_EQ(dialog.GetLineStyle().colour, 0xFF123456u);
  EXPECT_EQ(dialog.GetSwatch()->GetColor() & 0x00FFFFFFu, 0x00123456u);
}

TEST_F(LineStyleDlgTest, CopyAndPasteCarryTheStyleBetweenDialogs) {
  LineStyleDlg source(nullptr, Style(4, 12.0f, 2, 0xFF336699u), true);
  source.show();
  EXPECT_FALSE(source.GetPasteButton()->isEnabled());
  source.Copy();
  // Copying has to enable Paste in the dialog that is already open, while the second dialog finds
  // it enabled on opening.
  EXPECT_TRUE(source.GetPasteButton()->isEnabled());

  LineStyleDlg target(nullptr, ViewMaterial::LineStyle(), true);
  target.show();
  EXPECT_TRUE(target.GetPasteButton()->isEnabled());
  target.Paste();
  EXPECT_EQ(target.GetLineStyle(), Style(4, 12.0f, 2, 0xFF336699u));
  // With "No Line" in the list the row equals the type. The width of 12 in shows as preset row 5.
  EXPECT_EQ(target.GetTypeList()->currentIndex(), 4);
  EXPECT_EQ(target.GetWidthList()->currentIndex(), 5);
  EXPECT_EQ(target.GetCornerList()->currentIndex(), 2);
}

TEST_F(LineStyleDlgTest, PasteFollowsTheTypeRuleAndIgnoresWhatItCannotRead) {
  struct Case {
    const char* text;
    bool noLine;
    ViewMaterial::LineStyle expected;
  };
  const ViewMaterial::LineStyle start = Style(3, 6.0f, 0, 0xFF00FF00u);
  // The text holds type, width, corner and colour, with the colour in decimal: 4278190080 is
  // 0xFF000000. Type 0 becomes 1 where "No Line" is not offered. Unreadable or empty data must
  // leave all four fields as they were.
  const Case cases[] = {
      {"0,2.0000,1,4278190080", false, Style(1, 2.0f, 1, 0xFF000000u)},
      {"0,2.0000,1,4278190080", true, Style(0, 2.0f, 1, 0xFF000000u)},
      {"garbage", true, start},
      {"", true, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromLatin1(c.text);
    // Builds UTF-16 little endian by hand: the byte order mark, two bytes a character and a
    // two-byte terminator, so "0" becomes 30 00. The high byte is always written as zero, which
    // suits these ASCII texts only.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar ch : text) bytes.append(static_cast<char>(ch.unicode())).append('\0');
    bytes.append('\0').append('\0');
    clipboard.Put(ClipFormat::kLineStyle, text.isEmpty() ? QByteArray() : bytes);
    LineStyleDlg dialog(nullptr, start, c.noLine);
    dialog.show();
    dialog.Paste();
    EXPECT_EQ(dialog.GetLineStyle(), c.expected);
  }
}

TEST_F(LineStyleDlgTest, CustomWidthFieldIsClampedWhenLeftAndAtOk) {
  struct Case {
    float start;
    const char* typed;
    float width;
  };
  // Feet are read too: 7' is 84 in and is cut to 72. A negative width rises to the lower limit
  // like 0 does.
  const Case cases[] = {
      {0.0f, "0", 0.1f},
      {0.0f, "-3\"", 0.1f},
      {6.0f, "200\"", 72.0f},
      {6.0f, "7'", 72.0f},
      {6.0f, "9\"", 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    LineWidthDlg dialog(nullptr, c.start);
    // A start width that is not positive leaves the field empty instead of showing a number.
    EXPECT_EQ(dialog.GetText(),
              c.start > 0.0f ? FormatValue(ValueKind::Length, c.start, 2) : QString());
    dialog.show();
    dialog.GetEdit()->setText(QString::fromLatin1(c.typed));
    dialog.accept();
    // The clamped value is written back into the field, so the text itself must show 72 in after
    // "200" was typed.
    EXPECT_EQ(dialog.GetText(), FormatValue(ValueKind::Length, c.width, 2));
    EXPECT_FLOAT_EQ(ParseValue(ValueKind::Length, dialog.GetText()), c.width);
  }
}

}  // namespace
