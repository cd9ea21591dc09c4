/*
 * Supplies the default behaviour of controls and the registry that makes them by class id. The
 * base handlers decline input, so an event passes on until some control's override takes it.
 * Registering a creator writes its index into the variable the creator points to, and lookups read
 * that variable back, so registration must come before creation by id. Creators also link to their
 * base's creator, and kind checks follow that chain.
 */
#include "piceditor/app/control.h"

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"

namespace dantrel {

ControlRef ControlRef::Set(const Control* control) {
  if (!control) return {};
  return {control->Id(), control->Serial()};
}

Control::~Control() = default;

bool Control::OnLButtonDown(const QPoint&) { return false; }
bool Control::OnLButtonUp(const QPoint&) { return false; }
bool Control::OnLButtonDblClk(const QPoint&) { return false; }
bool Control::OnMButtonDown(const QPoint&) { return false; }
bool Control::OnMButtonUp(const QPoint&) { return false; }
bool Control::OnRButtonDown(const QPoint&) { return false; }
bool Control::OnRButtonUp(const QPoint&) { return false; }
bool Control::OnMouseWheel(int) { return false; }
bool Control::OnMouseMove(const QPoint&) { return false; }
bool Control::OnKeyDown(int) { return false; }
bool Control::OnKeyUp(int) { return false; }
void Control::OnPostedEvent(const PostedEvent&) {}
bool Control::OnActivate() { return false; }
bool Control::OnDeactivate() { return false; }
void Control::OnNotify(Control*, int, const void*, int) {}
// Before registration classids::Control is itself 0, so without the first test a query for 0 would
// match.
bool Control::IsKindOf(int classId) const { return classId != 0 && classId == classids::Control; }

ControlCreator::~ControlCreator() = default;

bool ControlCreator::IsKindOf(int classId) const {
  if (classId == 0) return false;
  for (const ControlCreator* c = this; c; c = c->base_) {
    if (c->GetClassId() == classId) return true;
  }
  return false;
}

CreatorRegistry::CreatorRegistry() : creators_(1, nullptr) {}

CreatorRegistry& CreatorRegistry::Instance() {
  static CreatorRegistry registry;
  return registry;
}

int CreatorRegistry::Register(ControlCreator* creator) {
  // The size before the append is the new entry's index: 1 when only the placeholder is there.
  const int id = static_cast<int>(creators_.size());
  creators_.push_back(creator);
  if (creator && creator->classIdVariable_) *creator->classIdVariable_ = id;
  return id;
}

const ControlCreator* CreatorRegistry::Find(int classId) const {
  if (classId == 0) return nullptr;
  // Searching by id instead of indexing with it means that a negative or too large id finds
  // nothing rather than reading outside the list.
  for (size_t i = 1; i < creators_.size(); ++i) {
    if (creators_[i] && creators_[i]->GetClassId() == classId) return creators_[i];
  }
  return nullptr;
}

Control* CreatorRegistry::CreateById(int classId, int id, int serial) const {
  // Find returns a const pointer but Create is not const; the list itself holds non-const
  // creators, so the cast only restores that.
  ControlCreator* creator = const_cast<ControlCreator*>(Find(classId));
  if (!creator) {
    App::FatalError("Control class %d not found", classId);
    return nullptr;
  }
  return creator->Create(id, serial);
}

void CreatorRegistry::BuildPropLists() {
  for (size_t i = 1; i < creators_.size(); ++i) {
    if (creators_[i]) creators_[i]->BuildPropList();
  }
}

bool CreatorRegistry::IsKindOf(int classId, int askedId) const {
  const ControlCreator* creator = Find(classId);
  return creator && creator->IsKindOf(askedId);
}

void CreatorRegistry::Clear() {
  // The variables are zeroed while the creators can still be reached through the list, which the
  // assignment below drops.
  for (size_t i = 1; i < creators_.size(); ++i) {
    if (creators_[i] && creators_[i]->classIdVariable_) *creators_[i]->classIdVariable_ = 0;
  }
  creators_.assign(1, nullptr);
}

CreatorControl::CreatorControl() : SimpleCreator<Control>("Control", &classids::Control, nullptr) {}

CreatorControl* CreatorControl::Get() {
  static CreatorControl creator;
  return &creator;
}

}  // namespace dantrel
