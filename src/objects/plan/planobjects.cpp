// The creators of the plan annotation classes, handed to the class
// registration by the application.

#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadlabel.h"
#include "objects/plan/cadole.h"
#include "objects/plan/caddim.h"
#include "objects/plan/cadradialdim.h"
#include "objects/plan/dimension.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/compass.h"

namespace {

// The annotation base itself makes nothing: every annotation has a class
// of its own.
AbstractClassCreator<kClassCadObject> gCadObjectCreator;

}  // namespace

std::vector<ControlCreator*> PlanObjectCreators() {
  std::vector<ControlCreator*> creators = {&gCadObjectCreator};
  for (ControlCreator* creator : CadShapeCreators()) creators.push_back(creator);
  creators.push_back(GetCreatorCadSymbol());
  creators.push_back(GetCreatorCadText());
  creators.push_back(GetCreatorCompass());
  creators.push_back(GetCreatorCadDim());
  creators.push_back(GetCreatorCadRadialDim());
  creators.push_back(GetCreatorDimension());
  creators.push_back(GetCreatorCadLabel());
  creators.push_back(GetCreatorCad3DLabel());
  creators.push_back(GetCreatorCadOle());
  return creators;
}
