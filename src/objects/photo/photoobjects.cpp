// The photo objects' creators, handed to the class registration.

#include "objects/photo/photoobject.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/phototext.h"

// Collects the creators of the photo object classes into one list for class registration; a class
// whose creator is missing from it is not registered through here.
std::vector<ControlCreator*> PhotoObjectCreators() {
  return {GetCreatorPhotoObject(), GetCreatorPhotoShape(),  GetCreatorPhotoMask(),
          GetCreatorPhotoPicture(), GetCreatorPhotoRegion(), GetCreatorPhotoText(),
          GetCreatorPhotoPlant()};
}
