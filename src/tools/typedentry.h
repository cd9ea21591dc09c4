#pragma once
// What the tools' Enter key types in, read the same way by every tool that
// offers it:
//  - the next point by angle and distance (outline drawing, the mirror
//    axis, the overlay measure): `distance` from the last point in the
//    direction of the plan's +z axis turned about the vertical axis by the
//    dialog's angle, so 0 runs along +z and 90 along +x. The dialog answers
//    90 minus the typed angle, so a typed angle counts from +x towards +z;
//  - a typed move (the move tool and the point move tool): a horizontal
//    entry (x, y) moves by (x, 0, y), a vertical one (z) by (0, z, 0).
// An entry that is cancelled, that no registered dialog answers, or that
// does not come to finite numbers gives nothing.

struct Point3;

// The point `distance` from `from` in the direction of `degrees` (above).
// False, leaving `out` alone, when the point is not finite.
bool PointAtAngleDistance(const Point3& from, float distance, float degrees, Point3& out);

// Asks the angle-and-distance dialog and gives the point it names from
// `from`.
bool AskPointAtAngleDistance(const Point3& from, Point3& out);

// Asks the move dialog, which offers the vertical entry only when
// `allowVertical`, and gives the offset and whether it is vertical. Whether
// a tiny offset counts as no entry is each tool's own rule.
bool AskMoveOffset(bool allowVertical, Point3& offset, bool& vertical);
