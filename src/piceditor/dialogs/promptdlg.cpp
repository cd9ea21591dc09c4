/*
 * Builds and runs a modal message box from a message and a style word. The constructor stores both
 * and calls Build, which creates the controls, measures the text and fixes the window size, so no
 * layout happens later. One group of style bits selects the buttons through ButtonIdsOf and
 * another the icon through IconOf. A pressed button arrives in OnControlCommand, and ResultOf
 * turns its id into the value that exec returns; Enter takes the same path, while Esc ends through
 * reject.
 */
#include "piceditor/dialogs/promptdlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"

namespace dantrel {

namespace {

// Layout in pixels: the frame round icon and text, the buttons in a row
// below it at the right.
constexpr int kPromptMargin = 8;
constexpr int kPromptFramePadding = 12;
constexpr int kPromptIconSize = 32;
constexpr int kPromptButtonWidth = 75;
constexpr int kPromptButtonHeight = 23;
constexpr int kPromptButtonGap = 6;
constexpr int kPromptMinTextWidth = 180;
constexpr int kPromptMaxTextWidth = 360;

QString PromptButtonCaption(int id) {
  switch (id) {
    case PromptDlg::kCancelId:
    case PromptDlg::kCancelOfThreeId:
      return QStringLiteral("Cancel");
    case PromptDlg::kYesId:
    case PromptDlg::kYesOfThreeId:
      return QStringLiteral("Yes");
    case PromptDlg::kNoId:
    case PromptDlg::kNoOfThreeId:
      return QStringLiteral("No");
    default:
      return QStringLiteral("OK");
  }
}

}  // namespace

// The string is loaded and filled in before the other constructor runs, because Build measures the
// finished message.
PromptDlg::PromptDlg(QWidget* parent, int messageId, const QString& argument, unsigned style)
    : PromptDlg(parent, platform::FormatWithArg(platform::LoadString(messageId), argument),
                style) {}

// Build comes last: it reads message_, style_ and textFont_.
PromptDlg::PromptDlg(QWidget* parent, const QString& message, unsigned style)
    : QDialog(parent), message_(message), style_(style),
      textFont_(QStringLiteral("MS Shell Dlg"), 10) {
  Build();
}

PromptDlg::~PromptDlg() = default;

// The order counts twice: Build places the buttons in it from left to right, and keyPressEvent
// answers Enter with the first. The list is never empty.
std::vector<int> PromptDlg::ButtonIdsOf(unsigned style) {
  switch (style & platform::kMbButtonMask) {
    case platform::kMbOkCancel:
      return {kOkId, kCancelId};
    case platform::kMbYesNoCancel:
      return {kYesOfThreeId, kNoOfThreeId, kCancelOfThreeId};
    case platform::kMbYesNo:
      return {kYesId, kNoId};
    default:
      return {kOkAloneId};
  }
}

// Button bits are masked out first, so 36 (32 + 4) gives the question icon here and Yes/No in
// ButtonIdsOf.
QStyle::StandardPixmap PromptDlg::IconOf(unsigned style) {
  switch (style & platform::kMbIconMask) {
    case platform::kMbIconError:
      return QStyle::SP_MessageBoxCritical;
    case platform::kMbIconQuestion:
      return QStyle::SP_MessageBoxQuestion;
    case platform::kMbIconInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      return QStyle::SP_MessageBoxWarning;
  }
}

// Both Cancel ids end in the default case, as does an id that belongs to no button.
int PromptDlg::ResultOf(int buttonId) {
  switch (buttonId) {
    case kOkAloneId:
    case kOkId:
      return platform::kIdOk;
    case kYesId:
    case kYesOfThreeId:
      return platform::kIdYes;
    case kNoId:
    case kNoOfThreeId:
      return platform::kIdNo;
    default:
      return platform::kIdCancel;
  }
}

void PromptDlg::Build() {
  setWindowTitle(platform::LoadString(kCaptionId));
  setFont(ControlSkin().DialogFont());

  frameGroup_ = new Groupbox(0, QString(), this);
  iconStatic_ = new QLabel(this);
  iconStatic_->setPixmap(
      style()->standardIcon(IconOf(style_), nullptr, this).pixmap(kPromptIconSize));
  textStatic_ = new QLabel(this);
  textStatic_->setFont(textFont_);
  textStatic_->setWordWrap(true);
  // Without this the label would guess the format, and a message that looks like HTML would be
  // rendered instead of shown as typed.
  textStatic_->setTextFormat(Qt::PlainText);
  textStatic_->setText(message_);
  QPalette textPalette = textStatic_->palette();
  textPalette.setColor(QPalette::WindowText, EditorSkin::EnabledTextColor());
  textStatic_->setPalette(textPalette);

  // Every button exists; the style's set is shown.
  const int allIds[] = {kOkAloneId, kOkId, kCancelId, kYesId, kNoId,
                        kYesOfThreeId, kNoOfThreeId, kCancelOfThreeId};
  for (int id : allIds) {
    auto* button = new Button(id, PromptButtonCaption(id), this);
    button->resize(kPromptButtonWidth, kPromptButtonHeight);
    // Visible children would appear together with the dialog, so all start hidden and the loop at
    // the end shows the chosen ones.
    button->hide();
    buttons_.push_back(button);
  }
  const std::vector<int> shown = ButtonIdsOf(style_);
  // The last button has no gap after it: three buttons take 3 * 81 - 6 = 237 pixels, two take 156.
  const int rowWidth = int(shown.size()) * (kPromptButtonWidth + kPromptButtonGap) -
                       kPromptButtonGap;

  // The text's own width within the limits; the box is at least as wide as
  // its button row.
  const QFontMetrics metrics(textFont_);
  // 8 + 12 + 32 + 12 = 64 pixels lie left of the text; with 20 more on the right, chrome is 84.
  const int textLeft = kPromptMargin + kPromptFramePadding + kPromptIconSize + kPromptFramePadding;
  const int chrome = textLeft + kPromptFramePadding + kPromptMargin;
  // The whole message is measured as one line. One of 500 pixels is cut to 360 and wraps in a box
  // 444 wide; a short one gets 180 and a box of 264, which already exceeds the 253 that three
  // buttons need.
  int textWidth = std::clamp(metrics.horizontalAdvance(message_) + 2, kPromptMinTextWidth,
                             kPromptMaxTextWidth);
  const int width = std::max(textWidth + chrome, rowWidth + 2 * kPromptMargin);
  // If the button row decided the width, the text takes up the extra room, so the wrapping below
  // is measured at the final width.
  textWidth = width - chrome;
  const QRect textBounds =
      metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, message_);
  // A one-line message still gets the icon's height, so the frame encloses the icon.
  const int textHeight = std::max(textBounds.height(), kPromptIconSize);
  const int textTop = kPromptMargin + kPromptFramePadding;

  textStatic_->setGeometry(textLeft, textTop, textWidth, textHeight);
  iconStatic_->setGeometry(kPromptMargin + kPromptFramePadding, textTop, kPromptIconSize,
                           kPromptIconSize);
  iconStatic_->show();
  const int frameHeight = textHeight + 2 * kPromptFramePadding;
  frameGroup_->setGeometry(kPromptMargin, kPromptMargin, width - 2 * kPromptMargin, frameHeight);
  // The frame is a sibling of the icon and text, not their parent, so it has to lie beneath them.
  frameGroup_->lower();

  const int rowTop = kPromptMargin + frameHeight + kPromptMargin;
  // The row ends at the right margin: in a box of 264, two buttons start at 100 and 181, and the
  // second ends at 256.
  int x = width - kPromptMargin - rowWidth;
  for (int id : shown) {
    Button* button = ButtonById(id);
    button->move(x, rowTop);
    button->show();
    x += kPromptButtonWidth + kPromptButtonGap;
  }
  setFixedSize(width, rowTop + kPromptButtonHeight + kPromptMargin);
}

// Hidden buttons are found too, so a result that is not null does not mean the button is on
// screen.
Button* PromptDlg::ButtonById(int id) const {
  for (Button* button : buttons_) {
    if (button->Id() == id) return button;
  }
  return nullptr;
}

void PromptDlg::OnControlCommand(int id) {
  if (ButtonById(id)) done(ResultOf(id));
}

// QDialog's own reject would end with 0, which is not one of the message-box results.
void PromptDlg::reject() { done(platform::kIdCancel); }

// Enter is handled before QDialog sees it, since QDialog would look for a default push button.
// Other keys go on to QDialog, which turns Esc into reject.
void PromptDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const std::vector<int> shown = ButtonIdsOf(style_);
    if (!shown.empty()) OnControlCommand(shown.front());
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PromptDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ControlSkin().FillBackground(painter, rect(), mapToGlobal(QPoint(0, 0)));
}

int ShowPromptBox(const QString& text, unsigned type, QWidget* owner) {
  PromptDlg dialog(owner, text, type);
  return dialog.exec();
}

}  // namespace dantrel
