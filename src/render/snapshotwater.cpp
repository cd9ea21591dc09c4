/*
 * Holds one process-wide sink pointer, null until set; the setter returns the old one so callers
 * can restore it.
 */
#include "render/snapshotwater.h"

namespace {

SnapshotWaterSink* gSnapshotWaterSink = nullptr;

}  // namespace

SnapshotWaterSink::~SnapshotWaterSink() = default;

SnapshotWaterSink* GetSnapshotWaterSink() { return gSnapshotWaterSink; }

SnapshotWaterSink* SetSnapshotWaterSink(SnapshotWaterSink* sink) {
  SnapshotWaterSink* previous = gSnapshotWaterSink;
  gSnapshotWaterSink = sink;
  return previous;
}
