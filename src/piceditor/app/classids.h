#pragma once
// The class ids of Dantrel's controls. Each is the class's index in the
// creator registry, given when its creator is registered (in the fixed
// order of RegisterEditorClasses) and 0 before that. Code that asks for a
// class (the tool commands, the scene's default tool) reads these; the
// numbers themselves are never stored anywhere.

namespace dantrel::classids {

extern int Control;
extern int Scene;
extern int View;
extern int CloneTool;
extern int DrawTool;
extern int EraseTool;
extern int FillTool;
extern int MagicWandTool;
extern int PanTool;
extern int PasteTool;
extern int SelectEllipseTool;
extern int SelectFreehandTool;
extern int SelectPolyTool;
extern int SelectRectTool;
extern int SelectTool;
extern int Tool;
extern int ZoomRectTool;
extern int ZoomTool;

}  // namespace dantrel::classids
