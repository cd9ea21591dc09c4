#pragma once
// The project material list: the design as a cost estimate.
//
// MatListDlg gathers the design's materials into a MaterialsList and shows
// it in a MatListWin beside its buttons and option boxes. The user edits
// descriptions and unit prices in place, chooses what the list includes,
// prints it, exports it (a workbook or a text file) and saves or loads
// price lists. OK keeps the edited descriptions and prices in the design's
// price list; Cancel puts the price list back as it was at the start.
//
// MatListWin draws the list in rows: per category a heading row, the item
// rows and a subtotal row, then the project total row and the accuracy
// note. The same drawing serves the screen (scrolled) and the printer
// (page by page, a header on every page).

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

#include "ui/entrydlgs.h"
#include "util/materialslist.h"

class Button;
class Checkbox;
class IpEdit;
class QPainter;
class QPaintDevice;
class QPrinter;

// ---- The list window.

class MatListWin : public QAbstractScrollArea {
 public:
  // The cell kinds an item row offers for editing.
  enum class Cell { kNone, kDescription, kUnitPrice };

  // The metrics of one measurement, in device units.
  struct Metrics {
    int px = 0;         // horizontal margin
    int py = 0;         // vertical margin
    int rh = 0;         // heading, subtotal and total row height
    int ri = 0;         // item row height
    int gap = 0;        // gap after each category
    int hh = 0;         // heading font height
    int quantityLeft = 0;
    int priceLeft = 0;
    int costLeft = 0;
    int left = 0;
    int right = 0;
  };

  // The list is not owned and must outlive the window; `onChange` (when
  // given) hears of every description or price the user changed in place.
  MatListWin(QWidget* parent, MaterialsList* list);
  ~MatListWin() override;

  // The fonts and metrics for the device and the rectangle's width.
  void Measure(QPaintDevice* device, const QRect& rect);
  const Metrics& GetMetrics() const { return metrics_; }
  // The height of the whole list in the last measurement (the note below
  // the project total not counted).
  int GetTotalHeight() const;
  // Draws rows from the top of the list at y until the list ends or a row
  // leaves less than two heading rows of room above rect's bottom; y comes
  // back below the last row drawn. Run Measure first for the device.
  void DrawList(QPainter& painter, int& y, const QRect& rect);
  // Prints the whole list as one document; false when the job failed.
  bool Print(QPrinter& printer, const QString& designBaseName);

  // The list changed from outside (rebuilt or reloaded): scroll range and
  // picture follow.
  void ListChanged();

  // The in-place editing, as the mouse and the edit field drive it.
  // Notes the position (viewport coordinates) for the hover test; nothing
  // while a field is open.
  void HoverAt(const QPoint& position);
  // The item and cell under the noted position after the last paint.
  const MaterialsItem* HoveredItem() const { return hovered_; }
  Cell HoveredCell() const { return hoveredCell_; }
  QRect HoveredRect() const { return hoveredRect_; }
  // Opens the field over the hovered cell; false when no cell is hovered or
  // a field is open already.
  bool OpenEdit();
  IpEdit* Edit() const { return edit_.data(); }
  // The field closed: with keep, its text goes into the hovered item.
  void EndEdit(bool keep, const QString& text);

  // Called with true whenever the user changed the list in a way that
  // counts as a change (a description other than by letter case, a price by
  // 0.00001 or more).
  void SetChangeSink(std::function<void()> sink) { changeSink_ = std::move(sink); }

  // The note below the total.
  static QString NoteText();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollRange();
  void Click(const QPoint& position);
  void DrawHeadingRow(QPainter& painter, int y, const QString& name);
  void DrawItemRow(QPainter& painter, int y, MaterialsItem& item);
  void DrawTotalRow(QPainter& painter, int y, const QString& title, double value, const QColor& fill);
  void FrameRow(QPainter& painter, int y, int height, bool allColumns);

  MaterialsList* list_;
  QFont headingFont_;
  QFont itemFont_;
  QFont noteFont_;
  Metrics metrics_;
  QString quantityTitle_;
  QString priceTitle_;
  QString costTitle_;
  QString subtotalTitle_;
  QString totalTitle_;
  // The mouse in list coordinates while painting, else in the viewport's.
  QPoint mouse_{-1, -1};
  bool hoverTest_ = false;
  MaterialsItem* hovered_ = nullptr;
  Cell hoveredCell_ = Cell::kNone;
  QRect hoveredRect_;
  QPointer<IpEdit> edit_;
  std::function<void()> changeSink_;
};

// ---- The dialog.

class MatListDlg : public BaseDialog {
 public:
  // The control ids.
  enum : int {
    kIdExport = 3113,
    kIdPrint = 3220,
    kIdSavePriceList = 3234,
    kIdLoadPriceList = 3164,
    kIdIncHiddenLayers = 4425,
    kIdPlantBotNames = 7180,
    kIdProductInfo = 4426,
  };
  static constexpr int kHelpTopic = 769;
  static constexpr int kMinWidth = 600;
  static constexpr int kMinHeight = 400;

  // Copies the scene's price list and gathers the list.
  explicit MatListDlg(QWidget* parent);
  ~MatListDlg() override;

  MaterialsList& List() { return list_; }
  MatListWin* Window() const { return window_; }
  bool IsListModified() const { return modified_; }
  void SetListModified(bool on) { modified_ = on; }

  // An option box was clicked (the box already shows its new state).
  void OnOption(int id);
  // The buttons; each takes its file from the file dialogs.
  bool OnExport();
  bool OnPrint();
  bool OnSavePriceList();
  bool OnLoadPriceList();
  // Loads a price list file; false (with the message) when it cannot be
  // read, the lists then stay as they were.
  bool LoadPriceListFrom(const QString& path);
  bool SavePriceListTo(const QString& path);
  // Writes the list to the file: a workbook for ".xlsx", else text. False,
  // with the reason in `error`, when the file was not written.
  bool ExportTo(const QString& path, QString* error = nullptr);

  // The price list the shown list stands for: the scene's, with the shown
  // descriptions and prices merged in.
  MaterialsList MergedPriceList() const;

  // The list as a workbook: one sheet with per category a title row, the
  // items (description, quantity, unit price, cost as numbers) and a
  // subtotal row, then the project total and the note. Written beside the
  // file and renamed over it once whole. False, with the reason, otherwise.
  static bool WriteWorkbook(const MaterialsList& list, const QString& path, QString* error = nullptr);

  void accept() override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void Rebuild();
  void OnCommand(int id);
  QString DesignBaseName() const;

  MaterialsList backup_;
  MaterialsList list_;
  bool modified_ = false;
  MatListWin* window_ = nullptr;
  std::vector<Button*> buttons_;
  std::vector<Checkbox*> boxes_;
};
