#pragma once
// The ground side of a grader's life, shared by the graders: marking the
// ground under its bounds for a rebuild, and the bracket that opens an
// edit of the terrain while the grader is edited and closes it after.

struct BoundingBox;

// Marks the ground under the bounds of the scene's terrain for a rebuild;
// nothing without a terrain or for an empty box.
void InvalidateGroundUnder(const BoundingBox& bounds);
// The start of an edit of a grader with these bounds: the ground under them
// is marked and the terrain's update opened.
void BeginGroundEdit(const BoundingBox& bounds);
// The end of that edit: the terrain's update closed.
void EndGroundEdit();
