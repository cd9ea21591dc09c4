// Plan printing: the section size of each quality, the sheets and scale of
// each output mode, the confirmation of six sheets or more, the sections a
// sheet counts, the crop marks of each sheet position, and whole jobs
// printed into PDF files (checked with qpdf): the sections rendered and
// where their cameras look, the device's print flag and line resolution
// around each render, a declined confirmation, cancelling and a failed
// render, which leave no file behind; a file the disk could not hold whole,
// or that cannot be begun, keeps the old one and says why; the finished
// file's permissions; and whether a chosen printer can take a job at all.
#include "app/printplan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/printcommands.h"
#include "app/settings.h"
#include "app/view.h"
#include "geometry/matrix4.h"
#include "platform/messagebox.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/fulldisk.h"
#include "testview.h"

namespace {

PrinterPage Page(int dpi, int horzRes, int vertRes, int marginX = 0, int marginY = 0) {
  PrinterPage page;
  page.dpiX = page.dpiY = dpi;
  page.horzRes = horzRes;
  page.vertRes = vertRes;
  page.offsetX = marginX;
  page.offsetY = marginY;
  page.physicalWidth = horzRes + 2 * marginX;
  page.physicalHeight = vertRes + 2 * marginY;
  return page;
}

TEST(PlanPrintArithmetic, SectionSizeOfEachQuality) {
  EXPECT_EQ(PlanSectionSize(0), 2048);
  EXPECT_EQ(PlanSectionSize(1), 1024);
  EXPECT_EQ(PlanSectionSize(2), 512);
  EXPECT_EQ(PlanSectionSize(7), 512);
  EXPECT_EQ(PlanSectionSize(-1), 512);
}

TEST(PlanPrintArithmetic, SheetsAndScaleOfEachMode) {
  // 8 x 10.5 printable inches at 100 dpi, a quarter inch margin all round.
  const PrinterPage page = Page(100, 800, 1050, 25, 25);
  struct Case {
    const char* what;
    float width, height;
    int mode, fitAcross, fitDown;
    int across, down;
    double scale;
  };
  const Case cases[] = {
      {"at scale, fits one sheet", 8.5f, 11.0f, 0, 4, 4, 1, 1, 1.0},
      {"at scale, 2 x 3 sheets", 16.4f, 31.0f, 0, 1, 1, 2, 3, 1.0},
      {"at scale, 5 x 1 sheets", 40.0f, 10.0f, 0, 1, 1, 5, 1, 1.0},
      {"one sheet scales down", 16.0f, 10.5f, 1, 3, 3, 1, 1, 0.5},
      {"fitted to 2 x 1", 16.0f, 16.0f, 2, 2, 1, 2, 1, 10.5 / 16.0},
      {"fitted counts out of range", 16.0f, 21.0f, 2, 0, 40, 1, 10, 0.5},
      {"a damaged drawing size at scale", 1.0e9f, 1.0e9f, 0, 1, 1, 1000, 1000, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanPrintValues values;
    values.drawingWidth = c.width;
    values.drawingHeight = c.height;
    values.outputMode = c.mode;
    values.fitAcross = c.fitAcross;
    values.fitDown = c.fitDown;
    const PlanSheets sheets = CountPlanSheets(page, values);
    EXPECT_EQ(sheets.across, c.across);
    EXPECT_EQ(sheets.down, c.down);
    EXPECT_NEAR(sheets.scale, c.scale, 1e-9);
    EXPECT_NEAR(sheets.drawingHeight, c.height * c.scale, 1e-4);
  }
}

TEST(PlanPrintArithmetic, ConfirmationFromSixSheets) {
  EXPECT_FALSE(PlanPrintNeedsConfirmation(1));
  EXPECT_FALSE(PlanPrintNeedsConfirmation(5));
  EXPECT_TRUE(PlanPrintNeedsConfirmation(6));
  EXPECT_TRUE(PlanPrintNeedsConfirmation(100));
}

TEST(PlanPrintArithmetic, SectionsCountedPerSheet) {
  const PrinterPage page = Page(600, 4800, 6600);
  EXPECT_EQ(PlanSectionsPerSheet(page, 512), 130);   // (9 + 1) x (12 + 1)
  EXPECT_EQ(PlanSectionsPerSheet(page, 1024), 35);   // (4 + 1) x (6 + 1)
  EXPECT_EQ(PlanSectionsPerSheet(page, 2048), 12);   // (2 + 1) x (3 + 1)
}

TEST(PlanPrintArithmetic, CropMarksWhereSheetsMeet) {
  const int h = 4800, v = 6600, dpi = 600, l = 200;
  EXPECT_EQ(PlanCropMarkWidth(600), 24);
  EXPECT_EQ(PlanCropMarkWidth(20), 1);
  EXPECT_TRUE(PlanCropMarks(h, v, dpi, 0, 0, 1, 1).empty()) << "a single sheet has none";

  const std::vector<QLine> left = {QLine(0, 0, 0, l), QLine(0, v - l, 0, v)};
  const std::vector<QLine> right = {QLine(h - 1, 0, h - 1, l), QLine(h - 1, v - l, h - 1, v)};
  const std::vector<QLine> top = {QLine(0, 0, l, 0), QLine(h - l, 0, h, 0)};
  const std::vector<QLine> bottom = {QLine(0, v - 1, l, v - 1), QLine(h - l, v - 1, h, v - 1)};
  auto join = [](std::initializer_list<std::vector<QLine>> parts) {
    std::vector<QLine> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* what;
    int column, row, across, down;
    std::vector<QLine> marks;
  };
  const Case cases[] = {
      {"middle of 3 x 3", 1, 1, 3, 3, join({left, right, top, bottom})},
      {"top-left of 3 x 3", 0, 0, 3, 3, join({right, bottom})},
      {"bottom-right of 3 x 3", 2, 2, 3, 3, join({left, top})},
      {"second of 2 x 1", 1, 0, 2, 1, left},
      {"top of 1 x 2", 0, 0, 1, 2, bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlanCropMarks(h, v, dpi, c.column, c.row, c.across, c.down), c.marks);
  }
}

// ---- A section on the sheet.

// A section's picture is put on the sheet as it was rendered, each picture
// pixel a block of printer pixels, and cut where the printable area ends.
TEST(PlanSectionDrawing, EachPicturePixelBecomesABlockCutAtThePrintableEdge) {
  // A picture of 4 x 4 pixels, each its own colour.
  auto colourAt = [](int px, int py) { return qRgb(40 + 50 * px, 40 + 50 * py, 90); };
  QImage picture(4, 4, QImage::Format_RGB32);
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 4; ++px) picture.setPixel(px, py, colourAt(px, py));
  }
  struct Case {
    const char* what;
    int x, y, size;  // the section on the sheet
    QRect clip;      // the printable area
    QImage source;
  };
  const Case cases[] = {
      {"whole, enlarged twice", 2, 1, 8, QRect(0, 0, 20, 12), picture},
      {"cut at the edge between blocks", 16, 8, 8, QRect(0, 0, 20, 12), picture},
      {"cut through a block", 16, 8, 8, QRect(0, 0, 19, 11), picture},
      {"at its own size", 3, 2, 4, QRect(0, 0, 5, 5), picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage sheet(20, 12, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
      QPainter painter(&sheet);
      PrintPlan::DrawSection(painter, c.source, c.x, c.y, c.size, c.clip);
    }
    const int scale = c.size / c.source.width();
    for (int y = 0; y < sheet.height(); ++y) {
      for (int x = 0; x < sheet.width(); ++x) {
        const bool inSection = x >= c.x && x < c.x + c.size && y >= c.y && y < c.y + c.size;
        const QRgb expected = inSection && c.clip.contains(x, y)
                                  ? colourAt((x - c.x) / scale, (y - c.y) / scale)
                                  : qRgb(255, 255, 255);
        ASSERT_EQ(sheet.pixel(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

// ---- Whole jobs into PDF files.

// Records the print flag and line resolution each render saw; renders a
// plain grey picture.
class RecordingDevice final : public NullDevice {
 public:
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surface) override {
    flags.push_back(GetPictureOutput());
    resolutions.push_back(GetTextResolution());
    NullDevice::RenderOffscreen(request, surface);
    QImage picture(request.width, request.height, QImage::Format_RGB888);
    picture.fill(QColor(90, 90, 90));
    return picture;
  }
  std::vector<bool> flags;
  std::vector<int> resolutions;
};

// Sections from a stand-in: the cameras are recorded and the picture is a
// plain colour; a hook may act during a render.
class TestPlan final : public PrintPlan {
 public:
  using PrintPlan::PrintPlan;
  bool RenderTile(const Matrix4& view, const Matrix4&, QImage& section, int size) override {
    views.push_back(view);
    if (onRender) onRender(static_cast<int>(views.size()));
    if (fail) return false;
    section = QImage(size, size, QImage::Format_RGB32);
    section.fill(QColor(20, 140, 40));
    return true;
  }
  std::vector<Matrix4> views;
  std::function<void(int)> onRender;
  bool fail = false;
};

void PressCancelOfProgress() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() != QLatin1String("ProgressDlg") || !widget->isVisible()) continue;
    if (auto* button = widget->findChild<QPushButton*>(QStringLiteral("Cancel"))) button->click();
  }
}

QString Qpdf(const QStringList& arguments, int* exitCode) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), arguments);
  if (!qpdf.waitForFinished(60000)) {
    *exitCode = -1;
    return QString();
  }
  *exitCode = qpdf.exitCode();
  return QString::fromUtf8(qpdf.readAllStandardOutput());
}

// The first page's media box in points, as the file states it.
QSizeF MediaBox(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QSizeF();
  static const QRegularExpression box(QStringLiteral(
      "/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(file.readAll()));
  if (!m.hasMatch()) return QSizeF();
  return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                m.captured(4).toDouble() - m.captured(2).toDouble());
}

int PageCount(const QString& path) {
  int code = 0;
  const QString text = Qpdf({QStringLiteral("--show-npages"), path}, &code);
  return code == 0 ? text.trimmed().toInt() : -1;
}

class PlanPrintJob : public testing::Test {
 protected:
  PlanPrintJob() {
    auto device = std::make_unique<RecordingDevice>();
    device_ = device.get();
    previousView_ = GetView();
    view_ = MakeTestView(320, 240, std::move(device));
    SetView(view_.get());
    previousDevice_ = SetDevice(device_);
    view_->SetActiveSlot(View::kSlotPerspective, true);
    settings_.printQuality = 2;
    settings_.printCropMarks = true;
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      asked_ << r.text;
      return answer_;
    });
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(600);
    // Letter with a quarter inch left and right: 4800 x 6600 printable.
    printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0.25, 0, 0.25, 0), QPageLayout::Inch));
    printer_.setOutputFileName(Path());
  }
  ~PlanPrintJob() override {
    platform::SetMessageBoxHandler(previousHandler_);
    SetDevice(previousDevice_);
    view_.reset();
    SetView(previousView_);
  }

  QString Path() const { return folder_.path() + QStringLiteral("/plan.pdf"); }
  // Everything left in the folder.
  QStringList Files() const {
    return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  void ExpectValidPdf(int pages) {
    ASSERT_TRUE(QFile::exists(Path()));
    int code = 0;
    Qpdf({QStringLiteral("--check"), Path()}, &code);
    EXPECT_EQ(code, 0) << "qpdf --check";
    EXPECT_EQ(PageCount(Path()), pages);
    const QSizeF box = MediaBox(Path());
    EXPECT_NEAR(box.width(), 612.0, 0.5);
    EXPECT_NEAR(box.height(), 792.0, 0.5);
  }

  FakeApp app_;
  Settings settings_;
  RecordingDevice* device_ = nullptr;
  std::unique_ptr<View> view_;
  View* previousView_ = nullptr;
  Device* previousDevice_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
  QStringList asked_;
  int answer_ = platform::kIdYes;
  QPrinter printer_{QPrinter::HighResolution};
  QTemporaryDir folder_;
};

TEST_F(PlanPrintJob, OneSheetAtHighQuality) {
  // Drawn at 1" = 10' on a sheet of its own size.
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 0;
  const CameraSlot before = view_->GetSlot(View::kSlotPerspective);
  TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
  EXPECT_TRUE(plan.Print());
  EXPECT_TRUE(asked_.isEmpty()) << "one sheet asks nothing";
  EXPECT_EQ(plan.SheetsPrinted(), 1);
  ASSERT_EQ(plan.SectionsRendered(), 130);  // 10 x 13 sections of 512
  EXPECT_FALSE(plan.WasAborted());
  ExpectValidPdf(1);
  EXPECT_EQ(Files(), QStringList{QStringLiteral("plan.pdf")}) << "no temporary file left";

  // Each camera looks down on its section's centre: the first one's at the
  // left margin (a quarter inch, 30 design inches) plus half a section, and
  // half a section below the drawing's top (11 inches, 1320 design inches).
  const double u = 120.0 / 600.0;
  struct Spot {
    int index;
    double x, z;
  };
  for (const Spot& s : {Spot{0, 30 + 256 * u, 1320 - 256 * u},
                        Spot{129, 30 + (4608 + 256) * u, 1320 - (6144 + 256) * u}}) {
    SCOPED_TRACE(s.index);
    const Point3 centre = TransformCoord(
        Point3(static_cast<float>(s.x), 0.0f, static_cast<float>(s.z)), plan.views[s.index]);
    EXPECT_NEAR(centre.x, 0.0f, 0.01f);
    EXPECT_NEAR(centre.y, 0.0f, 0.01f);
  }
  // The view's camera is back where it was.
  EXPECT_EQ(view_->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
  EXPECT_TRUE(view_->GetSlot(View::kSlotPerspective).eye.IsNear(before.eye, 0.001f));
}

TEST_F(PlanPrintJob, TheDeviceCarriesThePrintFlagOnlyDuringARender) {
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  settings_.printQuality = 0;  // sections of 2048: 3 x 4 renders
  PrintPlan plan(&printer_, nullptr, View::kSlotTopDown);
  EXPECT_TRUE(plan.Print());
  ASSERT_EQ(plan.SectionsRendered(), 12);
  ASSERT_EQ(device_->flags.size(), 12u);
  for (size_t i = 0; i < device_->flags.size(); ++i) {
    EXPECT_TRUE(device_->flags[i]);
    EXPECT_EQ(device_->resolutions[i], 600 * 512 / 2048);
  }
  EXPECT_FALSE(device_->GetPictureOutput());
  EXPECT_EQ(device_->GetTextResolution(), 96);
  ExpectValidPdf(1);
}

TEST_F(PlanPrintJob, LowQualitySectionsKeepTheirRenderedPixelsInTheFile) {
  // Sections of 2048 printer pixels from renders of 512: the file holds
  // pictures of 512 pixels (those at the sheet's right and bottom edges
  // only the part that reaches the paper) enlarged on the page, not copies
  // of every pixel four times over.
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  settings_.printQuality = 0;
  PrintPlan plan(&printer_, nullptr, View::kSlotTopDown);
  EXPECT_TRUE(plan.Print());
  ASSERT_EQ(plan.SectionsRendered(), 12);
  ExpectValidPdf(1);
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(file.readAll());
  static const QRegularExpression size(QStringLiteral("/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"));
  std::multiset<std::pair<int, int>> sizes;
  for (const QRegularExpressionMatch& m : size.globalMatch(text)) {
    sizes.insert({m.captured(1).toInt(), m.captured(2).toInt()});
  }
  // 4800 x 6600 printable: 2 x 3 whole sections, the last column 704 and
  // the last row 456 printer pixels (176 and 114 picture pixels).
  const std::multiset<std::pair<int, int>> expected{
      {512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512},
      {176, 512}, {176, 512}, {176, 512}, {512, 114}, {512, 114}, {176, 114}};
  EXPECT_EQ(sizes, expected);
}

TEST_F(PlanPrintJob, SixSheetsAskFirst) {
  settings_.drawingSize = Point2(16.0f, 30.0f);
  settings_.printerOutput = 2;
  settings_.printerOutputFitPages = QSize(2, 3);
  settings_.printQuality = 0;
  printer_.setResolution(150);  // one section a sheet

  // Declined: nothing printed, no file, the camera untouched.
  answer_ = platform::kIdNo;
  {
    TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
    EXPECT_FALSE(plan.Print());
    EXPECT_TRUE(plan.views.empty());
  }
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0], QStringLiteral("Please confirm that you want to print 6 pages."));
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(view_->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view_->GetHistoryDepth(), 0);

  // Accepted: six sheets.
  answer_ = platform::kIdYes;
  TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
  EXPECT_TRUE(plan.Print());
  EXPECT_EQ(plan.SheetsPrinted(), 6);
  ExpectValidPdf(6);
}

TEST_F(PlanPrintJob, CancelledOrFailedJobsLeaveNoFile) {
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  // An older file of that name stays as it was.
  {
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  struct Case {
    const char* what;
    bool fail;
    int cancelAt;  // the render during which Cancel is pressed, or 0
    int renders;
    QString message;
  };
  const Case cases[] = {
      {"cancelled in the first section", false, 1, 1, QString()},
      {"cancelled on the third", false, 3, 3, QString()},
      {"a section fails", true, 0, 1,
       QStringLiteral("An error occurred while rendering the design for printing. Your video "
                      "card may not meet the minimum requirements for this feature.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked_.clear();
    TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
    plan.fail = c.fail;
    plan.onRender = [&](int n) {
      if (n == c.cancelAt) PressCancelOfProgress();
    };
    EXPECT_TRUE(plan.Print());
    EXPECT_TRUE(plan.WasAborted());
    EXPECT_EQ(static_cast<int>(plan.views.size()), c.renders);
    EXPECT_EQ(plan.SheetsPrinted(), 0);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(asked_.isEmpty());
    } else {
      EXPECT_EQ(asked_, QStringList{c.message});
    }
    EXPECT_EQ(Files(), QStringList{QStringLiteral("plan.pdf")});
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(printer_.outputFileName(), Path());
  }
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
}

TEST_F(PlanPrintJob, AFileThatCannotBeWrittenWholeKeepsTheOldOneAndSaysWhy) {
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  {
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  // The disk fills after the file's first kilobyte: the printer itself
  // reports no failure, but the file has no end.
  {
    FullDisk full(1024);
    TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
    EXPECT_TRUE(plan.Print());
    EXPECT_TRUE(plan.WasAborted());
  }
  EXPECT_EQ(asked_, QStringList{QStringLiteral("Error writing %1. The disk is full.").arg(Path())});
  EXPECT_EQ(Files(), QStringList{QStringLiteral("plan.pdf")}) << "no temporary file left";
  QFile old(Path());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));
  old.close();
  EXPECT_EQ(printer_.outputFileName(), Path());

  // With room again the same job replaces it (on a printer of its own, as
  // each print command makes one).
  asked_.clear();
  QPrinter again(QPrinter::HighResolution);
  again.setOutputFormat(QPrinter::PdfFormat);
  again.setResolution(printer_.resolution());
  again.setPageLayout(printer_.pageLayout());
  again.setOutputFileName(Path());
  TestPlan plan(&again, nullptr, View::kSlotTopDown);
  EXPECT_TRUE(plan.Print());
  EXPECT_FALSE(plan.WasAborted());
  EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
  ExpectValidPdf(1);
}

TEST_F(PlanPrintJob, AFileThatCannotBeBegunIsReportedBeforeAnyWork) {
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  const QString locked = folder_.path() + QStringLiteral("/locked");
  ASSERT_TRUE(QDir().mkpath(locked));
  struct Case {
    const char* what;
    QString path;
    const char* message;
    bool needsPermissions;  // the super-user writes into any folder
  };
  const Case cases[] = {
      {"a folder that is not there", folder_.path() + QStringLiteral("/none/plan.pdf"),
       "Error writing %1. Make sure the path and filename are correct.", false},
      {"a folder without write permission", locked + QStringLiteral("/plan.pdf"),
       "Error writing %1. You do not have permission to write there.", true},
  };
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPermissions && geteuid() == 0) continue;
    asked_.clear();
    printer_.setOutputFileName(c.path);
    TestPlan plan(&printer_, nullptr, View::kSlotTopDown);
    EXPECT_TRUE(plan.Print());
    EXPECT_TRUE(plan.WasAborted());
    EXPECT_TRUE(plan.views.empty()) << "nothing is rendered for a file that cannot be written";
    EXPECT_EQ(asked_, QStringList{QString::fromLatin1(c.message).arg(c.path)});
    EXPECT_EQ(printer_.outputFileName(), c.path);
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
  EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
}

TEST_F(PlanPrintJob, TheFileGetsTheUsersPermissions) {
  settings_.drawingSize = Point2(8.5f, 11.0f);
  settings_.printerOutput = 1;
  settings_.printQuality = 0;
  struct Case {
    const char* what;
    mode_t mask;
    int oldMode;  // the file replaced, or -1 for none
    int mode;
  };
  const Case cases[] = {
      {"a new file under the usual mask", 022, -1, 0644},
      {"a new file under a group mask", 027, -1, 0640},
      {"a replaced file keeps its permissions", 022, 0604, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Path());
    if (c.oldMode >= 0) {
      QFile old(Path());
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
      old.close();
      ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), static_cast<mode_t>(c.oldMode)), 0);
    }
    const mode_t previous = ::umask(c.mask);
    PrintPlan plan(&printer_, nullptr, View::kSlotTopDown);
    EXPECT_TRUE(plan.Print());
    ::umask(previous);
    EXPECT_FALSE(plan.WasAborted());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(c.mode));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("plan.pdf")});
  }
}

// A job needs a printer of the system or a PDF file with a name; without
// either the user is told so.
TEST(PrintTarget, NoPrinterAndNoFileIsSaid) {
  FakeApp app;
  QStringList shown;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
        shown << request.text;
        return platform::kIdOk;
      });
  struct Case {
    const char* what;
    QPrinter::OutputFormat format;
    QString file;
    QString printerName;
    bool can;
  };
  const Case cases[] = {
      {"a PDF file", QPrinter::PdfFormat, QStringLiteral("/tmp/plan.pdf"), QString(), true},
      {"PDF without a file", QPrinter::PdfFormat, QString(), QString(), false},
      {"a printer the system lacks", QPrinter::NativeFormat, QString(),
       QStringLiteral("no-such-printer-here"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(c.printerName);
    printer.setOutputFormat(c.format);
    printer.setOutputFileName(c.file);
    // Qt may turn a printer name it does not know into PDF output without
    // a file; either way the job has nowhere to go.
    EXPECT_EQ(PrintCommands::CanPrintOn(printer, nullptr), c.can);
    if (c.can) {
      EXPECT_TRUE(shown.isEmpty());
    } else {
      ASSERT_EQ(shown.size(), 1);
      EXPECT_TRUE(shown[0].startsWith(
          QStringLiteral("There is no printer to print on, and no file was chosen.")))
          << shown[0].toStdString();
    }
  }
  platform::SetMessageBoxHandler(previous);
}

}  // namespace
