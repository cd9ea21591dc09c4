#include "tools/toolclasses.h"

#include "tools/mirrortool.h"
#include "tools/navtools.h"
#include "tools/selecttool.h"
#include "tools/subobjecttool.h"
#include "tools/transformtool.h"

std::vector<ControlCreator*> ToolCreators() {
  std::vector<ControlCreator*> creators;
  AppendSelectToolCreators(creators);
  AppendTransformToolCreators(creators);
  AppendNavigationToolCreators(creators);
  AppendSubObjectToolCreators(creators);
  AppendMirrorToolCreators(creators);
  return creators;
}
