#pragma once
// CadPlantLegend: the plant schedule of the plan.
//
// A table that lists the plants of the design, one row per distinct plant,
// with up to six columns (Symbol, Qty, Key, Common, Botanical, Size), a
// header band, an optional title band, and the rows spread over one or more
// side-by-side blocks. The rows come from the scene's plants and from the
// plants of its plant rows and plant fills (each only when its "Include in
// Project Material List" flag is set); plants that agree in every shown
// column make one row, counted when the quantity column is on.
//
// The legend draws nothing itself. It owns an inner plan symbol (CadSymbol)
// and fills it with the table's parts: band and frame rectangles, grid
// lines, texts and the plants' plan symbols. The inner symbol carries the
// legend's placement; every transform, drawing and measuring operation is
// forwarded to it.
//
// Rebuilding walks every object of the scene, so it is deferred: a plant
// change only moves the refresh deadline 2 seconds ahead, and the legend's
// per-frame update builds the table once the deadline has passed while a
// plan camera is active and no drag is in progress. Printing and rendering
// to a file build a pending table at once.
//
// The spreadsheet export reads the same rows laid out as cells
// (BuildExport); the interface layer writes them into a workbook.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/panelrequest.h"
#include "core/viewmaterial.h"
#include "geometry/point.h"
#include "objects/plan/cadobject.h"

class CadSymbol;
class PropRecordList;
template <class T>
class PropTable;

// ---- Rows.

// One row of the table before layout, made from one plant. Texts of hidden
// columns are empty (the count is 0 when the quantity column is off), so
// rows that differ only in hidden columns merge.
struct PlantLegendRow {
  QString symbolName;  // file name of the plan-symbol picture
  QString common;
  QString botanical;
  QString size;
  QString key;
  QString symbolPath;  // the plan-symbol picture; kept when the column is off
  int count = 1;
  int sortBy = 0;

  // The row order of the row's sort order (texts without regard to case,
  // counts as numbers, ascending): the sort column first, then the others.
  // Any sort order outside 0 to 5 puts no row before another.
  static bool Precedes(const PlantLegendRow& a, const PlantLegendRow& b);
  // Symbol name, common, botanical, size and key agree without regard to
  // case.
  bool SameKind(const PlantLegendRow& other) const;
};

// Which columns a legend shows.
struct PlantLegendColumns {
  bool key = false;
  bool common = true;
  bool botanical = true;
  bool quantity = false;
  bool size = false;
  bool symbol = true;
};

// What a row is made of: the plant's plan-symbol path, names, size and key.
struct PlantLegendFacts {
  QString symbolPath;
  QString common;
  QString botanical;
  QString size;
  QString key;
};

// Trailing digits, "_" and "-" removed one at a time while the text is
// longer than one character, then trailing white space removed.
QString StripTrailingDigits(const QString& text);

// The row of one plant: the common name stripped of its trailing number,
// the symbol name the file name of the symbol path, every hidden column
// emptied (the count set to 0 without the quantity column).
PlantLegendRow MakePlantLegendRow(const PlantLegendFacts& facts, const PlantLegendColumns& columns,
                                  int sortBy);

// Sorts the rows, merges the rows of one kind into the first of them
// (adding to its count when the quantity column is on) and, when sorting
// by quantity, sorts again by the merged counts.
void MergePlantLegendRows(std::vector<PlantLegendRow>& rows, bool quantity, int sortBy);

// ---- Layout.

// The columns in their fixed order, left to right within one block.
enum PlantLegendColumn : int {
  kLegendSymbol = 0,
  kLegendQuantity,
  kLegendKey,
  kLegendCommon,
  kLegendBotanical,
  kLegendSize,
  kLegendColumnCount
};

// How many rows each block holds and how many blocks the rows fill.
struct PlantLegendGrid {
  int rowsPerBlock = 1;
  int blocks = 1;
};
// rowsPerBlock: the smallest r >= max(1, rows / columnBlocks) with
// columnBlocks x r >= rows; blocks: rows / r rounded up, at least 1.
// columnBlocks below 1 counts as 1.
PlantLegendGrid ComputePlantLegendGrid(int rowCount, int columnBlocks);

// The table's measures (scene units).
struct PlantLegendLayout {
  PlantLegendGrid grid;
  std::array<float, kLegendColumnCount> widths{};  // of the shown columns
  std::vector<int> shown;                          // catalogue order
  float blockWidth = 0.0f;
  float symbolSize = 0.0f;
  float titleHeight = 0.0f;
  float rowHeight = 0.0f;
  float rowPitch = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// ---- The spreadsheet export's table.

struct LegendExportCell {
  int column = 0;
  int row = 0;
  QString text;
  QString picturePath;  // a plan-symbol picture; empty for text cells
  float pictureScale = 1.0f;
  bool span = false;  // the title: spread over every column
  int style = 0;
};

struct LegendExportStyle {
  int font = 0;
  QString fontName;
  int fontStyle = 0;  // 0 regular, 1 italic, 2 bold, 3 bold italic
  int alignment = 0;  // 0 left, 1 centre, 2 right
  int size = 10;      // points
  uint32_t textColor = 0xFF000000u;
  uint32_t backColor = 0xFFFFFFFFu;
  bool numeric = false;
};

struct LegendExport {
  // The styles by role.
  enum StyleIndex : int {
    kTitleStyle = 0,
    kHeaderStyle,
    kTextStyle,
    kKeyStyle,
    kQuantityStyle,
    kSymbolStyle,
    kStyleCount
  };
  uint32_t lineColor = 0;
  int lineType = 1;
  std::vector<LegendExportCell> cells;
  std::array<LegendExportStyle, kStyleCount> styles{};
  int columnCount = 0;
  bool hasTitle = false;
};

// ---- The legend.

class CadPlantLegend : public CadObject {
 public:
  static constexpr int kClassId = kClassCadPlantLegend;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropCommon = 4;
  static constexpr int kPropBotanical = 5;
  static constexpr int kPropQuantity = 6;
  static constexpr int kPropKey = 7;
  static constexpr int kPropSize = 8;
  static constexpr int kPropSymbol = 9;
  static constexpr int kPropSymbolScale = 10;
  static constexpr int kPropColumns = 11;
  static constexpr int kPropSortBy = 12;
  static constexpr int kPropLineStyle = 13;
  static constexpr int kPropExport = 14;
  static constexpr int kPropTitleGroup = 15;
  static constexpr int kPropTitleText = 16;
  static constexpr int kPropTitleFont = 17;
  static constexpr int kPropTitleFontStyle = 18;
  static constexpr int kPropTitleColor = 19;
  static constexpr int kPropTitleBackColor = 20;
  static constexpr int kPropHeaderGroup = 21;
  static constexpr int kPropHeaderFont = 22;
  static constexpr int kPropHeaderFontStyle = 23;
  static constexpr int kPropHeaderColor = 24;
  static constexpr int kPropHeaderBackColor = 25;
  static constexpr int kPropBodyGroup = 26;
  static constexpr int kPropBodyFont = 27;
  static constexpr int kPropBodyFontStyle = 28;
  static constexpr int kPropBodyColor = 29;
  static constexpr int kPropBodyBackColor = 30;

  // Sort orders.
  enum SortBy : int {
    kSortCommon = 0,
    kSortBotanical,
    kSortSymbol,
    kSortSize,
    kSortQuantity,
    kSortKey
  };

  // The deferral of a rebuild (milliseconds of frame time).
  static constexpr uint32_t kRefreshDelayMs = 2000;
  // The inner symbol's size limits (inches).
  static constexpr float kMinTableSize = 48.0f;
  static constexpr float kMaxTableSize = 18000.0f;

  // Layout constants (scene units).
  static constexpr float kTextHeight = 24.0f;
  static constexpr float kTitleTextHeight = 30.0f;
  static constexpr float kColumnMargin = 19.2f;
  static constexpr float kTitleMargin = 38.4f;
  static constexpr float kRowMargin = 9.6f;
  static constexpr float kTitleBandHeight = 49.2f;
  static constexpr float kHeaderBandHeight = 33.6f;
  static constexpr float kSymbolBaseSize = 60.0f;

  // The defaults, the title "Plant Legend", the fonts of "Arial", and a new
  // inner symbol. The refresh deadline is the current frame time, so the
  // first update builds the table.
  CadPlantLegend(int id, uint32_t serial);
  // Unless the program shuts down: leaves the scene's list of legends when
  // indexed and queues the inner symbol for deletion.
  ~CadPlantLegend() override;

  int GetClassId() const override { return kClassId; }

  // ---- Control and object operations.

  // The refresh rule (see the file comment).
  void Update() override;
  // The CadObject keys, then "Xform", the six columns, "NumColumns",
  // "SortBy", "SymbolScale", "LineStyle", "Title" and the title, header
  // and body fonts, styles and colours. Loading rebuilds.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // A due rebuild (or any pending one while rendering an output picture),
  // then the inner symbol's drawing.
  void DrawModel(RenderContext& context) override;
  void DrawIds(IdBuffer& buffer) override;
  // In the plan cameras: the pick ray crossing the ground plane inside the
  // table's outline hits the legend there.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override;
  // Filing in the scene's index also enters the scene's list of legends
  // (and rebuilds); leaving the index leaves the list.
  void AddToIndex() override;
  void RemoveFromIndex() override;
  // Printing and rendering to a file build a pending table now.
  void BeginPrint() override;
  void GetCenter(Point3& out) const override;
  void GetScale(Point3& out) const override;
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float angle,
              float addedAngle) override;
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& anchor,
             const Point3& scale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  // The table keeps its size and stays readable: only its position and
  // angle follow the matrix (mirroring included).
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // Now, or 2 seconds after the last request while inside an update.
  void Rebuild() override;

  // ---- The legend's operations.

  // A new legend from the class default list, placed at the position;
  // builds the table.
  void SetupAt(const Point3& position);
  // Refresh deadline := now + 2 seconds. The scene asks every legend when a
  // plant is added, removed or changed.
  void ScheduleRefresh();
  bool IsRefreshPending() const { return deadline_ != 0; }
  uint32_t GetRefreshDeadline() const { return deadline_; }

  // The merged and sorted rows of the scene's plants.
  void GatherRows(std::vector<PlantLegendRow>& rows) const;
  // The rows of the given objects (the scene's list in its order): plants,
  // then the plants of plant rows, then those of plant fills.
  void GatherRowsFrom(const std::vector<Object*>& objects, std::vector<PlantLegendRow>& rows) const;
  // The layout of the rows (after the column checks of BuildTable).
  PlantLegendLayout ComputeLayout(const std::vector<PlantLegendRow>& rows) const;
  // Replaces the inner symbol's contents by a newly built table of the
  // scene's plants. With none of key, common, botanical and symbol shown,
  // the common column is switched on; blocks below 1 become 1.
  void BuildTable();
  // The table of the given rows (BuildTable's work after gathering).
  void BuildTableOf(const std::vector<PlantLegendRow>& rows);
  // Appends one table line from `from` to `to` in the legend's line style
  // (half its width when `inner`).
  void AddTableLine(const Point3& from, const Point3& to, std::vector<Object*>& objects,
                    bool inner) const;
  // The table as spreadsheet cells, of the scene's plants or of the rows.
  void BuildExport(LegendExport& out);
  void BuildExportOf(const std::vector<PlantLegendRow>& rows, LegendExport& out);

  // ---- Settings.

  PlantLegendColumns GetColumns() const { return columns_; }
  void SetColumns(const PlantLegendColumns& columns) { columns_ = columns; }
  float GetSymbolScale() const { return symbolScale_; }
  int GetColumnBlocks() const { return numColumns_; }
  int GetSortBy() const { return sortBy_; }
  const QString& GetTitle() const { return title_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }
  // The inner symbol, null when it could not be made.
  CadSymbol* GetInnerSymbol() const;

  // The class's default-property list (the add tool's settings), built on
  // first use.
  static PropRecordList& ClassPropList();
  // The blocks, symbol scale, sort order, line style and title.
  static const PropTable<CadPlantLegend>& Props();

 private:
  // The look of one of the three text areas.
  struct TextArea {
    int font = 0;
    int style = 0;
    uint32_t color = 0xFF000000u;
    uint32_t backColor = 0xFFFFFFFFu;
  };

  // Common switched on when none of key, common, botanical and symbol is;
  // blocks below 1 stored as 1.
  void NormaliseColumns();
  // A closed rectangle filled with the colour.
  void AddRectangle(float left, float top, float right, float bottom, uint32_t colour,
                    std::vector<Object*>& objects) const;
  void AddText(const QString& text, float x, float z, const TextArea& area, float height,
               std::vector<Object*>& objects) const;
  // A new control of the class through the control table, not in the
  // scene, on the legend's layer.
  Object* MakePart(int classId) const;

  ControlRef inner_;
  uint32_t deadline_ = 0;
  PlantLegendColumns columns_;
  float symbolScale_ = 100.0f;
  ViewMaterial::LineStyle lineStyle_;
  int numColumns_ = 1;
  int sortBy_ = 0;
  QString title_;
  TextArea titleArea_;
  TextArea headerArea_;
  TextArea bodyArea_;
};

// Whether a drag holds the mouse: while it does, a legend's pending
// rebuild waits. The interface layer registers the question at start-up;
// without it no drag is ever in progress. Returns the previous one.
using LegendDragQuery = bool (*)();
LegendDragQuery SetLegendDragQuery(LegendDragQuery query);

class CreatorCadPlantLegend final : public ClassCreator<CadPlantLegend> {
 public:
  // Builds the add tool's list once (it is not kept with the design's
  // default properties).
  void BuildPropList() override;
};

ControlCreator* GetCreatorCadPlantLegend();
