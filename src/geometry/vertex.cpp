#include "geometry/vertex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float* Floats(const Vertex& v) { return &v.x; }

// One float of two vertices within the tolerance, in the float arithmetic of
// the ordering: neither a < b - tol nor a > b + tol. A NaN is equal to a NaN
// only (the plain comparison would make it equal to everything and so weld
// unrelated vertices through it).
bool SameFloat(float a, float b, float tolerance) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  if (nanA || nanB) return nanA && nanB;
  return !(a < b - tolerance) && !(a > b + tolerance);
}

// Lexicographic order with a tolerance on each float.
bool LessWithTolerance(const float* a, const float* b, const int* order, int count,
                       float tolerance) {
  for (int k = 0; k < count; ++k) {
    const float fa = a[order[k]];
    const float fb = b[order[k]];
    if (fa < fb - tolerance) return true;
    if (fa > fb + tolerance) return false;
  }
  return false;
}

constexpr int kXyzOrder[] = {0, 1, 2};
constexpr int kXzyOrder[] = {0, 2, 1};
constexpr int kAllOrder[] = {0, 1, 2, 3, 4, 5, 6, 7};

// Cells are bounded so that the index arithmetic never overflows; very large
// coordinates share the outermost cells, which stays correct because every
// candidate is tested with the tolerance comparison.
constexpr int64_t kCellLimit = int64_t{1} << 60;
constexpr int64_t kNanCell = std::numeric_limits<int64_t>::min();
constexpr int64_t kMinusInfinityCell = kNanCell + 1;
constexpr int64_t kPlusInfinityCell = std::numeric_limits<int64_t>::max();

// The grid is shifted by an irrational fraction of a cell so that the round
// values vertices often have (0, 1, whole inches, halves) lie well inside a
// cell and a lookup usually touches a single cell.
constexpr double kGridShift = 0.3819660112501051;

// floor(scaled + shift), held within the limits. The value is finite here;
// within the limits the truncation is exact, so the floor follows from it.
int64_t CellOf(double scaled) {
  const double shifted = scaled + kGridShift;
  if (shifted < static_cast<double>(-kCellLimit)) return -kCellLimit;
  if (shifted >= static_cast<double>(kCellLimit)) return kCellLimit;
  const auto cell = static_cast<int64_t>(shifted);
  return static_cast<double>(cell) > shifted ? cell - 1 : cell;
}

uint64_t Mix(uint64_t h, int64_t cell) {
  h ^= static_cast<uint64_t>(cell) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

uint64_t Finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// ---- Comparators.

bool CompareVerts::Less(const Vertex& a, const Vertex& b) {
  return LessWithTolerance(Floats(a), Floats(b), kAllOrder, 8, kTolerance);
}

bool CompareVerts::Same(const Vertex& a, const Vertex& b) {
  const float* fa = Floats(a);
  const float* fb = Floats(b);
  for (int k = 0; k < 8; ++k)
    if (!SameFloat(fa[k], fb[k], kTolerance)) return false;
  return true;
}

bool CompareMeshTilerVerts::Less(const Vertex& a, const Vertex& b) {
  return LessWithTolerance(Floats(a), Floats(b), kXyzOrder, 3, kTolerance);
}

bool CompareMeshTilerVerts::Same(const Vertex& a, const Vertex& b) {
  return SameFloat(a.x, b.x, kTolerance) && SameFloat(a.y, b.y, kTolerance) &&
         SameFloat(a.z, b.z, kTolerance);
}

bool CompareVertsXZY(const Vertex& a, const Vertex& b) {
  return LessWithTolerance(Floats(a), Floats(b), kXzyOrder, 3, 0.01f);
}

// ---- VertexWelder.

VertexWelder::VertexWelder(int floats, float tolerance, double cellSize, SameFn same)
    : floats_(floats),
      // Two floats that the tolerance comparison calls equal differ by at
      // most 1.5 tolerances (the float rounding of b +- tol); the margin
      // leaves room for that.
      margin_(4.0 * static_cast<double>(tolerance)),
      inverseCell_(1.0 / cellSize),
      same_(same) {}

const VertexWelder::Slot* VertexWelder::FindSlot(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = static_cast<size_t>(key) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.first == kNone) return nullptr;
    if (slot.key == key) return &slot;
  }
}

void VertexWelder::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, kNone, kNone});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.first == kNone) continue;
    size_t at = static_cast<size_t>(slot.key) & mask;
    while (slots_[at].first != kNone) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void VertexWelder::Clear() {
  // A table much larger than its last use is given back; otherwise it is
  // emptied in place for the next round of welding.
  if (slots_.size() > 4096 && usedSlots_ * 8 < slots_.size()) {
    std::vector<Slot>().swap(slots_);
  } else {
    std::fill(slots_.begin(), slots_.end(), Slot{0, kNone, kNone});
  }
  usedSlots_ = 0;
  values_.clear();
  next_.clear();
}

// The cell of one float for filing (the cell of the value itself), and the
// cells from the value less the margin to the value plus it for lookups.
void VertexWelder::CellsOf(const Vertex& v, int64_t* own, int64_t* lo, int64_t* hi) const {
  const float* f = Floats(v);
  for (int k = 0; k < floats_; ++k) {
    const float value = f[k];
    if (std::isnan(value)) {
      own[k] = lo[k] = hi[k] = kNanCell;
    } else if (std::isinf(value)) {
      own[k] = lo[k] = hi[k] = value > 0 ? kPlusInfinityCell : kMinusInfinityCell;
    } else {
      lo[k] = CellOf((static_cast<double>(value) - margin_) * inverseCell_);
      hi[k] = CellOf((static_cast<double>(value) + margin_) * inverseCell_);
      // The filing cell lies between the two; when they agree it is theirs.
      own[k] = lo[k] == hi[k] ? lo[k] : CellOf(static_cast<double>(value) * inverseCell_);
    }
  }
}

uint64_t VertexWelder::KeyOf(const int64_t* cells) const {
  uint64_t h = 0;
  for (int k = 0; k < floats_; ++k) h = Mix(h, cells[k]);
  return Finish(h);
}

int64_t VertexWelder::FindInCells(const Vertex& v, const std::vector<Vertex>& vertices,
                                  const int64_t* lo, const int64_t* hi) const {
  if (usedSlots_ == 0) return -1;
  // Visit every cell of the box lo..hi (one or two cells per float).
  int64_t cell[8];
  std::copy(lo, lo + floats_, cell);
  int64_t best = -1;
  for (;;) {
    if (const Slot* slot = FindSlot(KeyOf(cell))) {
      for (uint32_t entry = slot->first; entry != kNone; entry = next_[entry]) {
        const uint32_t index = values_[entry];
        if ((best < 0 || index < best) && same_(v, vertices[index])) best = index;
      }
    }
    int k = 0;
    while (k < floats_ && cell[k] == hi[k]) {
      cell[k] = lo[k];
      ++k;
    }
    if (k == floats_) break;
    ++cell[k];
  }
  return best;
}

int64_t VertexWelder::Find(const Vertex& v, const std::vector<Vertex>& vertices) const {
  if (usedSlots_ == 0) return -1;
  int64_t own[8];
  int64_t lo[8];
  int64_t hi[8];
  CellsOf(v, own, lo, hi);
  return FindInCells(v, vertices, lo, hi);
}

int64_t VertexWelder::FindOrInsert(const Vertex& v, const std::vector<Vertex>& vertices,
                                   uint32_t index) {
  int64_t own[8];
  int64_t lo[8];
  int64_t hi[8];
  CellsOf(v, own, lo, hi);
  const int64_t found = FindInCells(v, vertices, lo, hi);
  if (found < 0) InsertKey(KeyOf(own), index);
  return found;
}

void VertexWelder::Insert(const Vertex& v, uint32_t index) {
  int64_t own[8];
  int64_t lo[8];
  int64_t hi[8];
  CellsOf(v, own, lo, hi);
  InsertKey(KeyOf(own), index);
}

void VertexWelder::InsertKey(uint64_t key, uint32_t index) {
  // Different cells may share a hash; that only adds candidates, each of
  // which is tested with the tolerance comparison.
  const auto entry = static_cast<uint32_t>(values_.size());
  values_.push_back(index);
  next_.push_back(kNone);
  if ((usedSlots_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(key) & mask;
  while (slots_[at].first != kNone && slots_[at].key != key) at = (at + 1) & mask;
  Slot& slot = slots_[at];
  if (slot.first == kNone) {
    slot = Slot{key, entry, entry};
    ++usedSlots_;
  } else {
    next_[slot.last] = entry;
    slot.last = entry;
  }
}

// ---- VertexMap.

namespace {
// Cells far wider than the tolerance: a float near a cell border reaches
// into one neighbour at most.
constexpr double kVertexCell = 1.0 / 128.0;
constexpr double kTilerCell = 1.0 / 8.0;
}  // namespace

VertexMap::VertexMap() : welder_(8, CompareVerts::kTolerance, kVertexCell, &CompareVerts::Same) {}

VertexMap::~VertexMap() = default;

uint32_t VertexMap::AddVertex(const Vertex& vertex) {
  const auto index = static_cast<uint32_t>(vertices_.size());
  const int64_t found = welder_.FindOrInsert(vertex, vertices_, index);
  if (found >= 0) return static_cast<uint32_t>(found);
  vertices_.push_back(vertex);
  return index;
}

void VertexMap::Clear() {
  welder_.Clear();
  vertices_.clear();
}

// ---- MeshTilerVertexMap.

MeshTilerVertexMap::MeshTilerVertexMap()
    : welder_(3, CompareMeshTilerVerts::kTolerance, kTilerCell, &CompareMeshTilerVerts::Same) {}

MeshTilerVertexMap::~MeshTilerVertexMap() = default;

uint32_t& MeshTilerVertexMap::IndexOf(const Vertex& vertex, bool* isNew) {
  const auto key = static_cast<uint32_t>(keys_.size());
  const int64_t found = welder_.FindOrInsert(vertex, keys_, key);
  if (isNew) *isNew = found < 0;
  if (found >= 0) return indices_[static_cast<size_t>(found)];
  keys_.push_back(vertex);
  indices_.push_back(0);
  return indices_.back();
}

uint32_t MeshTilerVertexMap::AddVertex(const Vertex& vertex) {
  bool isNew = false;
  uint32_t& index = IndexOf(vertex, &isNew);
  if (isNew) index = static_cast<uint32_t>(keys_.size() - 1);
  return index;
}

void MeshTilerVertexMap::Clear() {
  welder_.Clear();
  keys_.clear();
  indices_.clear();
}
