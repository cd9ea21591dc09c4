#pragma once
// How scene objects hand their moving water to a walkthrough snapshot
// while it is exported. The falling sheets of pools and the flowing
// streams of fountains live in the rendering layer, the snapshot and its
// copies in the walkthrough environment above it: the environment
// registers this sink for the length of an export, and the pool and
// fountain bodies pass what they hold through it. Without a registration
// nothing is handed over.


#include "render/dropletstream.h"

class LWScene;
class PlanOutline;
class WaterSheet;

class SnapshotWaterSink {
 public:
  virtual ~SnapshotWaterSink();
  // A copy of the falling sheet into the snapshot's sheets.
  virtual void AddSheet(LWScene& snapshot, const WaterSheet& sheet) = 0;
  // A flowing-water copy of the stream's nozzle mesh at rest (kind 0: a
  // waterfall's, 1: a fountain's), with the two waves of its animation,
  // its speed and its transparency (percent). The live mesh itself is then
  // left out of the snapshot's merged model, so that the water is not
  // there twice. Nothing for a stream without a nozzle.
  virtual void AddFlow(LWScene& snapshot, int kind, const DropletStream& stream,
                       const DropletStream::Params& wave1, const DropletStream::Params& wave2,
                       float speed, float transparency) = 0;
  // A solid that a water feature cuts out of the ground (not owned; it
  // must outlive the export's writing).
  virtual void AddCutSolid(LWScene& snapshot, const PlanOutline& solid) = 0;
};

// The registered sink, or null; Set returns the previous one.
SnapshotWaterSink* GetSnapshotWaterSink();
SnapshotWaterSink* SetSnapshotWaterSink(SnapshotWaterSink* sink);
