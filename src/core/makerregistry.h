#pragma once
// The registered makers: what the model layer asks of the rendering layer
// goes through abstract maker interfaces (SprinklerBodyMaker, PoolBodyMaker,
// GeomModelMaker, ...), of which the rendering layer registers one each at
// start-up and takes it out again at shutdown; tests register fakes.
//
// One slot per interface type, keyed by the type: GetMaker<M>() is the
// registered maker of interface M, or null; SetMaker<M>(maker) registers
// `maker` (null for none) and returns the one it replaced, so that a fake
// can put the previous maker back when it goes.
//
// The key is the class itself, so only interface classes belong here: two
// aliases of one function pointer type would share a slot.

#include <type_traits>

namespace maker_registry {

// The storage of interface M's slot: one per type, made on first use.
template <class M>
M*& Slot() {
  static_assert(std::is_class_v<M>, "makers are registered by their interface class");
  static M* maker = nullptr;
  return maker;
}

}  // namespace maker_registry

template <class M>
M* GetMaker() {
  return maker_registry::Slot<M>();
}

// The type is always named (SetMaker<SprinklerBodyMaker>(&fake)): a fake's
// own class must not choose the slot.
template <class M>
M* SetMaker(std::type_identity_t<M>* maker) {
  M* previous = maker_registry::Slot<M>();
  maker_registry::Slot<M>() = maker;
  return previous;
}
