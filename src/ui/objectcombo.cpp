/*
 * Keeps a record of text, kind and icon beside the combo's own rows, and paints a row from that
 * record. Each row added here stores its record's position as item data, and every lookup goes
 * from row to data to record. Text changed on the combo alone would therefore not show in the
 * painting.
 */
#include "ui/objectcombo.h"

#include <QPainter>

#include "core/creator.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"

ObjectComboBox::ObjectComboBox() = default;
ObjectComboBox::~ObjectComboBox() = default;

int ObjectComboBox::AddItem(const QString& text, const ControlCreator* kind) {
  Item item;
  item.text = text;
  item.kind = kind;
  // The icon is made on the field background colour, the same one DrawItem fills the row with, so
  // the two blend.
  if (kind) item.icon = GetSkinPainter()->MakeCommandBitmap(
        kind->GetClassName(), SkinRgb(SkinColour::kFieldBackground));
  // Stored before the row is added: Qt makes the first row current at once, and anything reacting
  // to that must already find its record.
  items_.push_back(std::move(item));
  addItem(text, static_cast<int>(items_.size() - 1));
  return count() - 1;
}

const ObjectComboBox::Item* ObjectComboBox::ItemOf(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  bool ok = false;
  // A row without data converts to 0, so only ok keeps it from passing as record 0.
  const int at = itemData(index).toInt(&ok);
  if (!ok || at < 0 || at >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<size_t>(at)];
}

const ControlCreator* ObjectComboBox::GetItemKind(int index) const {
  const Item* item = ItemOf(index);
  return item ? item->kind : nullptr;
}

const Bitmap* ObjectComboBox::GetItemIcon(int index) const {
  const Item* item = ItemOf(index);
  return item ? item->icon.get() : nullptr;
}

void ObjectComboBox::DrawItem(QPainter& painter, const ItemState& state) const {
  const SkinPainter* skin = GetSkinPainter();
  painter.fillRect(state.rect, skin->Colour(SkinColour::kFieldBackground));
  if (const Item* item = ItemOf(state.index)) {
    if (item->icon && !item->icon->IsEmpty()) {
      item->icon->DrawFrom(painter, QRect(state.rect.topLeft(),
                                          QSize(item->icon->Width(), item->icon->Height())));
    }
    painter.save();
    painter.setFont(GetUiMetrics().font);
    painter.setPen(skin->Colour(state.disabled ? SkinColour::kDisabledText : SkinColour::kText));
    const QRect textRect(QPoint(state.rect.left() + kTextLeft, state.rect.top()),
                         state.rect.bottomRight());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
    painter.restore();
  }
  if (state.selected) {
    // The focus frame: one black pixel around the item.
    painter.save();
    painter.setPen(skin->Colour(SkinColour::kFocus));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than its rectangle each way: a 100 x 20 row needs
    // 99 x 19.
    painter.drawRect(state.rect.adjusted(0, 0, -1, -1));
    painter.restore();
  }
}
