// Transform records: the start state of one object and the edit so far.

#include "core/transformobj.h"

#include "core/object.h"
#include "geometry/shape.h"

namespace {

// Turns the out-parameter getter into a return value, so the constructor can fill its members in
// the initializer list.
Point3 AnchorOf(const Object& object) {
  Point3 anchor;
  object.GetAnchor(anchor);
  return anchor;
}

Point3 ScaleOf(const Object& object) {
  Point3 scale;
  object.GetScale(scale);
  return scale;
}

}  // namespace

// ---- TransformObj.

TransformObj::TransformObj(const Object& object)
    : object_(&object),
      startMatrix_(object.GetMatrix()),
      referencePoint_(AnchorOf(object)),
      startPoint_(referencePoint_) {}

TransformObj::~TransformObj() = default;

// Resolves the reference afresh on each call, so callers must test the result for null and not
// keep it between steps.
Object* TransformObj::GetObject() const { return object_.GetObject<Object>(); }

// ---- TranslateObj.

TranslateObj::TranslateObj(const Object& object) : TransformObj(object) {}

// The whole record is passed, not just the offset, so the object can read the start state and
// whatever a derived record adds.
void TranslateObj::Apply() {
  if (Object* object = GetObject()) object->ApplyTranslator(*this);
}

void TranslateObj::Revert() {
  if (Object* object = GetObject()) object->ApplyTranslatorMatrix(*this);
}

// ---- TranslateAccessory.

TranslateAccessory::TranslateAccessory(const Object& accessory,
                                       const std::array<float, 3>& angles, const Point3& size,
                                       bool mirror, float elevation)
    : TranslateObj(accessory),
      angles_(angles),
      size_(size),
      mirror_(mirror),
      elevation_(elevation) {}

// ---- RotateObj.

RotateObj::RotateObj(const Object& object)
    : TransformObj(object), startAngle_(object.GetAngle()) {}

// The angle is a total measured from the start matrix, so setting 0.2 and then 0.3 leaves a turn
// of 0.3 radians, not 0.5.
void RotateObj::Apply() {
  if (Object* object = GetObject()) {
    object->Rotate(GetStartMatrix(), GetReferencePoint(), GetStartPoint(), startAngle_, angle_);
  }
}

void RotateObj::Revert() {
  if (Object* object = GetObject()) {
    object->Rotate(GetStartMatrix(), GetReferencePoint(), GetStartPoint(), startAngle_, 0.0f);
  }
}

// ---- ScaleObj.

ScaleObj::ScaleObj(const Object& object) : TransformObj(object), startScale_(ScaleOf(object)) {}

void ScaleObj::Apply() {
  if (Object* object = GetObject()) {
    object->Scale(GetStartMatrix(), GetReferencePoint(), GetStartPoint(), startScale_, scale_);
  }
}

// The scale is a change of factor, so zero means the start size; growing to 1.5 times would be
// held as 0.5.
void ScaleObj::Revert() {
  if (Object* object = GetObject()) {
    object->Scale(GetStartMatrix(), GetReferencePoint(), GetStartPoint(), startScale_, Point3());
  }
}

// ---- OffsetObj.

namespace {
// The update kind of data written by a command.
constexpr int kDataUpdateKind = 5;
}  // namespace

OffsetObj::OffsetObj(const Object& object) : TransformObj(object) {
  const Shape* shape = object.GetShape();
  // When either test fails shape_ stays null, which makes every later Apply and Revert a no-op.
  if (shape && object.CanOffset()) {
    shape_ = std::make_unique<Shape>();
    shape_->CopyFrom(*shape, shape->shapeId);
  }
}

// Defined here because the header only forward-declares Shape, and unique_ptr needs the complete
// type to delete it.
OffsetObj::~OffsetObj() = default;

void OffsetObj::Apply() { ApplyAmount(amount_); }

void OffsetObj::Revert() { ApplyAmount(0.0f); }

void OffsetObj::ApplyAmount(float amount) {
  Object* object = GetObject();
  // CanOffset is asked again because the object may have changed since the copy was taken. Leaving
  // before BeginUpdate keeps the begin and end calls paired.
  if (!object || !shape_ || !object->CanOffset()) return;
  object->BeginUpdate(kDataUpdateKind);
  // The amount is relative to the saved copy, so 2 followed by 5 gives an offset of 5, and 0 gives
  // the start outline.
  object->SetShapeOffset(*shape_, amount);
  object->EndUpdate();
}
