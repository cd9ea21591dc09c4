/*
 * Lets the user edit a private copy of the layers and hands it back to the design only after OK.
 * Row i of the list stands for layer i of the copy, and current_ is an index into both, so each
 * operation changes the copy first and then brings the list, the buttons and the object count into
 * line. Operations that alter something set changed_, which decides whether Cancel asks for
 * confirmation. Run ties the steps together: build the dialog, execute it, and call Commit while
 * the dialog still exists.
 */
#include "app/layersdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/showhidedlg.h"
#include "core/object.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/checkbox.h"
#include "ui/showhidelist.h"

namespace {

constexpr int kIdLayerTitle = 7051;       // "Layer"
constexpr int kIdHoldsOne = 7052;         // "The selected layer contains 1 object"
constexpr int kIdHoldsMany = 7053;        // "The selected layer contains %d objects"
constexpr int kIdNameTaken = 6501;        // "%s already exists. ..."
constexpr int kIdDeleteObjects = 6555;    // "%s contains %d object(s). ..."
constexpr int kIdCancelChanges = 6695;    // "Are you sure you want to cancel your changes?"

using Flags = ShowHideListCtrl::RowFlag;

// The first "%d" of a message format replaced by the number.
QString WithNumber(QString format, int number) {
  // A format without "%d" comes back unchanged, so a string that leaves the number out still
  // works.
  const qsizetype at = format.indexOf(QLatin1String("%d"));
  if (at >= 0) format.replace(at, 2, QString::number(number));
  return format;
}

}  // namespace

// The widgets are created first, then laid out and registered, and only then filled, because
// FillList and RefreshButtons use the list, both buttons and the info label without null checks.
EditLayersDlg::EditLayersDlg(QWidget* parent, Scene& scene)
    : BaseDialog(parent, kHelpTopic), scene_(scene) {
  setObjectName(QStringLiteral("EditLayersDlg"));
  setWindowTitle(QStringLiteral("Edit Layers"));
  // Also fills idTable_. DeleteLayer relies on its order: the position of an id there is the index
  // that layer has in the design.
  layers_ = scene.GetLayers().MakeEditCopy(idTable_);
  // Keeps the starting row inside the copy: a current layer of 7 with 5 layers becomes 4. The copy
  // must hold at least one layer, or the upper bound would fall below 0.
  current_ = std::clamp(scene.GetLayers().GetCurrentLayer(), 0, layers_.Count() - 1);

  list_ = MakeHideLockList(this, kListId, platform::LoadString(kIdLayerTitle), 52,
                           QSize(300, 220));
  list_->SetRenameEnabled(true);
  // Both sinks drop their first argument. A rename carries no row of its own and applies to
  // current_.
  list_->SetCellSink([this](int, int row, int column) { OnCell(row, column); });
  list_->SetRenameSink([this](int, const QString& name) { OnRename(name); });

  add_ = MakeOperationButton(this, QStringLiteral("Add Layer"), [this] { AddLayer(); });
  delete_ = MakeOperationButton(this, QStringLiteral("Delete Layer"), [this] { DeleteLayer(); });
  QVBoxLayout* buttons = MakeAllButtons(
      this, [this] { ShowAll(); }, [this] { HideAll(); }, [this] { LockAll(); },
      [this] { UnlockAll(); });
  // Placed at positions 0 to 2, these two buttons and the gap come above the four "all" buttons
  // already in the layout.
  buttons->insertWidget(0, add_);
  buttons->insertWidget(1, delete_);
  buttons->insertSpacing(2, 8);

  info_ = new QLabel(this);
  disable_ = new Checkbox;
  disable_->setParent(this);
  disable_->TakeOver();
  disable_->setText(QStringLiteral("Disable (lock and gray) objects outside the current layer"));
  disable_->SetState(scene.DisableInactiveLayers() ? Checkbox::kChecked : Checkbox::kUnchecked);
  auto* tip = new QLabel(
      QStringLiteral("Tip: Use the Hide option to hide all objects in the layer. Use the Lock "
                     "option to prevent objects in the layer from being selected. Use the "
                     "Disable option to edit objects one layer at a time."),
      this);
  tip->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(info_);
  layout->addWidget(disable_);
  layout->addWidget(tip);
  layout->addWidget(MakeButtons(true));

  SetItem(kListId, list_);
  SetItem(kAddId, add_);
  SetItem(kDeleteId, delete_);
  SetItem(kInfoId, info_);
  SetItem(kDisableId, disable_);

  FillList();
  RefreshButtons();
  // Cleared last, so that nothing done while setting up counts as an edit and an untouched dialog
  // closes without a question.
  changed_ = false;
}

EditLayersDlg::~EditLayersDlg() = default;

// Rebuilds every row from the copy, which restores the match between row and layer index after an
// add or delete. The rows must exist before RefreshRowFlags, which only visits rows already in the
// list.
void EditLayersDlg::FillList() {
  list_->clear();
  for (int i = 0; i < layers_.Count(); ++i) list_->AddRow(layers_.At(i).name, 0);
  RefreshRowFlags();
  list_->SelectRow(current_);
  if (QTreeWidgetItem* item = list_->topLevelItem(current_)) list_->scrollToItem(item);
}

void EditLayersDlg::RefreshRowFlags() {
  for (int i = 0; i < layers_.Count() && i < list_->RowCount(); ++i) {
    const LayerRecord& layer = layers_.At(i);
    // The layer index goes into the upper 16 bits and the state bits stay below: row 3 starts from
    // 0x00030000 plus the expanded flag.
    uint32_t flags = Flags::kExpanded | (static_cast<uint32_t>(i) << 16);
    if (layer.hidden) flags |= Flags::kHideOn;
    if (layer.locked) flags |= Flags::kLockOn;
    list_->SetRowFlags(i, flags);
  }
  list_->viewport()->update();
}

// Collects through a fresh LayerList, so the working copy takes no part in the count.
int EditLayersDlg::CountObjectsOn(int layer) {
  std::vector<Object*> objects;
  LayerList().CollectObjects(layer, objects);
  return static_cast<int>(objects.size());
}

void EditLayersDlg::RefreshButtons() {
  delete_->setEnabled(layers_.Count() > 1);
  add_->setEnabled(layers_.Count() < kAddLimit);
  const int count = CountObjectsOn(current_);
  // One object has its own text; zero uses the plural form and shows "0".
  info_->setText(count == 1 ? platform::LoadString(kIdHoldsOne)
                            : WithNumber(platform::LoadString(kIdHoldsMany), count));
}

void EditLayersDlg::OnCell(int row, int column) {
  if (!layers_.IsValidIndex(row)) return;
  // The row is made current before the column is looked at, so a single click on the hide or lock
  // column of another row both selects that layer and toggles its flag.
  if (row != current_) {
    current_ = row;
    changed_ = true;
  }
  if (column == 1 || column == 2) {
    LayerRecord& layer = layers_.At(current_);
    bool& flag = column == 1 ? layer.hidden : layer.locked;
    flag = !flag;
    RefreshRowFlags();
    changed_ = true;
  }
  RefreshButtons();
}

void EditLayersDlg::OnRename(const QString& name) {
  const QString text = name.trimmed();
  if (text.isEmpty() || !layers_.IsValidIndex(current_)) return;
  const int found = layers_.FindByName(text);
  // The name found belongs to the layer itself, so there is no clash and nothing to record as an
  // edit.
  if (found == current_) return;
  if (found >= 0) {
    platform::ShowMessageBox(
        {platform::FormatWithArg(platform::LoadString(kIdNameTaken), text), windowTitle(),
         platform::kMbOk | platform::kMbIconWarning, static_cast<QWidget*>(this)});
    return;
  }
  layers_.At(current_).name = text;
  list_->SetRowText(current_, text);
  changed_ = true;
}

void EditLayersDlg::AddLayer() {
  if (layers_.Count() >= LayerList::kMaxLayers) return;
  LayerRecord layer;
  layer.name = layers_.MakeNewLayerName();
  layers_.Append(layer);
  // Append puts the new layer at the end, so the last index is the one to select.
  current_ = layers_.Count() - 1;
  FillList();
  RefreshButtons();
  changed_ = true;
}

void EditLayersDlg::DeleteLayer() {
  // The last layer cannot go, which keeps current_ pointing at a real layer.
  if (!layers_.IsValidIndex(current_) || layers_.Count() <= 1) return;
  // A layer of the design (not one added here) takes its objects with it:
  // the user confirms that first.
  const auto initial = std::find(idTable_.begin(), idTable_.end(), layers_.At(current_).id);
  if (layers_.At(current_).id != 0 && initial != idTable_.end()) {
    // Objects still carry design indexes, which differ from rows once a layer is deleted. With ids
    // 10, 20, 30 and the first one removed, id 20 is at row 0 but its objects are counted on
    // design layer 1.
    const int count = CountObjectsOn(static_cast<int>(initial - idTable_.begin()));
    if (count > 0) {
      // The number goes in before the name, so a layer name that itself contains "%d" is left as
      // typed.
      const QString text = platform::FormatWithArg(
          WithNumber(platform::LoadString(kIdDeleteObjects), count), list_->GetRowText(current_));
      if (platform::ShowMessageBox({text, windowTitle(),
                                    platform::kMbYesNo | platform::kMbIconQuestion, static_cast<QWidget*>(this)}) !=
          platform::kIdYes) {
        changed_ = true;
        return;
      }
    }
  }
  layers_.RemoveAt(current_);
  // The next layer moves into the freed index and becomes current. Deleting index 4 of 5 leaves no
  // next one, so min(4, 3) selects the new last layer.
  current_ = std::min(current_, layers_.Count() - 1);
  FillList();
  RefreshButtons();
  changed_ = true;
}

// The member pointer selects hidden or locked, so the four buttons share one loop. Only real
// differences count: Show All with every layer visible leaves changed_ alone.
bool EditLayersDlg::SetAll(bool LayerRecord::*flag, bool on) {
  bool any = false;
  for (int i = 0; i < layers_.Count(); ++i) {
    bool& value = layers_.At(i).*flag;
    if (value != on) {
      value = on;
      any = true;
    }
  }
  if (any) {
    RefreshRowFlags();
    changed_ = true;
  }
  return any;
}

void EditLayersDlg::ShowAll() { SetAll(&LayerRecord::hidden, false); }
void EditLayersDlg::HideAll() { SetAll(&LayerRecord::hidden, true); }
void EditLayersDlg::LockAll() { SetAll(&LayerRecord::locked, true); }
void EditLayersDlg::UnlockAll() { SetAll(&LayerRecord::locked, false); }

void EditLayersDlg::accept() {
  scene_.Flags().SetDisableInactiveLayers(disable_->GetState() == Checkbox::kChecked);
  BaseDialog::accept();
}

void EditLayersDlg::reject() {
  // The question appears only when changed_ is set, because the second operand is not evaluated
  // otherwise.
  if (changed_ &&
      platform::ShowMessageBox({platform::LoadString(kIdCancelChanges), windowTitle(),
                                platform::kMbYesNo | platform::kMbIconQuestion, static_cast<QWidget*>(this)}) ==
          platform::kIdNo) {
    return;
  }
  BaseDialog::reject();
}

void EditLayersDlg::Commit() const {
  LayerList::CommitLayerEdit(layers_, current_, idTable_);
  scene_.SetRedraw();
}

bool EditLayersDlg::Run(QWidget* parent, Scene& scene) {
  EditLayersDlg dialog(parent, scene);
  // The result tells how the dialog ended, not whether any layer was altered.
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Commit();
  return true;
}
