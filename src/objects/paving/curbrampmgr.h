#pragma once
// The curb ramps attached to a sidewalk or a curb.
//
// Curb ramps are not objects of the program yet. Until they are, the
// manager only knows its host and answers every question with no ramps:
// a band is laid out without ramp runs, and nothing is rebuilt, renumbered
// or carried along with the host.

#include <vector>

#include "objects/paving/sidewalkmesh.h"

class Object;

class CurbRampMgr {
 public:
  void SetHost(Object* host) { host_ = host; }
  Object* GetHost() const { return host_; }

  // The attached ramps as spans along the host's path: none.
  std::vector<SidewalkRampSpan> GetRampSpans() const { return {}; }
  // Rebuilds every attached ramp: there are none.
  void RebuildRamps() {}
  // Lets every ramp find its place again after the path's points changed.
  void ResetRampPointIds() {}
  // Adds the attached ramps to the list (index -1): none.
  void CollectRamps(std::vector<Object*>&, int) {}

 private:
  Object* host_ = nullptr;
};
