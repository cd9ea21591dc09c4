#pragma once
// The table of live controls: it owns every control, hands out ids (slots)
// and serials, resolves references, deletes controls at once or through a
// queue that is emptied at the start of the next frame pass, and carries
// the queue of posted events. The application owns one table and makes it
// current (SetCurrent) so that ControlRef resolves through it.
//
// A control's life: created (slot filled, serial set) -> live (references
// resolve) -> queued (serial 0, references resolve to null, still in its
// slot and in memory) -> deleted at the start of the next pass (slot
// cleared, id free for reuse). DestroyControl goes from live to deleted
// at once.

#include <QStringView>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/creator.h"

// An id and serial handed out for a new control.
struct ControlIdentity {
  int id = -1;
  uint32_t serial = 0;
};

class ControlTable {
 public:
  explicit ControlTable(CreatorRegistry& registry);
  // Deletes every control still in the table (DestroyAll).
  ~ControlTable();
  ControlTable(const ControlTable&) = delete;
  ControlTable& operator=(const ControlTable&) = delete;

  // The table that ControlRef resolves through; with none every reference
  // resolves to null. SetCurrent returns the previous table.
  static ControlTable* Current();
  static ControlTable* SetCurrent(ControlTable* table);

  // The most recently freed id, else a new slot at the end; the serial
  // from a counter that starts at 1 (and skips 0 when it wraps).
  ControlIdentity AllocateControlId();

  // A new control of the class id in its slot. An id that no creator
  // answers is the registry's unrecoverable error. Null when the class
  // makes nothing (its id goes back to the free ids).
  Control* CreateControl(int classId);

  // The same by class name. A name that no creator answers is logged and
  // gives null with status kUnknownClass (see CreatorRegistry::CreateByName).
  Control* CreateControlByName(QStringView name, CreateStatus* status = nullptr);

  // The control in slot `id` when it has that id and serial, else null.
  // The id is compared unsigned, so -1 never resolves; serial 0 (a queued
  // control, or a reference read from a file without keys) never resolves.
  Control* Resolve(int id, uint32_t serial) const;
  Control* ResolveControl(const ControlRef& ref) const {
    return Resolve(ref.GetIndex(), ref.GetSerial());
  }

  // Queues the control for deletion at the start of the next pass and sets
  // its serial to 0 at once. Nothing for null or for a control already
  // queued.
  void QueueControlDeletion(Control* control);

  // Clears the control's slot, frees its id and deletes it at once (also
  // when it was queued). Nothing for null.
  void DestroyControl(Control* control);

  // Deletes the queued controls, last queued first, freeing their slots.
  // Controls queued by the destructors of deleted controls go too. Returns
  // the number deleted.
  int ProcessControlDeletions();

  // Queues every control of the table and processes the queue (at exit and
  // when the table is dropped).
  void DestroyAll();

  // Appends the event to the posted-event queue.
  void PostEvent(const PostedEvent& event);

  // Delivers the events that are queued now, in posting order, to their
  // targets' OnPostedEvent; events whose target is gone are dropped. Events
  // posted during delivery wait for the next call.
  void DeliverPostedEvents();

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // The control in a slot (null for a free slot or outside the table).
  Control* ControlAt(int slot) const;
  int QueuedDeletionCount() const { return static_cast<int>(deletionQueue_.size()); }
  int PostedEventCount() const { return static_cast<int>(events_.size()); }

 private:
  // Takes the control out of its slot (when it is there) and frees the id.
  void ReleaseSlot(Control* control);

  CreatorRegistry* registry_;
  std::vector<Control*> slots_;
  std::vector<int> freeIds_;  // a stack: the last freed id is reused first
  std::vector<Control*> deletionQueue_;
  std::vector<PostedEvent> events_;
  uint32_t nextSerial_ = 1;
  bool delivering_ = false;
};
