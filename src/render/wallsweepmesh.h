#pragma once
// The meshes of a wall that runs along a path: a cap (coping) profile swept
// along the path, an optional tile band under it, the two side faces down
// to a base level, the end faces of an open wall and the wall's top face
// where no cap is laid. Edgings, retaining walls and pool walls keep one
// each, call Build when their geometry changes and put the three mesh lists
// into their model parts. The two swept edge lines stay here after the
// build, for the owner's outline and plan drawing.
//
// Scene units (inches), y up.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "render/rendermaterial.h"

class Mesh;
class MeshBuilder;
class Object;
class Texture;

struct WallSweepMesh {
  // The render classes (part ids) of the three materials.
  static constexpr int kCapPart = 1;
  static constexpr int kBandPart = 3;
  static constexpr int kWallPart = 10;

  // White materials of the three parts, without owner or texture.
  WallSweepMesh();

  // The sweep's first edge line (on the path side) and its second one (the
  // path offset by the width), point for point.
  std::vector<Point3> lineA;
  std::vector<Point3> lineB;
  // Per point of the lines: the sweep's corner flags and edge kinds (0
  // where no cap is laid).
  std::vector<uint8_t> cornerBytes;
  std::vector<uint8_t> edgeBytes;
  // The sweep kind (0 to 4); 0 is a flat top without a swept profile.
  int profileKind = 2;
  // The profile's width, height and overhang.
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
  // The tile band's height, which is also its texture's size when the
  // texture is scaled.
  float bandHeight = 0.0f;
  // The band texture's u and v per inch.
  float textureScale = 1.0f / 36.0f;
  RenderMaterial capMaterial;
  RenderMaterial bandMaterial;
  RenderMaterial wallMaterial;
  bool addBand = true;
  // The y of the wall's bottom.
  float baseLevel = 0.0f;
  bool closed = false;
  // The band texture repeats once per band height (otherwise its tile is
  // 36 inches).
  bool scaledTexture = true;

  // Builds the three mesh lists (appending to them). A path of fewer than
  // two points builds nothing and leaves the record as it was. The owner
  // supplies the materials' device inputs; a null texture is plain white.
  // edgeBytesIn: per-point edge kinds for the sweep (1 where the cap is
  // laid on the segment that starts at the point); cornerFlags: per-point
  // corner flags for the sweep. A kind above 4 sweeps nothing and leaves
  // the lines empty. outline, when given, receives the
  // footprint between the two lines as closed contours.
  void Build(Object* owner, Texture* capTexture, float width, Texture* bandTexture,
             float bandHeight, Texture* wallTexture, std::vector<Mesh*>& capOut,
             std::vector<Mesh*>& bandOut, std::vector<Mesh*>& wallOut, bool addBand,
             int profileKind, const std::vector<Point3>& path,
             const std::vector<uint8_t>& edgeBytesIn, float height, float depth,
             std::vector<std::vector<Point3>>* outline, float baseLevel, bool closed,
             bool updating, const std::vector<uint8_t>& cornerFlags, bool scaledTexture);

  // The wall's top: for kind 0 the flat strip between the lines, for the
  // other kinds the segments without a cap at the cap's underside.
  void AddTopFace(MeshBuilder& builder) const;
  // The two side faces down to the base level and, on an open path, the
  // two end faces.
  void AddSideFaces(MeshBuilder& builder) const;
  // The tile band under the cap on both sides (and across the ends of an
  // open path), appended to `meshes` in the band material.
  void BuildTileBand(std::vector<Mesh*>& meshes) const;
};
