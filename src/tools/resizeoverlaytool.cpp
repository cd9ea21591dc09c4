/*
 * Turns two measured points into a scale factor and applies it to the overlays taken from the
 * selection on activation. The mouse handlers refresh the current point through PickCurrent and
 * pass it to AddPoint; Enter skips the pick and supplies a typed point instead. The second
 * accepted point starts Resize, which locks the tool, asks for the real distance, posts the tool
 * switch and then executes the command. Each pick also fills the last snap search through
 * AddSnapReferences, and the first point keeps a copy as reference for the second. The command
 * works out old and new sizes when it is built, so Do and Undo only write stored values.
 */
#include "tools/resizeoverlaytool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/drawsink.h"
#include "platform/cformat.h"
#include "render/rendercontext.h"
#include "tools/mirrortool.h"
#include "tools/tooldialogs.h"
#include "tools/typedentry.h"
#include "util/textutil.h"

namespace {

// The blend kind of the tools' overlay lines.
constexpr int kLineKind = 64;
// A measured distance below this counts as 1.
constexpr float kTinyDistance = 0.00001f;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// The size properties are read as text. Text that doesn't start as a number, or a value that isn't
// finite, counts as 0.
float ReadSize(const Object& overlay, int propertyId) {
  QString text;
  overlay.GetProp(propertyId, text);
  int consumed = 0;
  const double value = platform::ParseCDouble(text, &consumed);
  return consumed > 0 && std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// The finite test comes first because std::clamp would let a NaN through. An infinite value
// therefore becomes the minimum, not the maximum; 5 becomes 12 and 20000 becomes 18000.
float HoldSize(float value) {
  if (!std::isfinite(value)) return kOverlayMinSize;
  return std::clamp(value, kOverlayMinSize, kOverlayMaxSize);
}

bool IsOverlay(const Object* object) {
  return object != nullptr && object->IsKindOf(kClassOverlay);
}

void DrawMarker(RenderContext& context, const Point3& point) {
  App* app = App::Get();
  Texture* picture =
      app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr;
  if (!picture) return;
  const float half = ResizeOverlayTool::kMarkerSize * 0.5f;
  context.DrawBillboard(point, picture, half, half, kRenderKindScreenQuad, 0xFFFFFFFFu, 0.0f,
                        true);
}

}  // namespace

// ---- Overlay sizes.

std::pair<float, float> GetOverlaySize(const Object& overlay) {
  if (!IsOverlay(&overlay)) return {0.0f, 0.0f};
  return {ReadSize(overlay, kOverlayWidthProp), ReadSize(overlay, kOverlayLengthProp)};
}

void SetOverlaySize(Object& overlay, float width, float length) {
  if (!IsOverlay(&overlay)) return;
  // One update around both values: the overlay rebuilds once, at the end.
  overlay.BeginUpdate(5);
  // Sizes are written as text with six decimals, the form ReadSize parses back.
  overlay.SetProp(kOverlayWidthProp, platform::CFormat("%f", HoldSize(width)));
  overlay.SetProp(kOverlayLengthProp, platform::CFormat("%f", HoldSize(length)));
  overlay.EndUpdate();
}

// ---- ResizeOverlayCmd.

ResizeOverlayCmd::ResizeOverlayCmd(const std::vector<Object*>& targets, float typed,
                                   float measured)
    : Cmd(kNameId) {
  // The fallback to 1 avoids a division by almost zero; the typed number then acts as the scale
  // itself. Typed 120 over measured 60 gives scale 2, so an overlay of 100 by 200 becomes 200 by
  // 400.
  if (!std::isfinite(measured) || std::fabs(measured) < kTinyDistance) measured = 1.0f;
  const float scale = std::isfinite(typed) ? typed / measured : 1.0f;
  for (Object* target : targets) {
    // The three lists grow together, even for a target that is no overlay, because Apply pairs
    // them by index. A width of 10000 at scale 2 is stored as 18000 after and 10000 before, so
    // Undo doesn't have to divide back.
    targets_.emplace_back(target);
    std::pair<float, float> size{0.0f, 0.0f};
    if (IsOverlay(target)) size = GetOverlaySize(*target);
    before_.push_back(size);
    // The overlay holds the new sizes to its range; the command keeps what
    // the overlay will take, so that redo and undo are exact.
    after_.push_back(IsOverlay(target)
                         ? std::pair<float, float>{HoldSize(size.first * scale),
                                                   HoldSize(size.second * scale)}
                         : size);
  }
}

// Shared by Do and Undo. A target whose reference gives null or no overlay is skipped without
// shifting the sizes of the others.
void ResizeOverlayCmd::Apply(const std::vector<std::pair<float, float>>& sizes) {
  for (size_t i = 0; i < targets_.size(); ++i) {
    Object* object = targets_[i].GetObject();
    if (!IsOverlay(object)) continue;
    SetOverlaySize(*object, sizes[i].first, sizes[i].second);
  }
  if (Scene* scene = GetScene()) scene->MarkChanged();
}

void ResizeOverlayCmd::Do() { Apply(after_); }

void ResizeOverlayCmd::Undo() { Apply(before_); }

// ---- ResizeOverlayTool.

ResizeOverlayTool::ResizeOverlayTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

ResizeOverlayTool::~ResizeOverlayTool() { ClearToolRulerMarks(); }

void ResizeOverlayTool::Draw(RenderContext* context) {
  if (context != nullptr) {
    if (points_.empty()) {
      DrawMarker(*context, current_);
    } else {
      // The measuring line so far, in the add-shape colour.
      std::vector<Point3> line = points_;
      // The current point goes into a copy, so the last segment follows the cursor while the held
      // points stay as they are.
      line.push_back(current_);
      const Settings* settings = GetSettings();
      const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
      context->DrawPolyline3D(line, colour, kLineKind, false);
      for (const Point3& point : points_) DrawMarker(*context, point);
    }
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  Tool::Draw(context);
}

void ResizeOverlayTool::Update() {
  Tool::Update();
  ShowToolRulerMarks(points_.empty() ? nullptr : &points_.back(), current_);
}

bool ResizeOverlayTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  // The point is picked again at the click position, since the current point may come from an
  // earlier move.
  PickCurrent(point);
  AddPoint(current_);
  return true;
}

bool ResizeOverlayTool::OnRButtonUp(const QPoint& point) {
  if (Tool::OnRButtonUp(point)) return true;
  PickCurrent(point);
  AddPoint(current_);
  return true;
}

bool ResizeOverlayTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  SetCursor();
  PickCurrent(point);
  return true;
}

bool ResizeOverlayTool::OnKeyDown(int key) {
  if (Tool::OnKeyDown(key)) return true;
  if (key == kKeyBack) {
    RemoveLastPoint();
    return true;
  }
  // Enter needs a held point to measure from; without one, or once the dialog has run, the key is
  // consumed with no effect. The typed point replaces the current one without a pick, but AddPoint
  // still tests its screen distance.
  if (key == kKeyReturn) {
    if (points_.empty() || done_) return true;
    Point3 typed;
    if (!AskPointAtAngleDistance(points_.back(), typed)) return true;
    current_ = typed;
    AddPoint(current_);
    return true;
  }
  return false;
}

void ResizeOverlayTool::Activate() {
  Tool::Activate();
  // Cleared before the scene is looked up, so targets of an earlier activation never remain.
  targets_.clear();
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  for (Object* object : selected) {
    if (IsOverlay(object)) targets_.emplace_back(object);
  }
}

void ResizeOverlayTool::SetCursor() { SetAppCursor(kCursor); }

void ResizeOverlayTool::Cancel() {
  Tool::Cancel();
  PostToolSwitch(0);
}

void ResizeOverlayTool::AddSnapReferences(SnapQuery& query) {
  // Only while a point is held: after Backspace took the first point back
  // its snap names no point any more.
  const bool edge = snap_.kind == SnapKind::Edge;
  const bool midpoint = snap_.kind == SnapKind::Midpoint && points_.size() == 1;
  if (!points_.empty() && (edge || midpoint)) {
    query.TestPerpendicular(snap_.segmentStart, snap_.segmentEnd, snap_.snapped);
  }
  // The scene asks the tool last: the query now holds the search's result.
  lastSearch_ = query;
}

// A live reference isn't enough: an object can still exist while it is out of the scene's list,
// and such an object must not be resized.
std::vector<Object*> ResizeOverlayTool::GetTargets() const {
  std::vector<Object*> out;
  Scene* scene = GetScene();
  for (const ControlRef& ref : targets_) {
    Object* object = ref.GetObject();
    if (object && scene && scene->GetObjectList().Contains(object)) out.push_back(object);
  }
  return out;
}

// Without a view the current point stays unchanged. Otherwise the order matters: the old search is
// cleared before the pick, because the pick may fill it again through AddSnapReferences.
void ResizeOverlayTool::PickCurrent(const QPoint& point) {
  View* view = GetView();
  if (view == nullptr) return;
  // A pick that runs no snap search leaves no snap behind.
  lastSearch_ = SnapQuery();
  current_ = view->PickPoint(ToScreen(point), kPickMask, kSnapFlags, 0);
  ClampToWorldLimits(current_);
  view->SetRedraw();
  if (!points_.empty() && IsKeyDown(kKeyShift)) {
    current_ = ConstrainToDiagonal(current_, points_.back());
  }
}

void ResizeOverlayTool::AddPoint(const Point3& point) {
  if (done_) return;
  View* view = GetView();
  if (view) view->SetRedraw();
  if (!points_.empty() && view) {
    // Projections reach +-1e9 pixels (a typed point far away): the squares
    // need 64 bits.
    const ScreenPoint a = view->ProjectToScreen(points_.back());
    // The gap is tested on screen, so zooming in lets closer world points be told apart. With a
    // reach of 8, offsets of 5 and 6 give 61, below 64, and the point is ignored; an offset of 8
    // and 0 is accepted.
    const ScreenPoint b = view->ProjectToScreen(point);
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(a.y) - b.y;
    const int64_t reach = ToolPixels(kMinPixels);
    if (dx * dx + dy * dy < reach * reach) return;
  }
  points_.push_back(point);
  // Only the first point records its snap; AddSnapReferences uses it while the second is sought.
  if (points_.size() == 1) snap_ = lastSearch_;
  if (points_.size() >= 2) Resize();
}

void ResizeOverlayTool::RemoveLastPoint() {
  if (points_.empty() || done_) return;
  points_.pop_back();
  if (View* view = GetView()) view->SetRedraw();
}

void ResizeOverlayTool::Resize() {
  if (points_.size() < 2 || done_) return;
  // Set before the dialog opens: from here on AddPoint, RemoveLastPoint and another Resize do
  // nothing.
  done_ = true;
  EndCapture();
  // Height is left out, as the overlay's sizes are plan dimensions. Points (0, 0, 0) and (30, 5,
  // 40) measure 50.
  const float dx = points_[1].x - points_[0].x;
  const float dz = points_[1].z - points_[0].z;
  const float measured = std::sqrt(dx * dx + dz * dz);
  float typed = 0.0f;
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  const bool ok = dialogs != nullptr && dialogs->AskOverlayDistance(measured, typed);
  // Back to the move tool on the next frame whatever the answer; posted
  // before the command so that it also happens when the command ends the
  // tool through the scene.
  Cancel();
  // A typed 0 would otherwise shrink the targets to the minimum size.
  if (ok && std::isfinite(typed) && typed > 0.0f) {
    ExecuteCmd(std::make_unique<ResizeOverlayCmd>(GetTargets(), typed, measured));
  }
}

// ---- Creators.

void AppendResizeOverlayToolCreators(std::vector<ControlCreator*>& out) {
  // Static, so the pointer handed out stays valid after the return.
  static CreatorResizeOverlayTool resize;
  out.push_back(&resize);
}
