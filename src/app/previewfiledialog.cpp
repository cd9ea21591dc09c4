/*
 * Extends Qt's own file dialog with a preview panel that follows its signals. A newly selected
 * file is classed as a picture or a design, decoded by the matching loader, and handed to
 * ShowPreview, which keeps the image, the picture label and the name label in step. A change of
 * file type rewrites the text in the name box instead. The thumbnail loaders form a chain from
 * file to stream to bytes, and a failure at any stage gives a null image, which shows as an empty
 * preview.
 */
#include "app/previewfiledialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "app/filedialogs.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "render/picturefile.h"
#include "render/texturefile.h"
#include "util/paths.h"

namespace {

constexpr char kThumbnailKey[] = "[Thumbnail]";
// A bitmap file's header and information header.
constexpr qsizetype kBitmapHeaderBytes = 54;
// The largest picture file previewed: the largest picture the program
// takes, uncompressed, with room for headers.
constexpr qint64 kMaxPreviewFileBytes = kMaxPictureTexels * 4 + (1 << 20);

// The picture file fitted into width x height. The user browses any
// folder, so the file is read here rather than through the program's data
// folders.
QImage LoadPicturePreview(const QString& path, int width, int height) {
  QFile file(path);
  // The size is checked before readAll, so that selecting a huge file does not pull it all into
  // memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPreviewFileBytes) return QImage();
  return DecodeImageBitmap(file.readAll(), width, height, false, true);
}

}  // namespace

PreviewFileDialog::PreviewFileDialog(QWidget* parent) : QFileDialog(parent) {
  // This must come before the layout and the name box are looked up: both are widgets of Qt's own
  // dialog, and a native dialog would not show the added panel.
  setOption(QFileDialog::DontUseNativeDialog, true);

  auto* panel = new QWidget(this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  preview_ = new QLabel(panel);
  preview_->setObjectName(QStringLiteral("preview"));
  // The frame takes its width from each side: 128 + 2 * 3 = 134 pixels outside leaves exactly 128
  // for the picture.
  preview_->setFixedSize(kPreviewSide + 2 * kPreviewFrame, kPreviewSide + 2 * kPreviewFrame);
  preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  preview_->setLineWidth(kPreviewFrame);
  preview_->setAlignment(Qt::AlignCenter);
  label_ = new QLabel(panel);
  label_->setObjectName(QStringLiteral("previewName"));
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  row->addWidget(preview_);
  row->addWidget(label_, 1);
  // The panel goes into a new row below the existing ones and spans all columns. This relies on
  // Qt's dialog using a grid layout; with another layout the panel is not placed.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
  }

  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { OnFileNameChange(path); });
  connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) { OnFolderChange(); });
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    // indexOf counts from 0 and the filter entries from 1; a filter that is not in the list gives
    // -1 and so index 0.
    OnTypeChange(static_cast<int>(nameFilters().indexOf(filter)) + 1);
  });
}

void PreviewFileDialog::SetStoredFilter(const QString& filter) {
  storedFilter_ = filter;
  setNameFilters(ToolkitNameFilters(filter));
}

void PreviewFileDialog::OnFolderChange() { ShowPreview(QImage(), QString()); }

void PreviewFileDialog::OnFileNameChange(const QString& path) {
  QImage image;
  // Folders, pipes and devices show nothing (a pipe would block the read).
  const bool file = QFileInfo(path).isFile();
  if (file && GetFileType(path) == kFilePicture) {
    image = LoadPicturePreview(path, kPreviewSide, kPreviewSide);
  } else if (file && IsDesignFileExtension(path)) {
    image = LoadThumbnail(path, kPreviewSide, kPreviewSide);
  }
  // The name appears only together with a picture, so a file that fails to decode leaves both
  // empty.
  ShowPreview(image, image.isNull() ? QString() : GetFileNameOfEntry(path));
}

void PreviewFileDialog::OnTypeChange(int index) {
  const QString name = TypedName();
  // Only the last extension is cut: "plan.old.hzp" keeps "plan.old". A name such as ".hzp" has an
  // empty title and is left alone.
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString title = dot >= 0 ? name.left(dot) : name;
  if (title.isEmpty()) return;
  const QString extension = FilterEntryExtension(storedFilter_, index);
  SetTypedName(title + extension);
}

QString PreviewFileDialog::PreviewLabel() const { return label_->text(); }

QString PreviewFileDialog::TypedName() const {
  // The box is found by the object name Qt gives it; if there is none, the typed name reads as
  // empty and setting it does nothing.
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

void PreviewFileDialog::SetTypedName(const QString& name) {
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

void PreviewFileDialog::ShowPreview(const QImage& image, const QString& name) {
  image_ = image;
  preview_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  label_->setText(name);
  update();
}

QImage PreviewFileDialog::LoadThumbnail(const QString& path, int width, int height) {
  if (width <= 0 || height <= 0) return QImage();
  FileStream file;
  if (!file.Open(path, kOpenRead, kTextUtf16)) return QImage();
  QImage thumbnail;
  {
    PersistStream stream(&file, true, false);
    if (!stream.SkipToKey(QLatin1StringView(kThumbnailKey))) return QImage();
    // The key's own value is read and dropped; the bitmap is taken from the byte block read after
    // it.
    QString value;
    stream.ReadString(QLatin1StringView(kThumbnailKey), value, QString());
    thumbnail = BitmapFromStream(stream);
  }
  if (thumbnail.isNull()) return QImage();
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, width, height), thumbnail);
  return picture;
}

QImage PreviewFileDialog::BitmapFromStream(PersistStream& stream) {
  std::vector<uint8_t> block;
  if (stream.ReadBlob(block) == 0) return QImage();
  return BitmapFromBytes(QByteArray(reinterpret_cast<const char*>(block.data()),
                                    static_cast<qsizetype>(block.size())));
}

// The length test comes first because the signature and size bytes are indexed directly.
QImage PreviewFileDialog::BitmapFromBytes(const QByteArray& bytes) {
  if (bytes.size() < kBitmapHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return QImage();
  uint32_t stored = 0;
  // The size is stored lowest byte first from offset 2: the bytes 36 10 00 00 (hex) give 0x1036 =
  // 4150. The cast to uint8_t keeps bytes above 0x7F from being sign-extended.
  for (int i = 0; i < 4; ++i)
    stored |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 + i])) << (8 * i);
  if (stored != static_cast<uint64_t>(bytes.size())) return QImage();
  QImage image;
  if (!image.loadFromData(bytes, "BMP")) return QImage();
  return image;
}

bool IsDesignFileExtension(const QString& path) {
  return path.endsWith(QLatin1String(".hzp"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".hzq"), Qt::CaseInsensitive);
}
