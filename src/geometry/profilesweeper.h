#pragma once
// The profile sweeper: turns a plan path into a band of constant width that
// carries one cross-section (geometry/sweepprofile.h) along the path. Pool
// copings, deck-stair parts, edging and wall tops, accent and border strips
// are all made with it.
//
// The path is the band's front line; the sweeper offsets it sideways by the
// width to get the back line, lays the cross-section between the two lines
// segment by segment, squares or butts the ends of runs at corners, returns
// the nose around the open ends of runs (end caps, sweepcaps.cpp) and maps
// textures in tiles of 36 inches. Only the segments whose flag is 1 are
// swept, so one path can carry several separate runs.
//
// The sweeper works on plain values: it fills two welding mesh builders,
// the main one and the nose one (which only sweep kind 4 uses, for its
// second material). render/sweepmesh.h turns them into meshes with the
// materials. A sweeper serves one sweep: construct, Sweep, optionally read
// the border outline, destroy.

#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "geometry/sweepprofile.h"

// What the sweep reads of the main material's texture.
struct SweepTextureFit {
  // Above 1.01 the texture is fitted across the profile.
  float scale = 1.0f;
  // Its real-world size in inches.
  float realWidth = 36.0f;
  float realHeight = 36.0f;
  // Its picture width in pixels (the end caps keep half a texel off the
  // middle of the picture).
  int32_t imageWidth = 256;
};

struct ProfileSweepOptions {
  // Band width, profile height and front overhang, in inches.
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
  bool closed = false;
  // Sweep kind 0 to 4: 0 prepares the lines only; 1 eased edge; 2 and 3
  // bullnose (3 with plan-mapped textures); 4 flattened bullnose with the
  // nose in the second material.
  uint32_t kind = 2;
  // +1 or -1: the back line lies at side x width from the path.
  float side = 1.0f;
  // The two-sided (or flattened) variant of the kind.
  bool variant = false;
  // The top of the profile lies 0.1 above this (at it with exactHeight).
  float heightOffset = 0.0f;
  // The profile is exactly `height` high (otherwise 0.1 higher).
  bool exactHeight = false;
  // Square the ends of runs at corners.
  bool squareRunEnds = false;
  // A quarter-round profile whatever the kind.
  bool quarterRound = false;
  // On one turn direction, move the front corner instead of the back one
  // when squaring.
  bool moveFrontCorner = false;
  SweepTextureFit texture;
};

class ProfileSweeper {
 public:
  // The texture tile: lengths along the path and the profile / 36.
  static constexpr float kTileScale = 0.027777778f;
  // Length of the piece that restarts the texture at marked corners.
  static constexpr float kFillerLength = 0.08f;

  ProfileSweeper();
  ProfileSweeper(const ProfileSweeper&) = delete;
  ProfileSweeper& operator=(const ProfileSweeper&) = delete;

  // Sweeps the path. segmentFlags: one byte per point, 1 when the segment
  // from the point to the next is swept. cornerFlags: one byte per point, 0
  // an ordinary corner, non-zero a sharp one, 2 or more a butt corner:
  // one run covers the corner and the other stops square at its side (3
  // lets the run that arrives cover it, other values the run that leaves).
  // Missing bytes count as 0. Fewer than two points or a kind above 4 make
  // nothing (not even the lines); kind 0 prepares the lines only.
  void Sweep(const std::vector<Point3>& path, const std::vector<uint8_t>& segmentFlags,
             const std::vector<uint8_t>& cornerFlags, const ProfileSweepOptions& options);

  // The profile code for a kind: 0 for kind 0; 1 (2 with the variant) for
  // kind 1; 3 (4) for kinds 2 and 3; 7 (8) for kind 4. quarterRound gives 5
  // and a height below 0.01 gives 6 whatever else is asked.
  static int ProfileCodeFor(uint32_t kind, bool variant, bool quarterRound, float height);

  // After a sweep: the outline of the ground the band leaves free, the
  // points with a flag each (1 where the point lies on the band's edge).
  void GetBorderOutline(std::vector<Point3>& outline, std::vector<Point3>& points,
                        std::vector<uint8_t>& pointFlags) const;

  MeshBuilder& MainBuilder() { return main_; }
  MeshBuilder& NoseBuilder() { return nose_; }
  const MeshBuilder& MainBuilder() const { return main_; }
  const MeshBuilder& NoseBuilder() const { return nose_; }

  // The prepared lines (after simplification, offsetting and, for side < 0,
  // reversal) and the per-point lists in step with them.
  const std::vector<Point3>& Front() const { return front_; }
  const std::vector<Point3>& Back() const { return back_; }
  const std::vector<Point3>& BackCopy() const { return backCopy_; }
  const std::vector<uint8_t>& SegmentFlags() const { return segmentFlags_; }
  const std::vector<uint8_t>& CornerFlags() const { return cornerFlags_; }
  const std::vector<uint8_t>& JoinMarks() const { return joinMarks_; }
  const SweepProfile& Profile() const { return profile_; }
  bool FitTexture() const { return fitTexture_; }
  float ProfileTextureScale() const { return profileTextureScale_; }
  const Matrix4& PlanarTexture() const { return planarTexture_; }
  uint32_t Kind() const { return kind_; }

 private:
  // A placed cross-section: the frame that takes profile coordinates to the
  // scene and the local band width there.
  struct Frame {
    Matrix4 matrix;
    float width = 0.0f;
  };
  // What EmitSegment is asked to do.
  struct Emission {
    Frame start;
    Frame end;
    float u0 = 0.0f;
    float u1 = 0.0f;
    bool capStart = false;
    bool capEnd = false;
    // False for the short filler pieces: u is not recomputed per vertex.
    bool perVertexU = true;
  };

  void PreparePath(const std::vector<Point3>& path, const std::vector<uint8_t>& segmentFlags,
                   const std::vector<uint8_t>& cornerFlags);
  void BuildMeshes();
  float SweepSegment(size_t i, size_t j, float u, bool startOfRun, bool endOfRun);
  float EmitSegment(size_t i, size_t j, const Matrix4& normalFrame, const Point3& along,
                    const Emission& emission);
  bool SquareCorner(size_t i, size_t j, bool atStart);
  bool ButtCorner(size_t i, size_t j, bool atStart, bool& runEnd);
  // The corner c with its neighbour outside the run (o) and the other end
  // of the segment (e): n, r and the turn s, when the corner is flat and
  // both legs have length.
  bool CornerGeometry(size_t c, size_t o, size_t e, Point3& n, Point3& r, float& s) const;
  size_t Previous(size_t i) const;
  size_t Next(size_t j) const;
  bool HasPrevious(size_t i) const;
  bool HasNext(size_t j) const;
  uint8_t CornerByte(size_t i) const;
  MeshBuilder& NoseOrMain() { return kind_ == 4 ? nose_ : main_; }

  // sweepcaps.cpp.
  void BuildEndCap(const std::vector<Vertex>& local, const Matrix4& frame, MeshBuilder& builder,
                   const Matrix4& normalFrame, size_t i, size_t j, bool atEnd);
  void AppendOutlinePoint(std::vector<Point3>& points, std::vector<uint8_t>& pointFlags,
                          size_t index, bool inSwept) const;

  std::vector<Point3> front_;
  std::vector<Point3> back_;
  std::vector<uint8_t> cornerFlags_;
  std::vector<uint8_t> segmentFlags_;
  std::vector<Point3> backCopy_;
  // 255 or 1 where corner squaring moved the back corner, else 0.
  std::vector<uint8_t> joinMarks_;
  bool closed_ = false;
  uint32_t kind_ = 2;
  SweepProfile profile_;
  float width_ = 0.0f;
  float height_ = 0.0f;
  float depth_ = 0.0f;
  float fillerLength_ = 0.0f;
  Matrix4 planarTexture_;
  float side_ = 1.0f;
  bool fitTexture_ = true;
  float profileTextureScale_ = 1.0f;
  bool variant_ = true;
  bool squareRunEnds_ = false;
  bool moveFrontCorner_ = false;
  int32_t imageWidth_ = 256;
  MeshBuilder main_{true};
  MeshBuilder nose_{true};
};
