/*
 * Builds the shared dialog and small fonts and measures each once its size and style are set; the
 * heights stay 0 until Create has run.
 */
#include "piceditor/app/editorfonts.h"

#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

EditorFonts::EditorFonts() = default;

void EditorFonts::Create() {
  dialogFont_ = QFont(QStringLiteral("MS Shell Dlg"));
  dialogFont_.setPointSize(8);
  smallFont_ = QFont(QStringLiteral("MS Shell Dlg"));
  smallFont_.setPixelSize(10);
  smallFont_.setWeight(QFont::Normal);
  smallFont_.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
  dialogFontHeight_ = FontHeightPixels(dialogFont_);
  smallFontHeight_ = FontHeightPixels(smallFont_);
}

}  // namespace dantrel
