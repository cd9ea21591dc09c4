#pragma once
// The rendering layer's side of the sidewalk's model
// (objects/paving/sidewalkbody.h): the model taken by name from the model
// manager, the piece library read from the piece model file, and meshes
// made of the geometry the sidewalk built.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include <QString>
#include <vector>

#include "geometry/vertex.h"

class Model;

// The vertices of the one mesh of the one part whose name begins with the
// prefix (without regard to case), through the part's world matrix and
// moved so that their bounds start at the origin. False when there is not
// exactly one such part or it does not hold exactly one mesh.
bool ReadSidewalkPiece(Model& model, const QString& prefix, std::vector<Vertex>& out);
