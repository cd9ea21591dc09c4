#pragma once
// The control library's drop-down lists. Every item is drawn by the box
// itself at a fixed height, in the field and in the open list alike:
//
// - ComboBox: the base. Items in the UI font with the system colours. It
//   can show a custom text in its field in place of its last item (a last
//   entry such as "Other" whose shown text is the value itself), and keeps
//   its open list on the screen.
// - BitmapComboBox: items with a text, a 32-bit value and an optional small
//   picture in front of the text; it computes the width its items need.
// - FontComboBox: the program's fonts, each item drawn in its own font.
//
// The field wears the skin's sunken frame. A choice of the user (a click in
// the open list, Return in it, the arrow keys or the wheel on the closed
// box) goes to the selection sink with the box's id and the new index;
// changes made by the program report nothing.

#include <QComboBox>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QPainter;

class ComboBox : public QComboBox {
 public:
  ComboBox();

  // Makes the box a visible child of the parent. The rectangle spans the
  // field and the open list below it: the field is the item height + 6
  // high, and the list shows as many items as the rest of the height holds
  // (at least one). False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id);
  int GetId() const { return id_; }

  // Empties the box, inserts the texts in order and selects the index
  // (-1: nothing), repainting once.
  void SetItems(const QStringList& texts, int selection);

  // The text shown in the field while the last item (or nothing) is
  // selected; setting a non-empty one selects the last item.
  void SetCustomText(const QString& text);
  const QString& GetCustomText() const { return customText_; }
  // The box's window text: always the custom text, whatever is selected.
  QString GetWindowText() const { return customText_; }

  // Data exchange of the selection: saving stores the current index (-1
  // for none); loading selects the index when it differs and repaints.
  void DataExchange(bool saving, int& index);

  // The user's choice: the box's id and the chosen index.
  using SelChangeSink = std::function<void(int id, int index)>;
  void SetSelChangeSink(SelChangeSink sink) { sink_ = std::move(sink); }

  // The width the open list's items may scroll across, and the least width
  // of the open list (0: the field's width).
  void SetHorizontalExtent(int width);
  int GetHorizontalExtent() const { return horizontalExtent_; }
  void SetDroppedWidth(int width) { droppedWidth_ = width; }
  int GetDroppedWidth() const { return droppedWidth_; }

  // The fixed height of every item: the UI font's height.
  virtual int ItemHeight() const;

  // What an item is drawn with: its index (-1: the empty field), its
  // rectangle, whether it is selected (or focused), disabled, and drawn in
  // the field rather than in the open list.
  struct ItemState {
    int index = -1;
    QRect rect;
    bool selected = false;
    bool disabled = false;
    bool inField = false;
  };
  virtual void DrawItem(QPainter& painter, const ItemState& state) const;

  // The text an item shows: the custom text in the field when one is set
  // and the item is the last one (or none is selected), else its own text.
  QString ShownText(const ItemState& state) const;

  // The open list moved left and up by what reaches past the screen's right
  // and bottom edges, its size kept.
  static QRect KeepOnScreen(const QRect& popup, const QRect& screen);

  // Opens the list below the field, at least the dropped width wide and
  // kept on the screen.
  void showPopup() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // The background and the text colours of an item.
  void FillItemBackground(QPainter& painter, const ItemState& state) const;
  QColor ItemTextColour(const ItemState& state) const;
  int FieldHeight() const { return ItemHeight() + 6; }

  void paintEvent(QPaintEvent* event) override;

 private:
  class Delegate;

  int id_ = 0;
  QString customText_;
  int horizontalExtent_ = 0;
  int droppedWidth_ = 0;
  SelChangeSink sink_;
};

class BitmapComboBox : public ComboBox {
 public:
  explicit BitmapComboBox(int itemHeight);

  // Adds an item: its text, value and picture (null: none; pure magenta in
  // it is transparent). The picture is shared, not taken over: the caller
  // may drop its own copy.
  void AddItem(const QString& text, int32_t value, const QImage& picture = QImage());
  // Adds an item of a choice text the program built: a text that begins
  // "#GDIHANDLE#<number>#" shows the picture that the program registered
  // under that number, if it still lives, beside the rest of the text. The
  // number is only ever looked up, so a text from anywhere else can at most
  // name a picture the program itself shows.
  void AddChoiceItem(const QString& text, int32_t value);

  int32_t GetItemValue(int index) const;
  QImage GetItemPicture(int index) const;
  // The widest item: text extent + text indent + a quarter of the UI
  // character width.
  int GetRequiredWidth() const { return requiredWidth_; }
  // The text's distance from an item's left edge when it has a picture.
  int GetTextIndent() const { return textIndent_; }

  int ItemHeight() const override { return itemHeight_; }
  void DrawItem(QPainter& painter, const ItemState& state) const override;

 private:
  int itemHeight_;
  int requiredWidth_ = 0;
  int textIndent_;
};

class FontComboBox : public ComboBox {
 public:
  FontComboBox();

  // ComboBox::Create, then FillFonts.
  bool Create(QWidget* parent, const QRect& rect, int id);
  // Adds the program's fonts (the application's font list text), under the
  // wait cursor, and sets the list's extent and open width from the widest
  // name.
  void FillFonts();
  // The same from a font list text: "Font" followed by ", name" per font.
  void FillFonts(const QString& fontListText);

  // The index of an item's font in the application's font list (-1 for
  // none).
  int GetFontIndex(int item) const;
  // The widest font name, each measured in its own font: measured by the
  // first box filled in a run and kept (0 before).
  static int WidestFontWidth();

  // The vertical dialog base unit x 9 / 8.
  int ItemHeight() const override;
  void DrawItem(QPainter& painter, const ItemState& state) const override;
};
