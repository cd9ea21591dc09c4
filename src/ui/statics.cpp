/*
 * Draws the small skin-matched controls and turns their mouse input into commands. Colours and
 * faces are fetched from the skin painter at each paint, so a state change needs only a repaint. A
 * radio button works out its group afresh from the parent's children on each click, with no stored
 * list to keep in step. A toggle flips its own state and then calls the virtual OnToggled;
 * PickColor overrides that to grab the mouse and sends its command only after a pixel has been
 * read.
 */
#include "ui/statics.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "app/app.h"
#include "app/helpcommands.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "util/strings.h"

namespace {

// The radio button's circle and the gap to its caption.
constexpr int kRadioSize = 12;
constexpr int kCaptionGap = 5;
const QString kStaticEllipsis = QStringLiteral("...");

// Hover highlights follow the controls' shared rule, and a disabled
// control shows none.
bool HoverAllowed(const QWidget& widget) {
  return widget.isEnabled() && IsHoverAllowed(&widget);
}

}  // namespace

// ---------------------------------------------------------------------------
// Static

Static::Static(bool transparent, bool framed, bool wordWrap)
    : transparent_(transparent), framed_(framed), wordWrap_(wordWrap) {
  setFont(GetUiMetrics().font);
  // SetStyle may later drop this bit; framed_ keeps the frame on regardless.
  if (framed_) style_ |= kStyleSunken;
}

Static::~Static() = default;

bool Static::Create(QWidget* parent, const QRect& rect, int id, const QString& text) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  setFont(GetUiMetrics().font);
  text_ = text;
  // Needed after setParent, which hides a widget even if it was visible before.
  show();
  return true;
}

void Static::TakeOver() {
  setFont(GetUiMetrics().font);
  update();
}

void Static::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void Static::SetStyle(uint32_t style) {
  style_ = style;
  update();
}

bool Static::HasFrame() const {
  return framed_ || (style_ & (kStyleSunken | kStyleBorder)) != 0;
}

QRect Static::ClientRect() const {
  return HasFrame() ? rect().adjusted(1, 1, -1, -1) : rect();
}

QRect Static::TextRect() const {
  const QRect client = ClientRect();
  // A 100 x 20 static built as framed has a 98 x 18 client and a text width of 96; a frame that
  // comes only from a style bit leaves the text at 98.
  return framed_ ? client.adjusted(1, 0, -1, 0) : client;
}

QString Static::DisplayText(const QFontMetrics& metrics, int width) const {
  // The cut comes before any measuring, so a longer text whose first 298 characters fit ends
  // without an ellipsis.
  const QString text = text_.left(kMaxTextLength);
  // The end ellipsis is asked first: the word ellipsis carries its bit too.
  if (style_ & kStyleEndEllipsis) return EndEllipsis(text, metrics, width);
  if (style_ & kStylePathEllipsis) return PathEllipsis(text, metrics, width);
  return text;
}

void Static::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SkinPainter* skin = GetSkinPainter();
  const QRect client = ClientRect();
  // A transparent static fills nothing, so what the parent painted stays behind the text.
  if (!transparent_) {
    // The colour only behind a text: an empty static shows the skin.
    if (background_.isValid() && !text_.isEmpty()) {
      painter.fillRect(client, background_);
    } else {
      skin->FillBackground(painter, client);
    }
  }
  const QRect textRect = TextRect();
  painter.setFont(font());
  painter.setPen(skin->TextColour(isEnabled()));
  if (wordWrap_) {
    // Wrapped text bypasses DisplayText: the ellipsis styles have no effect on it, only the length
    // limit.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     text_.left(kMaxTextLength));
  } else {
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     DisplayText(painter.fontMetrics(), textRect.width()));
  }
  if (HasFrame()) skin->DrawSunkenFrame(painter, rect());
}

QString EndEllipsis(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // Goes from the longest prefix down, so the first that fits keeps the most text: ABCDE is tried
  // as ABCD..., ABC... and so on to A... .
  for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
    const QString candidate = text.left(keep) + kStaticEllipsis;
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  // Returned even where the dots themselves are wider than the width.
  return kStaticEllipsis;
}

QString PathEllipsis(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype separator = std::max(text.lastIndexOf(QLatin1Char('\\')),
                                       text.lastIndexOf(QLatin1Char('/')));
  // Without a path the whole text is the last part.
  if (separator < 0) return EndEllipsis(text, metrics, width);
  // The separator stays with the tail: C:\plans\house.txt splits into C:\plans and \house.txt. The
  // first candidate is then C:\plan...\house.txt and the last ...\house.txt. With the separator at
  // position 0 the head is empty and the loop does not run.
  const QString head = text.left(separator);
  const QString tail = text.mid(separator);
  // As much of the head as fits before the last part.
  for (qsizetype keep = head.size() - 1; keep >= 0; --keep) {
    const QString candidate = head.left(keep) + kStaticEllipsis + tail;
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  // Not even the last part fits: it loses its end.
  return EndEllipsis(kStaticEllipsis + tail, metrics, width);
}

// ---------------------------------------------------------------------------
// RadioButton

RadioButton::RadioButton() {
  setCheckable(true);
  setAutoExclusive(false);  // the group is ours (see Group)
  setFocusPolicy(Qt::StrongFocus);
  setFont(GetUiMetrics().font);
  // The base class emits clicked after nextCheckState, so the rest of the group is already cleared
  // when the sink runs.
  connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

RadioButton::~RadioButton() = default;

bool RadioButton::Create(QWidget* parent, const QRect& rect, int id, const QString& text,
                         bool startsGroup) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  startsGroup_ = startsGroup;
  setText(text);
  setFont(GetUiMetrics().font);
  show();
  return true;
}

void RadioButton::TakeOver() { setFont(GetUiMetrics().font); }

void RadioButton::SetChecked(bool checked) { setChecked(checked); }

std::vector<RadioButton*> RadioButton::Group() const {
  QWidget* parent = parentWidget();
  if (!parent) return {const_cast<RadioButton*>(this)};
  // The list follows the parent's child order, not the positions on screen. Raising or lowering a
  // button changes that order and can move it into another group.
  const QList<RadioButton*> siblings =
      parent->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly);
  const qsizetype self = siblings.indexOf(const_cast<RadioButton*>(this));
  if (self < 0) return {const_cast<RadioButton*>(this)};
  // With siblings A, B, C, D where A and C start groups, D walks back to C and gets C and D, while
  // B gets A and B.
  qsizetype first = self;
  while (first > 0 && !siblings[first]->StartsGroup()) --first;
  std::vector<RadioButton*> group;
  for (qsizetype i = first; i < siblings.size(); ++i) {
    // The first button is exempt from the test; otherwise a group whose first button carries the
    // mark would come out empty.
    if (i > first && siblings[i]->StartsGroup()) break;
    group.push_back(siblings[i]);
  }
  return group;
}

void RadioButton::DDX(bool saving, RadioButton* first, int& index) {
  if (!first) {
    if (saving) index = -1;
    return;
  }
  const std::vector<RadioButton*> group = first->Group();
  if (saving) {
    index = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      if (group[i]->IsChecked()) {
        index = static_cast<int>(i);
        // SetChecked can leave several buttons of a group checked; the lowest index wins.
        break;
      }
    }
    return;
  }
  // An index outside the group, such as -1, clears every button. setChecked emits no clicked
  // signal, so loading does not call the sink.
  for (size_t i = 0; i < group.size(); ++i) group[i]->SetChecked(static_cast<int>(i) == index);
}

// Replaces the base class's flip, with which clicking a checked button would clear it and leave
// the group without a choice.
void RadioButton::nextCheckState() {
  // A click always checks the button and clears the rest of its group.
  setChecked(true);
  for (RadioButton* other : Group()) {
    if (other != this) other->setChecked(false);
  }
}

void RadioButton::OnClicked() {
  setFocus(Qt::MouseFocusReason);
  // Only the low 16 bits of the id are reported: 0x10005 arrives as 5.
  if (sink_) sink_(id_ & 0xFFFF);
}

QSize RadioButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // For a caption 40 wide and 15 high this gives 12 + 5 + 40 + 2 = 59 by 15 + 2 = 17.
  return QSize(kRadioSize + kCaptionGap + metrics.horizontalAdvance(text()) + 2,
               std::max(kRadioSize, metrics.height()) + 2);
}

bool RadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void RadioButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SkinPainter* skin = GetSkinPainter();
  skin->FillBackground(painter, rect());

  const QRect circle(0, (height() - kRadioSize) / 2, kRadioSize, kRadioSize);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(skin->Colour(SkinColour::kSunkenDark), 1));
  painter.setBrush(skin->Colour(isEnabled() ? SkinColour::kFieldBackground
                                            : SkinColour::kBackground));
  // The half-pixel inset puts the 1 pixel pen on pixel centres, so the outline stays inside the 12
  // pixel square. The dot below is inset by 3.5 and comes out 5 pixels across.
  painter.drawEllipse(QRectF(circle).adjusted(0.5, 0.5, -0.5, -0.5));
  if (isChecked()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin->TextColour(isEnabled()));
    painter.drawEllipse(QRectF(circle).adjusted(3.5, 3.5, -3.5, -3.5));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);

  const QRect textRect = rect().adjusted(kRadioSize + kCaptionGap, 0, 0, 0);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  painter.setFont(font());
  painter.setPen(skin->TextColour(isEnabled()));
  painter.drawText(textRect, flags, text());
  if (hasFocus() && !text().isEmpty()) {
    // Measured from the caption, so the focus rectangle hugs the text; the intersection keeps it
    // inside the button when the caption is wider than the room left.
    const QRect bounds = painter.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
    skin->DrawFocusRect(painter, bounds.intersected(rect().adjusted(0, 0, -1, -1)));
  }
}

// ---------------------------------------------------------------------------
// Toggle

Toggle::Toggle(bool checkedLook, bool small) : checkedLook_(checkedLook), small_(small) {
  // Tells Qt not to erase the background first, so paintEvent must cover every pixel; its
  // full-size buffer does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves would arrive only while a mouse button is held and the hover test in
  // mouseMoveEvent would not run.
  setMouseTracking(true);
  setFont(GetUiMetrics().font);
}

// The guarded pointer is null if the tooltip has already been destroyed, and deleting null does
// nothing.
Toggle::~Toggle() { delete tooltip_.data(); }

bool Toggle::Create(QWidget* parent, const QRect& rect, int id, const QString& text,
                    bool visible) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  setFont(GetUiMetrics().font);
  text_ = text;
  setVisible(visible);
  return true;
}

void Toggle::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void Toggle::SetChecked(bool on) {
  if (on == on_) return;
  on_ = on;
  update();
}

void Toggle::SetIcon(int icon) {
  if (icon == icon_) return;
  icon_ = icon;
  update();
}

// Takes ownership of both bitmaps. A null picture brings the caption back unless an icon is set.
void Toggle::SetPicture(std::unique_ptr<Bitmap> picture, std::unique_ptr<Bitmap> alpha) {
  picture_ = std::move(picture);
  pictureAlpha_ = std::move(alpha);
  update();
}

void Toggle::SetToolTip(const QString& text) {
  if (!tooltip_) tooltip_ = new ToolTip(this);
  // A link sink from an earlier SetCommandToolTip may still be installed; with a zero id it does
  // nothing.
  helpId_ = 0;
  tooltip_->AddTool(0, QString(), text, this);
}

void Toggle::SetCommandToolTip(int commandId) {
  QString title;
  const QString body = GetToolTipText(commandId, &helpId_, &title);
  // Without a text for the command, the present tooltip stays as it is.
  if (body.isEmpty()) return;
  if (!tooltip_) tooltip_ = new ToolTip(this);
  // The link opens the help topic the toggle keeps; the control id in the
  // help-id place makes the link show.
  tooltip_->SetHelpLinkSink([this](int) {
    // Reads the id when the link is used, not when the sink is set, so a later change counts. The
    // captured pointer holds because the destructor deletes the tooltip.
    if (helpId_ != 0) HelpCommands::ShowHelpTopic(helpId_);
  });
  tooltip_->AddTool(id_, title, body, this);
}

ToolTip* Toggle::GetToolTip() const { return tooltip_.data(); }

QString Toggle::Caption() const {
  // Only -1 means no icon; icon 0 hides the caption too.
  if (icon_ != -1 || picture_) return QString();
  return AddCaptionIcon(text_, !isEnabled());
}

// The order of the tests is the precedence: disabled hides the on state, and the on state hides
// the hover highlight.
Toggle::Face Toggle::CurrentFace() const {
  if (!isEnabled()) return Face::kDisabled;
  if (on_) return checkedLook_ ? Face::kChecked : Face::kPressed;
  if (hover_) return Face::kHot;
  return Face::kNormal;
}

void Toggle::OnToggled() {
  update();
  if (!sink_) return;
  // Posted: the owner hears of it after this event, through its own object
  // (it still gets it when the toggle is gone by then).
  ControlCommandSink sink = sink_;
  const int id = id_ & 0xFFFF;
  QObject* receiver = parentWidget() ? static_cast<QObject*>(parentWidget()) : this;
  // Sink and id are captured by value, so the call does not touch the toggle. Qt drops it if the
  // receiver is destroyed before it is delivered.
  QMetaObject::invokeMethod(receiver, [sink, id] { sink(id); }, Qt::QueuedConnection);
}

void Toggle::Click() {
  setFocus(Qt::MouseFocusReason);
  // Flipped before the virtual call, so an override reads the new state from IsChecked.
  on_ = !on_;
  OnToggled();
}

void Toggle::SetHover(bool hover) {
  // A refused request becomes a clear instead of a return, so a highlight already showing goes
  // away.
  if (hover && !HoverAllowed(*this)) hover = false;
  if (hover == hover_) return;
  hover_ = hover;
  update();
}

// paintEvent hands the face to the skin painter as a plain number, so both numberings must agree.
static_assert(static_cast<int>(Toggle::Face::kNormal) == kFaceNormal &&
              static_cast<int>(Toggle::Face::kPressed) == kFacePressed &&
              static_cast<int>(Toggle::Face::kHot) == kFaceHot &&
              static_cast<int>(Toggle::Face::kChecked) == kFaceChecked &&
              static_cast<int>(Toggle::Face::kDisabled) == kFaceDisabled);

void Toggle::paintEvent(QPaintEvent*) {
  const SkinPainter* skin = GetSkinPainter();
  // Drawn off screen and copied in one step to avoid flicker. A new QImage holds undefined pixels,
  // hence the fill.
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(skin->Colour(SkinColour::kBackground));
  {
    QPainter painter(&buffer);
    const QRect r = buffer.rect();
    const QString caption = Caption();
    skin->DrawButtonFace(painter, r, caption, static_cast<int>(CurrentFace()), small_, false);
    if (caption.isEmpty() && icon_ != -1) skin->DrawInlineIcon(painter, r, icon_);
    if (picture_ && pictureAlpha_) skin->DrawCentredBitmap(painter, r, *picture_, *pictureAlpha_);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}

void Toggle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  Click();
}

// Qt delivers the second press of a quick pair as a double click; counting it as a click makes two
// fast clicks flip the toggle twice.
void Toggle::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  event->accept();
  Click();
}

void Toggle::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held, moves keep coming from outside the toggle, so the position has to be
  // tested.
  SetHover(rect().contains(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void Toggle::enterEvent(QEnterEvent* event) {
  SetHover(true);
  QWidget::enterEvent(event);
}

void Toggle::leaveEvent(QEvent* event) {
  SetHover(false);
  QWidget::leaveEvent(event);
}

bool Toggle::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    // Someone else has the mouse, the window went to the background or
    // the toggle is gone: no highlight.
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
      SetHover(false);
      break;
    case QEvent::EnabledChange:
      // Cleared here so that the toggle does not come back highlighted when it is enabled again.
      if (!isEnabled()) SetHover(false);
      update();
      break;
    default:
      break;
  }
  return handled;
}

// ---------------------------------------------------------------------------
// PickColor

PickColor::PickColor() : Toggle(false, false) {}

PickColor::~PickColor() {
  if (picking_) releaseMouse();
}

// Does not call the base version, so switching the button on or off posts no command; only a
// successful Pick does.
void PickColor::OnToggled() {
  if (IsChecked()) {
    // Without an App, or without the cursor in its resources, a plain cross stands in.
    App* app = App::Get();
    const QCursor cursor = app && app->Resources().HasCursor(kPickCursor)
                               ? app->Resources().GetCursor(kPickCursor)
                               : QCursor(Qt::CrossCursor);
    grabMouse(cursor);
    picking_ = true;
  } else {
    // Reached when picking was cut short by event(), which leaves the button on: the next click
    // then only switches it off.
    picking_ = false;
  }
  update();
}

std::optional<QRgb> PickColor::ReadScreen(const QPoint& global) const {
  if (reader_) return reader_(global);
  QScreen* screen = QGuiApplication::screenAt(global);
  if (!screen) return std::nullopt;
  // grabWindow counts from the screen's own corner: on a screen starting at x 1920, global x 2000
  // becomes 80.
  const QPoint local = global - screen->geometry().topLeft();
  const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) return std::nullopt;
  return pixel.pixel(0, 0);
}

void PickColor::EndPicking() {
  // Cleared before the release, so that an ungrab event arriving meanwhile does not make event()
  // release the mouse again.
  picking_ = false;
  releaseMouse();
  SetChecked(false);
}

void PickColor::Pick(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  QWidget* under = QApplication::widgetAt(global);
  bool onButton = under == this;
  // Where the toolkit knows no window, the button's own rectangle decides.
  if (!under) onButton = isVisible() && rect().contains(mapFromGlobal(global));
  std::optional<QRgb> colour;
  // A click on the button itself reads nothing, which makes it a way to cancel.
  if (!onButton) colour = ReadScreen(global);
  // The reader's top byte is replaced by full alpha: 0x00123456 is kept as 0xFF123456.
  if (colour) picked_ = 0xFF000000u | (*colour & 0x00FFFFFFu);
  // Picking ends before the command is posted, so the owner finds the button off. The base
  // OnToggled is then called by name, because the override would post nothing.
  EndPicking();
  // A screen that cannot be read gives no colour: nothing to report.
  if (colour) Toggle::OnToggled();
}

void PickColor::mousePressEvent(QMouseEvent* event) {
  if (!picking_) {
    Toggle::mousePressEvent(event);
    return;
  }
  // The grab brings presses from outside the button here as well. Buttons other than left and
  // right are swallowed and picking goes on.
  event->accept();
  if (event->button() == Qt::LeftButton) {
    Pick(event);
  } else if (event->button() == Qt::RightButton) {
    EndPicking();
  }
}

void PickColor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!picking_) {
    Toggle::mouseDoubleClickEvent(event);
    return;
  }
  // A quick second click on the button lands here with picking already on, and Pick ends it
  // without a colour.
  mousePressEvent(event);
}

void PickColor::mouseMoveEvent(QMouseEvent* event) {
  if (picking_) {
    // Swallowed so that the hover highlight does not follow the pointer during picking.
    event->accept();
    return;
  }
  Toggle::mouseMoveEvent(event);
}

bool PickColor::event(QEvent* event) {
  // The mouse went elsewhere: picking ends, the button keeps its state.
  if (picking_ && (event->type() == QEvent::UngrabMouse ||
                   event->type() == QEvent::WindowDeactivate ||
                   event->type() == QEvent::Hide)) {
    picking_ = false;
    releaseMouse();
  }
  return Toggle::event(event);
}
