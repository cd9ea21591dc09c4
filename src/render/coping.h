#pragma once
// The body of a paved area with a coping along its edges: the coping
// profile swept along each closed outline, the vertical faces under it (the
// coping's own face where no coping is laid, an optional tile band, and the
// wall down to the slab's bottom), the top and bottom surfaces, and the
// area and visible perimeter for the materials list. Patios, pool decking,
// pool seats and pool steps build their bodies with it.
//
// The builder keeps no state between calls. Scene units (inches), y up.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

class Control;
class Mesh;
class PlanOutline;
class Texture;

// The part material ids of the coping's meshes. The surface's id is the
// caller's (patio 27, decking 7, pool seats and steps 4).
inline constexpr int kCopingPartId = 1;
inline constexpr int kCopingTilePartId = 3;

// What one build is asked to make.
struct CopingRequest {
  // The closed outlines, one sweep each, lying at the top level.
  std::vector<std::vector<Point3>> paths;
  // Per path, one byte per point: 1 where the coping is laid along the
  // segment that starts at the point. Missing bytes count as 0.
  std::vector<std::vector<uint8_t>> keepFlags;
  // Per path, one byte per point: the sweep's sharp and butt corners.
  std::vector<std::vector<uint8_t>> cornerFlags;

  // Textures of the surface (also the faces), the coping and the tile band;
  // null is plain white.
  Texture* surfaceTexture = nullptr;
  Texture* copingTexture = nullptr;
  Texture* tileTexture = nullptr;
  // The part id of the surface material.
  int surfacePartId = 0;

  // y of the top surface, and the slab's height below the coping's
  // underside.
  float top = 0.0f;
  float depth = 0.0f;

  // The coping's profile kind 0 to 4 (0: no coping, and no coping height;
  // 3: the coping in the surface material), its width, height and
  // overhang beyond the outline.
  uint32_t copingType = 2;
  float copingLength = 12.0f;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
  // The profile is exactly copingHeight high (otherwise 0.1 higher).
  bool exactHeight = false;
  // The quarter-round edge profile whatever the kind.
  bool fixedProfile = false;

  // A tile band under the coping, tileSize high; with tileScaleRule its
  // texture repeats once per tile size, otherwise once per 36 inches.
  bool addTile = false;
  float tileSize = 6.0f;
  bool tileScaleRule = false;

  // Prisms whose kept side (their default mode) is all that stays of the
  // coping, faces and surfaces; null or empty cuts nothing.
  const std::vector<const PlanOutline*>* cuttingSolids = nullptr;
  // Outlines cut out of the area when the perimeter is measured (pools,
  // for pool decking). Either winding is cut out.
  const std::vector<std::vector<Point3>>* holes = nullptr;
};

// Where the results go; the lists are appended to and owned by the caller.
// A null output is not made. surfaces and faces may be the same list.
struct CopingOutput {
  std::vector<Mesh*>* surfaces = nullptr;
  std::vector<Mesh*>* faces = nullptr;
  std::vector<Mesh*>* coping = nullptr;
  std::vector<Mesh*>* tile = nullptr;
  // Per path, the coping's inner edge line (the outline offset inward by
  // the coping's width).
  std::vector<std::vector<Point3>>* edgeLines = nullptr;
  // The measures: the visible perimeter at the top level (the holes cut
  // out), the area, the outline that was measured, and a flattened copy of
  // the area at the top level for the plan.
  float* perimeter = nullptr;
  float* area = nullptr;
  std::vector<std::vector<Point3>>* outline = nullptr;
  std::vector<Mesh*>* flatCopy = nullptr;
};

// Builds the coping body. owner: the control that supplies the three
// materials' device inputs (null for none). Outlines of fewer than two
// points are left out; the measures start from 0.
void BuildCoping(const Control* owner, const CopingRequest& request, const CopingOutput& output);

// The tile band's texture scale (repeats per inch): 1 / tile size with the
// tile-size rule (a tile size of 0.1 or less counts as 0.1), else 1/36.
float CopingTileTextureScale(float tileSize, bool tileScaleRule);

// The outlines with the holes cut out, traced in the ground plane (the
// region an outline encloses, less its own holes, which run the other way
// round; holes of either winding are cut out). Replaces `out`.
void CutOutlines(const std::vector<std::vector<Point3>>& outlines,
                 const std::vector<std::vector<Point3>>& holes,
                 std::vector<std::vector<Point3>>& out);
