#pragma once
// A square deck for tests of what hangs from decks: made through the
// control table, without a style file, its decking at the elevation and
// its edge (and surface outline) built.

#include <QString>
#include <vector>

#include "core/controltable.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"

// Corners (x, z) to (x + side, z + side). The caller adds it to its scene.
inline Deck* MakeSquareDeck(ControlTable& table, float x, float z, float side, float elevation) {
  auto* deck = static_cast<Deck*>(table.CreateControl(kClassDeck));
  const std::vector<Point3> corners{Point3(x, 0, z), Point3(x + side, 0, z),
                                    Point3(x + side, 0, z + side), Point3(x, 0, z + side)};
  Shape shape;
  shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(corners.size(), kPointLine), true);
  deck->SetStyleName(QString());
  deck->InitFromShape(shape, kClassCadShape, nullptr);
  deck->SetProp(Deck::kPropElevation, QString::number(elevation));
  deck->Rebuild();
  return deck;
}
