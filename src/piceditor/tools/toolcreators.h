#pragma once
// The creators of the tool classes: one static creator object each, reached
// through its function, defined in the source file of its class. Each is a
// SimpleCreator of the class, named by the class's name, with its class-id
// variable of piceditor/app/classids.h and the creator of its base class:
//
//   ControlCreator& CreatorDrawTool() {
//     static SimpleCreator<DrawTool> creator("DrawTool", &classids::DrawTool, &CreatorTool());
//     return creator;
//   }
//
// The abstract classes (Tool, SelectTool) have creators that make nothing.
// RegisterEditorClasses (piceditor/app/classes.h) registers them all in
// their fixed order.

#include "piceditor/app/control.h"

namespace dantrel {

// The creator of an abstract class: it names the class and its base and
// makes nothing.
class AbstractCreator : public ControlCreator {
 public:
  using ControlCreator::ControlCreator;
  Control* Create(int /*id*/, int /*serial*/) override { return nullptr; }
};

// The abstract bases.
ControlCreator& CreatorTool();        // "Tool", base Control
ControlCreator& CreatorSelectTool();  // "SelectTool", base Tool

// Selection tools.
ControlCreator& CreatorSelectRectTool();      // base SelectTool
ControlCreator& CreatorSelectEllipseTool();   // base SelectRectTool
ControlCreator& CreatorSelectPolyTool();      // base SelectTool
ControlCreator& CreatorSelectFreehandTool();  // base SelectTool
ControlCreator& CreatorMagicWandTool();       // base SelectTool

// Navigation tools.
ControlCreator& CreatorPanTool();       // base Tool
ControlCreator& CreatorZoomTool();      // base Tool
ControlCreator& CreatorZoomRectTool();  // base Tool

// Painting tools.
ControlCreator& CreatorCloneTool();  // base Tool
ControlCreator& CreatorDrawTool();   // base Tool
ControlCreator& CreatorEraseTool();  // base Tool
ControlCreator& CreatorFillTool();   // base Tool
ControlCreator& CreatorPasteTool();  // base Tool

}  // namespace dantrel
