#pragma once
// The open and save dialog for designs, pictures, models and movies: the
// toolkit's file dialog (never the desktop's, so that it can be extended)
// with a panel below the file list that shows a preview of the selected
// file and its name. A picture shows as its image, a design as the
// thumbnail stored in its "[Thumbnail]" section, anything else as nothing.
// Choosing another file type gives the typed name that type's extension.

#include <QFileDialog>
#include <QImage>
#include <QString>

class QLabel;
class PersistStream;

class PreviewFileDialog : public QFileDialog {
 public:
  // The preview's picture area (pixels, square) inside its 3-pixel frame.
  static constexpr int kPreviewSide = 128;
  static constexpr int kPreviewFrame = 3;

  explicit PreviewFileDialog(QWidget* parent = nullptr);

  // The filter in its stored form ("Description|patterns|...||"): the
  // dialog lists its entries and takes the extensions of a type change from
  // it.
  void SetStoredFilter(const QString& filter);

  // Another folder: the preview and its label are cleared.
  void OnFolderChange();
  // The preview of the selected file; empty for anything that is neither a
  // readable picture nor a design with a valid thumbnail.
  void OnFileNameChange(const QString& path);
  // The typed name (without its extension) takes the extension of the
  // entry's last pattern; nothing for an empty name. index is 1-based.
  void OnTypeChange(int index);

  const QImage& PreviewImage() const { return image_; }
  QString PreviewLabel() const;
  // The file name box.
  QString TypedName() const;
  void SetTypedName(const QString& name);

  // The design's thumbnail stretched (not kept in proportion) onto a white
  // picture of width x height; null when the file has none or it is not a
  // valid bitmap.
  static QImage LoadThumbnail(const QString& path, int width, int height);
  // The bitmap file held in the stream's next byte block: at least 54
  // bytes, beginning with "BM", whose stored size equals the block's; null
  // otherwise.
  static QImage BitmapFromStream(PersistStream& stream);
  static QImage BitmapFromBytes(const QByteArray& bytes);

 private:
  void ShowPreview(const QImage& image, const QString& name);

  QLabel* preview_ = nullptr;
  QLabel* label_ = nullptr;
  QImage image_;
  QString storedFilter_;
};

// The extension is a design file's (.hzp or .hzq, in any case).
bool IsDesignFileExtension(const QString& path);
