// The plant legend's table: gathering, merging and sorting the rows, the
// layout in columns and blocks, the plan objects that draw it, and the cells
// of the spreadsheet export.

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantkinds.h"
#include "objects/plants/plantrow.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace {

// The header texts of the columns, in catalogue order.
constexpr int kHeaderIds[kLegendColumnCount] = {
    5116,  // "Symbol"
    5114,  // "Qty"
    5113,  // "Key"
    5111,  // "Common"
    5112,  // "Botanical"
    5115,  // "Size"
};

// CadText alignment of every table text (single lines: the anchor decides).
constexpr int kTextAlignment = 1;
// The header and body texts are anchored this far above the cell's middle.
constexpr float kTextLift = 12.0f;
// The title's anchor above the middle of its band.
constexpr float kTitleLift = 15.0f;

// Ignores case and takes no account of locale. Both the row order and SameKind use it, so two
// texts that tie in the sort also count as equal in the merge: "Rose" and "ROSE" are one plant.
int CompareText(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

int CompareCount(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// kFieldCount is a real field, the row's quantity, and not the number of enumerators: there are
// six fields and its value is 5. CompareField handles it in its default branch.
enum Field : int { kFieldCommon, kFieldBotanical, kFieldKey, kFieldSize, kFieldSymbol, kFieldCount };

int CompareField(const PlantLegendRow& a, const PlantLegendRow& b, int field) {
  switch (field) {
    case kFieldCommon: return CompareText(a.common, b.common);
    case kFieldBotanical: return CompareText(a.botanical, b.botanical);
    case kFieldKey: return CompareText(a.key, b.key);
    case kFieldSize: return CompareText(a.size, b.size);
    case kFieldSymbol: return CompareText(a.symbolName, b.symbolName);
    default: return CompareCount(a.count, b.count);
  }
}

// The fields compared for each sort order, in order.
constexpr int kSortFields[6][6] = {
    {kFieldCommon, kFieldBotanical, kFieldKey, kFieldSize, kFieldSymbol, kFieldCount},
    {kFieldBotanical, kFieldCommon, kFieldKey, kFieldSize, kFieldSymbol, kFieldCount},
    {kFieldSymbol, kFieldCommon, kFieldBotanical, kFieldKey, kFieldSize, kFieldCount},
    {kFieldSize, kFieldCommon, kFieldBotanical, kFieldKey, kFieldSymbol, kFieldCount},
    {kFieldCount, kFieldCommon, kFieldBotanical, kFieldKey, kFieldSize, kFieldSymbol},
    {kFieldKey, kFieldCommon, kFieldBotanical, kFieldSize, kFieldSymbol, kFieldCount},
};

// QChar::isDigit accepts the decimal digits of any script, not just 0 to 9.
bool IsDigitOrJoin(QChar c) { return c.isDigit() || c == u'_' || c == u'-'; }

float TextWidth(const QString& text, int font, float height, int style) {
  return MeasurePlanText(text, font, height, style).x;
}

// The cell text of a text column.
QString CellText(const PlantLegendRow& row, int column) {
  // The symbol column falls to the default and yields an empty text, because its cell holds a
  // picture. Callers treat that column separately.
  switch (column) {
    case kLegendQuantity: return QString::number(row.count);
    case kLegendKey: return row.key;
    case kLegendCommon: return row.common;
    case kLegendBotanical: return row.botanical;
    case kLegendSize: return row.size;
    default: return QString();
  }
}

bool IsShown(const PlantLegendColumns& columns, int column) {
  switch (column) {
    case kLegendSymbol: return columns.symbol;
    case kLegendQuantity: return columns.quantity;
    case kLegendKey: return columns.key;
    case kLegendCommon: return columns.common;
    case kLegendBotanical: return columns.botanical;
    case kLegendSize: return columns.size;
    default: return false;
  }
}

// The column indexes kHeaderIds directly, so it has to lie between 0 and kLegendColumnCount - 1,
// and the table has to stay in the order of PlantLegendColumn.
QString HeaderText(int column) { return platform::LoadString(kHeaderIds[column]); }

// The facts of one plant: its symbol's picture, names, size and key.
PlantLegendFacts FactsOf(const Plant& plant) {
  PlantLegendFacts facts;
  // A plant without a symbol keeps an empty path. BuildTableOf then leaves its symbol cell blank.
  if (const CadSymbol* symbol = plant.GetSymbol()) facts.symbolPath = symbol->GetPath();
  plant.GetPlantInfo(&facts.common, &facts.botanical, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
  facts.size = plant.GetPlantSize();
  facts.key = plant.GetPlantKey();
  return facts;
}

bool InMaterialsList(const Object& object) { return (object.GetAdvFlags() & kAdvMaterialList) != 0; }

}  // namespace

// ---- Rows.

QString StripTrailingDigits(const QString& text) {
  // The digits go first, since the space before a number only becomes trailing once the number is
  // gone: "Rose 12" becomes "Rose " and then "Rose". The length check keeps the first character of
  // an all-digit name, so "12" gives "1". The second loop has no such limit, so " 5" ends up
  // empty.
  QString out = text;
  while (out.size() > 1 && IsDigitOrJoin(out.back())) out.chop(1);
  while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
  return out;
}

PlantLegendRow MakePlantLegendRow(const PlantLegendFacts& facts, const PlantLegendColumns& columns,
                                  int sortBy) {
  PlantLegendRow row;
  row.sortBy = sortBy;
  // The path is kept even with the symbol column off, but only the file name in symbolName takes
  // part in sorting and merging.
  row.symbolPath = facts.symbolPath;
  if (columns.symbol) row.symbolName = GetFileName(facts.symbolPath);
  // Only the common name is stripped, so that numbered copies such as "Rose 1" and "Rose 2" both
  // become "Rose" and can merge. A botanical name ending in a digit stays as it is.
  if (columns.common) row.common = StripTrailingDigits(facts.common);
  if (columns.botanical) row.botanical = facts.botanical;
  if (columns.size) row.size = facts.size;
  if (columns.key) row.key = facts.key;
  row.count = columns.quantity ? 1 : 0;
  return row;
}

bool PlantLegendRow::Precedes(const PlantLegendRow& a, const PlantLegendRow& b) {
  // Only a's sort order is read, so all rows of one sort must carry the same sortBy, or the
  // comparison is no consistent order for std::stable_sort. GatherRowsFrom gives every row it adds
  // the legend's own value.
  if (a.sortBy < 0 || a.sortBy > 5) return false;
  // The first differing field decides. Each list in kSortFields names all six fields once, so two
  // rows tie only when they agree in all of them. A new field has to be added to every list.
  for (int field : kSortFields[a.sortBy]) {
    const int order = CompareField(a, b, field);
    if (order != 0) return order < 0;
  }
  return false;
}

// The count and the full symbolPath are left out. Pictures with the same file name in different
// folders therefore make one row, which keeps the path of the row that came first.
bool PlantLegendRow::SameKind(const PlantLegendRow& other) const {
  return CompareText(symbolName, other.symbolName) == 0 && CompareText(common, other.common) == 0 &&
         CompareText(botanical, other.botanical) == 0 && CompareText(size, other.size) == 0 &&
         CompareText(key, other.key) == 0;
}

void MergePlantLegendRows(std::vector<PlantLegendRow>& rows, bool quantity, int sortBy) {
  // The sort is stable, so among rows that tie the one gathered first stays in front. The merge
  // keeps that row, and with it its spelling and symbol path.
  std::stable_sort(rows.begin(), rows.end(), &PlantLegendRow::Precedes);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The reference stays valid during the removal: std::remove_if only moves elements behind
    // index i, and the erase at the end of the vector does not reallocate.
    PlantLegendRow& first = rows[i];
    int merged = 0;
    // The whole remainder is searched, not just the neighbours, so equal rows merge even when an
    // out-of-range sort order left them scattered. The predicate runs exactly once per element and
    // counts through a reference, so the tally survives any copying of the predicate by the
    // algorithm. The cost grows with the square of the number of distinct rows.
    const auto end = std::remove_if(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end(),
                                    [&first, &merged](const PlantLegendRow& row) {
                                      if (!first.SameKind(row)) return false;
                                      ++merged;
                                      return true;
                                    });
    rows.erase(end, rows.end());
    // Adds one for each merged row and does not sum their counts. This relies on rows arriving
    // with a count of 1, as MakePlantLegendRow sets it: three "Rose" rows give 1 + 2 = 3. With the
    // quantity column off the count stays 0.
    if (quantity) rows[i].count += merged;
  }
  // Before the merge every gathered row has the same count, so the first sort fell through to the
  // names. Only now do the counts differ: three Asters and one Rose come out as Rose 1, Aster 3.
  if (sortBy == CadPlantLegend::kSortQuantity) {
    std::stable_sort(rows.begin(), rows.end(), &PlantLegendRow::Precedes);
  }
}

PlantLegendGrid ComputePlantLegendGrid(int rowCount, int columnBlocks) {
  const int blocks = std::max(1, columnBlocks);
  const int rows = std::max(0, rowCount);
  PlantLegendGrid grid;
  // Starts from the rounded-down quotient and grows until all rows fit. Ten rows in 3 blocks start
  // at 3, and as 3 x 3 is less than 10, end at 4. The product is taken in 64 bits so that a huge
  // block count cannot overflow it.
  grid.rowsPerBlock = std::max(1, rows / blocks);
  // Grows at most by one row per block: blocks x (rows / blocks + 1) >= rows.
  while (static_cast<int64_t>(grid.rowsPerBlock) * blocks < rows) ++grid.rowsPerBlock;
  // Can be fewer than requested: 4 rows in 3 blocks need 2 rows per block, and those fill only 2
  // blocks. With no rows the result is one block of one empty row, so the table never collapses to
  // nothing.
  grid.blocks = std::max(1, (rows + grid.rowsPerBlock - 1) / grid.rowsPerBlock);
  return grid;
}

// ---- Gathering.

void CadPlantLegend::GatherRowsFrom(const std::vector<Object*>& objects,
                                    std::vector<PlantLegendRow>& rows) const {
  // Rows are made with the current columns_ and sortBy_. A later change to either makes the
  // gathered rows stale, because the texts of hidden columns are already dropped.
  auto add = [this, &rows](const Plant& plant) {
    rows.push_back(MakePlantLegendRow(FactsOf(plant), columns_, sortBy_));
  };
  // Three passes over the same list fix the gathering order: single plants, then plant rows, then
  // plant fills. The exact class id check is what makes each static_cast valid.
  for (Object* object : objects) {
    if (object == nullptr || object->GetClassId() != kClassPlant) continue;
    if (InMaterialsList(*object)) add(static_cast<const Plant&>(*object));
  }
  // The plants of rows and fills count by their owner's flag alone.
  for (Object* object : objects) {
    if (object == nullptr || object->GetClassId() != kClassPlantRow || !InMaterialsList(*object))
      continue;
    for (const Plant* plant : static_cast<const PlantRow*>(object)->GetPlants()) {
      if (plant != nullptr) add(*plant);
    }
  }
  for (Object* object : objects) {
    if (object == nullptr || object->GetClassId() != kClassPlantFill || !InMaterialsList(*object))
      continue;
    for (const Plant* plant : static_cast<const PlantFill*>(object)->GetPlants()) {
      if (plant != nullptr) add(*plant);
    }
  }
  // Runs over the whole vector, so a plant of a fill merges with an equal single plant. Rows the
  // caller had already put in the vector take part too, since nothing clears it first.
  MergePlantLegendRows(rows, columns_.quantity, sortBy_);
}

void CadPlantLegend::GatherRows(std::vector<PlantLegendRow>& rows) const {
  // Without a scene the rows stay as passed in. BuildTable then still draws a table, with its
  // header and one empty row.
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  const std::vector<Object*> objects = scene->GetObjectList().UpdateOrder();
  GatherRowsFrom(objects, rows);
}

void CadPlantLegend::NormaliseColumns() {
  // After this at least one column is shown, which the build functions count on. Quantity and size
  // alone do not satisfy the rule, so common joins them.
  if (!columns_.key && !columns_.common && !columns_.botanical && !columns_.symbol) {
    columns_.common = true;
  }
  if (numColumns_ < 1) numColumns_ = 1;
}

// ---- Layout.

PlantLegendLayout CadPlantLegend::ComputeLayout(const std::vector<PlantLegendRow>& rows) const {
  PlantLegendLayout layout;
  layout.grid = ComputePlantLegendGrid(static_cast<int>(rows.size()), numColumns_);
  // The scale is a percentage: 100 gives a 60 unit picture, 50 gives 30. Zero marks the column as
  // hidden for the width calculation below.
  layout.symbolSize = columns_.symbol ? symbolScale_ / 100.0f * kSymbolBaseSize : 0.0f;

  // These widths already include one column margin.
  std::array<float, kLegendColumnCount> header{};
  for (int column = 0; column < kLegendColumnCount; ++column) {
    header[column] =
        TextWidth(HeaderText(column), headerArea_.font, kTextHeight, headerArea_.style) +
        kColumnMargin;
  }
  // Starts after the symbol column, whose width comes from the picture size and not from any text.
  for (int column = kLegendQuantity; column < kLegendColumnCount; ++column) {
    if (!IsShown(columns_, column)) continue;
    float widest = header[column];
    for (const PlantLegendRow& row : rows) {
      widest = std::max(widest, TextWidth(CellText(row, column), bodyArea_.font, kTextHeight,
                                          bodyArea_.style));
    }
    // The margin is added on top of the header's own. With a header text of 50 and a widest body
    // text of 60, the header entry of 69.2 wins and the column becomes 88.4 wide. With a body text
    // of 80 the body wins and the column is 99.2.
    layout.widths[column] = widest + kColumnMargin;
  }
  if (layout.symbolSize > 0.0f) {
    layout.widths[kLegendSymbol] =
        std::max(layout.symbolSize + kColumnMargin, header[kLegendSymbol]);
  }

  for (int column = 0; column < kLegendColumnCount; ++column) {
    if (!IsShown(columns_, column)) continue;
    layout.shown.push_back(column);
    layout.blockWidth += layout.widths[column];
  }
  const int blocks = layout.grid.blocks;
  const int shown = std::max(1, static_cast<int>(layout.shown.size()));
  // A title wider than the blocks widens every shown column alike.
  const float titleWidth =
      TextWidth(title_, titleArea_.font, kTitleTextHeight, titleArea_.style) + kTitleMargin;
  // Example: 2 blocks of 200 under a title needing 500, with 4 columns shown. Each block must grow
  // to 250, so each column gains 50 / 4 = 12.5. Column widths and blockWidth have to change
  // together, because BuildTableOf places columns by the former and blocks by the latter.
  if (static_cast<float>(blocks) * layout.blockWidth < titleWidth) {
    const float extra = (titleWidth / static_cast<float>(blocks) - layout.blockWidth) /
                        static_cast<float>(shown);
    for (int column : layout.shown) layout.widths[column] += extra;
    layout.blockWidth = titleWidth / static_cast<float>(blocks);
  }

  layout.titleHeight = title_.isEmpty() ? 0.0f : kTitleBandHeight;
  // Small symbols never squeeze the text: at scale 20 the picture is 12 units, yet the row stays
  // 24 high.
  layout.rowHeight = columns_.symbol ? std::max(kTextHeight, layout.symbolSize) : kTextHeight;
  layout.rowPitch = layout.rowHeight + kRowMargin;
  layout.width = static_cast<float>(blocks) * layout.blockWidth;
  // Counts the slots of a full block, so a shorter last block does not change the height. Four
  // rows of pitch 69.6 with a title give 278.4 + 49.2 + 33.6 = 361.2.
  layout.height = layout.rowPitch * static_cast<float>(layout.grid.rowsPerBlock) +
                  layout.titleHeight + kHeaderBandHeight;
  return layout;
}

// ---- The table's plan objects.

Object* CadPlantLegend::MakePart(int classId) const {
  // Returns null when there is no control table or the new control is not an Object, and callers
  // then leave that part out. They static_cast the result to the class that belongs to the id, so
  // id and cast must be changed together.
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return nullptr;
  Control* control = table->CreateControl(classId);
  auto* object = dynamic_cast<Object*>(control);
  if (object == nullptr) {
    // A control of the wrong kind goes back to the table for deletion; otherwise nobody would hold
    // it any more.
    if (control != nullptr) table->QueueControlDeletion(control);
    return nullptr;
  }
  object->SetLink(nullptr);
  object->SetLayer(GetLayer());
  return object;
}

namespace {

// The line style's text with the width scaled.
QString StyleText(const ViewMaterial::LineStyle& style, float widthFactor) {
  // Works on a copy, so the legend's own line width stays unscaled while the type and colour carry
  // over.
  ViewMaterial::LineStyle scaled = style;
  scaled.width = style.width * widthFactor;
  return scaled.ToString();
}

// A flat colour as a texture key.
QString ColourKey(uint32_t argb) { return QStringLiteral("*0*%1").arg(argb); }

void StyleShape(CadShape& shape, uint32_t fillColour, const QString& lineStyle) {
  shape.Material().SetTextureByName(ColourKey(fillColour));
  shape.SetProp(CadShape::kPropTransparency, QStringLiteral("0"));
  shape.SetProp(CadShape::kPropLineStyle, lineStyle);
}

}  // namespace

void CadPlantLegend::AddTableLine(const Point3& from, const Point3& to,
                                  std::vector<Object*>& objects, bool inner) const {
  auto* line = static_cast<CadShape*>(MakePart(kClassCadShape));
  if (line == nullptr) return;
  line->InitFromPoints({from, to}, {0, 0}, false, nullptr);
  StyleShape(*line, 0xFF000000u, StyleText(lineStyle_, inner ? 0.5f : 1.0f));
  objects.push_back(line);
}

void CadPlantLegend::AddRectangle(float left, float top, float right, float bottom,
                                  uint32_t colour, std::vector<Object*>& objects) const {
  // The table lies flat at y = 0 with z growing towards its top edge, so top is the larger z
  // value.
  auto* shape = static_cast<CadShape*>(MakePart(kClassCadShape));
  if (shape == nullptr) return;
  shape->InitFromPoints({Point3(left, 0.0f, top), Point3(right, 0.0f, top),
                         Point3(right, 0.0f, bottom), Point3(left, 0.0f, bottom)},
                        {0, 0, 0, 0}, true, nullptr);
  StyleShape(*shape, colour, StyleText(lineStyle_, 1.0f));
  objects.push_back(shape);
}

void CadPlantLegend::AddText(const QString& text, float x, float z, const TextArea& area,
                             float height, std::vector<Object*>& objects) const {
  // x is where the text begins, not its middle. Callers that centre a text measure it first and
  // subtract half its width.
  auto* part = static_cast<CadText*>(MakePart(kClassCadText));
  if (part == nullptr) return;
  part->Setup(Point3(x, 0.0f, z), text, GetPlanFontName(area.font), area.style, area.color, height,
              0.0f, kTextAlignment);
  objects.push_back(part);
}

void CadPlantLegend::BuildTable() {
  PlantKinds::WaitCursor wait;
  // Must come before the gathering. MakePlantLegendRow drops the texts of hidden columns, so
  // switching on the common column afterwards would show blank names.
  NormaliseColumns();
  std::vector<PlantLegendRow> rows;
  GatherRows(rows);
  BuildTableOf(rows);
}

void CadPlantLegend::BuildTableOf(const std::vector<PlantLegendRow>& rows) {
  // Repeated here for direct callers. The rows they pass must have been made with the same shown
  // columns, or cells come out empty.
  NormaliseColumns();
  CadSymbol* container = GetInnerSymbol();
  if (container == nullptr) return;
  // New contents must not move the legend.
  const Matrix4 kept = container->GetMatrix();
  const PlantLegendLayout layout = ComputeLayout(rows);
  const float w = layout.width;
  const float h = layout.height;
  // The table is centred on the inner symbol's origin. top is the upper edge of the header band,
  // below the title band if there is one, and z falls from there down to bottom.
  const float left = -w / 2.0f;
  const float right = w / 2.0f;
  const float bottom = -h / 2.0f;
  const float top = h / 2.0f - layout.titleHeight;

  std::vector<Object*> objects;
  AddRectangle(left, h / 2.0f, right, bottom, bodyArea_.backColor, objects);
  if (!title_.isEmpty()) {
    AddRectangle(left, h / 2.0f, right, h / 2.0f - kTitleBandHeight, titleArea_.backColor,
                 objects);
    const float titleWidth = TextWidth(title_, titleArea_.font, kTitleTextHeight, titleArea_.style);
    // The text starts half its width left of the centre. The lift of 15 is half the title's text
    // height, which centres it vertically in the band.
    AddText(title_, -titleWidth / 2.0f, h / 2.0f - kTitleBandHeight / 2.0f + kTitleLift, titleArea_,
            kTitleTextHeight, objects);
  }
  AddRectangle(left, top, right, top - kHeaderBandHeight, headerArea_.backColor, objects);

  AddTableLine(Point3(left, 0.0f, top), Point3(right, 0.0f, top), objects, false);
  // Each line runs along the upper edge of a row, the first one directly under the header. With a
  // pitch of 69.6 they lie 33.6, 103.2 and 172.8 below top. The last row's lower edge is drawn by
  // the frame rectangle.
  for (int k = 0; k < layout.grid.rowsPerBlock; ++k) {
    const float z = top - kHeaderBandHeight - static_cast<float>(k) * layout.rowPitch;
    AddTableLine(Point3(left, 0.0f, z), Point3(right, 0.0f, z), objects, false);
  }

  const int rowCount = static_cast<int>(rows.size());
  for (int g = 0; g < layout.grid.blocks; ++g) {
    const float blockLeft = left + static_cast<float>(g) * layout.blockWidth;
    const bool lastBlock = g == layout.grid.blocks - 1;

    // Separators: thin inside a block, full between blocks, none at the
    // frame's right edge.
    float x = blockLeft;
    // x is moved to the column's right edge before the line is drawn. Two blocks of 3 columns thus
    // get two thin lines and a full one in the first block, and two thin lines in the second.
    for (size_t i = 0; i < layout.shown.size(); ++i) {
      x += layout.widths[layout.shown[i]];
      const bool boundary = i + 1 == layout.shown.size();
      if (boundary && lastBlock) break;
      AddTableLine(Point3(x, 0.0f, top), Point3(x, 0.0f, bottom), objects, !boundary);
    }

    float columnLeft = blockLeft;
    for (int column : layout.shown) {
      const float width = layout.widths[column];
      const QString header = HeaderText(column);
      const float headerWidth =
          TextWidth(header, headerArea_.font, kTextHeight, headerArea_.style);
      AddText(header, columnLeft + width / 2.0f - headerWidth / 2.0f,
              top - kHeaderBandHeight / 2.0f + kTextLift, headerArea_, kTextHeight, objects);

      for (int r = 0; r < layout.grid.rowsPerBlock; ++r) {
        // Rows run down one block before the next begins. With 10 rows at 4 per block, the third
        // block starts at index 8 and stops after index 9.
        const int index = g * layout.grid.rowsPerBlock + r;
        if (index >= rowCount) break;
        const PlantLegendRow& row = rows[static_cast<size_t>(index)];
        const float rowTop = top - kHeaderBandHeight - static_cast<float>(r) * layout.rowPitch;
        const float cellZ = rowTop - layout.rowPitch / 2.0f;
        if (column == kLegendSymbol) {
          // A plant without a symbol picture leaves its cell empty rather
          // than showing the stand-in picture.
          if (row.symbolPath.isEmpty()) continue;
          auto* symbol = static_cast<CadSymbol*>(MakePart(kClassCadSymbol));
          if (symbol == nullptr) continue;
          symbol->SetSymbol(row.symbolPath, Point3(columnLeft + width / 2.0f, 0.0f, cellZ),
                            Point2(layout.symbolSize, layout.symbolSize), 0.0f, 0.0f, true,
                            false);
          objects.push_back(symbol);
          continue;
        }
        const QString text = CellText(row, column);
        // Names start at a fixed margin from the column's left edge. Quantity, key and size are
        // centred instead.
        if (column == kLegendCommon || column == kLegendBotanical) {
          AddText(text, columnLeft + kRowMargin, cellZ + kTextLift, bodyArea_, kTextHeight,
                  objects);
        } else {
          const float textWidth = TextWidth(text, bodyArea_.font, kTextHeight, bodyArea_.style);
          AddText(text, columnLeft + width / 2.0f - textWidth / 2.0f, cellZ + kTextLift, bodyArea_,
                  kTextHeight, objects);
        }
      }
      columnLeft += width;
    }
  }
  container->SetContents(objects);
  // Has to follow SetContents, since it puts back the placement saved before the contents were
  // replaced.
  container->SetMatrix(kept);
}

// ---- The spreadsheet export's cells.

void CadPlantLegend::BuildExport(LegendExport& out) {
  PlantKinds::WaitCursor wait;
  // Needed before the gathering for the same reason as in BuildTable: the rows keep only the texts
  // of shown columns.
  NormaliseColumns();
  std::vector<PlantLegendRow> rows;
  GatherRows(rows);
  BuildExportOf(rows, out);
}

void CadPlantLegend::BuildExportOf(const std::vector<PlantLegendRow>& rows, LegendExport& out) {
  NormaliseColumns();
  // Uses the same grid as the drawn table, so both break the rows into the same blocks.
  const PlantLegendGrid grid = ComputePlantLegendGrid(static_cast<int>(rows.size()), numColumns_);
  std::vector<int> shown;
  for (int column = 0; column < kLegendColumnCount; ++column) {
    if (IsShown(columns_, column)) shown.push_back(column);
  }
  const int visible = static_cast<int>(shown.size());
  // Blocks sit side by side in the sheet too: 4 shown columns in 3 blocks take 12 sheet columns.
  out.columnCount = visible * grid.blocks;
  out.lineColor = lineStyle_.colour;
  out.lineType = lineStyle_.type;

  auto style = [](const TextArea& area, int alignment, int size, bool numeric) {
    LegendExportStyle s;
    s.font = area.font;
    s.fontName = GetPlanFontName(area.font);
    s.fontStyle = area.style;
    s.alignment = alignment;
    s.size = size;
    s.textColor = area.color;
    s.backColor = area.backColor;
    s.numeric = numeric;
    return s;
  };
  // Sizes here are points and do not follow the text heights of the drawn table. Only the quantity
  // style is marked numeric.
  out.styles[LegendExport::kTitleStyle] = style(titleArea_, 1, 12, false);
  out.styles[LegendExport::kHeaderStyle] = style(headerArea_, 1, 10, false);
  out.styles[LegendExport::kTextStyle] = style(bodyArea_, 0, 10, false);
  out.styles[LegendExport::kKeyStyle] = style(bodyArea_, 1, 10, false);
  out.styles[LegendExport::kQuantityStyle] = style(bodyArea_, 1, 10, true);
  out.styles[LegendExport::kSymbolStyle] = style(bodyArea_, 1, 10, false);

  // The returned pointer is good only until the next cell is added, because push_back may move the
  // vector's storage. Use it at once, as the title and symbol cells do. Cells are appended to
  // whatever out already holds, so pass in an empty table.
  auto cell = [&out](int column, int row, const QString& text, int styleIndex) {
    LegendExportCell c;
    c.column = column;
    c.row = row;
    c.text = text;
    c.style = styleIndex;
    out.cells.push_back(c);
    return &out.cells.back();
  };

  int headerRow = 0;
  out.hasTitle = !title_.isEmpty();
  if (out.hasTitle) {
    // The title takes row 0 and pushes the headers down to row 1. Without a title the headers are
    // row 0.
    cell(0, 0, title_, LegendExport::kTitleStyle)->span = true;
    headerRow = 1;
  }
  for (int g = 0; g < grid.blocks; ++g) {
    for (int i = 0; i < visible; ++i) {
      cell(g * visible + i, headerRow, HeaderText(shown[static_cast<size_t>(i)]),
           LegendExport::kHeaderStyle);
    }
  }

  const int firstBodyRow = headerRow + 1;
  // Counts slots, not rows, so the unfilled end of the last block gets cells as well. Ten rows in
  // 3 blocks of 4 make 12 slots. Index 9 goes to block 2, second body row, which is sheet row 3
  // under a title; slots 10 and 11 are empty.
  const int slotCount = grid.blocks * grid.rowsPerBlock;
  for (int index = 0; index < slotCount; ++index) {
    const int block = index / grid.rowsPerBlock;
    const int rowNumber = firstBodyRow + index % grid.rowsPerBlock;
    const bool present = index < static_cast<int>(rows.size());
    for (int i = 0; i < visible; ++i) {
      const int column = shown[static_cast<size_t>(i)];
      const int at = block * visible + i;
      if (!present) {
        // Empty slots keep their borders and backgrounds.
        const int emptyStyle = column == kLegendSymbol ? LegendExport::kSymbolStyle
                               : column == kLegendKey  ? LegendExport::kKeyStyle
                                                       : LegendExport::kTextStyle;
        // An empty quantity slot takes the plain text style, so the numeric style is used only
        // where there is a number.
        cell(at, rowNumber, QString(), emptyStyle);
        continue;
      }
      const PlantLegendRow& row = rows[static_cast<size_t>(index)];
      switch (column) {
        case kLegendSymbol: {
          LegendExportCell* c = cell(at, rowNumber, QString(), LegendExport::kSymbolStyle);
          // Stays empty for a plant without a symbol, and the cell is then just a blank one in the
          // symbol style.
          c->picturePath = row.symbolPath;
          c->pictureScale = symbolScale_ / 100.0f;
          break;
        }
        case kLegendQuantity:
          cell(at, rowNumber, QString::number(row.count), LegendExport::kQuantityStyle);
          break;
        case kLegendKey: cell(at, rowNumber, row.key, LegendExport::kKeyStyle); break;
        // Common, botanical and size arrive here and share the left-aligned text style.
        default: cell(at, rowNumber, CellText(row, column), LegendExport::kTextStyle); break;
      }
    }
  }
}
