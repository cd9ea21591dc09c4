/*
 * Turns the part materials of a selection into one list of distinct textures, lets the user
 * replace them, and writes the result back as an undoable command. EditSelection drives the whole
 * path: merge the objects' lists, run the dialog, then execute EditMaterialsCmd with the dialog's
 * list. Inside the dialog, textures_ keeps what was found and newTextures_ what was chosen; both
 * share their indexes with the list box rows. The override list itself stays unchanged until
 * accept, so cancelling needs no cleanup.
 */
#include "app/partmaterialsdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/entrydialogs.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "platform/stringtable.h"
#include "render/texture.h"
#include "ui/smallpanels.h"
#include "ui/textureimage.h"
#include "util/paths.h"

namespace {

constexpr int kIdCmdName = 6048;         // "Edit Materials"
constexpr int kIdBrowserLabel = 5336;    // "Materials"
constexpr int kPreviewSide = 64;
constexpr int kOptionsSize = 16;

// The data folders the options button's browser lists.
const char* const kBrowserFolders =
    "#material,data\\accessory\\texture\\,data\\building\\door\\,data\\building\\light\\,"
    "data\\building\\roof\\,data\\building\\wall\\,data\\building\\window\\,data\\deck_fence\\,"
    "data\\deck_fence\\board\\,data\\retwall\\,data\\region\\,data\\terrain\\,data\\rock\\,"
    "data\\pool\\accessory\\texture\\,data\\pool\\coping\\,data\\pool\\finish\\,"
    "data\\pool\\tile\\,data\\road\\surface\\,data\\washes\\,data\\hatch\\";

// Texture texts that differ just in upper and lower case count as the same texture throughout
// merging, listing and replacing.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The preview: a left click edits the current material, a right click
// opens the options button's menu.
class MaterialPreview : public TextureImage {
 public:
  MaterialPreview(CustomMaterialDlg& dialog)
      : TextureImage(1, true, true, 0, false), dialog_(dialog) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The preview is created before the options button, so the pointer can still be null here.
    TextureOptionsButton* options = dialog_.GetOptionsButton();
    if (event->button() == Qt::LeftButton && dialog_.GetCurrent() >= 0 && options) {
      options->RunCommand(TextureOptionsButton::kChange);
    } else if (event->button() == Qt::RightButton && options && options->IsEnabled()) {
      options->ShowMenuAt(event->globalPosition().toPoint());
    }
    // Accepting the press in all cases keeps Qt from passing it on to the dialog behind the
    // preview.
    event->accept();
  }

 private:
  CustomMaterialDlg& dialog_;
};

}  // namespace

// ---- Merging.

MaterialOverrides MergePartMaterials(const std::vector<Object*>& objects) {
  MaterialOverrides merged;
  // The first object supplies the entries that the others are compared with, so without it the
  // result is an empty list.
  if (objects.empty() || !objects[0]) return merged;
  objects[0]->GetPartMaterials(merged);
  for (size_t n = 1; n < objects.size(); ++n) {
    if (!objects[n]) break;
    MaterialOverrides other;
    objects[n]->GetPartMaterials(other);
    // Entries are matched by position, which means nothing between lists of different lengths.
    // What was merged from earlier objects is kept, and the objects after this one are not looked
    // at.
    if (other.Count() != merged.Count()) break;
    std::vector<MaterialOverrideEntry>& entries = merged.EditEntries();
    bool stop = false;
    for (int i = 0; i < merged.Count() && !stop; ++i) {
      MaterialOverrideEntry& to = entries[i];
      const MaterialOverrideEntry& from = other.Entries()[i];
      // Differences already merged from the entries before this one stay in the result.
      if (from.partNumber != to.partNumber || from.meshIndex != to.meshIndex) {
        stop = true;
        break;
      }
      // A marker survives further objects. With use colours 1, 0 and 1, the second object sets
      // kLeaveColour and colour 0; the third differs from the marker and sets the same values
      // again.
      if (from.useColour != to.useColour) {
        to.useColour = MaterialOverrideEntry::kLeaveColour;
        to.colour = 0;
      }
      if (from.colour != to.colour) to.colour = 0;
      // An emptied texture stays empty too: for "a", "b", "a" the second object clears it, and the
      // third compares "a" with the empty text and clears it again.
      if (!SameText(from.texture, to.texture)) to.texture.clear();
    }
    if (stop) break;
  }
  return merged;
}

// ---- EditMaterialsCmd.

EditMaterialsCmd::EditMaterialsCmd(const std::vector<Object*>& objects, const MaterialOverrides& list)
    : Cmd(kIdCmdName), list_(list) {
  // The old lists must be read here, before Do changes the objects, since Undo has no other source
  // for them.
  for (Object* object : objects) {
    Record record{object->GetRef(), {}};
    object->GetPartMaterials(record.before);
    records_.push_back(std::move(record));
  }
}

void EditMaterialsCmd::Do() {
  for (const Record& record : records_) {
    // The object is looked up through its reference on each run, and one that can no longer be
    // found is skipped. Undo does the same.
    if (Object* object = record.object.GetObject()) object->SetPartMaterials(list_);
  }
  if (CmdScene* scene = GetCmdScene()) scene->SetRedraw();
}

void EditMaterialsCmd::Undo() {
  for (const Record& record : records_) {
    if (Object* object = record.object.GetObject()) object->SetPartMaterials(record.before);
  }
  if (CmdScene* scene = GetCmdScene()) scene->SetRedraw();
}

// ---- CustomMaterialDlg.

CustomMaterialDlg::CustomMaterialDlg(QWidget* parent, const MaterialOverrides& list, Resource* model)
    : BaseDialog(parent, kHelpTopic), list_(list), model_(model) {
  setObjectName(QStringLiteral("CustomMaterialDlg"));
  setWindowTitle(QStringLiteral("Edit Materials"));
  for (const MaterialOverrideEntry& entry : list_.Entries()) {
    // The first spelling met is the one kept. Entries with "Wall.bmp", "roof.bmp" and "wall.BMP"
    // give two materials, "Wall.bmp" and "roof.bmp". An empty text left by the merge becomes a
    // material of its own.
    const bool known = std::any_of(textures_.begin(), textures_.end(),
                                   [&](const QString& t) { return SameText(t, entry.texture); });
    if (!known) textures_ << entry.texture;
  }
  // Both lists start equal, so a material the user leaves alone compares as unchanged in accept.
  newTextures_ = textures_;

  listBox_ = new QListWidget(this);
  name_ = new QLabel(this);
  auto* preview = new MaterialPreview(*this);
  preview->Create(this, QRect(0, 0, kPreviewSide, kPreviewSide), kPreviewId);
  preview->setFixedSize(kPreviewSide, kPreviewSide);
  preview_ = preview;
  options_ = new TextureOptionsButton(QString::fromLatin1(kBrowserFolders),
                                      platform::LoadString(kIdBrowserLabel), kClassAccessory,
                                      TextureOptionsButton::kAnyKind);
  // The dialog passes itself a second time as the text host: the button reads and changes the
  // current material through GetMaterialText and SetMaterialText.
  options_->Create(this, QRect(0, 0, kOptionsSize + 4, kOptionsSize), kOptionsId, this);
  options_->setFixedSize(kOptionsSize + 4, kOptionsSize);

  SetItem(kListId, listBox_);
  SetItem(kNameId, name_);
  SetItem(kPreviewId, preview_);
  SetItem(kOptionsId, options_);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Materials:"), this), 0, 0);
  grid->addWidget(listBox_, 1, 0, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Texture:"), this), 0, 1, 1, 2);
  grid->addWidget(preview_, 1, 1);
  grid->addWidget(options_, 1, 2, Qt::AlignVCenter);
  grid->addWidget(name_, 2, 1, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  QDialogButtonBox* buttons = MakeButtons(true);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  // The row added here is just a notice. The selection signal stays unconnected and current_ is
  // -1, so selecting that row has no effect.
  if (textures_.isEmpty()) {
    listBox_->addItem(QStringLiteral("(No materials found)"));
    current_ = -1;
    name_->setEnabled(false);
    options_->Enable(false);
    preview_->setEnabled(false);
    ok_->setEnabled(false);
  } else {
    for (int i = 0; i < textures_.size(); ++i) listBox_->addItem(QStringLiteral("Material %1").arg(i + 1));
    current_ = 0;
    // The row is selected before the signal is connected, so the first display comes from the
    // single ShowCurrent call below.
    listBox_->setCurrentRow(0);
    connect(listBox_, &QListWidget::currentRowChanged, this, [this](int row) { SetCurrent(row); });
  }
  ShowCurrent();
}

CustomMaterialDlg::~CustomMaterialDlg() = default;

void CustomMaterialDlg::SetCurrent(int index) {
  if (textures_.isEmpty()) return;
  current_ = index;
  // Moving the list box emits currentRowChanged, which calls this method again. By then the row
  // equals the index, so the nested call goes no deeper.
  if (listBox_->currentRow() != index) listBox_->setCurrentRow(index);
  ShowCurrent();
}

void CustomMaterialDlg::ShowCurrent() {
  // The index can be -1, either without materials or when the list box reports that no row is
  // current; the display is then left as it was.
  if (current_ < 0 || current_ >= newTextures_.size()) return;
  const QString& text = newTextures_[current_];
  const TextureKey key = ParseTextureKey(text);
  // A picture shows its file name; colours and gradients have none.
  name_->setText(key.kind == TextureKey::kPicture ? GetFileName(key.name) : QString());
  preview_->SetTexture(text, 0);
}

QString CustomMaterialDlg::GetMaterialText() {
  if (current_ < 0 || current_ >= newTextures_.size()) return QString();
  // The text handed to the button is cut to the longest one an override entry may hold.
  return newTextures_[current_].left(MaterialOverrides::kMaxTextLength);
}

// Records the choice in newTextures_ and refreshes the preview; the override entries are rewritten
// in accept.
void CustomMaterialDlg::SetMaterialText(const QString& text) {
  if (current_ < 0 || current_ >= newTextures_.size()) return;
  newTextures_[current_] = text;
  ShowCurrent();
}

void CustomMaterialDlg::accept() {
  // Without materials there is nothing to confirm.
  if (textures_.isEmpty()) return;
  std::vector<MaterialOverrideEntry>& entries = list_.EditEntries();
  for (int i = 0; i < textures_.size(); ++i) {
    // Skipping unchanged materials leaves their entries with the spelling they came with, which
    // may vary in case from the one listed.
    if (SameText(textures_[i], newTextures_[i])) continue;
    for (MaterialOverrideEntry& entry : entries) {
      if (SameText(entry.texture, textures_[i])) entry.texture = newTextures_[i];
    }
  }
  BaseDialog::accept();
}

bool CustomMaterialDlg::EditSelection(QWidget* parent, const std::vector<Object*>& selection) {
  // The first object alone decides whether the dialog opens, as the merged list and the model both
  // start from it.
  if (selection.empty() || !selection[0]) return false;
  std::vector<Resource*> resources;
  selection[0]->CollectResources(resources);
  if (resources.empty() || !resources[0]) return false;
  CustomMaterialDlg dialog(parent, MergePartMaterials(selection), resources[0]);
  if (dialog.exec() != QDialog::Accepted) return false;
  ExecuteCmd(std::make_unique<EditMaterialsCmd>(selection, dialog.GetList()));
  return true;
}

void InstallPartMaterialsEditor() {
  SetPartMaterialsEditor([](const std::vector<Object*>& selection) {
    // The result is dropped because the panel's callback returns nothing.
    CustomMaterialDlg::EditSelection(EntryDialogParent(), selection);
  });
}
