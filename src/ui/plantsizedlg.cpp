/*
 * Asks for a hand-typed plant size and feeds the answer back into a size list.
 * ResolvePlantCustomSize decides whether a list report is the custom entry, obtains a size through
 * the installed asker or the modal dialog, and writes it to both the list and the caller's text.
 * The asker lives in one process-wide slot, which SetPlantSizeAsker swaps.
 */
#include "ui/plantsizedlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/proprecord.h"
#include "ui/combobox.h"
#include "ui/propdlg.h"
#include "ui/uilists.h"

namespace {

PlantSizeAsker& PlantSizeAskerSlot() {
  static PlantSizeAsker asker;
  return asker;
}

bool AskPlantSizeByDialog(QWidget* parent, QString& text) {
  PlantSizeDlg dialog(parent, text);
  if (dialog.exec() != QDialog::Accepted) return false;
  text = dialog.GetText();
  return true;
}

}  // namespace

PlantSizeDlg::PlantSizeDlg(QWidget* parent, const QString& text)
    : BaseDialog(parent, 0), text_(text) {
  setObjectName(QStringLiteral("PlantSizeDlg"));
  setWindowTitle(QStringLiteral("Custom Plant Size"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("PlantSize"));
  edit_->setMinimumWidth(140);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Plant size:"), this));
  row->addWidget(edit_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MakeButtons(true));
  SetItem(kSizeId, edit_);
  // The field must be registered under kSizeId first: this runs DoDataExchange, which exchanges by
  // that id and fills the field with text_. The selection then covers the whole text, so typing
  // replaces it.
  UpdateData(false);
  edit_->selectAll();
  edit_->setFocus();
}

PlantSizeDlg::~PlantSizeDlg() = default;

void PlantSizeDlg::DoDataExchange(DataExchange& dx) { ExchangeText(dx, kSizeId, text_); }

PlantSizeAsker SetPlantSizeAsker(PlantSizeAsker asker) {
  PlantSizeAsker previous = std::move(PlantSizeAskerSlot());
  PlantSizeAskerSlot() = std::move(asker);
  return previous;
}

bool ResolvePlantCustomSize(PropDlg& panel, int32_t sizeId, QString& text) {
  auto* list = dynamic_cast<UIListBoxString*>(panel.FindControl(sizeId));
  if (!list || !list->GetList()) return true;
  // The entry itself is reported when chosen; a size shown in its place
  // is an ordinary value.
  const int count = list->GetList()->count();
  // An empty list has current index -1, which equals count - 1, so the zero test is needed to keep
  // it from matching as the last entry.
  if (count == 0 || list->GetList()->currentIndex() != count - 1) return true;
  if (text != list->GetList()->itemText(count - 1)) return true;

  // The dialog starts from the size shown before the entry was chosen.
  QString size;
  if (const PropRecordList* records = panel.GetRecordList()) {
    if (const PropRecord* record = records->Get(sizeId)) size = record->value;
  }
  const PlantSizeAsker& asker = PlantSizeAskerSlot();
  const bool ok = asker ? asker(&panel, size) : AskPlantSizeByDialog(&panel, size);
  if (!ok) {
    panel.UpdateValues();
    return false;
  }
  if (size.isEmpty()) size = QStringLiteral("\n");
  list->SetValueText(size, true, false);
  text = size;
  return true;
}
