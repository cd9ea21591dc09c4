#pragma once
// Flowing water in the walkthrough: the water mesh of a fountain, jumping
// jet or waterfall ripples as every frame each vertex is pushed along its
// rest normal by two samples of a noise picture taken at scrolling rows.
//
// The object keeps the rest state of one mesh (positions and unit normals
// per vertex) and the groups of vertices that share one position, so that
// seams stay closed however the vertices move. Animate always starts from
// the rest state, so the surface never drifts. The mesh is not owned.
//
// The rest state is also saved into (and read back from) the walkthrough
// snapshot: a 20-byte header (tag, version 100, vertex count, weld group
// count, base offset), the positions, the normals and the weld groups,
// little-endian.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

class DataStream;
class Mesh;
class Texture;

// One wave of the animation: the noise picture's scale along u and v, how
// fast its rows scroll with time, and the weight of its sample.
struct FlowWave {
  float uScale = 1.0f;
  float vScale = 1.0f;
  float timeScale = 1.0f;
  float weight = 0.0f;
};

class WaterFlowMesh {
 public:
  static constexpr uint32_t kTag = 0x19584769u;
  static constexpr uint32_t kVersion = 100;
  static constexpr uint32_t kHeaderSize = 20;
  // A mesh holds at most this many vertices (16-bit indices); a record
  // claiming more is damaged.
  static constexpr int32_t kMaxVertices = 65536;
  // Positions closer than this on every axis are one position.
  static constexpr float kWeldTolerance = 0.00001f;

  // The base offsets of the owners' samples.
  static constexpr float kWaterfallOffset = 0.0f;
  static constexpr float kFountainOffset = -0.25f;
  static constexpr float kJumpingJetOffset = -0.5f;

  // The vertices that share the first one's position.
  struct WeldGroup {
    int32_t first = 0;
    std::vector<int32_t> others;
    bool operator==(const WeldGroup&) const = default;
  };

  WaterFlowMesh();
  ~WaterFlowMesh();
  WaterFlowMesh(const WaterFlowMesh&) = delete;
  WaterFlowMesh& operator=(const WaterFlowMesh&) = delete;

  // Takes the mesh (null: the object stays empty) with the base offset:
  // its vertices become the rest state, their normals made unit length,
  // and vertices that share a position are grouped.
  void SetMesh(Mesh* mesh, float baseOffset);
  // The other's rest state, groups and base offset, for the given mesh.
  void CopyFrom(Mesh* mesh, const WaterFlowMesh& other);

  // Moves every vertex of the mesh to rest + normal x offset, the offset
  // being (s1 / 255 + base) x w1 + (s2 / 255 + base) x w2 for the first
  // bytes s1, s2 of the texels at row int(H x (v x vScale + time x
  // timeScale)) and column int(W x u x uScale), each taken as an unsigned
  // 32-bit number modulo the picture's size. Then the normals are
  // recomputed (normalised with the flag) and welded vertices follow the
  // first of their group. Nothing happens without a mesh that still has the
  // rest state's vertex count, or without a readable 32-bit picture.
  // Returns the texture.
  Texture* Animate(Texture* texture, const FlowWave& first, const FlowWave& second, float time,
                   bool normalise);

  // The record: positions moved by the offset. False when the stream took
  // fewer bytes than written.
  bool Save(DataStream& stream, const Point3& offset) const;
  // Reads a record for the mesh; true when one was read. A record of
  // another tag is left after its header; a short or damaged one (counts
  // out of range, indices outside the vertices, fewer bytes than its counts
  // need) is refused with a line in the log. Either way nothing changes
  // and the answer is false.
  bool Load(DataStream& stream, Mesh* mesh);

  Mesh* GetMesh() const { return mesh_; }
  float GetBaseOffset() const { return baseOffset_; }
  int VertexCount() const { return static_cast<int>(restPositions_.size()); }
  const std::vector<Point3>& RestPositions() const { return restPositions_; }
  const std::vector<Point3>& RestNormals() const { return restNormals_; }
  const std::vector<WeldGroup>& WeldGroups() const { return weldGroups_; }

 private:
  void Clear();

  Mesh* mesh_ = nullptr;
  std::vector<Point3> restPositions_;
  std::vector<Point3> restNormals_;
  std::vector<WeldGroup> weldGroups_;
  float baseOffset_ = 0.0f;
};
