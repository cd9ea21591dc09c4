#pragma once
// The one registration of Dantrel's control classes, made at start-up (and
// by tests that want the program's class ids).

namespace dantrel {

// Registers the creators of the eighteen control classes in their fixed
// order, so that they get the class ids 1 to 18 and each id is stored in
// its variable of piceditor/app/classids.h: Control, Scene, View,
// CloneTool, DrawTool, EraseTool, FillTool, MagicWandTool, PanTool,
// PasteTool, SelectEllipseTool, SelectFreehandTool, SelectPolyTool,
// SelectRectTool, SelectTool, Tool, ZoomRectTool, ZoomTool. The registry is
// emptied first, so the ids are the same however often it runs.
void RegisterEditorClasses();

}  // namespace dantrel
