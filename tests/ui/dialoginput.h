#pragma once
// What the user does to the value dialogs: typing into a field and leaving
// it, and moving a slider by one click on an arrow button that lands on the
// value (which the slider reports to its owner as a finished edit).

#include <QLineEdit>
#include <QString>

#include "ui/slider.h"

inline void TypeAndLeave(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

inline void MoveSliderTo(Slider* slider, float value) {
  if (value > slider->GetMinimum()) {
    slider->SetValue(value - slider->GetStep());
    slider->Step(Slider::kRightSpinId, false);
  } else {
    slider->SetValue(value + slider->GetStep());
    slider->Step(Slider::kLeftSpinId, false);
  }
}
