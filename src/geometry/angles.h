#pragma once
// Angle wrapping and plan headings. Wrapping steps by whole turns, each
// step rounded to a float, so results match the float arithmetic that the
// rest of the program expects.

struct Point3;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;

// Radians into [-pi, pi): pi itself becomes -pi.
float WrapAngle(float radians);

// Radians into [0, 2pi]: 2pi itself stays.
float WrapAngle2Pi(float radians);

// Degrees into [-180, 180): 180 becomes -180.
float WrapDegrees(float degrees);

// Degrees into [0, 360): 360 becomes 0.
float WrapDegrees360(float degrees);

// Heading of the plan projection (x, z) of a vector in radians, measured
// from +x and positive towards -z; 0 for a vector without plan length.
float AngleInGroundPlane(const Point3& v);

// AngleInGroundPlane + pi/2: the heading of the plan perpendicular. It is 0
// for +z and pi/2 for +x.
float AngleInGroundPlanePlus90(const Point3& v);
