#pragma once
// The editor's message box: a skinned dialog captioned with the program's
// name, a standard icon, the message in a 10-point font and the button set
// of the message-box style (platform::MessageBoxType). It ends with the
// button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No; Esc (or closing the window)
// ends with 2 whatever the buttons.

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStyle>
#include <vector>

#include "piceditor/window/commandtarget.h"

class QLabel;

namespace dantrel {

class Button;
class Groupbox;

class PromptDlg : public QDialog, public CommandTarget {
 public:
  // Control ids.
  static constexpr int kFrameId = 3009;
  static constexpr int kTextId = 3010;
  static constexpr int kIconId = 3011;
  static constexpr int kOkAloneId = 1;
  static constexpr int kOkId = 3013;
  static constexpr int kCancelId = 3012;
  static constexpr int kYesId = 3036;
  static constexpr int kNoId = 3035;
  static constexpr int kYesOfThreeId = 3039;
  static constexpr int kNoOfThreeId = 3038;
  static constexpr int kCancelOfThreeId = 3037;
  // The caption's string.
  static constexpr int kCaptionId = 57344;

  // The message is the string of the id with its "%s" replaced by the
  // argument (by nothing when there is none).
  PromptDlg(QWidget* parent, int messageId, const QString& argument, unsigned style);
  // The message as given.
  PromptDlg(QWidget* parent, const QString& message, unsigned style);
  ~PromptDlg() override;

  // The buttons a style shows, left to right: style & 0xF 1 OK/Cancel, 3
  // Yes/No/Cancel, 4 Yes/No, anything else OK alone.
  static std::vector<int> ButtonIdsOf(unsigned style);
  // The icon of a style: style & 0xF0 16 error, 32 question, 64
  // information, anything else (0 and 48 too) warning.
  static QStyle::StandardPixmap IconOf(unsigned style);
  // The result a button ends the box with.
  static int ResultOf(int buttonId);

  const QString& Message() const { return message_; }
  unsigned Style() const { return style_; }
  Button* ButtonById(int id) const;
  QLabel* TextStatic() const { return textStatic_; }
  QLabel* IconStatic() const { return iconStatic_; }

  void OnControlCommand(int id) override;
  // Esc and the window's close box end with Cancel (2).
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Enter answers with the first button of the set (OK or Yes), as a
  // message box's default button does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();

  QString message_;
  unsigned style_;
  QFont textFont_;
  Groupbox* frameGroup_ = nullptr;
  QLabel* iconStatic_ = nullptr;
  QLabel* textStatic_ = nullptr;
  std::vector<Button*> buttons_;
};

// Shows the text in the editor's message box with the buttons and icon of
// the type, owned by the window; the button pressed. The main window
// answers EditorUi::ShowMessage with it.
int ShowPromptBox(const QString& text, unsigned type, QWidget* owner);

}  // namespace dantrel
