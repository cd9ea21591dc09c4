#pragma once
// "Search for Artwork": the text that the library browser's Search
// category looks for in the items' names.

#include <QString>

#include "ui/entrydlgs.h"

class QLineEdit;

class ArtSearchDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4434;
  static constexpr int kTextId = 4419;

  ArtSearchDlg(const QString& text, QWidget* parent);
  ~ArtSearchDlg() override;

  // After OK: the typed text without white space at either end.
  const QString& GetText() const { return text_; }

  void accept() override;

  QLineEdit* GetEdit() const { return edit_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  QString text_;
  QLineEdit* edit_ = nullptr;
};
