#pragma once
// The plan or top-down view over the whole drawing extent rendered into one
// large picture and written to a picture or PDF file: the file counterpart
// of plan printing. The picture is filled from 512 x 512 off-screen renders
// of an orthographic camera looking straight down, section by section, so
// its size is bounded by memory rather than by the card's render targets;
// when even the memory cannot be had, the size is halved and tried again.

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class DeviceTexture;
class ProgressDlg;
class QWidget;

// What to export: the owner window and the view's camera slot (0 plan view,
// 1 top-down view).
class PrintPlanToFile {
 public:
  PrintPlanToFile(QWidget* owner, int slot) : owner(owner), slot(slot) {}
  virtual ~PrintPlanToFile();

  QWidget* owner = nullptr;
  int slot = 0;
};

// The long side of the picture for a "RenderToFileQuality": 2048, 4096, or
// 8192 for any other value.
int ExportLongSide(int quality);

// The picture's size for a drawing of that aspect (width / height) and long
// side: the derived side rounded half away from zero, an odd width made even.
QSize ExportPictureSize(float aspect, int longSide);

// The line resolution of the renders for a long side: N x 600 / 4096.
int ExportLineResolution(int longSide);

// The resolution written into the file: "RenderToFileRes" width / drawing
// width, in whole dots per inch.
int ExportFileDpi(int fileWidth, float drawingWidth);

// Renders the export and writes it to the path (the type follows the
// extension; ".pdf" writes a PDF of the picture). With no progress dialog
// it shows its own. refreshCallouts: a plan export renders the 3-D callouts
// again first. True when the file was written; a cancelled export writes
// nothing.
bool PrintToFile(const PrintPlanToFile& what, const QString& path, ProgressDlg* dialog,
                 bool refreshCallouts);

// Makes the destination picture (tests stand in for the allocation; null
// restores the default). The maker answers null when it cannot.
using ExportPictureMaker = std::function<std::shared_ptr<DeviceTexture>(int width, int height)>;
ExportPictureMaker SetExportPictureMaker(ExportPictureMaker maker);
