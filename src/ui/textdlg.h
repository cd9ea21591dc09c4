#pragma once
// The multi-line text dialog of the property panel's text rows, on the
// dialog base (the skin's background and font, OK and Cancel): a text in a
// large field. Texts keep their line breaks as single line feeds; that is
// what GetText answers after OK. (A plant's names are edited in
// PlantNamesDlg, ui/plantsearchdlgs.h.)

#include <QString>

#include "ui/entrydlgs.h"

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

