#pragma once
// A drop-down list of object kinds: each item shows the toolbar picture of
// the kind's add command beside its name, 30 pixels high. The model and
// picture wizards choose an object kind with it.

#include <QString>
#include <memory>
#include <vector>

#include "ui/combobox.h"

class Bitmap;
class ControlCreator;

class ObjectComboBox : public ComboBox {
 public:
  static constexpr int kItemHeight = 30;
  // An item's text starts this far from its left edge, picture or not.
  static constexpr int kTextLeft = 34;

  ObjectComboBox();
  ~ObjectComboBox() override;

  // Appends an item: the text and the kind. Its picture is the kind's
  // toolbar picture on white, or none when the kind has no toolbar picture.
  // Returns the item's index.
  int AddItem(const QString& text, const ControlCreator* kind);

  // The kind and the picture of an item (null for none or a bad index).
  const ControlCreator* GetItemKind(int index) const;
  const Bitmap* GetItemIcon(int index) const;

  int ItemHeight() const override { return kItemHeight; }
  void DrawItem(QPainter& painter, const ItemState& state) const override;

 private:
  struct Item {
    QString text;
    const ControlCreator* kind = nullptr;
    std::unique_ptr<Bitmap> icon;
  };
  const Item* ItemOf(int index) const;

  std::vector<Item> items_;
};
