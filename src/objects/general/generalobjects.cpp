/*
 * Gathers the creators of the general object classes into one list by calling each class's
 * accessor in turn.
 */
#include "objects/general/generalobjects.h"

#include "objects/general/accessory.h"
#include "objects/general/actor.h"
#include "objects/general/column.h"
#include "objects/general/door.h"
#include "objects/general/extrusion.h"
#include "objects/general/lathe.h"
#include "objects/general/light.h"
#include "objects/general/livewalkcamera.h"
#include "objects/general/picture.h"
#include "objects/general/roadaccessory.h"
#include "objects/general/streetlight.h"
#include "objects/general/text3d.h"
#include "objects/general/wallobject.h"
#include "objects/general/window.h"

std::vector<ControlCreator*> GeneralObjectCreators() {
  // The extrusion, lathe and light accessors return pointers to static objects, so the list does
  // not own them and a caller must not delete them.
  return {
      GetCreatorExtrusion(), GetCreatorLathe(), GetCreatorPicture(), GetCreatorText3D(),
      GetCreatorAccessory(), GetCreatorRoadAccessory(), GetCreatorLight(), GetCreatorStreetLight(),
      GetCreatorActor(), GetCreatorLivewalkCamera(), GetCreatorWallObject(), GetCreatorWindow(),
      GetCreatorDoor(), GetCreatorColumn(), GetCreatorPartObj(),
  };
}
