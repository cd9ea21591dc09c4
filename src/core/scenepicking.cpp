// The scene's picks.

#include "core/scenepicking.h"

#include "core/scene.h"
#include "geometry/pickcontext.h"

void ScenePicking::PickObjects(PickContext& context) {
  scene_.GetGrid().Pick(context, scene_.GetTerrain());
  // Added after the pick, because the line's end point and colour depend on the hit it found.
  AddPickLine(context);
}

void ScenePicking::PickPoints(PickContext& context) {
  scene_.GetObjectList().PickPointsSelected(context);
  AddPickLine(context);
}

void ScenePicking::AddPickLine(const PickContext& context) {
  if ((GetSceneFrame().GetDebugFlags() & 1) == 0) return;
  // A miss draws the ray's full length in its own colour, so hits and misses differ on screen.
  if (context.hasHit) {
    scene_.Overlays().AddMarkerLine(context, context.hitPoint, 0xFFFF0000u);
  } else {
    scene_.Overlays().AddMarkerLine(context, context.end, 0xFFFFFFFFu);
  }
}
