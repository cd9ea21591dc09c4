/*
 * Gives the editor's control classes their ids by appending their creators, one by one, to an
 * emptied registry. Position in the array decides the id, so an entry put in the middle shifts
 * those after it. Run it before controls are made by class id.
 */
#include "piceditor/app/classes.h"

#include "piceditor/app/control.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/view.h"
#include "piceditor/tools/toolcreators.h"

namespace dantrel {

void RegisterEditorClasses() {
  // The order gives the ids; it is fixed.
  ControlCreator* const creators[] = {
      CreatorControl::Get(),         // 1
      CreatorScene::Get(),           // 2
      CreatorView::Get(),            // 3
      &CreatorCloneTool(),           // 4
      &CreatorDrawTool(),            // 5
      &CreatorEraseTool(),           // 6
      &CreatorFillTool(),            // 7
      &CreatorMagicWandTool(),       // 8
      &CreatorPanTool(),             // 9
      &CreatorPasteTool(),           // 10
      &CreatorSelectEllipseTool(),   // 11
      &CreatorSelectFreehandTool(),  // 12
      &CreatorSelectPolyTool(),      // 13
      &CreatorSelectRectTool(),      // 14
      &CreatorSelectTool(),          // 15
      &CreatorTool(),                // 16
      &CreatorZoomRectTool(),        // 17
      &CreatorZoomTool(),            // 18
  };
  CreatorRegistry& registry = CreatorRegistry::Instance();
  // Leaves only the null placeholder, so the first creator gets 1 again. Without it a second run
  // would number the classes from 19.
  registry.Clear();
  for (ControlCreator* creator : creators) registry.Register(creator);
}

}  // namespace dantrel
