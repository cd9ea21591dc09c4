/*
 * Turns a clicked centre line into a band of constant width and builds a path or a path grader
 * from it. BandTool carries the common route: the preview and the final object both ask
 * GetBandWidth for the width and both go through BuildBandOutline, so what is drawn while clicking
 * follows the same geometry as what is built. BuildObject then hands the band and the centre line
 * to the derived tool's BuildBandObject. The two derived tools differ in their row, their option
 * list and the class they create.
 */
#include "tools/addbandtools.h"

#include <cmath>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/paving/gardenpath.h"
#include "objects/terrain/pathgrader.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPickTerrain = 0x10000;

PropRecordList& PathList() { return Path::ClassPropList(); }
PropRecordList& PathGraderList() { return PathGrader::ClassPropList(); }

// A path's band lies on the terrain; its panel names its own help topic;
// new points take the options' curve type; two points make a path.
const OutlineToolRow kPathRow = {
    kClassAddPathTool, 1520, 34, kClassPath, &PathList,
    &PathList, kClassPath, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kOwn, &PathList, Region::kPropCurveType, 2,
    OutlineSetup::kOwn, true, false};

// The grader's band lies on the terrain; its panel names its own help
// topic; new points take the options' curve type; two points make a path.
const OutlineToolRow kPathGraderRow = {
    kClassAddPathGraderTool, 1521, 45, kClassPathGrader, &PathGraderList,
    &PathGraderList, kClassPathGrader, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kOwn, &PathGraderList, PathGrader::kPropCurveType, 2,
    OutlineSetup::kOwn, true, false};

}  // namespace

// The curve types travel through the simplification as floats beside the points, so a type stays
// with its point when others are dropped. The outputs are cleared first and hold nothing from an
// earlier call.
void BuildBandOutline(const std::vector<Point3>& centre, const std::vector<int>& centreTypes,
                      float width, std::vector<Point3>& outline, std::vector<int>& outlineTypes) {
  outline.clear();
  outlineTypes.clear();
  // Sized by the points, not by the types: a missing type counts as 0 and surplus types are
  // ignored.
  std::vector<float> values(centre.size(), 0.0f);
  for (size_t i = 0; i < centre.size() && i < centreTypes.size(); ++i) {
    values[i] = static_cast<float>(centreTypes[i]);
  }
  // A width that is infinite or not a number would spread into the outline's coordinates, so it
  // counts as 0.
  const float w = std::isfinite(width) ? width : 0.0f;
  std::vector<float> outlineValues;
  // The width is given once per centre point; here it is the same value throughout, which makes
  // the band constant.
  SimplifyPolylineWithValues(centre, values, outline, outlineValues,
                             std::vector<float>(centre.size(), w));
  outlineTypes.reserve(outlineValues.size());
  // The cast is exact for the small whole numbers put in above, since a float holds them without
  // rounding.
  for (const float value : outlineValues) outlineTypes.push_back(static_cast<int>(value));
}

// ---- BandTool.

BandTool::BandTool(int id, uint32_t serial, const OutlineToolRow& row)
    : OutlineTool(id, serial, row) {}

// When the points make no band, as with a single point, the shape is left as it was passed in.
void BandTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                 const std::vector<int>& curveTypes) {
  std::vector<Point3> outline;
  std::vector<int> types;
  BuildBandOutline(points, curveTypes, GetBandWidth(), outline, types);
  if (outline.empty()) return;
  // The outline is already in scene coordinates, so the identity matrix leaves it in place; the
  // last argument closes the band.
  shape.SetFromPoints(kIdentityMatrix, outline, std::vector<int32_t>(types.begin(), types.end()),
                      true);
  shape.UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
}

// A closed line A, B, C becomes A, B, C, A with the types a, b, c, a before the band is made. Null
// is returned both for a band that encloses nothing and for an object that could not be created.
Object* BandTool::BuildObject(const OutlineSetupPoints& setup) {
  std::vector<Point3> centre = setup.points;
  std::vector<int> centreTypes = setup.curveTypes;
  // Must come before the closing step: it gives each point exactly one type, so that front() has
  // an element to read and the repeated type lands at the same index as the repeated point.
  centreTypes.resize(centre.size(), 0);
  if (setup.closed && !centre.empty()) {
    centre.push_back(centre.front());
    centreTypes.push_back(centreTypes.front());
  }
  std::vector<Point3> outline;
  std::vector<int> outlineTypes;
  BuildBandOutline(centre, centreTypes, GetBandWidth(), outline, outlineTypes);
  // Fewer than three points enclose no area; this also catches the empty outline of a line that is
  // too short.
  if (outline.size() < 3) return nullptr;
  return BuildBandObject(outline, outlineTypes, centre, centreTypes);
}

// ---- Paths.

AddPathTool::AddPathTool(int id, uint32_t serial) : BandTool(id, serial, kPathRow) {}

// Read from the list on each call, so a width changed between two clicks shows in the next
// preview.
float AddPathTool::GetBandWidth() {
  return Path::ClassPropList().GetFloat(Path::kPropWidth, 0.0f);
}

// The centre line arrives as BuildObject made it, with a repeated first point if closed but
// without the simplification, which touches only the outline. Its point count therefore has no
// fixed relation to the outline's.
Object* AddPathTool::BuildBandObject(const std::vector<Point3>& outline,
                                     const std::vector<int>& outlineTypes,
                                     const std::vector<Point3>& centre,
                                     const std::vector<int>& centreTypes) {
  auto* path = CreateObjectOf<Path>(kClassPath);
  if (path == nullptr) return nullptr;
  path->InitFromPoints(outline, std::vector<int32_t>(outlineTypes.begin(), outlineTypes.end()),
                       centre, std::vector<int32_t>(centreTypes.begin(), centreTypes.end()),
                       &Path::ClassPropList());
  return path;
}

// ---- Path graders.

AddPathGraderTool::AddPathGraderTool(int id, uint32_t serial)
    : BandTool(id, serial, kPathGraderRow) {}

// The grader reads its own list, so its width is independent of the one set for paths.
float AddPathGraderTool::GetBandWidth() {
  return PathGrader::ClassPropList().GetFloat(PathGrader::kPropWidth, 0.0f);
}

// Outline and centre line each come with their own types, and each pair must keep equal lengths
// and order. The last argument is the grader's class list, the one GetBandWidth read the width
// from.
Object* AddPathGraderTool::BuildBandObject(const std::vector<Point3>& outline,
                                           const std::vector<int>& outlineTypes,
                                           const std::vector<Point3>& centre,
                                           const std::vector<int>& centreTypes) {
  auto* grader = CreateObjectOf<PathGrader>(kClassPathGrader);
  if (grader == nullptr) return nullptr;
  grader->InitFromPoints(outline, std::vector<int32_t>(outlineTypes.begin(), outlineTypes.end()),
                         centre, std::vector<int32_t>(centreTypes.begin(), centreTypes.end()),
                         &PathGrader::ClassPropList());
  return grader;
}

// The creators are statics because the list keeps bare pointers to them after this function
// returns.
void AppendBandToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPathTool path;
  static CreatorAddPathGraderTool pathGrader;
  out.push_back(&path);
  out.push_back(&pathGrader);
}
