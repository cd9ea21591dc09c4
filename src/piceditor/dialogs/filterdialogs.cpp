#include "piceditor/dialogs/commanddialogs.h"

namespace dantrel {

bool RunFilterDialog(int /*command*/, AppWin* /*owner*/) { return false; }

}  // namespace dantrel
