#pragma once
// The polygon commands of the custom model panel: flipping the faces of
// the edited triangles front to back, and smoothing their corner normals.
//
// Both keep, per selected custom model, the triangles they work on as the
// model answered when the command was made (the selected triangles in
// sub-object mode, else every triangle), so that redo and undo work on the
// same triangles whatever is selected later. Objects of the selection that
// are not custom models are skipped; models that are gone are skipped.

#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "geometry/point.h"

class Object;
struct CustomModelTri;

// "Flip front/back": flipping is its own inverse, so Do and Undo flip the
// same triangles; the flag keeps a repeated Do (or Undo) from flipping
// twice.
class CustomModelFlipCmd : public Cmd {
 public:
  explicit CustomModelFlipCmd(const std::vector<Object*>& selection);
  ~CustomModelFlipCmd() override;

  void Do() override { SetFlipped(true); }
  void Undo() override { SetFlipped(false); }

  bool IsFlipped() const { return flipped_; }

 private:
  struct Entry {
    ControlRef model;
    std::vector<int> triangles;
  };
  void SetFlipped(bool flipped);

  std::vector<Entry> entries_;
  bool flipped_ = false;
};

// "Set smoothness...": new corner normals blended from the faces that meet
// at each corner within the angle, computed once when the command is made;
// Do writes them, Undo writes back the normals from before exactly.
class CustomModelSmoothCmd : public Cmd {
 public:
  // angle: radians, the largest angle between two face normals that still
  // blend.
  CustomModelSmoothCmd(const std::vector<Object*>& selection, float angle);
  ~CustomModelSmoothCmd() override;

  void Do() override;
  void Undo() override;

  // The smoothing of the listed triangles: oldNormals receives their
  // corner normals (three per listed triangle, in list order), newNormals
  // the blended ones. Each corner adds up the unit face normals of the
  // listed triangles at its vertex whose normal is within the angle of its
  // own face's (its own face always counts); a sum longer than 0.00001 is
  // normalised, a shorter one is kept as it is. Only listed triangles take
  // part. Triangles naming a vertex outside the list keep their normals.
  static void ComputeSmoothNormals(const std::vector<Point3>& vertices,
                                   const std::vector<CustomModelTri>& triangles,
                                   const std::vector<int>& list, float angle,
                                   std::vector<Point3>& oldNormals,
                                   std::vector<Point3>& newNormals);

 private:
  struct Entry {
    ControlRef model;
    std::vector<int> triangles;
    std::vector<Point3> oldNormals;
    std::vector<Point3> newNormals;
  };
  void Apply(bool smoothed);

  std::vector<Entry> entries_;
  bool applied_ = false;
};
