/*
 * Gathers the creators of the sixteen water classes into one list by calling their getters in a
 * fixed order.
 */
#include "objects/water/waterobjects.h"

#include "objects/water/fountain.h"
#include "objects/water/jumpingjet.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "objects/water/poolaccessory.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollight.h"
#include "objects/water/poolseat.h"
#include "objects/water/poolwall.h"
#include "objects/water/rock.h"
#include "objects/water/rockborder.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "objects/water/stream.h"
#include "objects/water/waterfall.h"

// Each call returns a new vector of plain pointers. The waterfall's points to a static object, so
// a caller must not delete the entries. A further water class joins the list by adding its getter
// here.
std::vector<ControlCreator*> WaterObjectCreators() {
  return {
      GetCreatorPoolWall(), GetCreatorPoolSeat(), GetCreatorPoolStairs(), GetCreatorPool(),
      GetCreatorPoolDecking(), GetCreatorPoolLight(), GetCreatorPoolAccessory(), GetCreatorRock(),
      GetCreatorFountain(), GetCreatorWaterfall(), GetCreatorJumpingJet(),
      GetCreatorSprinklerHead(), GetCreatorSprinklerLine(), GetCreatorStream(), GetCreatorPond(),
      GetCreatorRockBorder(),
  };
}
