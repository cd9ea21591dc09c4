// The grid index of the scene's objects: filing, surface-change marks and
// ray picks through the cells.

#include "core/scenegrid.h"

#include <algorithm>
#include <cmath>

#include "geometry/box.h"
#include "geometry/pickcontext.h"

namespace {

constexpr uint32_t kAllMarks = kObjectTerrainChanged | kObjectRaisedChanged | kObjectSurfaceChanged;
constexpr float kGridExtent = SceneGrid::kCells * SceneGrid::kCellSize;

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

}  // namespace

SceneGrid::SceneGrid() : cells_(kCells * kCells, nullptr) {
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
  // Ordered by render priority, kept in the node as it was when the object
  // was filed.
  const uint32_t key = object.GetRenderPriority();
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
  if (bounds.min.x > bounds.max.x || bounds.min.y > bounds.max.y ||
      bounds.min.z > bounds.max.z) {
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
    const GridCellRange range = CellRange(object.GetBounds(), outside);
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
      if (outside && !beganOutside) InsertInto(outside_, object);
      if (!outside && beganOutside) RemoveFrom(outside_, object);
      object.SetFlags(kAllMarks, true);
      filing.cells = range;
      filing.outside = outside;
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
  if (filing.outside) RemoveFrom(outside_, object);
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

bool SceneGrid::Visit(Node* head, PickContext& context, int32_t stamp) {
  const bool visibleOnly = context.viewKind == 1;
  for (Node* node = head; node;) {
    Node* next = node->next;
    Object* object = node->object;
    if (object->Filing().pickStamp != stamp && !(visibleOnly && object->IsHidden())) {
      object->Filing().pickStamp = stamp;
      object->HitTest(context);
      if (context.hasHit && (context.flags & PickContext::kFirstHit)) return true;
    }
    node = next;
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
      Visit(outside_, context, stamp);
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
  auto clip = [&](double p, double q) {  // Liang-Barsky: p t <= q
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
  const double extent = kGridExtent;
  const bool crosses = std::isfinite(ox) && std::isfinite(oz) && std::isfinite(dx) &&
                       std::isfinite(dz) && clip(-dx, ox) && clip(dx, extent - ox) &&
                       clip(-dz, oz) && clip(dz, extent - oz);
  const bool startsOutside = !crosses || t0 > 0.0 || ox < 0.0 || oz < 0.0 || ox >= extent ||
                             oz >= extent;
  bool outsideVisited = false;
  if (startsOutside) {
    outsideVisited = true;
    if (Visit(outside_, context, stamp) || !crosses) {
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
  if (endsOutside && !outsideVisited && !done()) Visit(outside_, context, stamp);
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
