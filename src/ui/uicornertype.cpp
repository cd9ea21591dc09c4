/*
 * Builds a labelled row whose three toggles stand for the values 1 to 3, leaving the storing,
 * showing and reporting of the choice to UIToggleChoice.
 */
#include "ui/uicornertype.h"

#include "ui/skinpainter.h"
#include "util/appservices.h"

UICornerType::UICornerType(UIControl* parent, int32_t id, const UIRect& rect,
                           const QString& value, const QString& label)
    : UIToggleChoice(parent, id, 1) {
  if (!parent || !parent->GetWnd()) {
    GetAppServices()->FatalError(QStringLiteral("Error creating CornerType window"));
  }
  const int height = GetSkinPainter()->GetButtonHeight();
  setGeometry(rect.left, rect.top, rect.Width(), height);
  BuildRow(label, 3, kFirstIcon, 0, height);
  // Comes after BuildRow, since a toggle must exist before it can be switched on.
  SetValueText(value, true, false);
  show();
}

UICornerType::~UICornerType() = default;
