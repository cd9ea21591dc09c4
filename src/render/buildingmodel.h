#pragma once
// The house shell generator: turns a building's footprint and sizes into
// the meshes of its model. One wall quad per footprint edge, mitred corner
// trims, the underside of the floor, and either a flat roof or a pitched
// roof whose planes come from a straight skeleton with one slope per edge
// (the roof pitch for sloped planes, a near-vertical plane for gable ends).
// Pitched roofs get an overhang along eaves and rakes, a slab thickness, a
// soffit, fascia bands and gable walls.
//
// The whole part tree of the model is replaced on every call: an unnamed
// root with the children "Walls" and "Roof". Units are inches, y is up,
// angles given in degrees. A footprint that cannot be built is reported in
// the program's log only; the model keeps what could be built.

#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/buildings/buildingbody.h"

class MeshBuilder;
class Model;
class Object;
class Shape;
class Texture;

// The part material ids the meshes carry (RenderMaterial::RenderClass). The
// wall and roof ids are the ones the house binds its own materials to.
inline constexpr int kBuildingTrimPart = 0;
inline constexpr int kBuildingWallPart = BuildingBodyMaker::kWallPart;
inline constexpr int kBuildingRoofPart = BuildingBodyMaker::kRoofPart;
inline constexpr int kBuildingFlatRoofPart = 12;

// The slope of a gable end's plane: 89.5 degrees in radians.
inline constexpr float kGableSlope = 1.5620697f;
// A roof pitch (degrees) below this builds a flat roof.
inline constexpr float kFlatRoofPitch = 0.017453292f;

// One roof plane, one per footprint edge in edge order.
struct RoofFace {
  // The face polygon; points 0 and 1 are the footprint edge's start and end.
  std::vector<Point3> points;
  // Per point: for a sloped face the gable id of the gable face bordering
  // the face's edge that starts at the point (a rake), else 0; a gable face
  // holds its own id in every entry.
  std::vector<int> rakeGable;
  // The unit normal of the polygon.
  Point3 normal;
  // Per point: how far the point moves per inch of overhang (zero on gable
  // faces).
  std::vector<Point3> overhangOffset;
  Matrix4 textureMatrix;
  // 0 for a sloped face, else 1, 2, 3 ... over the gable faces in edge order.
  int gableId = 0;
};

// Builds the model of a building. `building` (may be null) owns the wall and
// roof materials, which it re-binds at draw time by their part ids; the
// textures may be null (plain white). The roof pitch is in degrees; the
// trim colour is ARGB. A wall height not above 0.00001 builds no walls (a
// roof standing on the base height) unless the roof is flat, when the walls
// are at least 1 inch high. A trim width not above 0.00001 builds no corner
// trims. Afterwards the outline is evaluated again at the base height.
// False when the footprint (fewer than 3 usable corners) or the roof could
// not be built.
bool BuildBuildingModel(Object* building, Model& model, Shape& outline, float roofPitch,
                        Texture* roofTexture, Texture* wallTexture, uint32_t trimColor,
                        float wallHeight, float elevation, float roofOverhang, float roofThickness,
                        float trimWidth, float baseHeight);

// The steps of the build, each adding to one builder.

// The footprint of the outline's first curve in world space: y set to 0,
// x and z rounded to whole inches (halves away from zero), points within
// 2 inches of the line through their neighbours dropped, facing up; and
// the slope (radians) of the edge that starts at each point: the pitch, or
// the gable slope where the point's roof type (parameter 0) is above 0. When
// every edge is a gable the first one is sloped. False when fewer than 3
// points remain.
bool PrepareBuildingFootprint(const Shape& outline, float roofPitch, std::vector<Point3>& footprint,
                              std::vector<float>& slopes);

// One quad per footprint edge from `base` up by `height`, each textured from
// its own corner.
void BuildBuildingWalls(MeshBuilder& builder, float base, float height,
                        const std::vector<Point3>& footprint);
// A mitred trim board of the width on both walls of every convex corner
// that turns by 20 to 150 degrees.
void BuildCornerTrims(MeshBuilder& builder, float base, float width, float height,
                      const std::vector<Point3>& footprint);
// The underside of the floor at `base`, facing down.
void BuildBuildingFloor(MeshBuilder& builder, float base, const std::vector<Point3>& footprint);
// The flat roof at the wall top, facing up.
void BuildFlatRoof(MeshBuilder& builder, float wallTop, const std::vector<Point3>& footprint);

// The roof planes of a facing-up footprint with a slope per edge, heights
// above the footprint, with their rakes and overhang offsets. False (logged)
// when the skeleton has no solution or a face cannot be read.
bool SolveRoofFaces(const std::vector<Point3>& footprint, const std::vector<float>& slopes,
                    std::vector<RoofFace>& faces);
// Moves every face point by its overhang offset times the overhang.
void ApplyRoofOverhang(std::vector<RoofFace>& faces, float overhang);
// Sloped faces into the roof builder; gable faces, raised to the wall top,
// into the wall builder when it is given (walls are built).
void AddRoofFaces(const std::vector<RoofFace>& faces, float wallTop, MeshBuilder& roofBuilder,
                  MeshBuilder* wallBuilder);
// Soffits under the sloped faces and fascia bands along their eaves and
// rakes, in the model's frame: the faces' heights raised by roofTop (the
// top of the roof slab), the soffit a thickness below.
void BuildRoofTrim(MeshBuilder& builder, const std::vector<RoofFace>& faces, float thickness,
                   float roofTop);
