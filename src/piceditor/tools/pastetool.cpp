/*
 * Floats the clipboard's picture over the canvas until it is blended in or dropped. The
 * constructor fills paste_ and suspends the selection; a null paste_ leaves the tool inert, which
 * is also its state after a refused paste, Apply or Discard. During a drag the mouse handlers
 * change only dragging_ and edges_, while rect_ keeps the rectangle from before the drag.
 * DraggedRect derives the current rectangle from it for DrawOverlay, and the button release stores
 * that result. Apply and Discard both consume paste_, so whichever comes first settles what
 * happens to the suspended selection.
 */
#include "piceditor/tools/pastetool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstring>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/tools/tooledits.h"
#include "piceditor/tools/toolcreators.h"
#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

namespace {

// The clipboard's picture, or a null one when it offers none.
QImage PasteToolClipboardPicture() {
  // QGuiApplication::clipboard() needs a GUI application object; with none, or only a
  // QCoreApplication, the cast gives null and no picture is offered.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasImage()) return {};
  return qvariant_cast<QImage>(data->imageData());
}

// A blank picture of that size; null when it may not be made.
std::unique_ptr<Image> PasteToolBlank(int width, int height) {
  auto blank = std::make_unique<Image>();
  if (!blank->CreateBlank(width, height)) return nullptr;
  return blank;
}

}  // namespace

ControlCreator& CreatorPasteTool() {
  // Built on the first call, so the parent from CreatorTool() exists by then, whatever the order
  // of static initialisation.
  static SimpleCreator<PasteTool> creator("PasteTool", &classids::PasteTool, &CreatorTool());
  return creator;
}

PasteTool::PasteTool(int id, int serial) : Tool(id, serial) {
  App* app = TheApp();
  Scene* scene = Document();
  const Image* picture = scene ? scene->Picture() : nullptr;
  // Each early return in this constructor leaves paste_ null and the scene's selection as it was.
  if (!app || !picture || picture->IsNull()) return;
  const QImage offered = PasteToolClipboardPicture();
  if (offered.isNull()) return;
  // Refused before anything is copied: the paste and its working pictures
  // must fit the memory the editor may use.
  if (!IsPasteSizeAllowed(offered.width(), offered.height())) {
    app->ErrorMessage(strings::kPasteTooLarge, QString());
    return;
  }
  auto paste = std::make_unique<Image>();
  if (!paste->FromBitmap(offered)) {
    ReportEditOutOfMemory();
    return;
  }
  // The selection is suspended while the paste floats; without a copy of
  // it nothing could bring it back.
  std::unique_ptr<Image> savedMask;
  if (scene->HasSelection() && scene->Mask()) {
    savedMask = scene->Mask()->Clone();
    if (!savedMask) {
      ReportEditOutOfMemory();
      return;
    }
  }
  // Centred on the picture point at the middle of the canvas.
  QPoint centre(picture->Width() / 2, picture->Height() / 2);
  if (const View* view = Canvas())
    centre = PictureOf(QPoint(view->ClientWidth() / 2, view->ClientHeight() / 2));
  // For example, a 1000x500 paste in an 800x600 picture has the ratio 1.25, above 0.9, so it
  // shrinks to 720x360; centred on (400, 300) it spans 40 to 760 across and 120 to 480 down.
  rect_ = InitialPasteRect(QSize(paste->Width(), paste->Height()),
                           QSize(picture->Width(), picture->Height()), centre);
  // Coverage: none on transparent pixels, full elsewhere.
  SetCoverage(paste.get(), 255);
  paste_ = std::move(paste);
  savedMask_ = std::move(savedMask);
  // Taken even when there is no selection to save; SavedMaskFits compares this address later. The
  // mask is cleared last, after every step that can refuse the paste.
  savedFrom_ = scene->Mask();
  if (savedMask_) scene->ClearMask();
}

PasteTool::~PasteTool() { Discard(); }

const ControlCreator& PasteTool::Creator() const { return CreatorPasteTool(); }

PasteRect PasteTool::DraggedRect() const {
  if (!dragging_) return rect_;
  // Both points become picture pixels before they are subtracted, and the result is always applied
  // to the untouched rect_, so rounding does not build up over a drag. With left 10 and right 50,
  // dragging the right handle by -60 gives right -10: a mirrored paste 20 pixels wide.
  const QPoint delta = PictureOf(CurrentPoint()) - PictureOf(PressPoint());
  return AdjustPasteRect(rect_, edges_, delta, IsShiftDown());
}

// Writes edges_ on a hit and leaves it alone on a miss. UpdateCursor calls it for mere hovering
// too, so edges_ describes a drag only while dragging_ is set.
bool PasteTool::HitHandle() {
  const View* view = Canvas();
  if (!view) return false;
  const PasteRect s = rect_.Sorted();
  const PixelRect inView = view->ImageRectToView(PixelRect{s.left, s.top, s.right, s.bottom});
  uint32_t code = 0;
  if (!HitTestHandles(inView, CurrentPoint(), &code, 8.0f)) return false;
  edges_ = code;
  return true;
}

bool PasteTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  if (!paste_) return true;
  // Handles are tried before the inside, since they overlap the rectangle; otherwise a press on
  // the inner part of a handle would start a move.
  dragging_ = HitHandle();
  if (!dragging_ && rect_.Contains(PictureOf(point))) {
    edges_ = kPasteEdgesAll;
    dragging_ = true;
  }
  if (dragging_) {
    BeginCapture();
    Redraw();
  }
  return true;
}

bool PasteTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!paste_) return true;
  // No position is stored here: the redraw makes DrawOverlay ask DraggedRect again.
  if (dragging_) Redraw();
  AutoScroll(false, false);
  return true;
}

bool PasteTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!paste_ || !dragging_) return true;
  // Must run while dragging_ is still true, as DraggedRect otherwise returns rect_ unchanged and
  // the drag would be lost.
  rect_ = DraggedRect();
  EndCapture();
  Redraw();
  dragging_ = false;
  return true;
}

void PasteTool::AbortDrag() {
  // The drag was never written to rect_, so clearing the flag is enough to put the frame back
  // where it was.
  dragging_ = false;
  EndCapture();
  Redraw();
}

bool PasteTool::OnMButtonDown(const QPoint& point) {
  AbortDrag();
  return Tool::OnMButtonDown(point);
}

bool PasteTool::OnRButtonDown(const QPoint& point) {
  AbortDrag();
  return Tool::OnRButtonDown(point);
}

void PasteTool::SwitchToSelection() {
  Scene* scene = Document();
  if (scene && classids::SelectRectTool != 0) scene->SetTool(classids::SelectRectTool);
}

bool PasteTool::OnKeyDown(int key) {
  if (Tool::OnKeyDown(key)) return true;
  if (!paste_) return true;
  UpdateCursor();
  if (key == kKeyReturn) {
    // A paste that could not be applied keeps floating.
    if (Apply()) SwitchToSelection();
    return true;
  }
  if (key == kKeyEscape) {
    if (dragging_) {
      AbortDrag();
      return true;
    }
    // Discard comes before the switch, so the selection is back before the next tool takes over.
    // After the switch no member may be touched, because this object is gone.
    Discard();
    SwitchToSelection();
    return true;
  }
  return false;
}

void PasteTool::Discard() {
  App* app = TheApp();
  // The test of paste_ makes a second call harmless, such as the destructor's after Escape or
  // after Apply. During shutdown the scene is left alone.
  if (!paste_ || !app || app->IsShuttingDown()) return;
  paste_.reset();
  preview_.reset();
  Scene* scene = Document();
  // Only onto the picture it was taken from: a document opened meanwhile
  // keeps its own (empty) selection.
  const Image* picture = scene ? scene->Picture() : nullptr;
  if (SavedMaskFits() && picture && savedMask_->SameSize(*picture)) {
    scene->SetMask(std::move(savedMask_));
  }
  savedMask_.reset();
  Redraw();
}

bool PasteTool::Apply() {
  App* app = TheApp();
  Scene* scene = Document();
  Image* picture = scene ? scene->Picture() : nullptr;
  // Nothing to apply counts as success, so the caller still goes on to the selection tool.
  if (!paste_ || !app || !picture || picture->IsNull()) return true;
  WaitCursor wait(&app->Ui());
  const int w = rect_.Width();
  const int h = rect_.Height();
  const int m = kFeatherMargin;
  // The feathered paste, the picture beneath it and the undo step: refused
  // as a whole when too large, so that nothing is half made.
  if (!IsPasteSizeAllowed(int64_t(w) + 2 * m, int64_t(h) + 2 * m)) {
    ReportEditOutOfMemory();
    return false;
  }
  // Works on a resized copy; paste_ itself stays unscaled and unflipped, ready to go on floating
  // if a later step fails.
  std::unique_ptr<Image> scaled = ResizePicture(paste_.get(), w, h);
  std::unique_ptr<Image> padded = PasteToolBlank(w + 2 * m, h + 2 * m);
  std::unique_ptr<Image> under = PasteToolBlank(w + 2 * m, h + 2 * m);
  std::unique_ptr<Image> before = picture->Clone();
  if (!scaled || !padded || !under || !before) {
    ReportEditOutOfMemory();
    return false;
  }
  if (rect_.MirroredX()) scaled->Flip(true);
  if (rect_.MirroredY()) scaled->Flip(false);

  // The paste in a frame of transparent pixels, whose coverage is then
  // softened: its border and the edges of its transparent areas fade into
  // the picture beneath.
  padded->Fill(KeyColor);
  // Rows are copied at 4 bytes a pixel, shifted by the margin both ways: paste pixel (0, 0) lands
  // on (16, 16).
  for (int y = 0; y < h; ++y) std::memcpy(padded->Row(y + m) + m, scaled->Row(y), size_t(w) * 4);
  // Sorting gives the true top left corner of a mirrored paste. From (40, 20) the grown rectangle
  // starts at (24, 4).
  const PasteRect s = rect_.Sorted();
  const QRect grown(s.left - m, s.top - m, w + 2 * m, h + 2 * m);
  // Blending happens in this copy of the area beneath; the picture itself changes only in
  // DrawPatchInto, after its state was cloned into before.
  CopyPictureRect(*picture, grown, under.get());
  FeatherAlpha(padded.get(), kFeatherPasses);
  CompositePicture(under.get(), padded.get(), nullptr, false);
  DrawPatchInto(picture, *under, grown);

  // Undoing brings back the picture and the selection the paste suspended.
  std::unique_ptr<Cmd> command;
  if (SavedMaskFits()) {
    command = std::make_unique<BitmapSelMaskCmd>(before.get(), picture, savedMask_.get(),
                                                 scene->Mask(), kCommandId);
  } else {
    command = std::make_unique<BitmapCmd>(before.get(), picture, kCommandId);
  }
  // On failure the paste, its preview and the saved mask are all kept. On success they are
  // dropped, so a later Discard does not bring the selection back over the applied paste.
  if (!CommitPictureEdit(std::move(command), picture, *before)) return false;
  paste_.reset();
  preview_.reset();
  savedMask_.reset();
  Redraw();
  return true;
}

bool PasteTool::SavedMaskFits() const {
  Scene* scene = Document();
  const Image* mask = scene ? scene->Mask() : nullptr;
  // The address alone would not do, since a mask resized in place keeps its address; hence the
  // size test as well.
  return savedMask_ && mask && mask == savedFrom_ && savedMask_->SameSize(*mask);
}

void PasteTool::UpdateCursor() {
  if (!paste_) return;
  if (IsNavigating()) {
    Tool::UpdateCursor();
    return;
  }
  if (dragging_ && edges_ == kPasteEdgesAll) {
    ShowCursor(kCursorPasteMove);
  } else if (!dragging_ && !HitHandle()) {
    ShowCursor(rect_.Contains(PictureOf(CurrentPoint())) ? kCursorPasteMove : kCursorArrow);
  } else {
    ShowCursor(PasteCursorFor(edges_));
  }
}

const Image* PasteTool::Preview(const PasteRect& rect) {
  const int w = rect.Width();
  const int h = rect.Height();
  if (!paste_ || w < 1 || h < 1 || !IsPasteSizeAllowed(w, h)) return nullptr;
  const PasteRect kept = previewRect_;
  // Position is left out of the comparison, so moving the paste reuses the preview; only a new
  // size or mirroring resizes again.
  const bool same = preview_ && kept.Width() == w && kept.Height() == h &&
                    kept.MirroredX() == rect.MirroredX() && kept.MirroredY() == rect.MirroredY();
  if (!same) {
    preview_ = ResizePicture(paste_.get(), w, h);
    if (!preview_) return nullptr;
    if (rect.MirroredX()) preview_->Flip(true);
    if (rect.MirroredY()) preview_->Flip(false);
    previewRect_ = rect;
  }
  return preview_.get();
}

void PasteTool::DrawOverlay(QPainter* painter) {
  const View* view = Canvas();
  if (!painter || !paste_ || !view) return;
  const PasteRect r = DraggedRect();
  const PasteRect s = r.Sorted();
  const QPoint p0 = ClientOf(QPoint(s.left, s.top));
  const QPoint p1 = ClientOf(QPoint(s.right, s.bottom));
  const int x0 = p0.x();
  const int y0 = p0.y();
  const int x1 = p1.x();
  const int y1 = p1.y();

  // The paste stretched to its place, only where the canvas shows it; its
  // transparent pixels let the canvas show through.
  const Image* preview = Preview(r);
  // Limits the work and the temporary image to the visible part, however large the paste becomes
  // when zoomed in.
  const QRect shown =
      QRect(x0, y0, x1 - x0, y1 - y0).intersected(QRect(0, 0, view->ClientWidth(),
                                                        view->ClientHeight()));
  if (preview && !shown.isEmpty()) {
    QImage over(shown.size(), QImage::Format_ARGB32);
    const int64_t pw = preview->Width();
    const int64_t ph = preview->Height();
    for (int vy = shown.top(); vy <= shown.bottom(); ++vy) {
      // Nearest row, multiplied in 64 bits because a high zoom makes large offsets: with 50
      // preview rows over 200 canvas rows, canvas row 10 reads row 2. The divisor is not zero, as
      // shown is not empty.
      const int sy = int(std::min<int64_t>(ph - 1, (vy - y0) * ph / (y1 - y0)));
      const uint32_t* from = preview->Row(sy);
      auto* to = reinterpret_cast<uint32_t*>(over.scanLine(vy - shown.top()));
      for (int vx = shown.left(); vx <= shown.right(); ++vx) {
        const int sx = int(std::min<int64_t>(pw - 1, (vx - x0) * pw / (x1 - x0)));
        const uint32_t p = from[sx];
        // Any coverage at all is shown as opaque; the soft edge appears only once Apply feathers
        // it.
        to[vx - shown.left()] = (p >> 24) ? (0xFF000000u | (p & 0x00FFFFFFu)) : 0u;
      }
    }
    painter->drawImage(shown.topLeft(), over);
  }

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(AntsColor(), 0));
  painter->setBrush(Qt::NoBrush);
  // Qt draws a one-pixel outline one pixel beyond the given width and height, so 1 is taken off;
  // the clamp keeps a tiny paste from giving a negative size.
  painter->drawRect(QRect(x0, y0, std::max(0, x1 - x0 - 1), std::max(0, y1 - y0 - 1)));
  painter->setPen(QPen(Qt::black, 0));
  painter->setBrush(Qt::white);
  QPoint handles[kHandleCount];
  GetHandlePoints(PixelRect{x0, y0, x1, y1}, handles);
  for (const QPoint& h : handles) painter->drawRect(QRect(h.x() - 4, h.y() - 4, 8, 8));
  painter->restore();
}

}  // namespace dantrel
