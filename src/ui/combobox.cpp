/*
 * Draws and runs drop-down lists whose items are painted by the box rather than by the platform
 * style. The closed field (paintEvent) and the open list (the delegate) both fill an ItemState and
 * pass it to the virtual DrawItem, so a derived box changes both looks in one place. Heights come
 * from the virtual ItemHeight in the same way. Data beyond an item's text lives in the Qt item
 * model under user roles. A choice by the user travels from Qt's activated signal to the sink.
 */
#include "ui/combobox.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "app/app.h"
#include "render/arrowpreviews.h"
#include "render/profileset.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// Each kind of item data needs its own role number, since a second value stored under the same
// role would replace the first.
constexpr int kValueRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kFontIndexRole = Qt::UserRole + 2;

// Where an item's text starts without a picture.
constexpr int kTextLeft = 3;
// The width of the field's drop-down arrow button.
constexpr int kArrowWidth = 16;

// A picture the program registered under a bitmap handle (a null image for
// a handle that names none). Handles are only ever keys of the registry:
// a number read from a text is never taken for a picture itself.
QImage FindListPicture(uint32_t handle) {
  // Thumbnails are asked first, so they win if both registries know the number. The result is a
  // QImage of its own, so the caller does not hold the registry's pointer.
  const QImage* picture = FindThumbnailBitmap(handle);
  if (!picture) picture = FindArrowPreview(handle);
  return picture ? *picture : QImage();
}

// The face in the height of the item cell.
QFont FontForCell(const QString& family, int cellHeight) {
  // The cell height is tried as the pixel size, then scaled down by the measured overshoot. With a
  // cell of 18 and a measured height of 24, the size becomes 18 * 18 / 24 = 13.
  QFont font(family);
  const int height = std::max(1, cellHeight);
  font.setPixelSize(height);
  const int measured = QFontMetrics(font).height();
  if (measured > height) font.setPixelSize(std::max(1, height * height / measured));
  return font;
}

// The left argument is an offset from the rectangle's left edge, not a coordinate. Only that edge
// moves, so an indent wider than the rectangle leaves no width and nothing is drawn. The painter's
// font and pen are restored for the caller.
void DrawText(QPainter& painter, const QRect& rect, int left, const QString& text,
              const QColor& colour, const QFont& font, bool elide) {
  QRect area = rect;
  area.setLeft(rect.left() + left);
  if (area.width() <= 0 || text.isEmpty()) return;
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  const QString shown =
      elide ? QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()) : text;
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  painter.restore();
}

}  // namespace

// ---- The item painter of the open list.

class ComboBox::Delegate : public QAbstractItemDelegate {
 public:
  // The box is also the QObject parent, so it deletes the delegate and box_ needs no cleanup here.
  explicit Delegate(ComboBox* box) : QAbstractItemDelegate(box), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    ItemState state;
    state.index = index.row();
    state.rect = option.rect;
    state.selected = (option.state & QStyle::State_Selected) != 0;
    state.disabled = !(index.flags() & Qt::ItemIsEnabled) || !box_->isEnabled();
    state.inField = false;
    box_->DrawItem(*painter, state);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The hint ignores the index, which the view's uniform item sizes depend on. An extent of 0
    // still gives a width of 1.
    return QSize(std::max(1, box_->GetHorizontalExtent()), box_->ItemHeight());
  }

 private:
  ComboBox* box_;
};

// ---- ComboBox.

ComboBox::ComboBox() {
  auto* list = new QListView;
  list->setUniformItemSizes(true);
  setView(list);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Set after setView, because QComboBox hands the delegate to the view it has at that moment.
  setItemDelegate(new Delegate(this));
  setFont(GetUiMetrics().font);
  // Qt emits activated for user choices only, and also when the current item is picked again. The
  // id is read when the signal fires, so the one given later to Create is used.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (sink_) sink_(id_, index);
  });
}

bool ComboBox::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  id_ = id;
  setGeometry(rect.x(), rect.y(), rect.width(), FieldHeight());
  // With items 14 high and a rectangle 120 high, the field takes 20 and (120 - 20) / 14 = 7 items
  // show.
  setMaxVisibleItems(std::max(1, (rect.height() - FieldHeight()) / std::max(1, ItemHeight())));
  // setParent hides a widget, so it has to be shown again.
  show();
  return true;
}

void ComboBox::SetItems(const QStringList& texts, int selection) {
  // The earlier state is put back at the end, so a caller that had switched updates off keeps them
  // off.
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  clear();
  addItems(texts);
  // Filling an empty box selects its first item: the index is set
  // whatever it is, -1 included.
  setCurrentIndex(selection >= 0 && selection < count() ? selection : -1);
  setUpdatesEnabled(updates);
  update();
}

void ComboBox::SetCustomText(const QString& text) {
  customText_ = text;
  if (!text.isEmpty() && count() > 0) setCurrentIndex(count() - 1);
  update();
}

// An index outside the items selects nothing when loading, but the caller's variable is left as it
// was: with 3 items, 5 gives a selection of -1 and stays 5.
void ComboBox::DataExchange(bool saving, int& index) {
  if (saving) {
    index = currentIndex();
    return;
  }
  if (index != currentIndex()) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    update();
  }
}

void ComboBox::SetHorizontalExtent(int width) {
  horizontalExtent_ = std::max(0, width);
  // The items are laid out again with the new width.
  view()->doItemsLayout();
}

int ComboBox::ItemHeight() const { return GetUiMetrics().fontHeight; }

QString ComboBox::ShownText(const ItemState& state) const {
  // The open list never shows the custom text. With 4 items, index 3 shows it in the field, while
  // row 3 of the list keeps its own text.
  if (!customText_.isEmpty() && state.inField &&
      (state.index == count() - 1 || currentIndex() < 0)) {
    return customText_;
  }
  return state.index >= 0 && state.index < count() ? itemText(state.index) : QString();
}

void ComboBox::FillItemBackground(QPainter& painter, const ItemState& state) const {
  // The Active group is named outright, so the colours do not change when the window loses
  // activation.
  painter.fillRect(state.rect,
                   palette().color(QPalette::Active,
                                   state.selected ? QPalette::Highlight : QPalette::Base));
}

QColor ComboBox::ItemTextColour(const ItemState& state) const {
  // Disabled wins over selected, so a disabled item never takes the highlighted text colour.
  if (state.disabled) return palette().color(QPalette::Disabled, QPalette::Text);
  return palette().color(QPalette::Active,
                         state.selected ? QPalette::HighlightedText : QPalette::Text);
}

void ComboBox::DrawItem(QPainter& painter, const ItemState& state) const {
  FillItemBackground(painter, state);
  DrawText(painter, state.rect, kTextLeft, ShownText(state), ItemTextColour(state),
           GetUiMetrics().font, false);
}

QRect ComboBox::KeepOnScreen(const QRect& popup, const QRect& screen) {
  QRect moved = popup;
  // If the popup's right edge is at 1980 and the screen's at 1919, it moves 61 to the left. A
  // popup that already fits is not moved.
  const int overRight = popup.right() - screen.right();
  const int overBottom = popup.bottom() - screen.bottom();
  if (overRight > 0) moved.translate(-overRight, 0);
  if (overBottom > 0) moved.translate(0, -overBottom);
  return moved;
}

void ComboBox::showPopup() {
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  // The base class may open nothing, for example on an empty box, and without a separate popup
  // window this would resize the box's own window.
  if (!popup || popup == window() || !popup->isVisible()) return;
  QRect rect = popup->geometry();
  rect.setWidth(std::max({rect.width(), width(), droppedWidth_}));
  rect.moveTopLeft(mapToGlobal(QPoint(0, height())));
  if (const QScreen* screen = this->screen()) rect = KeepOnScreen(rect, screen->geometry());
  popup->setGeometry(rect);
}

QSize ComboBox::sizeHint() const {
  return QSize(QComboBox::sizeHint().width(), FieldHeight());
}

QSize ComboBox::minimumSizeHint() const {
  return QSize(QComboBox::minimumSizeHint().width(), FieldHeight());
}

void ComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SkinPainter* skin = GetSkinPainter();
  const QRect all = rect();
  painter.fillRect(all, palette().color(QPalette::Active, QPalette::Base));

  // The drop-down button: skin background with a black arrow.
  const QRect button(all.right() - kArrowWidth, all.top() + 1, kArrowWidth, all.height() - 2);
  skin->FillBackground(painter, button);
  const QPointF centre = QRectF(button).center();
  QPainterPath arrow;
  arrow.moveTo(centre.x() - 3.5, centre.y() - 1.5);
  arrow.lineTo(centre.x() + 3.5, centre.y() - 1.5);
  arrow.lineTo(centre.x(), centre.y() + 2.0);
  arrow.closeSubpath();
  painter.fillPath(arrow,
                   skin->Colour(isEnabled() ? SkinColour::kMark : SkinColour::kDisabledText));

  ItemState state;
  state.index = currentIndex();
  state.rect = QRect(all.left() + 2, all.top() + 2, button.left() - all.left() - 3,
                     all.height() - 4);
  // The field is highlighted only while the list is closed; once open, the list shows the
  // selection itself.
  state.selected = hasFocus() && !view()->isVisible();
  state.disabled = !isEnabled();
  state.inField = true;
  DrawItem(painter, state);

  // The frame comes last so that the fills above cannot cover it.
  skin->DrawSunkenFrame(painter, all);
}

// ---- BitmapComboBox.

BitmapComboBox::BitmapComboBox(int itemHeight)
    : itemHeight_(itemHeight), textIndent_(GetUiMetrics().charWidth * 2 / 4) {}

// The indent grows to fit the widest picture, so all texts beside pictures line up. With a
// character width of 8, the quarter is 2 and the indent starts at 4; a picture 16 wide raises it
// to 18, and a text 50 wide then needs 50 + 2 + 18 = 70.
void BitmapComboBox::AddItem(const QString& text, int32_t value, const QImage& picture) {
  const int quarter = GetUiMetrics().charWidth / 4;
  addItem(text);
  const int index = count() - 1;
  setItemData(index, value, kValueRole);
  if (!picture.isNull()) {
    setItemData(index, MakeKeyTransparent(picture), kPictureRole);
    textIndent_ = std::max(textIndent_, picture.width() + quarter);
  }
  const int extent = QFontMetrics(GetUiMetrics().font).horizontalAdvance(text);
  requiredWidth_ = std::max(requiredWidth_, extent + quarter + textIndent_);
}

void BitmapComboBox::AddChoiceItem(const QString& text, int32_t value) {
  QStringView rest;
  const uint32_t handle = ParseGdiHandleName(text, &rest);
  // Both the prefix and a non-null rest are required before the handle is used. A handle that
  // names no picture yields a null image, and the item then shows the rest as plain text.
  if (!text.startsWith(QStringLiteral("#GDIHANDLE#"), Qt::CaseInsensitive) || rest.isNull()) {
    // Not a picture name (or one without its closing '#'): plain text.
    AddItem(text, value);
    return;
  }
  AddItem(rest.toString(), value, FindListPicture(handle));
}

int32_t BitmapComboBox::GetItemValue(int index) const {
  // An item without a value, or an index outside the list, gives 0, which looks the same as a
  // stored 0.
  return itemData(index, kValueRole).toInt();
}

QImage BitmapComboBox::GetItemPicture(int index) const {
  return itemData(index, kPictureRole).value<QImage>();
}

void BitmapComboBox::DrawItem(QPainter& painter, const ItemState& state) const {
  FillItemBackground(painter, state);
  int left = kTextLeft;
  if (state.index >= 0 && state.index < count()) {
    const QImage picture = GetItemPicture(state.index);
    if (!picture.isNull()) {
      // Centres the picture vertically: one 16 high in a cell of 20 starts 2 below the top.
      const int top = state.rect.top() + (state.rect.height() - picture.height()) / 2;
      painter.drawImage(QPoint(state.rect.left(), top), picture);
      left = textIndent_;
    }
  }
  DrawText(painter, state.rect, left, ShownText(state), ItemTextColour(state),
           GetUiMetrics().font, false);
}

// ---- FontComboBox.

namespace {
// Shared by all font boxes; 0 means not measured yet.
int gWidestFontWidth = 0;
}  // namespace

FontComboBox::FontComboBox() = default;

// The base Create is not virtual, so the fonts are filled only when the call is made on a
// FontComboBox.
bool FontComboBox::Create(QWidget* parent, const QRect& rect, int id) {
  if (!ComboBox::Create(parent, rect, id)) return false;
  FillFonts();
  return true;
}

void FontComboBox::FillFonts() {
  const App* app = App::Get();
  FillFonts(app ? app->FontListText() : QString());
}

void FontComboBox::FillFonts(const QString& fontListText) {
  // Override cursors stack, so each call must be matched by the restore at the end; an early
  // return in between would leave the wait cursor on.
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  QStringList names;
  SplitString(fontListText, names, u',');
  // The first piece is the word "Font".
  if (!names.isEmpty()) names.removeFirst();
  // Decided once before the loop, because the width stops being 0 after the first name and the
  // remaining names would go unmeasured.
  const bool measure = gWidestFontWidth == 0;
  for (int i = 0; i < names.size(); ++i) {
    addItem(names[i]);
    // Counted after the leading word is removed, so the first font has index 0.
    setItemData(count() - 1, i, kFontIndexRole);
    if (measure) {
      const QFont font = FontForCell(names[i], ItemHeight());
      gWidestFontWidth =
          std::max(gWidestFontWidth, QFontMetrics(font).horizontalAdvance(names[i]));
    }
  }
  SetHorizontalExtent(gWidestFontWidth);
  SetDroppedWidth(2 * 1 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + gWidestFontWidth);
  QGuiApplication::restoreOverrideCursor();
}

int FontComboBox::GetFontIndex(int item) const {
  const QVariant index = itemData(item, kFontIndexRole);
  // The validity test keeps a missing index (-1) apart from the first font (0).
  return index.isValid() ? index.toInt() : -1;
}

int FontComboBox::WidestFontWidth() { return gWidestFontWidth; }

// A base unit of 16 gives 16 * 9 / 8 = 18.
int FontComboBox::ItemHeight() const { return GetUiMetrics().by * 9 / 8; }

void FontComboBox::DrawItem(QPainter& painter, const ItemState& state) const {
  FillItemBackground(painter, state);
  const QString text = ShownText(state);
  // The field shows the name in the UI font, the open list in its own face.
  const QString face =
      state.index >= 0 && state.index < count() ? itemText(state.index) : text;
  // The list's face comes from the item's own text, and names too long for the rectangle end in an
  // ellipsis.
  const QFont font = state.inField ? GetUiMetrics().font : FontForCell(face, ItemHeight());
  DrawText(painter, state.rect, kTextLeft, text, ItemTextColour(state), font, true);
}
