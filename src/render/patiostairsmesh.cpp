/*
 * Turns a curve into a flight of descending steps. BuildPatioStairsMesh checks the request,
 * orients the curve, works out the drop and the step count, and passes the result on as a Flight.
 * BuildPatioSteps then walks down from the patio edge: the curve offset by one run becomes the
 * starting curve of the next step, so the loop depends on its order. Two mesh builders gather the
 * faces during the walk and are put into the model's parts at the end, while the plan lines go
 * straight to the caller's list.
 */
#include "render/patiostairsmesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/control.h"
#include "geometry/angles.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

namespace {

// Texture coordinates: one repeat every 36 inches.
constexpr float kStairTile = 1.0f / 36.0f;
// Treads are an inch thick and reach an inch over the riser below.
constexpr float kTreadThickness = 1.0f;
constexpr float kNosing = 1.0f;
// Curves are flattened to segments of at most this length.
constexpr float kFlattenLength = 36.0f;
// The texture of each tread is shifted from the one above it.
constexpr float kTreadShiftU = 1.3f;
constexpr float kTreadShiftV = 1.8f;
// The ground probe reaches this many rises down and runs out.
constexpr float kProbeReach = 600.0f;
// The probe's segment starts this far along its own direction, so that it does not begin on the
// curve point itself.
constexpr float kProbeStart = 4.0f;

const Color4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::vector<Point3> Flattened(const Curve& curve) {
  std::vector<Point3> out;
  curve.Flatten(out, false, nullptr, kFlattenLength, 0, 0, kFarValue, kFarValue);
  return out;
}

void SetHeight(std::vector<Point3>& points, float y) {
  for (Point3& p : points) p.y = y;
}

std::vector<Point3> AtHeight(std::vector<Point3> points, float y) {
  SetHeight(points, y);
  return points;
}

// Moves the end points of an open line one inch further along their end
// segments.
void ExtendEnds(std::vector<Point3>& line) {
  if (line.size() < 2) return;
  // Both ends move outwards along their own segment: a line from x 0 to x 10 becomes -1 to 11. An
  // end that coincides with its neighbour has no direction and stays where it is.
  auto push = [](Point3& end, const Point3& neighbour) {
    Point3 d = end - neighbour;
    if (d.Normalize() > kSmallLength) end = end + d * kNosing;
  };
  push(line.front(), line[1]);
  push(line.back(), line[line.size() - 2]);
}

// One step's outline: the front edge (the curve), the back edge (the curve
// offset towards the descent by `depth`) and, when asked, the tread between
// them, all at `height`.
struct StepOutline {
  std::vector<Point3> front;
  std::vector<Point3> back;
  std::vector<Point3> tread;
  Curve offset;
};

// Fills `out` for one step. The offset is kept as a curve as well as a flattened line, so the
// caller can offset it again for the next step without building on flattened points.
void BuildStepOutline(const Curve& curve, bool flip, float depth, float height, bool extend,
                      bool wantTread, StepOutline& out) {
  out.front = Flattened(curve);
  out.offset = curve;
  out.offset.Offset(flip ? -depth : depth);
  out.back = Flattened(out.offset);
  out.tread.clear();

  if (!curve.closed) {
    if (extend) {
      ExtendEnds(out.front);
      ExtendEnds(out.back);
      RemovePolylineSpikes(out.front, nullptr);
      RemovePolylineSpikes(out.back, nullptr);
    }
    if (wantTread) {
      // Front edge forwards, then back edge backwards, gives one loop around the tread. Just this
      // loop is turned when it faces down; front and back keep the curve's direction, which the
      // plan outline relies on to pair their ends.
      out.tread = out.front;
      out.tread.insert(out.tread.end(), out.back.rbegin(), out.back.rend());
      if (!IsPolygonFacingUp(out.tread)) std::reverse(out.tread.begin(), out.tread.end());
    }
  } else if (wantTread) {
    // The ring between the two curves: the outer one facing up, the inner
    // one facing down, bridged into one outline.
    Shape ring;
    ring.SetMultiCurve(true);
    // Without flip the offset curve lies outside the original one; with flip the steps go inwards
    // and the original curve is the outer one.
    auto first = std::make_unique<Curve>(flip ? curve : out.offset);
    auto second = std::make_unique<Curve>(flip ? out.offset : curve);
    first->SetOrientation(kFacingUp);
    second->SetOrientation(kFacingDown);
    ring.curves.push_back(std::move(first));
    ring.curves.push_back(std::move(second));
    ring.UpdateOutline(0, 0.0f, kFlattenLength, false, kFarValue);
    out.tread = ring.outline.points;
  }
  SetHeight(out.front, height);
  SetHeight(out.back, height);
  SetHeight(out.tread, height);
}

// The plan centre of the curve's points and tangent handles, at height 0.
Point3 PlanCentre(const Curve& curve) {
  // Handles count too, so the box can be larger than the curve. That does no harm, since the
  // centre serves as the origin of the tread texture and not as geometry.
  BoundingBox box;
  for (const CurvePoint& p : curve.points) {
    for (const Point3& q : {p.position, p.inHandle, p.outHandle}) box.Extend(q);
  }
  Point3 centre = box.Center();
  centre.y = 0.0f;
  return centre;
}

// The measures of one flight. Once filled in, `riser` is the evenly shared height and not the
// requested maximum, so top - count * riser equals bottom apart from rounding.
struct Flight {
  bool flip = false;
  bool closed = false;
  int count = 1;
  float riser = 6.0f;
  float run = 12.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

void BuildPatioSteps(MeshBuilder& horiz, MeshBuilder& vert, const Curve& start,
                     const Flight& flight, std::vector<Polyline>& stepLines) {
  Matrix4 texture;
  // Maps plan positions to texture coordinates: the flight's centre goes to the origin, the ground
  // plane is turned into the texture plane, and inches become repeats.
  texture.SetIdentity();
  const Point3 centre = PlanCentre(start);
  texture.AddTranslation(centre * -1.0f);
  texture.RotateX(-kHalfPi);
  texture.Scale(kStairTile, kStairTile, 1.0f);

  Curve curve = start;
  std::vector<Point3> firstFront;
  std::vector<Point3> lastBack;
  std::vector<Point3> left;
  std::vector<Point3> right;
  const Point3 up(0.0f, 1.0f, 0.0f);
  const Point3 down(0.0f, -1.0f, 0.0f);

  for (int i = 0; i < flight.count; ++i) {
    const float d = flight.top - static_cast<float>(i) * flight.riser;
    const bool last = i == flight.count - 1;
    // The matrix is carried from step to step, so the shifts add up: the first three treads are
    // moved by 0, 1.3 and 3.9 in u.
    texture.AddTranslationXYZ(kTreadShiftU * static_cast<float>(i),
                              kTreadShiftV * static_cast<float>(i), 0.0f);

    StepOutline tread;
    // The tread is a nosing deeper than the run. With a run of 12 it reaches 13 inches out, one
    // past the riser face built below.
    BuildStepOutline(curve, flight.flip, flight.run + kNosing, d, true, true, tread);
    if (i == 0) firstFront = tread.front;
    if (last) lastBack = tread.back;

    // The back edge of an open flight's last step is left out here because the outline added at
    // the end contains it. Three open steps give two edges and one outline; three closed steps
    // give three rings and the first front edge.
    if (flight.closed || !last) {
      // Simplified on a copy, so the plan line has fewer points while the mesh keeps the full
      // edge.
      std::vector<Point3> line = tread.back;
      SimplifyPolyline(line, flight.closed, nullptr, 0.05f, kFarValue, nullptr);
      Polyline polyline;
      polyline.SetPoints(line, flight.closed, nullptr);
      stepLines.push_back(std::move(polyline));
    }

    if (tread.tread.size() >= 3) {
      horiz.AddPolygon(&tread.tread, 1, up, texture);
      const std::vector<Point3> lowered = AtHeight(tread.tread, d - kTreadThickness);
      BuildBandBetweenPolylines(vert, lowered, tread.tread, kStairTile, true, true, nullptr, false,
                                0.0f, false);
      // Reversed order turns the polygon over, to agree with the downward normal.
      const std::vector<Point3> underside(lowered.rbegin(), lowered.rend());
      horiz.AddPolygon(&underside, 1, down, texture);
    }

    StepOutline riser;
    // The riser starts under the slab and has neither nosing nor widened ends.
    BuildStepOutline(curve, flight.flip, flight.run, d - kTreadThickness, false, false, riser);
    // The next step starts from the riser's offset, not the tread's. Taking the tread's would add
    // the nosing to each step, putting three steps of 12 at 39 inches instead of 36.
    curve = riser.offset;

    // The first step also closes the flight below the patio edge, with a wall down to the bottom.
    // It faces away from the risers, so its two lines are passed in the opposite order to theirs
    // for the same flip.
    if (i == 0) {
      const std::vector<Point3> foot = AtHeight(riser.front, flight.bottom);
      if (flight.flip) {
        BuildBandBetweenPolylines(vert, foot, riser.front, kStairTile, flight.closed, true, nullptr,
                                  false, 0.0f, false);
      } else {
        BuildBandBetweenPolylines(vert, riser.front, foot, kStairTile, flight.closed, true, nullptr,
                                  false, 0.0f, false);
      }
    }
    // The riser ends at the top of the next tread, or at the flight's bottom on the last step.
    // With a riser of 6 the face is 5 inches high, the slab filling the other inch.
    const std::vector<Point3> foot = AtHeight(riser.back, d - flight.riser);
    if (flight.flip) {
      BuildBandBetweenPolylines(vert, riser.back, foot, kStairTile, flight.closed, true, nullptr,
                                false, 0.0f, false);
    } else {
      BuildBandBetweenPolylines(vert, foot, riser.back, kStairTile, flight.closed, true, nullptr,
                                false, 0.0f, false);
    }

    // Traces the stepped profile at both ends of an open flight. Two steps of 6 from height 0 give
    // six points at heights -12, -1, -1, -7, -7 and -12; the first and last lie on the base line.
    if (!flight.closed && !riser.front.empty() && !riser.back.empty()) {
      if (i == 0) {
        left.push_back(Point3(riser.front.front().x, flight.bottom, riser.front.front().z));
        right.push_back(Point3(riser.front.back().x, flight.bottom, riser.front.back().z));
      }
      left.push_back(riser.front.front());
      left.push_back(riser.back.front());
      right.push_back(riser.front.back());
      right.push_back(riser.back.back());
      if (last) {
        left.push_back(Point3(riser.back.front().x, flight.bottom, riser.back.front().z));
        right.push_back(Point3(riser.back.back().x, flight.bottom, riser.back.back().z));
      }
    }
  }

  if (flight.closed) {
    if (!firstFront.empty()) {
      Polyline polyline;
      polyline.SetPoints(firstFront, true, nullptr);
      stepLines.push_back(std::move(polyline));
    }
    return;
  }

  // Both profiles were collected in the same direction, so exactly one must be reversed for the
  // two faces to look away from each other: the left one without flip, the right one with it,
  // where the left is turned twice.
  std::reverse(left.begin(), left.end());
  if (flight.flip) {
    std::reverse(left.begin(), left.end());
    std::reverse(right.begin(), right.end());
  }
  for (const std::vector<Point3>* side : {&left, &right}) {
    if (side->size() < 3) continue;
    Point3 normal;
    PolygonNormalOf(normal, *side);
    Matrix4 sideTexture;
    // The first and last points are the two bottom corners, so the texture runs along the base of
    // the side.
    MakeDirectionalTextureMatrix(sideTexture, side->front(), side->back(), normal, kStairTile);
    horiz.AddPolygon(side, 1, normal, sideTexture);
  }
  std::vector<Point3> plan = firstFront;
  plan.insert(plan.end(), lastBack.rbegin(), lastBack.rend());
  if (plan.size() >= 3) {
    Polyline polyline;
    polyline.SetPoints(plan, true, nullptr);
    stepLines.push_back(std::move(polyline));
  }
}

}  // namespace

int PatioStairsStepCount(float totalRise, float rise, float* riser) {
  // Rounds up, with a hundredth of an inch to spare so that a rounding error adds no step. With a
  // rise of 6, a total of 18 gives 3 steps, and a total of 20 gives 4 with a riser of 5. `rise`
  // must be above 0; `riser` may be null.
  int count = static_cast<int>(std::floor((totalRise - 0.01f) / rise)) + 1;
  // A drop of (almost) nothing is one step of that height, not a riser of
  // zero divided by zero steps.
  count = std::max(count, 1);
  if (riser) *riser = totalRise / static_cast<float>(count);
  return count;
}

float MeasurePatioStairsDrop(const Curve& curve, float rise, float run, bool flip,
                             const StairsGroundProbe* probe) {
  std::vector<Point3> points;
  curve.GetPositions(points);
  // Reversing the points turns their normals to the other side, the one a flipped flight descends
  // to.
  if (flip) std::reverse(points.begin(), points.end());
  if (points.empty()) return kMinPatioStairsDrop;
  std::vector<Point3> normals;
  ComputePolylineNormals(points, nullptr, normals, nullptr, nullptr, curve.closed);

  float drop = -kFarValue;
  // The segment has the pitch of the stairs, so it meets the ground about where the flight would.
  // A rise of 6 and a run of 12 reach 3600 down and 7200 out.
  const Point3 reach(0.0f, -kProbeReach * rise, kProbeReach * run);
  for (size_t i = 0; i < points.size() && i < normals.size() && probe; ++i) {
    const Point3 ray = TransformNormal(reach, Matrix4::RotationY(AngleInGroundPlanePlus90(normals[i])));
    Point3 along = ray;
    along.Normalize();
    Point3 hit;
    if (probe->Pick(points[i] + along * kProbeStart, points[i] + ray, hit)) {
      // The deepest hit decides, so drops of 10 and 25 measure as 25. Without a probe or a hit the
      // value stays far below zero and the minimum is returned.
      drop = std::max(drop, points[i].y - hit.y);
    }
  }
  return drop > kMinPatioStairsDrop ? drop : kMinPatioStairsDrop;
}

int BuildPatioStairsMesh(Model& model, const Control* owner, const PatioStairsRequest& request,
                         std::vector<Polyline>& stepLines) {
  Part* root = new Part(QString(), &model);
  // The new root and the cleared line list come before the checks, so a refused request leaves
  // nothing of the previous flight behind.
  model.SetRootPart(root);
  stepLines.clear();
  Part* horizPart = new Part(QStringLiteral("Horiz"), &model);
  Part* vertPart = new Part(QStringLiteral("Vert"), &model);
  root->AddChild(horizPart);
  root->AddChild(vertPart);
  vertPart->SetFlag(Part::kUnpickableInPlan, true);

  if (!request.shape || request.shape->curves.empty() || !request.shape->curves[0]) return 0;
  Curve curve = *request.shape->curves[0];
  if (curve.Count() < 2) return 0;
  curve.Transform(request.shape->xform);
  // Done after the transform, because a mirroring one would turn the curve round and with it the
  // side that flip refers to.
  curve.SetOrientation(kFacingUp);

  Flight flight;
  flight.closed = curve.closed;
  // Open and closed curves read the switch in opposite senses: unswitched, a closed flight spreads
  // outwards with flip off, while an open one has flip on.
  flight.flip = curve.closed ? request.sideSwitch : !request.sideSwitch;
  float total = request.autoTotalRise
                    ? MeasurePatioStairsDrop(curve, request.rise, request.run, flight.flip,
                                             request.probe)
                    : request.totalRise;
  // Written as "not above 0" so that a NaN is refused too. The step limit also keeps the later
  // conversion to int in range: with a rise of 6, a total above 6000 is turned down.
  if (!(request.rise > 0.0f) || !std::isfinite(request.rise) || !std::isfinite(request.run) ||
      !std::isfinite(total) || !std::isfinite(request.baseHeight) ||
      total / request.rise > static_cast<float>(kMaxPatioStairsSteps)) {
    AppLog("Patio stairs: cannot build with a rise of %g and a total rise of %g",
           static_cast<double>(request.rise), static_cast<double>(total));
    return 0;
  }
  flight.count = PatioStairsStepCount(total, request.rise, &flight.riser);
  flight.run = request.run;
  flight.top = request.baseHeight;
  flight.bottom = request.baseHeight - total;

  MeshBuilder horiz(true);
  MeshBuilder vert(true);
  BuildPatioSteps(horiz, vert, curve, flight, stepLines);

  RenderMaterial material(kWhite, request.texture, 0, 0, 0, false);
  material.SetOwner(ControlRef(owner));
  vertPart->AddBuiltMesh(vert, material, true);
  horizPart->AddBuiltMesh(horiz, material, true);
  return flight.count;
}
