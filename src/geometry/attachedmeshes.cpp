/*
 * Keeps one shared pointer to the registered gatherer and returns the old one when it is replaced.
 */
#include "geometry/attachedmeshes.h"

namespace {
// Not owned: nothing here deletes it.
AttachedMeshGatherer* g_gatherer = nullptr;
}  // namespace

AttachedMeshGatherer::~AttachedMeshGatherer() = default;

AttachedMeshGatherer* GetAttachedMeshGatherer() { return g_gatherer; }

AttachedMeshGatherer* SetAttachedMeshGatherer(AttachedMeshGatherer* gatherer) {
  AttachedMeshGatherer* previous = g_gatherer;
  g_gatherer = gatherer;
  return previous;
}
