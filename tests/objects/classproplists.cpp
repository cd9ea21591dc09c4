// The default record list of each class that keeps one, as the class's own
// code publishes it: the list its add tool edits and whose values travel in
// the design's default block. The store of default properties knows these
// lists only as values; the records (types, labels, limits) are reached
// here through each class.

#include "objects/classproplists.h"

#include <iterator>

#include "core/boxobj.h"
#include "core/cylinder.h"
#include "core/geomobj.h"
#include "core/groupobj.h"
#include "core/ramp.h"
#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegate.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencegate.h"
#include "objects/general/accessory.h"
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
#include "objects/models/custommodel.h"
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
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/photostrips.h"
#include "objects/photo/phototext.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/caddim.h"
#include "objects/plan/cadlabel.h"
#include "objects/plan/cadole.h"
#include "objects/plan/cadradialdim.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/dimension.h"
#include "objects/plants/cadplantlabel.h"
#include "objects/plants/hedge.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "objects/plants/treeeditor.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/legacypathgrader.h"
#include "objects/terrain/lotboundary.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/region.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/slope.h"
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
#include "render/environment/photodesign.h"

namespace {

// A class id is turned into the address of that class's own default record list by a linear search
// through a constant table. Each entry pairs an id with a small function, and only the function of
// the matching entry is called, so a lookup touches one class's list and leaves the others alone.
// Most entries wrap a static accessor of the class, while the shape kinds go through a template
// that binds the id. Nothing is copied or owned here, and an id without an entry gives null.
struct ClassListEntry {
  // This is the key of the search. The ids should be distinct, because the first entry that
  // matches wins and a later one with the same id would never be reached.
  int classId;
  // A function is stored instead of the list's address, so building the table calls no accessor
  // and the table does not depend on the order in which static objects of other source files are
  // set up. It is a plain pointer, which means that a lambda placed here must capture nothing. The
  // accessors return references, and the lambdas take their address, so an accessor that returned
  // a list by value would not compile here.
  PropRecordList* (*list)();
};

// The shape kinds share one class and keep a list per kind.
template <int KindClassId>
PropRecordList* KindList() {
  // The accessor for shapes needs the kind as an argument, but a table entry takes none. Making
  // the id a template parameter produces a separate function for each kind: KindList<kClassCadArc>
  // always asks for the list of kClassCadArc. The id therefore has to be a compile-time constant.
  return &CadShape::KindPropList(KindClassId);
}

// A class that should be found by ClassDefaultRecords needs an entry here and its header above.
// The id and the accessor are paired by hand, and the compiler cannot notice a mismatch, because
// every accessor yields the same pointer type; a wrong pair would hand out another class's
// records. Two groups differ from the usual pattern: AccentObject publishes its list as
// BasePropList, and the nine shape kinds at the end all belong to CadShape, so each id is named
// once as the key and once as the template argument. The order of the entries does not matter as
// long as the ids are distinct.
const ClassListEntry kClassLists[] = {
  {kClassCadText, [] { return &CadText::ClassPropList(); }},
  {kClassCad3DLabel, [] { return &Cad3DLabel::ClassPropList(); }},
  {kClassDimension, [] { return &Dimension::ClassPropList(); }},
  {kClassCadDim, [] { return &CadDim::ClassPropList(); }},
  {kClassCadSymbol, [] { return &CadSymbol::ClassPropList(); }},
  {kClassCadOle, [] { return &CadOle::ClassPropList(); }},
  {kClassCadRadialDim, [] { return &CadRadialDim::ClassPropList(); }},
  {kClassCadLabel, [] { return &CadLabel::ClassPropList(); }},
  {kClassDeckStairs, [] { return &DeckStairs::ClassPropList(); }},
  {kClassDeck, [] { return &Deck::ClassPropList(); }},
  {kClassBuilding, [] { return &Building::ClassPropList(); }},
  {kClassBuildingLight, [] { return &BuildingLight::ClassPropList(); }},
  {kClassFence, [] { return &Fence::ClassPropList(); }},
  {kClassPanelFence, [] { return &PanelFence::ClassPropList(); }},
  {kClassFenceGate, [] { return &FenceGate::ClassPropList(); }},
  {kClassPanelFenceGate, [] { return &PanelFenceGate::ClassPropList(); }},
  {kClassPicture, [] { return &Picture::ClassPropList(); }},
  {kClassText, [] { return &Text3D::ClassPropList(); }},
  {kClassWindow, [] { return &Window::ClassPropList(); }},
  {kClassStreetLight, [] { return &StreetLight::ClassPropList(); }},
  {kClassWallObject, [] { return &WallObject::ClassPropList(); }},
  {kClassAccessory, [] { return &Accessory::ClassPropList(); }},
  {kClassExtrusion, [] { return &Extrusion::ClassPropList(); }},
  {kClassLight, [] { return &Light::ClassPropList(); }},
  {kClassRoadAccessory, [] { return &RoadAccessory::ClassPropList(); }},
  {kClassLathe, [] { return &Lathe::ClassPropList(); }},
  {kClassLivewalkCamera, [] { return &LivewalkCamera::ClassPropList(); }},
  {kClassColumn, [] { return &Column::ClassPropList(); }},
  {kClassPartObj, [] { return &PartObj::ClassPropList(); }},
  {kClassDoor, [] { return &Door::ClassPropList(); }},
  {kClassCadPlantLabel, [] { return &CadPlantLabel::ClassPropList(); }},
  {kClassTreeEditor, [] { return &TreeEditor::ClassPropList(); }},
  {kClassShrubEditor, [] { return &ShrubEditor::ClassPropList(); }},
  {kClassPlantFill, [] { return &PlantFill::ClassPropList(); }},
  {kClassPlant, [] { return &Plant::ClassPropList(); }},
  {kClassHedge, [] { return &Hedge::ClassPropList(); }},
  {kClassPlantRow, [] { return &PlantRow::ClassPropList(); }},
  {kClassCustomModel, [] { return &CustomModel::ClassPropList(); }},
  {kClassPhotoAccessory, [] { return &PhotoAccessory::ClassPropList(); }},
  {kClassPhotoLight, [] { return &PhotoLight::ClassPropList(); }},
  {kClassPhotoShape, [] { return &PhotoShape::ClassPropList(); }},
  {kClassPhotoMask, [] { return &PhotoMask::ClassPropList(); }},
  {kClassPhotoPicture, [] { return &PhotoPicture::ClassPropList(); }},
  {kClassPhotoRegion, [] { return &PhotoRegion::ClassPropList(); }},
  {kClassPhotoPlant, [] { return &PhotoPlant::ClassPropList(); }},
  {kClassPhotoEdging, [] { return &PhotoEdging::ClassPropList(); }},
  {kClassPhotoRetWall, [] { return &PhotoRetWall::ClassPropList(); }},
  {kClassPhotoText, [] { return &PhotoText::ClassPropList(); }},
  {kClassPhotoObject, [] { return &PhotoObject::ClassPropList(); }},
  {kClassPatioStairs, [] { return &PatioStairs::ClassPropList(); }},
  {kClassCurbRamp, [] { return &CurbRamp::ClassPropList(); }},
  {kClassRoadDecal, [] { return &RoadDecal::ClassPropList(); }},
  {kClassPath, [] { return &Path::ClassPropList(); }},
  {kClassPatio, [] { return &Patio::ClassPropList(); }},
  {kClassAccentObject, [] { return &AccentObject::BasePropList(); }},
  {kClassAccentShape, [] { return &AccentShape::ClassPropList(); }},
  {kClassAccentStrip, [] { return &AccentStrip::ClassPropList(); }},
  {kClassCurb, [] { return &Curb::ClassPropList(); }},
  {kClassRoadStripe, [] { return &RoadStripe::ClassPropList(); }},
  {kClassEdging, [] { return &Edging::ClassPropList(); }},
  {kClassGuardrail, [] { return &Guardrail::ClassPropList(); }},
  {kClassRoad, [] { return &Road::ClassPropList(); }},
  {kClassSidewalk, [] { return &Sidewalk::ClassPropList(); }},
  {kClassSlope, [] { return &Slope::ClassPropList(); }},
  {kClassAreaGrader, [] { return &AreaGrader::ClassPropList(); }},
  {kClassLegacyPathGrader, [] { return &LegacyPathGrader::ClassPropList(); }},
  {kClassHeightMap, [] { return &HeightMap::ClassPropList(); }},
  {kClassRegion, [] { return &Region::ClassPropList(); }},
  {kClassContour, [] { return &Contour::ClassPropList(); }},
  {kClassHeightGrid, [] { return &HeightGrid::ClassPropList(); }},
  {kClassPathGrader, [] { return &PathGrader::ClassPropList(); }},
  {kClassOverlay, [] { return &Overlay::ClassPropList(); }},
  {kClassLotBoundary, [] { return &LotBoundary::ClassPropList(); }},
  {kClassRetWall, [] { return &RetWall::ClassPropList(); }},
  {kClassPoolLight, [] { return &PoolLight::ClassPropList(); }},
  {kClassRockBorder, [] { return &RockBorder::ClassPropList(); }},
  {kClassPoolDecking, [] { return &PoolDecking::ClassPropList(); }},
  {kClassPoolSeat, [] { return &PoolSeat::ClassPropList(); }},
  {kClassPoolStairs, [] { return &PoolStairs::ClassPropList(); }},
  {kClassSprinklerHead, [] { return &SprinklerHead::ClassPropList(); }},
  {kClassPoolWall, [] { return &PoolWall::ClassPropList(); }},
  {kClassStream, [] { return &Stream::ClassPropList(); }},
  {kClassPoolAccessory, [] { return &PoolAccessory::ClassPropList(); }},
  {kClassSprinklerLine, [] { return &SprinklerLine::ClassPropList(); }},
  {kClassFountain, [] { return &Fountain::ClassPropList(); }},
  {kClassJumpingJet, [] { return &JumpingJet::ClassPropList(); }},
  {kClassPool, [] { return &Pool::ClassPropList(); }},
  {kClassWaterfall, [] { return &Waterfall::ClassPropList(); }},
  {kClassPond, [] { return &Pond::ClassPropList(); }},
  {kClassRock, [] { return &Rock::ClassPropList(); }},
  {kClassPhotoDesign, [] { return &PhotoDesign::ClassPropList(); }},
  {kClassCylinder, [] { return &Cylinder::ClassPropList(); }},
  {kClassGeomObj, [] { return &GeomObj::ClassPropList(); }},
  {kClassRamp, [] { return &Ramp::ClassPropList(); }},
  {kClassGroup, [] { return &Group::ClassPropList(); }},
  {kClassBoxObj, [] { return &BoxObj::ClassPropList(); }},
  {kClassCadShape, KindList<kClassCadShape>},
  {kClassCadLine, KindList<kClassCadLine>},
  {kClassCadCurve, KindList<kClassCadCurve>},
  {kClassCadArc, KindList<kClassCadArc>},
  {kClassCadPie, KindList<kClassCadPie>},
  {kClassCadCircle, KindList<kClassCadCircle>},
  {kClassCadEllipse, KindList<kClassCadEllipse>},
  {kClassCadRect, KindList<kClassCadRect>},
  {kClassCadRoundRect, KindList<kClassCadRoundRect>},
};

}  // namespace

// The result points at the list the class itself uses, so a change made through it is seen by
// everyone who reads that list, and a test that alters values should put them back. The caller
// does not own the list and must not delete it. Since the result can be null, it has to be checked
// before use whenever the id may lie outside the table.
PropRecordList* ClassDefaultRecords(int classId) {
  // The table is not sorted by id, so the search goes through it from the start. The entry is
  // taken by reference, as only its two small fields are read.
  for (const ClassListEntry& entry : kClassLists) {
    // The accessor runs here, on a match, and not earlier. A list that its class creates on first
    // use would therefore come into being at this call, and asking for kClassPond runs the Pond
    // accessor and no other.
    if (entry.classId == classId) return entry.list();
  }
  // Null tells an id that has no entry from a class whose list exists but holds no records, which
  // would come back as a valid pointer to an empty list.
  return nullptr;
}
