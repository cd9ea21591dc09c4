#pragma once
// The one shared painter of the program's skin. Every owner-drawn control
// gets its look from it: the colour of every role (the one table of
// skincolours.h), the skin background, the keyboard-focus rectangle, the
// inset panel frames, the overlay frames of previews and swatches, the
// faces of buttons and tabs in their five states, text with inline icons,
// and composite mouse cursors. It also answers the colour requests of
// dialogs and publishes the button metrics that the control and panel
// layouts use.
//
// All drawing goes through a QPainter; rectangles are in the painter's
// (logical) coordinates. Faces and panels are composed off-screen in a
// 32-bit image and reach the target in one drawImage, so a control never
// flickers. "Copy background" reads the target's own pixels back when the
// painter draws into a QImage or QPixmap (the controls compose into one);
// on any other target the skin background colour stands in.

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/bitmap.h"
#include "ui/skincolours.h"
#include "util/strings.h"

class QPainter;
class QWidget;

// A shade map: a grey picture of which only the green channel is read, as
// the shade value n (0-255): below 128 darkens the pixel beneath in
// proportion, from 128 up lightens it.
struct SkinImage {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width x height, 0xAARRGGBB, top row first

  // Loads the resource picture (the shade map) with that id; false (and an
  // empty image that remembers the id) when it cannot be read.
  bool Load(int resourceId);
  // A shade map from rows of shade values (tests and built-in pieces).
  static SkinImage FromShades(int id, int width, int height, const std::vector<int>& shades);
  int ShadeAt(int x, int y) const { return (pixels[y * width + x] >> 8) & 0xFF; }
};

// The faces' five states, top to bottom in a face strip.
enum SkinFaceState : int {
  kFaceNormal = 0,
  kFacePressed = 1,  // pressed or selected
  kFaceHot = 2,      // pointer over it
  kFaceChecked = 3,  // checked; the bottom tab with a drop-down part
  kFaceDisabled = 4,
  kFaceStateCount = 5,
};

// What a colour request is for (the kinds of the classic colour message).
enum class CtlColorKind : int {
  kMessageBox = 0,
  kEdit = 1,
  kListBox = 2,
  kButton = 3,
  kDialog = 4,
  kScrollBar = 5,
  kStatic = 6,
};

// An inline icon of the inline icon strip: its size and the x offset at
// which it is drawn (-10 for icons 9 and 10, 0 for the others).
struct InlineIconInfo {
  int width = 0;
  int height = 0;
  int xOffset = 0;
};

// A part of a text with inline icons: the plain text before an icon code,
// and the icon index of that code (-1 for the text after the last icon).
struct RichTextPart {
  QString text;
  int icon = -1;

  bool operator==(const RichTextPart&) const = default;
};

// The character that starts an inline icon code (the private-use marker of
// the captions); the icon index follows in decimal digits.
constexpr char16_t kInlineIconCode = kCaptionIconMarker;
constexpr int kInlineIconCount = 70;

// The size and offset of an inline icon; all zero outside 0-69.
InlineIconInfo GetInlineIconInfo(int index);
// Splits a text at its inline icon codes. A code is kInlineIconCode followed
// by the decimal digits of the index (as many as follow); a code with an
// index outside 0-69, or with no digits at all, is dropped with its digits
// and the text around it runs on in one part. Empty text after the last
// icon gives no part.
std::vector<RichTextPart> ParseRichText(const QString& text);
// A text with an icon code: the code of that icon index.
QString InlineIconText(int index);

class SkinPainter {
 public:
  // Frame piece order.
  enum FramePiece : int {
    kFrameTop = 0,
    kFrameTopLeft = 1,
    kFrameLeft = 2,
    kFrameBottomLeft = 3,
    kFrameBottom = 4,
    kFrameBottomRight = 5,
    kFrameRight = 6,
    kFrameTopRight = 7,
    kFramePieceCount = 8,
  };
  // Panel kinds of CreateDibSection / PaintPanel.
  enum PanelKind : int {
    kPanelTopShade = 0,     // the top edge piece across the whole width
    kPanelBottomShade = 1,  // the bottom edge piece across the whole width, at the top
    kPanelInset = 2,        // the full inset frame
  };
  static constexpr int kCornerSize = 5;
  static constexpr int kEdgeSize = 3;

  // Loads every skin picture from the program folder and takes the button
  // metrics from the primary screen's logical dpi (96 without a screen) and
  // the UI font (8-point "MS Shell Dlg").
  SkinPainter();
  // The same with a given dpi and UI font (tests, and an App that records
  // its own).
  SkinPainter(int dpi, const QFont& uiFont);
  ~SkinPainter();

  SkinPainter(const SkinPainter&) = delete;
  SkinPainter& operator=(const SkinPainter&) = delete;

  // ---- Colours and plain drawing.

  // The colour of a role.
  QColor Colour(SkinColour role) const { return QColor::fromRgb(SkinRgb(role)); }
  // The text colour of a control: the text's while enabled, the disabled
  // text's otherwise.
  QColor TextColour(bool enabled) const {
    return Colour(enabled ? SkinColour::kText : SkinColour::kDisabledText);
  }
  QColor BackgroundColour() const { return Colour(SkinColour::kBackground); }
  const QBrush& BackgroundBrush() const { return backgroundBrush_; }
  // Fills the rectangle with the skin background.
  void FillBackground(QPainter& painter, const QRect& rect) const;
  // A dialog's colour request. For the message-box, dialog and static
  // kinds: black text and a transparent background on the painter (when
  // given) and on the window's palette (when given: window text black,
  // window background the skin colour), and the background brush is the
  // answer. Every other kind answers a white brush and changes nothing.
  QBrush OnCtlColor(QPainter* painter, QWidget* window, CtlColorKind kind) const;
  // A one-pixel sunken frame: RGB(73,52,36) top and left, RGB(255,228,187)
  // bottom and right.
  void DrawSunkenFrame(QPainter& painter, const QRect& rect) const;
  // The keyboard-focus rectangle of every control: a dotted one-pixel
  // outline along the rectangle's edges (right and bottom included, as
  // QPainter::drawRect of it), without fill or antialiasing. The painter's
  // state is kept.
  void DrawFocusRect(QPainter& painter, const QRect& rect) const;
  // A dialog's window colours on its palette: the skin background behind
  // the skin's text colour.
  void ApplyDialogColours(QWidget& window) const;

  // ---- Shade maps.

  // The shade of one pixel: n < 128 gives (v * n) >> 7 per channel,
  // otherwise ((255 - m) * v >> 8) + 2m capped at 255 with m = n - 128; the
  // fourth byte becomes 0.
  static uint32_t ShadePixel(uint32_t pixel, int shade);
  // Shades the whole image onto a buffer (bufferWidth x bufferHeight, top
  // row first) with its top-left at (x, y): nothing when (x, y) lies outside
  // the buffer; the image's right and bottom parts are clipped.
  static void ShadeImage(uint32_t* buffer, int bufferWidth, int bufferHeight,
                         const SkinImage& image, int x, int y);
  // ShadeImage at x, x + 1, ... x + count - 1 on row y (positions outside
  // the buffer are skipped), and the same down a column.
  static void ShadeImageAcross(uint32_t* buffer, int bufferWidth, int bufferHeight,
                               const SkinImage& image, int x, int y, int count);
  static void ShadeImageDown(uint32_t* buffer, int bufferWidth, int bufferHeight,
                             const SkinImage& image, int x, int y, int count);

  // The overlay images (2023, 2068, 2070, 2039): the first with that id,
  // or null.
  const SkinImage* FindImage(int resourceId) const;
  // Shades the overlay image onto the target with its top-left at the
  // point, over the target's own pixels (copyBackground) or over the skin
  // background. A null image draws nothing.
  void DrawImage(QPainter& painter, const SkinImage* image, QPoint topLeft,
                 bool copyBackground) const;

  // A framed panel in the rectangle (corner 5, edge 3), kind a PanelKind.
  void CreateDibSection(QPainter& painter, const QRect& rect, int kind) const;
  // The panel routine: the background, then the pieces by kind (any other
  // kind leaves the plain fill).
  void PaintPanel(QPainter& painter, const QRect& rect, const std::vector<SkinImage>& pieces,
                  int kind, int cornerSize, int edgeSize) const;
  // The same into a pixel buffer already filled (tests and PaintPanel).
  static void ShadePanel(uint32_t* buffer, int width, int height,
                         const std::vector<SkinImage>& pieces, int kind, int cornerSize,
                         int edgeSize);
  const std::vector<SkinImage>& FramePieces() const { return framePieces_; }

  // ---- Faces.

  // The face of a control in the rectangle: the state of the strip fitted
  // to the rectangle (rows around the split row stretched, the middle
  // column stretched, magenta transparent), the text with inline icons
  // centred on it with the offset. Nothing when the rectangle is narrower
  // than strip width - 1 or lower than 2.
  void DrawFace(QPainter& painter, const QRect& rect, const QString& text, int state,
                const QColor& textColour, QPoint textOffset, bool copyBackground,
                const Bitmap& strip, int splitRow) const;
  // The face composed into a W x H image (over `background`, a W x H image,
  // or the skin colour when null); what DrawFace draws.
  QImage ComposeFace(const QSize& size, const QString& text, int state, const QColor& textColour,
                     QPoint textOffset, const QImage* background, const Bitmap& strip,
                     int splitRow) const;

  void DrawButtonNormal(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawButtonPressed(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawButtonHot(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawButtonChecked(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawButtonDisabled(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawSmallButtonNormal(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawSmallButtonPressed(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawSmallButtonHot(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawSmallButtonChecked(QPainter& p, const QRect& r, const QString& text, bool copy) const;
  void DrawSmallButtonDisabled(QPainter& p, const QRect& r, const QString& text,
                               bool copy) const;
  // The button face of the state (kFaceNormal ... kFaceDisabled), normal
  // or small: the Draw[Small]Button<State> of that state.
  void DrawButtonFace(QPainter& p, const QRect& r, const QString& text, int state, bool small,
                      bool copy) const;
  // The tab faces always copy the background.
  void DrawMainTabSelected(QPainter& p, const QRect& r, const QString& text) const;
  void DrawMainTabNormal(QPainter& p, const QRect& r, const QString& text) const;
  void DrawMainTabHot(QPainter& p, const QRect& r, const QString& text) const;
  void DrawTopTabSelected(QPainter& p, const QRect& r, const QString& text) const;
  void DrawTopTabNormal(QPainter& p, const QRect& r, const QString& text) const;
  void DrawTopTabHot(QPainter& p, const QRect& r, const QString& text) const;
  void DrawBottomTabSelected(QPainter& p, const QRect& r, const QString& text) const;
  void DrawBottomTabNormal(QPainter& p, const QRect& r, const QString& text) const;
  void DrawBottomTabHot(QPainter& p, const QRect& r, const QString& text) const;
  // The bottom tab with a drop-down part, then a black arrow pointing down
  // at its right end.
  void DrawBottomTabMenu(QPainter& p, const QRect& r, const QString& text) const;

  const Bitmap& ButtonFace() const { return *buttonFace_; }
  const Bitmap& SmallButtonFace() const { return *smallButtonFace_; }
  const Bitmap& BottomTabFace() const { return *bottomTabFace_; }
  const Bitmap& TopTabFace() const { return *topTabFace_; }
  const Bitmap& MainTabFace() const { return *mainTabFace_; }

  // ---- Text with inline icons.

  const QFont& UIFont() const { return uiFont_; }
  // Draws the text part by part from (x, y) (y the top of the text) in the
  // UI font with a transparent background; each icon is blended over the
  // target at (x + its x offset, iconLineY - 10), and x advances by the x
  // offset plus the icon's width. The painter's font and pen are restored.
  void DrawRichText(QPainter& painter, const QString& text, int x, int y, int iconLineY,
                    const QColor& colour) const;
  // Width: the parts' text advances plus the icons' widths (without their
  // offsets); height: the UI font's height.
  QSize MeasureRichText(const QString& text) const;
  // One inline icon centred in the rectangle (integer halves taken
  // separately). Nothing for an index outside 0-69.
  void DrawInlineIcon(QPainter& painter, const QRect& rect, int index) const;
  // The inline icon as an image with its coverage as alpha (Format_ARGB32);
  // null outside 0-69 or without the strip.
  QImage InlineIconImage(int index) const;
  // A whole colour picture with its alpha picture (blue = coverage) centred
  // in the rectangle.
  void DrawCentredBitmap(QPainter& painter, const QRect& rect, const Bitmap& colour,
                         const Bitmap& alpha) const;

  // ---- Command pictures and cursors.

  // The toolbar icon index of a command name (-1 when it has none). The
  // main window installs it; without one every name has none.
  using CommandIconLookup = std::function<int(const QString& commandName)>;
  void SetCommandIconLookup(CommandIconLookup lookup) { commandIconLookup_ = std::move(lookup); }
  // A new 32 x 30 bitmap filled with the colour (the skin background when
  // the colour value is 0) with the command's toolbar icon blended onto it;
  // null for a name without a toolbar icon. In Hortane Photo a name the
  // installed lookup does not know gets the strip's general picture (cell
  // 16) instead.
  std::unique_ptr<Bitmap> MakeCommandBitmap(const QString& commandName, QRgb fill) const;

  // The 48 x 48 cursor picture (Format_ARGB32): the arrow base (2230 with
  // the blue of 2231 as alpha) with the glyph (size, at x in the strips)
  // centred at (16, 24); glyph pixels with alpha above 32 replace the base.
  QImage ComposeCursorImage(QSize glyph, int stripX, const Bitmap& colour,
                            const Bitmap& alpha) const;
  // The same as a cursor with its hot spot at (0, 0).
  QCursor ComposeCursor(QSize glyph, int stripX, const Bitmap& colour, const Bitmap& alpha) const;
  // A tool cursor from a toolbar icon (32 x 30 at index * 64) and from an
  // inline icon (its size at index * 40 + its x offset).
  QCursor MakeToolbarIcon(int index) const;
  QCursor MakeButtonIcon(int index) const;
  QImage MakeToolbarIconImage(int index) const;
  QImage MakeButtonIconImage(int index) const;

  // The strips the main window's bars share: toolbar icons 2096 with alpha
  // 2095 (one 64-pixel slot per icon, 32 x 30), inline icons 2202 with
  // alpha 2203 (one 40-pixel slot per icon).
  const Bitmap& ToolbarStrip() const { return *toolbarStrip_; }
  const Bitmap& ToolbarAlpha() const { return *toolbarAlpha_; }
  const Bitmap& InlineStrip() const { return *inlineStrip_; }
  const Bitmap& InlineAlpha() const { return *inlineAlpha_; }

  // ---- Metrics.

  // One button-face state scaled to the screen: (105 / 5 * dpi + 95) / 96.
  int GetButtonHeight() const { return buttonHeight_; }
  // The same from the small button face: (90 / 5 * dpi + 95) / 96.
  int GetSmallButtonHeight() const { return smallButtonHeight_; }
  // 14 horizontal dialog units: UI character width * 14 / 4.
  int GetSmallButtonWidth() const { return smallButtonWidth_; }
  int Dpi() const { return dpi_; }
  // The rules above as plain functions.
  static int ScaledStateHeight(int stripHeight, int dpi);
  static int SmallButtonWidthFor(int charWidth);
  // The UI font's average character width (the horizontal dialog base unit).
  static int CharWidthOf(const QFont& font);
  // The 8-point UI font.
  static QFont DefaultUIFont();

 private:
  void Init(int dpi, const QFont& uiFont);
  // The target's pixels under the rectangle (copy background), or the skin
  // colour where they cannot be read.
  QImage GrabTarget(QPainter& painter, const QRect& rect) const;
  // Blends the inline icon onto a Format_RGB32/ARGB32 image at (x, y).
  void BlendInlineIcon(QImage& target, int index, int x, int y) const;
  void DrawNamedFace(QPainter& p, const QRect& r, const QString& text, const Bitmap& strip,
                     int state, QRgb colour, QPoint offset, int splitRow, bool copy) const;

  std::vector<SkinImage> framePieces_;
  std::vector<SkinImage> overlays_;
  QBrush backgroundBrush_;
  std::unique_ptr<Bitmap> buttonFace_;
  std::unique_ptr<Bitmap> smallButtonFace_;
  std::unique_ptr<Bitmap> bottomTabFace_;
  std::unique_ptr<Bitmap> topTabFace_;
  std::unique_ptr<Bitmap> mainTabFace_;
  std::unique_ptr<Bitmap> toolbarStrip_;
  std::unique_ptr<Bitmap> toolbarAlpha_;
  std::unique_ptr<Bitmap> inlineStrip_;
  std::unique_ptr<Bitmap> inlineAlpha_;
  std::unique_ptr<Bitmap> cursorBase_;
  std::unique_ptr<Bitmap> cursorBaseAlpha_;
  QFont uiFont_;
  int dpi_ = 96;
  int buttonHeight_ = 0;
  int smallButtonHeight_ = 0;
  int smallButtonWidth_ = 0;
  CommandIconLookup commandIconLookup_;
};

// The program's painter. The App makes it at start-up (before the main
// window) and registers it with SetSkinPainter; until then (and in tests)
// GetSkinPainter makes a default painter on first use, kept until the
// application object goes. Never null while a QGuiApplication exists.
SkinPainter* GetSkinPainter();
// Registers the App's painter (null: back to the default); the caller keeps
// ownership.
void SetSkinPainter(SkinPainter* painter);
