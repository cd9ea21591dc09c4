// The move tool (the default tool) and the offset tool.

#include "tools/movetool.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/transformobj.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "render/snapquery.h"
#include "render/texture.h"
#include "tools/rotatetool.h"
#include "tools/typedentry.h"
#include "util/edition.h"
#include "util/textutil.h"
#include "util/units.h"

namespace {

constexpr int kDistanceTextId = 6182;
// Scale changes are relative to 1, so this floor keeps the factor at 0.01 or more and an object
// cannot collapse to nothing or turn inside out.
constexpr float kMinScaleChange = -0.99f;
// Typed distances below this count as no entry, which avoids a transform that changes nothing.
constexpr float kMinEntry = 0.00001f;
const char* const kScaleHandlePicture = "data\\ui\\scalehandle.tga";
const char* const kRotateHandlePicture = "data\\ui\\rotatehandle.tga";
constexpr int kHandleSpriteKind = 62;

ScreenPoint MoveToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// Callers compare squared distances with a squared radius, so no square root is needed.
int SquaredDistance(const QPoint& a, int x, int y) {
  const int dx = a.x() - x;
  const int dy = a.y() - y;
  return dx * dx + dy * dy;
}

// x and z rounded to the nearest multiple of the grid size; y kept.
bool SnapEnabled() {
  const Settings* settings = GetSettings();
  return settings && settings->snapEnabled;
}

float GridSize() {
  const Settings* settings = GetSettings();
  return settings ? settings->gridSize : 0.0f;
}

std::vector<Object*> Selected() {
  std::vector<Object*> selected;
  if (Scene* scene = GetScene()) scene->CollectSelected(selected, true);
  return selected;
}

}  // namespace

// An offset of (3, 7, 4) reads as 5 for a plan move, from x and z, and as 7 for a vertical one.
QString MoveReadout(const Point3& offset, bool vertical) {
  const float length = vertical ? std::fabs(offset.y)
                                : std::sqrt(offset.x * offset.x + offset.z * offset.z);
  // The temporary byte arrays live until the end of the full expression, so the constData pointers
  // stay valid during the call.
  return platform::CFormat(
      "%s = %s", platform::LoadString(kDistanceTextId).toUtf8().constData(),
      FormatValue(ValueKind::Length, length, 2).toUtf8().constData());
}

bool ShowsMoveReadout() { return !IsPhotoEdition(); }

// ---- MoveTool.

MoveTool::MoveTool(int id, uint32_t serial) : TransformTool(id, serial) {
  // A selection may exist before the tool does, so its state is read at once. The qualified name
  // shows which version runs, as a constructor cannot reach a derived override.
  MoveTool::OnSelectionChanged();
}

// The tool can be destroyed in the middle of a drag, with the view's ruler measure still running.
MoveTool::~MoveTool() { EndRulerMarks(); }

// One object that can be lifted is enough. The result is cached here for ReadModifiers and the
// help text, so it must be refreshed whenever the selection changes.
void MoveTool::OnSelectionChanged() {
  elevationAvailable_ = false;
  for (Object* object : Selected()) {
    if (object && object->CanLift()) elevationAvailable_ = true;
  }
}

// Ctrl takes precedence over Shift: with Ctrl held and nothing to lift, both flags stay false and
// the move is a free ground move. Handle gestures clear both flags, and ComputeScale reads Shift
// for itself.
void MoveTool::ReadModifiers() {
  vertical_ = false;
  axisLock_ = false;
  if (mode_ != kModeMove) return;
  if (IsKeyDown(kKeyControl)) {
    vertical_ = elevationAvailable_;
  } else {
    axisLock_ = IsKeyDown(kKeyShift);
  }
}

void MoveTool::HandlesShown(bool& scale, bool& rotate) const {
  scale = false;
  rotate = false;
  for (Object* object : Selected()) {
    if (!object) continue;
    scale = scale || object->ShowsScaleHandle();
    rotate = rotate || object->ShowsRotateHandle();
  }
}

bool MoveTool::HasHandles(const ScreenRect& rect) {
  // The comparison is strict and uses the longer side: a 40 by 10 outline has handles, a 15 by 15
  // one has none.
  return !IsEmptyRect(rect) && std::max(rect.Width(), rect.Height()) > kHandleMinSize;
}

int MoveTool::HitHandle(const ScreenRect& rect, const QPoint& point, bool scaleShown,
                        bool rotateShown) {
  if (!HasHandles(rect)) return kModeMove;
  const int reach = ToolPixels(kHandleRadius) * ToolPixels(kHandleRadius);
  int chosen = kModeMove;
  // Starting from the squared reach makes one comparison test both that a handle is in range and
  // that it is the nearest so far. On a tie the scale handle wins, as it is tested first.
  int best = reach;
  if (scaleShown) {
    const int d = SquaredDistance(point, rect.right, rect.top);
    if (d < best) {
      chosen = kModeScale;
      best = d;
    }
  }
  if (rotateShown) {
    const int d = SquaredDistance(point, (rect.left + rect.right) / 2, rect.top);
    if (d < best) {
      chosen = kModeRotate;
      best = d;
    }
  }
  if (chosen == kModeMove) return kModeMove;
  // A press nearer the middle of a small outline moves.
  const int centre =
      SquaredDistance(point, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // With an outline from (0, 0) to (20, 20) and a reach of 8, a press at (10, 6) is 36 (squared)
  // from the rotate handle but 16 from the centre, so it moves. This keeps small selections
  // draggable.
  return centre < best ? kModeMove : chosen;
}

Point3 MoveTool::GetPivot(Object& object) {
  Point3 pivot;
  if (mode_ == kModeScale) {
    object.GetAnchorPoint(pivot);
  } else if (mode_ == kModeRotate) {
    object.GetPivotPoint(pivot);
  } else {
    object.GetCenter(pivot);
  }
  return pivot;
}

int MoveTool::GetUpdateKind() {
  if (mode_ == kModeScale) return kUpdateKindScale;
  if (mode_ == kModeRotate) return kUpdateKindRotate;
  return kUpdateKindMove;
}

// The record type follows mode_, so the mode must be set before records are made. For a move the
// object supplies its own translator, and the unique_ptr takes ownership of it.
std::unique_ptr<TransformObj> MoveTool::CreateTransformObj(Object& object) {
  if (mode_ == kModeScale) return std::make_unique<ScaleObj>(object);
  if (mode_ == kModeRotate) return std::make_unique<RotateObj>(object);
  return std::unique_ptr<TransformObj>(object.CreateTranslator());
}

// ---- Input.

bool MoveTool::OnLButtonDown(const QPoint& point) {
  // A further press during a running gesture is swallowed, so it cannot reset the mode or the drag
  // state.
  if (captured_) return true;
  // ComputeScale measures the drag against the outline as it was at the press, so the outline is
  // copied here.
  pressRect_ = selectionRect_;
  mode_ = kModeMove;
  // Clearing both flags makes the first step in each plane set up its anchor and plane afresh for
  // this gesture.
  groundStarted_ = false;
  verticalStarted_ = false;
  if (!IsEmptyRect(pressRect_)) {
    bool scale = false;
    bool rotate = false;
    HandlesShown(scale, rotate);
    mode_ = HitHandle(pressRect_, point, scale, rotate);
  }
  if (mode_ == kModeMove) return TransformTool::OnLButtonDown(point);

  // A handle: the whole selection turns or resizes about the handle's
  // pivot; the release leaves the selection alone.
  angle_ = 0.0f;
  scaleFactor_ = 1.0f;
  // The records are built by CreateTransformObj, which reads mode_, so this comes after the hit
  // test.
  PrepareRecords();
  // This calls the select tool's handler directly, passing over TransformTool's, because the
  // records have already been prepared above.
  SelectTool::OnLButtonDown(point);
  if (navMode_ != NavigationMode::kNone || !captured_) {
    // The navigation wheel took the press.
    DeleteRecords();
    mode_ = kModeMove;
    return true;
  }
  pressed_ = false;
  return true;
}

bool MoveTool::OnLButtonUp(const QPoint& point) {
  const bool result = TransformTool::OnLButtonUp(point);
  // The mode is reset after the base call, so whatever the base asks for while finishing, such as
  // GetUpdateKind, still sees the mode of the gesture.
  mode_ = kModeMove;
  return result;
}

void MoveTool::Cancel() {
  TransformTool::Cancel();
  mode_ = kModeMove;
}

// ---- Drag.

void MoveTool::ComputeTransform(TransformObj& record) {
  // Ctrl and Shift count as they are held at this step.
  if (!records_.empty() && records_.front().get() == &record) ReadModifiers();
  if (mode_ == kModeScale) {
    ComputeScale(record);
  } else if (mode_ == kModeRotate) {
    angle_ = RotationAngle(GetView(), cursor_, press_, pivot_, dragPlanePoint_, gizmoPoint_);
    if (auto* rotate = dynamic_cast<RotateObj*>(&record)) rotate->SetAngle(angle_);
  } else {
    ComputeMove(record);
  }
}

// Turns the cursor position into an offset from the record's start point: drag in the active
// plane, snap, lock to an axis, then clamp. The offset is measured from the start of the drag and
// replaces the one from the previous step.
void MoveTool::ComputeMove(TransformObj& record) {
  View* view = GetView();
  const ScreenPoint cursor = MoveToScreen(cursor_);
  Point3 offset;
  if (vertical_) {
    if (view) {
      // The last argument is true on the first vertical step of the gesture. The vertical and
      // ground drags keep separate anchors and planes, so switching with Ctrl and back resumes
      // each from its own state.
      offset.y = view->DragHeight(cursor, grabPoint_, verticalAnchor_, verticalPlane_,
                                  !verticalStarted_);
      verticalStarted_ = true;
    }
  } else {
    if (view) {
      offset = view->DragOnGround(cursor, grabPoint_, groundAnchor_, groundPlane_,
                                  !groundStarted_);
      groundStarted_ = true;
    }
    // Snapping comes before the axis lock; in the other order it could bring back a small shift
    // along the locked axis.
    SnapOffset(record, offset);
    if (axisLock_) {
      // An offset of (2, 0, -5) becomes (0, 0, -5). When both are equal, x is kept.
      if (std::fabs(offset.x) < std::fabs(offset.z)) {
        offset.x = 0.0f;
      } else {
        offset.z = 0.0f;
      }
    }
  }
  // The moved anchor stays inside the world.
  Point3 moved = record.GetStartPoint() + offset;
  ClampToWorldLimits(moved);
  // The offset is taken again from the clamped point, so the record cannot carry the anchor past
  // the limits. Each record is clamped from its own start point.
  offset = moved - record.GetStartPoint();

  // With several records this holds the offset of the one computed last, and the readout and the
  // ruler use it.
  offset_ = offset;
  if (auto* move = dynamic_cast<TranslateObj*>(&record)) {
    move->SetOffset(offset);
    move->SetVertical(vertical_);
  }
}

// Adjusts the offset by the distance between a moved reference point and its snapped position.
// Without settings, with snapping off, or without a scene in the grid case, the offset is left as
// it was.
void MoveTool::SnapOffset(TransformObj& record, Point3& offset) {
  if (!SnapEnabled()) return;
  Object* object = record.GetObject();
  Point3 unsnapped;
  Point3 snapped;
  if (records_.size() == 1 && object && object->HasNoShape()) {
    // A lone object without an outline snaps its own anchor.
    unsnapped = record.GetStartPoint() + offset;
    object->SnapPoint(snapped, unsnapped, kObjectSnapKinds);
  } else {
    // Otherwise the grab point, put on the grid, moves from grid point to
    // grid point.
    Scene* scene = GetScene();
    if (!scene) return;
    // With a grid of 12 and a grab at x = 13, the reference is 12. An offset of 10 puts it at 22,
    // which snaps to 24, so the offset becomes 12, a whole grid step. Objects that stand off the
    // grid thus keep their distance from it.
    unsnapped = SnapPointToGrid(dragPlanePoint_, GridSize()) + offset;
    scene->SnapPoint(snapped, unsnapped, kGridSnapKind);
  }
  offset = offset + (snapped - unsnapped);
}

void MoveTool::ComputeScale(TransformObj& record) {
  WrapDragCursor(cursor_, press_);
  // The lower bound on the size prevents a division by zero and keeps a thin outline from scaling
  // wildly with a few pixels of drag.
  const float width = static_cast<float>(std::max(pressRect_.Width(), kScaleReference));
  const float height = static_cast<float>(std::max(pressRect_.Height(), kScaleReference));
  // Dragging by half the outline's side doubles the size: 25 pixels right on a 100 pixel outline
  // gives 0.5, a factor of 1.5. The y difference is reversed because screen y grows downward, so
  // dragging up enlarges.
  float fx = std::max(kMinScaleChange, (cursor_.x() - press_.x()) / width * 2.0f);
  float fy = std::max(kMinScaleChange, (press_.y() - cursor_.y()) / height * 2.0f);
  Point3 change;
  if (IsKeyDown(kKeyShift)) {
    // With Shift the horizontal drag sets x, the vertical drag sets z, and the height takes the
    // larger of the two. Without it, the mean scales all three alike.
    change = Point3(fx, std::max(fx, fy), fy);
  } else {
    const float mean = (fx + fy) * 0.5f;
    fx = mean;
    fy = mean;
    change = Point3(mean, mean, mean);
  }
  // The readout shows a single factor, the smaller one: changes of 0.5 and 0.2 read as 1.2.
  scaleFactor_ = 1.0f + std::min(fx, fy);
  if (auto* scale = dynamic_cast<ScaleObj*>(&record)) scale->SetScale(change);
}

void MoveTool::OnDragBegin() {
  if (mode_ != kModeMove) return;
  ReadModifiers();
  dragPlanePoint_ = grabPoint_;
  // A drag begun with Ctrl held starts no ruler measure, and letting go of Ctrl later does not
  // start one either.
  if (vertical_) return;
  Object* lone = records_.size() == 1 ? records_.front()->GetObject() : nullptr;
  // This choice matches the reference point in SnapOffset, so the start plus the snapped offset
  // lands where the snap put it.
  rulerStart_ = lone && lone->HasNoShape() ? records_.front()->GetStartPoint()
                                           : SnapPointToGrid(dragPlanePoint_, GridSize());
  if (View* view = GetView()) {
    view->StartRulerMeasure(rulerStart_);
    rulerMarks_ = true;
  }
}

void MoveTool::OnDragStep() {
  if (mode_ == kModeScale) {
    ShowReadout(ScaleReadout(scaleFactor_));
  } else if (mode_ == kModeRotate) {
    ShowReadout(RotationReadout(angle_));
  } else {
    if (rulerMarks_ && !vertical_) {
      if (View* view = GetView()) view->UpdateRulerMeasure(rulerStart_ + offset_);
    }
    if (ShowsMoveReadout()) ShowReadout(MoveReadout(offset_, vertical_));
  }
}

void MoveTool::OnDragEnd() { EndRulerMarks(); }

// The flag makes a second call harmless, which matters because both the end of a drag and the
// destructor come here.
void MoveTool::EndRulerMarks() {
  if (!rulerMarks_) return;
  rulerMarks_ = false;
  if (View* view = GetView()) view->EndRulerMeasure();
}

// Returns false when there is nothing to apply: a handle mode, a cancelled dialog or an offset
// that is practically zero. Otherwise all translate records get the same offset, as typed, with no
// snapping or clamping here.
bool MoveTool::KeyboardEntry(Records& records) {
  if (mode_ != kModeMove) return false;
  bool lift = false;
  for (const auto& record : records) {
    Object* object = record->GetObject();
    if (object && object->CanLift()) lift = true;
  }
  Point3 offset;
  bool vertical = false;
  if (!AskMoveOffset(lift, offset, vertical)) return false;
  if (std::fabs(offset.x) + std::fabs(offset.y) + std::fabs(offset.z) < kMinEntry) return false;
  for (const auto& record : records) {
    if (auto* move = dynamic_cast<TranslateObj*>(record.get())) {
      move->SetOffset(offset);
      move->SetVertical(vertical);
    }
  }
  return true;
}

// ---- Frame.

void MoveTool::Update() {
  // The keys are read each frame as well as on drag steps, so the cursor shape follows Ctrl even
  // while the mouse rests.
  ReadModifiers();
  TransformTool::Update();
  // A move that reaches the edge of the view scrolls it and follows.
  if (captured_ && mode_ == kModeMove && !pressed_ && transforming_ &&
      navMode_ == NavigationMode::kNone) {
    View* view = GetView();
    // After a scroll the same cursor position lies over a different part of the scene, so the move
    // is replayed to bring the objects along.
    if (view && view->AutoScroll(MoveToScreen(cursor_), 1.0f)) OnMouseMove(cursor_);
  }
}

void MoveTool::Draw(RenderContext* context) {
  TransformTool::Draw(context);
  if (!context) return;
  // While a transform runs the handles are not drawn; a turn shows its own feedback instead.
  if (transforming_) {
    if (mode_ == kModeRotate) {
      ShowRotationFeedback(*context, pivot_, dragPlanePoint_, gizmoPoint_, angle_);
    }
    return;
  }
  if (!HasHandles(selectionRect_)) return;
  App* app = App::Get();
  if (!app) return;
  bool scale = false;
  bool rotate = false;
  HandlesShown(scale, rotate);
  Texture* rotatePicture =
      app->Resources().GetTexture(QString::fromLatin1(kRotateHandlePicture),
                                  AppResources::kTextureAlpha | AppResources::kTextureNoMipmaps);
  // A picture 32 pixels high gives 8, the same as the fallback. Both handles take their size from
  // the rotate picture, so it is loaded even when only the scale handle is shown.
  const float half =
      rotatePicture ? static_cast<float>(rotatePicture->ImageHeight()) * 0.25f : 8.0f;
  if (scale) {
    Texture* picture =
        app->Resources().GetTexture(QString::fromLatin1(kScaleHandlePicture),
                                    AppResources::kTextureAlpha | AppResources::kTextureNoMipmaps);
    context->DrawSprite(static_cast<float>(selectionRect_.right + 2),
                        static_cast<float>(selectionRect_.top - 2), picture, half, half,
                        kHandleSpriteKind, 0xFFFFFFFFu, 0.0f, true);
  }
  if (rotate) {
    context->DrawSprite(static_cast<float>((selectionRect_.left + selectionRect_.right) / 2 + 2),
                        static_cast<float>(selectionRect_.top - 2), rotatePicture, half, half,
                        kHandleSpriteKind, 0xFFFFFFFFu, 0.0f, true);
  }
}

// ---- Cursors and help.

bool MoveTool::SetHandleCursor() {
  int handle = kModeMove;
  // During a gesture the cursor follows the mode chosen at the press, even when the pointer has
  // left the handle. Otherwise the handle under the pointer decides, by the same hit test a press
  // uses.
  if (captured_) {
    handle = mode_;
  } else if (mode_ == kModeMove) {
    bool scale = false;
    bool rotate = false;
    HandlesShown(scale, rotate);
    handle = HitHandle(selectionRect_, cursor_, scale, rotate);
  }
  if (handle == kModeScale) {
    SetAppCursor(kCursorScaleHandle);
  } else if (handle == kModeRotate) {
    SetAppCursor(kCursorRotateHandle);
  } else {
    return false;
  }
  return true;
}

void MoveTool::SetCursor() {
  if (!SetHandleCursor()) TransformTool::SetCursor();
}

void MoveTool::SetCursorOverSelected() {
  if (!SetHandleCursor()) SetAppCursor(vertical_ ? kCursorVertical : kCursorMove);
}

void MoveTool::SetCursorOverUnselected() {
  if (!SetHandleCursor()) SetAppCursor(kCursorArrow);
}

void MoveTool::SetCursorElsewhere() {
  if (!SetHandleCursor()) SetAppCursor(kCursorArrow);
}

void MoveTool::ShowHelpText(QString& text) {
  int id = GetCommandId();
  if (Scene* scene = GetScene()) id = scene->Tools().MapToolCommandString(GetClassId(), id);
  // The hint about elevation is replaced only when the mapped id is still the select tool's own;
  // another mapped text stays.
  if (id == SelectTool::kCommandId && !elevationAvailable_) id = kNoElevationHelpId;
  const QStringList parts = platform::LoadString(id).split(QLatin1Char('\n'));
  // The help text is the third line of the string, and a string with fewer lines gives an empty
  // text.
  text = parts.size() > 2 ? parts[2] : QString();
}

// ---- OffsetTool.

OffsetTool::OffsetTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}

void OffsetTool::SetCursorOverSelected() { SetAppCursor(kCursorOverSelected); }

std::unique_ptr<TransformObj> OffsetTool::CreateTransformObj(Object& object) {
  return std::make_unique<OffsetObj>(object);
}

void OffsetTool::ComputeTransform(TransformObj& record) {
  WrapDragCursor(cursor_, press_);
  // Screen y grows downward, so the factor is negated: dragging up by 10 pixels gives 5 inches of
  // growth.
  amount_ = static_cast<float>(cursor_.y() - press_.y()) * -kInchesPerPixel;
  if (std::fabs(amount_) < kMinAmount) amount_ = 0.0f;
  if (auto* offset = dynamic_cast<OffsetObj*>(&record)) offset->SetAmount(amount_);
}

bool OffsetTool::KeyboardEntry(Records& records) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float distance = 0.0f;
  if (!dialogs || !dialogs->AskDistance(distance)) return false;
  // The negated comparison also rejects a NaN, which a plain less-than test would let through.
  // Negative distances pass.
  if (!(std::fabs(distance) >= kMinEntry)) return false;
  for (const auto& record : records) {
    if (auto* offset = dynamic_cast<OffsetObj*>(record.get())) offset->SetAmount(distance);
  }
  return true;
}

void OffsetTool::OnDragStep() {
  // The distance is shown without its sign, so growing and shrinking by the same amount read
  // alike.
  ShowReadout(platform::CFormat(
      "%s = %s", platform::LoadString(kDistanceTextId).toUtf8().constData(),
      FormatValue(ValueKind::Length, std::fabs(amount_), 2).toUtf8().constData()));
}

void OffsetTool::Update() {
  TransformTool::Update();
  // Only outlines can be offset: a selection holding anything else goes to
  // the move tool, asked for on the next frame (never switched inside the
  // tool's own update).
  for (Object* object : Selected()) {
    if (object && !object->CanOffset()) {
      // The switch takes effect later, so this update can run again before then; the flag keeps it
      // from being posted twice.
      if (!switchPosted_) PostToolSwitch(kClassMoveTool);
      switchPosted_ = true;
      return;
    }
  }
}
