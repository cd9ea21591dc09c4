/*
 * Turns two corners picked on the terrain into a height grid or a height map. The first press
 * stores its point twice, so corners_ holds a complete pair at once; each mouse move then
 * overwrites the second entry with the fresh pick and lets the derived tool constrain it. Draw
 * reads that same pair, and Finish tests its size on screen, empties it and passes the two points
 * to the derived CreateObject. The base mouse and key handlers run first, and a true result from
 * them ends the event before the corners are touched.
 */
#include "tools/addgridtools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/drawsink.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "render/rendercontext.h"
#include "tools/placement.h"

namespace {

// The corners lie on the terrain (the ground plane beyond it), with every
// snap kind but arcs, picked as the perspective view picks.
constexpr uint32_t kPickTerrain = 0x10000;
// In two's complement -65 is ~64, a mask with every bit set but the one worth 64.
constexpr int kPickSnapKinds = -65;
constexpr int kPickViewKind = 2;
// The cursor's point marker: 8 x 8 pixels.
constexpr float kMarkerHalf = 4.0f;
// Each side of the rubber rectangle follows the ground in this many steps.
constexpr int kSideSteps = 24;
// Offsets closer than this to 0 have no sign.
constexpr float kNoSign = 0.00001f;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// Direction of an offset as -1, 0 or 1. The callers add size times sign to the first corner, so an
// axis without a direction leaves the second corner level with the first.
float SignOf(float value) {
  if (std::fabs(value) < kNoSign) return 0.0f;
  return value < 0.0f ? -1.0f : 1.0f;
}

bool SquareHeld() { return IsKeyDown(kKeyControl) || IsKeyDown(kKeyShift); }

}  // namespace

// ---- The rectangle tools.

AddTerrainRectTool::AddTerrainRectTool(int id, uint32_t serial) : CreateTool(id, serial) {}

AddTerrainRectTool::~AddTerrainRectTool() { ClearToolRulerMarks(); }

void AddTerrainRectTool::PickCurrent(const QPoint& point) {
  View* view = GetView();
  if (view == nullptr) return;
  current_ = view->PickPoint(ToScreen(point), kPickTerrain, kPickSnapKinds, kPickViewKind);
  view->SetRedraw();
}

void AddTerrainRectTool::Draw(RenderContext* context) {
  if (context != nullptr) {
    if (corners_.size() < 2) {
      App* app = App::Get();
      if (Texture* marker =
              app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr) {
        context->DrawBillboard(current_, marker, kMarkerHalf, kMarkerHalf, kRenderKindScreenQuad,
                               0xFFFFFFFFu, 0.0f, true);
      }
    } else {
      const Point3& a = corners_[0];
      const Point3& b = corners_[1];
      const Point3 rect[4] = {Point3(a.x, 0, a.z), Point3(b.x, 0, a.z), Point3(b.x, 0, b.z),
                              Point3(a.x, 0, b.z)};
      std::vector<Point3> outline;
      outline.reserve(4 * kSideSteps);
      for (int side = 0; side < 4; ++side) {
        const Point3& from = rect[side];
        const Point3& to = rect[(side + 1) % 4];
        // k stops one step short of the side's end, because the next side begins there: 4 x 24 =
        // 96 points, with no corner doubled.
        for (int k = 0; k < kSideSteps; ++k) {
          Point3 p = from + (to - from) * (static_cast<float>(k) / kSideSteps);
          p.y = GetSurfaceHeight(p, kSurfaceTerrain);
          outline.push_back(p);
        }
      }
      const Settings* settings = GetSettings();
      const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
      context->DrawPolyline3D(outline, colour, kRenderKindBlendedLines, true);
      DrawAutoDims(*context);
    }
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  Tool::Draw(context);
}

// Measures the two sides that meet at the largest x and z. Corners at (0, 0) and (300, 200) in x
// and z give the run (300, 0), (300, 200), (0, 200): a length of 200 marked at (300, 100) and one
// of 300 marked at (150, 200).
void AddTerrainRectTool::DrawAutoDims(RenderContext& context) const {
  if (corners_.size() < 2 || !GetDrawSettings().AutoDim()) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  const Point3& a = corners_[0];
  const Point3& b = corners_[1];
  const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const float z0 = std::min(a.z, b.z), z1 = std::max(a.z, b.z);
  // The +x side and the +z side, each on the ground.
  Point3 run[3] = {Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
  for (Point3& p : run) p.y = GetSurfaceHeight(p, kSurfaceTerrain);
  std::vector<Point3> positions;
  std::vector<Point3> directions;
  std::vector<float> lengths;
  for (int i = 0; i < 2; ++i) {
    // The y part is left out, so the length is horizontal even on a slope; only the mark's
    // position takes the mean of the two end heights.
    Point3 direction(run[i + 1].x - run[i].x, 0.0f, run[i + 1].z - run[i].z);
    const float length = direction.Length();
    // A side without length has no direction, and the division below would be by zero.
    if (!(length > 0.0f)) continue;
    positions.push_back((run[i] + run[i + 1]) * 0.5f);
    directions.push_back(direction * (1.0f / length));
    lengths.push_back(length);
  }
  if (!positions.empty()) target->DrawTickMarks(positions, directions, lengths, 0, 1.0f, nullptr);
}

// The second press does not store its own pick: Finish takes corners_[1] as the last mouse move
// left it, with the constraint applied.
bool AddTerrainRectTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  if (IsRefused()) return true;
  PickCurrent(point);
  if (corners_.empty()) {
    AddCornerPoint(current_);
    // The second corner follows the cursor from here on.
    if (corners_.size() == 1) corners_.push_back(current_);
    return true;
  }
  if (corners_.size() >= 2) Finish();
  return true;
}

bool AddTerrainRectTool::OnRButtonUp(const QPoint& point) {
  if (CreateTool::OnRButtonUp(point)) return true;
  if (IsRefused()) return true;
  Finish();
  return true;
}

bool AddTerrainRectTool::OnMouseMove(const QPoint& point) {
  if (CreateTool::OnMouseMove(point)) return true;
  PickCurrent(point);
  if (corners_.empty()) return false;
  if (corners_.size() < 2) corners_.push_back(current_);
  // Starts again from the raw pick on each move, so a square or size limit applied earlier does
  // not build up, and releasing the key frees the shape at the next move.
  corners_[1] = current_;
  ConstrainCorner();
  ShowToolRulerMarks(&corners_[0], corners_[1]);
  return true;
}

bool AddTerrainRectTool::OnKeyDown(int key) {
  if (CreateTool::OnKeyDown(key)) return true;
  if (key == kKeyReturn) {
    if (!IsRefused()) Finish();
    return true;
  }
  if (key == kKeyBack) {
    ClearCornerPoints();
    return true;
  }
  return false;
}

void AddTerrainRectTool::Cancel() {
  corners_.clear();
  CreateTool::Cancel();
}

void AddTerrainRectTool::AddCornerPoint(const Point3& point) {
  View* view = GetView();
  if (corners_.size() >= 2 && view) {
    const ScreenPoint a = view->ProjectToScreen(corners_[corners_.size() - 2]);
    const ScreenPoint b = view->ProjectToScreen(corners_.back());
    const int64_t reach = ToolPixels(kCornerPixels);
    if (PixelDistanceSquared(a, b) <= reach * reach) return;
  }
  corners_.push_back(point);
  if (view) view->SetRedraw();
}

void AddTerrainRectTool::ClearCornerPoints() {
  View* view = GetView();
  if (!corners_.empty()) {
    corners_.clear();
    ShowToolRulerMarks(nullptr, current_);
  }
  if (view) view->SetRedraw();
}

void AddTerrainRectTool::Finish() {
  if (corners_.size() < 2) return;
  // Copies, not references, because corners_ is emptied before CreateObject reads them.
  const Point3 first = corners_[corners_.size() - 2];
  const Point3 second = corners_.back();
  if (View* view = GetView()) {
    const ScreenPoint a = view->ProjectToScreen(first);
    const ScreenPoint b = view->ProjectToScreen(second);
    // With a reach of 32 the limit is 1024: corners 20 by 20 pixels apart give 800 and are turned
    // down, 24 by 24 give 1152 and pass. Without a view there is no size test.
    const int64_t reach = ToolPixels(kMinPixels);
    // Too small on screen: the rubber rectangle stays.
    if (PixelDistanceSquared(a, b) < reach * reach) return;
  }
  // Emptied before the object is made, so the tool is ready for a new rectangle even if
  // CreateObject returns null.
  corners_.clear();
  ShowToolRulerMarks(nullptr, current_);
  Object* object = CreateObject(first, second);
  if (object) AddObject(object, GetCommandId());
}

// ---- Height grids.

AddHeightGridTool::AddHeightGridTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

// The square is made before the limits, so both sides are clamped alike and stay equal. With the
// first corner at (100, 100) in x and z and the cursor at (130, 400), the offsets 30 and 300
// become 60 and 300 and the corner goes to (160, 400); with Ctrl held both become 300 and it goes
// to (400, 400).
void AddHeightGridTool::ConstrainCorner() {
  if (corners_.size() < 2) return;
  const Point3& first = corners_[0];
  Point3& second = corners_[1];
  const Point3 d = second - first;
  float a = std::fabs(d.x);
  float b = std::fabs(d.z);
  if (SquareHeld()) a = b = std::max(a, b);
  a = std::clamp(a, kTerrainRectMinSize, HeightGrid::kMaxSize);
  b = std::clamp(b, kTerrainRectMinSize, HeightGrid::kMaxSize);
  second.x = first.x + a * SignOf(d.x);
  second.z = first.z + b * SignOf(d.z);
}

// Sorts the corners, so the grid gets its lowest x and z first whichever way the rectangle was
// drawn, and sets the picked heights to 0.
Object* AddHeightGridTool::CreateObject(const Point3& first, const Point3& second) {
  auto* grid = CreateObjectOf<HeightGrid>(kClassHeightGrid);
  if (grid == nullptr) return nullptr;
  grid->InitFromCorners(Point3(std::min(first.x, second.x), 0.0f, std::min(first.z, second.z)),
                        Point3(std::max(first.x, second.x), 0.0f, std::max(first.z, second.z)));
  return grid;
}

void AddHeightGridTool::ShowOptions() {
  ShowOptionsPanel(
      PanelRequest::ForList(kClassHeightGrid, &HeightGrid::ClassPropList(), kClassHeightGrid, 0));
}

PropRecordList* AddHeightGridTool::GetDefaultProps() { return &HeightGrid::ClassPropList(); }

// ---- Height maps.

AddHeightMapTool::AddHeightMapTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

// Acts only for the square, taking the longer offset for both sides and keeping each direction:
// offsets of -50 and 120 become -120 and 120.
void AddHeightMapTool::ConstrainCorner() {
  if (corners_.size() < 2 || !SquareHeld()) return;
  const Point3& first = corners_[0];
  Point3& second = corners_[1];
  const Point3 d = second - first;
  const float side = std::max(std::fabs(d.x), std::fabs(d.z));
  second.x = first.x + side * SignOf(d.x);
  second.z = first.z + side * SignOf(d.z);
}

// Unlike the grid, the map is given the corners in the order they were set, with their picked
// heights.
Object* AddHeightMapTool::CreateObject(const Point3& first, const Point3& second) {
  auto* map = CreateObjectOf<HeightMap>(kClassHeightMap);
  if (map == nullptr) return nullptr;
  map->InitFromCorners(first, second);
  return map;
}

void AddHeightMapTool::ShowOptions() {
  ShowOptionsPanel(
      PanelRequest::ForList(kClassHeightMap, &HeightMap::ClassPropList(), kClassHeightMap, 0));
}

PropRecordList* AddHeightMapTool::GetDefaultProps() { return &HeightMap::ClassPropList(); }

// The creators are static because out keeps bare pointers to them, which must stay valid after the
// return.
void AppendTerrainRectToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddHeightGridTool grid;
  static CreatorAddHeightMapTool map;
  out.push_back(&grid);
  out.push_back(&map);
}
