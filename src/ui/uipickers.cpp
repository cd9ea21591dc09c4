/*
 * Builds the property rows that pick a colour, a library item, a line style or a camera view, and
 * creates them from property records. In the colour and library rows a value goes through
 * SetValueText, which shows it and, with notify, passes it to the parent's OnControl; a choice
 * made in a dialog comes back the same way as a final, notified edit. The library rows share one
 * base that drives a preview, and derived rows add an options button, which must exist before
 * their first SetValueText. UIModelPicture nests two such rows and keeps one active. A row may be
 * destroyed while its dialog is open, so the code that opens one here holds a QPointer and stops
 * if the row is gone.
 */
#include "ui/uipickers.h"

#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/object.h"
#include "core/proprecord.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/checkbox.h"
#include "ui/pickerdialogs.h"
#include "ui/previewwnd.h"
#include "ui/propdlg.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/uibuttons.h"
#include "ui/uimetrics.h"
#include "util/paths.h"

namespace {

// The frame of the pickers' previews: the small frame fits the panel's
// narrowest width beside the label and the options button.
constexpr int kPreviewFrameStyle = 0;
// The gap between the preview and its options button.
constexpr int kOptionsGap = 2;
// The options mode of a symbol's material button.
constexpr int kSymbolOptionsMode = TextureOptionsButton::kSymbolPicture;

// The column that labels take in the colour and library rows: 60 horizontal dialog units, so 60 *
// 6 / 4 = 90 pixels when bx is 6.
int LabelWidth() { return GetUiMetrics().DialogX(60); }

// Setting the palette colour is not enough: a child widget paints its Window colour only with
// autoFillBackground on.
void UseSkinBackground(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, GetSkinPainter()->Colour(SkinColour::kBackground));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The main window, over which the choices open.
QWidget* DialogParent(QWidget* widget) { return widget ? widget->window() : nullptr; }

// The test by which UIModelPicture decides between its texture row and its model row.
bool IsPictureFile(const QString& value) { return GetFileType(value) == kFilePicture; }

}  // namespace

// ---- UIColor.

UIColor::UIColor(UIControl* parent, int32_t id, const UIRect& rect, uint32_t colour,
                 const QString& label)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {
  // The row is as tall as the skin's row picture; without that picture, or with one of no height,
  // the swatch's own face height is used.
  const SkinImage* picture = GetSkinPainter()->FindImage(kRowPicture);
  const int height = picture && picture->height > 0 ? picture->height : ColorWindow::kFaceHeight;
  setGeometry(rect.left, rect.top, rect.Width(), height);
  UseSkinBackground(this);
  const int labelWidth = LabelWidth();
  label_ = CreateUILabel(this, QRect(0, 0, labelWidth, height), label);
  swatch_ = new ColorWindow();
  // Label and swatch together span 120 dialog units whatever the row's width: with bx 6 that is
  // 180 pixels, 90 for the label and 90 for the swatch.
  swatch_->Create(this, QRect(labelWidth, 0, GetUiMetrics().DialogX(120) - labelWidth, height),
                  colour, kSwatchId);
  // The swatch reports clicks as a command; other command ids are ignored. The lambda captures
  // this, so the swatch must not send commands once the row is gone.
  swatch_->SetCommandSink([this](int command) {
    if (command == kSwatchId) PickColour();
  });
  show();
  // Comes last because SetValueText needs the swatch. The parent therefore gets an OnControl call
  // while this constructor is still running.
  SetValueText(PropColorText(colour), true, true);
}

UIColor::~UIColor() = default;

// The text is kept and reported exactly as given, while the swatch gets its number cut to 32 bits.
// PickColour later parses the kept text again, so both views of the value come from one string.
void UIColor::SetValueText(const QString& text, bool final, bool notify) {
  value_ = text;
  swatch_->SetColor(static_cast<uint32_t>(ParsePropInt64(text)));
  if (notify && GetParent()) GetParent()->OnControl(GetId(), text, final);
}

void UIColor::PickColour() {
  if (!isEnabled()) return;
  // The dialog may outlive the row, so self is tested after it returns and before any member is
  // used. A cancelled dialog leaves the value alone.
  QPointer<UIColor> self(this);
  uint32_t chosen = 0;
  const uint32_t current = static_cast<uint32_t>(ParsePropInt64(value_));
  if (!GetPickerDialogs()->ChooseColor(DialogParent(this), current, chosen) || !self) return;
  // The top byte is forced to FF, so a choice of 0x00112233 is stored as 0xFF112233.
  SetValueText(PropColorText(0xFF000000u | chosen), true, true);
}

void UIColor::Enable(bool on) {
  setEnabled(on);
  swatch_->setEnabled(on);
  label_->setEnabled(on);
}

// ---- The library pickers.

UILibraryPicker::UILibraryPicker(UIControl* parent, int32_t id, const UIRect& rect,
                                 const QString& label, const QString& folders,
                                 const QString& category, intptr_t context, PreviewWindow* preview)
    : QWidget(parent ? parent->GetWnd() : nullptr),
      UIControl(parent, id),
      preview_(preview),
      folders_(folders.split(u',', Qt::SkipEmptyParts)),
      category_(category),
      context_(context) {
  // The derived constructor makes the preview and passes it in; its frame size is known before it
  // has a window and sets the height of the row. No value is set here, since virtual calls made
  // from this constructor would not reach the derived class's overrides.
  const QSize frame = preview_->GetFrameSize();
  setGeometry(rect.left, rect.top, rect.Width(), frame.height());
  UseSkinBackground(this);
  const int labelWidth = LabelWidth();
  label_ = CreateUILabel(this, QRect(0, 0, labelWidth, frame.height()), label);
  preview_->CreateExact(this, QRect(labelWidth, 0, frame.width(), frame.height()), id);
  show();
}

UILibraryPicker::~UILibraryPicker() = default;

QString UILibraryPicker::GetItem() const { return preview_->GetItem(); }

// Valid only after the preview has been placed, as it reads the preview's geometry. QRect::right()
// is the last pixel inside, hence the + 1: a preview at 90 that is 50 wide ends at 139, and the
// button starts at 142. Vertically the button is centred on the preview.
QRect UILibraryPicker::OptionsRect() const {
  const SkinPainter* skin = GetSkinPainter();
  const QRect previewRect = preview_->geometry();
  const int height = skin->GetSmallButtonHeight();
  return QRect(previewRect.right() + 1 + kOptionsGap,
               previewRect.top() + (previewRect.height() - height) / 2, skin->GetSmallButtonWidth(),
               height);
}

// The preview may turn the text into another name, so the name is read back from it, and that
// name, not the given text, becomes the window text and the reported value. AfterValue runs before
// the report, so a derived row has its options button up to date when the parent hears of the
// change. A name differing only in case causes no repaint.
void UILibraryPicker::SetValueText(const QString& text, bool final, bool notify) {
  const QString before = preview_->GetItem();
  preview_->SetItem(text);
  const QString name = preview_->GetItem();
  SetWindowText(name);
  AfterValue();
  if (notify && GetParent()) GetParent()->OnControl(GetId(), name, final);
  if (name.compare(before, Qt::CaseInsensitive) != 0) update();
}

void UILibraryPicker::Enable(bool on) {
  // An unchanged state ends here, so EnableOptions runs only on a real switch.
  if (on == IsEnabled()) return;
  setEnabled(on);
  preview_->setEnabled(on);
  label_->setEnabled(on);
  EnableOptions(on);
}

// The preview's state counts as the row's. Qt also returns false while an ancestor is disabled, so
// Enable(false) under a disabled parent finds nothing to do.
bool UILibraryPicker::IsEnabled() { return preview_->isEnabled(); }

// Opens the library dialog for a single kind of item, starting from the current one and limited by
// the folders, category and context given at construction. The folders were split at commas with
// empty parts dropped.
void UILibraryPicker::Browse(int kind) {
  LibraryBrowseRequest request;
  request.kinds = {kind};
  request.current = GetItem();
  request.folders = folders_;
  request.category = category_;
  request.context = context_;
  request.label = label_ ? label_->GetText() : QString();
  QPointer<UILibraryPicker> self(this);
  QString chosen;
  // The dialog runs first, then self is tested; on cancel or a destroyed row nothing more is
  // touched.
  if (!GetPickerDialogs()->BrowseLibrary(DialogParent(this), request, chosen) || !self) return;
  SetValueText(chosen, true, true);
}

// Receives the presses that the preview leaves to its parent; their position is in row
// coordinates, the same as the preview's geometry. Only left and right presses on the preview are
// taken.
void UILibraryPicker::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (preview_->geometry().contains(at) &&
      (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
    // Accepted before the handler runs, because the handler may open a dialog; nothing of the row
    // is used after it returns.
    event->accept();
    OnPreviewClick(event->button(), event->globalPosition().toPoint());
    return;
  }
  QWidget::mousePressEvent(event);
}

// ---- UITexture.

UITexture::UITexture(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                     const QString& label, const QString& folders, const QString& category,
                     intptr_t context, int32_t param)
    : UILibraryPicker(parent, id, rect, label, folders, category, context,
                      new TextureWindow(kPreviewFrameStyle)) {
  // Made after the base constructor has placed the preview, which OptionsRect measures, and before
  // the first value is set.
  options_ = new TextureOptionsButton(folders, category, context, param);
  options_->Create(this, OptionsRect(), id, this);
  SetValueText(value, true, true);
}

UITexture::~UITexture() = default;

void UITexture::EnableOptions(bool on) { options_->Enable(on); }

// Both clicks go through the options button, so a disabled button blocks the preview too: left
// runs its change command, right opens its menu at the cursor.
void UITexture::OnPreviewClick(Qt::MouseButton button, const QPoint& global) {
  if (!options_->IsEnabled()) return;
  if (button == Qt::LeftButton) {
    options_->RunCommand(TextureOptionsButton::kChange);
  } else {
    options_->ShowMenuAt(global);
  }
}

// ---- UIModel.

UIModel::UIModel(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                 const QString& label, const QString& folders, const QString& category,
                 intptr_t context, int32_t param)
    : UILibraryPicker(parent, id, rect, label, folders, category, context,
                      new ModelWindow(kPreviewFrameStyle)),
      param_(param) {
  options_ = new ModelOptionsButton();
  // The last argument tells the button whether there is a command to offer, which is so only for a
  // nonzero param_; OnOptionsCommand applies the same test.
  options_->Create(this, this, OptionsRect(), param != 0);
  // The item is set and its resolved name reported (the panel ignores
  // reports while it builds).
  SetValueText(value, true, true);
}

UIModel::~UIModel() = default;

void UIModel::EnableOptions(bool on) { options_->Enable(on); }

void UIModel::OnOptionsCommand() {
  if (param_ == 0) return;
  // The command reaches the panel as a press of a button whose id is param_, not this row's own
  // id.
  if (PropDlg* panel = GetPanel()) panel->OnButton(param_);
}

// Unlike UITexture, a left click browses without asking the options button; only the menu depends
// on its state.
void UIModel::OnPreviewClick(Qt::MouseButton button, const QPoint& global) {
  if (button == Qt::LeftButton) {
    BrowseModel();
  } else if (options_->IsEnabled()) {
    options_->ShowMenuAt(global);
  }
}

void UIModel::OnButton(int32_t id) {
  // Leads to the same browsing as a left click on the preview; other ids are dropped.
  if (id == ModelOptionsButton::kEditMaterials) BrowseModel();
}

// ---- UIStyle.

UIStyle::UIStyle(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                 const QString& label, const QString& folders, const QString& category,
                 intptr_t context)
    : UILibraryPicker(parent, id, rect, label, folders, category, context,
                      new StyleWindow(kPreviewFrameStyle)) {
  // This row has no options button, so the value can be set as soon as the base is built.
  SetValueText(value, true, true);
}

UIStyle::~UIStyle() = default;

void UIStyle::OnPreviewClick(Qt::MouseButton button, const QPoint&) {
  if (button == Qt::LeftButton) Browse(kBrowseKind);
}

void UIStyle::OnButton(int32_t id) {
  // Id 100 does the same as a left click on the preview; other ids are ignored.
  if (id == 100) Browse(kBrowseKind);
}

// ---- UISymbol.

UISymbol::UISymbol(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                   const QString& label, const QString& folders, const QString& category,
                   intptr_t context)
    : UILibraryPicker(parent, id, rect, label, folders, category, context,
                      new SymbolWindow(kPreviewFrameStyle)) {
  // Must exist before SetValueText, whose AfterValue call shows or hides it according to the item.
  // It works in the fixed symbol mode where UITexture passes on its param.
  options_ = new TextureOptionsButton(folders, category, context, kSymbolOptionsMode);
  options_->Create(this, OptionsRect(), id, this);
  SetValueText(value, true, true);
}

UISymbol::~UISymbol() = default;

// An empty row and a symbol file offer no options; an item of another type, such as a picture,
// does.
bool UISymbol::OffersOptions() const {
  const QString item = GetItem();
  return !item.isEmpty() && GetFileType(item) != kFileSymbol;
}

void UISymbol::UpdateOptions() {
  // A disabled row is left as it is, so a new value cannot switch its button back on.
  // EnableOptions works out the state again when the row is enabled.
  if (!options_ || !isEnabled()) return;
  const bool offer = OffersOptions();
  // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be false
  // while the panel is not yet shown. Both states must match before the update can be skipped.
  if (offer == options_->IsEnabled() && offer == !options_->isHidden()) return;
  options_->Enable(offer);
  options_->setVisible(offer);
  if (QWidget* parent = parentWidget()) parent->update();
}

void UISymbol::AfterValue() { UpdateOptions(); }

// Disabling leaves the button's visibility alone, so a picture's button stays in place, greyed.
void UISymbol::EnableOptions(bool on) {
  if (!on) {
    options_->Enable(false);
    return;
  }
  // Enabled again: offered only for a picture.
  options_->Enable(OffersOptions());
  options_->setVisible(OffersOptions());
}

// The row's own state guards both clicks, since the options button is also disabled for a symbol
// in an enabled row; the menu needs the button as well.
void UISymbol::OnPreviewClick(Qt::MouseButton button, const QPoint& global) {
  if (!isEnabled()) return;
  if (button == Qt::LeftButton) {
    // Also when the options button is hidden: a symbol is changed the same
    // way.
    options_->RunCommand(TextureOptionsButton::kChange);
  } else if (options_->IsEnabled()) {
    options_->ShowMenuAt(global);
  }
}

// ---- UIModelPicture.

UIModelPicture::UIModelPicture(UIControl* parent, int32_t id, const UIRect& rect,
                               const QString& value, const QString& label, const QString& folders,
                               const QString& category, intptr_t context, int32_t param)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {
  // A provisional height of at least 1; the row takes the texture picker's height once that
  // exists.
  setGeometry(rect.left, rect.top, rect.Width(), std::max(rect.Height(), 1));
  const bool picture = IsPictureFile(value);
  const UIRect inner{0, 0, rect.Width(), rect.Height()};
  // Both pickers fill the same rectangle under the row's own id, and only the one matching the
  // value's type receives it; the other starts empty. Their constructors already report to
  // OnControl, at a time when active_ is still null.
  picture_ = new UITexture(this, id, inner, picture ? value : QString(), label, folders, category,
                           context, kPictureParam);
  model_ = new UIModel(this, id, inner, picture ? QString() : value, label, folders, category,
                       context, param);
  resize(rect.Width(), picture_->height());
  // Neither is active yet: the first ShowPickerFor shows one and hides the
  // other.
  picture_->hide();
  model_->hide();
  show();
  ShowPickerFor(value);
  // Sets the value once more now that active_ is known, so that this report passes through the
  // complete row.
  active_->SetValueText(value, true, true);
}

UIModelPicture::~UIModelPicture() = default;

int UIModelPicture::GetValueKind() const { return GetFileType(active_->GetItem()); }

// Makes the picker for the value's type the active one and does nothing if it already is. On the
// first call active_ is null, so one picker is always shown. The picker's value is not touched
// here; SetValueText does that afterwards.
void UIModelPicture::ShowPickerFor(const QString& value) {
  UILibraryPicker* wanted = IsPictureFile(value) ? static_cast<UILibraryPicker*>(picture_) : model_;
  if (wanted == active_) return;
  UILibraryPicker* other = wanted == picture_ ? static_cast<UILibraryPicker*>(model_) : picture_;
  active_ = wanted;
  // The new picker takes over the state of the row, so switching inside a disabled row does not
  // enable it.
  wanted->Enable(isEnabled());
  wanted->SetVisible(true, true);
  other->SetVisible(false, true);
  // The hidden picker is kept disabled; Enable relies on this and switches on only the active one.
  other->Enable(false);
}

// The picker is switched first, so the text goes to the one that handles its type. This cannot be
// left to OnControl, which is not called when notify is clear.
void UIModelPicture::SetValueText(const QString& text, bool final, bool notify) {
  ShowPickerFor(text);
  active_->SetValueText(text, final, notify);
}

void UIModelPicture::OnControl(int32_t id, const QString& text, bool final) {
  // Reports of the picker being built come before there is an active one.
  if (active_) ShowPickerFor(text);
  UIControl::OnControl(id, text, final);
}

// Enabling reaches only the active picker; the other one stays disabled until ShowPickerFor
// chooses it.
void UIModelPicture::Enable(bool on) {
  setEnabled(on);
  if (active_) active_->Enable(on);
  UILibraryPicker* other = active_ == picture_ ? static_cast<UILibraryPicker*>(model_) : picture_;
  if (!on) other->Enable(false);
}

// ---- UILineStyle.

UILineStyle::UILineStyle(UIControl* parent, int32_t id, const UIRect& rect, int xOffset, int width,
                         bool typeNone, const QString& caption)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id), typeNone_(typeNone) {
  const int height = GetSkinPainter()->GetButtonHeight();
  // A positive offset puts the button on the previous row. yOffset_ then takes back a gap of two
  // dialog units and one button height: with by 13 and a height of 20 it is -3 - 20 = -23.
  if (xOffset > 0) {
    setGeometry(rect.left + xOffset, rect.top, width, height);
    xOffset_ = xOffset;
    yOffset_ = -GetUiMetrics().DialogY(2) - height;
  } else {
    // On a row of its own the button takes the given width, or the whole row if that is 0 or less.
    setGeometry(rect.left, rect.top, width > 0 ? width : rect.Width(), height);
  }
  UseSkinBackground(this);
  button_ = new UIButton(this, kButtonId, UIRect{0, 0, this->width(), height}, caption, 0,
                         this->width(), 0);
  show();
}

UILineStyle::~UILineStyle() {
  // The button goes before the row's widget base, so that nothing of it
  // reaches a half-destroyed row.
  delete button_;
  button_ = nullptr;
}

// Finds the style the dialog opens with. Without a panel or a selection it is the row's own value;
// otherwise the styles of the selected objects are merged field by field, and a field they
// disagree on gets a marker: -1 for type, corner and width, 0 for colour.
ViewMaterial::LineStyle UILineStyle::StartingStyle() {
  ViewMaterial::LineStyle style;
  PropDlg* panel = GetPanel();
  const std::vector<Object*> none;
  const std::vector<Object*>& selection = panel ? panel->GetSelection() : none;
  if (selection.empty()) {
    style.FromString(GetValueText());
    return style;
  }
  QString text;
  selection.front()->GetProp(GetId(), text);
  style.FromString(text);
  for (size_t i = 1; i < selection.size(); ++i) {
    selection[i]->GetProp(GetId(), text);
    ViewMaterial::LineStyle other;
    other.FromString(text);
    // A marked field stays marked: after types 1 and 2 give -1, a third object of type 1 differs
    // from -1 and sets it again.
    if (other.type != style.type) style.type = -1;
    if (other.corner != style.corner) style.corner = -1;
    if (other.colour != style.colour) style.colour = 0;
    // Widths are compared with a tolerance, so 1.0 and 1.000001 count as equal, while 1.0 and 1.5
    // give -1.
    if (std::fabs(other.width - style.width) >= 0.00001f) style.width = -1.0f;
  }
  return style;
}

void UILineStyle::OnButton(int32_t id) {
  if (id != kButtonId || !isEnabled()) return;
  QPointer<UILineStyle> self(this);
  ViewMaterial::LineStyle edited;
  // StartingStyle is read before the dialog opens. The edited style is used only if the dialog was
  // confirmed and the row still exists.
  if (!GetPickerDialogs()->EditLineStyle(DialogParent(this), StartingStyle(), typeNone_, edited) ||
      !self)
    return;
  SetValueText(edited.ToString(), true, true);
}

// Passes on the offsets that the constructor sets only for a button sharing the previous row.
void UILineStyle::GetLayoutOffset(int& dx, int& dy) {
  dx = xOffset_;
  dy = yOffset_;
}

void UILineStyle::Enable(bool on) {
  setEnabled(on);
  button_->Enable(on);
}

// ---- UICamera.

UICamera::UICamera(UIControl* parent, int32_t id, const UIRect& rect)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {
  const UiMetrics& m = GetUiMetrics();
  // A minimum of 64 pixels keeps the view usable in a narrow panel, even if the row then exceeds
  // the given rectangle.
  const int width = std::max(rect.Width(), 64);
  const int labelHeight = m.DialogY(8);
  const int viewTop = m.DialogY(2) + labelHeight;
  // A 4:3 picture.
  const int viewHeight = width * 1000 / 1333;
  // The label, a gap and the view are stacked: at width 200 with by 13 the view starts at 3 + 13 =
  // 16 and is 200000 / 1333 = 150 high, 166 in all.
  setGeometry(rect.left, rect.top, width, viewTop + viewHeight);
  UseSkinBackground(this);
  label_ = CreateUILabel(this, QRect(0, 0, width, labelHeight), platform::LoadString(kLabelString));
  view_ = new CameraWindow();
  view_->Create(this, QRect(0, viewTop, width, viewHeight), id);
  show();
}

UICamera::~UICamera() = default;

void UICamera::SetLabel(const QString& text) { label_->SetText(text); }

// Shows a camera given as five numbers separated by commas: a point, then the two further
// arguments of SetOrbit. The window text keeps the input even if it is unusable. Both flags are
// ignored, so this row never reports to its parent from here.
void UICamera::SetValueText(const QString& text, bool, bool) {
  SetWindowText(text);
  const QStringList fields = text.split(u',');
  std::array<float, 5> numbers{};
  // Empty text splits into one empty field, so it fails the count and clears the camera.
  bool valid = fields.size() == 5;
  for (int i = 0; valid && i < 5; ++i) {
    int consumed = 0;
    const double number = platform::ParseCDouble(fields[i].trimmed(), &consumed);
    // A field must yield at least one read character and a finite number; the first that does not
    // ends the loop.
    valid = consumed > 0 && std::isfinite(number);
    numbers[static_cast<size_t>(i)] = static_cast<float>(number);
  }
  // All or nothing: four good numbers and a bad one clear the view instead of moving it partly.
  if (valid) {
    view_->SetOrbit(Point3(numbers[0], numbers[1], numbers[2]), numbers[3], numbers[4]);
  } else {
    view_->ClearCamera();
  }
  update();
}

// Only the view and the label are switched, not the row widget; IsEnabled accordingly asks the
// view.
void UICamera::Enable(bool on) {
  view_->setEnabled(on);
  label_->setEnabled(on);
}

bool UICamera::IsEnabled() { return view_->isEnabled(); }

// ---- The factory's part.

UIControl* CreatePickerControl(UIControl* parent, const PropRecord& record, const UIRect& rect) {
  // For the library rows the record's extra field supplies the folders and its flags field the
  // category. The new control belongs to the parent's widget through Qt; with a null parent the
  // caller owns it.
  switch (record.type) {
    case kUIColor:
      return new UIColor(parent, record.id, rect,
                         static_cast<uint32_t>(ParsePropInt64(record.value)), record.label);
    case kUITexture:
      return new UITexture(parent, record.id, rect, record.value, record.label, record.extra,
                           record.flags, record.context, record.param);
    case kUIModel:
      return new UIModel(parent, record.id, rect, record.value, record.label, record.extra,
                         record.flags, record.context, record.param);
    case kUIModelPicture:
      return new UIModelPicture(parent, record.id, rect, record.value, record.label, record.extra,
                                record.flags, record.context, record.param);
    case kUIStyle:
      return new UIStyle(parent, record.id, rect, record.value, record.label, record.extra,
                         record.flags, record.context);
    case kUISymbol:
      return new UISymbol(parent, record.id, rect, record.value, record.label, record.extra,
                          record.flags, record.context);
    case kUILineStyle: {
      const PropLineStyleOptions options = record.ParseLineStyleOptions();
      // Column 0 of 2 unless the record places it.
      const int count = options.columnCount > 0 ? options.columnCount : 2;
      const int column = options.columnCount > 0 ? options.column : 0;
      const int gap = GetUiMetrics().DialogX(3);
      // One gap is added before dividing because the last column needs none after it. With width
      // 200, gap 4 and two columns the pitch is 102 and each button is 98 wide; column 1 runs from
      // 102 to 200. Column 0 gives offset 0 and so starts a new row.
      const int pitch = (rect.Width() + gap) / count;
      return new UILineStyle(parent, record.id, rect, column * pitch, pitch - gap, options.flag,
                             options.caption);
    }
    case kUICamera:
      return new UICamera(parent, record.id, rect);
    default:
      // Null tells the caller that the record's type is not one of the pickers.
      return nullptr;
  }
}
