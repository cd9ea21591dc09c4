#include "piceditor/dialogs/commanddialogs.h"

namespace dantrel {

bool RunPictureDialog(int /*command*/, AppWin* /*owner*/) { return false; }

bool RunResizeDialog(int* /*width*/, int* /*height*/, QWidget* /*owner*/) { return false; }

}  // namespace dantrel
