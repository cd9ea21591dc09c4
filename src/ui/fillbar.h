#pragma once
// Two passive decorations of the control library.
//
// FillBar: a child that shows one resource picture stretched over its whole
// area (the main window fills the space beside its bars with one).
//
// Groupbox: the program's group box, a thin two-tone frame with cut corners
// and a blue caption over the skin background. It sits at the bottom of its
// siblings and takes neither the paint nor the clicks of its inside: only the
// caption and the 2-pixel frame band belong to it. Its content rectangle
// tells where the grouped controls go.

#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>

class Bitmap;

class FillBar : public QWidget {
 public:
  // Loads the resource picture and becomes a hidden child of the parent in
  // the rectangle (parent coordinates).
  FillBar(QWidget* parent, const QRect& rect, int bitmapId);
  ~FillBar() override;

  const Bitmap& Picture() const { return *picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<Bitmap> picture_;
};

class Groupbox : public QWidget {
 public:
  // The caption's colours, enabled and disabled, and the frame's two tones:
  // the shadow (top and left) and the light (bottom and right); the skin's
  // colours, named for the box.
  static const QColor kCaptionColour;
  static const QColor kDisabledCaptionColour;
  static const QColor kShadowColour;
  static const QColor kLightColour;

  Groupbox();
  ~Groupbox() override;

  // Makes the box a visible child of the parent in the rectangle (parent
  // coordinates) with the control id and the caption, at the bottom of its
  // siblings. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& caption);
  // Takes over a box placed by a dialog: the bottom of the siblings, the UI
  // font and the shape that leaves the inside to the grouped controls.
  void TakeOver();

  int GetId() const { return id_; }
  void SetCaption(const QString& caption);
  const QString& GetCaption() const { return caption_; }

  // The client rectangle with its top lowered by half the UI font height
  // when there is a caption, shrunk by 1 pixel on every side.
  QRect GetContentRect() const;

  // Half the font height with a caption, else 0: where the frame starts.
  int FrameTop() const;
  // The caption's rectangle (empty without a caption).
  QRect CaptionRect() const;
  // The 2-pixel band along the four sides of the frame rectangle, less the
  // caption's rectangle widened by 1 pixel to each side.
  QRegion BandRegion() const;
  // What the box owns of its rectangle: the band and the caption.
  QRegion ShapeRegion() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateShape();

  QString caption_;
  int id_ = 0;
};
