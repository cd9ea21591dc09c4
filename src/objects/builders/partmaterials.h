#pragma once
// The materials a user gave the parts of an object's model (a wall object,
// a fence gate, a panel fence's panel), kept apart from the model so that
// every new copy of it takes them again. The list is made on first use by
// the registered accessory maker (none without one), also by the const
// readers; it is used where a list is wanted: `if (list) list->...`.

#include <memory>

class AccessoryMaterials;
class MaterialOverrides;
class Model;
class PersistStream;

class PartMaterials {
 public:
  PartMaterials();
  ~PartMaterials();

  // The list, made when there is none yet; null without a maker.
  AccessoryMaterials* Get() const;
  // Whether the list holds any part's material.
  bool HasAny() const;
  // Takes the changes of the list given (the list starts from the model's
  // own materials when empty); false, nothing taken, without a list or
  // without the model (null when it is not live).
  bool Take(Model* model, const MaterialOverrides& list);
  // The list's entries, the model's own when it is empty; nothing without
  // the model.
  void Copy(Model* model, MaterialOverrides& out) const;
  // "CustMats" and the list, when it holds any.
  void Save(PersistStream& stream) const;
  // The list stored after "CustMats": true when it fits the model, else
  // the list is emptied (also without the model).
  bool Load(Model* model, PersistStream& stream);

  // The list as it is, not made when missing.
  explicit operator bool() const { return overrides_ != nullptr; }
  AccessoryMaterials* operator->() const { return overrides_.get(); }
  AccessoryMaterials* get() const { return overrides_.get(); }
  void reset();

 private:
  mutable std::unique_ptr<AccessoryMaterials> overrides_;
};
