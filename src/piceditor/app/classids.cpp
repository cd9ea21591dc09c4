/*
 * Defines the class-id variables that the creators point to and the registry fills; 0 means not
 * registered and matches no class.
 */
#include "piceditor/app/classids.h"

namespace dantrel::classids {

int Control = 0;
int Scene = 0;
int View = 0;
int CloneTool = 0;
int DrawTool = 0;
int EraseTool = 0;
int FillTool = 0;
int MagicWandTool = 0;
int PanTool = 0;
int PasteTool = 0;
int SelectEllipseTool = 0;
int SelectFreehandTool = 0;
int SelectPolyTool = 0;
int SelectRectTool = 0;
int SelectTool = 0;
int Tool = 0;
int ZoomRectTool = 0;
int ZoomTool = 0;

}  // namespace dantrel::classids
