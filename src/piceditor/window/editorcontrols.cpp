/*
 * Paints the editor's skinned controls and turns mouse input into commands. Paint handlers compose
 * an off-screen image with the shared skin, handing it the control's screen position, and then
 * copy the image to the widget. Mouse handlers change a few state fields, ask for a repaint and
 * report the control's id to the enclosing CommandTarget, either sent at once or posted until the
 * handler has returned. The skin, the picture cache and the tooltip maker live in one shared
 * state, so SetControlSkin affects every control at its next paint. ColorWindow and OptionsButton
 * start without a parent and need Create before use.
 */
#include "piceditor/window/editorcontrols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <map>
#include <memory>

#include "piceditor/app/app.h"
#include "piceditor/app/editorfonts.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/image/streams.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/window/editorskin.h"
#include "piceditor/window/richtooltip.h"
#include "piceditor/window/toolbar.h"
#include "platform/stringtable.h"

namespace dantrel {

namespace {

// Captions longer than this are cut.
constexpr int kEditorControlsMaxCaption = 299;
constexpr int kEditorControlsSwatchInset = 5;
const char kEditorControlsGroupStart[] = "dantrelGroupStart";

// The skin is borrowed: whoever sets it keeps it alive until another skin or null is set. The
// fallback is owned here and made only when a skin is asked for while none is set.
struct EditorControlsShared {
  const EditorSkin* skin = nullptr;
  QString folder;
  std::unique_ptr<EditorSkin> fallback;
  std::map<int, QImage> pictures;
  OptionsTooltipMaker tooltipMaker;
};

// A function-local static is built on first use, whatever order other static objects are built in.
// Its members have no lock, so they belong to the GUI thread like the widgets that use them.
EditorControlsShared& EditorControlsState() {
  static EditorControlsShared shared;
  return shared;
}

// The folder counts only together with a skin. After SetControlSkin(nullptr, folder) the given
// folder is ignored and pictures come from the default one, matching the fallback skin.
QString EditorControlsFolder() {
  EditorControlsShared& shared = EditorControlsState();
  return shared.skin ? shared.folder : EditorSkin::DefaultPictureFolder();
}

QPoint EditorControlsScreenOrigin(const QWidget* widget, const QPoint& at = QPoint(0, 0)) {
  return widget->mapToGlobal(at);
}

// Without an App instance the skin's own font stands in, so a control can still be built and
// painted.
QFont EditorControlsDialogFont() {
  if (App* app = App::Instance()) return app->Fonts().DialogFont();
  return ControlSkin().DialogFont();
}

QFont EditorControlsSmallFont() {
  if (App* app = App::Instance()) return app->Fonts().SmallFont();
  return ControlSkin().DialogFont();
}

QColor EditorControlsTextColor(const QWidget* widget) {
  return widget->isEnabled() ? EditorSkin::EnabledTextColor() : EditorSkin::DisabledTextColor();
}

// COLORREF (0x00BBGGRR) to a colour.
QColor EditorControlsColorOf(uint32_t color) {
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
  return QColor(int(color & 0xFFu), int((color >> 8) & 0xFFu), int((color >> 16) & 0xFFu));
}

// A check box or radio button: the box tile at the left edge, centred
// vertically, the state's picture over it and the caption `gap` pixels right
// of the picture, painted into a buffer and copied to the widget.
void EditorControlsPaintCheck(QWidget* widget, int tileId, int pictureId, const QString& caption,
                              int gap) {
  const int w = widget->width(), h = widget->height();
  if (w <= 0 || h <= 0) return;
  const EditorSkin& skin = ControlSkin();
  const QPoint origin = EditorControlsScreenOrigin(widget);
  QImage buffer(w, h, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  skin.FillBuffer(buffer, origin);
  {
    QPainter painter(&buffer);
    const SkinTile* tile = skin.FindTile(tileId);
    // A tile taller than the control gets a negative top and loses the same amount at both edges:
    // with h 12 and a tile of 16 the top is -2.
    if (tile && tile->height > 0) skin.PaintTile(painter, tile, QPoint(0, (h - tile->height) / 2),
                                                 origin);
    const QImage picture = ControlPicture(pictureId);
    // A missing picture still reserves 16 pixels, so captions stay in line: they start at 18 for a
    // check box (gap 2) and at 20 for a radio button (gap 4).
    int pictureWidth = 16;
    if (!picture.isNull()) {
      painter.drawImage(QPoint(0, (h - picture.height()) / 2), picture);
      pictureWidth = picture.width();
    }
    const int left = pictureWidth + gap;
    painter.setFont(EditorControlsDialogFont());
    painter.setPen(EditorControlsTextColor(widget));
    painter.drawText(QRect(left, 0, w - left, h), Qt::AlignLeft | Qt::AlignVCenter |
                     Qt::TextSingleLine, caption.left(kEditorControlsMaxCaption));
  }
  QPainter out(widget);
  out.drawImage(QPoint(0, 0), buffer);
}

}  // namespace

// ---- The shared painter -----------------------------------------------------

void SetControlSkin(const EditorSkin* skin, const QString& pictureFolder) {
  EditorControlsShared& shared = EditorControlsState();
  shared.skin = skin;
  shared.folder = pictureFolder;
  // The cache holds pictures of the previous folder, and empty entries for ids it lacked; both
  // would outlive the change. Controls already on screen are not repainted from here.
  shared.pictures.clear();
}

// The returned reference is good only as long as the skin behind it, so callers fetch it anew for
// each paint instead of keeping it.
const EditorSkin& ControlSkin() {
  EditorControlsShared& shared = EditorControlsState();
  if (shared.skin) return *shared.skin;
  if (!shared.fallback)
    shared.fallback = std::make_unique<EditorSkin>(EditorSkin::DefaultPictureFolder(), 5);
  return *shared.fallback;
}

QImage ControlPicture(int id) {
  EditorControlsShared& shared = EditorControlsState();
  auto found = shared.pictures.find(id);
  if (found != shared.pictures.end()) return found->second;
  QImage picture;
  const QString folder = EditorControlsFolder();
  if (!folder.isEmpty()) picture.load(EditorSkin::PicturePath(folder, id));
  if (!picture.isNull()) {
    // Converting first guarantees 32-bit pixels, which the row cast below relies on. Exact magenta
    // then becomes fully transparent and any other pixel fully opaque: 0xFFFF00FF turns into 0,
    // 0x80102030 into 0xFF102030, and a near miss such as 0xFFFE00FF stays visible.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        row[x] = (row[x] & 0x00FFFFFFu) == 0x00FF00FFu ? 0u : (row[x] | 0xFF000000u);
    }
  }
  // A failed load is stored too, as a null image, so a missing file is looked for once per skin
  // and not at each paint. Callers must therefore cope with a null picture.
  shared.pictures[id] = picture;
  return picture;
}

// ---- Radio groups -------------------------------------------------------------

void SetGroupStart(QWidget* widget, bool start) {
  // The mark is a dynamic property, so any widget can open a group, a plain label included. A
  // widget that was never marked reads as false.
  if (widget) widget->setProperty(kEditorControlsGroupStart, start);
}

bool IsGroupStart(const QWidget* widget) {
  return widget && widget->property(kEditorControlsGroupStart).toBool();
}

// ---- Captioned controls --------------------------------------------------------

CaptionedControl::CaptionedControl(int id, const QString& caption, QWidget* parent)
    : QWidget(parent), id_(id), caption_(caption) {
  // Qt no longer erases the background before painting, so the paintEvent of a derived control has
  // to cover its whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaptionedControl::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

// ---- Push button --------------------------------------------------------------

Button::Button(int id, const QString& caption, QWidget* parent, bool copyBackground)
    : CaptionedControl(id, caption, parent), copyBackground_(copyBackground) {
  // Hovering is noticed from plain moves; leaving ends it.
  setMouseTracking(true);
}

// The press only arms the button; the command waits for a release inside it. Until then Qt keeps
// sending the moves here even when the pointer is outside, and hot_ follows the pointer while
// pressed_ stays set. Other mouse buttons are accepted and ignored, so they do not reach the
// parent.
void Button::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  tracking_ = pressed_ = hot_ = true;
  setFocus(Qt::MouseFocusReason);
  update();
}

void Button::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!tracking_) {
    tracking_ = true;
    hot_ = true;
    update();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  const bool changed = inside != hot_;
  hot_ = inside;
  // Tracking ends outside only for a mere hover. A pressed button goes on tracking, so dragging
  // back in restores the pressed look and the click.
  if (!pressed_ && !inside) {
    tracking_ = false;
    update();
  } else if (changed) {
    update();
  }
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !tracking_) return;
  bool click = false;
  if (pressed_) {
    pressed_ = false;
    click = rect().contains(event->position().toPoint());
  }
  // hot_ stays as the last press or move left it, so a release inside returns to the hover look
  // and one after dragging out to the normal look.
  tracking_ = false;
  // Posted because the command may delete the button, while this handler still has to call
  // update().
  if (click) PostCommand(this, id_);
  update();
}

void Button::leaveEvent(QEvent* event) {
  // Only a hover ends here; a pressed button keeps the pointer until release.
  if (tracking_ && !pressed_) {
    tracking_ = false;
    hot_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

// Abandons a press without a click: with tracking_ cleared, a release that still arrives returns
// early and posts nothing. Hiding the button in the middle of a press relies on this.
void Button::LoseCapture() {
  if (!tracking_ && !pressed_ && !hot_) return;
  pressed_ = hot_ = tracking_ = false;
  update();
}

void Button::hideEvent(QHideEvent* event) {
  LoseCapture();
  QWidget::hideEvent(event);
}

bool Button::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse && hot_) LoseCapture();
  return QWidget::event(event);
}

void Button::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  const EditorSkin& skin = ControlSkin();
  const QPoint origin = EditorControlsScreenOrigin(this);
  QImage buffer(w, h, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  if (copyBackground_ && parentWidget()) {
    // What the parent paints beneath the button, without its children.
    buffer.fill(Qt::black);
    // geometry() is in the parent's coordinates, as the source region of render() must be. Leaving
    // out the DrawChildren flag also keeps this paint from calling itself through the parent.
    parentWidget()->render(&buffer, QPoint(0, 0), QRegion(geometry()),
                           QWidget::DrawWindowBackground);
  }
  {
    QPainter painter(&buffer);
    const QRect area(0, 0, w, h);
    // A pressed button whose pointer was dragged out has hot_ false and falls through to the
    // normal look, which shows that a release there does nothing.
    if (!isEnabled())
      skin.DrawButtonDisabled(painter, area, caption_, copyBackground_, origin);
    else if (hot_ && pressed_)
      skin.DrawButtonPressed(painter, area, caption_, copyBackground_, origin);
    else if (hot_ && !pressed_)
      skin.DrawButtonHot(painter, area, caption_, copyBackground_, origin);
    else
      skin.DrawButtonNormal(painter, area, caption_, copyBackground_, origin);
  }
  QPainter out(this);
  out.drawImage(QPoint(0, 0), buffer);
}

// ---- Check box ------------------------------------------------------------------

Checkbox::Checkbox(int id, const QString& caption, QWidget* parent)
    : CaptionedControl(id, caption, parent) {}

// State 0 is checked and 2 indeterminate; 1, like any other value, is painted as unchecked.
// Setting the state sends no command, so a window can fill in its controls without hearing back
// from them.
void Checkbox::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  update();
}

void Checkbox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // A checked box clears; an unchecked or indeterminate one becomes checked.
  SetState(state_ == 0 ? 1 : 0);
  PostCommand(this, id_);
}

void Checkbox::paintEvent(QPaintEvent*) {
  int picture = kDisabledPicture;
  // A disabled box shows one picture whatever its state; the state itself is kept and shows again
  // once the box is enabled.
  if (isEnabled())
    picture = state_ == 0 ? kCheckedPicture
              : state_ == 2 ? kIndeterminatePicture : kUncheckedPicture;
  EditorControlsPaintCheck(this, EditorSkin::kCheckBoxId, picture, caption_, 2);
}

// ---- Radio button ---------------------------------------------------------------

RadioButton::RadioButton(int id, const QString& caption, QWidget* parent)
    : CaptionedControl(id, caption, parent) {}

// Checking one button clears the rest of its group. Each of those gets state 1 and returns before
// the group walk, so the recursion ends after one level. Clearing a button by code checks no
// other, which leaves the group without a choice.
void RadioButton::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  // Painted at once and not on the next event: a click sends its command straight after this, and
  // a slow handler would otherwise hold back the new mark.
  repaint();
  if (state != 0) return;
  for (RadioButton* other : CollectGroup())
    if (other != this) other->SetCheck(kUnchecked);
}

int RadioButton::GetCheck() const {
  if (state_ == 0) return kChecked;
  if (state_ == 2) return kIndeterminate;
  return kUnchecked;
}

// Translates to the internal numbers, 0 for checked, 2 for indeterminate and 1 for everything
// else; GetCheck is the reverse.
void RadioButton::SetCheck(int check) {
  SetState(check == kChecked ? 0 : check == kIndeterminate ? 2 : 1);
}

// Finds the group by walking the parent's direct children back to the nearest start mark, then
// forward to the next one. For a marked label, A, B, a marked C and D, button B gives {A, B} and D
// gives {C, D}. The order is Qt's child list, which raise() and lower() change as well, so
// restacking siblings can alter indexes and even membership.
std::vector<RadioButton*> RadioButton::CollectGroup() {
  QWidget* parent = parentWidget();
  if (!parent) return {this};
  const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  const qsizetype self = siblings.indexOf(this);
  if (self < 0) return {this};
  // With no mark at or before this button the group begins at the parent's first child.
  qsizetype start = 0;
  for (qsizetype i = self; i >= 0; --i) {
    if (IsGroupStart(siblings[i])) {
      start = i;
      break;
    }
  }
  std::vector<RadioButton*> group;
  // The window that opens the group belongs to it only when it is a radio
  // button itself (a label or frame marked as the start is not a member).
  if (auto* opener = dynamic_cast<RadioButton*>(siblings[start])) group.push_back(opener);
  // Any marked sibling opens the next group, so that the group seen from
  // each of its buttons is the same.
  for (qsizetype i = start + 1; i < siblings.size(); ++i) {
    if (IsGroupStart(siblings[i])) break;
    if (auto* radio = dynamic_cast<RadioButton*>(siblings[i])) group.push_back(radio);
  }
  return group;
}

// Counts radio buttons only, so labels and frames between them do not shift the index. The result
// is 0 both when the first button is checked and when none is.
int RadioButton::GroupIndex() {
  const std::vector<RadioButton*> group = CollectGroup();
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i]->GetCheck() == kChecked) return int(i);
  return 0;
}

void RadioButton::SetGroupIndex(int index) {
  const std::vector<RadioButton*> group = CollectGroup();
  // An index outside the group changes nothing, and the button checked before stays checked. No
  // command is sent.
  if (index >= 0 && size_t(index) < group.size()) group[size_t(index)]->SetCheck(kChecked);
}

void RadioButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  // A click always checks, and is reported even when already checked.
  SetState(0);
  // Sent at once, after the group has been settled, so a handler that asks for GroupIndex gets the
  // new choice. Keep it last: the handler may do anything to the window before the call returns.
  SendCommand(this, id_);
}

void RadioButton::paintEvent(QPaintEvent*) {
  int picture = kDisabledPicture;
  if (isEnabled())
    picture = state_ == 0 ? kCheckedPicture
              : state_ == 2 ? kIndeterminatePicture : kUncheckedPicture;
  EditorControlsPaintCheck(this, EditorSkin::kRadioButtonId, picture, caption_, 4);
}

// ---- Colour swatch --------------------------------------------------------------

ColorWindow::ColorWindow() : QWidget(nullptr) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Without a parent this fails and leaves the swatch as it was. The colour is in COLORREF order,
// red in the low byte.
bool ColorWindow::Create(QWidget* parent, const QRect& rect, uint32_t color, int id) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  color_ = color;
  setFont(EditorControlsDialogFont());
  // setParent() hides a widget, so it has to be shown again.
  show();
  update();
  return true;
}

bool ColorWindow::CreateOverPlaceholder(QWidget* parent, QWidget* placeholder, int id,
                                        uint32_t color) {
  if (!placeholder) return false;
  bool created = false;
  if (parent) {
    // The parent must be an ancestor of the placeholder, though not the direct one: a placeholder
    // at (10, 5) in a frame at (20, 30) of the parent gives a swatch at (30, 35).
    const QRect area(placeholder->mapTo(parent, QPoint(0, 0)), placeholder->size());
    created = Create(parent, area, color, id);
  }
  // The placeholder is hidden even when no swatch could be created.
  placeholder->hide();
  return created;
}

void ColorWindow::SetColor(uint32_t color) {
  color_ = color;
  update();
}

void ColorWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) SendCommand(this, id_);
}

void ColorWindow::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const EditorSkin& skin = ControlSkin();
  const QPoint origin = EditorControlsScreenOrigin(this);
  const SkinTile* tile = skin.FindTile(EditorSkin::kSwatchFrameId);
  const bool hasTile = tile && tile->width > 0 && tile->height > 0;
  // Drawing is done at the tile's own size and stretched at the end; without a usable tile the
  // buffer has the widget's size and nothing is stretched.
  const QSize size = hasTile ? QSize(tile->width, tile->height) : this->size();
  QImage buffer(size, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  skin.FillBuffer(buffer, origin);
  {
    QPainter painter(&buffer);
    if (hasTile) skin.PaintTile(painter, tile, QPoint(0, 0), origin);
    // A disabled swatch shows its frame and background but not its colour.
    if (isEnabled()) {
      // The inset is counted before stretching. A 20 by 20 tile leaves 10 by 10 for the colour; on
      // a swatch 40 wide and 20 high that becomes 20 by 10, with side borders of 10.
      const int inset = kEditorControlsSwatchInset;
      painter.fillRect(buffer.rect().adjusted(inset, inset, -inset, -inset),
                       EditorControlsColorOf(color_));
    }
  }
  // Stretched without smoothing.
  QPainter out(this);
  out.drawImage(rect(), buffer);
}

// ---- Group box ----------------------------------------------------------------------

Groupbox::Groupbox(int kind, const QString& caption, QWidget* parent)
    : QWidget(parent), kind_(kind), caption_(caption) {
  // The font comes before the mask, since the caption's share of the mask is measured with it.
  setFont(EditorControlsDialogFont());
  // Moved beneath its siblings, so that controls standing within the frame are painted over it and
  // get the mouse first.
  lower();
  UpdateMask();
}

void Groupbox::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  UpdateMask();
  update();
}

// The frame starts at half the text height, so that its top edge runs through the middle of the
// caption: a height of 16 gives 8. Only kind 0 shows a caption; the other kinds start at 0.
int Groupbox::FrameTop() const {
  if (kind_ != 0 || caption_.isEmpty()) return 0;
  return QFontMetrics(font()).height() / 2;
}

QRect Groupbox::CaptionRect() const {
  if (kind_ != 0 || caption_.isEmpty()) return {};
  const QFontMetrics metrics(font());
  const int left = metrics.height() + 3;
  const int textWidth = metrics.horizontalAdvance(caption_.left(kEditorControlsMaxCaption));
  // With a text height of 16 and a text width of 40 this is x 19, width 43. Mask and clip both
  // widen it by 3 on each side, to x 16 and width 49, to keep the frame line off the letters.
  return QRect(left, 0, textWidth + 3, metrics.height());
}

QRegion Groupbox::FrameRegion() const {
  const int top = FrameTop();
  const QRect box(0, top, width(), height() - top);
  if (box.isEmpty()) return {};
  const int band = Band();
  // Leaves a ring: if the band were 2, a box of 100 by 52 would lose an inner 96 by 48. A box too
  // small for two bands has no inside and stays whole.
  QRegion region = QRegion(box).subtracted(QRegion(box.adjusted(band, band, -band, -band)));
  // The caption stands in the top edge and reaches above it.
  const QRect caption = CaptionRect();
  if (!caption.isEmpty()) region += caption.adjusted(-3, 0, 3, 0);
  return region;
}

// Pixels outside the mask are neither painted nor hit by the mouse, so clicks within the frame
// reach the widgets there. The mask depends on size, caption and font, and has to be rebuilt
// whenever one of them changes. A child of the group box would be cut to the ring as well.
void Groupbox::UpdateMask() {
  const QRegion region = FrameRegion();
  // An empty mask would mean no mask at all: an empty box keeps none.
  if (region.isEmpty())
    clearMask();
  else
    setMask(region);
}

void Groupbox::resizeEvent(QResizeEvent* event) {
  UpdateMask();
  QWidget::resizeEvent(event);
}

void Groupbox::changeEvent(QEvent* event) {
  // Enabling or disabling changes only the caption's colour, so it needs a repaint but no new
  // mask.
  if (event->type() == QEvent::FontChange) UpdateMask();
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  QWidget::changeEvent(event);
}

void Groupbox::paintEvent(QPaintEvent*) {
  const int top = FrameTop();
  const int w = width(), h = height() - top;
  if (w <= 0 || h <= 0) return;
  const EditorSkin& skin = ControlSkin();
  QImage buffer(w, h, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  {
    QPainter painter(&buffer);
    const QRect box(0, 0, w, h);
    // Row 0 of the buffer is the widget's row top, so the screen origin moves down by as much.
    const QPoint origin = EditorControlsScreenOrigin(this, QPoint(0, top));
    if (kind_ == 1)
      skin.PaintFrameA(painter, box, origin, 2);
    else if (kind_ == 2)
      skin.PaintFrameC(painter, box, origin, 2);
    else
      skin.PaintFrameB(painter, box, origin, 2);
  }
  QPainter out(this);
  // The inside and the caption's place stay as the parent painted them.
  const int band = Band();
  QRegion clip = QRegion(QRect(0, top, w, h))
                     .subtracted(QRegion(QRect(0, top, w, h).adjusted(band, band, -band, -band)));
  const QRect caption = CaptionRect();
  if (!caption.isEmpty()) clip = clip.subtracted(QRegion(caption.adjusted(-3, 0, 3, 0)));
  out.setClipRegion(clip);
  out.drawImage(QPoint(0, top), buffer);
  if (!caption.isEmpty()) {
    // The clip has just excluded the caption's place to keep the frame out of it; the text would
    // vanish with it still on.
    out.setClipping(false);
    out.setFont(font());
    out.setPen(EditorControlsTextColor(this));
    out.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 caption_.left(kEditorControlsMaxCaption));
  }
}

// ---- Help bar --------------------------------------------------------------------------

// Commands of the bar's children travel on to the main window by themselves:
// the bar is not a command target.
HelpBar::HelpBar(QWidget* mainWindow) : QWidget(mainWindow) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  // The bar starts without any area and paints nothing until someone gives it a size.
  setGeometry(QRect());
  show();
}

void HelpBar::SetText(const QString& text) {
  // Texts that differ only in case count as equal, and the one already shown stays.
  if (text.compare(text_, Qt::CaseInsensitive) == 0) return;
  text_ = text;
  update();
}

void HelpBar::ShowToolHelp() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  // With no App or no scene the bar keeps its text; the ready text appears only for a scene
  // without a current tool.
  if (!scene) return;
  if (ToolBase* tool = scene->CurrentTool())
    SetText(tool->GetHelpText());
  else
    SetText(platform::LoadString(kReadyStringId));
}

void HelpBar::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  QImage buffer(w, h, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  ControlSkin().FillBuffer(buffer, EditorControlsScreenOrigin(this));
  {
    QPainter painter(&buffer);
    painter.setFont(EditorControlsDialogFont());
    painter.setPen(EditorSkin::EnabledTextColor());
    painter.drawText(QRect(4, 0, w - 4, h), Qt::AlignLeft | Qt::AlignVCenter |
                     Qt::TextSingleLine, text_);
  }
  QPainter out(this);
  out.drawImage(QPoint(0, 0), buffer);
}

// ---- Tool-options button ------------------------------------------------------------

void SetOptionsTooltipMaker(OptionsTooltipMaker maker) {
  // Takes effect for buttons created afterwards, because the maker is called from Create. An empty
  // maker brings back the plain RichToolTip.
  EditorControlsState().tooltipMaker = std::move(maker);
}

OptionsButton::OptionsButton() : QWidget(nullptr) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

// The button owns its tooltip, also one from a maker, so a maker must hand out an object that
// nobody else deletes. Deleting it here comes before QWidget deletes its children, so a tooltip
// that is a child is off that list by then.
OptionsButton::~OptionsButton() { delete tooltip_; }

bool OptionsButton::Create(QWidget* parent, const QRect& rect, int id, const QString& caption) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  caption_ = caption;
  setFont(EditorControlsSmallFont());
  setCursor(Qt::ArrowCursor);
  show();
  // The id must be set by now: the tooltip's texts are looked up with it.
  CreateTooltip();
  return true;
}

void OptionsButton::CreateTooltip() {
  const EditorControlsShared& shared = EditorControlsState();
  tooltip_ = shared.tooltipMaker ? shared.tooltipMaker(this) : new RichToolTip(this);
  if (!tooltip_) {
    if (App* app = App::Instance()) app->Log("Error creating tooltip.");
    return;
  }
  const QString header = LoadStringPart(id_, 0);
  const QString body = LoadStringPart(id_, 3);
  // Without a body no tool is added, even if a header was found; the tooltip object stays but has
  // nothing from here to show.
  if (body.isEmpty()) {
    if (App* app = App::Instance()) app->Log("ToolTip text is missing for %d", id_);
    return;
  }
  RichToolTip::Tool tool;
  tool.id = id_;
  tool.header = header;
  tool.body = body;
  tool.footer = QStringLiteral("<a msg=\"F1\">Press F1 for more help.</a>");
  tool.footerPicture = ControlPicture(kHelpPictureId);
  tool.width = 212;
  tool.top = RichToolTip::FromColorRef(0xFFFFFF);
  tool.middle = RichToolTip::FromColorRef(0xF6F2F2);
  tool.bottom = RichToolTip::FromColorRef(0xE0D4D4);
  tool.text = RichToolTip::FromColorRef(0);
  tool.helpKey = Qt::Key_F1;
  tool.helpCode = kHelpKeyCode;
  tooltip_->AddTool(tool);
}

void OptionsButton::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  update();
}

void OptionsButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // An inactive button swallows the press. Otherwise the press leaves state_ alone: in these
  // handlers the down look is never set, it comes through SetState.
  if (event->button() != Qt::LeftButton || state_ == kInactive) return;
  update();
  // The panel opens on the press.
  PostCommand(this, id_);
}

void OptionsButton::StopTracking() {
  tracking_ = false;
  // Only the hover look is undone. A kDown or kInactive set through SetState during the hover
  // survives the pointer's leaving.
  if (state_ == kHot) state_ = kNormal;
  update();
}

void OptionsButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const bool inside = rect().contains(event->position().toPoint());
  if (tracking_ && !inside) {
    // Hovering starts only from kNormal, so a button that is down or inactive never lights up
    // under the pointer.
    StopTracking();
  } else if (!tracking_ && inside && state_ == kNormal) {
    tracking_ = true;
    state_ = kHot;
    update();
  }
}

void OptionsButton::leaveEvent(QEvent* event) {
  // The state is tested as well because a lost mouse grab clears tracking_ but leaves kHot, which
  // would otherwise stay after the pointer has gone.
  if (tracking_ || state_ == kHot) StopTracking();
  QWidget::leaveEvent(event);
}

void OptionsButton::hideEvent(QHideEvent* event) {
  if (tracking_ || state_ == kHot) StopTracking();
  QWidget::hideEvent(event);
}

bool OptionsButton::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse && tracking_) {
    tracking_ = false;
    update();
  }
  return QWidget::event(event);
}

namespace {
// The width the tool picture takes at the button's left: one tool-bar cell.
constexpr int kOptionsButtonIconWidth = 32;
}  // namespace

// Both images are borrowed and read at every paint, so they must live until they are replaced
// here. They are compared by address: pixels changed in place cause no repaint. A negative index
// or a null image means no picture.
void OptionsButton::SetPicture(int index, const Image* iconStrip, const Image* iconMask) {
  if (index == picture_ && iconStrip == iconStrip_ && iconMask == iconMask_) return;
  picture_ = index;
  iconStrip_ = iconStrip;
  iconMask_ = iconMask;
  update();
}

void OptionsButton::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  const EditorSkin& skin = ControlSkin();
  const QPoint origin = EditorControlsScreenOrigin(this);
  QImage buffer(w, h, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  {
    QPainter painter(&buffer);
    const QRect area(0, 0, w, h);
    // The skin gets an empty caption because the text is drawn further down, in the room the
    // picture leaves.
    if (!isEnabled())
      skin.DrawButtonDisabled(painter, area, QString(), false, origin);
    else if (state_ == kDown)
      skin.DrawButtonPressed(painter, area, QString(), false, origin);
    else if (state_ == kHot)
      skin.DrawButtonHot(painter, area, QString(), false, origin);
    else
      skin.DrawButtonNormal(painter, area, QString(), false, origin);
    const QPoint shift = state_ == kDown ? QPoint(2, 1) : QPoint(0, 0);
    int textLeft = shift.x();
    // A disabled button drops its picture, and the caption is centred over the full width.
    if (picture_ >= 0 && iconStrip_ && iconMask_ && isEnabled()) {
      // The tool's picture at the left, the caption centred in the rest.
      painter.end();
      // DrawToolIcon writes to the image itself, so the painter is closed around it. begin()
      // resets the painter, which is why font and pen are set only afterwards.
      DrawToolIcon(&buffer, picture_, shift, *iconStrip_, *iconMask_);
      painter.begin(&buffer);
      textLeft += kOptionsButtonIconWidth;
    }
    // Both corners are inclusive, hence the extra 1. With a picture on a 120 by 24 button the text
    // spans x 32 to 117 and y 4 to 21; when down, all of it moves by (2, 1) to 34 to 119 and 5 to
    // 22.
    const QRect textRect(QPoint(textLeft, 4 + shift.y()),
                         QPoint(shift.x() + w - 2 - 1, shift.y() + h - 2 - 1));
    painter.setFont(font());
    painter.setPen(EditorControlsTextColor(this));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
  QPainter out(this);
  out.drawImage(QPoint(0, 0), buffer);
}

}  // namespace dantrel
