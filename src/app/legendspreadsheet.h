#pragma once
// The plant legend's spreadsheet export: the legend's table written as an
// .xlsx workbook with its texts, number cells, fonts, colours, borders, the
// merged title row and the plants' plan symbols as pictures.
//
// The legend lays its table out as cells (CadPlantLegend::BuildExport);
// this file turns them into a workbook. A workbook is written beside the
// chosen file and renamed over it only once it is complete, so a failed
// export never leaves a damaged file behind. The user is told when the file
// cannot be written, and is offered to open only a file that was written.

#include <QString>

class CadPlantLegend;
class QWidget;
struct LegendExport;

// The sheet's measures: pixels per character of column width, and the
// picture sizes of the symbol cells (a share of the legend's symbol scale,
// never below the smallest share).
inline constexpr float kLegendPixelsPerChar = 7.369f;
inline constexpr float kLegendPictureShare = 0.35f;
inline constexpr float kLegendSmallestPictureShare = 0.2f;
inline constexpr float kLegendPointsPerPixel = 0.75f;

// The side in pixels of a symbol picture of the given scale (1 = 100 %).
int LegendPicturePixels(float pictureScale);

// Writes the table into a workbook at the path (a sheet "Sheet1"). False
// when nothing was written; `error` (when given) then says why. A picture
// that cannot be read is left out and the export goes on.
bool WriteLegendWorkbook(const LegendExport& table, const QString& path, QString* error = nullptr);

// The whole export of one legend: asks for the file in the "Plant Legends"
// folder, writes it, tells the user when that failed and otherwise offers
// to open it. True when the file was written.
bool ExportLegendToSpreadsheet(CadPlantLegend& legend, QWidget* parent = nullptr);

// The legend panel's export button and the legends' wait during drags.
void InstallLegendExport();
