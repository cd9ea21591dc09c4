/*
 * Holds the program's list of creators and makes controls through them. Register copies each
 * creator's class id and name into a slot, the two finders search those copies, and the create
 * calls pass the id and serial on to the creator found. Registration must come before any lookup
 * or BuildAllPropLists, which see only what is in the list by then.
 */
#include "core/creator.h"

#include "platform/cformat.h"
#include "util/appservices.h"

namespace {

CreatorRegistry*& InstancePointer() {
  static CreatorRegistry* instance = nullptr;
  return instance;
}

}  // namespace

CreatorRegistry::CreatorRegistry() : slots_(1) {}

CreatorRegistry::~CreatorRegistry() = default;

CreatorRegistry& CreatorRegistry::Instance() {
  CreatorRegistry*& instance = InstancePointer();
  if (!instance) instance = new CreatorRegistry;
  return *instance;
}

void CreatorRegistry::DestroyInstance() {
  CreatorRegistry*& instance = InstancePointer();
  delete instance;
  instance = nullptr;
}

int CreatorRegistry::Register(ControlCreator* creator) {
  if (!creator) return 0;
  // Lookups compare the stored class id, not the position, so the returned slot equals the class
  // id only when creators are registered in class-id order.
  slots_.push_back(Slot{creator, creator->GetClassId(), creator->GetClassName()});
  return static_cast<int>(slots_.size()) - 1;
}

ControlCreator* CreatorRegistry::CreatorAt(int slot) const {
  if (slot < 0 || slot >= SlotCount()) return nullptr;
  return slots_[slot].creator;
}

ControlCreator* CreatorRegistry::FindById(int classId) const {
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (slots_[i].classId == classId) return slots_[i].creator;
  }
  return nullptr;
}

ControlCreator* CreatorRegistry::FindByName(QStringView name) const {
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (ClassNamesEqual(slots_[i].name, name)) return slots_[i].creator;
  }
  return nullptr;
}

Control* CreatorRegistry::CreateByName(QStringView name, int id, uint32_t serial,
                                       CreateStatus* status) const {
  ControlCreator* creator = FindByName(name);
  if (!creator) {
    // The temporary UTF-8 bytes live until the call ends, which keeps the pointer valid for the
    // logger.
    AppLog("Control class %s not found", name.toUtf8().constData());
    if (status) *status = CreateStatus::kUnknownClass;
    return nullptr;
  }
  Control* control = creator->Create(id, serial);
  if (status) *status = control ? CreateStatus::kCreated : CreateStatus::kNoObject;
  return control;
}

Control* CreatorRegistry::CreateById(int classId, int id, uint32_t serial) const {
  ControlCreator* creator = FindById(classId);
  if (!creator) {
    GetAppServices()->FatalError(platform::CFormat("Control class %d not found", classId));
    return nullptr;
  }
  return creator->Create(id, serial);
}

void CreatorRegistry::BuildAllPropLists() {
  // Starts at 1 because slot 0 holds a null creator, which this call would dereference.
  for (size_t i = 1; i < slots_.size(); ++i) slots_[i].creator->BuildPropList();
}
