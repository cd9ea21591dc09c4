#pragma once
// "Custom Plant Size": the size text of a plant typed by hand, asked when
// the last entry of a plant panel's size list ("Custom Size...") is
// chosen. And the rule the plant panels share for that entry.

#include <QString>
#include <cstdint>
#include <functional>

#include "ui/entrydlgs.h"

class QLineEdit;
class PropDlg;

class PlantSizeDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4417;
  static constexpr int kSizeId = 3065;

  PlantSizeDlg(QWidget* parent, const QString& text);
  ~PlantSizeDlg() override;

  // The size text: the caller's until OK takes the field's.
  const QString& GetText() const { return text_; }

  QLineEdit* GetEdit() const { return edit_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  QString text_;
  QLineEdit* edit_ = nullptr;
};

// Asks for a custom size, starting from the text: true and the typed text
// on OK. The program shows PlantSizeDlg; tests put an answer of their own
// in its place (null puts the dialog back) and get the one it replaces.
using PlantSizeAsker = std::function<bool(QWidget* parent, QString& text)>;
PlantSizeAsker SetPlantSizeAsker(PlantSizeAsker asker);

// A report of a plant panel's size list (a UIListBoxString): when its
// last entry, "Custom Size...", is the one chosen (and reported as
// itself), the size is asked for
// over the panel. Cancelled: the panel shows the objects' size again and
// the result is false (the edit is dropped). OK: the typed text (a single
// line feed for an empty one, which stands for no size) becomes the
// list's value and the edited text. Any other report passes unchanged
// (true).
bool ResolvePlantCustomSize(PropDlg& panel, int32_t sizeId, QString& text);
