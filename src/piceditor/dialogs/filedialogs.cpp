/*
 * Asks the user for a picture file to open or save, with a live preview under the file list. The
 * two Prompt functions build a PreviewFileDialog, run it modally and write the result back into
 * the caller's path. Filter texts pass through NameFiltersOf on their way into the dialog, and for
 * saving PlanSavePicture first splits the proposed path into folder, name, filter entry and
 * default extension. While the dialog is open, Qt's signals drive OnFileNameChange and
 * OnFolderChange, which keep the picture and the name line in step.
 */
#include "piceditor/dialogs/filedialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <memory>

#include "piceditor/image/image.h"
#include "piceditor/image/picturefile.h"
#include "piceditor/image/streams.h"
#include "piceditor/window/bitmappreview.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace dantrel {

namespace {

constexpr int kFileDialogPictureFilesId = 6005;
constexpr int kFileDialogAllFilesId = 6000;

// The preview panel below the file list: 311 x 90 dialog units, the preview
// at (3, 3) over 90 x 83 units, the name line at (98, 10) over 200 x 8.
constexpr int kFileDialogPanelWidth = 466;
constexpr int kFileDialogPanelHeight = 146;
const QRect kFileDialogPreviewRect(4, 5, 135, 135);
const QRect kFileDialogNameRect(147, 16, 300, 13);

// The interface colour (0x00BBGGRR) of a colour.
uint32_t FileDialogColorRef(const QColor& colour) {
  // Red goes into the low byte: red 255, green 128, blue 0 gives 0x000080FF.
  return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

QWidget* FileDialogOwner(QWidget* owner) {
  return owner ? owner : QApplication::activeWindow();
}

}  // namespace

// The order of the entries must match kOrder in SaveFilterIndexOf, whose result selects one of
// them by number.
const char kSavePictureFilter[] =
    "TGA (*.tga) - Recommended for best quality |*.tga|BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|"
    "PNG (*.png)|*.png|All Files (*.*)|*.*||";

QString OpenPictureFilter() {
  QStringList patterns;
  for (const char* extension : PictureExtensions)
    patterns << QStringLiteral("*") + QLatin1String(extension);
  // The patterns appear twice: joined by ';' inside the visible description, then as the pattern
  // part that does the matching. The space after each ';' there is harmless because NameFiltersOf
  // trims every piece.
  return platform::LoadString(kFileDialogPictureFilesId) + QStringLiteral(" (") +
         patterns.join(u';') + QStringLiteral(")|") + patterns.join(QStringLiteral("; ")) +
         QStringLiteral("|") + platform::LoadString(kFileDialogAllFilesId) +
         QStringLiteral(" (*.*)|*.*||");
}

QStringList NameFiltersOf(const QString& filter) {
  QStringList nameFilters;
  const QStringList parts = filter.split(u'|');
  // Parts come in pairs of description and patterns; a last part without a partner is ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    if (description.isEmpty()) break;  // the closing "||"
    QStringList patterns;
    for (const QString& piece : parts[i + 1].split(u';')) {
      const QString pattern = piece.trimmed();
      if (pattern.isEmpty()) continue;
      // On this system "*.*" would skip the names without a dot.
      patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    // An entry whose pattern part is blank matches every file.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // The patterns go in a trailing group, which the dialog hides, so the
    // description shows as it stands.
    nameFilters << description.trimmed() + QStringLiteral(" (") + patterns.join(u' ') +
                       QStringLiteral(")");
  }
  return nameFilters;
}

// The extension must include its dot: "tga" without one, like an empty extension, falls to entry
// 5, All Files.
int SaveFilterIndexOf(const QString& extension) {
  static const char* const kOrder[] = {".tga", ".bmp", ".jpg", ".png"};
  for (int i = 0; i < 4; ++i) {
    if (extension.compare(QLatin1String(kOrder[i]), Qt::CaseInsensitive) == 0) return i + 1;
  }
  return 5;
}

SavePicturePlan PlanSavePicture(const QString& path, bool forceTga) {
  SavePicturePlan plan;
  plan.path = path;
  // The extension is replaced before the other fields are derived, so they all describe the new
  // name. Forcing TGA on "pics/cat.jpg" gives the path "pics/cat.tga", the name "cat", filter
  // entry 1 and the default extension "*.tga".
  if (forceTga) plan.path = path.chopped(FileExtensionOf(path).size()) + QStringLiteral(".tga");
  const QString extension = FileExtensionOf(plan.path);
  plan.offeredName = GetFileName(plan.path).chopped(extension.size());
  plan.folder = FolderOfPath(plan.path);
  plan.filterIndex = SaveFilterIndexOf(extension);
  plan.defaultExtension = QStringLiteral("*") + extension;
  return plan;
}

QString DefaultSuffixOf(const QString& defaultExtension) {
  QString suffix = defaultExtension;
  if (suffix.startsWith(u'*')) suffix.remove(0, 1);
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  // "*.*" is down to "*" here. A wildcard cannot be part of a real file name, so no suffix is
  // given.
  if (suffix.contains(u'*') || suffix.contains(u'?')) return QString();
  return suffix;
}

PreviewFileDialog::PreviewFileDialog(bool open, const QString& defaultExtension,
                                     const QString& fileName, const QString& filter,
                                     QWidget* parent, const EditorSkin* skin)
    : QFileDialog(parent) {
  // Qt's own dialog is required, because the preview panel is added to its widget layout further
  // down; a native dialog offers no such layout.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::HideNameFilterDetails, true);
  // A double negative: false keeps the question before an existing file is overwritten.
  setOption(QFileDialog::DontConfirmOverwrite, false);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setSizeGripEnabled(true);
  setDefaultSuffix(DefaultSuffixOf(defaultExtension));
  setNameFilters(NameFiltersOf(filter));
  if (!fileName.isEmpty()) selectFile(fileName);

  // The panel below the standard controls.
  auto* panel = new QWidget(this);
  panel->setMinimumSize(kFileDialogPanelWidth, kFileDialogPanelHeight);
  auto* placeholder = new QWidget(panel);
  placeholder->setGeometry(kFileDialogPreviewRect);
  preview_ = new BitmapPreview(1, FileDialogColorRef(palette().color(QPalette::Button)), skin);
  preview_->CreateFromPlaceholder(panel, placeholder, kPreviewId);
  nameText_ = new QLabel(panel);
  nameText_->setGeometry(kFileDialogNameRect);
  // rowCount() is the first row past the existing ones, so the panel lands below all the standard
  // controls and spans their full width. The cast guards against a layout that is not a grid, in
  // which case the panel is not placed in it.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());

  // Connected only after preview_ and nameText_ exist, since both handlers use them without a null
  // check. The selectFile call above therefore does not reach OnFileNameChange.
  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { OnFileNameChange(path); });
  connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) { OnFolderChange(); });
}

PreviewFileDialog::~PreviewFileDialog() = default;

void PreviewFileDialog::SetFilterIndex(int index) {
  const QStringList filters = nameFilters();
  // Entry numbers start at 1 and NameFiltersOf keeps the filter's order, so entry 2 of the save
  // filter is nameFilters()[1], BMP.
  if (index >= 1 && index <= filters.size()) selectNameFilter(filters[index - 1]);
}

void PreviewFileDialog::OnFolderChange() {
  // The old selection belongs to the folder just left, so its picture and name must not stay on
  // show.
  preview_->SetBitmap(std::unique_ptr<QImage>());
  nameText_->clear();
}

void PreviewFileDialog::OnFileNameChange(const QString& path) {
  std::unique_ptr<QImage> bitmap;
  QString shown = path;
  if (IsPictureFile(shown)) {
    Image picture;
    // The file is loaded on the spot at each selection change, so a large picture holds up the
    // dialog meanwhile. The preview gets a QImage object of its own, because picture ends with
    // this block.
    if (picture.LoadFile(shown)) bitmap = std::make_unique<QImage>(picture.Picture());
  }
  // Must come before the move below, which leaves bitmap null. A file with a picture extension
  // that fails to load thus shows no name either.
  if (!bitmap) shown.clear();
  preview_->SetBitmap(std::move(bitmap));
  nameText_->setText(shown.isEmpty() ? QString() : GetFileName(shown));
  update();
}

QString PreviewFileDialog::NameText() const { return nameText_->text(); }

bool PromptOpenPicture(QString& path, QWidget* owner, const EditorSkin* skin) {
  PreviewFileDialog dialog(true, QStringLiteral("*.jpg"), QString(), OpenPictureFilter(),
                           FileDialogOwner(owner), skin);
  // The path is both input and output: its folder is read here, before the result overwrites it. A
  // caller that needs the old path after a cancel must keep a copy.
  const QString folder = FolderOfPath(path);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  path = chosen ? dialog.selectedFiles().constFirst() : QString();
  return chosen;
}

bool PromptSavePicture(QString& path, QWidget* owner, bool forceTga, const EditorSkin* skin) {
  const SavePicturePlan plan = PlanSavePicture(path, forceTga);
  // The file name is left empty here and selected only after the folder and filter are set, so
  // that it applies to the folder the dialog finally shows.
  PreviewFileDialog dialog(false, plan.defaultExtension, QString(),
                           QString::fromLatin1(kSavePictureFilter), FileDialogOwner(owner), skin);
  if (!plan.folder.isEmpty()) dialog.setDirectory(plan.folder);
  dialog.SetFilterIndex(plan.filterIndex);
  // The name is offered without its extension; the dialog's default suffix supplies it again, so
  // accepting "cat" with the default "*.tga" returns a path ending in "cat.tga".
  if (!plan.offeredName.isEmpty()) dialog.selectFile(plan.offeredName);
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  path = chosen ? dialog.selectedFiles().constFirst() : QString();
  return chosen;
}

}  // namespace dantrel
