#pragma once
// The mesh tiler: a small model piece (one length of a curb, a driveway or
// walk ramp) turned into cross-section slices along its x axis, so that the
// piece can be repeated and stretched along an edge at any size.
//
// A tile is built once from the piece's vertices: they are welded by
// position (within 0.01), sorted into slices of increasing x, and within a
// slice along the profile from the near end (increasing z, lower points
// first) with the ground point of the far end last. Instantiating the tile
// scales and places every slice and gives it real-world texture
// coordinates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

// One placed slice of a tile, tagged with the caller's piece number.
struct MeshTileInstance {
  std::vector<Vertex> vertices;
  int32_t value = 0;
};

// Why a tile could not be built from a piece.
enum class MeshTileError {
  kNone,
  // No vertices.
  kEmpty,
  // A position that is not a finite number.
  kNonFinite,
  // The piece has no extent (within the welding tolerance) along an axis;
  // scaling it to a size would divide by zero.
  kFlat,
  // The distinct vertices do not form slices of equal size.
  kUnevenSlices,
};

class MeshTile {
 public:
  // Coordinates that differ by no more than this are one.
  static constexpr float kWeldTolerance = 0.01f;
  // Vertices within this of the first vertex's x make up a slice.
  static constexpr float kSliceTolerance = 0.1f;
  // Ground vertices up to this height are lifted to it.
  static constexpr float kGroundLift = 0.5f;
  // A profile edge faces up when its normal's y exceeds this.
  static constexpr float kUpFacing = 0.8f;
  // Texture tiles: 36 inches along x, 60 inches across the piece's depth.
  static constexpr float kTextureLength = 36.0f;
  static constexpr float kTextureDepth = 60.0f;

  // The cross-sections in order of increasing x; each holds the same number
  // of vertices, ordered along the profile.
  std::vector<std::vector<Vertex>> slices;
  // The extent of the piece's bounding box (max - min).
  Point3 size;
  // One entry per run of consecutive profile edges: 1 when the run's edges
  // face up, else 0.
  std::vector<uint8_t> faceRuns;
  // One entry per profile point: the index of the run it belongs to (-1
  // when the profile has a single point).
  std::vector<int32_t> pointRuns;

  // Fills the tile from the piece's vertices. Nothing changes for an empty
  // piece. A piece that is flat in an axis, holds a position that is not a
  // finite number, or whose distinct vertices do not split into slices of
  // equal size keeps its size (when finite) and gets no slices or runs.
  MeshTileError BuildFromVertices(const Vertex* vertices, size_t count);

  // True when the tile has slices to place.
  bool IsValid() const { return !slices.empty(); }

  // Appends one record per slice to `instances`: every vertex scaled by
  // targetSize / size (coordinate by coordinate) and moved by `offset`, with
  // u = the new x / 36 and v = the unscaled z / 60; normals stay. Nothing is
  // appended (false) for a tile without slices, a tile with an extent that
  // is not positive, or a target size or offset that is not finite.
  bool Instantiate(std::vector<MeshTileInstance>& instances, const Point3& targetSize,
                   const Point3& offset, int32_t value) const;

 private:
  void Clear();
};
