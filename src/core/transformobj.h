#pragma once
// Transform records: one object's state at the start of a move, turn or
// resize, with the edit made so far, so that the edit can be applied to
// the object again (do, redo, each live step of a drag) or taken back
// (undo, a cancelled drag).
//
// A tool makes one record per selected object when a drag starts, writes
// the record's edit values at every step and hands the records to the
// transform command, which applies them all when it is executed or redone
// and reverts them all when it is undone. Every application starts again
// from the start matrix, so applying a record twice gives the same result.
//
// A record refers to its object by ControlRef, resolved at each Apply and
// Revert: an object that was deleted meanwhile (or whose slot went to a
// later control) is skipped, never touched through a stale pointer. The
// record does not own the object.

#include <array>
#include <memory>

#include "core/control.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Object;
class Shape;

class TransformObj {
 public:
  // Takes the object's matrix and anchor now; the reference point starts
  // as the anchor.
  explicit TransformObj(const Object& object);
  // Frees the record; the object is untouched.
  virtual ~TransformObj();
  TransformObj(const TransformObj&) = delete;
  TransformObj& operator=(const TransformObj&) = delete;

  // Applies the edit to the object, starting from the start state.
  virtual void Apply() = 0;
  // Gives the object its start state again.
  virtual void Revert() = 0;

  // The object while it exists, else null.
  Object* GetObject() const;
  const ControlRef& GetObjectRef() const { return object_; }
  // Object::GetMatrix when the record was made.
  const Matrix4& GetStartMatrix() const { return startMatrix_; }
  // The pivot of a turn or resize, set by the tool for every record of a
  // gesture; for a move a copy of the start point.
  const Point3& GetReferencePoint() const { return referencePoint_; }
  void SetReferencePoint(const Point3& point) { referencePoint_ = point; }
  // Object::GetAnchor when the record was made.
  const Point3& GetStartPoint() const { return startPoint_; }

 private:
  ControlRef object_;
  Matrix4 startMatrix_;
  Point3 referencePoint_;
  Point3 startPoint_;
};

// The record of a move, made by Object::CreateTranslator. Apply hands the
// record to Object::ApplyTranslator, Revert to Object::ApplyTranslatorMatrix,
// so that a type whose move changes more than its matrix can take its own
// record and restore what it recorded.
class TranslateObj : public TransformObj {
 public:
  // Offset zero, not vertical.
  explicit TranslateObj(const Object& object);

  void Apply() override;
  void Revert() override;

  // The move so far, written by the move tool.
  const Point3& GetOffset() const { return offset_; }
  void SetOffset(const Point3& offset) { offset_ = offset; }
  // The move changes the height instead of the plan position.
  bool IsVertical() const { return vertical_; }
  void SetVertical(bool vertical) { vertical_ = vertical; }

 private:
  Point3 offset_;
  bool vertical_ = false;
};

// The move record of an accessory, whose move also changes placement
// fields that its matrix does not hold. The accessory makes it with its
// placement at the start (its Angles in degrees, Size, Mirror and
// Elevation) and restores them from it when the record is reverted.
class TranslateAccessory : public TranslateObj {
 public:
  TranslateAccessory(const Object& accessory, const std::array<float, 3>& angles,
                     const Point3& size, bool mirror, float elevation);

  const std::array<float, 3>& GetAngles() const { return angles_; }
  const Point3& GetSize() const { return size_; }
  bool GetMirror() const { return mirror_; }
  float GetElevation() const { return elevation_; }

 private:
  std::array<float, 3> angles_;
  Point3 size_;
  bool mirror_;
  float elevation_;
};

// The record of a turn about the vertical axis through the reference point
// (Object::Rotate).
class RotateObj : public TransformObj {
 public:
  // Start angle Object::GetAngle (radians), angle 0.
  explicit RotateObj(const Object& object);

  // Rotate with the start matrix, the reference point, the start point,
  // the start angle and the angle; Revert the same with angle 0.
  void Apply() override;
  void Revert() override;

  float GetStartAngle() const { return startAngle_; }
  // The turn so far in radians, written by the rotate tool.
  float GetAngle() const { return angle_; }
  void SetAngle(float radians) { angle_ = radians; }

 private:
  float startAngle_;
  float angle_ = 0.0f;
};

// The record of a resize about the reference point (Object::Scale).
class ScaleObj : public TransformObj {
 public:
  // Start scale Object::GetScale, scale zero.
  explicit ScaleObj(const Object& object);

  // Scale with the start matrix, the reference point, the start point, the
  // start scale and the scale; Revert the same with a zero scale.
  void Apply() override;
  void Revert() override;

  const Point3& GetStartScale() const { return startScale_; }
  // The change of the scale factors so far (the factor less one on each
  // axis for a uniform resize), written by the scale tool.
  const Point3& GetScale() const { return scale_; }
  void SetScale(const Point3& scale) { scale_ = scale; }

 private:
  Point3 startScale_;
  Point3 scale_;
};

// The record of an outline offset: the outline grows (positive amount) or
// shrinks by the amount, always starting again from a copy of the outline
// taken when the record was made. An object that cannot be offset keeps no
// copy and is left alone.
class OffsetObj : public TransformObj {
 public:
  // Amount 0; copies the outline when Object::CanOffset.
  explicit OffsetObj(const Object& object);
  ~OffsetObj() override;

  // Inside an update of kind 5, Object::SetShapeOffset with the copy and
  // the amount; Revert the same with amount 0.
  void Apply() override;
  void Revert() override;

  // The offset so far in inches, written by the offset tool.
  float GetAmount() const { return amount_; }
  void SetAmount(float inches) { amount_ = inches; }
  // The copy of the outline, null when none was taken.
  const Shape* GetShapeCopy() const { return shape_.get(); }

 private:
  void ApplyAmount(float amount);

  float amount_ = 0.0f;
  std::unique_ptr<Shape> shape_;
};
