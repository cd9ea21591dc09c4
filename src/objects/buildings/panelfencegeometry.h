#pragma once
// The layout of a panel fence: where its panels stand along the fence line
// and how each piece of the fitted panel model is placed.
//
// The fence line is cut open where gates stand (InsertGateGaps), walked in
// panel-wide steps (SplitIntoPanelSpans), and every step that is not a gate
// opening gets one panel standing on the highest ground along the step
// (LayoutPanelFence). Each panel shows the posts that its joints need: at a
// joint of two panels only the higher panel's post is drawn, beside a gate
// opening both posts are drawn and reach at least the panel height above
// the opening's ground. The last panel of a straight run is cut to the
// remaining length and its end post moved back to the cut.
//
// Everything here is plain geometry: the meshes of the panel model are
// copied and placed by the rendering layer (PlanPanelPiece says how), and
// the ground is asked through the registered SurfaceHeightSource in the
// paving mode (the ground and what is paved on it).

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

class MeshBuilder;

// A gate set into the fence: the outline point at which its segment
// starts, the fraction along that segment of its centre, and its width.
struct PanelGateOpening {
  int32_t pointId = 0;
  float position = 0.0f;
  float width = 0.0f;
};

// One step of the walk along the fence line. start and end carry the
// ground height at their places; base is the highest ground along the step.
struct PanelSpan {
  Point3 start;
  Point3 end;
  float base = 0.0f;
  bool gap = false;
};

// One panel to place: its start at the height it stands on, the lower of
// the ground heights at its two ends, its heading, which posts it shows and
// how tall they are, and its length along the line.
struct PanelPlacement {
  Point3 start;
  float lowGround = 0.0f;
  float angle = 0.0f;
  bool startPost = false;
  float startPostHeight = 0.0f;
  bool endPost = false;
  float endPostHeight = 0.0f;
  float length = 0.0f;
};

// The whole walk: the spans, the panels, the points and top heights of the
// pick shape, and the plan length of the panels.
struct PanelFenceLayout {
  std::vector<PanelSpan> spans;
  std::vector<PanelPlacement> panels;
  std::vector<Point3> pickPoints;
  std::vector<float> pickHeights;
  float planLength = 0.0f;
  bool closed = false;
};

// Steps shorter than this before a line point get no panel of their own.
inline constexpr float kPanelMinimumStep = 2.0f;

namespace panelfence {

// The ground (paving mode) under p's plan position.
float GroundAt(const Point3& p);
// The highest ground along the plan line from start to end, sampled every
// inch from the start; the end contributes its own height.
float MaxGroundAlong(const Point3& start, const Point3& end);

}  // namespace panelfence

// Cuts the opening of every gate out of the line. pointIds names the line
// points (the outline's point ids, one per point). A gate whose point id is
// not on the line cuts nothing. Each opening is the gate's width plus one
// post width, centred on its position along the segment, clamped to the
// segment. The gap flags get one byte per point of the new line: a set
// flag means the segment from that point to the next is an opening.
void InsertGateGaps(const std::vector<PanelGateOpening>& gates, std::vector<Point3>& line,
                    const std::vector<int32_t>& pointIds, std::vector<uint8_t>& gaps,
                    float postWidth);

// Walks the line in steps of the panel width: full steps, then a shorter
// one ending at the next point; an opening is one step; a leftover of 2
// inches or less before a point gets no step and the walk goes on towards
// the following point. The closed walk also runs from the last point back
// to the first.
std::vector<PanelSpan> SplitIntoPanelSpans(const std::vector<Point3>& line, bool closed,
                                           float width, const std::vector<uint8_t>& gaps);

// The whole layout of a fence line (the first curve's points through the
// outline's transform, with their point ids) for panels of the width and
// height, posts of the post width and the gates given.
PanelFenceLayout LayoutPanelFence(const std::vector<Point3>& line,
                                  const std::vector<int32_t>& pointIds, float width, float height,
                                  float postWidth, const std::vector<PanelGateOpening>& gates);

// ---- Fitting the panel model.

// What the rendering layer measures of a panel model (transforms baked):
// its box, and, when it has a start post "post_a", the post's box and the
// box of the post's slice half an inch thick at its middle height (invalid
// when the slice holds nothing).
struct PanelMeasure {
  BoundingBox bounds;
  bool hasStartPost = false;
  BoundingBox startPost;
  BoundingBox postSlice;
};

// The panel model fitted to a width and height (0: the model's own).
struct PanelFit {
  float nativeWidth = 1.0f;
  float nativeHeight = 1.0f;
  float postWidth = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // Centres the model on x and z, stands it on y = 0, scales it to the
  // width and height and moves its start post onto x = 0.
  Matrix4 root;
};

PanelFit FitPanelModel(const PanelMeasure& measure, float width, float height);

// The two clip planes (keep a x + b y + c z + d >= 0, as a, b, c, d) of the
// slice at the middle height of a post's box.
void PostSlicePlanes(const BoundingBox& post, float planes[2][4]);

// ---- Placing the pieces of one panel.

// What a part of the panel model is, by its name (case-insensitive).
enum class PanelPieceRole { kInfill, kStartPost, kEndPost };
PanelPieceRole PanelPieceRoleOf(const QString& partName);

// How one mesh of the panel model is copied into a panel: clipped first (in
// the panel's own frame, keeping x <= clipX), then its vertices transformed
// by the matrix, raised, and, for a post, every vertex below footTop + 2
// lowered by drop so that the post's foot reaches the low ground.
struct PanelPiecePlacement {
  Matrix4 matrix;
  bool clip = false;
  float clipX = 0.0f;
  float raise = 0.0f;
  bool stretch = false;
  float footTop = 0.0f;
  float drop = 0.0f;
};

// False when the piece is not drawn in this panel (a hidden post).
bool PlanPanelPiece(PanelPieceRole role, const PanelPlacement& panel, float width, float height,
                    PanelPiecePlacement& out);
// The raise and the foot stretch of a placement on vertices already
// transformed by its matrix.
void ApplyPieceHeights(const PanelPiecePlacement& placement, std::vector<Vertex>& vertices);

// ---- The pick shape.

// For every pair of consecutive pick points a vertical quad from the point
// up to its height (both windings) and a strip 24 inches wide along the top.
void BuildPanelFencePickMesh(MeshBuilder& builder, const std::vector<Point3>& points,
                             const std::vector<float>& heights);

// ---- Gates.

// A gate's placement on the segment from p0 to p1 (heights ignored): the
// gate of width w (model width nw) centred at the fraction `position` of
// the segment, kept 2 inches plus half its width from both ends (the
// fraction is corrected in place), scaled to the panel height, standing on
// the highest ground under its two edges and centre plus the elevation.
Matrix4 PanelGateMatrix(const Point3& p0, const Point3& p1, float& position, float w, float nw,
                        float heightScale, float elevation);
