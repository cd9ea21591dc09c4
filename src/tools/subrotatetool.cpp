// SubRotateTool and SubScaleTool: turn the selected outline points about
// the vertical line through the centre of their box, or resize their
// distances from that centre.

#include <algorithm>
#include <cmath>

#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "render/rendercontext.h"
#include "tools/rotatetool.h"
#include "tools/subtransformtool.h"
#include "tools/transformtool.h"

namespace {

// Entries closer than this to no change change nothing.
constexpr float kMinEntry = 0.00001f;

}  // namespace

// ---- SubRotateTool.

SubRotateTool::SubRotateTool(int id, uint32_t serial) : SubTransformTool(id, serial) {
  if (Scene* scene = GetScene()) {
    handlesShownBefore_ = scene->Flags().ShowTangentHandles();
    scene->Flags().SetShowTangentHandles(false);
  }
}

SubRotateTool::~SubRotateTool() {
  if (Scene* scene = GetScene()) scene->Flags().SetShowTangentHandles(handlesShownBefore_);
}

int SubRotateTool::GetUpdateKind() { return kUpdateKindRotate; }

void SubRotateTool::SetCursorOverSelected() { SetAppCursor(kCursorRotate); }

void SubRotateTool::ComputeTransform(Object& /*object*/, Matrix4& out) {
  // One angle per step for every object of the step.
  if (computedStep_ != step_) {
    angle_ = RotationAngle(GetView(), cursor_, press_, pivot_, pressOnPlane_, cursorOnPlane_);
    computedStep_ = step_;
  }
  out = AboutCentre(pivot_, Matrix4::RotationY(angle_));
}

void SubRotateTool::OnDragStep() { ShowReadout(RotationReadout(angle_)); }

bool SubRotateTool::KeyboardEntry(Entries& entries) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float radians = 0.0f;
  if (!dialogs || !dialogs->AskAngle(radians)) return false;
  if (!(std::fabs(radians) >= kMinEntry)) return false;
  // The entered angle turns the way the drag readout counts.
  ComputeResults(entries, AboutCentre(CentreOf(entries), Matrix4::RotationY(-radians)));
  return true;
}

void SubRotateTool::Draw(RenderContext* context) {
  SubTransformTool::Draw(context);
  if (context && captured_ && !pressed_ && navMode_ == NavigationMode::kNone &&
      computedStep_ != 0 && transforming_) {
    ShowRotationFeedback(*context, pivot_, pressOnPlane_, cursorOnPlane_, angle_);
  }
}

// ---- SubScaleTool.

SubScaleTool::SubScaleTool(int id, uint32_t serial) : SubTransformTool(id, serial) {}

int SubScaleTool::GetUpdateKind() { return kUpdateKindScale; }

void SubScaleTool::SetCursorOverSelected() { SetAppCursor(kCursorScale); }

void SubScaleTool::ComputeTransform(Object& /*object*/, Matrix4& out) {
  // Up enlarges, down shrinks, never below the smallest factor.
  factor_ = std::max(kMinFactor,
                     1.0f + static_cast<float>(press_.y() - cursor_.y()) / kPixelsPerUnit);
  out = AboutCentre(pivot_, Matrix4::Scaling(factor_, factor_, factor_));
}

void SubScaleTool::OnDragStep() { ShowReadout(ScaleReadout(factor_)); }

bool SubScaleTool::KeyboardEntry(Entries& entries) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float factor = 1.0f;
  if (!dialogs || !dialogs->AskScale(factor)) return false;
  if (!(std::fabs(factor - 1.0f) >= kMinEntry)) return false;
  // An entry never collapses the points onto the centre nor turns the
  // outline inside out: it goes no lower than a drag does.
  factor = std::max(factor, kMinFactor);
  ComputeResults(entries,
                 AboutCentre(CentreOf(entries), Matrix4::Scaling(factor, 1.0f, factor)));
  return true;
}
