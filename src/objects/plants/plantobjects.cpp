/*
 * Gathers the creators of the plant classes into a new list; the pointers are borrowed, the plant
 * row's being a static object inside its getter, so callers must not delete them.
 */
#include "objects/plants/plantobjects.h"

#include "objects/plants/cadplantlabel.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/hedge.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "objects/plants/renderplantsymbols.h"
#include "objects/plants/treeeditor.h"

std::vector<ControlCreator*> PlantObjectCreators() {
  return {
      GetCreatorHedge(), GetCreatorPlant(), GetCreatorPlantRow(), GetCreatorPlantFill(),
      GetCreatorCadPlantLabel(), GetCreatorCadPlantLegend(), GetCreatorTreeEditor(),
      GetCreatorShrubEditor(), GetCreatorRenderPlantSymbols(),
  };
}
