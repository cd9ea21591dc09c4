// The plan boolean: known answers on squares, rectangles, L-shapes and
// holes (areas, group counts, hole orientation), crossings at vertices,
// what result points keep of their operands, refused operands, and the
// areas of random outlines against a reference clipper on the same
// flattened rings.
#include "geometry/polygonboolean.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geometry/matrix4.h"

namespace {

using Plan = std::vector<Point2>;

std::unique_ptr<Curve> Outline(const Plan& plan) {
  auto curve = std::make_unique<Curve>();
  std::vector<Point3> points;
  for (const Point2& p : plan) points.emplace_back(p.x, 0.0f, p.y);
  curve->SetFromPositions(points, nullptr, true, kFacingUp);
  for (CurvePoint& p : curve->points) p.kind = kPointLine;
  curve->UpdateHandles();
  return curve;
}

Plan Rect(float x0, float z0, float x1, float z1) {
  return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

CurveList Operand(const std::vector<Plan>& outlines) {
  CurveList list;
  for (const Plan& plan : outlines) list.push_back(Outline(plan));
  return list;
}

double TotalArea(const std::vector<CurveGroup>& groups) {
  double area = 0.0;
  for (const CurveGroup& group : groups) area += CurveGroupArea(group);
  return area;
}

// The signed plan area of a curve's control points.
double PointsArea(const Curve& curve) {
  Plan plan;
  for (const CurvePoint& p : curve.points) plan.emplace_back(p.position.x, p.position.z);
  return RingArea(plan);
}

const Plan kL = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};

struct KnownCase {
  const char* name;
  std::vector<Plan> first;
  std::vector<Plan> second;
  int operation;
  double area;
  size_t groups;
  // Curves of the group with the most curves (an outline and its holes).
  size_t mostCurves;
};

void PrintTo(const KnownCase& c, std::ostream* out) { *out << c.name; }

class PolygonBooleanKnown : public testing::TestWithParam<KnownCase> {};

TEST_P(PolygonBooleanKnown, AreaGroupsAndHoles) {
  const KnownCase& c = GetParam();
  CurveList first = Operand(c.first);
  CurveList second = Operand(c.second);
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  ASSERT_TRUE(engine.Run(groups, first, second, c.operation, kIdentityMatrix, kIdentityMatrix));
  EXPECT_NEAR(TotalArea(groups), c.area, 1e-3);
  EXPECT_EQ(groups.size(), c.groups);
  size_t most = 0;
  for (const CurveGroup& group : groups) {
    ASSERT_EQ(group.curves.size(), group.rings.size());
    most = std::max(most, group.curves.size());
    // The outer outline and its holes face opposite ways.
    const double outer = PointsArea(*group.curves[0]);
    for (size_t h = 1; h < group.curves.size(); ++h) {
      EXPECT_LT(outer * PointsArea(*group.curves[h]), 0.0) << "hole " << h;
    }
    // Straight outlines stay straight: every result point is a corner.
    for (const auto& curve : group.curves) {
      EXPECT_TRUE(curve->closed);
      for (const CurvePoint& p : curve->points) EXPECT_EQ(p.kind, kPointLine);
    }
  }
  EXPECT_EQ(most, c.mostCurves);
}

const Plan kSquare = Rect(0, 0, 10, 10);
constexpr int kAdd = kBooleanAdd;
constexpr int kSub = kBooleanSubtract;
constexpr int kCut = kBooleanIntersect;

INSTANTIATE_TEST_SUITE_P(
    Table, PolygonBooleanKnown,
    testing::Values(
        KnownCase{"OverlapAdd", {kSquare}, {Rect(5, 5, 15, 15)}, kAdd, 175, 1, 1},
        KnownCase{"OverlapSubtract", {kSquare}, {Rect(5, 5, 15, 15)}, kSub, 75, 1, 1},
        KnownCase{"OverlapIntersect", {kSquare}, {Rect(5, 5, 15, 15)}, kCut, 25, 1, 1},
        KnownCase{"DisjointAdd", {kSquare}, {Rect(20, 0, 30, 10)}, kAdd, 200, 2, 1},
        KnownCase{"DisjointSubtract", {kSquare}, {Rect(20, 0, 30, 10)}, kSub, 100, 1, 1},
        KnownCase{"DisjointIntersect", {kSquare}, {Rect(20, 0, 30, 10)}, kCut, 0, 0, 0},
        KnownCase{"InsideAdd", {kSquare}, {Rect(3, 3, 7, 7)}, kAdd, 100, 1, 1},
        KnownCase{"InsideSubtractMakesHole", {kSquare}, {Rect(3, 3, 7, 7)}, kSub, 84, 1, 2},
        KnownCase{"InsideIntersect", {kSquare}, {Rect(3, 3, 7, 7)}, kCut, 16, 1, 1},
        KnownCase{"FirstInsideSubtract", {Rect(3, 3, 7, 7)}, {kSquare}, kSub, 0, 0, 0},
        KnownCase{"FirstInsideAdd", {Rect(3, 3, 7, 7)}, {kSquare}, kAdd, 100, 1, 1},
        KnownCase{"LAdd", {kL}, {Rect(2, 2, 6, 6)}, kAdd, 68, 1, 1},
        KnownCase{"LSubtract", {kL}, {Rect(2, 2, 6, 6)}, kSub, 52, 1, 1},
        KnownCase{"LIntersect", {kL}, {Rect(2, 2, 6, 6)}, kCut, 12, 1, 1},
        KnownCase{"CutInTwo", {Rect(0, 0, 10, 4)}, {Rect(4, -1, 6, 5)}, kSub, 32, 2, 1},
        KnownCase{"CrossAdd", {Rect(0, 0, 10, 4)}, {Rect(4, -1, 6, 5)}, kAdd, 44, 1, 1},
        KnownCase{"CrossIntersect", {Rect(0, 0, 10, 4)}, {Rect(4, -1, 6, 5)}, kCut, 8, 1, 1},
        KnownCase{"HoledAdd", {kSquare, Rect(3, 3, 7, 7)}, {Rect(5, 4, 15, 6)}, kAdd, 98, 1, 2},
        KnownCase{"HoledSubtract", {kSquare, Rect(3, 3, 7, 7)}, {Rect(5, 4, 15, 6)},
                  kSub, 78, 1, 1},
        KnownCase{"HoledIntersect", {kSquare, Rect(3, 3, 7, 7)}, {Rect(5, 4, 15, 6)},
                  kCut, 6, 1, 1},
        KnownCase{"SquareInHoleAdd", {kSquare, Rect(2, 2, 8, 8)}, {Rect(4, 4, 6, 6)},
                  kAdd, 68, 2, 2},
        KnownCase{"BridgeOverHole", {Rect(4, -2, 6, 12)}, {kSquare, Rect(2, 2, 8, 8)},
                  kAdd, 84, 1, 3}),
    [](const testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

// Outlines that meet exactly at a vertex or along an edge: the search is
// repeated on nudged rings, and the first operand's points come back where
// they were.
TEST(PolygonBoolean, CrossingAtAVertexKeepsTheFirstOperandInPlace) {
  struct Case {
    Plan second;
    int operation;
    double area;
  };
  const Case cases[] = {
      {Rect(10, 10, 20, 20), kBooleanAdd, 200},       // corner on corner
      {Rect(10, 0, 20, 10), kBooleanAdd, 200},        // a shared edge
      {Rect(5, 10, 15, 20), kBooleanAdd, 200},        // a corner on an edge
      {Rect(10, 0, 20, 10), kBooleanSubtract, 100},
  };
  for (const Case& c : cases) {
    CurveList first = Operand({kSquare});
    CurveList second = Operand({c.second});
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    ASSERT_TRUE(engine.Run(groups, first, second, c.operation, kIdentityMatrix, kIdentityMatrix));
    EXPECT_GT(engine.Attempts(), 1);
    EXPECT_NEAR(TotalArea(groups), c.area, 0.5);
    // The first operand's far corner is in the result, unmoved.
    bool found = false;
    for (const CurveGroup& group : groups) {
      for (const auto& curve : group.curves) {
        for (const CurvePoint& p : curve->points) {
          if (p.position.x == 0.0f && p.position.z == 0.0f) found = true;
        }
      }
    }
    EXPECT_TRUE(found) << c.second[0].x << "," << c.second[0].y;
  }
}

// Every result point that comes from an operand keeps that operand's
// parameters; result ids start above every operand id.
TEST(PolygonBoolean, ResultPointsKeepTheirOperandsParametersAndGetFreshIds) {
  CurveList first = Operand({kSquare});
  CurveList second = Operand({Rect(5, 5, 15, 15)});
  for (CurvePoint& p : first[0]->points) p.params[3] = 5.0f;
  for (CurvePoint& p : second[0]->points) {
    p.params[3] = 7.0f;
    p.params[6] = 1.0f;
  }
  second[0]->RenumberFrom(4000);
  for (int operation : {kBooleanAdd, kBooleanSubtract, kBooleanIntersect}) {
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    ASSERT_TRUE(engine.Run(groups, first, second, operation, kIdentityMatrix, kIdentityMatrix));
    ASSERT_EQ(groups.size(), 1u);
    int fromFirst = 0;
    int fromSecond = 0;
    for (const CurvePoint& p : groups[0].curves[0]->points) {
      EXPECT_GT(p.id, 4003);
      for (const auto* operand : {&first, &second}) {
        for (const CurvePoint& q : (*operand)[0]->points) {
          if (q.position != p.position) continue;
          EXPECT_EQ(p.params[3], q.params[3]);
          EXPECT_EQ(p.params[6], q.params[6]);
          (operand == &first ? fromFirst : fromSecond)++;
        }
      }
    }
    // Add keeps three corners of each; subtract three of the first and the
    // second's corner inside it; intersect one of each.
    EXPECT_EQ(fromFirst, operation == kBooleanIntersect ? 1 : 3) << operation;
    EXPECT_EQ(fromSecond, operation == kBooleanAdd ? 3 : 1) << operation;
  }
}

// The operands' matrices place them in one frame; the caller's curves are
// never changed.
TEST(PolygonBoolean, OperandsAreTransformedCopies) {
  CurveList first = Operand({kSquare});
  CurveList second = Operand({kSquare});
  const Curve before = *second[0];
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  ASSERT_TRUE(engine.Run(groups, first, second, kBooleanAdd, kIdentityMatrix,
                         Matrix4::Translation(5.0f, 0.0f, 5.0f)));
  EXPECT_NEAR(TotalArea(groups), 175.0, 1e-3);
  ASSERT_EQ(second[0]->Count(), before.Count());
  for (int i = 0; i < before.Count(); ++i) {
    const size_t k = static_cast<size_t>(i);
    EXPECT_EQ(second[0]->points[k].position, before.points[k].position);
  }
}

// An operand of almost no width (or height) against long edges of the
// other: the crossings on both of its sides are found, however far the long
// edges reach past it. Both operands have enough points for the crossing
// search to file the edges in cells.
TEST(PolygonBoolean, SliverOperandCrossesLongEdgesOnBothSides) {
  // A ring through the corners with `steps` points along the edges that
  // start at the corners listed in `split`.
  auto ring = [](const Plan& corners, std::vector<int> split, int steps) {
    Plan plan;
    for (size_t k = 0; k < corners.size(); ++k) {
      const Point2 from = corners[k];
      const Point2 to = corners[(k + 1) % corners.size()];
      const bool many = std::find(split.begin(), split.end(), static_cast<int>(k)) != split.end();
      const int n = many ? steps : 1;
      for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        plan.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      }
    }
    return plan;
  };
  struct Case {
    const char* name;
    Plan square;
    Plan sliver;
  };
  const float w = 1e-6f;
  // The square's long edges cross the sliver; its split sides lie outside it.
  const Case cases[] = {
      {"thin across x", ring(Rect(-1000, -1000, 1000, 1000), {1, 3}, 60),
       ring(Rect(0, -2000, w, 2000), {1, 3}, 60)},
      {"thin across z", ring(Rect(-1000, -1000, 1000, 1000), {0, 2}, 60),
       ring(Rect(-2000, 0, 2000, w), {0, 2}, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurveList first = Operand({c.square});
    CurveList second = Operand({c.sliver});
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    ASSERT_TRUE(
        engine.Run(groups, first, second, kBooleanSubtract, kIdentityMatrix, kIdentityMatrix));
    // The sliver cuts the square in two halves.
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_NEAR(TotalArea(groups), 4e6, 50.0);  // float plan points
  }
}

TEST(PolygonBoolean, OperandsThatCrossMoreOftenThanTheLimitAreRefused) {
  // Two combs of ten 5-wide teeth, one along z and one along x: each tooth
  // crosses each tooth of the other four times, 400 crossings in all, and
  // the intersection is the 100 squares where the teeth overlap.
  constexpr int kTeeth = 10;
  Plan alongZ = {{0, -10}, {100, -10}, {100, 0}};
  for (int k = kTeeth - 1; k >= 0; --k) {
    const float x = 10.0f * static_cast<float>(k);
    alongZ.insert(alongZ.end(), {{x + 7, 0}, {x + 7, 100}, {x + 2, 100}, {x + 2, 0}});
  }
  alongZ.push_back({0, 0});
  Plan alongX;
  // Mirrored onto x and moved one unit left, so that the combs share no
  // corner (a shared corner would be a degenerate crossing, searched again
  // nudged, not the refusal this is about).
  for (auto it = alongZ.rbegin(); it != alongZ.rend(); ++it) alongX.push_back({it->y - 1, it->x});
  CurveList first = Operand({alongZ});
  CurveList second = Operand({alongX});
  const struct {
    size_t limit;
    bool done;
  } cases[] = {{PolygonBoolean::kDefaultMaxCrossings, true}, {400, true}, {399, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    engine.SetMaxCrossings(c.limit);
    EXPECT_EQ(engine.Run(groups, first, second, kBooleanIntersect, kIdentityMatrix,
                         kIdentityMatrix),
              c.done);
    if (c.done) {
      EXPECT_EQ(groups.size(), 100u);
      EXPECT_NEAR(TotalArea(groups), 2500.0, 1e-3);
    } else {
      // Refused at once, with nothing appended and no nudged search.
      EXPECT_TRUE(groups.empty());
      EXPECT_EQ(engine.Attempts(), 1);
    }
  }
}

TEST(PolygonBoolean, RefusesEmptyOpenAndOnePointOperands) {
  CurveList square = Operand({kSquare});
  CurveList empty;
  CurveList open = Operand({Rect(5, 5, 15, 15)});
  open[0]->closed = false;
  CurveList single = Operand({Rect(5, 5, 15, 15)});
  single[0]->points.resize(1);
  CurveList withNull;
  withNull.push_back(nullptr);
  // Coordinates that are not finite, in a position or in a handle, where
  // the ring crosses the square.
  CurveList notANumber = Operand({Rect(5, 5, 15, 15)});
  notANumber[0]->points[2].position.x = std::nanf("");
  CurveList infinite = Operand({Rect(5, 5, 15, 15)});
  infinite[0]->points[1].position.z = INFINITY;
  CurveList infiniteHandle = Operand({Rect(5, 5, 15, 15)});
  infiniteHandle[0]->points[0].outHandle.x = -INFINITY;
  infiniteHandle[0]->points[0].kind = kPointBezierCorner;
  for (const CurveList* bad :
       {&empty, &open, &single, &withNull, &notANumber, &infinite, &infiniteHandle}) {
    for (bool badFirst : {true, false}) {
      std::vector<CurveGroup> groups;
      PolygonBoolean engine;
      EXPECT_FALSE(engine.Run(groups, badFirst ? *bad : square, badFirst ? square : *bad,
                              kBooleanAdd, kIdentityMatrix, kIdentityMatrix));
      EXPECT_TRUE(groups.empty());
    }
  }
  // Finite operands that a transform carries past the float range.
  for (bool badFirst : {true, false}) {
    const Matrix4 huge = Matrix4::Scaling(1e38f, 1.0f, 1e38f);
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    EXPECT_FALSE(engine.Run(groups, square, square, kBooleanSubtract,
                            badFirst ? huge : kIdentityMatrix, badFirst ? kIdentityMatrix : huge));
    EXPECT_TRUE(groups.empty());
  }
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  EXPECT_FALSE(engine.Run(groups, square, square, 3, kIdentityMatrix, kIdentityMatrix));
}

// The identity transform is taken without a product; the outcome must be
// what the product gives. A matrix that holds a negative zero where the
// identity holds a zero gives the same products, but is not the identity
// bit for bit, so it takes the product. Not finite values that the
// product spreads into x or z refuse the run; a Line point's handles are
// replaced by its position, so theirs do not; negative zeros come out as
// zeros.
TEST(PolygonBoolean, IdentityTransformGivesWhatItsProductGives) {
  Matrix4 productIdentity;
  productIdentity.m[1] = -0.0f;
  productIdentity.m[4] = -0.0f;
  struct Case {
    const char* name;
    int point;
    Point3 CurvePoint::*field;
    Point3 value;
    int32_t kind;
    bool accepted;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {"height not finite", 1, &CurvePoint::position, {5, inf, 5}, kPointLine, false},
      {"Line handle not finite", 1, &CurvePoint::inHandle, {inf, inf, inf}, kPointLine, true},
      {"Bezier handle height not finite", 1, &CurvePoint::outHandle, {15, -inf, 5},
       kPointBezierCorner, false},
      {"negative zeros", 3, &CurvePoint::position, {-0.0f, -0.0f, 15}, kPointLine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurveList square = Operand({kSquare});
    CurveList other = Operand({Rect(0, 0, 15, 15)});
    CurvePoint& p = other[0]->points[static_cast<size_t>(c.point)];
    p.kind = c.kind;
    if (c.field != &CurvePoint::position) p.position = p.inHandle = p.outHandle = Point3(15, 0, 0);
    p.*c.field = c.value;
    for (int operation = 0; operation < 3; ++operation) {
      std::vector<CurveGroup> plain;
      std::vector<CurveGroup> product;
      PolygonBoolean engine;
      const bool a = engine.Run(plain, square, other, operation, kIdentityMatrix, kIdentityMatrix);
      const bool b =
          engine.Run(product, square, other, operation, kIdentityMatrix, productIdentity);
      EXPECT_EQ(a, c.accepted);
      ASSERT_EQ(a, b);
      ASSERT_EQ(plain.size(), product.size());
      for (size_t g = 0; g < plain.size(); ++g) {
        ASSERT_EQ(plain[g].curves.size(), product[g].curves.size());
        for (size_t k = 0; k < plain[g].curves.size(); ++k) {
          const std::vector<CurvePoint>& l = plain[g].curves[k]->points;
          const std::vector<CurvePoint>& r = product[g].curves[k]->points;
          ASSERT_EQ(l.size(), r.size());
          EXPECT_EQ(0, std::memcmp(l.data(), r.data(), l.size() * sizeof(CurvePoint)));
        }
      }
    }
  }
}

// Curved outlines keep their Bezier segments: a circle-like outline cut by
// a square keeps curved segments on the arc that remains.
TEST(PolygonBoolean, CurvedSegmentsSurvive) {
  auto circle = std::make_unique<Curve>();
  std::vector<Point3> points;
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 0.785398f;
    points.emplace_back(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a));
  }
  circle->SetFromPositions(points, nullptr, true, kFacingUp);
  CurveList first;
  first.push_back(std::move(circle));
  CurveList second = Operand({Rect(0, 0, 20, 20)});
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  ASSERT_TRUE(
      engine.Run(groups, first, second, kBooleanSubtract, kIdentityMatrix, kIdentityMatrix));
  ASSERT_EQ(groups.size(), 1u);
  int curved = 0;
  for (const CurvePoint& p : groups[0].curves[0]->points) {
    if (p.outHandle != p.position) ++curved;
  }
  EXPECT_GE(curved, 5);
  // Three quarters of a (nearly) round disc of radius 10.
  EXPECT_NEAR(TotalArea(groups), 0.75 * 3.14159 * 100.0, 3.0);
}

// A notch cut across one curved segment of a round outline splits that
// segment twice; the pieces left must run along the outline's own curve,
// with their handles shortened to the pieces. The closing segment (from
// the last point back to the first) is cut too: its pieces end at the
// first point.
TEST(PolygonBoolean, PiecesOfACurvedSegmentCutTwiceStayOnTheCurve) {
  struct Notch {
    const char* name;
    float angle;  // the notch's direction from the centre, in radians
  };
  const Notch kNotches[] = {{"closing segment", -0.2f}, {"middle segment", 2.55f}};
  for (const Notch& notch : kNotches) {
    SCOPED_TRACE(notch.name);
    auto circle = std::make_unique<Curve>();
    std::vector<Point3> points;
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * 0.785398f;
      points.emplace_back(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a));
    }
    circle->SetFromPositions(points, nullptr, true, kFacingUp);
    Plan outline;
    PolygonBoolean::FlattenRing(*circle, outline);
    CurveList first;
    first.push_back(std::move(circle));
    // A bar 2 wide from inside the circle to well past it.
    const Point2 along(std::cos(notch.angle), std::sin(notch.angle));
    const Point2 across(-along.y, along.x);
    CurveList second = Operand({{along * 5.0f - across, along * 20.0f - across,
                                 along * 20.0f + across, along * 5.0f + across}});
    std::vector<CurveGroup> groups;
    PolygonBoolean engine;
    ASSERT_TRUE(
        engine.Run(groups, first, second, kBooleanSubtract, kIdentityMatrix, kIdentityMatrix));
    ASSERT_EQ(groups.size(), 1u);
    // The distance from a point to the circle's flattened outline.
    auto offOutline = [&](const Point3& q) {
      double nearest = 1e30;
      for (size_t i = 0; i < outline.size(); ++i) {
        const Point2& a = outline[i];
        const Point2& b = outline[(i + 1) % outline.size()];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(((q.x - a.x) * dx + (q.z - a.y) * dy) /
                                        std::max(dx * dx + dy * dy, 1e-12),
                                    0.0, 1.0);
        nearest = std::min(nearest, std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.z));
      }
      return nearest;
    };
    const Curve& result = *groups[0].curves[0];
    int checked = 0;
    for (int i = 0; i < result.Count(); ++i) {
      const CurvePoint& p0 = result.points[static_cast<size_t>(i)];
      const CurvePoint& p1 = result.points[static_cast<size_t>((i + 1) % result.Count())];
      const bool curved = p0.outHandle != p0.position || p1.inHandle != p1.position;
      if (!curved || offOutline(p0.position) > 0.01 || offOutline(p1.position) > 0.01) continue;
      for (float t : {0.25f, 0.5f, 0.75f}) {
        const float u = 1.0f - t;
        const Point3 q = p0.position * (u * u * u) + p0.outHandle * (3.0f * u * u * t) +
                         p1.inHandle * (3.0f * u * t * t) + p1.position * (t * t * t);
        EXPECT_LT(offOutline(q), 0.01) << "segment " << i << " at " << t;
      }
      ++checked;
    }
    // Every curved segment of the circle but the cut one, and its two
    // pieces.
    EXPECT_EQ(checked, 9);
  }
}

// ---- Against the reference clipper.

constexpr double kScale = 1048576.0;

ClipperLib::Paths ToPaths(const CurveList& curves) {
  ClipperLib::Paths paths;
  for (const auto& curve : curves) {
    Plan ring;
    PolygonBoolean::FlattenRing(*curve, ring);
    ClipperLib::Path path;
    for (const Point2& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
    }
    paths.push_back(path);
  }
  return paths;
}

double ReferenceArea(const CurveList& first, const CurveList& second, int operation) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ToPaths(first), ClipperLib::ptSubject, true);
  clipper.AddPaths(ToPaths(second), ClipperLib::ptClip, true);
  const ClipperLib::ClipType type = operation == kBooleanAdd        ? ClipperLib::ctUnion
                                    : operation == kBooleanSubtract ? ClipperLib::ctDifference
                                                                    : ClipperLib::ctIntersection;
  ClipperLib::Paths solution;
  clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0.0;
  for (const ClipperLib::Path& path : solution) area += ClipperLib::Area(path);
  return area / (kScale * kScale);
}

// A random star-shaped outline around the centre.
Plan RandomStar(std::mt19937& random, float cx, float cz, float radius, int count) {
  std::uniform_real_distribution<float> r(0.3f * radius, radius);
  Plan plan;
  for (int i = 0; i < count; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const float d = r(random);
    plan.emplace_back(cx + d * std::cos(a), cz + d * std::sin(a));
  }
  return plan;
}

TEST(PolygonBoolean, RandomOutlinesMatchTheReferenceClipper) {
  std::mt19937 random(27);
  std::uniform_real_distribution<float> offset(-15.0f, 15.0f);
  std::uniform_int_distribution<int> count(3, 30);
  int compared = 0;
  for (int trial = 0; trial < 300; ++trial) {
    CurveList first = Operand({RandomStar(random, 0.0f, 0.0f, 20.0f, count(random))});
    CurveList second =
        Operand({RandomStar(random, offset(random), offset(random), 20.0f, count(random))});
    // Every few trials a curved outline (sampled rings) and a holed one.
    if (trial % 5 == 0) {
      for (CurvePoint& p : second[0]->points) p.kind = kPointSpline;
      second[0]->UpdateHandles();
    }
    if (trial % 7 == 0) first.push_back(Outline(RandomStar(random, 0.0f, 0.0f, 5.0f, 6)));
    for (int operation : {kBooleanAdd, kBooleanSubtract, kBooleanIntersect}) {
      std::vector<CurveGroup> groups;
      PolygonBoolean engine;
      ASSERT_TRUE(engine.Run(groups, first, second, operation, kIdentityMatrix, kIdentityMatrix))
          << "trial " << trial << " operation " << operation;
      if (engine.Attempts() > 1) continue;  // nudged rings: a slightly different input
      // The engine merges result points closer than 0.2 to the next, so a
      // sliver made only of such points leaves the result (a few
      // hundredths of a square inch here); a wrong trace costs far more.
      const double expected = ReferenceArea(first, second, operation);
      EXPECT_NEAR(TotalArea(groups), expected, 1e-6 * std::fabs(expected) + 0.05)
          << "trial " << trial << " operation " << operation;
      ++compared;
    }
  }
  EXPECT_GT(compared, 800);
}

// The plan ten times larger, each edge cut into `pieces` collinear edges
// (axis-parallel edges stay exactly straight); no pieces keeps the edges
// whole. Divided, there are enough vertices that the crossing search files
// the edges in its grid instead of testing every pair, and they stay
// further apart than the result's merge distance.
Plan ScaledAndDivided(const Plan& plan, int pieces) {
  Plan out;
  if (pieces == 0) {
    for (const Point2& p : plan) out.emplace_back(10.0f * p.x, 10.0f * p.y);
    return out;
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    const Point2& a = plan[i];
    const Point2& b = plan[(i + 1) % plan.size()];
    for (int k = 0; k < pieces; ++k) {
      const float f = static_cast<float>(k) / static_cast<float>(pieces);
      out.emplace_back(10.0f * (a.x == b.x ? a.x : a.x + (b.x - a.x) * f),
                       10.0f * (a.y == b.y ? a.y : a.y + (b.y - a.y) * f));
    }
  }
  return out;
}

// Equal crossings: several edges through one point, collinear overlapping
// edges and corners on edges, each on plain outlines and on finely
// divided copies of them (ten times larger). The divided copies give the
// same areas as the plain ones, as the reference clipper and as the known
// answers (within the nudge of a repeated search).
TEST(PolygonBoolean, EqualCrossingsGiveTheSameAnswerInEverySearch) {
  // A triangle whose corner sits on the square's corner: two edges of
  // each operand meet there; one edge of the triangle runs into the
  // square, one leaves it, and the third crosses the square's right edge.
  const Plan corner = {{10, 10}, {6, 4}, {14, 2}};
  struct Case {
    const char* name;
    std::vector<Plan> first;
    std::vector<Plan> second;
    int operation;
    double area;
  };
  const Case cases[] = {
      {"FourEdgesAtOnePointAdd", {kSquare}, {corner}, kAdd, 114},
      {"FourEdgesAtOnePointSubtract", {kSquare}, {corner}, kSub, 86},
      {"FourEdgesAtOnePointIntersect", {kSquare}, {corner}, kCut, 14},
      {"CollinearOverlapAdd", {kSquare}, {Rect(10, 2, 20, 8)}, kAdd, 160},
      {"CollinearOverlapSubtract", {kSquare}, {Rect(10, 2, 20, 8)}, kSub, 100},
      {"CollinearInsideSubtract", {kSquare}, {Rect(0, 2, 4, 8)}, kSub, 76},
      {"CornerOnEdgeFromOutside", {kSquare}, {{{5, 10}, {8, 15}, {2, 15}}}, kAdd, 115},
      {"CornerOnEdgeFromInside", {kSquare}, {{{5, 10}, {8, 5}, {2, 5}}}, kSub, 85},
      {"CornerOnEdgeIntersect", {kSquare}, {{{5, 10}, {8, 5}, {2, 5}}}, kCut, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double areas[2] = {0.0, 0.0};
    for (int fine = 0; fine < 2; ++fine) {
      std::vector<Plan> first = c.first;
      std::vector<Plan> second = c.second;
      for (Plan& plan : first) plan = ScaledAndDivided(plan, fine ? 79 : 0);
      for (Plan& plan : second) plan = ScaledAndDivided(plan, fine ? 37 : 0);
      CurveList a = Operand(first);
      CurveList b = Operand(second);
      std::vector<CurveGroup> groups;
      PolygonBoolean engine;
      ASSERT_TRUE(engine.Run(groups, a, b, c.operation, kIdentityMatrix, kIdentityMatrix))
          << "fine " << fine;
      areas[fine] = TotalArea(groups);
      const double tolerance = engine.Attempts() > 1 ? 2.0 : 1e-2;
      EXPECT_NEAR(areas[fine], 100.0 * c.area, tolerance) << "fine " << fine;
      EXPECT_NEAR(areas[fine], ReferenceArea(a, b, c.operation), tolerance) << "fine " << fine;
      for (const CurveGroup& group : groups) {
        for (const auto& curve : group.curves) EXPECT_GE(curve->Count(), 3);
      }
    }
    EXPECT_NEAR(areas[0], areas[1], 2.0);
  }
}

// A large outline with a hole against many small squares (inside it, in
// its hole, outside it and across its edges), each way round: the rings
// without crossings are kept or dropped by the inside test of the other
// operand, which reads banded edges once it is asked often.
TEST(PolygonBoolean, ManySmallOutlinesAgainstALargeOne) {
  Plan round;
  Plan hole;
  for (int i = 0; i < 600; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 600.0f;
    round.emplace_back(100.0f * std::cos(a), 100.0f * std::sin(a));
    if (i % 10 == 0) hole.emplace_back(10.0f + 30.0f * std::cos(a), 30.0f * std::sin(a));
  }
  std::vector<Plan> squares;
  for (int y = -6; y <= 6; ++y) {
    for (int x = -6; x <= 6; ++x) {
      const float cx = 17.3f * static_cast<float>(x) + 0.7f;
      const float cz = 17.3f * static_cast<float>(y) - 0.4f;
      squares.push_back(Rect(cx - 5.0f, cz - 5.0f, cx + 5.0f, cz + 5.0f));
    }
  }
  const CurveList large = Operand({round, hole});
  const CurveList small = Operand(squares);
  for (int swap = 0; swap < 2; ++swap) {
    const CurveList& first = swap ? small : large;
    const CurveList& second = swap ? large : small;
    for (int operation : {kBooleanAdd, kBooleanSubtract, kBooleanIntersect}) {
      std::vector<CurveGroup> groups;
      PolygonBoolean engine;
      ASSERT_TRUE(engine.Run(groups, first, second, operation, kIdentityMatrix, kIdentityMatrix));
      ASSERT_EQ(engine.Attempts(), 1);
      const double expected = ReferenceArea(first, second, operation);
      EXPECT_NEAR(TotalArea(groups), expected, 1e-6 * std::fabs(expected) + 0.05)
          << "swap " << swap << " operation " << operation;
    }
  }
}

}  // namespace
