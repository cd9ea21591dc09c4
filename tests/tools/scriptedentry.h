#pragma once
// The tools' angle-and-distance entry answering as a test scripts it: the
// distance and the angle as the dialog gives them (degrees from +z towards
// +x), or a cancel; it counts how often it was asked. Registered for its
// lifetime.

#include "tools/tooldialogs.h"

namespace tooltest {

class ScriptedAngleDistance : public ToolEntryDialogs {
 public:
  ScriptedAngleDistance() { previous_ = SetToolEntryDialogs(this); }
  ~ScriptedAngleDistance() override { SetToolEntryDialogs(previous_); }
  ScriptedAngleDistance(const ScriptedAngleDistance&) = delete;
  ScriptedAngleDistance& operator=(const ScriptedAngleDistance&) = delete;

  bool AskAngleDistance(float& d, float& degrees) override {
    ++asked;
    d = distance;
    degrees = angle;
    return ok;
  }
  bool AskFilletDistance(bool, float&) override { return false; }
  bool AskOverlayDistance(float, float&) override { return false; }
  bool EditViewpoints() override { return false; }

  float distance = 0.0f;
  float angle = 0.0f;
  bool ok = true;
  int asked = 0;

 private:
  ToolEntryDialogs* previous_ = nullptr;
};

}  // namespace tooltest
