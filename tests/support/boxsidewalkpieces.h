#pragma once
// Box pieces standing in for the sidewalk piece library in tests of the
// paving objects: for every curb type and piece kind (the ramp pieces among
// them) a walk band 60 wide and the straight curb of each type as wide as
// the type's real one (6, 24 and 12). The shared library is filled once.

#include <vector>

#include "geometry/vertex.h"
#include "objects/paving/sidewalkmesh.h"

inline void FillBoxSidewalkPieces() {
  SidewalkPieceLibrary& library = SharedSidewalkPieces();
  if (library.IsLoaded()) return;
  auto box = [](float width) {
    std::vector<Vertex> vertices;
    for (float x : {0.0f, 120.0f}) {
      vertices.push_back({x, 0, 0, 0, 0, -1, 0, 0});
      vertices.push_back({x, 6, 0, 0, 1, 0, 0, 0});
      vertices.push_back({x, 6, width, 0, 1, 0, 0, 0});
      vertices.push_back({x, 0, width, 0, 0, 1, 0, 0});
    }
    return vertices;
  };
  const float curbWidths[] = {0, 6, 24, 12};
  for (int type = 0; type < kSidewalkCurbTypes; ++type)
    for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
      MakeSidewalkTiling(box(60), library.EditRecord(type, kind, kSidewalkWalkBand));
      if (type > 0)
        MakeSidewalkTiling(box(curbWidths[type]),
                           library.EditRecord(type, kind, kSidewalkCurbBand));
    }
  library.SetLoaded(true);
}
