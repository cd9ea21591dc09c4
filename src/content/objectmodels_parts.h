#pragma once
// Shared by the object-model area (objectmodels*.cpp): a small geometry
// sketch that collects flat or smooth triangles in inches (y up), and the
// helpers that turn sketches into model parts and models into file bytes.
//
// Every triangle is stored so that its winding agrees with the normal it is
// given: its face normal (b - a) x (c - a) points the same way as the
// normal asked for, which is the way the renderer and the pick code read a
// front face.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/model.h"

class ContentWriter;
class Part;
class RenderMaterial;

namespace objectmodels {

// A point of a cross-section or outline in its own plane.
struct Flat {
  float a;
  float b;
};

class Sketch {
 public:
  // Every shape added from now on goes through the matrix (positions and
  // normals); identity at first.
  void SetPlacement(const Matrix4& matrix) { placement_ = matrix; }
  const Matrix4& Placement() const { return placement_; }

  // One triangle, wound to face the normal of its corners' average.
  void Triangle(Vertex a, Vertex b, Vertex c);
  // A flat quad facing `normal` with the texture coordinates of its corners.
  void Quad(const Point3 p[4], const Point3& normal, const Flat uv[4]);
  // An axis-aligned box (all six faces), texture tiled every `tile` inches.
  void Box(const Point3& low, const Point3& high, float tile);
  // A prism: the closed outline (x, y; any turning sense, simple polygon)
  // from z0 to z1; caps on both ends when asked. The side faces are one
  // quad per edge, each drawn as the triangles (a0, b0, b1) and (a0, b1, a1)
  // where 0 is the z0 end, so that every side triangle has two corners on
  // one end and one on the other.
  void PrismZ(const std::vector<Flat>& outline, float z0, float z1, float tile, bool caps);
  // A surface of revolution about the y axis: the profile (radius, height)
  // turned once in `sides` steps. Along the profile a point is sharp (its
  // two faces keep their own normals) unless smooth profile is asked; round
  // the axis the normals are smooth. A first or last point on the axis
  // closes the surface there.
  // Faceted: each of the sides is flat (a square post trim turned with 4
  // sides) instead of round.
  void Revolve(const std::vector<Flat>& profile, int sides, float tile, bool smoothProfile,
               bool faceted = false);
  // A flat polygon (simple, any turning sense) in the plane it lies in,
  // facing `normal`, texture from the x/z or x/y positions.
  void Polygon(const std::vector<Point3>& points, const Point3& normal, float tile);
  // A closed grid of rows x columns positions (each row a closed loop,
  // rows from the bottom up) around a round solid: smooth normals from the
  // faces, every face turned away from the middle of all the points; the
  // first and last rows may be one point repeated.
  void ClosedGrid(const std::vector<std::vector<Point3>>& rows, float tile);

  bool Empty() const { return indices_.empty(); }
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }

 private:
  Vertex Placed(const Point3& p, const Point3& n, float u, float v) const;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  Matrix4 placement_;
};

// The unit direction of a point of a sphere's grid: row 0 at the bottom
// pole up to row `rows` at the top one, `columns` points round the vertical
// axis (the first towards +x, turning towards -z).
Point3 SphereDirection(int row, int column, int rows, int columns);

// A flat split face of a rock: in the unit sphere's space a point further
// out than `distance` along `normal` is held on the plane.
struct RockCut {
  Point3 normal;
  float distance;
};

// A rock's closed grid (for Sketch::ClosedGrid): rows + 1 rows from the
// bottom pole up round the vertical axis, `columns` points each; a point is
// its unit direction scaled by scaleOf(direction), held by the cuts and
// stretched by the radii. The lowest `baseShare` of the height is then
// flattened into the base and a tenth of the height above it sunk below
// the ground.
std::vector<std::vector<Point3>> SphereRockGrid(
    int rows, int columns, const Point3& radii, const std::vector<RockCut>& cuts,
    float baseShare, const std::function<float(const Point3& direction)>& scaleOf);

// A material with a data-folder texture ("data\\deck_fence\\wood8.jpg").
RenderMaterial TextureMaterial(const QString& name, const QString& texture);
// A material of one colour (0xAARRGGBB; alpha below 255 draws see-through).
RenderMaterial ColourMaterial(const QString& name, uint32_t argb);
// The white trim of windows and doors, recoloured with the building's trim.
RenderMaterial TrimMaterial();
// See-through glass, drawn with the glass shader.
RenderMaterial GlassMaterial();

// A matrix whose y axis runs from p0 towards p1 (x and z chosen square to
// it), placed at p0: a shape drawn up the y axis is laid along the segment.
Matrix4 AlongSegment(const Point3& p0, const Point3& p1);

// A frame of four boards round an opening from (x0, y0) to (x1, y1), each
// board `width` wide, from z0 to z1.
void SketchFrame(Sketch& sketch, float x0, float y0, float x1, float y1, float width, float z0,
                 float z1);

// A new child part of the parent.
Part* AddPart(Part* parent, const QString& name);
// The sketch as one mesh of the part, with the material; nothing for an
// empty sketch.
void AddSketch(Part* part, const Sketch& sketch, const RenderMaterial& material);

// A model under construction whose root part carries the model's name.
struct NewModel {
  explicit NewModel(const QString& name);
  Part* Root() { return model.RootPart(); }
  // A new part of the root made of the sketch.
  void Add(const char* name, const Sketch& sketch, const RenderMaterial& material);
  Model model;
};

// The model's bytes as a model file that keeps its parts as written (a
// reader never collapses them); empty on failure.
QByteArray ModelFileBytes(Model& model);
// Writes the model at the relative path, or records the failure.
void WriteModel(ContentWriter& out, const QString& relative, Model& model);

// The groups of the area, one per source file.
void GenerateDeckFenceModels(ContentWriter& out);
void GenerateBuildingModels(ContentWriter& out);
void GenerateWindowModels(ContentWriter& out);
void GenerateGarageDoorModels(ContentWriter& out);
void GenerateSiteModels(ContentWriter& out);
void GenerateAccessoryModels(ContentWriter& out);
void GenerateRoadAccessoryModels(ContentWriter& out);
void GenerateLightModels(ContentWriter& out);
void GenerateGardenLightModels(ContentWriter& out);
void GeneratePanelFenceModels(ContentWriter& out);
void GeneratePanelGateModels(ContentWriter& out);
void GenerateFenceGateModels(ContentWriter& out);
void GenerateStyleFiles(ContentWriter& out);
void GeneratePoolAccessoryModels(ContentWriter& out);
void GeneratePoolLightModels(ContentWriter& out);
void GenerateRockColumnPartModels(ContentWriter& out);
void GenerateRockStripModels(ContentWriter& out);
void GenerateFountainModels(ContentWriter& out);
void GenerateWaterfallModels(ContentWriter& out);

}  // namespace objectmodels
