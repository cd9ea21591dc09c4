#include "app/printplan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "app/app.h"
#include "app/appwin.h"
#include "app/outputscopes.h"
#include "app/outputtempfile.h"
#include "app/printerdefaults.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "objects/plan/cad3dlabel.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "util/appservices.h"

namespace printplan_detail {

constexpr int kIdConfirmPages = 6152;  // "Please confirm that you want to print %s pages."
constexpr int kIdPrinting = 6162;      // "Printing..."
constexpr int kIdPrintingPage = 6164;  // "Printing page %d of %d, section %d of %d"
constexpr int kIdRenderError = 6203;   // "An error occurred while rendering the design ..."
constexpr int kConfirmSheets = 6;
constexpr int kHistoryTag = 1043;
constexpr double kSheetAllowance = 0.999;
constexpr int kMaxSheetsPerSide = 1000;

int SheetsAtScale(double length, double sheet) {
  if (!(sheet > 0.0) || !std::isfinite(length)) return 1;
  const double count = length / sheet + kSheetAllowance;
  // A damaged design's drawing size stays within what a sheet count, the
  // sheet numbers and the section counts can hold.
  if (!(count < kMaxSheetsPerSide)) return kMaxSheetsPerSide;
  return std::max(static_cast<int>(count), 1);
}

// A Yes/No question over the owner: the button pressed.
int AskYesNo(int stringId, const QString& argument, QWidget* owner) {
  const unsigned type = platform::kMbYesNo | platform::kMbIconQuestion;
  if (App* app = App::Get()) return app->MessageBoxId(stringId, argument, type, owner);
  platform::MessageBoxRequest request;
  request.text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  request.type = type;
  request.owner = owner;
  return platform::ShowMessageBox(request);
}

// Whether a finished PDF is whole: it starts with its header, ends with its
// end-of-file marker, and the cross-reference table that its last lines
// point at is where they say. A file cut off by a full disk fails this.
bool PdfIsComplete(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size < 32 || !file.read(5).startsWith("%PDF-")) return false;
  const qint64 tailStart = std::max<qint64>(0, size - 1024);
  if (!file.seek(tailStart)) return false;
  const QByteArray tail = file.readAll();
  if (tail.size() != size - tailStart || !tail.trimmed().endsWith("%%EOF")) return false;
  const qsizetype mark = tail.lastIndexOf("startxref");
  if (mark < 0) return false;
  bool number = false;
  const qint64 table =
      tail.mid(mark + 9, tail.lastIndexOf("%%EOF") - mark - 9).trimmed().toLongLong(&number);
  if (!number || table <= 0 || table >= size || !file.seek(table)) return false;
  return file.read(4) == "xref";
}

// Why a file could not be written to the end: the error a further write to
// it gives. A file over the size the system allows is a disk that is full
// for it.
platform::FileErrorCause CauseOfCutOffFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return platform::CauseOfWriteError(errno);
  static const char kProbe[64 * 1024] = {};
  int error = 0;
  for (size_t done = 0; done < sizeof kProbe && error == 0;) {
    const ssize_t n = ::write(fd, kProbe + done, sizeof kProbe - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    } else if (n == 0) {
      break;
    }
  }
  ::close(fd);
  if (error == EFBIG) return platform::FileErrorCause::kDiskFull;
  return error != 0 ? platform::CauseOfWriteError(error) : platform::FileErrorCause::kWriteFailed;
}

// A PDF printed to a file goes to a temporary file beside it first: a
// cancelled or failed job leaves no file, and an older file stays whole
// until the new one is complete.
class PdfOutputGuard {
 public:
  explicit PdfOutputGuard(QPrinter* printer) : printer_(printer) {
    if (!printer_ || printer_->outputFormat() != QPrinter::PdfFormat) return;
    target_ = printer_->outputFileName();
    if (target_.isEmpty()) return;
    int error = 0;
    temp_ = outputtempfile::CreateBeside(target_, QStringLiteral(".tmp"), &error);
    if (temp_.isEmpty()) {
      cause_ = platform::CauseOfWriteError(error);
      return;
    }
    printer_->setOutputFileName(temp_);
  }
  ~PdfOutputGuard() {
    if (temp_.isEmpty()) return;
    printer_->setOutputFileName(target_);
    QFile::remove(temp_);
  }
  // False when the file could not even be begun (Cause says why).
  bool Ready() const { return cause_ == platform::FileErrorCause::kNone; }
  // The finished job's file replaces the old one when it is whole and on
  // the disk; otherwise the old file stays and Cause says why.
  bool Commit() {
    if (temp_.isEmpty()) return Ready();
    printer_->setOutputFileName(target_);
    const QByteArray from = QFile::encodeName(temp_);
    if (!PdfIsComplete(temp_)) {
      cause_ = CauseOfCutOffFile(temp_);
    } else if (const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
               fd < 0 || (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)) {
      cause_ = platform::CauseOfWriteError(errno);
      if (fd >= 0) ::close(fd);
    } else {
      ::close(fd);
      if (std::rename(from.constData(), QFile::encodeName(target_).constData()) == 0) {
        temp_.clear();
        return true;
      }
      cause_ = platform::CauseOfWriteError(errno);
    }
    return false;
  }
  platform::FileErrorCause Cause() const { return cause_; }
  const QString& Target() const { return target_; }
  PdfOutputGuard(const PdfOutputGuard&) = delete;
  PdfOutputGuard& operator=(const PdfOutputGuard&) = delete;

 private:
  QPrinter* printer_;
  QString target_;
  QString temp_;
  platform::FileErrorCause cause_ = platform::FileErrorCause::kNone;
};

// Tells the user that the PDF could not be written, and why.
void ReportPdfFailure(const PdfOutputGuard& pdf, QWidget* owner) {
  AppLog("Printing: %s could not be written", pdf.Target().toUtf8().constData());
  ShowErrorMessage(platform::WriteErrorMessageId(pdf.Cause()), pdf.Target(), owner);
}

}  // namespace printplan_detail

// ---------------------------------------------------------------------------
// The arithmetic

int PlanSectionSize(int quality) {
  if (quality == 0) return 2048;
  if (quality == 1) return 1024;
  return 512;
}

PlanPrintValues PlanPrintValues::FromSettings(const Settings& settings) {
  PlanPrintValues values;
  values.drawingWidth = settings.drawingSize.x;
  values.drawingHeight = settings.drawingSize.y;
  values.outputMode = settings.printerOutput;
  values.fitAcross = settings.printerOutputFitPages.width();
  values.fitDown = settings.printerOutputFitPages.height();
  values.scalePaper = settings.printScalePaper;
  values.scaleWorld = settings.printScaleWorld;
  values.quality = settings.printQuality;
  values.cropMarks = settings.printCropMarks;
  return values;
}

PlanSheets CountPlanSheets(const PrinterPage& page, const PlanPrintValues& values) {
  PlanSheets sheets;
  sheets.drawingHeight = values.drawingHeight;
  if (page.dpiX <= 0) return sheets;
  const double dpi = page.dpiX;
  const double pw = page.horzRes / dpi;
  const double ph = page.vertRes / dpi;
  const double dw = values.drawingWidth;
  const double dh = values.drawingHeight;
  if (values.outputMode == 1 || values.outputMode == 2) {
    // A damaged design's sheet counts are kept within what page setup offers.
    sheets.across = values.outputMode == 1 ? 1 : std::clamp(values.fitAcross, 1, 10);
    sheets.down = values.outputMode == 1 ? 1 : std::clamp(values.fitDown, 1, 10);
    if (dw > 0.0 && dh > 0.0 && pw > 0.0 && ph > 0.0) {
      sheets.scale = std::min(sheets.across * pw / dw, sheets.down * ph / dh);
    }
    sheets.drawingHeight = dh * sheets.scale;
  } else {
    const PrinterMargins margins = GetPrinterMargins(page);
    sheets.across = printplan_detail::SheetsAtScale(dw - margins.left - margins.right, pw);
    sheets.down = printplan_detail::SheetsAtScale(dh - margins.top - margins.bottom, ph);
  }
  return sheets;
}

bool PlanPrintNeedsConfirmation(int sheets) { return sheets >= printplan_detail::kConfirmSheets; }

int PlanSectionsPerSheet(const PrinterPage& page, int sectionSize) {
  if (sectionSize <= 0) return 0;
  return (page.horzRes / sectionSize + 1) * (page.vertRes / sectionSize + 1);
}

std::vector<QLine> PlanCropMarks(int horzRes, int vertRes, int dpi, int column, int row,
                                 int across, int down) {
  std::vector<QLine> marks;
  const int length = dpi / 3;
  auto vertical = [&](int x) {
    marks.emplace_back(x, 0, x, length);
    marks.emplace_back(x, vertRes - length, x, vertRes);
  };
  auto horizontal = [&](int y) {
    marks.emplace_back(0, y, length, y);
    marks.emplace_back(horzRes - length, y, horzRes, y);
  };
  if (column > 0) vertical(0);
  if (column < across - 1) vertical(horzRes - 1);
  if (row > 0) horizontal(0);
  if (row < down - 1) horizontal(vertRes - 1);
  return marks;
}

int PlanCropMarkWidth(int dpi) { return std::max(dpi / 25, 1); }

// ---------------------------------------------------------------------------
// Printing

PrintPlan::PrintPlan(QPrinter* printer, QWidget* owner, int slot)
    : printer_(printer), owner_(owner), slot_(slot == View::kSlotTopDown ? 1 : 0) {
  if (App* app = App::Get()) app->GetPrinterDefaults().IsPrinterPortrait();
}

PrintPlan::~PrintPlan() = default;

bool PrintPlan::Print() {
  using namespace printplan_detail;
  sheetsPrinted_ = 0;
  sectionsRendered_ = 0;
  aborted_ = false;
  const Settings* settings = GetSettings();
  if (!printer_ || !settings) return true;

  outputscopes::WaitCursor wait;
  const PlanPrintValues values = PlanPrintValues::FromSettings(*settings);
  const int sectionSize = PlanSectionSize(values.quality);
  PrinterPage page;
  if (!ReadPrinterPage(*printer_, &page)) {
    AppLog("Printing: the printer has no page to print on");
    return true;
  }
  dpi_ = page.dpiX;
  const PlanSheets sheets = CountPlanSheets(page, values);
  const int sheetCount = sheets.across * sheets.down;
  if (PlanPrintNeedsConfirmation(sheetCount) &&
      AskYesNo(kIdConfirmPages, QString::number(sheetCount), owner_) != platform::kIdYes) {
    return false;
  }

  // Design inches per paper inch and per printer pixel.
  double k = values.scaleWorld / values.scalePaper;
  if (!(values.scalePaper > 0.0f) || !(values.scaleWorld > 0.0f) || !std::isfinite(k)) k = 120.0;
  const double u = k / dpi_;
  const double pw = static_cast<double>(page.horzRes) / dpi_;
  const double ph = static_cast<double>(page.vertRes) / dpi_;
  const PrinterMargins margins = GetPrinterMargins(page);
  const int perSheet = PlanSectionsPerSheet(page, sectionSize);
  // The progress bar's range holds any job's count of sections.
  const int totalSections = static_cast<int>(
      std::min<int64_t>(static_cast<int64_t>(perSheet) * sheetCount, INT32_MAX));
  const bool plan = slot_ == View::kSlotPlan;

  // A file that cannot even be begun is reported before any work.
  PdfOutputGuard pdf(printer_);
  if (!pdf.Ready()) {
    ReportPdfFailure(pdf, owner_);
    aborted_ = true;
    return true;
  }

  View* view = GetView();
  outputscopes::CameraScope camera(view, slot_, kHistoryTag);

  bool cancelled = false;
  ProgressDlg progress(owner_);
  progress.Show(platform::LoadString(kIdPrinting), &cancelled);

  QImage section(sectionSize, sectionSize, QImage::Format_RGB32);
  if (owner_) printer_->setDocName(owner_->window()->windowTitle());
  QPainter painter;
  const bool started = painter.begin(printer_);
  if (!started) {
    AppLog("Printing: the print job could not start");
  } else {
    outputscopes::ObjectsPrinting objects;
    if (plan) {
      if (!Cad3DLabel::RenderAllViews()) cancelled = true;
      if (!cancelled) objects.Begin();
    }
    const Matrix4 scaling = [&] {
      Matrix4 m;
      m.SetIdentity();
      m.Scale(static_cast<float>(sheets.scale), 1.0f, static_cast<float>(sheets.scale));
      return m;
    }();
    const float halfSide = static_cast<float>((sectionSize / 2) * u);
    const float zNear = View::kOrthoNear;
    const float zFar = View::kOrthoFar;
    int done = 0;
    for (int r = 0; r < sheets.down && !cancelled; ++r) {
      for (int c = 0; c < sheets.across && !cancelled; ++c) {
        if (r > 0 || c > 0) {
          // The next sheet.
          if (!printer_->newPage()) {
            AppLog("Printing: a new sheet could not be started");
            cancelled = true;
            break;
          }
        }
        const QRect clip(0, 0, page.horzRes, page.vertRes);
        const double leftEdge = k * margins.left + c * k * pw;
        const double topEdge = k * sheets.drawingHeight - r * k * ph;
        const int sheetNumber = r * sheets.across + c + 1;
        int sectionNumber = 0;
        for (int y = 0; y < page.vertRes && !cancelled; y += sectionSize) {
          for (int x = 0; x < page.horzRes && !cancelled; x += sectionSize) {
            progress.SetRange(totalSections);
            progress.SetPos(std::min(done++, totalSections));
            progress.SetMessage(outputscopes::FormatNumbers(platform::LoadString(kIdPrintingPage),
                                              {sheetNumber, sheetCount, ++sectionNumber, perSheet}));
            progress.PumpMessages();
            if (cancelled || progress.IsCanceled()) {
              cancelled = true;
              break;
            }
            const float centreX = static_cast<float>(leftEdge + (x + sectionSize / 2) * u);
            const float centreZ = static_cast<float>(topEdge - (y + sectionSize / 2) * u);
            Matrix4 viewMatrix;
            MakeLookAtMatrix(viewMatrix, Point3(centreX, halfSide, centreZ),
                             Point3(centreX, 0.0f, centreZ), Point3(0.0f, 0.0f, 1.0f));
            if (sheets.scale != 1.0) viewMatrix = scaling * viewMatrix;
            Matrix4 projection;
            MakeOrthoMatrix(projection, halfSide, 1.0f, zNear, zFar);
            if (!RenderTile(viewMatrix, projection, section, sectionSize)) {
              ShowErrorMessage(kIdRenderError, QString(), owner_);
              cancelled = true;
              break;
            }
            ++sectionsRendered_;
            if (clip.contains(x, y)) DrawSection(painter, section, x, y, sectionSize, clip);
          }
        }
        if (cancelled) break;
        if (values.cropMarks) {
          painter.setPen(QPen(Qt::black, PlanCropMarkWidth(dpi_), Qt::SolidLine, Qt::FlatCap));
          for (const QLine& mark : PlanCropMarks(page.horzRes, page.vertRes, dpi_, c, r,
                                                 sheets.across, sheets.down)) {
            painter.drawLine(mark);
          }
        }
        ++sheetsPrinted_;
      }
    }
    // The objects end printing here, before the job closes.
  }
  if (started) {
    if (cancelled) {
      printer_->abort();
      painter.end();
      aborted_ = true;
    } else if (painter.end()) {
      if (!pdf.Commit()) {
        ReportPdfFailure(pdf, owner_);
        aborted_ = true;
      }
    } else {
      AppLog("Printing: the print job could not be finished");
      aborted_ = true;
    }
  } else {
    aborted_ = true;
  }
  return true;
}

void PrintPlan::DrawSection(QPainter& painter, const QImage& section, int x, int y,
                            int sectionSize, const QRect& clip) {
  const int width = std::min(sectionSize, clip.right() + 1 - x);
  const int height = std::min(sectionSize, clip.bottom() + 1 - y);
  if (section.isNull() || width <= 0 || height <= 0) return;
  if (section.width() == sectionSize && section.height() == sectionSize) {
    painter.drawImage(QPoint(x, y), section, QRect(0, 0, width, height));
    return;
  }
  // Printer pixels per picture pixel across and down: the page enlarges the
  // picture, so the file holds the rendered pixels and not copies of them.
  const double across = static_cast<double>(sectionSize) / section.width();
  const double down = static_cast<double>(sectionSize) / section.height();
  // The picture pixels that reach into the printable part; the last one
  // may lie partly outside it, and the clip cuts it at the edge.
  const int columns = std::min(section.width(), static_cast<int>(std::ceil(width / across)));
  const int rows = std::min(section.height(), static_cast<int>(std::ceil(height / down)));
  const QRectF target(x, y, columns * across, rows * down);
  const bool overhangs = target.width() > width || target.height() > height;
  if (overhangs) {
    painter.save();
    painter.setClipRect(QRect(x, y, width, height));
  }
  painter.drawImage(target, section, QRectF(0, 0, columns, rows));
  if (overhangs) painter.restore();
}

bool PrintPlan::RenderTile(const Matrix4& view, const Matrix4& projection, QImage& section,
                           int sectionSize) {
  Device* device = GetDevice();
  if (!device || sectionSize <= 0) return false;
  OffscreenRequest request;
  request.view = view;
  request.projection = projection;
  request.width = kRenderSide;
  request.height = kRenderSide;
  request.aspect = 1.0f;
  request.clearColour = Viewport::kClearColour;
  request.draw = [](RenderContext& context) {
    if (Scene* scene = GetScene()) scene->Render(context);
  };
  QImage rendered;
  {
    outputscopes::RenderScope scope(*device, dpi_ * kRenderSide / sectionSize);
    rendered = device->RenderOffscreen(request, nullptr);
  }
  if (rendered.isNull()) return false;
  // Each rendered pixel becomes a block of printer pixels when the sheet
  // draws it (DrawSection).
  section = rendered.convertToFormat(QImage::Format_RGB32);
  return true;
}
