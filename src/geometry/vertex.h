#pragma once
// The vertex record of every mesh and the maps that weld equal vertices.
//
// Welding compares floats with a tolerance, so "equal" is not transitive:
// a may be within the tolerance of b and b of c while a and c are not. An
// ordered tree keyed by such a comparison has no consistent order and finds
// or misses neighbours depending on its shape. The maps here therefore keep
// a hash of tolerance cells and test every candidate of the neighbouring
// cells with the tolerance comparison itself. A new vertex welds to the
// earliest-added vertex of the map that it is equal to; the map keeps that
// first vertex's values. So with a ~ b ~ c and a, c apart, adding a, b, c
// gives indices 0, 0, 1 (b joins a, c is compared with a alone), and adding
// b, a, c gives 0, 0, 0. The result depends only on the order of the adds.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One mesh vertex: position, normal and texture coordinates, 32 bytes.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

static_assert(sizeof(Vertex) == 32, "a mesh vertex is 32 bytes");

// The order of VertexMap keys: x, y, z, nx, ny, nz, u, v in turn, each with a
// tolerance of 0.00001 (a precedes b on a float when a < b - 0.00001, follows
// it when a > b + 0.00001, else the next float decides). Vertices within the
// tolerance on all eight floats are the same key.
// Not a strict weak order: never use it to sort or as the order of a
// std::map or std::set. VertexMap welds with it soundly.
struct CompareVerts {
  static constexpr float kTolerance = 0.00001f;
  static bool Less(const Vertex& a, const Vertex& b);
  bool operator()(const Vertex& a, const Vertex& b) const { return Less(a, b); }
  // True when neither vertex precedes the other: within the tolerance on
  // all eight floats (a NaN equals only a NaN).
  static bool Same(const Vertex& a, const Vertex& b);
};

// The order of the mesh tiler's welding map: position only (x, y, z), each
// with a tolerance of 0.01; normals and texture coordinates do not take part.
// Not a strict weak order (see CompareVerts).
struct CompareMeshTilerVerts {
  static constexpr float kTolerance = 0.01f;
  static bool Less(const Vertex& a, const Vertex& b);
  bool operator()(const Vertex& a, const Vertex& b) const { return Less(a, b); }
  static bool Same(const Vertex& a, const Vertex& b);
};

// The mesh tiler's vertex predicate: x, then z, then y, each with a
// tolerance of 0.01. Not a strict weak order: do not hand it to std::sort.
bool CompareVertsXZY(const Vertex& a, const Vertex& b);

// The shared welding machinery: a hash of tolerance cells over the first
// `Floats` floats of a vertex, each cell listing the indices of the distinct
// vertices in it.
class VertexWelder {
 public:
  using SameFn = bool (*)(const Vertex&, const Vertex&);

  VertexWelder(int floats, float tolerance, double cellSize, SameFn same);

  // The index of the earliest-added vertex equal to v, or -1.
  int64_t Find(const Vertex& v, const std::vector<Vertex>& vertices) const;
  // Records that vertices[index] == v was appended.
  void Insert(const Vertex& v, uint32_t index);
  // Find, and when nothing is found, Insert of v as `index` (the caller
  // appends it as vertices[index]): the cells of v are worked out once.
  int64_t FindOrInsert(const Vertex& v, const std::vector<Vertex>& vertices, uint32_t index);
  void Clear();

 private:
  // One cell of the open-addressed table: its hash and the first and last
  // entries of its list (first == kNone: the slot is free).
  struct Slot {
    uint64_t key;
    uint32_t first;
    uint32_t last;
  };
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  const Slot* FindSlot(uint64_t key) const;
  void Grow();
  void CellsOf(const Vertex& v, int64_t* own, int64_t* lo, int64_t* hi) const;
  uint64_t KeyOf(const int64_t* cells) const;
  int64_t FindInCells(const Vertex& v, const std::vector<Vertex>& vertices, const int64_t* lo,
                      const int64_t* hi) const;
  void InsertKey(uint64_t key, uint32_t index);

  int floats_;
  double margin_;
  double inverseCell_;
  SameFn same_;
  std::vector<Slot> slots_;      // a power of two long, at most half used
  size_t usedSlots_ = 0;
  std::vector<uint32_t> values_; // per entry: the vertex index
  std::vector<uint32_t> next_;   // per entry: the next entry of its cell, or kNone
};

// A welding map from vertices to 32-bit indices under CompareVerts, with the
// distinct vertices in index order.
class VertexMap {
 public:
  VertexMap();
  virtual ~VertexMap();
  VertexMap(const VertexMap&) = default;
  VertexMap& operator=(const VertexMap&) = default;

  // The index of an equal vertex already present, or the vertex appended
  // with its new index.
  uint32_t AddVertex(const Vertex& vertex);

  // The distinct vertices in index order.
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  size_t Count() const { return vertices_.size(); }

  // Empties the map and the vertex array.
  void Clear();

 private:
  VertexWelder welder_;
  std::vector<Vertex> vertices_;
};

// The mesh tiler's welding map: vertices at the same position (within 0.01
// on x, y and z) are one key whatever their normals and texture coordinates;
// the first vertex added at a position is the key and keeps its values.
class MeshTilerVertexMap {
 public:
  MeshTilerVertexMap();
  virtual ~MeshTilerVertexMap();
  MeshTilerVertexMap(const MeshTilerVertexMap&) = default;
  MeshTilerVertexMap& operator=(const MeshTilerVertexMap&) = default;

  // The index stored for the vertex's key; a new key is inserted with index
  // 0 (isNew, when given, tells which happened). The reference stays valid
  // until the map is cleared or destroyed.
  uint32_t& IndexOf(const Vertex& vertex, bool* isNew = nullptr);

  // Welds the vertex: the index of its key, or for a new key the key's
  // position in Vertices(), which is stored as its index.
  uint32_t AddVertex(const Vertex& vertex);

  // The keys (distinct vertices) in order of first appearance.
  const std::vector<Vertex>& Vertices() const { return keys_; }
  size_t Count() const { return keys_.size(); }
  void Clear();

 private:
  VertexWelder welder_;
  std::vector<Vertex> keys_;
  std::deque<uint32_t> indices_;  // one per key; a deque keeps references valid
};
