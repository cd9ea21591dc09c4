/*
 * Runs a terrain object that raises or lowers the ground under a rectangle through a lattice of
 * control points held in surface_. Edits come in through SetProp, SetSubObjectInfo or Load, change
 * the lattice or the rectangle, and end in Rebuild, which re-evaluates the lattice, then refreshes
 * corners, bounds and index and, outside an edit, marks ground and drops stale deltas. BuildDeltas
 * turns the lattice into height deltas on request. IsFlat is asked at several of these points,
 * because a flat grid must not disturb the terrain. One static property table serves saving,
 * defaults, the panel and the plain cases of SetProp and GetProp.
 */
#include "objects/terrain/heightgridobj.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/drawsink.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

// String ids of the labels.
constexpr int kNameId = 1514;          // "Height Grid" (first line)
constexpr int kWidthId = 6425;         // "Width"
constexpr int kLengthId = 6310;        // "Length"
constexpr int kWidthPointsId = 6426;   // "Width points"
constexpr int kLengthPointsId = 6311;  // "Length points"
constexpr int kSmoothId = 6719;        // "Smooth"
constexpr int kHeightId = 6303;        // "Height"

constexpr int kKindLength = 1;
constexpr float kHeightSliderMax = 300.0f;
// Update kinds that only select: a flat grid opens no terrain update.
constexpr int kSelectOnlyKinds[] = {2, 3, 4};
// Slot in the blob list where GetProp leaves the lattice's undo block and where SetProp looks for
// it; the two must agree.
constexpr int kUndoBlob = 0;
// The selection and highlight colours of the plan without the settings'.
constexpr uint32_t kSelectedColour = 0xFFFF0000u;
constexpr uint32_t kHighlightColour = 0xFFFFFF00u;

// Shared by all grids and read at each draw. Each pointer is tested on its own, so registering one
// colour leaves the other at its fallback.
HeightGridColours gColours;

PropRecord CountRecord(int id, int labelId, int value) {
  return PropRecord::InitIntNumber(id, value, GridSurface::kMinPoints, GridSurface::kMaxPoints,
                                   platform::LoadString(labelId), GridSurface::kMinPoints,
                                   GridSurface::kMaxPoints);
}

PropRecord HeightRecord(float value) {
  return PropRecord::InitFloat(HeightGrid::kPropHeight, kKindLength, value, 0,
                               -GridSurface::kMaxHeight, GridSurface::kMaxHeight,
                               platform::LoadString(kHeightId), 0.0f, kHeightSliderMax, 1, 0);
}

// A point count: the grid's (its panel shows them after the sizes), or the
// fewest a new grid has (the class list shows them last).
template <int kId, bool kOfObject>
PropRecord CountOf(const HeightGrid* grid) {
  // The table holds two rows for each count, and only one of them answers a given call: the
  // kOfObject row when there is a grid, the other when there is none. The losing row returns an
  // empty record, which is how the counts change place between the two lists.
  if ((grid != nullptr) != kOfObject) return PropRecord();
  const bool across = kId == HeightGrid::kPropNumU;
  const int value = !grid   ? GridSurface::kMinPoints
                    : across ? grid->Surface().NumU()
                             : grid->Surface().NumV();
  return CountRecord(kId, across ? kWidthPointsId : kLengthPointsId, value);
}

// Copies the block out of the list. A null list, a missing slot and a zero size all give an empty
// vector, which SetProp passes on as a null pointer, so the surface gets either real bytes or
// nothing.
std::vector<uint8_t> UndoBlock(const BlobList* blocks) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlob, &size) : nullptr;
  if (!bytes || size == 0) return {};
  return std::vector<uint8_t>(bytes, bytes + size);
}

// Having no scene counts as not editing points.
bool InSubObjectMode() {
  ObjectScene* scene = GetObjectScene();
  return scene && scene->IsSubObjectMode();
}

}  // namespace

HeightGridColours SetHeightGridColours(const HeightGridColours& colours) {
  const HeightGridColours previous = gColours;
  gColours = colours;
  return previous;
}

HeightGrid::HeightGrid(int id, uint32_t serial) : TerrainRect(id, serial) {}

HeightGrid::~HeightGrid() = default;

// Passing true asks about the lattice as a whole, while the Height row passes false to ask about
// the selected points. The comparison is strict: a common height of 0.005 is flat, one of exactly
// kFlatTolerance is not.
bool HeightGrid::IsFlat() const {
  return std::fabs(surface_.GetCommonHeight(true)) < kFlatTolerance;
}

// The edit test comes first, so a grid being edited follows its own shape even when its terrain is
// also marked as changed.
void HeightGrid::Update() {
  if (IsUpdating()) {
    Rebuild(kRebuildShape);
  } else if (HasFlags(kObjectTerrainChanged)) {
    Rebuild(kRebuildRefresh);
  }
}

// Load reads these parts in the same order, so a part added or moved here has to be added or moved
// there too.
void HeightGrid::Save(PersistStream& stream) {
  Object::Save(stream);
  SaveRectangle(stream);
  SavePriorityAndStyle(stream);
  Props().Save(*this, stream);
  surface_.Save(stream);
}

void HeightGrid::Load(PersistStream& stream) {
  Object::Load(stream);
  LoadRectangle(stream);
  LoadPriorityAndStyle(stream);
  Props().Load(*this, stream);
  surface_.Load(stream);
  // The matrix must be current before Rebuild, which hands worldMatrix_ to the surface.
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

void HeightGrid::InitFromCorners(const Point3& low, const Point3& high) {
  const PropRecordList& defaults = ClassPropList();
  // Smoothing and (in the photo edition) the line style.
  Props().ApplyDefaults(*this, defaults);
  SetRectangle(low, high, kMaxSize);
  // The count rows have no field behind them for ApplyDefaults to fill, so the counts are read
  // from the class list by hand, with kMinPoints when the list has none.
  surface_.Reset(defaults.GetInt(kPropNumU, GridSurface::kMinPoints),
                 defaults.GetInt(kPropNumV, GridSurface::kMinPoints));
  updatePriority_ = AreaGrader::NextFreeIdInBlock(kPriorityGroup);
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

// Re-evaluates lattice and corners for every kind, then splits. During an update, or for a
// refresh, only bounds and index follow: no ground is marked and the deltas stay. Otherwise the
// ground is marked where needed and the deltas are dropped, except after a pure move, which leaves
// the lattice's shape as it was.
void HeightGrid::Rebuild(int kind) {
  surface_.Rebuild(worldMatrix_, width_, length_, IsUpdating());
  UpdateCorners();
  if (IsUpdating() || kind == kRebuildRefresh) {
    bounds_ = outline_.bounds;
    UpdateIndex();
    return;
  }
  // Marks the ground twice, under the old bounds and under the new, so bounds_ must be replaced
  // between the calls: a grid moved from x 0..100 to 50..150 has to restore 0..50 as well as raise
  // its new place. A flat grid skips this, except after a count or shape change, which may be the
  // very edit that flattened it.
  if (!IsFlat() || kind == kRebuildCounts || kind == kRebuildShape) {
    InvalidateBounds();
    bounds_ = outline_.bounds;
    InvalidateBounds();
  } else {
    bounds_ = outline_.bounds;
  }
  UpdateIndex();
  if (kind != kRebuildMove) DropDeltas();
}

// Returning false before touching the buffer tells the caller that the grid adds nothing.
bool HeightGrid::BuildDeltas(int16_t* deltas, const ScreenRect& cells) {
  if (IsFlat()) return false;
  // The rectangle's corner becomes the origin, so that cell (0, 0) of the buffer is the terrain
  // vertex (left, top). With left 12 and top 30 the origin is (12, 0, 30).
  surface_.RasterizeToGrid(deltas, cells.Width(), cells.Height(),
                           Point3(static_cast<float>(cells.left), 0.0f,
                                  static_cast<float>(cells.top)),
                           smooth_);
  return true;
}

void HeightGrid::DrawPlanOutline(RenderContext& context) {
  const bool subObjectMode = InSubObjectMode();
  if (IsSelected()) {
    DrawTarget* target = GetDrawTarget(context);
    // Labels appear only while an edit is running and only on a visible target; a plan drawn
    // offscreen goes without them.
    const bool showLabels = IsUpdating() && target && !target->IsOffscreen();
    surface_.Draw(context, subObjectMode, showLabels,
                  gColours.selected ? gColours.selected() : kSelectedColour);
  } else if (HasFlags(kObjectHighlighted)) {
    // Reached only when the grid is not selected. Both flags are false, so a highlighted grid
    // shows no point markers even while points are being edited.
    surface_.Draw(context, false, false,
                  gColours.highlighted ? gColours.highlighted() : kHighlightColour);
  }
  // The mode belongs to the scene, not to this grid, so point editing hides the rectangle's
  // outline on every height grid.
  if (!subObjectMode) DrawOutline(context);
}

void HeightGrid::PickPoints(PickContext& context) { surface_.PickPoints(context, this); }

bool HeightGrid::GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                                        const ProjectionContext* view) {
  return surface_.GetPointScreenRect(id, out, view);
}

// A grid with height holds the terrain for every kind. A flat one does so only for kinds outside
// the list: kind 3 gives false, kind 5 gives true.
bool HeightGrid::HoldsTerrainFor(int flags) const {
  return !IsFlat() || std::find(std::begin(kSelectOnlyKinds), std::end(kSelectOnlyKinds), flags) ==
                          std::end(kSelectOnlyKinds);
}

void HeightGrid::Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
                        float startAngle, float angle) {
  TerrainRect::Rotate(start, centre, startPosition, startAngle, angle);
  // Wrapped after the base class has turned the rectangle and before the matrix is updated, so
  // that the matrix follows the angle that is kept.
  angle_ = WrapAngle(angle_);
  UpdateWorldMatrix();
}

// The matrix is ignored: the same row flip serves every mirror line.
void HeightGrid::Mirrored(const Matrix4&) { surface_.FlipRows(); }

void HeightGrid::SelectSubObject(int32_t id, bool on) { surface_.SelectPoint(id, on); }

bool HeightGrid::IsSubObjectSelected(int32_t id) const { return surface_.IsPointSelected(id); }

int HeightGrid::GetSubObjectCount() const { return surface_.NumPoints(); }

void HeightGrid::ListSubObjects(std::vector<int32_t>& out) const { surface_.ListPoints(out); }

void HeightGrid::ClearSubSelection() { surface_.ClearSelection(); }

// A refused change returns before any rebuild. An accepted one uses the shape kind, so the ground
// is marked even when the edit brings the last raised point back to 0 and leaves the grid flat.
bool HeightGrid::SetSubObjectInfo(const SubObjectInfo& info) {
  if (!surface_.SetPointInfo(info)) return false;
  Rebuild(kRebuildShape);
  return true;
}

std::unique_ptr<SubObjectInfo> HeightGrid::GetSubObjectInfo(int32_t id) const {
  return surface_.GetPointInfo(id);
}

void HeightGrid::GetSubObjectPosition(Point3& out, int32_t id) const {
  surface_.GetPointPosition(out, id);
}

void HeightGrid::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                    SubObjectInfo& out, bool) {
  surface_.TransformPoint(matrix, start, out);
}

// Built at the first call and shared by all grids. The size, count and height rows only supply
// values, so SetProp has to catch those ids before it falls through to the table.
const PropTable<HeightGrid>& HeightGrid::Props() {
  using Row = PropRow<HeightGrid>;
  using namespace terrainrecords;
  static const PropTable<HeightGrid> table(
      {Row::Record(kPropOptionsGroup, Group<HeightGrid, kPropOptionsGroup>),
       // The rectangle's sizes are saved with it and set by hand; a new grid
       // takes them from its corners.
       Row::Number(kPropWidth, [](const HeightGrid& grid) { return grid.width_; })
           .Limits(PropShown(kTerrainRectMinSize, kMaxSize))
           .Panel(PropPanel::Number(kWidthId, ValueKind::Length)
                      .Sliders(kTerrainRectMinSize, kMaxSize)
                      .ObjectOnly()),
       Row::Number(kPropLength, [](const HeightGrid& grid) { return grid.length_; })
           .Limits(PropShown(kTerrainRectMinSize, kMaxSize))
           .Panel(PropPanel::Number(kLengthId, ValueKind::Length)
                      .Sliders(kTerrainRectMinSize, kMaxSize)
                      .ObjectOnly()),
       Row::Record(kPropNumU, CountOf<kPropNumU, true>),
       Row::Record(kPropNumV, CountOf<kPropNumV, true>),
       Row::Field(kPropSmooth, "Smooth", &HeightGrid::smooth_, 1.0)
           .Panel(PropPanel::Check(kSmoothId))
           .Missing(PropMissing::kDefault)
           .Changed([](HeightGrid& grid) { grid.Rebuild(kRebuildShape); }),
       // Saved with the priority; shown in the photo edition only.
       Row::Field(kPropLineStyle, nullptr, &HeightGrid::lineStyle_)
           .RecordBy(PhotoLineStyle<HeightGrid, kPropLineStyle, &HeightGrid::lineStyle_,
                                    &HeightGrid::DefaultLineStyle>),
       Row::Record(kPropEditPoints, Button<HeightGrid, kPropEditPoints>),
       // The selected points' common height; 0 for a new grid.
       Row::Record(kPropHeight,
                   [](const HeightGrid* grid) {
                     // Two selected points at 50 and 80 have no common height and give
                     // kPropNoValue; both at 50 give 50. With nothing selected the record carries
                     // kPropNoSelection instead of a number.
                     const float common = grid ? grid->surface_.GetCommonHeight(false) : 0.0f;
                     return HeightRecord(common == GridSurface::kMixed  ? kPropNoValue
                                         : common == GridSurface::kNone ? kPropNoSelection
                                                                        : common);
                   }),
       Row::Record(kPropNumU, CountOf<kPropNumU, false>),
       Row::Record(kPropNumV, CountOf<kPropNumV, false>)});
  return table;
}

// Handles the ids whose change reaches beyond a single field; the rest go to the table, where a
// row's Changed hook does any rebuild.
void HeightGrid::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropWidth:
    case kPropLength:
      if (SetSize(propertyId == kPropWidth ? width_ : length_, text)) Rebuild(kRebuildShape);
      return;
    case kPropNumU:
    case kPropNumV: {
      // The text is read as a float and rounded, halves away from zero: 7.4 gives 7 and 7.5 gives
      // 8. A count equal to the current one returns before the lattice is touched.
      const int value = static_cast<int>(std::lround(ParsePropFloat(text)));
      const int current = propertyId == kPropNumU ? surface_.NumU() : surface_.NumV();
      if (value == current) return;
      const std::vector<uint8_t> undo = UndoBlock(blocks);
      if (propertyId == kPropNumU) {
        surface_.SetGridSize(value, surface_.NumV(), undo.empty() ? nullptr : &undo);
      } else {
        surface_.SetGridSize(surface_.NumU(), value, undo.empty() ? nullptr : &undo);
      }
      Rebuild(kRebuildCounts);
      return;
    }
    case kPropHeight: {
      const std::vector<uint8_t> undo = UndoBlock(blocks);
      if (!surface_.SetHeightProp(text, undo.empty() ? nullptr : &undo)) return;
      // Matters while an edit is running: Rebuild then returns before it marks any ground, so a
      // grid that has just become flat marks its old area here.
      if (IsFlat()) InvalidateBounds();
      Rebuild(kRebuildShape);
      return;
    }
    default:
      Props().Set(*this, propertyId, text);
      return;
  }
}

// For the counts and the height, the surface writes both the text and a block that SetProp can
// take back along with that text. Callers that want only the text pass no list.
void HeightGrid::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  std::vector<uint8_t> undo;
  switch (propertyId) {
    case kPropNumU:
      surface_.GetNumUProp(out, &undo);
      break;
    case kPropNumV:
      surface_.GetNumVProp(out, &undo);
      break;
    case kPropHeight:
      surface_.GetHeightProp(out, &undo);
      break;
    default:
      Props().Get(*this, propertyId, out);
      return;
  }
  if (blocks && !undo.empty()) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
}

void HeightGrid::Draw(RenderContext* context) {
  DrawTerrainOutline(context, {TerrainOutlineKind::kHeightGrid, this, &outline_, &lineStyle_});
}

// The title is added only to an empty list, so a list that already holds records gets no second
// heading.
void HeightGrid::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(false, kNameId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

PropRecordList& HeightGrid::ClassPropList() {
  // One list per edition: the photo edition's shows the line style that a
  // new grid starts with.
  static PropRecordList lists[2];
  // Chosen anew at each call but filled only while empty, so values changed through the returned
  // reference stay and reach the next InitFromCorners.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(true, kNameId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// The creator is a local static made at the first call; callers share it and must not delete it.
ControlCreator* GetCreatorHeightGrid() {
  static CreatorHeightGrid creator;
  return &creator;
}
