#pragma once
// The small pane beside the file list of the picture file dialogs: it shows
// the selected picture scaled to fit inside a sunken skin frame, on an
// optional background colour, outlined in dark grey.
//
// The pane holds either a picture it owns (released when replaced or when
// the pane goes) or one the caller keeps, which the pane only reads and
// never releases.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace dantrel {

class EditorSkin;

class BitmapPreview : public QWidget {
 public:
  // The outline drawn around the picture's place.
  static constexpr QRgb kOutlineColor = 0xFF404040u;  // RGB(64, 64, 64)
  // The frame's width on every side.
  static constexpr int kFrameInset = 3;

  // `unused` is kept for the callers that pass it; backgroundColor is an
  // interface colour (0x00BBGGRR), 0 for no fill. The skin paints the
  // frame; null means the controls' shared skin (ControlSkin).
  BitmapPreview(int unused, uint32_t backgroundColor, const EditorSkin* skin = nullptr);
  ~BitmapPreview() override;

  // Places the pane as a visible child of the parent at the rectangle (in
  // the parent's coordinates) with the id. True when it could be placed.
  bool Create(QWidget* parent, const QRect& rect, int id);
  // Places the pane over the placeholder (a descendant of the dialog), at
  // the placeholder's rectangle in the dialog's coordinates, then hides and
  // disables the placeholder. False, leaving the placeholder alone, when it
  // is missing or not inside the dialog.
  bool CreateFromPlaceholder(QWidget* dialog, QWidget* placeholder, int id);
  int Id() const { return id_; }

  // Takes a picture the pane owns; null shows nothing. The picture owned
  // before is released.
  void SetBitmap(std::unique_ptr<QImage> bitmap);
  // Shows a picture the caller keeps alive while it is shown (null shows
  // nothing); the pane never releases it. The picture owned before is
  // released.
  void SetBitmap(const QImage* bitmap);
  // The picture shown, or null.
  const QImage* Bitmap() const { return bitmap_; }
  bool OwnsBitmap() const { return owned_ != nullptr; }

  // The client rectangle moved in by the frame on every side, at least one
  // pixel wide and high.
  QRect GetImageRect() const;
  // Where a picture of that size is drawn: fitted to the image rectangle's
  // width (wide pictures) or height, centred on the other axis.
  static QRect FittedRect(const QRect& imageRect, int width, int height);

  // Paints the whole pane: frame, background, picture and outline.
  void PaintPane(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const EditorSkin* skin_;
  uint32_t background_;
  int id_ = 0;
  const QImage* bitmap_ = nullptr;
  std::unique_ptr<QImage> owned_;
};

}  // namespace dantrel
