#pragma once
// The editor's skin painter: one instance shared by every window. It keeps
// the colour scheme's background texture as a brush whose pattern continues
// across the main window and all its children and dialogs, shades small
// grey tiles into that background to draw frames, the slider track and the
// check-box, radio and swatch tiles, and stretches a five-state button face.
//
// Pictures are read from the skin folder as "<id>.png". A tile uses only the
// green byte of its pixels, as a shade n: below 128 darkens, 128 leaves the
// pixel nearly as it is, above 128 lightens.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace dantrel {

// A shade tile made from a picture: its id, size and pixels (top-down).
struct SkinTile {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

class EditorSkin {
 public:
  // Picture ids.
  static constexpr int kButtonFaceId = 2088;
  static constexpr int kBarLeftId = 2042;
  static constexpr int kBarMiddleId = 2043;
  static constexpr int kBarRightId = 2044;
  static constexpr int kSwatchFrameId = 2021;
  static constexpr int kCheckBoxId = 2018;
  static constexpr int kRadioButtonId = 2038;
  // The frame sets, in order: top edge, top-left corner, left edge,
  // bottom-left corner, bottom edge, bottom-right corner, right edge,
  // top-right corner. A and B are sunken, C is raised.
  static const std::array<int, 8> kFrameSetAIds;
  static const std::array<int, 8> kFrameSetBIds;
  static const std::array<int, 8> kFrameSetCIds;
  static constexpr int kSchemeCount = 8;
  // The button face: five states of equal height, top to bottom.
  static constexpr int kButtonStates = 5;
  enum ButtonState { kNormal = 0, kPressed = 1, kHot = 2, kDisabled = 4 };
  static constexpr int kButtonSplitRow = 9;
  // Control kinds of the control-colour answer.
  enum CtlKind { kCtlMsgBox = 0, kCtlEdit = 1, kCtlListBox = 2, kCtlButton = 3, kCtlDialog = 4,
                 kCtlScrollBar = 5, kCtlStatic = 6 };

  // Loads every picture from the folder and sets the scheme's background.
  EditorSkin(const QString& pictureFolder, int scheme);

  // The skin folder of the program: "data/dantrel/res/" in the program's
  // folder; empty when the program's folder is not known.
  static QString DefaultPictureFolder();
  // The picture of an id in a folder.
  static QString PicturePath(const QString& folder, int id);

  // The scheme's background picture id and name string id; every index
  // outside 0..7, and 5, is brushed metal. Either output may be null.
  static void GetSchemeResources(int scheme, int* bitmapId, int* nameId);

  // Loads the background picture of the id and makes the brush of it.
  void SetBackground(int bitmapId);
  const QImage& Background() const { return background_; }
  int BackgroundId() const { return backgroundId_; }

  // The main window's client origin on the screen, to which every pattern
  // is aligned; (0, 0) until set.
  void SetMainOrigin(const QPoint& screenOrigin) { mainOrigin_ = screenOrigin; }
  const QPoint& MainOrigin() const { return mainOrigin_; }

  // The background brush for painting on a surface whose origin is at
  // `origin` on the screen: its pattern lines up with the main window's.
  QBrush AlignBrush(const QPoint& origin) const;
  // Fills the rectangle with the aligned background.
  void FillBackground(QPainter& painter, const QRect& rect, const QPoint& origin) const;
  // Fills a whole picture as if it lay on the screen at `origin`.
  void FillBuffer(QImage& buffer, const QPoint& origin) const;

  // Shades the tile into a buffer of width x height 32-bit pixels with its
  // top-left at (x, y): nothing when (x, y) lies outside the buffer or the
  // tile is empty; tile pixels past the buffer's edges are cut. The
  // shaded pixels get alpha 0.
  static void ShadeTile(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                        int height);
  // The tile at (x + k, y) (ShadeRunX) or (x, y + k) (ShadeRunY) for k in
  // 0..count-1, each start tested on its own.
  static void ShadeRunX(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                        int height, int count);
  static void ShadeRunY(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                        int height, int count);

  // The image tile of the id (swatch frame, check box, radio button), or
  // null.
  const SkinTile* FindTile(int id) const;
  const std::array<SkinTile, 8>& FrameSetA() const { return frameSetA_; }
  const std::array<SkinTile, 8>& FrameSetB() const { return frameSetB_; }
  const std::array<SkinTile, 8>& FrameSetC() const { return frameSetC_; }

  // A frame over the background in the rectangle: kind 0 the top edge
  // only, 1 the bottom edge only, 2 the whole box.
  void PaintFrame(QPainter& painter, const QRect& rect, const QPoint& origin,
                  const std::array<SkinTile, 8>& set, int kind, int corner, int edge) const;
  void PaintFrameA(QPainter& painter, const QRect& rect, const QPoint& origin, int kind) const;
  void PaintFrameB(QPainter& painter, const QRect& rect, const QPoint& origin, int kind) const;
  void PaintFrameC(QPainter& painter, const QRect& rect, const QPoint& origin, int kind) const;
  // The tile shaded over the background at pos; nothing without a tile.
  void PaintTile(QPainter& painter, const SkinTile* tile, const QPoint& pos,
                 const QPoint& origin) const;
  // The slider track, shaded over the pixels already in the picture, a band
  // as high as its end tile centred vertically in the rectangle.
  void PaintBar(QImage& target, const QRect& rect) const;

  // A button face stretched over the rectangle, with the text centred
  // (moved by offset). The back starts as the painter's own pixels when
  // copyBackground is set and the painter draws on a picture, else as the
  // aligned background.
  void PaintButton(QPainter& painter, const QRect& rect, const QString& text, int state,
                   const QColor& textColor, const QPoint& offset, bool copyBackground,
                   const QPoint& origin, const QImage& face, int split) const;
  void DrawButtonNormal(QPainter& painter, const QRect& rect, const QString& text,
                        bool copyBackground, const QPoint& origin) const;
  void DrawButtonPressed(QPainter& painter, const QRect& rect, const QString& text,
                         bool copyBackground, const QPoint& origin) const;
  void DrawButtonHot(QPainter& painter, const QRect& rect, const QString& text,
                     bool copyBackground, const QPoint& origin) const;
  void DrawButtonDisabled(QPainter& painter, const QRect& rect, const QString& text,
                          bool copyBackground, const QPoint& origin) const;
  const QImage& ButtonFace() const { return buttonFace_; }

  // The brush a control of the kind paints its back with: the background
  // aligned for the window (message boxes, dialogs, statics), else white.
  QBrush OnCtlColor(const QWidget* window, int kind) const;

  // Text colours and the dialog font.
  static QColor EnabledTextColor() { return QColor(0, 0, 0); }
  static QColor DisabledTextColor() { return QColor(100, 100, 100); }
  void SetDialogFont(const QFont& font) { dialogFont_ = font; }
  const QFont& DialogFont() const { return dialogFont_; }

  // A pressed button's text offset.
  static QPoint PressedTextOffset() { return QPoint(2, 2); }

 private:
  SkinTile LoadTile(int id) const;
  QImage LoadPicture(int id) const;

  QString folder_;
  std::array<SkinTile, 8> frameSetA_;
  std::array<SkinTile, 8> frameSetB_;
  std::array<SkinTile, 8> frameSetC_;
  std::array<SkinTile, 3> barTiles_;
  std::vector<SkinTile> imageTiles_;
  QImage buttonFace_;
  QImage background_;
  int backgroundId_ = 0;
  QBrush backgroundBrush_;
  QPoint mainOrigin_;
  QFont dialogFont_;
};

}  // namespace dantrel
