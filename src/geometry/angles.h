#pragma once
// Angle wrapping, headings and the small scalar and integer helpers.
// Wrapping steps by whole turns, each step rounded to a float, so results
// match the float arithmetic that the rest of the program expects.

#include <cstdint>
#include <utility>
#include <vector>

struct Point2;
struct Point3;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;
// Degrees to radians and back, as the float factors the program has always
// multiplied by (pi / 180 and 180 / pi rounded to floats).
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

// Radians into [-pi, pi): pi itself becomes -pi.
float WrapAngle(float radians);

// Radians into [0, 2pi]: 2pi itself stays.
float WrapAngle2Pi(float radians);

// Degrees into [-180, 180): 180 becomes -180.
float WrapDegrees(float degrees);

// Degrees into [0, 360): 360 becomes 0.
float WrapDegrees360(float degrees);

// The signed turn b - a in [-pi, pi]: the short way round.
float AngleDifference(float a, float b);

// The angle t of the way from a to b the shorter way round (not wrapped
// again: it lies near WrapAngle2Pi(a)).
float InterpolateAngle(float a, float b, float t);

// value + step, but not past target (step >= 0 moves up, a negative step
// moves down).
float StepTowards(float value, float target, float step);

// 1 at or below start, 0 at or beyond end, linear between.
float LinearFalloff(float distance, float start, float end);

// out = v scaled down (all three components alike) so that its largest
// component is at most `maximum`, then each component clamped into
// [max(minimum, 0.00001), maximum].
void ClampScale(Point3& out, const Point3& v, float minimum, float maximum);

// True when |a - b| is strictly below the tolerance.
bool IsNear(float a, float b, float tolerance);

// Heading of the plan projection (x, z) of a vector in radians, measured
// from +x and positive towards -z; 0 for a vector without plan length.
float AngleInGroundPlane(const Point3& v);

// AngleInGroundPlane + pi/2: the heading of the plan perpendicular. It is 0
// for +z and pi/2 for +x.
float AngleInGroundPlanePlus90(const Point3& v);

// The tilt of a vector in radians: -asin of its normalised y, so a vector
// pointing up has a negative elevation; 0 for a level vector.
float ElevationAngle(const Point3& v);

// The tilt (out.x) and heading (out.y) that aim a pool light along v.
void DirectionAngles(Point2& out, const Point3& v);

// The heading of a vector in its x-y plane: (x, y, 0) normalised, acos of
// its x, negative when y < 0.
float HeadingOfXAxis(const Point3& v);

// The power-of-two multiple of start that first reaches required, capped
// at maximum.
int PickTextureSize(int required, int start, int maximum);

// Clamps the width into [minimum, maximum] and derives the height from the
// aspect ratio (width / height), both ending in [minimum, maximum].
void ClampResolution(int* width, int* height, float ratio, int minimum, int maximum);

// The same with the given size second: given clamped, derived = given x
// ratio, both ending in [minimum, maximum].
void ClampResolutionByScale(int* derived, int* given, float ratio, int minimum, int maximum);

// Index of the lowest set bit; 0 for 0.
int LowestSetBitIndex(uint32_t value);

// Index of the first entry equal to the pair; -1 when none.
int FindIntPairIndex(const std::vector<std::pair<int, int>>& pairs, const std::pair<int, int>& pair);
