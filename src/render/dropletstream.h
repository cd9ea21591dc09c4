#pragma once
// Flowing water that ripples in time: a nozzle mesh (a fountain's water
// sheet, a waterfall sheet, a jumping jet's tube) whose vertices are pushed
// along their rest normals by two scrolling samples of a bump picture.
//
// The stream keeps every vertex's rest position and unit normal when it
// takes the mesh. Displace moves each vertex to
//   rest + normal × (A.w × (offset + a / 255) + B.w × (offset + b / 255))
// where a and b are the first byte of the texel at column (u × A.x) × width
// and row (v × A.y + x × A.z) × height (B likewise), each truncated to a
// whole number and wrapped to the picture; then the normals are
// recomputed and vertices that share one position take the position and
// normal of the first of them, so the sheet does not tear at its seams.

#include <array>
#include <vector>

#include "geometry/point.h"

class Mesh;
class Texture;

class DropletStream {
 public:
  using Params = std::array<float, 4>;  // texture scale x, y, scroll speed, amplitude

  DropletStream();
  ~DropletStream();
  DropletStream(const DropletStream&) = delete;
  DropletStream& operator=(const DropletStream&) = delete;

  // Takes the mesh as nozzle (not owned) with the offset, keeping each
  // vertex's rest position and unit normal and the groups of vertices that
  // share one position; null clears it.
  void SetNozzleMesh(Mesh* mesh, float offset);
  Mesh* GetNozzleMesh() const { return nozzle_; }
  float GetOffset() const { return offset_; }

  // Moves the nozzle's vertices (nothing without a nozzle, or without a
  // texture whose pixels are readable).
  void Displace(const Texture* texture, const Params& a, const Params& b, float x,
                int normalsOption);

  const std::vector<Point3>& RestPositions() const { return restPositions_; }
  const std::vector<Point3>& RestNormals() const { return restNormals_; }
  // For every vertex the index of the first vertex at its position.
  const std::vector<int>& SharedGroups() const { return groups_; }

 private:
  Mesh* nozzle_ = nullptr;
  float offset_ = 0.0f;
  std::vector<Point3> restPositions_;
  std::vector<Point3> restNormals_;
  std::vector<int> groups_;
};
