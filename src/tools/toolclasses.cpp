/*
 * Builds one flat list of control creators by passing a single vector through a fixed run of
 * append functions, one for each family of tools. Control runs straight down with no condition, so
 * each call of ToolCreators makes the same calls in the same order. The append functions return
 * nothing that is looked at here; their whole effect on the list is what they push onto the shared
 * vector. A new family needs its header included above and its own append call below, since
 * nothing here finds tools by itself.
 */
#include "tools/toolclasses.h"

#include "tools/addaccenttools.h"
#include "tools/addbandtools.h"
#include "tools/addcadcircletools.h"
#include "tools/addpondtool.h"
#include "tools/addstreamtool.h"
#include "tools/addcurbramptool.h"
#include "tools/addcylindertool.h"
#include "tools/adddoortool.h"
#include "tools/addfencegatetool.h"
#include "tools/addpanelfencetool.h"
#include "tools/addpanelfencegatetool.h"
#include "tools/adddeckstairstool.h"
#include "tools/adddimtools.h"
#include "tools/addfencetool.h"
#include "tools/addfountaintool.h"
#include "tools/addwaterfalltools.h"
#include "tools/addgridtools.h"
#include "tools/addoverlaytools.h"
#include "tools/addshapetool.h"
#include "tools/addshapetools.h"
#include "tools/addpicturetools.h"
#include "tools/addphototools.h"
#include "tools/addpooldeckingtool.h"
#include "tools/addpoolwalltool.h"
#include "tools/addplantlegendtool.h"
#include "tools/addrockbordertool.h"
#include "tools/addtreeeditortools.h"
#include "tools/addhedgetool.h"
#include "tools/addextrusiontools.h"
#include "tools/addplanttool.h"
#include "tools/addplantsettools.h"
#include "tools/addpooltool.h"
#include "tools/addpoolseattools.h"
#include "tools/addpoollighttool.h"
#include "tools/movepoollighttool.h"
#include "tools/addramptool.h"
#include "tools/addroadaccessorytool.h"
#include "tools/addlabeltools.h"
#include "tools/addcalloutools.h"
#include "tools/addlibrarytools.h"
#include "tools/addsprinklertools.h"
#include "tools/addroadtool.h"
#include "tools/addsidewalktools.h"
#include "tools/addslopetool.h"
#include "tools/addlighttool.h"
#include "tools/addstreetlighttool.h"
#include "tools/edgetools.h"
#include "tools/fillettool.h"
#include "tools/livewalktool.h"
#include "tools/mirrortool.h"
#include "tools/navtools.h"
#include "tools/panoramatool.h"
#include "tools/placementhost.h"
#include "tools/placementtools.h"
#include "tools/resizeoverlaytool.h"
#include "tools/selecttool.h"
#include "tools/subobjecttool.h"
#include "tools/subtransformtool.h"
#include "tools/transformtool.h"

// Entries come out in call order, and nothing here sorts them or drops duplicates. Listing a
// family twice would put its pointers into the result twice.
std::vector<ControlCreator*> ToolCreators() {
  std::vector<ControlCreator*> creators;
  AppendSelectToolCreators(creators);
  // This call pushes five pointers: transform, move, offset, rotate and scale, in that order. They
  // point to static objects inside the append function, built the first time it runs, so a second
  // ToolCreators call yields the same five addresses. Nobody may delete them.
  AppendTransformToolCreators(creators);
  AppendNavigationToolCreators(creators);
  AppendSubObjectToolCreators(creators);
  AppendSubTransformToolCreators(creators);
  AppendFilletToolCreators(creators);
  AppendMirrorToolCreators(creators);
  AppendEdgeToolCreators(creators);
  AppendResizeOverlayToolCreators(creators);
  AppendAddShapeToolCreators(creators);
  AppendOutlineToolCreators(creators);
  AppendCadCircleToolCreators(creators);
  AppendFenceToolCreators(creators);
  AppendAccentToolCreators(creators);
  AppendSlopeToolCreators(creators);
  AppendRampToolCreators(creators);
  AppendCylinderToolCreators(creators);
  AppendBandToolCreators(creators);
  AppendStreamToolCreators(creators);
  AppendPondToolCreators(creators);
  AppendTerrainRectToolCreators(creators);
  AppendPlacementToolCreators(creators);
  AppendRoadAccessoryToolCreators(creators);
  AppendLibraryToolCreators(creators);
  AppendFountainToolCreators(creators);
  AppendWaterfallToolCreators(creators);
  AppendSprinklerToolCreators(creators);
  AppendLightToolCreators(creators);
  AppendStreetLightToolCreators(creators);
  AppendAddRoadToolCreators(creators);
  AppendAddPoolWallToolCreators(creators);
  AppendAddRockBorderToolCreators(creators);
  AppendTreeEditorToolCreators(creators);
  AppendPlantLegendToolCreators(creators);
  AppendDimensionToolCreators(creators);
  AppendLabelToolCreators(creators);
  AppendCalloutToolCreators(creators);
  AppendAddHedgeToolCreators(creators);
  AppendExtrusionToolCreators(creators);
  AppendAddPlantToolCreators(creators);
  AppendPlantSetToolCreators(creators);
  AppendAddPoolDeckingToolCreators(creators);
  AppendAddPoolToolCreators(creators);
  AppendPoolSeatToolCreators(creators);
  AppendPoolLightToolCreators(creators);
  AppendMovePoolLightToolCreators(creators);
  AppendSidewalkToolCreators(creators);
  AppendPictureTextToolCreators(creators);
  AppendPhotoToolCreators(creators);
  AppendOverlayToolCreators(creators);
  // Separate from AppendPlacementToolCreators above: neither call stands in for the other, so both
  // must stay.
  AppendHostPlacementToolCreators(creators);
  AppendAddDoorToolCreators(creators);
  AppendAddFenceGateToolCreators(creators);
  AppendAddCurbRampToolCreators(creators);
  AppendAddPanelFenceToolCreators(creators);
  AppendAddPanelFenceGateToolCreators(creators);
  AppendDeckStairsToolCreators(creators);
  AppendPanoramaToolCreators(creators);
  AppendLivewalkToolCreators(creators);
  // The caller gets its own vector, which it may change or drop freely. Dropping it frees just the
  // pointers' storage, not the creators they point to.
  return creators;
}
