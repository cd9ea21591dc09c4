/*
 * Holds an object's material overrides in a list that Get() makes on first need, even from const
 * calls. Take and Copy go through Get() and fill an empty list from the model, while HasAny and
 * Save only look and never make one.
 */
#include "objects/builders/partmaterials.h"

#include "core/makerregistry.h"
#include "core/persist.h"
#include "objects/general/accessory.h"

PartMaterials::PartMaterials() = default;

PartMaterials::~PartMaterials() = default;

AccessoryMaterials* PartMaterials::Get() const {
  if (!overrides_) {
    if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>())
      overrides_ = maker->CreateMaterials();
  }
  return overrides_.get();
}

bool PartMaterials::HasAny() const { return overrides_ && !overrides_->IsEmpty(); }

bool PartMaterials::Take(Model* model, const MaterialOverrides& list) {
  AccessoryMaterials* overrides = Get();
  if (!overrides || !model) return false;
  // Only an empty list is captured from the model, so changes taken by an earlier call are kept.
  if (overrides->IsEmpty()) overrides->CaptureFrom(*model);
  overrides->TakeChangesFrom(list);
  return true;
}

void PartMaterials::Copy(Model* model, MaterialOverrides& out) const {
  AccessoryMaterials* overrides = Get();
  if (!overrides || !model) return;
  if (overrides->IsEmpty()) overrides->CaptureFrom(*model);
  overrides->CopyTo(out);
}

void PartMaterials::Save(PersistStream& stream) const {
  if (!HasAny()) return;
  stream.WriteInt("CustMats", 1);
  overrides_->Save(stream);
}

bool PartMaterials::Load(Model* model, PersistStream& stream) {
  AccessoryMaterials* overrides = Get();
  if (!overrides) return false;
  overrides->Load(stream);
  // The fit can only be tested once the entries are read. On failure the list object stays, just
  // without entries.
  if (model && overrides->Matches(*model)) return true;
  overrides->ClearEntries();
  return false;
}

void PartMaterials::reset() { overrides_.reset(); }
