#pragma once
// What the leader labels of the plan share: the label (CadLabel) and the
// plant label (CadPlantLabel) both run a leader line from an arrow at the
// first entered point to a framed box around their last point.
//
//  - The leader: the points' curve flattened, near-straight points dropped
//    (within 0.05 inch of the chord of their neighbours), never fewer than
//    two points (a single point is repeated).
//  - The arrow: its tip on the leader's first point, turned to run back
//    along the leader towards the first point that lies more than 0.75 of
//    the arrow size along it (the last point when none does). A closed
//    arrow cuts the line, so the line ends at the arrow's back.
//  - The frame: a plan rectangle, rounded rectangle or circle (through the
//    rectangle's corners) around the box, turned about the box's centre;
//    the leader stops where it first meets it, also when it is not drawn.
//  - Drawing: the leader with the line style, the arrow in the style's
//    colour, the frame's fill at its transparency and its outline; every
//    colour's alpha comes from the opacity.
//  - Keys: the arrow by its name, the font by its family name, the line
//    style in its text form.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/plan/planprops.h"
#include "objects/plan/planrender.h"

class Object;
class Polyline;
class PropRecordList;
struct PropRecord;
class RenderContext;
class Shape;
struct PickContext;

namespace leaderlabel {

// The outline kinds of the frame ("None,Rectangle,Rounded Rectangle,Circle").
enum Outline : int { kOutlineNone = 0, kOutlineRect = 1, kOutlineRounded = 2, kOutlineCircle = 3 };

// The outline list of the panels.
inline constexpr const char* kOutlineItems = "Outline,None,Rectangle,Rounded Rectangle,Circle";

// Leader points closer than this to the chord of their neighbours go.
inline constexpr float kLeaderTolerance = 0.05f;
// The arrow turns towards the first leader point this far along (in arrow
// sizes).
inline constexpr float kArrowReach = 0.75f;
// The rounded frame's corner radius, of its smaller side.
inline constexpr float kRoundedCorner = 0.15f;
// Pick tolerances: the leader within 8 pixels, the bounds over the whole
// height range.
inline constexpr float kPickPixelsSquared = 64.0f;
inline constexpr float kPickHeight = 3600.0f;
// Degrees and radians, as the labels have always turned their text.
inline constexpr float kRadiansPerDegree = 0.017453292f;
inline constexpr float kDegreesPerRadian = 57.295776f;
// Text of this many pixels or fewer is not drawn.
inline constexpr float kMinTextPixels = 2.0f;

// Flattens the shape (at its own heights) and returns its leader: at least
// two points when the shape has any, empty when it has none.
std::vector<Point3> BuildLeader(Shape& shape);

// The arrow's placement: scaling by the arrow size in x and z, the turn
// that makes arrow-space +x run from the first point along the leader, and
// the move to the first point. The identity for an empty leader.
Matrix4 ArrowMatrix(const std::vector<Point3>& leader, float arrowSize);

// The closed frame loop around the plan rectangle (heights 0): four corners
// for None and Rectangle, a rounded rectangle, or the circle through the
// rectangle's corners; turned about `centre` by `turn` (radians, as
// Matrix4::RotationY).
std::vector<Point3> FrameLoop(int outline, const BoundingBox& rect, const Point3& centre,
                              float turn);

// The arrow of the index placed by the matrix: its points are added to the
// bounds, and a closed arrow cuts the displayed leader at its outline (the
// leader comes back reversed). Nothing for an arrow without points.
void PlaceArrow(int arrowIndex, const Matrix4& matrix, std::vector<Point3>& displayed,
                BoundingBox& bounds);

// The colour with its alpha replaced by opacity x 255.
uint32_t WithOpacity(uint32_t colour, float opacity);

// Draws the displayed leader with the style and the arrow in the style's
// colour, both at the opacity.
void DrawLeaderAndArrow(RenderContext& context, PlanRenderer& renderer,
                        const std::vector<Point3>& displayed, const PlanLineStyle& style,
                        int arrowIndex, const Matrix4& arrowMatrix, float opacity);
// The frame's fill in the colour at opacity x (1 - transparency / 100),
// nothing when fully transparent; at the elevation (kPlanNoElevation:
// where it lies).
void DrawFrameFill(RenderContext& context, PlanRenderer& renderer,
                   const std::vector<Point3>& loop, uint32_t colour, float transparency,
                   float opacity, float elevation);
// The frame's outline: a solid line of the style's width and colour at the
// opacity.
void DrawFrameOutline(RenderContext& context, PlanRenderer& renderer,
                      const std::vector<Point3>& loop, const PlanLineStyle& style, float opacity,
                      float elevation);

// The selected label's frame: its screen rectangle widened by two pixels.
// False in sub-object mode, where the label's points and handles show
// instead (the caller draws them).
bool DrawSelectionFrame(Object& label, RenderContext& context);

// The label pick of the plan and top-down views, along the ray: nothing
// outside the bounds taken over the whole height range; a selected label
// is hit by its screen rectangle; otherwise the leader within 8 pixels,
// then the ground point inside the frame loop or the extra area (an area
// hit, part -1).
void HitTest(Object& label, PickContext& context, const BoundingBox& bounds,
             const Polyline& leaderOutline, const std::vector<Point3>& frameLoop,
             const Polyline* extraArea);

// The arrow's index of a stored name (0, "None", when unknown or without
// the arrow list); the name of an index (empty when out of range).
int ArrowIndexOf(const QString& name);
QString ArrowNameOf(int index);
// The label of the arrow-style list record: "Arrow style," and the arrow
// list's items.
QString ArrowListLabel();

// ---- Property records both labels show.

using planprops::Group;

// The ids of the leader's records in a label's list.
struct LeaderRecordIds {
  int arrow;
  int arrowSize;
  int lineStyle;
  int editPoints;
  int curveType;
};
// The leader's records, in panel order: the arrow list, the arrow size,
// the line style, the edit-points toggle and the curve type.
void AddLeaderRecords(PropRecordList& list, const LeaderRecordIds& ids, int arrow,
                      float arrowSize, const PlanLineStyle& style, int curveType);
// The "Fill Style" group with the frame's fill colour and transparency.
void AddFillRecords(PropRecordList& list, const QString& className, int groupId, int colourId,
                    int transparencyId, uint32_t colour, float transparency);
// The arrow list is read after the class lists are built at start-up: the
// record of a class list takes the list's items again when they changed.
void RefreshArrowRecord(PropRecordList& list, int arrowId);

// A stored number that is not finite becomes the fallback.
float Finite(float value, float fallback);

// Value parsing of the property texts.
float ParseNumber(const QString& text, float current);
int ParseInteger(const QString& text);
uint32_t ParseColour(const QString& text);

}  // namespace leaderlabel
