/*
 * Turns a held left button into a painted stroke that is committed as a single picture edit.
 * BrushTool runs the sequence: a press prepares the tool, gives stroke_ the picture and a fresh
 * stamp, and paints once; moves add stamps; a release, a second press or the destructor ends in
 * FinishStroke(). The derived tools supply the size, the stamp and the transparency rule, and the
 * clone also replaces Stamp(). strokePicture_ ties the stroke to the picture it began on, and both
 * the moves and the commit check it before they touch pixels.
 */
#include "piceditor/tools/brushtools.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/view.h"
#include "piceditor/image/image.h"
#include "piceditor/image/pixeldiff.h"
#include "piceditor/tools/tooledits.h"
#include "piceditor/tools/toolcreators.h"

namespace dantrel {

namespace {

// Stamps are made opaque, with a margin of 8 pixels around the disc.
constexpr int kBrushToolOpacity = 100;
constexpr int kBrushToolMargin = 8;
// The clone's stamp only carries coverage: its colour is never painted.
constexpr uint32_t kBrushToolCloneColor = 0x00FFFFFFu;

// Brings a stored size into 1..200, so 0 becomes 1 and 500 becomes 200. The stamp, the spacing and
// the outline all get their size through this clamp.
int BrushToolSize(int size) { return std::clamp(size, 1, 200); }
int BrushToolSoftness(int softness) { return std::clamp(softness, 0, 100); }

// Null when there is no application object. The Diameter() methods then fall back to a fixed size,
// and the draw and clone tools make no stamp.
const EditorSettings* BrushToolOptions() {
  App* app = App::Instance();
  return app ? &app->Settings() : nullptr;
}

}  // namespace

// The static is built on the first call, and its argument calls CreatorTool() first, so the base
// creator exists before this one whatever the order of static initialisation between source files.
ControlCreator& CreatorDrawTool() {
  static SimpleCreator<DrawTool> creator("DrawTool", &classids::DrawTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorEraseTool() {
  static SimpleCreator<EraseTool> creator("EraseTool", &classids::EraseTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorCloneTool() {
  static SimpleCreator<CloneTool> creator("CloneTool", &classids::CloneTool, &CreatorTool());
  return creator;
}

// ---- BrushTool ----------------------------------------------------------------------

BrushTool::BrushTool(int id, int serial) : Tool(id, serial) {}

BrushTool::~BrushTool() {
  App* app = TheApp();
  // FinishStroke() records the command id saved at the press. A virtual GetCommandId() call from
  // here would no longer reach the derived tool, whose part of the object is already destroyed.
  // During shutdown the stroke is not committed.
  if (active_ && app && !app->IsShuttingDown()) FinishStroke();
}

void BrushTool::UpdateCursor() {
  if (IsNavigating()) {
    Tool::UpdateCursor();
  } else {
    ShowCursor(kCursorCross);
  }
}

bool BrushTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  Scene* scene = Document();
  Image* picture = scene ? scene->Picture() : nullptr;
  // Without a picture the press still counts as handled, but no stroke starts.
  if (!picture || picture->IsNull()) return true;
  // A stroke can still be open here if its release never arrived. It is committed first, so its
  // paint gets an undo step of its own instead of running into the new stroke.
  if (active_) FinishStroke();
  Redraw();
  const QPoint at = PictureOf(point);
  // Must come before the first Stamp() below: the clone settles its offset here and reads it for
  // every stamp.
  PrepareStroke(at);
  // On failure active_ is still false, so the moves and the release that follow find no stroke to
  // continue or commit.
  if (!stroke_.Begin(*picture, MakeStamp())) {
    ReportEditOutOfMemory();
    return true;
  }
  active_ = true;
  strokePicture_ = picture;
  strokeCommandId_ = GetCommandId();
  // The spacing of the stamps keeps this diameter even if the size option changes during the
  // stroke, while the outline reads Diameter() again at each drawing.
  strokeDiameter_ = Diameter();
  strokePreserve_ = PreservesTransparency();
  BeginCapture();
  Stamp(at);
  return true;
}

bool BrushTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  Redraw();  // the outline follows the pointer
  if (!active_) return false;
  AutoScroll(false, false);
  // The move is still consumed when the picture has been replaced; it just paints nothing.
  if (!StrokeOnItsPicture()) return true;
  // Converted after AutoScroll(), so that a scroll made there is already part of the mapping from
  // pointer to picture.
  const QPoint pointer = PictureOf(CurrentPoint());
  // Measured from the last stamp, not from the last pointer position, so a move too short to give
  // a stamp still counts towards the next one. The list is complete before Stamp() starts changing
  // LastStamp().
  for (const QPoint& at : BrushStampsAlong(stroke_.LastStamp(), pointer, strokeDiameter_)) {
    Stamp(at);
  }
  return true;
}

bool BrushTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!active_) return false;
  EndCapture();
  FinishStroke();
  return true;
}

bool BrushTool::OnDeactivate() { return DeactivateEndingDrag(); }

void BrushTool::Stamp(const QPoint& picturePoint) {
  Scene* scene = Document();
  if (!scene) return;
  // The limit mask is looked up for each stamp rather than kept from the press, so no mask pointer
  // is held between mouse events.
  stroke_.Paint(scene->Picture(), EditLimitMask(*scene), picturePoint, strokePreserve_);
  Redraw();
}

bool BrushTool::StrokeOnItsPicture() const {
  Scene* scene = Document();
  const Image* picture = scene ? scene->Picture() : nullptr;
  const Image* before = stroke_.Before();
  // The addresses are compared without reading through strokePicture_, which may point to a
  // picture that is gone. The size test also catches a picture that was resized in place under the
  // same address.
  return picture && before && picture == strokePicture_ && before->SameSize(*picture);
}

void BrushTool::FinishStroke() {
  active_ = false;
  if (StrokeOnItsPicture()) {
    Image* picture = Document()->Picture();
    const Image* before = stroke_.Before();
    CommitPictureEdit(std::make_unique<BitmapCmd>(before, picture, strokeCommandId_), picture,
                      *before);
  }
  // Has to follow the commit, because the before image used there comes from stroke_.
  stroke_.Clear();
  strokePicture_ = nullptr;
}

bool BrushTool::Tick() {
  const bool acted = Tool::Tick();
  Redraw();
  return acted;
}

bool BrushTool::OverlayVisible() const {
  if (IsNavigating()) return false;
  if (active_) return true;
  const View* view = Canvas();
  return view && view->ContainsClientPoint(CurrentPoint());
}

// Maps the two opposite corners of the brush square to the view and rounds outwards on the far
// side. At 1:1 without scrolling, centre (10, 10) and diameter 4 give corners 8 and 12, so x0 is
// 8, x1 is 13 and the rectangle covers pixels 8..12.
QRect BrushTool::OutlineRect(const QPointF& pictureCentre) const {
  const View* view = Canvas();
  if (!view) return {};
  const float radius = float(Diameter()) * 0.5f;
  const QPointF a = view->ImageToViewF(pictureCentre - QPointF(radius, radius));
  const QPointF b = view->ImageToViewF(pictureCentre + QPointF(radius, radius));
  const int x0 = int(a.x());
  const int y0 = int(a.y());
  const int x1 = int(b.x()) + 1;
  const int y1 = int(b.y()) + 1;
  return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)),
               QPoint(std::max(x0, x1) - 1, std::max(y0, y1) - 1));
}

void BrushTool::DrawInvertingCircle(QPainter* painter, const QRect& rect) {
  if (!painter || rect.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  // The pixels under the pen are inverted, so the outline shows on any colour.
  painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  // Width 0 is a cosmetic pen, one pixel wide at any painter scale. The black has no effect, since
  // this composition mode looks only at the destination.
  painter->setPen(QPen(Qt::black, 0));
  painter->setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past the width and height given to Qt, so both are
  // reduced by 1: a rectangle over pixels 8..12 is drawn with width 4 and still ends at 12.
  painter->drawEllipse(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
  painter->restore();
}

void BrushTool::DrawOverlay(QPainter* painter) {
  if (!painter || !OverlayVisible()) return;
  const View* view = Canvas();
  if (!view) return;
  DrawInvertingCircle(painter, OutlineRect(view->ViewToImageF(QPointF(CurrentPoint()))));
}

// ---- DrawTool ----------------------------------------------------------------------------

DrawTool::DrawTool(int id, int serial) : BrushTool(id, serial) {}

const ControlCreator& DrawTool::Creator() const { return CreatorDrawTool(); }

int DrawTool::Diameter() const {
  const EditorSettings* options = BrushToolOptions();
  return BrushToolSize(options ? options->drawSize : 16);
}

std::unique_ptr<Image> DrawTool::MakeStamp() const {
  const EditorSettings* options = BrushToolOptions();
  // The colour and softness have no fallback, unlike the size, so there is no stamp without
  // settings.
  if (!options) return nullptr;
  return MakeBrushStamp(Diameter(), BrushToolSoftness(options->drawSoftness), options->drawColor,
                        kBrushToolOpacity, kBrushToolMargin);
}

bool DrawTool::PreservesTransparency() const {
  const EditorSettings* options = BrushToolOptions();
  return options && options->drawPreserveTransparency;
}

// ---- EraseTool ----------------------------------------------------------------------------

EraseTool::EraseTool(int id, int serial) : BrushTool(id, serial) {}

const ControlCreator& EraseTool::Creator() const { return CreatorEraseTool(); }

int EraseTool::Diameter() const {
  const EditorSettings* options = BrushToolOptions();
  return BrushToolSize(options ? options->eraseSize : 8);
}

// Needs no settings check of its own: Diameter() has a fallback, and softness and colour are
// fixed.
std::unique_ptr<Image> EraseTool::MakeStamp() const {
  // A hard disc of the key colour (the same in either colour order).
  return MakeBrushStamp(Diameter(), 0, KeyColor, kBrushToolOpacity, kBrushToolMargin);
}

// ---- CloneTool ----------------------------------------------------------------------------

CloneTool::CloneTool(int id, int serial) : BrushTool(id, serial) {}

const ControlCreator& CloneTool::Creator() const { return CreatorCloneTool(); }

int CloneTool::Diameter() const {
  const EditorSettings* options = BrushToolOptions();
  return BrushToolSize(options ? options->cloneSize : 16);
}

std::unique_ptr<Image> CloneTool::MakeStamp() const {
  const EditorSettings* options = BrushToolOptions();
  if (!options) return nullptr;
  return MakeBrushStamp(Diameter(), BrushToolSoftness(options->cloneSoftness),
                        kBrushToolCloneColor, kBrushToolOpacity, kBrushToolMargin);
}

bool CloneTool::PreservesTransparency() const {
  const EditorSettings* options = BrushToolOptions();
  return options && options->clonePreserveTransparency;
}

bool CloneTool::OnRButtonDown(const QPoint& point) {
  // The base's answer is ignored on purpose of the pick: the source is set whether or not the base
  // handled the press.
  Tool::OnRButtonDown(point);
  Redraw();
  source_.Pick(PictureOf(point));
  return true;
}

void CloneTool::PrepareStroke(const QPoint& picturePoint) {
  // The first stroke after a pick starts from exactly the picked point.
  if (source_.StartStroke(picturePoint)) Redraw();
}

void CloneTool::Stamp(const QPoint& picturePoint) {
  Scene* scene = Document();
  if (!scene) return;
  // Offset() is added to the brush point to find the pixels to copy. A source picked at (50, 40)
  // and a stroke begun at (10, 10) give the offset (40, 30), so a stamp at (12, 10) copies from
  // around (52, 40).
  Stroke().Clone(scene->Picture(), EditLimitMask(*scene), picturePoint, source_.Offset(),
                 StrokePreserves());
  Redraw();
}

void CloneTool::DrawOverlay(QPainter* painter) {
  if (!painter || !OverlayVisible()) return;
  const View* view = Canvas();
  if (!view) return;
  // Kept fractional, so both circles glide with the pointer inside a zoomed pixel instead of
  // jumping from pixel to pixel.
  const QPointF brush = view->ViewToImageF(QPointF(CurrentPoint()));
  DrawInvertingCircle(painter, OutlineRect(brush));
  // The source: the picked pixel's centre until the offset is fixed, then
  // the brush's place moved by the offset.
  const QPointF source = source_.IsOffsetFixed()
                             ? brush + QPointF(source_.Offset())
                             : QPointF(source_.Source()) + QPointF(0.5, 0.5);
  DrawInvertingCircle(painter, OutlineRect(source));
}

}  // namespace dantrel
