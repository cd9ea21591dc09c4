/*
 * Keeps controls in slots indexed by id, beside a stack of freed ids and a queue of controls
 * awaiting deletion. Creation takes an id and serial, has the registry build the control, then
 * fills the slot; both ways of deleting go through ReleaseSlot before the delete. Event delivery
 * finds each target through Resolve, as references do.
 */
#include "core/controltable.h"

#include <algorithm>

namespace {

ControlTable*& CurrentTable() {
  static ControlTable* current = nullptr;
  return current;
}

}  // namespace

ControlTable::ControlTable(CreatorRegistry& registry) : registry_(&registry) {}

ControlTable::~ControlTable() {
  DestroyAll();
  // Another table may have been made current since, and its pointer must stay.
  if (CurrentTable() == this) CurrentTable() = nullptr;
}

ControlTable* ControlTable::Current() { return CurrentTable(); }

ControlTable* ControlTable::SetCurrent(ControlTable* table) {
  ControlTable* old = CurrentTable();
  CurrentTable() = table;
  return old;
}

ControlIdentity ControlTable::AllocateControlId() {
  ControlIdentity identity;
  if (freeIds_.empty()) {
    identity.id = static_cast<int>(slots_.size());
    slots_.push_back(nullptr);
  } else {
    identity.id = freeIds_.back();
    freeIds_.pop_back();
  }
  identity.serial = nextSerial_++;
  // Serial 0 marks a queued control; a wrapped counter starts again at 1.
  if (nextSerial_ == 0) nextSerial_ = 1;
  return identity;
}

Control* ControlTable::CreateControl(int classId) {
  // The slot stays null until the creator returns, so a reference to the new control does not
  // resolve inside its constructor.
  ControlIdentity identity = AllocateControlId();
  Control* control = registry_->CreateById(classId, identity.id, identity.serial);
  if (!control) {
    // Only the id goes back; the serial stays spent. If id 4 with serial 9 makes nothing, the next
    // allocation gives id 4 with serial 10.
    freeIds_.push_back(identity.id);
    return nullptr;
  }
  slots_[identity.id] = control;
  return control;
}

Control* ControlTable::CreateControlByName(QStringView name, CreateStatus* status) {
  ControlIdentity identity = AllocateControlId();
  Control* control = registry_->CreateByName(name, identity.id, identity.serial, status);
  if (!control) {
    freeIds_.push_back(identity.id);
    return nullptr;
  }
  slots_[identity.id] = control;
  return control;
}

Control* ControlTable::Resolve(int id, uint32_t serial) const {
  if (static_cast<uint32_t>(id) >= slots_.size() || serial == 0) return nullptr;
  Control* control = slots_[id];
  // After slot 3 is reused, a reference (3, 7) meets the new control's serial, say 12, and gives
  // null.
  if (!control || control->id_ != id || control->serial_ != serial) return nullptr;
  return control;
}

void ControlTable::QueueControlDeletion(Control* control) {
  // A control whose serial is 0 is queued already: it is deleted once.
  if (!control || control->serial_ == 0) return;
  deletionQueue_.push_back(control);
  control->serial_ = 0;
}

void ControlTable::ReleaseSlot(Control* control) {
  int id = control->id_;
  if (static_cast<uint32_t>(id) < slots_.size() && slots_[id] == control) {
    slots_[id] = nullptr;
    freeIds_.push_back(id);
  }
}

void ControlTable::DestroyControl(Control* control) {
  if (!control) return;
  // A queued control leaves the queue, so that it is not deleted twice.
  if (control->serial_ == 0) {
    deletionQueue_.erase(std::remove(deletionQueue_.begin(), deletionQueue_.end(), control),
                         deletionQueue_.end());
  }
  // The slot is freed before the destructor runs, so code called from there cannot find the dying
  // control in the table.
  ReleaseSlot(control);
  delete control;
}

int ControlTable::ProcessControlDeletions() {
  int deleted = 0;
  while (!deletionQueue_.empty()) {
    Control* control = deletionQueue_.back();
    // Popped before the delete, since the destructor may queue more controls and so change the
    // vector.
    deletionQueue_.pop_back();
    if (!control) continue;
    ReleaseSlot(control);
    delete control;
    ++deleted;
  }
  return deleted;
}

void ControlTable::DestroyAll() {
  // Destructors may queue or destroy other controls; repeat until the
  // table is empty.
  for (;;) {
    for (Control* control : slots_) QueueControlDeletion(control);
    if (deletionQueue_.empty()) break;
    ProcessControlDeletions();
  }
  events_.clear();
}

void ControlTable::PostEvent(const PostedEvent& event) { events_.push_back(event); }

void ControlTable::DeliverPostedEvents() {
  // A handler that delivers again would deliver events of this pass twice.
  if (delivering_) return;
  delivering_ = true;
  // The count is fixed here: with 3 events queued and one posted by a handler, 3 are delivered and
  // erased, and the fourth comes first next time.
  size_t count = events_.size();
  for (size_t i = 0; i < count; ++i) {
    PostedEvent event = events_[i];  // handlers may post and so move the queue
    // Resolved just before the call, so a target that an earlier handler queued for deletion gets
    // nothing.
    Control* target = Resolve(event.target.GetIndex(), event.target.GetSerial());
    if (target) target->OnPostedEvent(event);
  }
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
  delivering_ = false;
}

Control* ControlTable::ControlAt(int slot) const {
  if (static_cast<uint32_t>(slot) >= slots_.size()) return nullptr;
  return slots_[slot];
}
