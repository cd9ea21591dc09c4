/*
 * Gathers the creators of the paving classes into one list, in a fixed order, by calling each
 * class's accessor. The vector holds plain pointers: the road's creator, for one, is a static
 * object, so a caller must not delete them.
 */
#include "objects/paving/pavingobjects.h"

#include "objects/paving/accent.h"
#include "objects/paving/curb.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/edging.h"
#include "objects/paving/gardenpath.h"
#include "objects/paving/guardrail.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairs.h"
#include "objects/paving/road.h"
#include "objects/paving/roaddecal.h"
#include "objects/paving/roadstripe.h"
#include "objects/paving/sidewalk.h"

std::vector<ControlCreator*> PavingObjectCreators() {
  return {
      GetCreatorPatio(), GetCreatorAccentObject(), GetCreatorAccentShape(), GetCreatorAccentStrip(),
      GetCreatorEdging(), GetCreatorRoadStripe(), GetCreatorGuardrail(), GetCreatorSidewalk(),
      GetCreatorCurb(), GetCreatorCurbRamp(), GetCreatorPatioStairs(), GetCreatorRoad(),
      GetCreatorRoadDecal(), GetCreatorPath(),
  };
}
