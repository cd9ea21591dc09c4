// Hortane Photo's print dialog and Print command: the design's print
// settings loaded into the dialog (values it cannot show brought into its
// ranges), the sheet fields kept within 1..10 when they are left, the
// one-sheet mode with its fields disabled, the sheet count and the preview's
// grid, the orientation and black and white that take effect at once (and
// what Cancel puts back), the printer's paper named within a tenth of an
// inch, Print Setup read back, what OK stores, and the command that prints
// the plan with those settings on the printer chosen after the dialog.

#include "app/photoprintdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "framefixture.h"
#include "app/printerdefaults.h"
#include "app/printlayout.h"
#include "app/settings.h"
#include "platform/messagebox.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "support/scopededition.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/statics.h"

namespace {

// A printer with a page of the given size in inches, 100 pixels to the
// inch, that turns when told; its papers are A4 and Letter. Print Setup
// hands the settings and the page to `setup`.
class PageDriver final : public PrinterDriver {
 public:
  PageDriver(const QSizeF& inches, int orientation) : orientation_(orientation) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(100);
    SetPage(inches);
  }
  bool LoadDefaults(PrinterSettings* settings) override {
    settings->printerName = QStringLiteral("Test Printer");
    settings->orientation = orientation_;
    Turn(orientation_);
    return true;
  }
  bool UpdateFromDriver(PrinterSettings* settings) override {
    Turn(settings->orientation);
    return true;
  }
  void QueryPapers(const QString&, QStringList* names,
                   std::vector<std::pair<int, int>>* sizes) override {
    *names = {QStringLiteral("A4"), QStringLiteral("Letter")};
    *sizes = {{2100, 2970}, {2159, 2794}};
  }
  void RunSetupDialog(PrinterSettings* settings, QWidget*) override {
    if (setup) setup(*settings, *this);
  }
  QPrinter* Printer() override { return &printer_; }

  // A page of exactly that size, never snapped to a standard paper.
  void SetPage(const QSizeF& inches) {
    printer_.setPageSize(
        QPageSize(inches, QPageSize::Inch, QStringLiteral("Test"), QPageSize::ExactMatch));
  }
  void Turn(int orientation) {
    printer_.setPageOrientation(orientation == PrinterSettings::kLandscape
                                    ? QPageLayout::Landscape
                                    : QPageLayout::Portrait);
  }

  std::function<void(PrinterSettings&, PageDriver&)> setup;

 private:
  QPrinter printer_;
  int orientation_;
};

// The dialog's tests: the program's services and settings, and a printer.
class PhotoPrintDlgTest : public testing::Test {
 protected:
  PhotoPrintDlgTest() {
    settings.drawingSize = Point2(16.0f, 12.0f);
    settings.printerOutput = 1;
    settings.printerOutputFitPages = QSize(1, 1);
  }

  PrinterDefaults& Printer(const QSizeF& page = QSizeF(8.5, 11.0),
                           int orientation = PrinterSettings::kPortrait) {
    auto made = std::make_unique<PageDriver>(page, orientation);
    driver = made.get();
    printer = std::make_unique<PrinterDefaults>(std::move(made));
    return *printer;
  }
  std::unique_ptr<PhotoPrintDlg> Open() {
    return std::make_unique<PhotoPrintDlg>(nullptr, printer ? printer.get() : &Printer());
  }

  // The field left as the keyboard or mouse leaves it.
  static void Leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  static QString Text(PhotoPrintDlg& dialog, int id) { return dialog.GetItemText(id); }
  static void Click(PhotoPrintDlg& dialog, int id) {
    auto* button = dialog.Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }

  FakeApp app;
  Settings settings;
  PageDriver* driver = nullptr;
  std::unique_ptr<PrinterDefaults> printer;
};

TEST_F(PhotoPrintDlgTest, OpensWithTheDesignsPrintSettingsInItsRanges) {
  struct Case {
    const char* name;
    int printerOutput;
    QSize pages;
    int quality;
    int mode;
    int across;
    int down;
    int shownQuality;
  };
  const Case cases[] = {
      {"one sheet", 1, {3, 2}, 0, PhotoPrintDlg::kOneSheet, 3, 2, 0},
      {"fitted", 2, {4, 5}, 1, PhotoPrintDlg::kFitToSheets, 4, 5, 1},
      {"the full edition's print scale", 0, {1, 1}, 2, PhotoPrintDlg::kFitToSheets, 1, 1, 2},
      {"a damaged design", 2, {0, 40}, 9, PhotoPrintDlg::kFitToSheets, 1, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.printerOutput = c.printerOutput;
    settings.printerOutputFitPages = c.pages;
    settings.printQuality = c.quality;
    settings.printBW = c.quality == 1;
    settings.printCropMarks = c.quality != 1;
    auto dialog = Open();
    EXPECT_EQ(dialog->GetOutputMode(), c.mode);
    EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kAcrossId), QString::number(c.across));
    EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kDownId), QString::number(c.down));
    EXPECT_EQ(dialog->Item<ComboBox>(PhotoPrintDlg::kQualityId)->currentIndex(), c.shownQuality);
    EXPECT_EQ(dialog->Item<Checkbox>(PhotoPrintDlg::kBlackWhiteId)->GetState(),
              c.quality == 1 ? Checkbox::kChecked : Checkbox::kUnchecked);
    EXPECT_EQ(dialog->Item<Checkbox>(PhotoPrintDlg::kCropMarksId)->GetState(),
              c.quality != 1 ? Checkbox::kChecked : Checkbox::kUnchecked);
  }
  EXPECT_EQ(Open()->GetHelpTopic(), 281);
}

TEST_F(PhotoPrintDlgTest, SheetFieldsAreKeptWithinOneToTenWhenLeft) {
  settings.printerOutput = 2;
  settings.printerOutputFitPages = QSize(4, 3);
  auto dialog = Open();
  auto* across = dialog->Item<QLineEdit>(PhotoPrintDlg::kAcrossId);
  auto* down = dialog->Item<QLineEdit>(PhotoPrintDlg::kDownId);
  ASSERT_TRUE(across && down);
  struct Case {
    const char* across;
    const char* down;
    int acrossValue;
    int downValue;
  };
  const Case cases[] = {
      {"0", "25", 1, 10},  // below and above the range
      {"10", "1", 10, 1},  // the limits themselves
      {"7", "", 7, 1},     // an empty field keeps its count
      {"3", "4", 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.across);
    across->setText(QString::fromLatin1(c.across));
    Leave(across);
    down->setText(QString::fromLatin1(c.down));
    Leave(down);
    EXPECT_EQ(across->text(), QString::number(c.acrossValue));
    EXPECT_EQ(down->text(), QString::number(c.downValue));
    EXPECT_EQ(dialog->GetSheetsAcross(), c.acrossValue);
    EXPECT_EQ(dialog->GetSheetsDown(), c.downValue);
    EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kSheetCountId),
              QString::number(c.acrossValue * c.downValue));
  }
}

TEST_F(PhotoPrintDlgTest, OneSheetModeDisablesTheFieldsAndPrintsOneSheet) {
  settings.printerOutput = 2;
  settings.printerOutputFitPages = QSize(3, 2);
  auto dialog = Open();
  PrintLayout* preview = dialog->GetLayoutPreview();
  ASSERT_NE(preview, nullptr);
  auto* across = dialog->Item<QLineEdit>(PhotoPrintDlg::kAcrossId);
  auto* down = dialog->Item<QLineEdit>(PhotoPrintDlg::kDownId);

  struct Step {
    int button;
    bool fieldsEnabled;
    int across;
    int down;
  };
  const Step steps[] = {
      {PhotoPrintDlg::kFitToId, true, 3, 2},
      {PhotoPrintDlg::kOneSheetId, false, 1, 1},
      {PhotoPrintDlg::kFitToId, true, 3, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    Click(*dialog, step.button);
    EXPECT_EQ(across->isEnabled(), step.fieldsEnabled);
    EXPECT_EQ(down->isEnabled(), step.fieldsEnabled);
    EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kSheetCountId),
              QString::number(step.across * step.down));
    // The preview fits the design's drawing to that grid on the printer's
    // page.
    EXPECT_TRUE(preview->IsFit());
    EXPECT_EQ(preview->GetDrawing().x, 16.0f);
    EXPECT_EQ(preview->GetDrawing().y, 12.0f);
    const SheetLayout sheets = preview->CountPages();
    EXPECT_EQ(sheets.across, step.across);
    EXPECT_EQ(sheets.down, step.down);
  }
  // The fitted counts are kept while one sheet is chosen.
  Click(*dialog, PhotoPrintDlg::kOneSheetId);
  dialog->accept();
  EXPECT_EQ(settings.printerOutput, 1);
  EXPECT_EQ(settings.printerOutputFitPages, QSize(3, 2));
}

TEST_F(PhotoPrintDlgTest, TheOrientationTurnsThePrinterAtOnceAndCancelTurnsItBack) {
  struct Case {
    const char* name;
    int printerAtOpening;
    int clicked;
    int portraitWhileOpen;
  };
  const Case cases[] = {
      {"portrait to landscape", PrinterSettings::kPortrait, PhotoPrintDlg::kLandscapeId, 0},
      {"landscape to portrait", PrinterSettings::kLandscape, PhotoPrintDlg::kPortraitId, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool portraitAtOpening = c.printerAtOpening == PrinterSettings::kPortrait;
    settings.portrait = portraitAtOpening ? 1 : 0;
    Printer(QSizeF(8.5, 11.0), c.printerAtOpening);
    auto dialog = Open();
    EXPECT_EQ(dialog->GetOrientation(), portraitAtOpening ? 0 : 1);
    EXPECT_EQ(dialog->ShowsPortraitIcon(), portraitAtOpening);

    Click(*dialog, c.clicked);
    EXPECT_EQ(settings.portrait, c.portraitWhileOpen);
    EXPECT_EQ(printer->IsPrinterPortrait(), c.portraitWhileOpen == 1);
    EXPECT_EQ(dialog->ShowsPortraitIcon(), c.portraitWhileOpen == 1);
    // The preview counts on the turned page.
    PrinterPage page;
    ASSERT_TRUE(DefaultPrinterPage(printer.get(), &page));
    EXPECT_EQ(page.physicalWidth > page.physicalHeight, c.portraitWhileOpen == 0);

    dialog->reject();
    EXPECT_EQ(settings.portrait, portraitAtOpening ? 1 : 0);
    EXPECT_EQ(printer->IsPrinterPortrait(), portraitAtOpening);
  }
}

TEST_F(PhotoPrintDlgTest, CancelKeepsBlackAndWhiteAndWritesNothingElse) {
  settings.printBW = false;
  settings.printCropMarks = true;
  settings.printQuality = 2;
  settings.printerOutput = 1;
  auto dialog = Open();
  Click(*dialog, PhotoPrintDlg::kBlackWhiteId);
  EXPECT_TRUE(settings.printBW) << "black and white takes effect at once";
  Click(*dialog, PhotoPrintDlg::kCropMarksId);
  Click(*dialog, PhotoPrintDlg::kFitToId);
  dialog->Item<QLineEdit>(PhotoPrintDlg::kAcrossId)->setText(QStringLiteral("4"));
  dialog->Item<ComboBox>(PhotoPrintDlg::kQualityId)->setCurrentIndex(0);
  dialog->reject();

  EXPECT_TRUE(settings.printBW);
  EXPECT_TRUE(settings.printCropMarks);
  EXPECT_EQ(settings.printQuality, 2);
  EXPECT_EQ(settings.printerOutput, 1);
  EXPECT_EQ(settings.printerOutputFitPages, QSize(1, 1));
}

TEST_F(PhotoPrintDlgTest, OkStoresEveryPrintSetting) {
  settings.printBW = true;
  settings.printCropMarks = true;
  settings.printQuality = 2;
  Printer(QSizeF(8.5, 11.0), PrinterSettings::kPortrait);
  auto dialog = Open();
  Click(*dialog, PhotoPrintDlg::kLandscapeId);
  Click(*dialog, PhotoPrintDlg::kBlackWhiteId);
  Click(*dialog, PhotoPrintDlg::kCropMarksId);
  Click(*dialog, PhotoPrintDlg::kFitToId);
  // Typed and not yet left: OK takes the counts, kept within the range.
  dialog->Item<QLineEdit>(PhotoPrintDlg::kAcrossId)->setText(QStringLiteral("2"));
  dialog->Item<QLineEdit>(PhotoPrintDlg::kDownId)->setText(QStringLiteral("12"));
  dialog->Item<ComboBox>(PhotoPrintDlg::kQualityId)->setCurrentIndex(1);
  dialog->accept();

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(settings.portrait, 0);
  EXPECT_FALSE(printer->IsPrinterPortrait());
  EXPECT_FALSE(settings.printBW);
  EXPECT_FALSE(settings.printCropMarks);
  EXPECT_EQ(settings.printerOutput, 2);
  EXPECT_EQ(settings.printerOutputFitPages, QSize(2, 10));
  EXPECT_EQ(settings.printQuality, 1);
}

TEST_F(PhotoPrintDlgTest, NamesThePrintersPaperWithinATenthOfAnInch) {
  struct Case {
    const char* name;
    QSizeF page;
    int orientation;
    const char* shown;
  };
  const Case cases[] = {
      {"close to Letter", {8.46, 11.02}, PrinterSettings::kPortrait, "Letter"},
      {"too narrow for Letter", {8.35, 11.0}, PrinterSettings::kPortrait, "paper size"},
      {"A4", {8.27, 11.69}, PrinterSettings::kPortrait, "A4"},
      {"Letter turned on its side", {8.5, 11.0}, PrinterSettings::kLandscape, "Letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer(c.page, c.orientation);
    auto dialog = Open();
    EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kPaperNameId), QString::fromUtf8(c.shown));
  }
  // Without a printer the name is empty.
  printer = std::make_unique<PrinterDefaults>(nullptr);
  auto dialog = Open();
  EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kPaperNameId), QString());
  EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kSheetCountId), QStringLiteral("1"));
}

TEST_F(PhotoPrintDlgTest, PrintSetupReadsThePrinterAndBlackAndWhiteBack) {
  Printer(QSizeF(8.35, 11.0), PrinterSettings::kPortrait);
  auto dialog = Open();
  ASSERT_EQ(Text(*dialog, PhotoPrintDlg::kPaperNameId), QStringLiteral("paper size"));
  // The user picks A4 lying on its side; black and white changed meanwhile.
  driver->setup = [this](PrinterSettings& chosen, PageDriver& page) {
    page.SetPage(QSizeF(8.27, 11.69));
    chosen.orientation = PrinterSettings::kLandscape;
    page.Turn(chosen.orientation);
    settings.printBW = true;
  };
  dialog->OnPrintSetup();
  EXPECT_EQ(dialog->GetOrientation(), 1);
  EXPECT_FALSE(dialog->ShowsPortraitIcon());
  EXPECT_EQ(settings.portrait, 0);
  EXPECT_TRUE(dialog->IsBlackAndWhite());
  EXPECT_EQ(dialog->Item<Checkbox>(PhotoPrintDlg::kBlackWhiteId)->GetState(), Checkbox::kChecked);
  EXPECT_EQ(Text(*dialog, PhotoPrintDlg::kPaperNameId), QStringLiteral("A4"));
  // Cancel goes back to the orientation the dialog opened with.
  dialog->reject();
  EXPECT_EQ(settings.portrait, 1);
  EXPECT_TRUE(printer->IsPrinterPortrait());
}

// ---------------------------------------------------------------------------
// The Print command

// Renders every section as a plain grey picture.
class GreyDevice final : public NullDevice {
 public:
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surface) override {
    NullDevice::RenderOffscreen(request, surface);
    ++renders;
    QImage picture(request.width, request.height, QImage::Format_RGB888);
    picture.fill(QColor(90, 90, 90));
    return picture;
  }
  int renders = 0;
};

int PdfPages(const QString& path) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
  if (!qpdf.waitForFinished(60000) || qpdf.exitCode() != 0) return -1;
  return QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed().toInt();
}

class PhotoPrintCommandTest : public FrameFixture {
 protected:
  PhotoPrintCommandTest() {
    Open();
    previousDevice_ = SetDevice(&device);
    previousChooser_ = PhotoPrint::SetPrinterChooser([this](QPrinter& chosen, QWidget* owner) {
      ++choices;
      EXPECT_EQ(owner, frame.get());
      if (!printTo) return false;
      chosen.setOutputFormat(QPrinter::PdfFormat);
      chosen.setOutputFileName(Path());
      chosen.setResolution(100);
      chosen.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
      return true;
    });
    NoteMessageBoxes(platform::kIdYes);
  }
  ~PhotoPrintCommandTest() override {
    PhotoPrint::SetPrinterChooser(previousChooser_);
    SetDevice(previousDevice_);
  }

  QString Path() const { return folder.path() + QStringLiteral("/photo.pdf"); }

  // Runs the command; the dialog it opens is handed to `answer`, which must
  // close it. The dialog's object name, empty when none opened.
  QString RunPrint(const std::function<void(PhotoPrintDlg&)>& answer) {
    QString opened;
    QTimer::singleShot(0, [&] {
      if (auto* dialog = dynamic_cast<PhotoPrintDlg*>(QApplication::activeModalWidget())) {
        opened = dialog->objectName();
        EXPECT_EQ(dialog->parentWidget(), frame.get());
        answer(*dialog);
      } else if (QWidget* other = QApplication::activeModalWidget()) {
        opened = other->objectName();
        other->close();
      }
    });
    frame->OnCommand(PhotoPrint::kCommand);
    QApplication::processEvents();
    return opened;
  }

  Settings settings;
  GreyDevice device;
  QTemporaryDir folder;
  int choices = 0;
  bool printTo = true;

 private:
  Device* previousDevice_ = nullptr;
  PrintCommands::PrinterChooser previousChooser_;
};

TEST_F(PhotoPrintCommandTest, PrintsThePlanOnTheChosenPrinterWithTheDialogsSettings) {
  ScopedEdition photo(Edition::Photo);
  ASSERT_TRUE(frame->IsCommandAvailable(PhotoPrint::kCommand));
  settings.printQuality = 2;
  settings.printerOutput = 1;

  // Cancelled in the dialog: no printer asked for, nothing stored.
  EXPECT_EQ(RunPrint([](PhotoPrintDlg& dialog) {
              dialog.Item<QAbstractButton>(PhotoPrintDlg::kFitToId)->click();
              dialog.reject();
            }),
            QStringLiteral("PhotoPrintDlg"));
  EXPECT_EQ(choices, 0);
  EXPECT_EQ(settings.printerOutput, 1);

  // Two sheets across at low quality, then the print dialog cancelled:
  // the settings are stored, nothing is printed.
  auto twoAcross = [](PhotoPrintDlg& dialog) {
    dialog.Item<QAbstractButton>(PhotoPrintDlg::kFitToId)->click();
    dialog.Item<QLineEdit>(PhotoPrintDlg::kAcrossId)->setText(QStringLiteral("2"));
    dialog.Item<QLineEdit>(PhotoPrintDlg::kDownId)->setText(QStringLiteral("1"));
    dialog.Item<ComboBox>(PhotoPrintDlg::kQualityId)->setCurrentIndex(0);
    dialog.accept();
  };
  printTo = false;
  EXPECT_EQ(RunPrint(twoAcross), QStringLiteral("PhotoPrintDlg"));
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(settings.printerOutput, 2);
  EXPECT_EQ(settings.printerOutputFitPages, QSize(2, 1));
  EXPECT_EQ(settings.printQuality, 0);
  EXPECT_EQ(device.renders, 0);
  EXPECT_FALSE(QFile::exists(Path()));

  // Printed: one page for each of the two sheets, rendered in sections of
  // the low quality (one section covers a sheet at 100 dots per inch).
  printTo = true;
  EXPECT_EQ(RunPrint(twoAcross), QStringLiteral("PhotoPrintDlg"));
  EXPECT_EQ(choices, 2);
  ASSERT_TRUE(QFile::exists(Path())) << "nothing printed";
  EXPECT_EQ(PdfPages(Path()), 2);
  EXPECT_EQ(device.renders, 2);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(PhotoPrintCommandTest, NeedsThePhotoEditionAndNoWalkthrough) {
  {
    // The full edition prints through its own commands; 1048 does nothing.
    EXPECT_FALSE(frame->IsCommandAvailable(PhotoPrint::kCommand));
    EXPECT_EQ(RunPrint([](PhotoPrintDlg& dialog) { dialog.reject(); }), QString());
  }
  ScopedEdition photo(Edition::Photo);
  scene->Flags().SetWalkthroughRunning(true);
  EXPECT_FALSE(frame->IsCommandAvailable(PhotoPrint::kCommand));
  EXPECT_EQ(RunPrint([](PhotoPrintDlg& dialog) { dialog.reject(); }), QString());
  scene->Flags().SetWalkthroughRunning(false);
  EXPECT_TRUE(frame->IsCommandAvailable(PhotoPrint::kCommand));
  EXPECT_EQ(choices, 0);
}

}  // namespace
