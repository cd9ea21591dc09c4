#pragma once
// The band add tools: the user clicks a centre line and the new object's
// outline is a band of constant width around it. While drawing, the tool
// shows the band rather than the centre line, with a marker at every
// centre point.
//
// BandTool holds what the members share: the band's width and curve type
// come from the member's default list; BuildBand turns a centre line into
// the band outline (the left side forward, the right side back, sharp at
// both ends, corner offsets capped at 32 half widths). Closing the line on
// its first point makes a ring: the first point is appended again. A
// member answers the width and builds its object from the band and the
// centre line.

#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/addshapetools.h"

class PathGrader;

// The band outline of a centre line and its curve types: every point offset
// sideways by half the width along the mitred perpendicular. The centre
// line is simplified first (tolerance 0.1, curve types kept in step); the
// outline's first and last points on each side are Line points. Empty for
// fewer than two distinct points.
void BuildBandOutline(const std::vector<Point3>& centre, const std::vector<int>& centreTypes,
                      float width, std::vector<Point3>& outline, std::vector<int>& outlineTypes);

class BandTool : public OutlineTool {
 public:
  BandTool(int id, uint32_t serial, const OutlineToolRow& row);

  // The member's current band width (its default list's width option).
  virtual float GetBandWidth() = 0;
  // Builds the member's object from the band and its centre line.
  virtual Object* BuildBandObject(const std::vector<Point3>& outline,
                                  const std::vector<int>& outlineTypes,
                                  const std::vector<Point3>& centre,
                                  const std::vector<int>& centreTypes) = 0;

  // The band around the centre line (the cursor included), draped on the
  // ground, closed.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // A closed line repeats its first point at its end, so that the band
  // goes all the way round; then the band and the member's object.
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// A garden path along the drawn centre line: "Width" of the path's options
// makes the band, the region's "Curve type" the new points' type; the path
// keeps the centre line as its material direction.
class AddPathTool : public BandTool {
 public:
  static constexpr int kClassId = kClassAddPathTool;
  AddPathTool(int id, uint32_t serial);
  float GetBandWidth() override;
  Object* BuildBandObject(const std::vector<Point3>& outline, const std::vector<int>& outlineTypes,
                          const std::vector<Point3>& centre,
                          const std::vector<int>& centreTypes) override;
};

class CreatorAddPathTool final : public ClassCreator<AddPathTool> {};

// A path grader along the drawn centre line; "Width" and "Curve type" of
// the grader's options make the band, and its "Height" every centre
// point's height.
class AddPathGraderTool : public BandTool {
 public:
  static constexpr int kClassId = kClassAddPathGraderTool;
  AddPathGraderTool(int id, uint32_t serial);
  float GetBandWidth() override;
  Object* BuildBandObject(const std::vector<Point3>& outline, const std::vector<int>& outlineTypes,
                          const std::vector<Point3>& centre,
                          const std::vector<int>& centreTypes) override;
};

class CreatorAddPathGraderTool final : public ClassCreator<AddPathGraderTool> {};

void AppendBandToolCreators(std::vector<ControlCreator*>& out);
