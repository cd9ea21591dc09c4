#pragma once
// An ordered set of services: what a program starts for its run and stops
// when it ends. Each service has a start and a stop function. The services
// start in the order they are added; they stop in the reverse of the order
// they started, so that everything a service relies on is still there when
// it stops. A start that fails stops the services already started (its own
// start has left nothing to stop) and starts none after it.
//
// A service may be stopped on its own before the rest (Stop), where the
// shutdown needs an order other than the reverse one; StopAll then passes
// over it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ServiceSet {
 public:
  struct Service {
    std::string name;
    // True when the service runs; an empty start always succeeds.
    std::function<bool()> start;
    // May be empty: nothing to undo.
    std::function<void()> stop;
  };

  ServiceSet() = default;
  ServiceSet(const ServiceSet&) = delete;
  ServiceSet& operator=(const ServiceSet&) = delete;
  ~ServiceSet() { StopAll(); }

  // Starts the services in order after those already running. False when one
  // failed to start: every service of the set is stopped then.
  bool Start(std::vector<Service> services) {
    for (Service& service : services) {
      if (service.start && !service.start()) {
        StopAll();
        return false;
      }
      started_.push_back(std::move(service));
    }
    return true;
  }

  // Stops the running service of the name now; false when none runs.
  bool Stop(const std::string& name) {
    for (auto it = started_.begin(); it != started_.end(); ++it) {
      if (it->name != name) continue;
      Service service = std::move(*it);
      started_.erase(it);
      if (service.stop) service.stop();
      return true;
    }
    return false;
  }

  // Stops every running service, the last started first.
  void StopAll() {
    while (!started_.empty()) {
      Service service = std::move(started_.back());
      started_.pop_back();
      if (service.stop) service.stop();
    }
  }

 private:
  std::vector<Service> started_;
};
