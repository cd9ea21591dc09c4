#include "core/classes.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/boxobj.h"
#include "core/control.h"
#include "core/creator.h"
#include "core/cylinder.h"
#include "core/groupobj.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/cformat.h"
#include "util/appservices.h"

namespace {

// Each row holds the class's id, its name, the id of its direct base, a number that the code below
// does not read, and whether the class makes objects. The position matters: AccentObject is the
// first row and has id 1, Control is the sixth and has id 6. A row put in the middle therefore
// renumbers the rows after it, and the id constants have to move with it. A base may stand below
// its derived classes, as Object does for AccentObject.
constexpr ClassInfo kClasses[] = {
    {kClassAccentObject, "AccentObject", kClassObject, 12, false},
    {kClassAccentShape, "AccentShape", kClassAccentObject, 12, true},
    {kClassAccentStrip, "AccentStrip", kClassAccentObject, 12, true},
    {kClassAddAccentShapeTool, "AddAccentShapeTool", kClassAddShapeTool, 12, true},
    {kClassAddAccentStripTool, "AddAccentStripTool", kClassAddShapeTool, 12, true},
    {kClassControl, "Control", kClassNone, 3, false},
    {kClassLegacyPathGrader, "LegacyPathGrader", kClassObject, 13, true},
    {kClassPhotoDesign, "PhotoDesign", kClassPhotoAccessory, 18, true},
    {kClassRegionBorderTool, "RegionBorderTool", kClassTool, 10, true},
    {kClassLWFireEffect, "LWFireEffect", kClassFireEffect, 19, true},
    {kClassLWParticleEmitter, "LWParticleEmitter", kClassParticleEmitter, 19, true},
    {kClassLWWaterFlow, "LWWaterFlow", kClassControl, 19, true},
    {kClassScene, "Scene", kClassControl, 3, true},
    {kClassAccessory, "Accessory", kClassObject, 4, true},
    {kClassActor, "Actor", kClassObject, 4, true},
    {kClassAreaGrader, "AreaGrader", kClassObject, 4, true},
    {kClassBuildingLight, "BuildingLight", kClassWallObject, 11, true},
    {kClassBoxObj, "BoxObj", kClassGeomObj, 4, true},
    {kClassBuilding, "Building", kClassObject, 11, true},
    {kClassCad3DLabel, "Cad3DLabel", kClassCadObject, 17, true},
    {kClassCadDim, "CadDim", kClassCadObject, 17, true},
    {kClassCadLabel, "CadLabel", kClassCadObject, 17, true},
    {kClassCadObject, "CadObject", kClassObject, 17, false},
    {kClassCadOle, "CadOle", kClassCadObject, 17, true},
    {kClassCadPlantLabel, "CadPlantLabel", kClassCadObject, 17, true},
    {kClassCadPlantLegend, "CadPlantLegend", kClassCadObject, 17, true},
    {kClassCadRadialDim, "CadRadialDim", kClassCadObject, 17, true},
    {kClassCadShape, "CadShape", kClassCadObject, 17, true},
    {kClassCadLine, "CadLine", kClassCadObject, 17, true},
    {kClassCadCurve, "CadCurve", kClassCadObject, 17, true},
    {kClassCadArc, "CadArc", kClassCadObject, 17, true},
    {kClassCadPie, "CadPie", kClassCadObject, 17, true},
    {kClassCadCircle, "CadCircle", kClassCadObject, 17, true},
    {kClassCadEllipse, "CadEllipse", kClassCadObject, 17, true},
    {kClassCadRect, "CadRect", kClassCadObject, 17, true},
    {kClassCadRoundRect, "CadRoundRect", kClassCadObject, 17, true},
    {kClassCadSymbol, "CadSymbol", kClassCadObject, 17, true},
    {kClassCadText, "CadText", kClassCadObject, 17, true},
    {kClassColumn, "Column", kClassAccessory, 14, true},
    {kClassCompass, "Compass", kClassObject, 17, true},
    {kClassContour, "Contour", kClassObject, 13, true},
    {kClassContourMap, "ContourMap", kClassObject, 13, true},
    {kClassCurb, "Curb", kClassSidewalk, 12, true},
    {kClassCurbRamp, "CurbRamp", kClassObject, 12, true},
    {kClassCustomModel, "CustomModel", kClassObject, 16, true},
    {kClassCylinder, "Cylinder", kClassGeomObj, 16, true},
    {kClassDeck, "Deck", kClassObject, 11, true},
    {kClassDeckStairs, "DeckStairs", kClassObject, 11, true},
    {kClassDimension, "Dimension", kClassObject, 17, true},
    {kClassDoor, "Door", kClassWallObject, 11, true},
    {kClassEdging, "Edging", kClassObject, 12, true},
    {kClassExtrusion, "Extrusion", kClassGeomObj, 16, true},
    {kClassFence, "Fence", kClassObject, 11, true},
    {kClassFenceGate, "FenceGate", kClassObject, 11, true},
    {kClassFountain, "Fountain", kClassAccessory, 14, true},
    {kClassGeomObj, "GeomObj", kClassObject, 4, false},
    {kClassGroup, "Group", kClassObject, 16, true},
    {kClassGuardrail, "Guardrail", kClassObject, 12, true},
    {kClassHedge, "Hedge", kClassObject, 15, true},
    {kClassHeightGrid, "HeightGrid", kClassObject, 13, true},
    {kClassHeightMap, "HeightMap", kClassObject, 13, true},
    {kClassJumpingJet, "JumpingJet", kClassAccessory, 14, true},
    {kClassLathe, "Lathe", kClassGeomObj, 16, true},
    {kClassLight, "Light", kClassAccessory, 14, true},
    {kClassLotBoundary, "LotBoundary", kClassObject, 13, true},
    {kClassObject, "Object", kClassControl, 4, false},
    {kClassOverlay, "Overlay", kClassRegion, 13, true},
    {kClassPanelFence, "PanelFence", kClassObject, 11, true},
    {kClassPanelFenceGate, "PanelFenceGate", kClassObject, 11, true},
    {kClassPartObj, "PartObj", kClassAccessory, 14, true},
    {kClassPath, "Path", kClassRegion, 12, true},
    {kClassPathGrader, "PathGrader", kClassObject, 13, true},
    {kClassPatio, "Patio", kClassObject, 12, true},
    {kClassPatioStairs, "PatioStairs", kClassObject, 12, true},
    {kClassPhotoAccessory, "PhotoAccessory", kClassPhotoObject, 18, true},
    {kClassPhotoEdging, "PhotoEdging", kClassPhotoObject, 18, true},
    {kClassPhotoLight, "PhotoLight", kClassPhotoAccessory, 18, true},
    {kClassPhotoMask, "PhotoMask", kClassPhotoShape, 18, true},
    {kClassPhotoObject, "PhotoObject", kClassObject, 18, false},
    {kClassPhotoPicture, "PhotoPicture", kClassPhotoShape, 18, true},
    {kClassPhotoPlant, "PhotoPlant", kClassPhotoShape, 18, true},
    {kClassPhotoRegion, "PhotoRegion", kClassPhotoShape, 18, true},
    {kClassPhotoRetWall, "PhotoRetWall", kClassPhotoObject, 18, true},
    {kClassPhotoShape, "PhotoShape", kClassPhotoObject, 18, false},
    {kClassPhotoText, "PhotoText", kClassCadText, 18, true},
    {kClassPicture, "Picture", kClassObject, 4, true},
    {kClassPlant, "Plant", kClassAccessory, 15, true},
    {kClassPlantFill, "PlantFill", kClassObject, 15, true},
    {kClassPlantRow, "PlantRow", kClassObject, 15, true},
    {kClassPond, "Pond", kClassRegion, 14, true},
    {kClassPool, "Pool", kClassObject, 14, true},
    {kClassPoolAccessory, "PoolAccessory", kClassAccessory, 14, true},
    {kClassPoolDecking, "PoolDecking", kClassObject, 14, true},
    {kClassPoolLight, "PoolLight", kClassLight, 14, true},
    {kClassPoolSeat, "PoolSeat", kClassObject, 14, true},
    {kClassPoolStairs, "PoolStairs", kClassObject, 14, true},
    {kClassPoolWall, "PoolWall", kClassObject, 14, true},
    {kClassRamp, "Ramp", kClassGeomObj, 12, true},
    {kClassLivewalkCamera, "LivewalkCamera", kClassObject, 4, true},
    {kClassRegion, "Region", kClassObject, 13, true},
    {kClassRenderBatch, "RenderBatch", kClassObject, 4, true},
    {kClassRenderPlantSymbols, "RenderPlantSymbols", kClassObject, 15, true},
    {kClassRetWall, "RetWall", kClassObject, 13, true},
    {kClassRoad, "Road", kClassRegion, 12, true},
    {kClassRoadAccessory, "RoadAccessory", kClassAccessory, 12, true},
    {kClassRoadDecal, "RoadDecal", kClassOverlay, 12, true},
    {kClassRoadStripe, "RoadStripe", kClassObject, 12, true},
    {kClassRock, "Rock", kClassAccessory, 14, true},
    {kClassRockBorder, "RockBorder", kClassObject, 14, true},
    {kClassShrubEditor, "ShrubEditor", kClassTreeEditor, 15, true},
    {kClassSidewalk, "Sidewalk", kClassObject, 12, true},
    {kClassSlope, "Slope", kClassObject, 13, true},
    {kClassSprinklerHead, "SprinklerHead", kClassAccessory, 14, true},
    {kClassSprinklerLine, "SprinklerLine", kClassObject, 14, true},
    {kClassStream, "Stream", kClassRegion, 14, true},
    {kClassStreetLight, "StreetLight", kClassLight, 12, true},
    {kClassTerrain, "Terrain", kClassObject, 13, true},
    {kClassRenderTerrain2, "RenderTerrain2", kClassObject, 13, true},
    {kClassText, "Text", kClassObject, 4, true},
    {kClassTreeEditor, "TreeEditor", kClassObject, 15, true},
    {kClassWallObject, "WallObject", kClassObject, 4, false},
    {kClassWaterfall, "Waterfall", kClassAccessory, 14, true},
    {kClassWindow, "Window", kClassWallObject, 4, true},
    {kClassAddAccessoryTool, "AddAccessoryTool", kClassCreateTool, 10, true},
    {kClassAddAreaGraderTool, "AddAreaGraderTool", kClassAddShapeTool, 10, true},
    {kClassAddBuildingLightTool, "AddBuildingLightTool", kClassAddWallObjectTool, 10, true},
    {kClassAddBuildingTool, "AddBuildingTool", kClassAddShapeTool, 10, true},
    {kClassAddBoxTool, "AddBoxTool", kClassAddShapeTool, 10, true},
    {kClassAddCad3DLabelTool, "AddCad3DLabelTool", kClassAddShapeTool, 10, true},
    {kClassAddCadArcTool, "AddCadArcTool", kClassAddShapeTool, 10, true},
    {kClassAddCadCircleTool, "AddCadCircleTool", kClassAddShapeTool, 10, true},
    {kClassAddCadCurveTool, "AddCadCurveTool", kClassAddShapeTool, 10, true},
    {kClassAddCadDimTool, "AddCadDimTool", kClassCreateTool, 10, true},
    {kClassAddCadEllipseTool, "AddCadEllipseTool", kClassAddShapeTool, 10, true},
    {kClassAddCadLabelTool, "AddCadLabelTool", kClassAddShapeTool, 10, true},
    {kClassAddCadLineTool, "AddCadLineTool", kClassAddShapeTool, 10, true},
    {kClassAddCadOleTool, "AddCadOleTool", kClassCreateTool, 10, true},
    {kClassAddCadPieTool, "AddCadPieTool", kClassAddShapeTool, 10, true},
    {kClassAddCadPlantLabelTool, "AddCadPlantLabelTool", kClassAddShapeTool, 10, true},
    {kClassAddCadPlantLegendTool, "AddCadPlantLegendTool", kClassCreateTool, 10, true},
    {kClassAddCadRadialDimTool, "AddCadRadialDimTool", kClassCreateTool, 10, true},
    {kClassAddCadRectTool, "AddCadRectTool", kClassAddShapeTool, 10, true},
    {kClassAddCadRoundRectTool, "AddCadRoundRectTool", kClassAddShapeTool, 10, true},
    {kClassAddCadShapeTool, "AddCadShapeTool", kClassAddShapeTool, 10, true},
    {kClassAddCadSymbolTool, "AddCadSymbolTool", kClassCreateTool, 10, true},
    {kClassAddCadTextTool, "AddCadTextTool", kClassCreateTool, 10, true},
    {kClassAddColumnTool, "AddColumnTool", kClassAddAccessoryTool, 10, true},
    {kClassAddContourTool, "AddContourTool", kClassAddShapeTool, 10, true},
    {kClassAddCurbRampTool, "AddCurbRampTool", kClassCreateTool, 10, true},
    {kClassAddCurbTool, "AddCurbTool", kClassAddShapeTool, 10, true},
    {kClassAddCylinderTool, "AddCylinderTool", kClassAddShapeTool, 10, true},
    {kClassAddDeckStairsTool, "AddDeckStairsTool", kClassCreateTool, 10, true},
    {kClassAddDeckTool, "AddDeckTool", kClassAddShapeTool, 10, true},
    {kClassAddDimensionTool, "AddDimensionTool", kClassAddShapeTool, 10, true},
    {kClassAddDoorTool, "AddDoorTool", kClassAddWallObjectTool, 10, true},
    {kClassAddEdgingTool, "AddEdgingTool", kClassAddShapeTool, 10, true},
    {kClassAddExtrusionTool, "AddExtrusionTool", kClassAddShapeTool, 10, true},
    {kClassAddFenceGateTool, "AddFenceGateTool", kClassCreateTool, 10, true},
    {kClassAddFenceTool, "AddFenceTool", kClassAddShapeTool, 10, true},
    {kClassAddFountainTool, "AddFountainTool", kClassAddAccessoryTool, 10, true},
    {kClassAddGuardrailTool, "AddGuardrailTool", kClassAddShapeTool, 10, true},
    {kClassAddHedgeTool, "AddHedgeTool", kClassAddShapeTool, 10, true},
    {kClassAddHeightGridTool, "AddHeightGridTool", kClassCreateTool, 10, true},
    {kClassAddHeightMapTool, "AddHeightMapTool", kClassCreateTool, 10, true},
    {kClassAddJumpingJetTool, "AddJumpingJetTool", kClassAddAccessoryTool, 10, true},
    {kClassAddLatheTool, "AddLatheTool", kClassAddShapeTool, 10, true},
    {kClassAddLightTool, "AddLightTool", kClassAddAccessoryTool, 10, true},
    {kClassAddLotBoundaryTool, "AddLotBoundaryTool", kClassAddShapeTool, 10, true},
    {kClassAddOverlayTool, "AddOverlayTool", kClassCreateTool, 10, true},
    {kClassAddPanelFenceGateTool, "AddPanelFenceGateTool", kClassCreateTool, 10, true},
    {kClassAddPanelFenceTool, "AddPanelFenceTool", kClassAddShapeTool, 10, true},
    {kClassAddPartTool, "AddPartTool", kClassAddAccessoryTool, 10, true},
    {kClassAddPathGraderTool, "AddPathGraderTool", kClassAddPathTool, 10, true},
    {kClassAddPathTool, "AddPathTool", kClassAddShapeTool, 10, true},
    {kClassAddPatioStairsTool, "AddPatioStairsTool", kClassAddShapeTool, 10, true},
    {kClassAddPatioTool, "AddPatioTool", kClassAddShapeTool, 10, true},
    {kClassAddPhotoAccessoryTool, "AddPhotoAccessoryTool", kClassCreateTool, 10, true},
    {kClassAddPhotoEdgingTool, "AddPhotoEdgingTool", kClassAddShapeTool, 10, true},
    {kClassAddPhotoLightTool, "AddPhotoLightTool", kClassAddPhotoAccessoryTool, 10, true},
    {kClassAddPhotoMaskTool, "AddPhotoMaskTool", kClassAddShapeTool, 10, true},
    {kClassAddPhotoPictureTool, "AddPhotoPictureTool", kClassAddPhotoRectTool, 10, true},
    {kClassAddPhotoPlantTool, "AddPhotoPlantTool", kClassAddPhotoRectTool, 10, true},
    {kClassAddPhotoRectTool, "AddPhotoRectTool", kClassCreateTool, 10, false},
    {kClassAddPhotoRegionTool, "AddPhotoRegionTool", kClassAddShapeTool, 10, true},
    {kClassAddPhotoRetWallTool, "AddPhotoRetWallTool", kClassAddShapeTool, 10, true},
    {kClassAddPhotoTextTool, "AddPhotoTextTool", kClassAddCadTextTool, 10, true},
    {kClassAddPictureTool, "AddPictureTool", kClassCreateTool, 10, true},
    {kClassAddPlantFillTool, "AddPlantFillTool", kClassAddShapeTool, 10, true},
    {kClassAddPlantRowTool, "AddPlantRowTool", kClassAddShapeTool, 10, true},
    {kClassAddPlantTool, "AddPlantTool", kClassAddAccessoryTool, 10, true},
    {kClassAddPondTool, "AddPondTool", kClassAddRegionTool, 10, true},
    {kClassAddPoolAccessoryTool, "AddPoolAccessoryTool", kClassAddAccessoryTool, 10, true},
    {kClassAddPoolDeckingTool, "AddPoolDeckingTool", kClassAddShapeTool, 10, true},
    {kClassAddPoolLightTool, "AddPoolLightTool", kClassCreateTool, 10, true},
    {kClassAddPoolSeatTool, "AddPoolSeatTool", kClassAddShapeTool, 10, true},
    {kClassAddPoolStairsTool, "AddPoolStairsTool", kClassAddShapeTool, 10, true},
    {kClassAddPoolTool, "AddPoolTool", kClassAddShapeTool, 10, true},
    {kClassAddPoolWallTool, "AddPoolWallTool", kClassAddShapeTool, 10, true},
    {kClassAddRampTool, "AddRampTool", kClassAddShapeTool, 10, true},
    {kClassAddLivewalkCameraTool, "AddLivewalkCameraTool", kClassAddShapeTool, 10, true},
    {kClassAddRegionTool, "AddRegionTool", kClassAddShapeTool, 10, true},
    {kClassAddRetWallTool, "AddRetWallTool", kClassAddShapeTool, 10, true},
    {kClassAddRoadAccessoryTool, "AddRoadAccessoryTool", kClassAddAccessoryTool, 10, true},
    {kClassAddRoadDecalTool, "AddRoadDecalTool", kClassCreateTool, 10, true},
    {kClassAddRoadStripeTool, "AddRoadStripeTool", kClassAddShapeTool, 10, true},
    {kClassAddRoadTool, "AddRoadTool", kClassAddShapeTool, 10, true},
    {kClassAddRockBorderTool, "AddRockBorderTool", kClassAddShapeTool, 10, true},
    {kClassAddRockTool, "AddRockTool", kClassAddAccessoryTool, 10, true},
    {kClassAddShapeTool, "AddShapeTool", kClassCreateTool, 10, false},
    {kClassAddShrubEditorTool, "AddShrubEditorTool", kClassCreateTool, 10, true},
    {kClassAddSidewalkTool, "AddSidewalkTool", kClassAddShapeTool, 10, true},
    {kClassAddSlopeTool, "AddSlopeTool", kClassCreateTool, 10, true},
    {kClassAddSprinklerHeadTool, "AddSprinklerHeadTool", kClassAddAccessoryTool, 10, true},
    {kClassAddSprinklerLineTool, "AddSprinklerLineTool", kClassAddShapeTool, 10, true},
    {kClassAddStreamTool, "AddStreamTool", kClassAddPathTool, 10, true},
    {kClassAddStreetLightTool, "AddStreetLightTool", kClassAddAccessoryTool, 10, true},
    {kClassAddTextTool, "AddTextTool", kClassCreateTool, 10, true},
    {kClassAddTreeEditorTool, "AddTreeEditorTool", kClassCreateTool, 10, true},
    {kClassAddWallObjectTool, "AddWallObjectTool", kClassCreateTool, 10, false},
    {kClassAddWaterfallTool, "AddWaterfallTool", kClassAddAccessoryTool, 10, true},
    {kClassAddWindowTool, "AddWindowTool", kClassAddWallObjectTool, 10, true},
    {kClassChamferTool, "ChamferTool", kClassFilletTool, 10, true},
    {kClassCopingTool, "CopingTool", kClassTool, 10, true},
    {kClassCreateTool, "CreateTool", kClassTool, 10, false},
    {kClassDeckRailingTool, "DeckRailingTool", kClassTool, 10, true},
    {kClassFilletTool, "FilletTool", kClassSubSelectTool, 10, true},
    {kClassMirrorTool, "MirrorTool", kClassTool, 10, true},
    {kClassMovePoolLightTool, "MovePoolLightTool", kClassMoveTool, 10, true},
    {kClassMoveTool, "MoveTool", kClassTransformTool, 10, true},
    {kClassOffsetTool, "OffsetTool", kClassTransformTool, 10, true},
    {kClassOrbitTool, "OrbitTool", kClassTool, 10, true},
    {kClassPanoramaTool, "PanoramaTool", kClassTool, 10, true},
    {kClassPanTool, "PanTool", kClassTool, 10, true},
    {kClassPoolEdgeTool, "PoolEdgeTool", kClassTool, 10, false},
    {kClassPoolCopingTool, "PoolCopingTool", kClassPoolEdgeTool, 10, true},
    {kClassPoolNegEdgeTool, "PoolNegEdgeTool", kClassPoolEdgeTool, 10, true},
    {kClassLivewalkTool, "LivewalkTool", kClassTool, 10, true},
    {kClassResizeOverlayTool, "ResizeOverlayTool", kClassTool, 10, true},
    {kClassRockBorderTool, "RockBorderTool", kClassTool, 10, true},
    {kClassRoofTypeTool, "RoofTypeTool", kClassTool, 10, true},
    {kClassRotateTool, "RotateTool", kClassTransformTool, 10, true},
    {kClassScaleTool, "ScaleTool", kClassTransformTool, 10, true},
    {kClassSelectTool, "SelectTool", kClassTool, 10, true},
    {kClassSetRulerOriginTool, "SetRulerOriginTool", kClassTool, 10, true},
    {kClassSidewalkTool, "SidewalkTool", kClassTool, 10, true},
    {kClassSubMoveTool, "SubMoveTool", kClassSubTransformTool, 10, true},
    {kClassSubRotateTool, "SubRotateTool", kClassSubTransformTool, 10, true},
    {kClassSubScaleTool, "SubScaleTool", kClassSubTransformTool, 10, true},
    {kClassSubSelectTool, "SubSelectTool", kClassTool, 10, true},
    {kClassSubTransformTool, "SubTransformTool", kClassSubSelectTool, 10, false},
    {kClassTool, "Tool", kClassControl, 10, false},
    {kClassTransformTool, "TransformTool", kClassSelectTool, 10, false},
    {kClassZoomRectTool, "ZoomRectTool", kClassTool, 10, true},
    {kClassZoomTool, "ZoomTool", kClassTool, 10, true},
    {kClassBird, "Bird", kClassActor, 19, true},
    {kClassButterfly, "Butterfly", kClassActor, 19, true},
    {kClassFish, "Fish", kClassActor, 19, true},
    {kClassFishFood, "FishFood", kClassActor, 19, true},
    {kClassEffect, "Effect", kClassControl, 19, false},
    {kClassFireEffect, "FireEffect", kClassEffect, 19, true},
    {kClassLightEffect, "LightEffect", kClassEffect, 19, true},
    {kClassParticleEmitter, "ParticleEmitter", kClassEffect, 19, true},
    {kClassSoundEffect, "SoundEffect", kClassEffect, 19, true},
    {kClassWaterRippleEmitter, "WaterRippleEmitter", kClassEffect, 19, true},
    {kClassLMapMgr, "LMapMgr", kClassControl, 19, true},
    {kClassSkybox, "Skybox", kClassObject, 19, true},
};

// FindClassInfo checks an id against kClassCount and not against the array, so a count that
// differs from the number of rows would let it index past the end or hide the last rows.
static_assert(std::size(kClasses) == kClassCount);

// Runs in the compiler over the whole table. The first test ties each id to its row, the second
// keeps each base id either kClassNone or within the id range. It does not test that the chains of
// bases end; IsClassDerivedFrom has its own bound for that.
constexpr bool IdsFollowTheTable() {
  for (int i = 0; i < kClassCount; ++i) {
    // Row 0 must carry id 1 and row 12, Scene, id 13. Two rows that change places fail here,
    // although the count of rows is still right.
    if (kClasses[i].id != i + 1) return false;
    if (kClasses[i].baseId < kClassNone || kClasses[i].baseId > kClassCount) return false;
  }
  return true;
}
// FindClassInfo, StandIns and RegisterAllCreators all turn an id into an index by subtracting 1,
// and the registry is expected to give out the same numbers. This check is what lets them do it
// without a search.
static_assert(IdsFollowTheTable(), "class ids must run from 1 in table order");

// The creator that stands for a class until the class's own code provides
// one. An abstract class makes nothing anyway; a concrete class refuses.
class StandInCreator final : public ControlCreator {
 public:
  explicit StandInCreator(const ClassInfo* info) : info_(info) {}

  Control* Create(int id, uint32_t serial) const override {
    // Only a class that could have objects is worth a log line. For AccentObject, an abstract
    // base, the call returns null silently; for AccentShape it first logs the name and the id 2.
    if (info_->createsObjects) {
      AppLog("Control class %s (%d) cannot be created: it is not part of this build",
             info_->name, info_->id);
    }
    return nullptr;
  }
  int GetClassId() const override { return info_->id; }
  QString GetClassName() const override { return QString::fromLatin1(info_->name); }

 private:
  const ClassInfo* info_;
};

std::vector<StandInCreator>& StandIns() {
  static std::vector<StandInCreator> standIns = [] {
    std::vector<StandInCreator> list;
    list.reserve(kClassCount);
    for (const ClassInfo& info : kClasses) list.emplace_back(&info);
    return list;
  }();
  return standIns;
}

// The creators that the scene core itself provides.
// The classes built so far. The system objects that the scene makes at its
// start (sky box, terrain, plant symbols) are bare stand-ins until their own
// classes come; the render batch is the core's own. The compass's own class
// comes with the plan annotations, which the program hands in: its stand-in
// is left out here.
std::vector<ControlCreator*> CoreCreators() {
  // The vector is a new list of plain pointers on each call; it does not own the creators, and
  // dropping the list leaves them alone.
  std::vector<ControlCreator*> creators = {GetCreatorControl(), GetCreatorScene(),
                                           GetCreatorGroup(),   GetCreatorBoxObj(),
                                           GetCreatorGeomObj(), GetCreatorRenderBatch()};
  creators.push_back(GetCreatorCylinder());
  // The abstract bases that no library above the core hands in: their own
  // creators make nothing, and answer their class's name and id.
  static AbstractClassCreator<kClassObject> object;
  // These creators are static because their addresses leave the function in the returned list and
  // then go into the registry. As ordinary locals they would be gone before the first use.
  static AbstractClassCreator<kClassCreateTool> createTool;
  static AbstractClassCreator<kClassAddWallObjectTool> addWallObjectTool;
  creators.push_back(&object);
  creators.push_back(&createTool);
  creators.push_back(&addWallObjectTool);
  for (ControlCreator* creator : SystemStandInCreators()) {
    const int classId = creator->GetClassId();
    if (classId != kClassCompass && classId != kClassRenderBatch) creators.push_back(creator);
  }
  return creators;
}

// Maps A to Z onto a to z by adding 32, so 'B' (66) becomes 'b' (98), and leaves all other
// characters as they are. An accented capital thus equals only itself, and the result does not
// depend on the locale.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

}  // namespace

// The span is a view of the static table, not a copy, and stays valid for the whole run. Its index
// is the class id minus 1.
std::span<const ClassInfo> ClassTable() { return kClasses; }

// Id 1 gives the first row and kClassCount the last. An id outside that range gives null, which
// callers use as the end of a chain of bases or as the sign of an unknown class. The pointer
// refers to the table itself and is not to be freed.
const ClassInfo* FindClassInfo(int classId) {
  if (classId < 1 || classId > kClassCount) return nullptr;
  return &kClasses[classId - 1];
}

// An unknown id gives an empty string instead of an error, so a caller that needs to tell the
// cases apart has to test for it.
QString ClassNameOf(int classId) {
  const ClassInfo* info = FindClassInfo(classId);
  return info ? QString::fromLatin1(info->name) : QString();
}

// Climbs from the class to its bases, one table row per step, until it meets baseId or leaves the
// table. The class itself counts as derived: the first comparison is made before the first step
// up. For ChamferTool and Tool the steps are ChamferTool, FilletTool, SubSelectTool, Tool, and the
// answer is true.
bool IsClassDerivedFrom(int classId, int baseId) {
  // Chains end at kClassNone, but it is no class, so nothing counts as derived from it.
  if (baseId == kClassNone) return false;
  // The table's chains are at most a handful of classes deep; the bound
  // guards against a cycle.
  for (int depth = 0; depth <= kClassCount; ++depth) {
    const ClassInfo* info = FindClassInfo(classId);
    // Reached with an unknown class id at the start, or after the step above Control, whose base
    // is kClassNone. In both cases baseId was not on the way.
    if (!info) return false;
    if (info->id == baseId) return true;
    classId = info->baseId;
  }
  // Comes into play only if base ids form a ring, which the compile-time check does not rule out.
  // A chain without a ring visits at most kClassCount rows and then one id that has no row, which
  // the loop's kClassCount + 1 passes cover.
  return false;
}

// Compares without regard to the case of ASCII letters, so "boxobj" equals "BoxObj". Two empty
// names are equal.
bool ClassNamesEqual(QStringView a, QStringView b) {
  // Equal lengths are needed before the loop, which uses the one index for both strings and checks
  // it against a alone.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode())) return false;
  }
  return true;
}

// Compares with a table name without building a QString for it, which suits the search through the
// rows in RegisterAllCreators. The second argument must be a non-null, zero-terminated string, as
// its end is found only by its terminator.
bool ClassNamesEqual(QStringView a, const char* ascii) {
  qsizetype i = 0;
  for (; ascii[i]; ++i) {
    // The ASCII name goes on after the other has ended, as with "Scen" against "Scene" at index 4.
    // The test has to come before a[i] is read.
    if (i >= a.size()) return false;
    // The cast keeps a byte above 127 from being widened as a negative number where char is
    // signed, which would turn it into a quite different character.
    if (FoldAscii(a[i].unicode()) != FoldAscii(static_cast<unsigned char>(ascii[i]))) return false;
  }
  // Catches the opposite case, a longer first name: "Scenes" matches "Scene" for five characters,
  // but its size is 6, so the answer is false.
  return i == a.size();
}

// StandInCreator is local to this file, so code elsewhere cannot name the type and has to ask
// here. The test is on the type of the object, not on its class id, and a null pointer gives
// false.
bool IsStandInCreator(const ControlCreator* creator) {
  return dynamic_cast<const StandInCreator*>(creator) != nullptr;
}

// Works in two passes: the first sorts the creators into a list indexed by class id and reports
// those that do not fit, the second registers one for each row. The registry takes the pointers
// from the caller's list, so those creators have to live as long as the registry uses them. Null
// entries in the list are allowed and skipped.
void RegisterAllCreators(CreatorRegistry& registry, std::span<ControlCreator* const> creators) {
  // The registry must be as yet unfilled, which shows as a slot count of 1. The second pass
  // expects the first class to get id 1, so with classes already present the new ids would come
  // out too high.
  if (registry.SlotCount() != 1) {
    GetAppServices()->FatalError(QStringLiteral("Control classes are already registered"));
    return;
  }

  // Give each class the creator handed in for it, checking that it is the
  // creator of exactly one class of the table.
  std::vector<ControlCreator*> chosen(kClassCount + 1, nullptr);
  // A creator handed in replaces the core's stand-in of a system object of
  // its class (the program brings the real terrain).
  std::vector<ControlCreator*> all;
  for (ControlCreator* core : CoreCreators()) {
    const bool replaced =
        GetSystemStandInCreator(core->GetClassId()) == core &&
        std::any_of(creators.begin(), creators.end(), [core](ControlCreator* handed) {
          return handed && handed != core && handed->GetClassId() == core->GetClassId();
        });
    if (!replaced) all.push_back(core);
  }
  // The core's creators come first, so if a class is claimed twice, the core's creator is already
  // in place and the one handed in is the one refused.
  all.insert(all.end(), creators.begin(), creators.end());
  for (ControlCreator* creator : all) {
    if (!creator) continue;
    QString name = creator->GetClassName();
    const ClassInfo* info = nullptr;
    for (const ClassInfo& candidate : kClasses) {
      // The search ignores case on purpose of the messages: a creator that answers "scene" finds
      // the row of Scene and gets the error about spelling, not the one about an unknown class.
      if (ClassNamesEqual(name, candidate.name)) {
        info = &candidate;
        break;
      }
    }
    if (!info) {
      GetAppServices()->FatalError(platform::CFormat("Creator of unknown control class %s",
                                         name.toUtf8().constData()));
      continue;
    }
    // The name is written to files as the creator spells it.
    if (name != QLatin1String(info->name)) {
      // This comparison does heed case, unlike the search, so what passes is letter for letter the
      // name in the table.
      GetAppServices()->FatalError(platform::CFormat("Creator of control class %s spells its name %s",
                                         info->name, name.toUtf8().constData()));
      continue;
    }
    // The name found the row, and the id must lead to the same one. Otherwise the creator would
    // sit in the slot of one class and answer with the number of another.
    if (creator->GetClassId() != info->id) {
      GetAppServices()->FatalError(platform::CFormat("Creator of control class %s answers class id %d, not %d",
                                         info->name, creator->GetClassId(), info->id));
      continue;
    }
    // The first creator accepted for a class keeps its place; a later one is reported and dropped.
    // The same creator listed twice is caught here too.
    if (chosen[info->id]) {
      GetAppServices()->FatalError(
          platform::CFormat("Control class %s has more than one creator", info->name));
      continue;
    }
    chosen[info->id] = creator;
  }

  std::vector<StandInCreator>& standIns = StandIns();
  for (const ClassInfo& info : kClasses) {
    ControlCreator* creator = chosen[info.id];
    if (!creator) creator = &standIns[info.id - 1];
    // Registering in table order is what makes the ids agree: the first row is expected to get 1,
    // the next 2, and so on to kClassCount.
    int id = registry.Register(creator);
    if (id != info.id) {
      GetAppServices()->FatalError(platform::CFormat("Control class %s registered as class %d, not %d",
                                         info.name, id, info.id));
      // Once one id is off, the ids after it cannot be relied on either, so the pass stops. The
      // classes registered up to here stay in the registry.
      return;
    }
  }
}
