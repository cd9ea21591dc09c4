#pragma once
// What a board fence needs of the gates that sit in it. A fence keeps its
// gates as references (ControlRef), never owns them, and resolves them at
// every use; a live control that is a fence gate answers AsFenceGate.
//
// The gate object implements FenceGateLink beside its Object base; tests
// give a small gate of their own.

#include <vector>

#include "objects/general/wallhost.h"

class Control;
class Object;

class FenceGateLink {
 public:
  virtual ~FenceGateLink();

  virtual Object& GateObject() = 0;
  // The gate's place on its fence while it is attached, else null.
  virtual const OutlineAttachment* GetFenceAttachment() const = 0;
  // The width of the gate; its opening in the fence is half a post wider
  // on each side.
  virtual float GetGateWidth() const = 0;
  // Places the gate again after its fence was rebuilt.
  virtual void RefreshOnFence() = 0;
};

// The control as a fence gate: a live object of the fence-gate class that
// serves as one, else null.
FenceGateLink* AsFenceGate(Control* control);
