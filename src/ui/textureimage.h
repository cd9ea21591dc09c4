#pragma once
// TextureImage: a thumbnail window that shows a texture (any texture key:
// a picture, a solid colour, a gradient), a picture of the program's
// resources or a given picture, scaled into its client area. It may draw
// the skin's inset frame around the picture (which then sits 3 pixels
// inside), a dark outline around it, a background colour behind it and a
// light frame while the pointer is over it. Dialogs, wizard pages and the
// file-open preview use it.
//
// A left click tells the owner (the command sink) the control id; a right
// click goes on to the parent widget as its own right click.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/controlsink.h"

class QTimer;
class Texture;

class TextureImage : public QWidget {
 public:
  static constexpr int kHoverInterval = 100;  // ms
  // The inset of the picture inside the frame.
  static constexpr int kFrameInset = 3;
  // The enlarge (sharpen) strength handed to the conversion when the
  // picture is drawn more than 1.1 times its own size.
  static constexpr int kEnlargeSharpen = 12;

  // renderOption: non-zero fits the picture by its aspect ratio instead of
  // stretching it; background 0: none (else an opaque 0xRRGGBB colour).
  TextureImage(int renderOption, bool hoverHighlight, bool framed, uint32_t background,
               bool outlined);
  ~TextureImage() override;

  // Makes the control a visible child of the parent in the rectangle with
  // the control id and starts the hover timer (when hover highlight is
  // on). Without a parent the fatal path: "Error creating TextureImage
  // window", false.
  bool Create(QWidget* parent, const QRect& rect, int id);
  // Creates the control in the placeholder's place (a child of the
  // placeholder's parent with its geometry) with the id; the placeholder
  // is hidden and disabled. False (the fatal path) without a placeholder
  // or its parent.
  bool CreateFromPlaceholder(QWidget* placeholder, int id);

  // Shows the texture of the key (flags: the texture load options of
  // AppResources::GetTexture), made at the size of the picture rectangle. The old
  // picture goes first; an empty name, or a texture that cannot be had,
  // leaves the control empty and answers false.
  bool SetTexture(const QString& name, int flags);
  // Shows a picture of the program's resources; nothing is shown when the
  // picture cannot be read.
  void SetResourceImage(int resourceId);
  // Shows the picture as given (a null picture clears the control).
  void SetBitmap(const QImage& picture);

  const QImage& GetThumbnail() const { return thumbnail_; }
  bool HasThumbnail() const { return !thumbnail_.isNull(); }
  int GetId() const { return id_; }
  bool IsHover() const { return hover_; }
  bool IsFramed() const { return framed_; }

  // The picture's rectangle: the client rectangle, 3 pixels inside on
  // every side when framed, at least 1 x 1.
  QRect ImageRect() const;
  // The size the thumbnail of a texture is made at: the client size, less
  // 6 each way when framed, at least 1 x 1.
  QSize TargetSize() const;

  // The size a resource picture of that size is read at: each side at
  // least 4, the longer side limited to the largest texture side (the
  // other side following the picture's aspect ratio, at least 4).
  static QSize LimitPictureSize(int width, int height, int maxSide);

  // The hover rule, run by the timer: hover while the pointer is inside,
  // hovering is allowed (the program active, nobody else holding the
  // mouse) and the control is enabled. A change repaints.
  void UpdateHover();

  // The client area as one paint draws it.
  QImage ComposeFace() const;

  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

 protected:
  // The texture of the key from the application's texture cache; null
  // outside the programs. Tests give their own.
  virtual Texture* FindTexture(const QString& name, int flags);
  // The largest texture side of the device (2048 without a device).
  virtual int MaxTextureSide() const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  ControlCommandSink sink_;
  QImage thumbnail_;
  QTimer* timer_ = nullptr;
  uint32_t background_ = 0;
  int renderOption_ = 0;
  int id_ = 0;
  bool hover_ = false;
  bool hoverHighlight_ = false;
  bool framed_ = false;
  bool outlined_ = false;
};
