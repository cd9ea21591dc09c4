#pragma once
// Two small modal dialogs of the property panel's text rows, on the dialog
// base (the skin's background and font, OK and Cancel):
//  - TextDlg: a multi-line text in a large field with OK and Cancel. Texts
//    keep their line breaks as single line feeds; that is what GetText
//    answers after OK.
//  - PlantNamesDlg: a plant's common and botanical names in two fields
//    with OK and Cancel.

#include <QString>

#include "ui/entrydlgs.h"

class QLineEdit;
class QPlainTextEdit;

class TextDlg : public BaseDialog {
 public:
  // The dialog's resource number.
  static constexpr int kDialogId = 4011;

  // The field opens with `text` (empty when null), all of it selected.
  TextDlg(QWidget* parent, const QString& text);
  ~TextDlg() override;

  // The field's text with line feeds as line breaks: carriage returns are
  // removed, every other character comes back as it was shown.
  QString GetText() const;
  QPlainTextEdit* GetEdit() const { return edit_; }

 private:
  QPlainTextEdit* edit_ = nullptr;
};

class PlantNamesDlg : public BaseDialog {
 public:
  PlantNamesDlg(const QString& firstName, const QString& secondName, QWidget* parent);
  ~PlantNamesDlg() override;

  QString GetFirstName() const;
  QString GetSecondName() const;
  QLineEdit* GetFirstEdit() const { return first_; }
  QLineEdit* GetSecondEdit() const { return second_; }

 private:
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
};
