// The plant legend's workbook, read back from the written .xlsx: texts and
// numbers in their cells, the merged title row, the widths a long title
// spreads over the text columns, fonts, fills and borders; and writes that
// fail say so and leave nothing behind.

#include "app/legendspreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "objects/plants/cadplantlegend.h"
#include "programfixture.h"
#include "xlsxcells.h"

namespace {

// Builds one entry of the style table, always in Arial. The colours are alpha, red, green, blue,
// and the tests look for the same eight hex digits in the styles part. A font style of 3 comes
// back as bold italic.
LegendExportStyle Style(int alignment, int size, uint32_t text, uint32_t back, bool numeric,
                        int fontStyle = 0) {
  LegendExportStyle style;
  style.fontName = QStringLiteral("Arial");
  style.fontStyle = fontStyle;
  style.alignment = alignment;
  style.size = size;
  style.textColor = text;
  style.backColor = back;
  style.numeric = numeric;
  return style;
}

// Column and row count from 0, so column 1 in row 1 is read back as B2. Cells are only appended,
// so the caller has to keep the positions distinct.
void AddCell(LegendExport& table, int column, int row, const QString& text, int style,
             bool span = false) {
  LegendExportCell cell;
  cell.column = column;
  cell.row = row;
  cell.text = text;
  cell.style = style;
  cell.span = span;
  table.cells.push_back(cell);
}

// A schedule of two kinds in the columns Qty, Common and Botanical, with or
// without a title.
LegendExport Schedule(const QString& title) {
  // The row counter moves on with the last cell of each row. With a title the header is row 1 and
  // the plants rows 2 and 3, read back as A2, A3 and A4; without one everything moves up a row and
  // "Qty" lands in A1.
  LegendExport table;
  table.columnCount = 3;
  table.lineType = 2;  // dotted
  table.lineColor = 0xFF102030u;
  using E = LegendExport;
  table.styles[E::kTitleStyle] = Style(1, 12, 0xFFFFFFFFu, 0xFF0064C8u, false, 3);
  table.styles[E::kHeaderStyle] = Style(1, 10, 0xFF000000u, 0xFFD5EAFFu, false);
  table.styles[E::kTextStyle] = Style(0, 10, 0xFF000000u, 0xFFFFFFFFu, false);
  table.styles[E::kKeyStyle] = Style(1, 10, 0xFF000000u, 0xFFFFFFFFu, false);
  table.styles[E::kQuantityStyle] = Style(1, 10, 0xFF000000u, 0xFFFFFFFFu, true);
  table.styles[E::kSymbolStyle] = Style(1, 10, 0xFF000000u, 0xFFFFFFFFu, false);
  int row = 0;
  if (!title.isEmpty()) {
    table.hasTitle = true;
    // The title is a single spanning cell in column 0; with three columns it comes back as the
    // merge A1:C1.
    AddCell(table, 0, row++, title, E::kTitleStyle, true);
  }
  AddCell(table, 0, row, QStringLiteral("Qty"), E::kHeaderStyle);
  AddCell(table, 1, row, QStringLiteral("Common"), E::kHeaderStyle);
  AddCell(table, 2, row++, QStringLiteral("Botanical"), E::kHeaderStyle);
  AddCell(table, 0, row, QStringLiteral("3"), E::kQuantityStyle);
  AddCell(table, 1, row, QStringLiteral("Rose"), E::kTextStyle);
  AddCell(table, 2, row++, QStringLiteral("Rosa rugosa"), E::kTextStyle);
  AddCell(table, 0, row, QStringLiteral("12"), E::kQuantityStyle);
  AddCell(table, 1, row, QStringLiteral("Lavender"), E::kTextStyle);
  // The empty botanical name is added on purpose, so that the export has a cell with a format but
  // no text.
  AddCell(table, 2, row++, QString(), E::kTextStyle);
  return table;
}

// Each test gets a fresh fixture and so an empty folder, which the file listings of the failure
// test depend on.
class LegendWorkbookTest : public testing::Test {
 protected:
  ProgramStart start;
  QTemporaryDir dir;
};

TEST_F(LegendWorkbookTest, CellsTitleAndStylesReadBack) {
  const QString path = dir.filePath(QStringLiteral("legend.xlsx"));
  QString error;
  ASSERT_TRUE(WriteLegendWorkbook(Schedule(QStringLiteral("Plant Legend")), path, &error))
      << error.toStdString();
  const auto entries = xlsx::ReadZip(path);
  ASSERT_TRUE(entries.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
  const xlsx::Sheet sheet = xlsx::ReadSheet(entries);

  EXPECT_EQ(sheet.cells.value("A1").text, "Plant Legend");
  EXPECT_EQ(sheet.merged, QStringList{"A1:C1"});
  EXPECT_EQ(sheet.cells.value("B2").text, "Common");
  EXPECT_FALSE(sheet.cells.value("B2").number);
  // Quantities are numbers, names are texts, an empty name an empty cell
  // that keeps its format.
  EXPECT_TRUE(sheet.cells.value("A3").number);
  EXPECT_EQ(sheet.cells.value("A3").text, "3");
  EXPECT_TRUE(sheet.cells.value("A4").number);
  EXPECT_EQ(sheet.cells.value("A4").text, "12");
  EXPECT_EQ(sheet.cells.value("C3").text, "Rosa rugosa");
  // Presence is checked first, because looking up an absent cell would give an empty text as well
  // and the next check would pass for the wrong reason.
  ASSERT_TRUE(sheet.cells.contains("C4"));
  EXPECT_TRUE(sheet.cells.value("C4").text.isEmpty());
  // Both cells were added with the text style, so equal style indexes show that the empty one kept
  // its format.
  EXPECT_EQ(sheet.cells.value("C4").style, sheet.cells.value("C3").style);

  const QString styles = QString::fromUtf8(entries.value(QStringLiteral("xl/styles.xml")));
  // These searches cover the whole styles part: they show that a format was written, not which
  // cell uses it.
  EXPECT_TRUE(styles.contains("FF0064C8")) << "the title's fill";
  EXPECT_TRUE(styles.contains("FFD5EAFF")) << "the header's fill";
  EXPECT_TRUE(styles.contains("style=\"dotted\"")) << "the legend's dotted lines";
  EXPECT_TRUE(styles.contains("FF102030")) << "the line colour";
  EXPECT_TRUE(styles.contains("<b/><i/>")) << "bold italic title";
}

TEST_F(LegendWorkbookTest, ALongTitleWidensTheTextColumnsAlikeAndNoTitleMergesNothing) {
  const QString plainPath = dir.filePath(QStringLiteral("plain.xlsx"));
  const QString titledPath = dir.filePath(QStringLiteral("titled.xlsx"));
  ASSERT_TRUE(WriteLegendWorkbook(Schedule(QString()), plainPath));
  // The two schedules differ only in this title, so any difference in column width comes from it.
  const QString title(120, QLatin1Char('W'));
  ASSERT_TRUE(WriteLegendWorkbook(Schedule(title), titledPath));
  const xlsx::Sheet plain = xlsx::ReadSheet(xlsx::ReadZip(plainPath));
  const xlsx::Sheet titled = xlsx::ReadSheet(xlsx::ReadZip(titledPath));

  EXPECT_TRUE(plain.merged.isEmpty());
  EXPECT_EQ(plain.cells.value("A1").text, "Qty");
  ASSERT_EQ(plain.widths.size(), 3);
  ASSERT_EQ(titled.widths.size(), 3);
  const double grown = titled.widths.value(1) - plain.widths.value(1);
  // Without this lower bound, a title that widened nothing would pass the comparison below with
  // zero growth everywhere.
  EXPECT_GT(grown, 10.0);
  // Widths are keyed from 1, so column 1 is the reference and 2 and 3 must grow by the same
  // amount, within 0.02.
  for (int column = 2; column <= 3; ++column) {
    EXPECT_NEAR(titled.widths.value(column) - plain.widths.value(column), grown, 0.02) << column;
  }
}

TEST_F(LegendWorkbookTest, PicturesAreSizedFromTheSymbolScale) {
  // The size is 35 pixels per unit of scale with a floor of 20: 4.0 gives 140, while 0.3 would
  // give about 10 and is raised to 20, as is 0.
  const struct {
    float scale;
    int pixels;
  } cases[] = {{1.0f, 35}, {4.0f, 140}, {0.3f, 20}, {0.0f, 20}};
  for (const auto& c : cases) EXPECT_EQ(LegendPicturePixels(c.scale), c.pixels) << c.scale;
}

TEST_F(LegendWorkbookTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
  // No folder to write in.
  QString error;
  EXPECT_FALSE(WriteLegendWorkbook(Schedule(QString()),
                                   dir.filePath(QStringLiteral("missing/legend.xlsx")), &error));
  EXPECT_EQ(error, QStringLiteral("Error writing %1. Make sure the path and filename are correct.")
                       .arg(dir.filePath(QStringLiteral("missing/legend.xlsx"))));

  // A folder where the file should go: the workbook is made beside it but
  // never replaces it, and the half-made file goes.
  const QString blocked = dir.filePath(QStringLiteral("blocked.xlsx"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.xlsx")));
  // Emptied so that the message of the first failure cannot satisfy the check after the second.
  error.clear();
  EXPECT_FALSE(WriteLegendWorkbook(Schedule(QString()), blocked, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(blocked).isDir());
  // Hidden files are listed too, so a leftover under a dotted name would show. The blocking folder
  // is not a file and stays out of the list.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

  // An existing workbook is replaced whole.
  const QString path = dir.filePath(QStringLiteral("legend.xlsx"));
  {
    // The inner block closes the file, and so flushes the old text to disk, before the export
    // writes to the same path.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
  }
  ASSERT_TRUE(WriteLegendWorkbook(Schedule(QString()), path));
  EXPECT_TRUE(xlsx::ReadZip(path).contains(QStringLiteral("xl/worksheets/sheet1.xml")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"legend.xlsx"});
}

}  // namespace
