#include "piceditor/dialogs/commanddialogs.h"

namespace dantrel {

QWidget* CreateOptionsPanel(int /*toolClass*/, AppWin* /*owner*/) { return nullptr; }

}  // namespace dantrel
