#pragma once
// The application's snapping services. InstallSnapping registers, over the
// settings ("SnapEnabled", "SnapTypes", "SnapTolerance", "GridSize") and
// the main view's projection (View::ProjectToScreen):
// - the snap environment the snap query tests read (render/snapquery.h),
// - the scene's snapper (Scene::SnapPoint; it keeps the working query and
//   the scene's last snap query, the one the snap tip shows),
// - the outline snapper (outline points, midpoints and edges of a polyline),
// - the tools' snap tip (Tool::Draw shows the last query's tip).
// UninstallSnapping puts the previous registrations back.

class SnapQuery;

// Registers the services; calling it again does nothing.
void InstallSnapping();
// Undoes InstallSnapping.
void UninstallSnapping();

// The scene's last snap query, the one the snap tip shows (kind 0 when none
// is held or snapping is not installed). A search that found snapping off
// leaves the previous one in place.
const SnapQuery& GetLastSnapQuery();
