// The grid index of the scene's objects: filing, surface-change marks and
// ray picks through the cells.

#include "core/scenegrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/box.h"
#include "geometry/pickcontext.h"

namespace {

constexpr uint32_t kAllMarks = kObjectTerrainChanged | kObjectRaisedChanged | kObjectSurfaceChanged;
constexpr float kGridExtent = SceneGrid::kCells * SceneGrid::kCellSize;

// Cell numbers are limited to this far either way, so that huge or
// infinite bounds cannot overflow them.
constexpr int32_t kCellLimit = 1000000;
// An object of the outside list that covers more outside cells than this
// is a wide object: every pick leaving the grid tests it.
constexpr int64_t kMaxOutsideCells = 64;

bool InRange(const GridCellRange& range, int column, int row) {
  return column >= range.left && column < range.right && row >= range.top && row < range.bottom;
}

// The cells of the range that lie on the grid, as loop bounds.
struct CellLoop {
  int x0, x1, z0, z1;
  explicit CellLoop(const GridCellRange& range)
      : x0(std::max(range.left, 0)),
        x1(std::min(range.right, SceneGrid::kCells)),
        z0(std::max(range.top, 0)),
        z1(std::min(range.bottom, SceneGrid::kCells)) {}
};

// A plan coordinate's column (or row), computed without overflow for any
// finite or infinite value: everything beyond the grid lands on -1 or 64.
int CellOf(float value) {
  if (!(value >= 0.0f)) return -1;  // negative or NaN
  if (value >= kGridExtent) return SceneGrid::kCells;
  return std::min(static_cast<int>(value / SceneGrid::kCellSize), SceneGrid::kCells - 1);
}

// Cuts the plan segment (x, z) + t (dx, dz), t from t0 to t1, to the
// rectangle [left, right] x [top, bottom] (Liang-Barsky); false when no part
// of it lies inside, and t0 and t1 then mean nothing.
bool ClipToRect(double x, double z, double dx, double dz, double left, double top, double right,
                double bottom, double& t0, double& t1) {
  const auto clip = [&](double p, double q) {  // p t <= q
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-dx, x - left) && clip(dx, right - x) && clip(-dz, z - top) && clip(dz, bottom - z);
}

}  // namespace

// ---- The outside index.

namespace {

// The number of cells of the range that lie beyond the grid.
int64_t OutsideCellCount(const GridCellRange& range) {
  const int64_t columns = int64_t(range.right) - range.left;
  const int64_t rows = int64_t(range.bottom) - range.top;
  const int64_t insideColumns =
      std::max<int64_t>(0, std::min(range.right, SceneGrid::kCells) - std::max(range.left, 0));
  const int64_t insideRows =
      std::max<int64_t>(0, std::min(range.bottom, SceneGrid::kCells) - std::max(range.top, 0));
  return columns * rows - insideColumns * insideRows;
}

bool IsGridCell(int64_t column, int64_t row) {
  return column >= 0 && column < SceneGrid::kCells && row >= 0 && row < SceneGrid::kCells;
}

uint64_t CellKey(int64_t column, int64_t row) {
  return static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32 |
         static_cast<uint32_t>(row);
}

// The cell range of a box before it is cut to the grid (as CellRange
// computes it); false when the box is not finite or reaches too far to be
// filed by cells.
bool FullCellRange(const BoundingBox& bounds, GridCellRange& range) {
  const double values[4] = {std::floor(bounds.min.x / double(SceneGrid::kCellSize) - 0.01),
                            std::ceil(bounds.max.x / double(SceneGrid::kCellSize) + 0.01),
                            std::floor(bounds.min.z / double(SceneGrid::kCellSize) - 0.01),
                            std::ceil(bounds.max.z / double(SceneGrid::kCellSize) + 0.01)};
  for (double value : values) {
    if (!(value > -kCellLimit && value < kCellLimit)) return false;  // NaN too
  }
  range = GridCellRange{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[2]),
                        static_cast<int32_t>(values[1]), static_cast<int32_t>(values[3])};
  if (range.left >= range.right) range.left = range.right - 1;
  if (range.top >= range.bottom) range.top = range.bottom - 1;
  return true;
}

}  // namespace

struct SceneGrid::OutsideIndex {
  // An object of the outside list. Its place in the list follows from its
  // key and its filing number: the list is ordered by key, and of equal
  // keys the object filed last comes first.
  struct Entry {
    Object* object = nullptr;
    uint32_t key = 0;
    uint64_t sequence = 0;
    GridCellRange cells;  // the full range, not cut to the grid
    bool wide = false;    // tested by every pick that leaves the grid
  };

  std::unordered_map<const Object*, Entry> entries;
  std::unordered_map<uint64_t, std::vector<const Entry*>> cells;
  std::vector<const Entry*> wide;
  // The union of the ranges of the entries filed by cells (grown only;
  // forgotten when no cell holds an entry), to cut long rays short.
  GridCellRange span = kEmptyCellRange;
  uint64_t sequence = 0;

  // Files the object, which has just entered the outside list with the key.
  void File(Object& object, uint32_t key, const BoundingBox& bounds) {
    Unfile(object);
    Place(object, key, ++sequence, bounds);
  }

  // Files the object again by its bounds; its place in the list stays.
  void Refile(Object& object, const BoundingBox& bounds) {
    const auto found = entries.find(&object);
    if (found == entries.end()) return;
    GridCellRange full;
    const bool wideNow = !FullCellRange(bounds, full) || OutsideCellCount(full) > kMaxOutsideCells;
    const Entry old = found->second;
    if (old.wide == wideNow && (wideNow || old.cells == full)) return;
    Unfile(object);
    Place(object, old.key, old.sequence, bounds);
  }

  void Unfile(const Object& object) {
    const auto found = entries.find(&object);
    if (found == entries.end()) return;
    const Entry* entry = &found->second;
    const auto drop = [entry](std::vector<const Entry*>& list) {
      const auto at = std::find(list.begin(), list.end(), entry);
      if (at == list.end()) return;
      *at = list.back();
      list.pop_back();
    };
    if (entry->wide) {
      drop(wide);
    } else {
      const GridCellRange& full = entry->cells;
      for (int64_t row = full.top; row < full.bottom; ++row) {
        for (int64_t column = full.left; column < full.right; ++column) {
          if (IsGridCell(column, row)) continue;
          const auto cell = cells.find(CellKey(column, row));
          if (cell == cells.end()) continue;
          drop(cell->second);
          if (cell->second.empty()) cells.erase(cell);
        }
      }
    }
    entries.erase(found);
    if (cells.empty()) span = kEmptyCellRange;
  }

  void Clear() {
    entries.clear();
    cells.clear();
    wide.clear();
    span = kEmptyCellRange;
  }

  // The objects of the outside list that a pick along the segment tests
  // beyond the grid, in list order; false when the whole list is to be
  // tested.
  bool Collect(const Point3& origin, const Point3& end, std::vector<Object*>& out) const {
    std::vector<const Entry*> found(wide.begin(), wide.end());
    if (!CollectAlong(origin.x, origin.z, end.x, end.z, found)) return false;
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) {
      if (a->key != b->key) return a->key < b->key;
      return a->sequence > b->sequence;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(out.size() + found.size());
    for (const Entry* entry : found) out.push_back(entry->object);
    return true;
  }

 private:
  void Place(Object& object, uint32_t key, uint64_t number, const BoundingBox& bounds) {
    GridCellRange full;
    const bool isWide = !FullCellRange(bounds, full) || OutsideCellCount(full) > kMaxOutsideCells;
    Entry& entry = entries[&object];
    entry = Entry{&object, key, number, full, isWide};
    if (isWide) {
      wide.push_back(&entry);
      return;
    }
    for (int64_t row = full.top; row < full.bottom; ++row) {
      for (int64_t column = full.left; column < full.right; ++column) {
        if (!IsGridCell(column, row)) cells[CellKey(column, row)].push_back(&entry);
      }
    }
    if (span == kEmptyCellRange) {
      span = full;
    } else {
      span.left = std::min(span.left, full.left);
      span.top = std::min(span.top, full.top);
      span.right = std::max(span.right, full.right);
      span.bottom = std::max(span.bottom, full.bottom);
    }
  }

  void CollectCell(int64_t column, int64_t row, std::vector<const Entry*>& out) const {
    const auto cell = cells.find(CellKey(column, row));
    if (cell != cells.end()) out.insert(out.end(), cell->second.begin(), cell->second.end());
  }

  // Appends the entries of the outside cells that the plan segment from
  // (x0, z0) to (x1, z1) crosses; false when that would take more steps
  // than testing every object of the outside list.
  bool CollectAlong(double x0, double z0, double x1, double z1,
                    std::vector<const Entry*>& out) const {
    if (cells.empty()) return true;
    // In cells.
    const double ax = x0 / kCellSize, az = z0 / kCellSize;
    const double dx = x1 / kCellSize - ax, dz = z1 / kCellSize - az;
    if (!std::isfinite(ax) || !std::isfinite(az) || !std::isfinite(dx) || !std::isfinite(dz)) {
      return false;
    }
    // Cut to the cells that hold entries, a cell wider on every side.
    double t0 = 0.0, t1 = 1.0;
    if (!ClipToRect(ax, az, dx, dz, span.left - 1.0, span.top - 1.0, span.right + 1.0,
                    span.bottom + 1.0, t0, t1)) {
      return true;
    }
    // Every cell the segment touches, and a little more where it runs along
    // or across a cell border: column by column, the rows of the segment's
    // stretch in the column.
    constexpr double kSlack = 1e-6;
    const double sx = ax + dx * t0, ex = ax + dx * t1;
    const double sz = az + dz * t0, ez = az + dz * t1;
    const auto firstColumn = static_cast<int64_t>(std::floor(std::min(sx, ex) - kSlack));
    const auto lastColumn = static_cast<int64_t>(std::floor(std::max(sx, ex) + kSlack));
    const auto firstRow = static_cast<int64_t>(std::floor(std::min(sz, ez) - kSlack));
    const auto lastRow = static_cast<int64_t>(std::floor(std::max(sz, ez) + kSlack));
    const int64_t steps = (lastColumn - firstColumn + 1) + (lastRow - firstRow + 1);
    if (steps > 4 * static_cast<int64_t>(cells.size()) + 64) return false;
    for (int64_t column = firstColumn; column <= lastColumn; ++column) {
      double ta = t0, tb = t1;
      if (dx != 0.0) {
        double ca = (column - kSlack - ax) / dx, cb = (column + 1 + kSlack - ax) / dx;
        if (ca > cb) std::swap(ca, cb);
        ta = std::max(ta, ca);
        tb = std::min(tb, cb);
        if (ta > tb) continue;
      }
      const double za = az + dz * ta, zb = az + dz * tb;
      const auto rowFrom = static_cast<int64_t>(std::floor(std::min(za, zb) - kSlack));
      const auto rowTo = static_cast<int64_t>(std::floor(std::max(za, zb) + kSlack));
      for (int64_t row = rowFrom; row <= rowTo; ++row) {
        if (!IsGridCell(column, row)) CollectCell(column, row, out);
      }
    }
    return true;
  }
};

// ---- The grid.

SceneGrid::SceneGrid()
    : cells_(kCells * kCells, nullptr), outsideIndex_(std::make_unique<OutsideIndex>()) {
  for (int i = 0; i < kInitialNodes; ++i) {
    storage_.emplace_back();
    ReleaseNode(&storage_.back());
  }
}

SceneGrid::~SceneGrid() = default;

// ---- Nodes.

SceneGrid::Node* SceneGrid::TakeNode() {
  if (!free_) {
    storage_.emplace_back();
    return &storage_.back();
  }
  Node* node = free_;
  free_ = node->next;
  --freeCount_;
  node->next = nullptr;
  return node;
}

void SceneGrid::ReleaseNode(Node* node) {
  node->object = nullptr;
  node->next = free_;
  free_ = node;
  ++freeCount_;
}

void SceneGrid::InsertInto(Node*& head, Object& object) {
  InsertInto(head, object, object.GetRenderPriority());
}

void SceneGrid::InsertInto(Node*& head, Object& object, uint32_t key) {
  // Ordered by render priority, kept in the node as it was when the object
  // was filed.
  Node** link = &head;
  while (*link && (*link)->key < key) link = &(*link)->next;
  Node* node = TakeNode();
  node->object = &object;
  node->key = key;
  node->next = *link;
  *link = node;
}

void SceneGrid::RemoveFrom(Node*& head, const Object& object) {
  for (Node** link = &head; *link; link = &(*link)->next) {
    if ((*link)->object == &object) {
      Node* node = *link;
      *link = node->next;
      ReleaseNode(node);
      return;
    }
  }
}

// ---- Ranges.

GridCellRange SceneGrid::CellRange(const BoundingBox& bounds, bool& outside) {
  outside = false;
  // Written so that bounds with a NaN in them count as empty too: a NaN
  // cell number cannot be turned into an integer.
  if (!(bounds.min.x <= bounds.max.x) || !(bounds.min.y <= bounds.max.y) ||
      !(bounds.min.z <= bounds.max.z)) {
    return kEmptyCellRange;
  }
  // Computed in double and limited, so that huge or infinite bounds cannot
  // overflow the integer cells (they are far outside either way).
  auto cell = [](double value) {
    return static_cast<int32_t>(std::clamp(value, -1.0e6, 1.0e6));
  };
  int32_t x0 = cell(std::floor(bounds.min.x / double(kCellSize) - 0.01));
  int32_t x1 = cell(std::ceil(bounds.max.x / double(kCellSize) + 0.01));
  int32_t z0 = cell(std::floor(bounds.min.z / double(kCellSize) - 0.01));
  int32_t z1 = cell(std::ceil(bounds.max.z / double(kCellSize) + 0.01));
  if (x0 >= x1) x0 = x1 - 1;
  if (z0 >= z1) z0 = z1 - 1;
  if (x0 < 0) {
    x0 = 0;
    outside = true;
  }
  if (z0 < 0) {
    z0 = 0;
    outside = true;
  }
  // A range touching the last column or row counts as reaching outside.
  // The range still takes in that last column or row, so that a ray
  // crossing it there finds the object.
  if (x1 >= kCells) {
    x1 = kCells;
    outside = true;
  }
  if (z1 >= kCells) {
    z1 = kCells;
    outside = true;
  }
  return GridCellRange{x0, z0, x1, z1};
}

// ---- Filing.

void SceneGrid::Refile(Object& object, bool refile, bool propagate) {
  GridFiling& filing = object.Filing();
  const GridCellRange began = filing.cells;
  const bool beganOutside = filing.outside;

  if (refile) {
    bool outside = false;
    const BoundingBox bounds = object.GetBounds();
    const GridCellRange range = CellRange(bounds, outside);
    if (!(range == began) || outside != beganOutside) {
      const CellLoop old(began);
      for (int z = old.z0; z < old.z1; ++z) {
        for (int x = old.x0; x < old.x1; ++x) {
          if (!InRange(range, x, z)) RemoveFrom(Cell(x, z), object);
        }
      }
      const CellLoop now(range);
      for (int z = now.z0; z < now.z1; ++z) {
        for (int x = now.x0; x < now.x1; ++x) {
          if (!InRange(began, x, z)) InsertInto(Cell(x, z), object);
        }
      }
      if (outside && !beganOutside) {
        const uint32_t key = object.GetRenderPriority();
        InsertInto(outside_, object, key);
        outsideIndex_->File(object, key, bounds);
      }
      if (!outside && beganOutside) {
        RemoveFrom(outside_, object);
        outsideIndex_->Unfile(object);
      }
      object.SetFlags(kAllMarks, true);
      filing.cells = range;
      filing.outside = outside;
    }
    if (outside && beganOutside) {
      // Still outside: the part beyond the grid may have moved although the
      // range cut to the grid stayed. The object keeps its place in the
      // outside list.
      outsideIndex_->Refile(object, bounds);
    }
  }

  if (propagate) {
    Propagate(object, began, beganOutside);
    filing.previous = kNoPreviousCellRange;
    filing.previousOutside = false;
  } else if (filing.previous == kNoPreviousCellRange) {
    filing.previous = began;
    filing.previousOutside = beganOutside;
  }
}

void SceneGrid::Propagate(Object& object, const GridCellRange& began, bool beganOutside) {
  const GridFiling& filing = object.Filing();
  if (object.HasFlags(kObjectGroundSurface)) {
    // The terrain reaches every object standing in its cells.
    MarkRange(filing.cells, kAllMarks);
    if (filing.outside) MarkOutside(kAllMarks);
    return;
  }
  uint32_t bits = 0;
  if (object.HasFlags(kObjectRaisedSurface)) {
    bits = kObjectRaisedChanged | kObjectSurfaceChanged;
  } else if (object.HasFlags(kObjectSecondarySurface)) {
    bits = kObjectSurfaceChanged;
  } else {
    return;
  }
  const bool remembered = !(filing.previous == kNoPreviousCellRange);
  const GridCellRange old = remembered ? filing.previous : began;
  const bool oldOutside = remembered ? filing.previousOutside : beganOutside;
  MarkRange(old, bits);
  if (!(filing.cells == old)) MarkRange(filing.cells, bits);
  if (oldOutside || filing.outside) MarkOutside(bits);
}

void SceneGrid::Remove(Object& object) {
  GridFiling& filing = object.Filing();
  const CellLoop loop(filing.cells);
  for (int z = loop.z0; z < loop.z1; ++z) {
    for (int x = loop.x0; x < loop.x1; ++x) RemoveFrom(Cell(x, z), object);
  }
  if (filing.outside) {
    RemoveFrom(outside_, object);
    outsideIndex_->Unfile(object);
  }
  filing.cells = kEmptyCellRange;
  filing.outside = false;
}

void SceneGrid::Clear() {
  // The objects held here are filed nowhere afterwards: their records say
  // so, so that filing them again starts from scratch and their removal
  // finds nothing to take out.
  auto release = [this](Node*& head) {
    while (head) {
      Node* node = head;
      head = node->next;
      GridFiling& filing = node->object->Filing();
      filing.cells = kEmptyCellRange;
      filing.outside = false;
      filing.previous = kNoPreviousCellRange;
      filing.previousOutside = false;
      node->object->SetFlags(kObjectIndexed, false);
      ReleaseNode(node);
    }
  };
  for (Node*& head : cells_) release(head);
  release(outside_);
  outsideIndex_->Clear();
}

void SceneGrid::MarkRange(const GridCellRange& range, uint32_t bits) {
  const CellLoop loop(range);
  for (int z = loop.z0; z < loop.z1; ++z) {
    for (int x = loop.x0; x < loop.x1; ++x) {
      for (Node* node = Cell(x, z); node; node = node->next) node->object->SetFlags(bits, true);
    }
  }
}

void SceneGrid::MarkOutside(uint32_t bits) {
  for (Node* node = outside_; node; node = node->next) node->object->SetFlags(bits, true);
}

// ---- Picks.

int32_t SceneGrid::NextStamp() {
  if (pickCounter_ == INT32_MAX) {
    // Start the stamps again; no object may keep one that a new pick takes.
    for (Node* head : cells_) {
      for (Node* node = head; node; node = node->next) node->object->Filing().pickStamp = 0;
    }
    for (Node* node = outside_; node; node = node->next) node->object->Filing().pickStamp = 0;
    pickCounter_ = 1;
  }
  return ++pickCounter_;
}

bool SceneGrid::VisitObject(Object& object, PickContext& context, int32_t stamp) {
  if (object.Filing().pickStamp != stamp && !(context.viewKind == 1 && object.IsHidden())) {
    object.Filing().pickStamp = stamp;
    object.HitTest(context);
    if (context.hasHit && (context.flags & PickContext::kFirstHit)) return true;
  }
  return false;
}

bool SceneGrid::Visit(Node* head, PickContext& context, int32_t stamp) {
  for (Node* node = head; node;) {
    Node* next = node->next;
    if (VisitObject(*node->object, context, stamp)) return true;
    node = next;
  }
  return false;
}

bool SceneGrid::VisitOutside(PickContext& context, int32_t stamp) {
  // Collected first: a hit test may pick the scene itself.
  std::vector<Object*> objects;
  if (!outsideIndex_->Collect(context.origin, context.end, objects)) {
    return Visit(outside_, context, stamp);
  }
  for (Object* object : objects) {
    if (VisitObject(*object, context, stamp)) return true;
  }
  return false;
}

void SceneGrid::Pick(PickContext& context, Object* terrain) {
  const int32_t stamp = NextStamp();
  busy_ = true;
  auto done = [&] { return context.hasHit && (context.flags & PickContext::kFirstHit) != 0; };

  if (std::fabs(std::fabs(context.direction.y) - 1.0f) <= 0.00001f) {
    const int x = CellOf(context.origin.x);
    const int z = CellOf(context.origin.z);
    if (x < 0 || x >= kCells || z < 0 || z >= kCells) {
      VisitOutside(context, stamp);
    } else {
      Visit(Cell(x, z), context, stamp);
    }
    if (!context.hasHit && (context.flags & PickContext::kGround) && terrain) {
      terrain->Filing().pickStamp = stamp;
      terrain->HitTest(context);
    }
    busy_ = false;
    return;
  }

  // The ray's projection on the plan, cut to the grid's square. The parts
  // before and after the grid lie outside it: the outside list stands for
  // them, tested where the ray crosses them.
  const double ox = context.origin.x, oz = context.origin.z;
  const double dx = double(context.end.x) - ox, dz = double(context.end.z) - oz;
  double t0 = 0.0, t1 = 1.0;
  const double extent = kGridExtent;
  const bool crosses = std::isfinite(ox) && std::isfinite(oz) && std::isfinite(dx) &&
                       std::isfinite(dz) &&
                       ClipToRect(ox, oz, dx, dz, 0.0, 0.0, extent, extent, t0, t1);
  const bool startsOutside = !crosses || t0 > 0.0 || ox < 0.0 || oz < 0.0 || ox >= extent ||
                             oz >= extent;
  bool outsideVisited = false;
  if (startsOutside) {
    outsideVisited = true;
    if (VisitOutside(context, stamp) || !crosses) {
      busy_ = false;
      return;
    }
  }

  // Walk the cells from the entry point to the exit point.
  auto clampCell = [](double v) {
    return std::clamp(static_cast<int>(std::floor(v / kCellSize)), 0, kCells - 1);
  };
  const double sx = ox + dx * t0, sz = oz + dz * t0;
  const double ex = ox + dx * t1, ez = oz + dz * t1;
  int x = clampCell(sx), z = clampCell(sz);
  const int endX = clampCell(ex), endZ = clampCell(ez);
  const int stepX = dx > 0.0 ? 1 : -1, stepZ = dz > 0.0 ? 1 : -1;
  const double inf = 1.0e300;
  // Parametric distances (along the whole ray) to the next boundaries.
  const double deltaX = dx != 0.0 ? kCellSize / std::fabs(dx) : inf;
  const double deltaZ = dz != 0.0 ? kCellSize / std::fabs(dz) : inf;
  double nextX = dx != 0.0 ? ((x + (stepX > 0 ? 1 : 0)) * double(kCellSize) - ox) / dx : inf;
  double nextZ = dz != 0.0 ? ((z + (stepZ > 0 ? 1 : 0)) * double(kCellSize) - oz) / dz : inf;
  const int maxSteps = std::abs(endX - x) + std::abs(endZ - z) + 2;
  for (int step = 0; step < maxSteps; ++step) {
    if (Visit(Cell(x, z), context, stamp)) break;
    if (x == endX && z == endZ) break;
    if (nextX < nextZ) {
      x += stepX;
      nextX += deltaX;
    } else {
      z += stepZ;
      nextZ += deltaZ;
    }
    if (x < 0 || x >= kCells || z < 0 || z >= kCells) break;
  }

  const bool endsOutside = t1 < 1.0 || context.end.x < 0.0f || context.end.z < 0.0f ||
                           context.end.x >= kGridExtent || context.end.z >= kGridExtent;
  if (endsOutside && !outsideVisited && !done()) VisitOutside(context, stamp);
  busy_ = false;
}

// ---- Inspection.

std::vector<Object*> SceneGrid::ObjectsInCell(int column, int row) const {
  std::vector<Object*> out;
  if (column < 0 || column >= kCells || row < 0 || row >= kCells) return out;
  for (Node* node = cells_[row * kCells + column]; node; node = node->next) {
    out.push_back(node->object);
  }
  return out;
}

std::vector<Object*> SceneGrid::OutsideObjects() const {
  std::vector<Object*> out;
  for (Node* node = outside_; node; node = node->next) out.push_back(node->object);
  return out;
}

std::vector<Object*> SceneGrid::OutsideCandidates(const Point3& origin, const Point3& end) const {
  std::vector<Object*> out;
  if (!outsideIndex_->Collect(origin, end, out)) out = OutsideObjects();
  return out;
}
