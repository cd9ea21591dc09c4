/*
 * Collects two points from the mouse or the keyboard and makes a slope from them. The mouse
 * handlers go through PickCurrent, which sets current_; the buttons and Enter then pass current_
 * to AddPoint. The length of points_ is the state: empty means the foot is awaited, one entry
 * means the second point is, and Draw and ShowHelpText choose their output by it. An accepted
 * second point runs Finish, which empties points_ and hands the slope to CreateTool::AddObject.
 * Each input handler lets the base class go first and stops when that returns true.
 */
#include "tools/addslopetool.h"

#include <cmath>
#include <cstdint>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "geometry/drawsink.h"
#include "objects/terrain/slope.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "tools/mirrortool.h"
#include "tools/placement.h"
#include "tools/typedentry.h"
#include "util/units.h"

namespace {

// The points lie on the terrain (the ground plane beyond it), with every
// snap kind but arcs, picked as the perspective view picks.
constexpr uint32_t kPickTerrain = 0x10000;
// -65 is ~64, so each bit is set except 0x40.
constexpr int kPickSnapKinds = -65;
constexpr int kPickViewKind = 2;
// "Distance".
constexpr int kDistanceTextId = 6182;
// The cursor's point marker: 8 x 8 pixels.
constexpr float kMarkerHalf = 4.0f;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

}  // namespace

AddSlopeTool::AddSlopeTool(int id, uint32_t serial) : CreateTool(id, serial) {}

AddSlopeTool::~AddSlopeTool() { ClearToolRulerMarks(); }

void AddSlopeTool::PickCurrent(const QPoint& point) {
  View* view = GetView();
  if (view == nullptr) return;
  current_ = view->PickPoint(ToScreen(point), kPickTerrain, kPickSnapKinds, kPickViewKind);
  view->SetRedraw();
  // Only a second point has a foot to be held to; the foot itself is taken as picked.
  if (points_.size() == 1 && IsKeyDown(kKeyShift)) {
    current_ = ConstrainToDiagonal(current_, points_.front());
  }
}

void AddSlopeTool::Draw(RenderContext* context) {
  if (context != nullptr) {
    if (points_.empty()) {
      App* app = App::Get();
      if (Texture* marker =
              app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr) {
        context->DrawBillboard(current_, marker, kMarkerHalf, kMarkerHalf, kRenderKindScreenQuad,
                               0xFFFFFFFFu, 0.0f, true);
      }
    } else {
      const Settings* settings = GetSettings();
      const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
      context->DrawArrow3D(points_.front(), current_, kArrowSize, colour, 0);
    }
  }
  // Stands outside the context test, so the help text is refreshed even when there is no context
  // to draw into.
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  Tool::Draw(context);
}

void AddSlopeTool::ShowHelpText(QString& text) {
  if (points_.empty()) {
    CreateTool::ShowHelpText(text);
    return;
  }
  const Point3& start = points_.front();
  // Height is left out: offsets of 3 in x and 4 in z read as 5, whatever the y values are.
  const float distance = std::hypot(current_.x - start.x, current_.z - start.z);
  text = platform::LoadString(kDistanceTextId) + QStringLiteral(" = ") +
         FormatValue(ValueKind::Length, distance, 2);
}

bool AddSlopeTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  PickCurrent(point);
  AddPoint(current_);
  return true;
}

bool AddSlopeTool::OnLButtonUp(const QPoint& point) {
  if (CreateTool::OnLButtonUp(point)) return true;
  // A press that placed the second point has already emptied points_ through Finish, so its
  // release stops here instead of setting a new foot.
  if (points_.size() != 1 || IsRefused()) return true;
  // A drag from the foot: the release point is the second point when it is
  // far enough; a click leaves the foot waiting for the second click.
  PickCurrent(point);
  AddPoint(current_);
  return true;
}

bool AddSlopeTool::OnRButtonUp(const QPoint& point) {
  if (CreateTool::OnRButtonUp(point)) return true;
  if (IsRefused()) return true;
  PickCurrent(point);
  AddPoint(current_);
  return true;
}

bool AddSlopeTool::OnMouseMove(const QPoint& point) {
  if (CreateTool::OnMouseMove(point)) return true;
  PickCurrent(point);
  ShowToolRulerMarks(points_.empty() ? nullptr : &points_.front(), current_);
  return true;
}

bool AddSlopeTool::OnKeyDown(int key) {
  if (CreateTool::OnKeyDown(key)) return true;
  if (key == kKeyReturn) {
    Point3 typed;
    // Without a foot, or when the entry returns false, Enter adds nothing but still counts as
    // handled. A typed point also has to pass the screen distance test in AddPoint.
    if (!points_.empty() && !IsRefused() && AskPointAtAngleDistance(points_.front(), typed)) {
      current_ = typed;
      AddPoint(current_);
    }
    return true;
  }
  if (key == kKeyBack) {
    ClearPoints();
    return true;
  }
  return false;
}

void AddSlopeTool::Cancel() {
  points_.clear();
  CreateTool::Cancel();
}

void AddSlopeTool::AddPoint(const Point3& point) {
  View* view = GetView();
  if (points_.empty()) {
    points_.push_back(point);
    if (view) view->SetRedraw();
    return;
  }
  // The distance is judged on screen, so it depends on the zoom and not on the length in the
  // scene; without a view the test is skipped and the point is accepted.
  if (view) {
    const ScreenPoint a = view->ProjectToScreen(points_.front());
    const ScreenPoint b = view->ProjectToScreen(point);
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(a.y) - b.y;
    const int64_t reach = ToolPixels(kMinPixels);
    // Comparing squares avoids a root, and 64-bit values keep the squares from overflowing. With a
    // reach of 32, offsets of 20 and 24 give 976 against 1024 and the point is ignored, while 20
    // and 26 give 1076 and it is accepted. Exactly 32 is still too close. The foot stays in
    // points_ for another try.
    if (dx * dx + dy * dy <= reach * reach) {
      view->SetRedraw();
      return;
    }
  }
  points_.push_back(point);
  Finish();
}

void AddSlopeTool::Finish() {
  if (points_.size() < 2) return;
  // Copied out first, because ClearPoints empties the vector these come from. Clearing before the
  // creation also leaves the tool waiting for a new foot if the creation fails.
  const Point3 start = points_[0];
  const Point3 end = points_[1];
  ClearPoints();
  auto* slope = CreateObjectOf<Slope>(kClassSlope);
  if (slope == nullptr) return;
  slope->InitFromCorners(start, end);
  // AddObject posts the switch to the move tool unless Ctrl is down; with Ctrl this tool stays and
  // the next click sets a new foot.
  AddObject(slope, kCommandId);
}

void AddSlopeTool::ClearPoints() {
  points_.clear();
  ShowToolRulerMarks(nullptr, current_);
  if (View* view = GetView()) view->SetRedraw();
}

void AddSlopeTool::ShowOptions() {
  ShowOptionsPanel(PanelRequest::ForList(kClassSlope, &Slope::ClassPropList(), kClassSlope, 0));
}

PropRecordList* AddSlopeTool::GetDefaultProps() { return &Slope::ClassPropList(); }

void AppendSlopeToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddSlopeTool creator;
  out.push_back(&creator);
}
