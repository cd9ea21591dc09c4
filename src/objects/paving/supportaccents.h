#pragma once
// How a support (a patio, a deck, a pool or its decking) takes the accents
// lying on it into its top surface: every shown accent of the scene that
// may rest on the support's box gives the support its pieces lying inside
// the support's plan outlines (AccentObject::ClipToSupport); each accent
// whose pieces came back is listed by the support and records the support
// as carrying it; and when any accent was newly listed, the top surface is
// remade from the support's polygons with the accents' pieces cut in.
//
// The surface is read and remade through HostSurfaceMeshes
// (geometry/accenttrims.h): the rendering layer supplies one over a mesh
// list, tests one over plain polygons.

#include <vector>

#include "core/control.h"
#include "geometry/accenttrims.h"
#include "geometry/box.h"

class AccentSupportSurface;
class Object;
class PlanOutline;

// The support's surface meshes, when its top is not flat: the accents'
// pieces then follow the surface (their heights read from it).
struct SupportSurfaceMeshes {
  const AccentSupportSurface* heights = nullptr;
  BoundingBox bounds;
};

// The grid the pieces are cut along when they follow an uneven surface.
inline constexpr float kSupportSurfaceCell = 6.0f;
// A surface whose heights span no more than this counts as flat.
inline constexpr float kFlatSurfaceSpan = 0.01f;

// Gathers the accents of the scene onto the support's top surface, as
// described above. With surface meshes that span more than 0.01 in height
// the pieces are split into 6 x 6 cells and take the surface's heights;
// flatter ones give the top of their bounds as the height. Accents already
// in `accents` are not listed again; the surface is remade only when one
// was newly listed. True when the surface was remade.
bool GatherAttachedObjectMeshes(Object& support, HostSurfaceMeshes& top,
                                const std::vector<const PlanOutline*>& solids,
                                const BoundingBox& box, float height,
                                const SupportSurfaceMeshes* surface,
                                std::vector<ControlRef>& accents);
