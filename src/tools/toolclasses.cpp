#include "tools/toolclasses.h"

#include "tools/navtools.h"
#include "tools/selecttool.h"
#include "tools/transformtool.h"

std::vector<ControlCreator*> ToolCreators() {
  std::vector<ControlCreator*> creators;
  AppendSelectToolCreators(creators);
  AppendTransformToolCreators(creators);
  AppendNavigationToolCreators(creators);
  return creators;
}
