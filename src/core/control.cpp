#include "core/control.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/persist.h"

// ControlRef

void ControlRef::Set(const Control* control) {
  if (control) {
    index_ = control->GetId();
    serial_ = control->GetSerial();
  } else {
    index_ = -1;
    serial_ = 0;
  }
}

Control* ControlRef::Get() const {
  ControlTable* table = ControlTable::Current();
  return table ? table->Resolve(index_, serial_) : nullptr;
}

void ControlRef::Write(PersistStream& stream) const {
  stream.WriteInt("Index", index_);
  stream.WriteUInt("Magic", serial_);
}

void ControlRef::Read(PersistStream& stream) {
  stream.ReadInt("Index", index_, 0);
  stream.ReadUInt("Magic", serial_, 0);
}

// Control

Control::~Control() = default;

namespace {

// Lists up to this long are swept and searched on every addition.
constexpr size_t kShortListenerList = 32;

uint64_t ListenerKey(const ControlRef& ref) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(ref.GetIndex())) << 32) | ref.GetSerial();
}

}  // namespace

void Control::DropGoneListeners() const {
  // The set, when there is one, loses the keys of the listeners that go and
  // is made only when the list first grows long: a long list is swept on
  // every notification, so the sweep stays one walk.
  std::unordered_set<uint64_t>* set = listenerSet_.get();
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [set](const ControlRef& r) {
                                    if (r.Get() != nullptr) return false;
                                    if (set) set->erase(ListenerKey(r));
                                    return true;
                                  }),
                   listeners_.end());
  listenersSwept_ = listeners_.size();
  if (listeners_.size() <= kShortListenerList) {
    listenerSet_.reset();
    return;
  }
  if (listenerSet_) return;
  listenerSet_ = std::make_unique<std::unordered_set<uint64_t>>();
  listenerSet_->reserve(listeners_.size());
  for (const ControlRef& ref : listeners_) listenerSet_->insert(ListenerKey(ref));
}

void Control::AddListener(const Control* listener) {
  // Listeners that are gone are dropped here too, not only when notified:
  // objects that come and go in numbers (the plants a plant fill places
  // anew on every change) would otherwise pile up in the list.
  const ControlRef ref(listener);
  if (!listenerSet_) {
    DropGoneListeners();
  } else if (listeners_.size() >= 2 * listenersSwept_) {
    DropGoneListeners();
  }
  if (listenerSet_) {
    // A gone reference in the set can only match a listener that is gone
    // itself, which no walk or reading of the list would see.
    if (!listenerSet_->insert(ListenerKey(ref)).second) return;
  } else if (std::find(listeners_.begin(), listeners_.end(), ref) != listeners_.end()) {
    return;
  }
  listeners_.push_back(ref);
  if (!listenerSet_ && listeners_.size() > kShortListenerList) DropGoneListeners();
}

const std::vector<ControlRef>& Control::GetListeners() const {
  if (listenerSet_) DropGoneListeners();
  return listeners_;
}

int Control::NotifyListeners(int code, void* data, int size) {
  // The length is read at every step: listeners added by a listener are
  // reached in this walk. A listener that is gone is dropped in place; a
  // long list is swept first, in one pass.
  if (listenerSet_) DropGoneListeners();
  size_t i = 0;
  while (i < listeners_.size()) {
    Control* listener = listeners_[i].Get();
    if (listener) {
      listener->OnNotify(this, code, data, size);
      ++i;
    } else {
      if (listenerSet_) listenerSet_->erase(ListenerKey(listeners_[i]));
      listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return static_cast<int>(listeners_.size());
}

ControlCreator* GetCreatorControl() {
  static CreatorControl creator;
  return &creator;
}

// ControlList

void ControlList::Remove(Control* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void ControlList::UpdateAll() const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]) controls_[i]->Update();
  }
}

void ControlList::DrawAllReverse(RenderContext* context) const {
  for (size_t i = controls_.size(); i-- > 0;) {
    if (i < controls_.size() && controls_[i]) controls_[i]->Draw(context);
  }
}

void ControlList::DeviceLostAll() const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]) controls_[i]->OnDeviceLost();
  }
}

void ControlList::DeviceResetAll() const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]) controls_[i]->OnDeviceReset();
  }
}

template <class Call>
bool ControlList::DispatchUntilHandled(Call call) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] && call(controls_[i])) return true;
  }
  return false;
}

bool ControlList::DispatchLButtonDown(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnLButtonDown(point); });
}

bool ControlList::DispatchLButtonUp(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnLButtonUp(point); });
}

bool ControlList::DispatchMButtonDown(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnMButtonDown(point); });
}

bool ControlList::DispatchMButtonUp(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnMButtonUp(point); });
}

bool ControlList::DispatchRButtonDown(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnRButtonDown(point); });
}

bool ControlList::DispatchRButtonUp(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnRButtonUp(point); });
}

bool ControlList::DispatchMouseWheel(int delta) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnMouseWheel(delta); });
}

bool ControlList::DispatchMouseMove(const QPoint& point) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnMouseMove(point); });
}

bool ControlList::DispatchKeyDown(int key) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnKeyDown(key); });
}

bool ControlList::DispatchKeyUp(int key) const {
  return DispatchUntilHandled([&](Control* c) { return c->OnKeyUp(key); });
}
