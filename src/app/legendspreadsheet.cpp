/*
 * Exports a plant legend to an Excel workbook with libxlsxwriter. InstallLegendExport registers
 * the entry point; from there the user picks a path, the legend fills a LegendExport table, and
 * that table is written cell by cell inside a callback passed to WriteWorkbookFile. The callback
 * works in a fixed order: formats for the styles, then cells and pictures while column widths are
 * gathered, then the final widths, and last the merged title. Text is measured against a fixed
 * resolution, so the widths do not follow the user's screen. A failure is logged and shown, while
 * a finished file leads to the offer to open it.
 */
#include "app/legendspreadsheet.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/filedialogs.h"
#include "app/winhelpers.h"
#include "app/workbookfile.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "objects/plants/cadplantlegend.h"
#include "platform/messagebox.h"
#include "render/picturefile.h"
#include "ui/smallpanels.h"
#include "util/appservices.h"

namespace {

constexpr int kOpenQuestionId = 8437;  // "Would you like to open your exported legend in Excel?"
constexpr const char* kSheetName = "Sheet1";
// Built-in number formats: "0" for numbers, "@" for text.
constexpr int kNumberFormat = 1;
constexpr int kTextFormat = 49;
// The pictures read for the sheet: at most this many bytes each.
constexpr uint32_t kPictureByteLimit = 16u * 1024u * 1024u;
// Texts are measured as on a screen of 96 dots per inch.
constexpr int kMeasureDotsPerMeter = 3780;

// std::round moves halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(float value) { return static_cast<int>(std::round(value)); }

// Line type 1 and any value not listed give a thin border; only 0 removes it.
uint8_t BorderOf(int lineType) {
  switch (lineType) {
    case 0: return LXW_BORDER_NONE;
    case 2: return LXW_BORDER_DOTTED;
    case 3: return LXW_BORDER_DASHED;
    case 4: return LXW_BORDER_DASH_DOT;
    case 5: return LXW_BORDER_DASH_DOT_DOT;
    default: return LXW_BORDER_THIN;
  }
}

uint8_t AlignmentOf(int alignment) {
  switch (alignment) {
    case 1: return LXW_ALIGN_CENTER;
    case 2: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_LEFT;
  }
}

// Drops the alpha byte, since the library takes colors as 0xRRGGBB: 0xFF3366CC becomes 0x3366CC.
lxw_color_t Rgb(uint32_t argb) { return argb & 0x00FFFFFFu; }

// Font style 1 is italic, 2 bold and 3 both. WriteLegendWorkbook decodes the same numbers for the
// cell formats, and the two must agree or the measured widths will not fit the text. The size is
// raised to at least 1 because Qt rejects point sizes of zero or less.
QFont FontOf(const LegendExportStyle& style) {
  QFont font(style.fontName);
  font.setPointSize(std::max(1, style.size));
  font.setItalic(style.fontStyle == 1 || style.fontStyle == 3);
  font.setBold(style.fontStyle == 2 || style.fontStyle == 3);
  return font;
}

// The text's width in characters of column width, with a little room.
int TextChars(const QString& text, const LegendExportStyle& style) {
  // A one-pixel image serves as the measuring device and is made only once. At 3780 dots per
  // meter, about 96 per inch, a 12 point font is measured as 16 pixels high on any screen.
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setDotsPerMeterX(kMeasureDotsPerMeter);
    image.setDotsPerMeterY(kMeasureDotsPerMeter);
    return image;
  }();
  const QFontMetricsF metrics(FontOf(style), &device);
  const float pixels = static_cast<float>(metrics.horizontalAdvance(text));
  // The 10 spare pixels are added before the division, so the margin is the same for short and
  // long texts.
  return RoundHalfAway((pixels + 10.0f) / kLegendPixelsPerChar);
}

// The symbol picture as PNG bytes of the given side; empty when it cannot
// be read.
QByteArray PicturePng(const QString& path, int pixels) {
  SuperFileMgr* files = GetSuperFileMgr();
  std::unique_ptr<MemStream> stream =
      files != nullptr ? files->Open(path, kTextBinary, kPictureByteLimit) : nullptr;
  // A missing file manager, a file that did not open and a stream without data all end here with
  // an empty result, which the caller takes as unreadable.
  if (!stream || stream->Data() == nullptr) return QByteArray();
  // This constructor copies the bytes, so they remain usable after the stream is closed.
  const QByteArray bytes(reinterpret_cast<const char*>(stream->Data()),
                         static_cast<qsizetype>(stream->GetSize()));
  stream->Close();
  QImage image;
  // The order matters: the program's own format is recognized by content, Targa only by file name,
  // and whatever remains is left for Qt to detect.
  if (IsOwnTextureFile(bytes)) {
    ReadOwnTextureFile(bytes, image);
  } else if (path.endsWith(QStringLiteral(".tga"), Qt::CaseInsensitive)) {
    // Targa pictures carry no signature: read by their name.
    ReadTga(bytes, image);
  } else {
    image = QImage::fromData(bytes);
  }
  // One check covers all three readers, because a failed read leaves the image null.
  if (image.isNull()) return QByteArray();
  // The picture is stretched to a square, so one that is not square changes its proportions.
  image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The resolution is saved in the PNG, and the library uses it to work out the size on the sheet.
  // At 96 dots per inch one image pixel stays one sheet pixel.
  image.setDotsPerMeterX(kMeasureDotsPerMeter);
  image.setDotsPerMeterY(kMeasureDotsPerMeter);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return QByteArray();
  return png;
}

}  // namespace

int LegendPicturePixels(float pictureScale) {
  float share = kLegendPictureShare * pictureScale;
  // Written as a negated comparison so that a NaN scale also falls back to the smallest share, as
  // every comparison with NaN is false.
  if (!(share > kLegendSmallestPictureShare)) share = kLegendSmallestPictureShare;
  // The fraction is cut off, not rounded: a share of 0.456 gives 45 pixels.
  return static_cast<int>(100.0f * share);
}

// The error pointer may be null. The callback refers to the table without copying it, so the table
// must stay unchanged until the call returns.
bool WriteLegendWorkbook(const LegendExport& table, const QString& path, QString* error) {
  if (table.columnCount <= 0) {
    if (error != nullptr) *error = QStringLiteral("The legend has no columns");
    return false;
  }
  return WriteWorkbookFile(path, kSheetName, [&table](lxw_workbook* workbook, lxw_worksheet* sheet) {
    std::vector<lxw_format*> formats;
    for (const LegendExportStyle& style : table.styles) {
      // One format is added per style, in the same order, so cell.style indexes both lists. The
      // workbook owns the formats and frees them when it is closed.
      lxw_format* format = workbook_add_format(workbook);
      format_set_align(format, AlignmentOf(style.alignment));
      // Horizontal and vertical alignment are stored separately, so this second call does not undo
      // the first.
      format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
      format_set_font_color(format, Rgb(style.textColor));
      const QByteArray name = style.fontName.toUtf8();
      format_set_font_name(format, name.constData());
      format_set_font_size(format, std::max(1, style.size));
      if (style.fontStyle == 1 || style.fontStyle == 3) format_set_italic(format);
      if (style.fontStyle == 2 || style.fontStyle == 3) format_set_bold(format);
      format_set_num_format_index(format, style.numeric ? kNumberFormat : kTextFormat);
      format_set_border(format, BorderOf(table.lineType));
      format_set_border_color(format, Rgb(table.lineColor));
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_fg_color(format, Rgb(style.backColor));
      format_set_bg_color(format, Rgb(style.backColor));
      formats.push_back(format);
    }
    auto formatOf = [&formats](int index) {
      // A style index out of range gives a null format, which the library takes as default
      // formatting; styleOf falls back to a plain style in the same case.
      return index >= 0 && index < static_cast<int>(formats.size()) ? formats[index] : nullptr;
    };
    auto styleOf = [&table](int index) -> const LegendExportStyle& {
      static const LegendExportStyle plain;
      return index >= 0 && index < static_cast<int>(table.styles.size()) ? table.styles[index]
                                                                         : plain;
    };

    // Negative widths mark the columns that hold pictures.
    std::vector<int> widths(static_cast<size_t>(table.columnCount), 0);
    int titleWidth = 0;
    std::deque<QByteArray> pictures;  // alive until the book is written
    const LegendExportCell* titleCell = nullptr;
    for (const LegendExportCell& cell : table.cells) {
      // Cells outside the table are skipped before the casts to unsigned types, which would turn a
      // negative row or column into a huge one.
      if (cell.column < 0 || cell.column >= table.columnCount || cell.row < 0) continue;
      const auto row = static_cast<lxw_row_t>(cell.row);
      const auto column = static_cast<lxw_col_t>(cell.column);
      lxw_format* format = formatOf(cell.style);
      // Written first so that border and fill show even if the text is empty or the picture cannot
      // be read. A later write to the same cell replaces it.
      worksheet_write_blank(sheet, row, column, format);
      int& width = widths[static_cast<size_t>(cell.column)];

      if (!cell.picturePath.isEmpty()) {
        const int pixels = LegendPicturePixels(cell.pictureScale);
        QByteArray png = PicturePng(cell.picturePath, pixels);
        if (png.isEmpty()) {
          AppLog("Unable to read the symbol picture %s",
                 QFile::encodeName(cell.picturePath).constData());
          continue;
        }
        const int chars = RoundHalfAway(static_cast<float>(pixels) / kLegendPixelsPerChar);
        // The sign marks a picture column and the magnitude keeps the widest content so far: a
        // text width of 12 followed by a picture 8 characters wide gives -12.
        width = -std::max(std::abs(width), chars);
        worksheet_set_row(sheet, row, kLegendPointsPerPixel * static_cast<float>(pixels), nullptr);
        worksheet_set_column(sheet, column, column, std::abs(width), nullptr);
        pictures.push_back(std::move(png));
        lxw_image_options options = {};
        // Centers the picture in the column as it is now. With a width of 12 and a picture of 8,
        // the offset is 2 characters, turned into pixels.
        options.x_offset = RoundHalfAway(static_cast<float>(std::abs(width) - chars) / 2.0f *
                                         kLegendPixelsPerChar);
        options.y_offset = 0;
        options.x_scale = 1.0;
        options.y_scale = 1.0;
        const QByteArray& block = pictures.back();
        if (worksheet_insert_image_buffer_opt(
                sheet, row, column, reinterpret_cast<const unsigned char*>(block.constData()),
                static_cast<size_t>(block.size()), &options) != LXW_NO_ERROR) {
          AppLog("Unable to add the symbol picture %s to the workbook",
                 QFile::encodeName(cell.picturePath).constData());
        }
        continue;
      }

      const LegendExportStyle& style = styleOf(cell.style);
      const int chars = TextChars(cell.text, style);
      if (cell.span) {
        // The title's width is kept out of its own column, which would otherwise grow to hold all
        // of it. If several cells span, the last one counts.
        titleWidth = chars;
        titleCell = &cell;
      } else if (width < 0) {
        // The width stays negative, so a picture column that also holds text is still left out
        // when extra title width is shared out.
        width = -std::max(-width, chars);
      } else {
        width = std::max(width, chars);
      }
      if (style.numeric) {
        worksheet_write_number(sheet, row, column, cell.text.trimmed().toDouble(), format);
      } else if (!cell.text.isEmpty()) {
        worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), format);
      }
    }

    // A title wider than the columns spreads the rest over the text columns.
    int total = 0;
    int textColumns = 0;
    // Only positive widths count as text columns; picture columns add to the total but take no
    // share of the rest.
    for (int width : widths) {
      total += std::abs(width);
      if (width > 0) ++textColumns;
    }
    std::vector<double> finalWidths(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
      finalWidths[i] = std::abs(widths[i]);
      if (total < titleWidth && textColumns > 0 && widths[i] > 0) {
        // With widths 20, -8 and 12 and a title of 50, the total is 40 and each of the two text
        // columns gets 5 more, giving 25, 8 and 17. The division is done in double, so fractions
        // are kept.
        finalWidths[i] += static_cast<double>(titleWidth - total) / textColumns;
      }
      // Replaces the widths set earlier for picture columns, which were only those known at that
      // point.
      worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                           finalWidths[i], nullptr);
    }
    // The title row spans the table; without a title nothing is merged.
    if (titleCell != nullptr && table.columnCount > 1) {
      // Merging needs at least two cells, so a table with one column keeps the title as the
      // ordinary cell written above. The merge writes the title again as a string, starting at
      // column 0.
      worksheet_merge_range(sheet, static_cast<lxw_row_t>(titleCell->row), 0,
                            static_cast<lxw_row_t>(titleCell->row),
                            static_cast<lxw_col_t>(table.columnCount - 1),
                            titleCell->text.toUtf8().constData(), formatOf(titleCell->style));
    }
  }, error);
}

bool ExportLegendToSpreadsheet(CadPlantLegend& legend, QWidget* parent) {
  QString path;
  // Leaving the file prompt without a path also returns false, but with no message.
  if (!PromptExcelFile(path, parent)) return false;
  LegendExport table;
  {
    // Override cursors form a stack in Qt, so this call needs its matching restore. The wait
    // cursor covers only the building of the table and is gone before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    legend.BuildExport(table);
    QApplication::restoreOverrideCursor();
  }
  QString error;
  if (!WriteLegendWorkbook(table, path, &error)) {
    AppLog("The legend could not be exported to %s: %s", QFile::encodeName(path).constData(),
           error.toUtf8().constData());
    // The message names the file and the cause (a full disk, no
    // permission, a read-only file system).
    if (App* app = App::Get()) {
      app->Log(error);
      app->MessageBoxText(error, platform::kMbOk | platform::kMbIconError, parent);
    } else {
      // Without an App object the same text goes to the log and the screen through the application
      // services and the platform message box.
      GetAppServices()->Log(error);
      platform::MessageBoxRequest request;
      request.text = error;
      request.type = platform::kMbOk | platform::kMbIconError;
      request.owner = parent;
      platform::ShowMessageBox(request);
    }
    return false;
  }
  // The file is already written here, so the result is true whatever comes of the offer to open
  // it.
  OpenInSpreadsheet(kOpenQuestionId, path, parent);
  return true;
}

namespace {

// Reports the button state as of the last mouse event Qt has handled, not a fresh reading of the
// device.
bool MouseHeld() { return QApplication::mouseButtons() != Qt::NoButton; }

}  // namespace

// Connects this code to the legend objects through two hooks. Call it before the first export,
// because the legend reaches the exporter through the function set here.
void InstallLegendExport() {
  SetLegendExporter([](Object& object) {
    // An object of another class is ignored without a message.
    if (auto* legend = dynamic_cast<CadPlantLegend*>(&object)) {
      App* app = App::Get();
      ExportLegendToSpreadsheet(*legend, app != nullptr ? app->MainWindow() : nullptr);
    }
  });
  SetLegendDragQuery(&MouseHeld);
}
