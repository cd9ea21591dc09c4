#pragma once
// The corner-type row (property type 29): a label and three toggles that
// act as one choice of how an outline's corners are finished. The value is
// "%d" of the corner type 1, 2 or 3 (the first, second and third toggle);
// the empty text means none. The label text is "label,tip 1,tip 2,tip 3".

#include "ui/uibuttons.h"

class UICornerType : public UIToggleChoice {
 public:
  // The skin icon of the first toggle; the others follow it.
  static constexpr int kFirstIcon = 67;

  UICornerType(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
               const QString& label);
  ~UICornerType() override;
};
