// Printing and exporting the top-down view in Hortane Pro, run whole: a
// small design (a patio drawn with the add tool and a pool from the pool
// wizard) is printed with "Print Top-Down" to a PDF printer the print
// dialog hands back, and the file holds one valid page of the chosen paper
// with the rendered sections on it; a print cancelled at the print dialog
// or during the job leaves no file; landscape A5 chosen in the dialog gives
// a landscape A5 page, and no printer and no file is said so; the layout
// preview shows in Page Setup, on the File menu before Print Top-Down.
// "Export Top-Down to File..." asks for the file, then "Export to File
// Settings" for the size and quality, and writes a PNG of that size showing
// the design; cancelling either question writes nothing. After each job the
// view is back on its own camera and the device draws for the screen again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include "programfixture.h"
#include "app/filedialogs.h"
#include "app/pagesetupdlg.h"
#include "app/printlayout.h"
#include "app/printcommands.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "objects/paving/patio.h"
#include "objects/water/pool.h"
#include "platform/messagebox.h"
#include "render/device.h"
#include "ui/combobox.h"
#include "ui/wizarddlg.h"

namespace {

constexpr int kCmdPatio = 1522;
constexpr int kCmdPoolWizard = 1913;
constexpr int kCmdPrintTopDown = PrintCommands::kPrintTopDown;      // 1045
constexpr int kCmdExportTopDown = PrintCommands::kExportTopDown;    // 1051
// The printer the test chooses: a quarter-inch margin all round at 150
// dots per inch, printed at low quality (sections of 2048 printer pixels),
// makes one section a sheet: a section of the ground takes seconds on
// software OpenGL.
constexpr int kPrinterDpi = 150;

// Everything in the folder, hidden files (a job's temporary file) too.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString Qpdf(const QStringList& arguments, int* exitCode) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), arguments);
  if (!qpdf.waitForFinished(60000)) {
    *exitCode = -1;
    return QString();
  }
  *exitCode = qpdf.exitCode();
  return QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

// The first page's media box in points, as the file states it.
QSizeF MediaBox(const QByteArray& pdf) {
  static const QRegularExpression box(QStringLiteral(
      "/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return QSizeF();
  return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                m.captured(4).toDouble() - m.captured(2).toDouble());
}

// The view and device as the screen has them between jobs.
void ExpectScreenState(int slot, int historyDepth) {
  View* view = GetView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetActiveSlot(), slot) << "the view's camera was not put back";
  EXPECT_EQ(view->GetHistoryDepth(), historyDepth);
  EXPECT_FALSE(GetDevice()->GetPictureOutput()) << "the device still draws for a picture";
}

// Presses Cancel of the job's progress as soon as it shows (before the
// job's first section).
class CancelProgressWhenShown : public QObject {
 public:
  CancelProgressWhenShown() { qApp->installEventFilter(this); }
  ~CancelProgressWhenShown() override { qApp->removeEventFilter(this); }
  bool pressed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (pressed || event->type() != QEvent::Show ||
        watched->objectName() != QLatin1String("ProgressDlg")) {
      return false;
    }
    auto* button = watched->findChild<QPushButton*>(QStringLiteral("Cancel"));
    if (button == nullptr) return false;
    pressed = true;
    QTimer::singleShot(0, button, &QPushButton::click);
    return false;
  }
};

// Answers the next "Export to File Settings": the resolution entry and the
// quality chosen, then OK (or Cancel).
struct SettingsAnswer {
  bool seen = false;
  float aspectShown = 0.0f;
  int width = 0;
  int height = 0;
};
void AnswerExportSettings(SettingsAnswer& answer, int entry, int quality, bool ok) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, &answer, entry, quality, ok] {
    auto* dialog = dynamic_cast<RenderToFileDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    answer.seen = true;
    if (!ok) {
      dialog->reject();
      return;
    }
    dialog->GetResolutionBox()->setCurrentIndex(entry);
    dialog->OnResolutionChosen(entry);
    dialog->GetQualityBox()->setCurrentIndex(quality);
    dialog->accept();
    answer.width = dialog->GetWidth();
    answer.height = dialog->GetHeight();
  });
  poll->start();
}

bool RunPoolWizard(AppWin& frame) {
  bool finished = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr) return;
    poll.stop();
    wizard->OnNext();
    wizard->OnNext();
    wizard->OnFinish();
    finished = true;
  });
  poll.start(50);
  const bool triggered = Trigger(frame, kCmdPoolWizard);
  poll.stop();
  return triggered && finished && Frames(2);
}

// A patio drawn in the middle of the view and a pool from the wizard.
void MakeSmallDesign(AppWin& frame) {
  ASSERT_TRUE(Trigger(frame, kCmdPatio)) << "no live patio tool";
  ClickSquareOutline(MiddleOfView());
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Patio>().size(), 1u) << "the clicks made no patio";
  ASSERT_TRUE(RunPoolWizard(frame)) << "the pool wizard did not run";
  ASSERT_EQ(SceneObjectsOf<Pool>().size(), 1u) << "the pool wizard added no pool";
}

// Print Top-Down into a PDF on Letter paper; a print dialog cancelled or a
// job cancelled part way leave no file.
void PrintTopDown(AppWin& frame, const QString& folder) {
  const int slot = GetView()->GetActiveSlot();
  const int depth = GetView()->GetHistoryDepth();
  GetSettings()->printerOutput = 1;  // the drawing on one sheet
  GetSettings()->printQuality = 0;
  const QString path = folder + QStringLiteral("/top-down.pdf");

  int chosen = 0;
  bool choose = true;
  struct ChooserScope {
    PrintCommands::PrinterChooser previous;
    ~ChooserScope() { PrintCommands::SetPrinterChooser(previous); }
  } scope{PrintCommands::SetPrinterChooser([&](QPrinter& printer, QWidget* owner) {
    ++chosen;
    EXPECT_EQ(owner, &frame);
    if (!choose) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(kPrinterDpi);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    return true;
  })};

  // Cancelled at the print dialog: nothing printed.
  choose = false;
  ASSERT_TRUE(Trigger(frame, kCmdPrintTopDown, kSlowFrameMs)) << "Print Top-Down is not there";
  EXPECT_EQ(chosen, 1) << "no print dialog";
  EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(u' ').toStdString();
  ExpectScreenState(slot, depth);

  // Printed: one Letter page of the rendered sections.
  choose = true;
  ASSERT_TRUE(Trigger(frame, kCmdPrintTopDown, kSlowFrameMs));
  EXPECT_EQ(chosen, 2);
  ASSERT_EQ(FilesIn(folder).join(u' '), QStringLiteral("top-down.pdf"))
      << "the print left no file, or a temporary one";
  int code = 0;
  const QString checked = Qpdf({QStringLiteral("--check"), path}, &code);
  EXPECT_EQ(code, 0) << "qpdf --check: " << checked.toStdString();
  const QString pages = Qpdf({QStringLiteral("--show-npages"), path}, &code);
  EXPECT_EQ(pages.trimmed(), QStringLiteral("1"));
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  const QSizeF box = MediaBox(bytes);
  EXPECT_NEAR(box.width(), 612.0, 0.5);
  EXPECT_NEAR(box.height(), 792.0, 0.5);
  // The page carries the rendered sections as pictures.
  EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "the page has no picture on it";
  ExpectScreenState(slot, depth);
  ASSERT_TRUE(QFile::remove(path));

  // Cancelled while the sections render: the job is dropped whole.
  {
    CancelProgressWhenShown cancel;
    ASSERT_TRUE(Trigger(frame, kCmdPrintTopDown, kSlowFrameMs));
    EXPECT_TRUE(cancel.pressed) << "the job showed no progress";
  }
  EXPECT_EQ(chosen, 3);
  EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(u' ').toStdString();
  ExpectScreenState(slot, depth);
}

// The layout preview is in Page Setup, on the File menu just before Print
// Top-Down: it shows over the dialog and Cancel closes it.
void PageSetupShowsTheLayoutPreview(AppWin& frame) {
  QAction* pageSetup = frame.FindAction(PageSetup::kCommand);
  QAction* print = frame.FindAction(kCmdPrintTopDown);
  ASSERT_NE(pageSetup, nullptr);
  ASSERT_NE(print, nullptr);
  ASSERT_NE(frame.menuBar(), nullptr);
  const QList<QAction*> menus = frame.menuBar()->actions();
  ASSERT_FALSE(menus.isEmpty());
  ASSERT_NE(menus.first()->menu(), nullptr);
  const QList<QAction*> file = menus.first()->menu()->actions();
  const qsizetype setupAt = file.indexOf(pageSetup);
  ASSERT_GE(setupAt, 0) << "Page Setup is not on the File menu";
  EXPECT_EQ(file.indexOf(print), setupAt + 1) << "Print Top-Down does not follow Page Setup";

  bool seen = false;
  bool previewShown = false;
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, &seen, &previewShown] {
    auto* dialog = dynamic_cast<PageSetup*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    seen = true;
    const auto* preview = dialog->findChild<PrintLayout*>();
    previewShown = preview != nullptr && preview->isVisible() && preview->width() > 0;
    dialog->reject();
  });
  poll->start();
  ASSERT_TRUE(Trigger(frame, PageSetup::kCommand, kSlowFrameMs));
  EXPECT_TRUE(seen) << "no Page Setup dialog";
  EXPECT_TRUE(previewShown) << "Page Setup shows no layout preview";
}

// The print dialog's choice decides the page: PDF output on landscape A5
// gives a landscape A5 page; a dialog left with no printer and no file
// prints nothing and says so.
void PrintTopDownChoices(AppWin& frame, const QString& folder, QStringList& messages) {
  const QString path = folder + QStringLiteral("/a5.pdf");
  bool file = true;
  struct ChooserScope {
    PrintCommands::PrinterChooser previous;
    ~ChooserScope() { PrintCommands::SetPrinterChooser(previous); }
  } scope{PrintCommands::SetPrinterChooser([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file ? path : QString());
    printer.setResolution(kPrinterDpi);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    return true;
  })};

  ASSERT_TRUE(Trigger(frame, kCmdPrintTopDown, kSlowFrameMs));
  ASSERT_EQ(FilesIn(folder).join(u' '), QStringLiteral("a5.pdf"));
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QSizeF box = MediaBox(pdf.readAll());
  EXPECT_NEAR(box.width(), 595.3, 0.5) << "A5 across";
  EXPECT_NEAR(box.height(), 419.5, 0.5);
  pdf.close();
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

  file = false;
  ASSERT_TRUE(Trigger(frame, kCmdPrintTopDown, kSlowFrameMs));
  EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(u' ').toStdString();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(
      QStringLiteral("There is no printer to print on, and no file was chosen.")))
      << messages[0].toStdString();
  messages.clear();
}

// Export Top-Down to File into a PNG of the size chosen; cancelling the
// file prompt or the settings writes nothing.
void ExportTopDown(AppWin& frame, const QString& folder) {
  const int slot = GetView()->GetActiveSlot();
  const int depth = GetView()->GetHistoryDepth();
  Settings* settings = GetSettings();
  // A landscape drawing: the picture takes its shape.
  settings->drawingSize = Point2(17.0f, 11.0f);
  const float aspect = 17.0f / 11.0f;
  const QString path = folder + QStringLiteral("/top-down.png");

  int prompts = 0;
  bool acceptPrompt = true;
  struct RunnerScope {
    FileDialogRunner previous;
    ~RunnerScope() { SetFileDialogRunner(previous); }
  } scope{SetFileDialogRunner([&](const FileDialogRequest& request) {
    ++prompts;
    EXPECT_TRUE(request.save);
    return FileDialogAnswer{acceptPrompt, acceptPrompt ? path : QString(), 1};
  })};

  // The file prompt cancelled: no settings asked, nothing written.
  acceptPrompt = false;
  ASSERT_TRUE(Trigger(frame, kCmdExportTopDown, kSlowFrameMs)) << "Export Top-Down to File... is not there";
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(FilesIn(folder).isEmpty());

  // The settings cancelled: nothing written.
  acceptPrompt = true;
  SettingsAnswer cancelled;
  AnswerExportSettings(cancelled, 0, 0, false);
  ASSERT_TRUE(Trigger(frame, kCmdExportTopDown, kSlowFrameMs));
  EXPECT_EQ(prompts, 2);
  EXPECT_TRUE(cancelled.seen) << "no settings dialog";
  EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(u' ').toStdString();

  // 512 on the long side at the lowest quality (the fewest sections).
  SettingsAnswer answer;
  AnswerExportSettings(answer, 0, 0, true);
  ASSERT_TRUE(Trigger(frame, kCmdExportTopDown, kSlowFrameMs));
  EXPECT_EQ(prompts, 3);
  ASSERT_TRUE(answer.seen) << "no settings dialog";
  const QSize expected = RenderToFileDlg::FitResolution(512, 512, aspect);
  EXPECT_EQ(QSize(answer.width, answer.height), expected);
  EXPECT_EQ(settings->renderToFileRes, expected) << "OK did not store the size";
  EXPECT_EQ(FilesIn(folder).join(u' '), QStringLiteral("top-down.png"))
      << "no picture, or a temporary file left";
  ASSERT_GT(QFileInfo(path).size(), 0);
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("png"));
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), expected);
  EXPECT_GT(picture.width(), picture.height());
  // The design is on it: the ground, the patio and the pool give it many
  // colours, where a failed render leaves one.
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4) {
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 16) << "the picture is blank";
  ExpectScreenState(slot, depth);
}

void Drive(App& app, const QString& designPath, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  // A small window keeps software OpenGL quick.
  frame.showNormal();
  frame.resize(640, 480);
  ASSERT_TRUE(Frames(3));
  MakeSmallDesign(frame);
  if (testing::Test::HasFatalFailure()) return;

  // Any message (a render error, a failed write) is a failure here, and
  // answered so that it cannot hold the test.
  QStringList messages;
  struct BoxScope {
    platform::MessageBoxHandler previous;
    ~BoxScope() { platform::SetMessageBoxHandler(previous); }
  } boxes{platform::SetMessageBoxHandler([&messages](const platform::MessageBoxRequest& request) {
    messages << request.text;
    return platform::kIdOk;
  })};

  const QString folder = QFileInfo(designPath).absolutePath() + QStringLiteral("/out");
  ASSERT_TRUE(QDir().mkpath(folder));
  PrintTopDown(frame, folder);
  if (testing::Test::HasFatalFailure()) return;
  PrintTopDownChoices(frame, folder, messages);
  if (testing::Test::HasFatalFailure()) return;
  PageSetupShowsTheLayoutPreview(frame);
  if (testing::Test::HasFatalFailure()) return;
  ExportTopDown(frame, folder);
  if (testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  done = true;
}

}  // namespace

TEST(PrintingInTheProgram, PrintTopDownToPdfAndExportTopDownToPng) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/printing.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
