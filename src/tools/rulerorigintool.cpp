/*
 * Moves the ruler origin held in the settings, either at once through an undoable command or
 * interactively with a tool. While the tool runs, its Update writes the point under the cursor
 * straight into the settings, and both the guide lines and Commit read it back from there. The
 * settings therefore hold a preview until the tool finishes, and savedOrigin_ keeps the value to
 * return to. Commit, Cancel and the destructor each put that value back first; only Commit then
 * executes a command for the chosen point.
 */
#include "tools/rulerorigintool.h"

#include <cmath>
#include <memory>

#include "app/settings.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/scene.h"
#include "render/rendercontext.h"
#include "util/appservices.h"

namespace {

// The live origin: the ground under the cursor (no object pick), snapped
// with every snap kind but 64.
constexpr int kSnapFlags = -65;
constexpr float kNearTolerance = 0.00001f;
// The guide lines run this far (inches) either way; the blend kind of the
// tools' overlay lines.
constexpr float kGuideReach = 18000.0f;
constexpr int kLineKind = 64;

// Compares each axis on its own with a strict limit: 0.000005 apart matches, 0.00002 does not.
// Between coordinates of 128 or more, neighbouring floats already lie further apart than the
// limit, so there only equal values match.
bool SamePoint(const Point3& a, const Point3& b) {
  return std::abs(a.x - b.x) < kNearTolerance && std::abs(a.y - b.y) < kNearTolerance &&
         std::abs(a.z - b.z) < kNearTolerance;
}

void RepaintRulers() {
  if (View* view = GetView()) view->RepaintRulers();
}

}  // namespace

Point3 CurrentRulerOrigin() {
  const Settings* settings = GetSettings();
  return settings ? settings->GetRulerOrigin() : Point3(0.0f, 0.0f, 0.0f);
}

void PutRulerOrigin(const Point3& origin) {
  if (Settings* settings = GetSettings()) settings->rulerOrigin = origin;
  RepaintRulers();
}

// ---- SetRulerOriginCmd.

SetRulerOriginCmd::SetRulerOriginCmd(int nameId, const Point3& point, float planZOrigin)
    : Cmd(nameId), before_(CurrentRulerOrigin()) {
  // before_ was read from the settings just above, so they must hold the old origin, not a
  // preview, when a command is built.
  after_ = nameId == kResetNameId ? Point3(0.0f, 0.0f, planZOrigin) : point;
  unchanged_ = SamePoint(before_, after_);
}

void SetRulerOriginCmd::Do() { PutRulerOrigin(after_); }

void SetRulerOriginCmd::Undo() { PutRulerOrigin(before_); }

bool ResetRulerOrigin(float planZOrigin) {
  auto cmd = std::make_unique<SetRulerOriginCmd>(SetRulerOriginCmd::kResetNameId, Point3(),
                                                 planZOrigin);
  if (cmd->IsUnchanged()) return false;
  ExecuteCmd(std::move(cmd));
  return true;
}

// ---- SetRulerOriginTool.

SetRulerOriginTool::SetRulerOriginTool(int id, uint32_t serial)
    : ToolOfKind(id, serial), savedOrigin_(CurrentRulerOrigin()) {
  if (const Scene* scene = GetScene()) previousTool_ = scene->Tools().GetPreviousToolClassId();
  // Never hand the scene back to this tool itself: the scene's default.
  if (previousTool_ == kClassId) previousTool_ = 0;
}

SetRulerOriginTool::~SetRulerOriginTool() {
  if (finished_) return;
  if (Settings* settings = GetSettings()) settings->rulerOrigin = savedOrigin_;
  const AppServices* app = GetAppServices();
  // The settings are restored even during shutdown; only the repaint is skipped.
  if (app && app->IsShuttingDown()) return;
  RepaintRulers();
}

void SetRulerOriginTool::Draw(RenderContext* context) {
  Tool::Draw(context);
  if (context == nullptr) return;
  // Two guide lines on the ground through the origin, across the world.
  const Point3 origin = CurrentRulerOrigin();
  const Settings* settings = GetSettings();
  const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
  // The lines are centred on the world's zero, not on the origin: for an origin at x 100, z 50
  // this one runs at x 100 from z -18000 to 18000.
  const Point3 alongZ[2] = {{origin.x, 0.0f, -kGuideReach}, {origin.x, 0.0f, kGuideReach}};
  const Point3 alongX[2] = {{-kGuideReach, 0.0f, origin.z}, {kGuideReach, 0.0f, origin.z}};
  context->DrawLines(alongZ, 2, colour, kLineKind);
  context->DrawLines(alongX, 2, colour, kLineKind);
}

void SetRulerOriginTool::Update() {
  Tool::Update();
  // The tool can still be updated between posting the switch and being replaced; another preview
  // would then overwrite the final origin.
  if (finished_) return;
  View* view = GetView();
  if (view == nullptr) return;
  // Until the cursor has been over the view, the origin stays where it is.
  if (!pointerKnown_) return;
  const Point3 origin =
      view->PickPoint(ScreenPoint(pointer_.x(), pointer_.y()), 0, kSnapFlags, 0);
  if (Settings* settings = GetSettings()) settings->rulerOrigin = origin;
  view->RepaintRulers();
  view->SetRedraw();
}

bool SetRulerOriginTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  // Records the origin last written by Update, not a new pick at the click point.
  Commit();
  return true;
}

bool SetRulerOriginTool::OnMouseMove(const QPoint& point) {
  pointer_ = point;
  pointerKnown_ = true;
  return Tool::OnMouseMove(point);
}

bool SetRulerOriginTool::OnKeyDown(int key) { return Tool::OnKeyDown(key); }

void SetRulerOriginTool::SetCursor() { SetAppCursor(kCursor); }

void SetRulerOriginTool::Cancel() {
  Tool::Cancel();
  if (finished_) return;
  finished_ = true;
  PutRulerOrigin(savedOrigin_);
  PostToolSwitch(previousTool_);
}

void SetRulerOriginTool::Commit() {
  if (finished_) return;
  EndCapture();
  finished_ = true;
  const Point3 chosen = CurrentRulerOrigin();
  // Must precede building the command, which would otherwise take the preview as its undo value
  // and find nothing changed.
  PutRulerOrigin(savedOrigin_);
  auto cmd = std::make_unique<SetRulerOriginCmd>(SetRulerOriginCmd::kSetNameId, chosen);
  if (!cmd->IsUnchanged()) ExecuteCmd(std::move(cmd));
  PostToolSwitch(previousTool_);
}
