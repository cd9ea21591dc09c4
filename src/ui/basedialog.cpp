// BaseDialog's controls by id, its data exchange and its remembered
// placement. The rest of the class is in entrydlgs.cpp.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/profile.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/entrydlgs.h"
#include "ui/slider.h"
#include "ui/statics.h"

namespace {

constexpr char16_t kProfileSection[] = u"Settings";
constexpr int kPlacementSize = 44;
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;

// The radio buttons that form the group of `first`: its button group, or
// else the radio buttons among its parent's children, in order.
QList<QAbstractButton*> RadioGroup(QAbstractButton* first) {
  // An explicit QButtonGroup decides both the members and their order. The positions in this list
  // are the index values that ExchangeRadio stores and reads.
  if (first->group()) return first->group()->buttons();
  QList<QAbstractButton*> group;
  QWidget* parent = first->parentWidget();
  if (!parent) return {first};
  // Only direct children count, so radio buttons in a nested container form a group of their own.
  // Position 0 is the parent's first radio button.
  for (QObject* child : parent->children()) {
    if (auto* radio = qobject_cast<QRadioButton*>(child)) group.append(radio);
  }
  return group;
}

// The byte order is fixed, so a stored placement reads the same on any host.
void PutInt(char* at, int32_t value) { qToLittleEndian<int32_t>(value, at); }
int32_t GetInt(const char* at) { return qFromLittleEndian<int32_t>(at); }

}  // namespace

// ---- Controls by id.

void BaseDialog::SetItem(int id, QWidget* control) {
  // A null control unregisters the id, and GetItem then answers null for it.
  if (control) {
    items_[id] = control;
  } else {
    items_.erase(id);
  }
}

QWidget* BaseDialog::GetItem(int id) const {
  const auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.data();
}

void BaseDialog::EnableItem(int id, bool enable) {
  // An id without a control is ignored, so callers need not check that the control exists.
  if (QWidget* item = GetItem(id)) item->setEnabled(enable);
}

void BaseDialog::ShowItem(int id, bool show) {
  if (QWidget* item = GetItem(id)) item->setVisible(show);
}

void BaseDialog::SetItemText(int id, const QString& text) {
  QWidget* item = GetItem(id);
  // The casts turn a null item into null, so an unknown id falls through every branch and nothing
  // is written.
  if (auto* edit = qobject_cast<QLineEdit*>(item)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(item)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    button->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(item)) {
    // Only an editable combo takes free text; a fixed list keeps its selection, which
    // ExchangeCombo sets by index.
    if (combo->isEditable()) combo->setEditText(text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(item)) {
    box->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(item)) {
    rich->setPlainText(text);
  }
}

QString BaseDialog::GetItemText(int id) const {
  QWidget* item = GetItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  if (auto* combo = qobject_cast<QComboBox*>(item)) return combo->currentText();
  if (auto* box = qobject_cast<QPlainTextEdit*>(item)) return box->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(item)) return rich->toPlainText();
  return QString();
}

// ---- Data exchange.

void BaseDialog::UpdateData(bool saving) {
  // A change reported while the controls are written belongs to this
  // exchange.
  if (exchanging_) return;
  // The flag stays set until UpdateControls has run, so controls changed there or in
  // DoDataExchange cannot start a save through the ExchangeOnChange handlers while other controls
  // still hold old values.
  exchanging_ = true;
  DataExchange dx;
  dx.saving = saving;
  DoDataExchange(dx);
  UpdateControls();
  exchanging_ = false;
}

void BaseDialog::ExchangeCheck(DataExchange& dx, int id, bool& value) {
  QWidget* item = GetItem(id);
  if (auto* box = dynamic_cast<Checkbox*>(item)) {
    Checkbox::DDX(dx.saving, box, value);
  } else if (auto* check = qobject_cast<QCheckBox*>(item)) {
    if (dx.saving) {
      // A partially checked box saves as false; ExchangeCheckState keeps the third state.
      value = check->checkState() == Qt::Checked;
    } else {
      check->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    if (dx.saving) {
      value = button->isChecked();
    } else {
      button->setChecked(value);
    }
  }
}

void BaseDialog::ExchangeCheckState(DataExchange& dx, int id, int& state) {
  QWidget* item = GetItem(id);
  if (auto* box = dynamic_cast<Checkbox*>(item)) {
    Checkbox::DDXState(dx.saving, box, state);
  } else if (auto* check = qobject_cast<QCheckBox*>(item)) {
    if (dx.saving) {
      const Qt::CheckState qt = check->checkState();
      state = qt == Qt::Checked ? Checkbox::kChecked
              : qt == Qt::Unchecked ? Checkbox::kUnchecked
                                    : Checkbox::kIndeterminate;
    } else {
      // The third state is enabled only when a value needs it and is not disabled here afterwards.
      // Below, a state that is neither checked nor unchecked shows as partially checked.
      if (state == Checkbox::kIndeterminate) check->setTristate(true);
      check->setCheckState(state == Checkbox::kChecked     ? Qt::Checked
                           : state == Checkbox::kUnchecked ? Qt::Unchecked
                                                           : Qt::PartiallyChecked);
    }
  }
}

void BaseDialog::ExchangeRadio(DataExchange& dx, int firstId, int& index) {
  QWidget* item = GetItem(firstId);
  if (auto* ours = dynamic_cast<RadioButton*>(item)) {
    RadioButton::DDX(dx.saving, ours, index);
    return;
  }
  auto* first = qobject_cast<QAbstractButton*>(item);
  if (!first) return;
  const QList<QAbstractButton*> group = RadioGroup(first);
  if (dx.saving) {
    // With no button checked the saved index is -1.
    index = -1;
    for (int i = 0; i < group.size(); ++i) {
      if (group[i]->isChecked()) {
        index = i;
        break;
      }
    }
    return;
  }
  // An index outside the group, -1 included, leaves the buttons as they are. Otherwise only the
  // chosen button is set, and the group's exclusivity clears the previous one.
  if (index < 0 || index >= group.size()) return;
  group[index]->setChecked(true);
}

void BaseDialog::ExchangeSlider(DataExchange& dx, int id, int& value) {
  QWidget* item = GetItem(id);
  if (auto* slider = dynamic_cast<Slider*>(item)) {
    slider->DDX(dx.saving, value);
  } else if (auto* qt = qobject_cast<QAbstractSlider*>(item)) {
    if (dx.saving) {
      value = qt->value();
    } else {
      // Qt bounds the value to the slider's range, but the bounded value reaches the variable only
      // with the next save.
      qt->setValue(value);
    }
  }
}

void BaseDialog::ExchangeCombo(DataExchange& dx, int id, int& index) {
  auto* combo = qobject_cast<QComboBox*>(GetItem(id));
  if (!combo) return;
  if (dx.saving) {
    index = combo->currentIndex();
  } else {
    // An index outside the list clears the selection: 5 with three entries becomes -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

void BaseDialog::ExchangeText(DataExchange& dx, int id, QString& text) {
  // Without this test a save for a missing control would replace the text with the empty string
  // from GetItemText.
  if (!GetItem(id)) return;
  if (dx.saving) {
    text = GetItemText(id);
  } else {
    SetItemText(id, text);
  }
}

void BaseDialog::ExchangeInt(DataExchange& dx, int id, int& value, int minimum, int maximum) {
  auto* edit = qobject_cast<QLineEdit*>(GetItem(id));
  if (!edit) return;
  if (dx.saving) {
    bool ok = false;
    const int typed = QLocale::c().toInt(edit->text().trimmed(), &ok);
    // Input that is not an integer keeps the old value. The limits apply only when saving, and a
    // minimum above the maximum turns them off, which also keeps std::clamp within its
    // precondition. With limits 1 to 10, typing 25 stores 10, while typing "abc" over 7 keeps 7.
    if (ok) value = typed;
    if (minimum <= maximum) value = std::clamp(value, minimum, maximum);
  }
  // This runs in both directions, so after a save the field shows the value actually stored. Equal
  // text is not set again, which leaves the cursor alone.
  const QString text = QString::number(value);
  if (edit->text() != text) edit->setText(text);
}

void BaseDialog::ExchangeValue(DataExchange& dx, int id, const EntryFormat& format, float& value) {
  auto* edit = qobject_cast<QLineEdit*>(GetItem(id));
  if (!edit) return;
  if (dx.saving) {
    // The save both updates the value and puts the normalised text back in the field, touching the
    // field only if the text differs.
    const QString text = NormaliseEntry(format, edit->text(), &value);
    if (edit->text() != text) edit->setText(text);
  } else {
    edit->setText(FormatValue(format.kind, value, format.decimals));
  }
}

// The control is looked up once, so SetItem must have registered it before this call. Line edits
// match no branch and so do not save on each change.
void BaseDialog::ExchangeOnChange(int id) {
  QWidget* item = GetItem(id);
  if (!item) return;
  auto save = [this] {
    if (!exchanging_) UpdateData(true);
  };
  if (auto* slider = dynamic_cast<Slider*>(item)) {
    slider->SetValueSink([save](int, float, bool) { save(); });
  } else if (auto* combo = dynamic_cast<ComboBox*>(item)) {
    combo->SetSelChangeSink([save](int, int) { save(); });
  } else if (auto* qcombo = qobject_cast<QComboBox*>(item)) {
    connect(qcombo, &QComboBox::currentIndexChanged, this, save);
  } else if (auto* qslider = qobject_cast<QAbstractSlider*>(item)) {
    connect(qslider, &QAbstractSlider::valueChanged, this, save);
  } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    // Every button of a radio group reports its click.
    const bool radio = dynamic_cast<RadioButton*>(item) || qobject_cast<QRadioButton*>(item);
    QList<QAbstractButton*> buttons{button};
    if (auto* ours = dynamic_cast<RadioButton*>(item)) {
      buttons.clear();
      for (RadioButton* member : ours->Group()) buttons.append(member);
    } else if (radio) {
      buttons = RadioGroup(button);
    }
    // Qt emits clicked for a click but not for setChecked, so loading values reports nothing, and
    // switching radio buttons saves once rather than once for each button that toggles.
    for (QAbstractButton* member : buttons) connect(member, &QAbstractButton::clicked, this, save);
  }
}

// ---- Remembered placement.

void BaseDialog::RememberPlacement(const QString& key) {
  // Clearing the flag lets the next show restore the placement stored under the new key. An empty
  // key turns both saving and restoring off.
  placementKey_ = key;
  placementRestored_ = false;
}

QByteArray BaseDialog::EncodePlacement(const QRect& normal, bool maximized) {
  QByteArray data(kPlacementSize, '\0');
  char* at = data.data();
  PutInt(at, kPlacementSize);
  PutInt(at + 4, 0);
  PutInt(at + 8, maximized ? kShowMaximized : kShowNormal);
  // These are the four integers at offsets 12, 16, 20 and 24; DecodePlacement does not read them.
  for (int i = 12; i < 28; i += 4) PutInt(at + i, -1);
  PutInt(at + 28, normal.left());
  PutInt(at + 32, normal.top());
  // The stored edges are exclusive, whereas QRect::right() is one less. Left 100 and width 300
  // store 400, and decoding gets 400 - 100 = 300 back.
  PutInt(at + 36, normal.left() + normal.width());
  PutInt(at + 40, normal.top() + normal.height());
  return data;
}

bool BaseDialog::DecodePlacement(const QByteArray& data, QRect* normal, bool* maximized) {
  if (data.size() != kPlacementSize) return false;
  const char* at = data.constData();
  if (GetInt(at) != kPlacementSize) return false;
  // The subtraction is done in 64 bits because two valid 32-bit edges can lie further apart than
  // an int holds: -2000000000 and 2000000000 give 4000000000, which is rejected below. The outputs
  // are written only after all checks pass, and either may be null.
  const int64_t left = GetInt(at + 28);
  const int64_t top = GetInt(at + 32);
  const int64_t width = int64_t(GetInt(at + 36)) - left;
  const int64_t height = int64_t(GetInt(at + 40)) - top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (normal) *normal = QRect(int(left), int(top), int(width), int(height));
  if (maximized) *maximized = GetInt(at + 8) == kShowMaximized;
  return true;
}

QRect BaseDialog::ClampToScreens(const QRect& saved, const QList<QRect>& screens) {
  if (screens.isEmpty()) return saved;
  // The first screen is the fallback when the rectangle overlaps none, for example after a monitor
  // was removed. On equal overlap the earlier screen wins.
  QRect target = screens.front();
  int64_t best = 0;
  for (const QRect& screen : screens) {
    const QRect common = screen.intersected(saved);
    const int64_t area = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
    if (area > best) {
      best = area;
      target = screen;
    }
  }
  // The size is cut to the screen first, so the upper bounds below never fall under the lower
  // ones. On a 1920 x 1080 screen at 0,0, an 800 x 600 window saved at 1900,100 moves to x = 1920
  // - 800 = 1120 and keeps y = 100.
  const int width = std::min(saved.width(), target.width());
  const int height = std::min(saved.height(), target.height());
  const int x = std::clamp(saved.x(), target.left(), target.left() + target.width() - width);
  const int y = std::clamp(saved.y(), target.top(), target.top() + target.height() - height);
  return QRect(x, y, width, height);
}

void BaseDialog::SavePlacement() {
  // A minimized dialog leaves the previously stored placement untouched.
  if (placementKey_.isEmpty() || isMinimized()) return;
  // While maximized, geometry() is the maximized rectangle, so the one to return to is stored
  // instead.
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  if (normal.isEmpty()) return;
  platform::GetProfile().WriteProfileBinary(QString::fromUtf16(kProfileSection), placementKey_,
                                            EncodePlacement(normal, isMaximized()));
}

bool BaseDialog::RestorePlacement() {
  if (placementKey_.isEmpty()) return false;
  QByteArray data;
  if (!platform::GetProfile().GetProfileBinary(QString::fromUtf16(kProfileSection), placementKey_,
                                               &data)) {
    return false;
  }
  QRect normal;
  bool maximized = false;
  if (!DecodePlacement(data, &normal, &maximized)) return false;
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  // The normal rectangle is set before the maximized state, so that leaving that state has this
  // rectangle to return to.
  setGeometry(ClampToScreens(normal, screens));
  if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
  return true;
}

void BaseDialog::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when a minimized window
  // returns, and must not move the dialog. The flag is set even if nothing was stored, so hiding
  // and showing the dialog again keeps its current position.
  if (!placementRestored_ && !event->spontaneous()) {
    placementRestored_ = true;
    RestorePlacement();
  }
  QDialog::showEvent(event);
}

void BaseDialog::done(int result) {
  // QDialog's accept() and reject() both end here, so cancelling remembers the placement too. It
  // is saved before the base class hides the dialog.
  SavePlacement();
  QDialog::done(result);
}
