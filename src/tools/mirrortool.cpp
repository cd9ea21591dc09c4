#include "tools/mirrortool.h"

#include <cmath>
#include <cstdlib>

#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "render/rendercontext.h"
#include "tools/rulerorigintool.h"
#include "tools/typedentry.h"
#include "util/textutil.h"

namespace {

// The pick of the current point: the first object hit along the ray, else
// the ground; every snap kind but 64.
constexpr uint32_t kPickMask = 0x10000u;
constexpr int kSnapFlags = -65;
// The blend kind of the tools' overlay lines.
constexpr int kLineKind = 64;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

float SignOf(float value) { return value < 0.0f ? -1.0f : 1.0f; }

}  // namespace

Point3 ConstrainToDiagonal(const Point3& point, const Point3& origin) {
  float dx = point.x - origin.x;
  float dz = point.z - origin.z;
  const float ax = std::fabs(dx);
  const float az = std::fabs(dz);
  if (az >= ax) {
    if (az < 2.0f * ax) {
      dx = ax <= 0.00001f ? 0.0f : az * SignOf(dx);
    } else {
      dx = 0.0f;
    }
  } else if (ax >= 2.0f * az) {
    dz = 0.0f;
  } else {
    dz = ax * SignOf(dz);
  }
  return Point3(origin.x + dx, point.y, origin.z + dz);
}

Matrix4 MirrorMatrix(const Point3& a, const Point3& b) {
  // The plane's normal in the ground plan, perpendicular to a -> b.
  float nx = -(b.z - a.z);
  float nz = b.x - a.x;
  const float length = std::sqrt(nx * nx + nz * nz);
  if (length <= 0.00001f) return kIdentityMatrix;
  nx /= length;
  nz /= length;
  // p' = p - 2 ((p - a) . n) n: the linear part I - 2 n n', the translation
  // 2 (a . n) n. Symmetric, so the row-vector layout is the same.
  Matrix4 m = kIdentityMatrix;
  m(0, 0) = 1.0f - 2.0f * nx * nx;
  m(0, 2) = -2.0f * nx * nz;
  m(2, 0) = -2.0f * nx * nz;
  m(2, 2) = 1.0f - 2.0f * nz * nz;
  const float d = 2.0f * (a.x * nx + a.z * nz);
  m(3, 0) = d * nx;
  m(3, 2) = d * nz;
  return m;
}

MirrorTool::MirrorTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}

MirrorTool::~MirrorTool() { ClearToolRulerMarks(); }

void MirrorTool::Draw(RenderContext* context) {
  if (context != nullptr && !points_.empty()) {
    // The axis so far: from the first point to the cursor, in the add-shape
    // colour of the active view.
    const Settings* settings = GetSettings();
    const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
    const Point3 line[2] = {points_.front(), current_};
    context->DrawLines(line, 2, colour, kLineKind);
  }
  Tool::Draw(context);
}

void MirrorTool::Update() {
  Tool::Update();
  ShowToolRulerMarks(points_.empty() ? nullptr : &points_.front(), current_);
}

bool MirrorTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  AddPoint();
  return true;
}

bool MirrorTool::OnRButtonUp(const QPoint& point) {
  if (Tool::OnRButtonUp(point)) return true;
  AddPoint();
  return true;
}

bool MirrorTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  View* view = GetView();
  if (view == nullptr) return false;
  current_ = view->PickPoint(ToScreen(point), kPickMask, kSnapFlags, 0);
  ClampToWorldLimits(current_);
  view->SetRedraw();
  if (!points_.empty() && IsKeyDown(kKeyShift)) {
    current_ = ConstrainToDiagonal(current_, points_.front());
  }
  return true;
}

bool MirrorTool::OnKeyDown(int key) {
  if (Tool::OnKeyDown(key)) return true;
  if (key == kKeyBack) {
    RemoveLastPoint();
    return true;
  }
  if (key == kKeyReturn) {
    if (points_.empty() || done_) return true;
    Point3 typed;
    if (!AskPointAtAngleDistance(points_.back(), typed)) return true;
    current_ = typed;
    AddPoint();
    return true;
  }
  return false;
}

void MirrorTool::SetCursor() { SetAppCursor(kCursor); }

void MirrorTool::Cancel() {
  Tool::Cancel();
  points_.clear();
  PostToolSwitch(0);
}

void MirrorTool::AddPoint() {
  if (done_) return;
  View* view = GetView();
  if (view) view->SetRedraw();
  if (!points_.empty() && view) {
    const ScreenPoint a = view->ProjectToScreen(points_.front());
    const ScreenPoint b = view->ProjectToScreen(current_);
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    if (dx * dx + dy * dy < ToolPixels(kMinPixels) * ToolPixels(kMinPixels)) return;
  }
  points_.push_back(current_);
  if (points_.size() >= 2) Mirror();
}

void MirrorTool::RemoveLastPoint() {
  if (points_.empty() || done_) return;
  points_.pop_back();
  if (View* view = GetView()) view->SetRedraw();
}

void MirrorTool::Mirror() {
  EndCapture();
  done_ = true;
  const Matrix4 matrix = MirrorMatrix(points_[0], points_[1]);
  // The switch back is posted before the copy, so that it also happens when
  // the scene copies nothing (sub-object mode, empty selection).
  PostToolSwitch(0);
  Scene* scene = GetScene();
  // Last: the copy's command may end this tool through the scene.
  if (scene) scene->Clipboard().DuplicateSelection(matrix);
}

void AppendMirrorToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorMirrorTool mirror;
  static CreatorSetRulerOriginTool rulerOrigin;
  out.push_back(&mirror);
  out.push_back(&rulerOrigin);
}
