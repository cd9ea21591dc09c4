#pragma once
// The mesh builder with its mesh-making operations. The class itself (its
// lists and filling operations) is declared in geometry/meshstorage.h so
// that geometry code can fill builders; the operations that read and make
// meshes are defined in render/meshbuilder.cpp.

#include "geometry/clipflags.h"
#include "geometry/meshstorage.h"
#include "render/mesh.h"

// The rendering layer's mesh maker, for registration with SetMeshMaker at
// start-up: MakeMeshes is MeshBuilder::MakeMeshes; MakeMeshesByMaterial
// makes the same meshes (clear with flag 1).
MeshMaker& GetRenderMeshMaker();
