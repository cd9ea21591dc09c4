#pragma once
// The outline add tools: one tool per object type, each drawing the new
// object's outline with the AddShapeTool protocol.
//
// A member is one row of answers (OutlineToolRow: command, cursor, options
// panel, pick mask, preview, curve type of new points, least points and
// the way the points reach the object's set-up) and its own BuildObject,
// which makes and sets up the object. OutlineTool turns the row into the
// AddShapeTool and CreateTool answers and owns the shared creation: check
// the point count, prepare the points as the set-up pattern says, build,
// add as one undoable step, empty the points.
//
// The drag members finish on their own at the second click: the box, the
// plan rectangle and rounded rectangle (the two clicks are opposite corners
// of a rectangle along the x and z axes; Shift makes it a square) and the
// plan line.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/addshapetool.h"

class ControlCreator;
class Curve;
class Object;
class PropRecordList;
class RenderContext;
class Shape;
struct BoundingBox;

// How the preview outline follows the surfaces (the drape mode of its
// evaluation); it matches the pick mask.
enum class OutlinePreview : int {
  kTerrain,        // on the terrain
  kPaving,         // on the terrain, patios and pool decking
  kRaised,         // also on decks, stairs and pools
  kFlat,           // every point at height 0
  kSurfaceHeight,  // one height: the raised surface under the first point
  kNone,           // no preview outline (the member draws its own)
  kOwn,            // the member builds its own preview
};

// How the entered points reach the object's set-up.
enum class OutlineSetup : int {
  kClosedOutline = 1,     // always closed
  kOpenOrClosed = 2,      // the closed flag as the user finished
  kLoopByRepetition = 3,  // closing appends the first point again; open polyline
  kOpenOnly = 4,          // never closed
  kFlattened = 5,         // heights set to 0; open or closed
  kOwn = 6,               // the points as entered; the member decides
};

// One of the program's default-property lists (built on first use).
using OutlinePropList = PropRecordList& (*)();

// The answers of one member.
struct OutlineToolRow {
  int toolClassId;
  int commandId;  // the command string; also names the undo step
  int cursor;     // index in the application's cursor table
  int objectClassId;
  // CreateTool::GetDefaultProps.
  OutlinePropList defaults;
  // The options panel: the list it edits, its class and its help topic.
  OutlinePropList panelList;
  int panelClassId;
  int panelHelpTopic;
  uint32_t pickMask;
  OutlinePreview preview;
  // The curve type of a new point: property `curveType` of this list, or,
  // without a list, `curveType` itself.
  OutlinePropList curveTypeList;
  int curveType;
  // The least number of points that makes an object.
  int minPoints;
  OutlineSetup setup;
  // Shift holds the cursor to 45-degree steps.
  bool angleConstraint;
  // The object is made as soon as the last needed point is accepted.
  bool createsAtLastPoint;
};

// The points, curve types and closed flag as a set-up receives them.
struct OutlineSetupPoints {
  std::vector<Point3> points;
  std::vector<int> curveTypes;
  bool closed = false;
};

// The entered points prepared as the set-up pattern says.
OutlineSetupPoints PrepareOutlineSetup(OutlineSetup setup, const std::vector<Point3>& points,
                                       const std::vector<int>& curveTypes, bool closed);

class OutlineTool : public AddShapeTool {
 public:
  OutlineTool(int id, uint32_t serial, const OutlineToolRow& row);

  // ---- Control and Tool.
  int GetClassId() const override { return row_.toolClassId; }
  void SetCursor() override;
  int GetCommandId() override { return row_.commandId; }

  // ---- CreateTool.
  // The list form of the property panel over the row's options list,
  // answering the row's help topic.
  void ShowOptions() override;
  int GetObjectClassId() const override { return row_.objectClassId; }
  PropRecordList* GetDefaultProps() override;

  // ---- AddShapeTool.
  // Returns at once with fewer points than the row needs (the points stay);
  // otherwise BuildObject over the prepared points, then the object is
  // added as one undoable step under the command id and the points are
  // emptied.
  void CreateObject(bool closed) override;
  uint32_t GetShapeFlags() override { return row_.pickMask; }
  // The drag members create at once.
  void OnPointAdded() override;
  // The open outline through the points, evaluated as the row's preview
  // variant says (nothing for kNone and kOwn).
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  bool UsesAngleConstraint() override { return row_.angleConstraint; }
  int GetNewPointCurveType() override;

  // ---- The member's part.
  // A new object of the type set up from the prepared points; null when
  // none could be made (nothing is added, the points stay).
  virtual Object* BuildObject(const OutlineSetupPoints& setup) = 0;

  const OutlineToolRow& GetRow() const { return row_; }

 private:
  const OutlineToolRow& row_;
};

// ---- The plan shape members. Each creates a CadShape set up with its own
// kind's default list; all of them read the curve type of new points from
// the CadShape list.

// A free outline; its points lie at height 0, open or closed.
class AddCadShapeTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddCadShapeTool;
  AddCadShapeTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A curve, open or closed, with the curve types as drawn.
class AddCadCurveTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddCadCurveTool;
  AddCadCurveTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A straight line from two clicks; Shift holds it to 45-degree steps.
class AddCadLineTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddCadLineTool;
  AddCadLineTool(int id, uint32_t serial);
  // Line curve types, whatever the points were drawn with.
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// ---- The rectangle members: the two clicks are opposite corners.

class RectDragTool : public OutlineTool {
 public:
  // The second corner, squared while Shift is held (read now): first +
  // d, d = second - first with height 0 and z = |d.x| with d.z's sign (0
  // within 0.00001), so the x extent is the side.
  static Point3 SquaredCorner(const Point3& first, const Point3& second);
  // The plan bounds of two corners, heights 0.
  static BoundingBox PlanRect(const Point3& first, const Point3& second);
  // The four corners of the plan bounds at height 0: (min x, min z),
  // (min x, max z), (max x, max z), (max x, min z).
  static std::vector<Point3> PlanCorners(const BoundingBox& rect);

  RectDragTool(int id, uint32_t serial, const OutlineToolRow& row);
  // From the first point to the cursor (squared); no marks without points.
  void UpdateRulerMarks() override;

 protected:
  // The plan rectangle of the first two points (the second squared); false
  // with fewer than two.
  static bool RectOf(const std::vector<Point3>& points, BoundingBox& out);
  // The dimensions of the rectangle's depth (side at max x) and width (side
  // at max z) at the height, when automatic dimensions are on.
  static void DrawRectDimensions(RenderContext* context, const BoundingBox& rect, float height);
  static void DrawPointMarker(RenderContext* context, const Point3& point);

  // The solid primitives (box, ramp) stand on the raised surface under the
  // first point. Their preview: the rectangle at that height. Their marks:
  // one marker at the cursor until the first click, then the dimensions.
  static void BuildSurfacePreview(Shape& shape, const std::vector<Point3>& points);
  static void DrawSurfaceRect(RenderContext* context, const std::vector<Point3>& points);
  // The rectangle's centre at that height and its plan size; false with
  // fewer than two points.
  static bool SurfaceRectOf(const std::vector<Point3>& points, Point3& centre, Point3& size);
};

class AddCadRectTool : public RectDragTool {
 public:
  static constexpr int kClassId = kClassAddCadRectTool;
  AddCadRectTool(int id, uint32_t serial);
  // The closed rectangle of Line corners, evaluated at height 0.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // Markers at the first point and the cursor; the dimensions at height 0.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddCadRoundRectTool : public RectDragTool {
 public:
  static constexpr int kClassId = kClassAddCadRoundRectTool;
  AddCadRoundRectTool(int id, uint32_t serial);
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // Markers at every point; the dimensions at height 0.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  void UpdateRulerMarks() override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;

  // The rounded rectangle of the first two points with the "Radius" of
  // the options (capped at half the shorter side); the radius used is
  // remembered. False (radius 0) with fewer than two points.
  bool BuildCurve(const std::vector<Point3>& points, Curve& out);
  // The corner radius of the last construction (0 without two points).
  float GetCornerRadius() const { return radius_; }

 private:
  float radius_ = 0.0f;
};

// The box primitive over a drawn rectangle, on the raised surface under
// the first click.
class AddBoxTool : public RectDragTool {
 public:
  static constexpr int kClassId = kClassAddBoxTool;
  AddBoxTool(int id, uint32_t serial);
  // The rectangle at the surface height under the first point.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // One marker at the cursor until the first click; then the dimensions.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  // Centre at the surface height under the first point, width the x and
  // length the z extent.
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// ---- Ground shaping members.

// A retaining wall along the drawn path, open or closed, its points on the
// terrain; the options set before drawing (heights, width, cap) are the
// new wall's.
class AddRetWallTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddRetWallTool;
  AddRetWallTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A walkthrough camera path along the drawn points, open or closed, drawn
// on the terrain; every point of the new path looks at the middle of the
// path, at the eye height and speed of a new path.
class AddLivewalkCameraTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddLivewalkCameraTool;
  AddLivewalkCameraTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A grader over the drawn outline, always closed, its points on the
// terrain; the options set before drawing are the new grader's.
class AddAreaGraderTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddAreaGraderTool;
  AddAreaGraderTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A ground area over the drawn outline, always closed, its points on the
// terrain; the options set before drawing are the new area's.
class AddRegionTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddRegionTool;
  AddRegionTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A contour line along the drawn points, open or closed, drawn on the
// terrain; the options set before drawing (elevation, terrace, line style)
// are the new line's.
class AddContourTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddContourTool;
  AddContourTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// The lot boundary along the drawn points, open or closed, drawn on the
// terrain. While drawing, the automatic dimensions give each straight
// segment its surveyor's bearing as well as its length.
class AddLotBoundaryTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddLotBoundaryTool;
  AddLotBoundaryTool(int id, uint32_t serial);
  bool DrawsBearings() const override { return true; }
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// ---- Buildings.

// A deck over the drawn outline, always closed, every edge railed; the
// style and elevation set before drawing are the new deck's.
class AddDeckTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddDeckTool;
  AddDeckTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A patio over the drawn outline, always closed, a border on every edge;
// the options set before drawing are the new patio's.
class AddPatioTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPatioTool;
  AddPatioTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// An edging along the drawn path, open or closed, every point at the
// options' height.
class AddEdgingTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddEdgingTool;
  AddEdgingTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A road stripe along the drawn path, open or closed, with the options set
// before drawing.
class AddRoadStripeTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddRoadStripeTool;
  AddRoadStripeTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A guardrail along the drawn line (closing it repeats the first point);
// the options set before drawing are the new guardrail's.
class AddGuardrailTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddGuardrailTool;
  AddGuardrailTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// Patio stairs along the drawn top edge, open or closed; the options set
// before drawing are the new flight's.
class AddPatioStairsTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPatioStairsTool;
  AddPatioStairsTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A house over the drawn outline, always closed, its walls straight and
// every edge sloped; the options set before drawing are the new house's.
class AddBuildingTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddBuildingTool;
  AddBuildingTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// ---- Creators.

class CreatorAddCadShapeTool final : public ClassCreator<AddCadShapeTool> {};
class CreatorAddCadCurveTool final : public ClassCreator<AddCadCurveTool> {};
class CreatorAddCadLineTool final : public ClassCreator<AddCadLineTool> {};
class CreatorAddCadRectTool final : public ClassCreator<AddCadRectTool> {};
class CreatorAddCadRoundRectTool final : public ClassCreator<AddCadRoundRectTool> {};
class CreatorAddBoxTool final : public ClassCreator<AddBoxTool> {};
class CreatorAddRetWallTool final : public ClassCreator<AddRetWallTool> {};
class CreatorAddAreaGraderTool final : public ClassCreator<AddAreaGraderTool> {};
class CreatorAddRegionTool final : public ClassCreator<AddRegionTool> {};
class CreatorAddContourTool final : public ClassCreator<AddContourTool> {};
class CreatorAddLotBoundaryTool final : public ClassCreator<AddLotBoundaryTool> {};
class CreatorAddLivewalkCameraTool final : public ClassCreator<AddLivewalkCameraTool> {};
class CreatorAddDeckTool final : public ClassCreator<AddDeckTool> {};
class CreatorAddPatioTool final : public ClassCreator<AddPatioTool> {};
class CreatorAddEdgingTool final : public ClassCreator<AddEdgingTool> {};
class CreatorAddRoadStripeTool final : public ClassCreator<AddRoadStripeTool> {};
class CreatorAddGuardrailTool final : public ClassCreator<AddGuardrailTool> {};
class CreatorAddPatioStairsTool final : public ClassCreator<AddPatioStairsTool> {};
class CreatorAddBuildingTool final : public ClassCreator<AddBuildingTool> {};

void AppendOutlineToolCreators(std::vector<ControlCreator*>& out);
