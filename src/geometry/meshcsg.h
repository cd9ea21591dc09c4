#pragma once
// Solid booleans of triangle meshes, in double precision.
//
// Each operand's triangles are cut by the planes of the other operand's
// triangles that they meet; every piece is then classified as inside,
// outside or on the surface of the other solid by a segment cast along its
// normal through that solid's box tree, kept or dropped by the operation,
// and what remains is welded into meshes again, one group per material.
//
// Meshes come in and go out as plain lists (vertices and indices); the
// material of a mesh is a number chosen by the caller, and meshes with the
// same number are one group in the result. The rendering layer's adapter
// (render/meshcsgmesh.h) maps device meshes and their materials onto this.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/vertex.h"

// One operand mesh: 32-byte vertices and three indices per triangle, as
// 16-bit or as 32-bit indices (give one of the two). Triangles with an index
// past the vertex count, and a trailing partial triangle, are skipped.
struct CsgMeshInput {
  const Vertex* vertices = nullptr;
  size_t vertexCount = 0;
  const uint16_t* indices16 = nullptr;
  const uint32_t* indices32 = nullptr;
  size_t indexCount = 0;
  int material = 0;
};

// One result mesh: welded vertices and 16-bit indices. A group too big for
// 16-bit indices is split into several pieces of at most 64,000 vertices and
// 64,000 triangles each, never wrapped.
struct CsgMeshPiece {
  int material = 0;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

enum class CsgOperation : unsigned {
  kUnion = 0,
  kDifference = 1,    // A minus B
  kIntersection = 2,
  kCutAway = 3,       // A without its part inside B, left open where it was cut
  kBothCut = 4,       // both operands' cut surfaces, nothing dropped
};

class MeshCsg {
 public:
  MeshCsg();
  ~MeshCsg();
  MeshCsg(const MeshCsg&) = delete;
  MeshCsg& operator=(const MeshCsg&) = delete;

  // Replaces an operand by copies of the meshes' triangles (the inputs may
  // be freed afterwards); degenerate triangles are dropped. Setting A also
  // forgets which of B's triangles the previous A had cut.
  void SetA(const std::vector<CsgMeshInput>& meshes);
  void SetB(const std::vector<CsgMeshInput>& meshes);

  // Combines the operands by the operation (kBothCut for every value above
  // 3) and appends the result pieces, grouped by material in ascending
  // material order. Consumes operand A: every Apply follows a SetA. kCutAway
  // leaves operand B as it is, so one B serves any number of rounds; the
  // other operations cut B in place and drop from it what they drop.
  //
  // Segments that graze the other surface are decided by a few jittered
  // segments drawn from a generator of this call's own, seeded the same way
  // every time: equal inputs give equal results, and the program's shared
  // random sequence is not touched.
  void Apply(std::vector<CsgMeshPiece>& output, unsigned operation);

  size_t TriangleCountA() const;
  size_t TriangleCountB() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Appends the triangles as welded pieces of at most 64,000 vertices and
// 64,000 triangles with 16-bit indices. The triangles are three vertices
// each, in order.
void AppendWeldedPieces(const std::vector<Vertex>& triangleVertices, int material,
                        std::vector<CsgMeshPiece>& output);
