/*
 * Turns a mouse drag into one change of the document's selection mask, with the rectangle and the
 * ellipse as concrete shapes. A press fixes the mode, copies the mask and chooses between moving
 * the selection and drawing a shape; pointer moves preview the result, and the release records it
 * as a SelMaskCmd. The copy ties these steps together: drawing may clear the shown selection, so
 * both commit and cancel of a shape put the copy back first. Derived press and move handlers call
 * the SelectTool handler first and carry on when it returns false.
 */
#include "piceditor/tools/selecttool.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "piceditor/image/image.h"
#include "piceditor/tools/maskpainter.h"
#include "piceditor/tools/toolcreators.h"

namespace dantrel {

namespace {

constexpr uint32_t kSelectToolSelected = 0x00FFFFFFu;

// A click: the pointer moved less than 2 canvas pixels on both axes.
bool SelectToolIsClick(const QPoint& from, const QPoint& to) {
  // Both distances must be below 2: (10,10) to (11,9) is a click, while (12,10) is a drag although
  // y did not change.
  return std::abs(to.x() - from.x()) < 2 && std::abs(to.y() - from.y()) < 2;
}

// The mask moved by the offset into a new mask of its size: pixels moved
// past the edges are lost, uncovered pixels are not selected.
std::unique_ptr<Image> SelectToolShiftedMask(const Image& mask, const QPoint& offset) {
  auto moved = std::make_unique<Image>();
  if (!moved->CreateBlank(mask.Width(), mask.Height())) return nullptr;
  const int w = mask.Width();
  const int h = mask.Height();
  // Source columns that stay inside after the move. With a width of 10, an offset of 3 copies
  // columns 0 to 6 onto 3 to 9, and -3 copies 3 to 9 onto 0 to 6. An offset of 10 either way
  // leaves no column, and the blank mask is the result.
  const int fromX = std::max(0, -offset.x());
  const int toX = std::min(w, w - offset.x());
  if (fromX >= toX) return moved;
  for (int y = 0; y < h; ++y) {
    const int targetY = y + offset.y();
    if (targetY < 0 || targetY >= h) continue;
    std::memcpy(moved->Row(targetY) + fromX + offset.x(), mask.Row(y) + fromX,
                sizeof(uint32_t) * size_t(toX - fromX));
  }
  return moved;
}

// Runs the command unless it records nothing. One that could not record
// everything goes to the App, which drops it and tells the user.
void SelectToolExecute(std::unique_ptr<Cmd> command) {
  App* app = App::Instance();
  if (!app || !command) return;
  if (command->IsComplete() && command->IsEmpty()) return;
  app->ExecuteCmd(std::move(command));
}

// Memory ran out before the selection could change.
void SelectToolOutOfMemory() {
  if (App* app = App::Instance()) app->ErrorMessage(strings::kOutOfMemory, QString());
}

}  // namespace

ControlCreator& CreatorSelectTool() {
  // Built on the first call. Its argument calls CreatorTool, so the parent creator exists before
  // this one, whatever the order of static initialisation between source files.
  static AbstractCreator creator("SelectTool", &classids::SelectTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorSelectRectTool() {
  static SimpleCreator<SelectRectTool> creator("SelectRectTool", &classids::SelectRectTool,
                                               &CreatorSelectTool());
  return creator;
}

ControlCreator& CreatorSelectEllipseTool() {
  // The parent is the rectangle's creator, matching the C++ base class; a tool given another base
  // class needs its parent changed here too.
  static SimpleCreator<SelectEllipseTool> creator(
      "SelectEllipseTool", &classids::SelectEllipseTool, &CreatorSelectRectTool());
  return creator;
}

// ---- SelectTool ----------------------------------------------------------------------

SelectTool::SelectTool(int id, int serial) : Tool(id, serial) {
  if (App* app = TheApp()) mode_ = app->Settings().selectMode;
}

SelectTool::~SelectTool() {
  // Replaced in the middle of a shape (another tool chosen while a polygon
  // is open): the selection that the press hid comes back rather than
  // being lost without an undo step.
  App* app = TheApp();
  if (app && !app->IsShuttingDown()) {
    if (state_ == kDrawing) RestoreSavedMask();
    // Takes away the preview of a move that did not finish. The base destructor, which runs next,
    // releases a capture still held.
    if (View* view = Canvas()) view->SetMoveOffset(QPoint(), QPoint());
  }
}

void SelectTool::ForgetSavedMask() {
  savedMask_.reset();
  savedFrom_ = nullptr;
}

bool SelectTool::SavedMaskFits() const {
  Scene* scene = Document();
  const Image* mask = scene ? scene->Mask() : nullptr;
  // The old address may belong to a mask that is gone, so it must not be dereferenced. The size
  // test also rejects a new mask of another size that happens to lie at the same address.
  return savedMask_ && mask && mask == savedFrom_ && savedMask_->SameSize(*mask);
}

void SelectTool::RestoreSavedMask() {
  Scene* scene = Document();
  if (scene && SavedMaskFits()) scene->SetMask(std::move(savedMask_));
  ForgetSavedMask();
}

void SelectTool::UpdateMode() {
  // A running operation keeps the mode it began with, so SHIFT or CTRL pressed or let go during a
  // drag does not change how the shape is combined.
  if (state_ != kIdle) return;
  // SHIFT is tested first and wins when both keys are held.
  if (IsShiftDown()) {
    mode_ = kAdd;
  } else if (IsControlDown()) {
    mode_ = kSubtract;
  } else {
    App* app = TheApp();
    mode_ = app ? app->Settings().selectMode : kReplace;
  }
  Scene* scene = Document();
  // Without a selection there is nothing to add to or subtract from. A side effect is that SHIFT
  // held at the press then constrains the shape, as the mode is not kAdd.
  if (!scene || !scene->HasSelection()) mode_ = kReplace;
}

bool SelectTool::IsOverSelection() const {
  if (state_ == kMoving) return true;
  if (state_ != kIdle || mode_ != kReplace) return false;
  Scene* scene = Document();
  return scene && scene->HasSelection() && scene->IsInSelection(PictureOf(CurrentPoint()));
}

bool SelectTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  Scene* scene = Document();
  if (!scene || !scene->Mask()) return true;  // no document yet
  BeginCapture();
  // Must come before the state changes, since UpdateMode does nothing unless idle, and before
  // IsOverSelection, which depends on the mode.
  UpdateMode();
  // A press that arrives while a shape is open keeps the first copy; a new one would record the
  // already cleared mask as the selection to restore.
  const bool starts = state_ == kIdle;
  state_ = IsOverSelection() ? kMoving : kDrawing;
  if (starts) {
    savedMask_ = scene->Mask()->Clone();
    savedFrom_ = scene->Mask();
    if (!savedMask_) {
      // Without the copy the selection could not be restored: no operation.
      EndCapture();
      SelectToolOutOfMemory();
      return true;
    }
  }
  // The copy must exist by now, since this wipes the selection it was taken from.
  if (state_ == kDrawing && mode_ == kReplace && scene->HasSelection()) scene->ClearMask();
  if (View* view = Canvas()) view->SetMoveOffset(QPoint(), QPoint());
  UpdateCursor();
  return false;
}

bool SelectTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!IsCaptured()) {
    UpdateMode();
    UpdateCursor();
    return false;
  }
  if (state_ == kMoving) {
    // The mask stays untouched during the drag; the view just gets the start and the end of the
    // move.
    if (View* view = Canvas()) view->SetMoveOffset(pressPicture_, PictureOf(CurrentPoint()));
  }
  if (state_ == kMoving || state_ == kDrawing) {
    // Asks for no move to be sent: AutoScroll would call OnMouseMove, and this handler would enter
    // itself again.
    AutoScroll(false, false);
    Redraw();
    UpdateCursor();
    return state_ == kMoving;
  }
  return false;
}

bool SelectTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  bool taken = false;
  if (IsCaptured()) {
    // A click on the selection turns the move into a shape. The rectangle reports it as empty, and
    // in replace mode CommitShape then records a cleared selection, so clicking inside a selection
    // removes it.
    if (SelectToolIsClick(PressPoint(), CurrentPoint())) state_ = kDrawing;
    if (state_ == kMoving) {
      // When zoomed in, a drag of a few canvas pixels can stay inside one picture pixel; the
      // offset is then zero and no undo step is made.
      MoveSelection(PictureOf(CurrentPoint()) - pressPicture_);
      ForgetSavedMask();
      if (View* view = Canvas()) view->SetMoveOffset(QPoint(), QPoint());
      taken = true;
    } else {
      CommitShape();
    }
    EndCapture();
    Redraw();
  }
  UpdateCursor();
  return taken;
}

bool SelectTool::OnMButtonDown(const QPoint& point) {
  // Cancel goes first because it releases the capture; called later, it would take away the one
  // that the pan begins.
  Cancel();
  Tool::OnMButtonDown(point);
  return true;
}

bool SelectTool::OnRButtonDown(const QPoint& point) {
  Cancel();
  Tool::OnRButtonDown(point);
  return true;
}

// With replace in the options and a selection present, SHIFT held at the press gives kAdd and
// leaves the rectangle free. SHIFT pressed after the press leaves kReplace and makes it square.
bool SelectTool::ShiftConstrains() const {
  if (!IsShiftDown()) return false;
  App* app = TheApp();
  // SHIFT that chose the add mode at the press does not also constrain.
  return mode_ != kAdd || (app && app->Settings().selectMode == kAdd);
}

void SelectTool::FollowModifiers() {
  UpdateMode();
  UpdateCursor();
}

bool SelectTool::OnKeyDown(int key) {
  // While navigating, the base takes every key, so Escape does not cancel until the pan or zoom
  // has ended.
  if (Tool::OnKeyDown(key)) return true;
  FollowModifiers();
  if (key == kKeyEscape) Cancel();
  return false;
}

bool SelectTool::OnKeyUp(int key) {
  if (Tool::OnKeyUp(key)) return true;
  FollowModifiers();
  return false;
}

bool SelectTool::OnDeactivate() { return DeactivateEndingDrag(); }

void SelectTool::BeginCapture() {
  Tool::BeginCapture();
  // Read after the base call, which sets the press point. Kept in picture pixels, the start stays
  // in place when the view scrolls during the drag.
  pressPicture_ = PictureOf(PressPoint());
}

void SelectTool::EndCapture() {
  // Idle comes first, so that the redraw requested by the base finds no shape to outline.
  state_ = kIdle;
  Tool::EndCapture();
}

void SelectTool::UpdateCursor() {
  if (IsNavigating()) {
    Tool::UpdateCursor();
  } else if (IsOverSelection()) {
    ShowCursor(kCursorMoveSelection);
  } else {
    ShowCursor(mode_ == kAdd        ? kCursorSelectRectAdd
               : mode_ == kSubtract ? kCursorSelectRectSubtract
                                    : kCursorSelectRect);
  }
}

bool SelectTool::Tick() {
  const bool acted = Tool::Tick();
  if (state_ != kIdle) Redraw();
  return acted;
}

void SelectTool::Cancel() {
  // Must precede EndCapture, which resets the state tested here. A move needs no restoring, as it
  // changes the mask at the release.
  if (state_ == kDrawing && savedMask_) RestoreSavedMask();
  ForgetSavedMask();
  EndCapture();
  Redraw();
  if (View* view = Canvas()) view->SetMoveOffset(QPoint(), QPoint());
  UpdateCursor();
}

void SelectTool::MoveSelection(const QPoint& offset) {
  Scene* scene = Document();
  if (!scene || !scene->Mask() || offset.isNull()) return;
  std::unique_ptr<Image> moved = SelectToolShiftedMask(*scene->Mask(), offset);
  if (!moved) {
    SelectToolOutOfMemory();
    return;
  }
  if (View* view = Canvas()) view->DropOutlineCache();
  SelectToolExecute(std::make_unique<SelMaskCmd>(scene->Mask(), moved.get(), kMoveSelectionId));
}

void SelectTool::CommitShape() {
  Scene* scene = Document();
  if (!savedMask_ || !scene) return;
  if (!SavedMaskFits()) {
    // The document's selection was replaced while the shape was drawn (a
    // picture opened, turned or resized): the shape's points belong to the
    // picture as it was, and the copy would not fit the one there now.
    ForgetSavedMask();
    return;
  }
  // Back to the selection as it was before the press, so that the command
  // records the change from there.
  scene->SetMask(std::move(savedMask_));
  ForgetSavedMask();
  const Image* current = scene->Mask();
  if (!current) return;
  const bool empty = IsShapeEmpty();
  // An empty shape goes on in replace mode with a selection present: the blank mask built below
  // then clears it, and the step is named by kSelectNoneId.
  if (empty && (!scene->HasSelection() || mode_ != kReplace)) return;  // a click changes nothing

  std::unique_ptr<Image> after;
  // Replace paints on a blank mask, so the shape alone remains. Add and subtract paint 0x00FFFFFF
  // or 0 on a copy, where pixels outside the shape keep their value.
  if (mode_ == kReplace) {
    after = std::make_unique<Image>();
    if (!after->CreateBlank(current->Width(), current->Height())) after.reset();
  } else {
    after = current->Clone();
  }
  if (!after) {
    SelectToolOutOfMemory();
    return;
  }
  int nameId = kSelectNoneId;
  if (!empty) {
    MaskPainter painter(after.get(), mode_ == kSubtract ? 0u : kSelectToolSelected);
    DrawShape(painter);
    nameId = GetCommandId();
  }
  SelectToolExecute(std::make_unique<SelMaskCmd>(current, after.get(), nameId));
}

// ---- SelectRectTool ------------------------------------------------------------------------

SelectRectTool::SelectRectTool(int id, int serial) : SelectTool(id, serial) {}

const ControlCreator& SelectRectTool::Creator() const { return CreatorSelectRectTool(); }

bool SelectRectTool::OnLButtonDown(const QPoint& point) {
  if (SelectTool::OnLButtonDown(point)) return true;
  // A press at (5,5) gets the corner (6,6) from ConstrainShape, so the shape covers one pixel
  // before the pointer moves.
  anchor_ = corner_ = PressPicturePoint();
  ConstrainShape();
  return true;
}

bool SelectRectTool::OnMouseMove(const QPoint& point) {
  if (SelectTool::OnMouseMove(point)) return true;
  corner_ = PictureOf(CurrentPoint());
  ConstrainShape();
  return true;
}

bool SelectRectTool::OnLButtonUp(const QPoint& point) {
  // The shape is committed as it stood at the last move.
  SelectTool::OnLButtonUp(point);
  corner_ = PictureOf(CurrentPoint());
  ConstrainShape();
  return true;
}

void SelectRectTool::ConstrainShape() {
  if (ShiftConstrains()) {
    const int dx = corner_.x() - anchor_.x();
    const int dy = corner_.y() - anchor_.y();
    // The shorter side wins and both axes keep their direction. Anchor (10,10) and corner (30,4)
    // give dx 20, dy -6 and side 6, so the corner becomes (16,4).
    const int side = std::min(std::abs(dx), std::abs(dy));
    corner_ = QPoint(anchor_.x() + (dx < 0 ? -side : side), anchor_.y() + (dy < 0 ? -side : side));
  }
  // At least one pixel on each axis.
  if (corner_.x() == anchor_.x()) corner_.rx() += 1;
  if (corner_.y() == anchor_.y()) corner_.ry() += 1;
}

bool SelectRectTool::IsShapeEmpty() const {
  // Measured on the canvas, not in the picture: when zoomed in, a longer drag within one picture
  // pixel still counts and selects that pixel.
  return SelectToolIsClick(PressPoint(), CurrentPoint());
}

void SelectRectTool::DrawShape(MaskPainter& painter) {
  const int left = std::min(anchor_.x(), corner_.x());
  const int right = std::max(anchor_.x(), corner_.x());
  const int top = std::min(anchor_.y(), corner_.y());
  const int bottom = std::max(anchor_.y(), corner_.y());
  // ConstrainShape keeps the corners apart on both axes, so neither side is 0 here.
  if (right - left == 1 && bottom - top == 1) {
    painter.Pixel(QPoint(left, top));
  } else {
    painter.Rect({left, top, right, bottom});
  }
}

QRect SelectRectTool::ShapeInView() const {
  const QPoint a = ClientOf(anchor_);
  const QPoint c = ClientOf(corner_);
  // A QRect made from two points includes both: x from 10 to 30 gives right() 30 but width() 21.
  // The overlays therefore pass right minus left, 20, and the pen covers columns 10 to 30.
  return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
               QPoint(std::max(a.x(), c.x()), std::max(a.y(), c.y())));
}

void SelectRectTool::DrawOverlay(QPainter* painter) {
  if (!painter || GetState() != kDrawing || IsShapeEmpty()) return;
  const QRect r = ShapeInView();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(AntsColor(), 0));
  painter->setBrush(Qt::NoBrush);
  // The outline covers the columns left..right and the rows top..bottom.
  painter->drawRect(QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
  painter->restore();
}

// ---- SelectEllipseTool ------------------------------------------------------------------------

SelectEllipseTool::SelectEllipseTool(int id, int serial) : SelectRectTool(id, serial) {}

const ControlCreator& SelectEllipseTool::Creator() const { return CreatorSelectEllipseTool(); }

// The corners, the click test and the SHIFT square are inherited from SelectRectTool; a square
// between the corners is what makes the ellipse a circle.
void SelectEllipseTool::DrawShape(MaskPainter& painter) {
  painter.Ellipse({Anchor().x(), Anchor().y(), Corner().x(), Corner().y()});
}

void SelectEllipseTool::DrawOverlay(QPainter* painter) {
  if (!painter || GetState() != kDrawing) return;
  const QRect r = ShapeInView();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(AntsColor(), 0));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
  painter->restore();
}

}  // namespace dantrel
