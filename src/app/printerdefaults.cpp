/*
 * Keeps one set of default printer settings and reaches the printing system through a
 * PrinterDriver. PrinterDefaults loads the settings on first need, and its public operations on
 * them go through that load, so callers need no set-up call. The Qt driver holds a QPrinter that
 * carries the same orientation; changes go to it and the result is read back into the settings.
 * ApplyPrinterDefaults copies that printer's name and page layout to the printer of a job.
 */
#include "app/printerdefaults.h"

#include "app/app.h"
#include "app/settings.h"

#ifdef QT_PRINTSUPPORT_LIB
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#endif

namespace {

// Tenths of a millimetre to inches.
float TenthsOfMillimetreToInches(int tenths) {
  // Ten thousand tenths of a millimetre make a metre, and a metre is 39.37 inches: 2100 (A4 width)
  // gives 0.21 m, or about 8.27 inches.
  return static_cast<float>(tenths) / 10000.0f * 39.3700787f;
}

// A system without printers: the program is built without printing support.
class NoPrinterDriver : public PrinterDriver {
 public:
  bool LoadDefaults(PrinterSettings*) override { return false; }
  bool UpdateFromDriver(PrinterSettings*) override { return false; }
  // The lists stay as they were passed, which GetPaperSizes takes as no papers.
  void QueryPapers(const QString&, QStringList*, std::vector<std::pair<int, int>>*) override {}
  void RunSetupDialog(PrinterSettings*, QWidget*) override {}
};

#ifdef QT_PRINTSUPPORT_LIB

int OrientationOf(const QPrinter& printer) {
  return printer.pageLayout().orientation() == QPageLayout::Landscape
             ? PrinterSettings::kLandscape
             : PrinterSettings::kPortrait;
}

// The system's printers through Qt's printing support (CUPS). The printer
// object holds the application's default settings.
class QtPrinterDriver : public PrinterDriver {
 public:
  bool LoadDefaults(PrinterSettings* settings) override {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      // Printers but none marked default: the first one serves.
      const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
      if (printers.isEmpty()) return false;
      info = printers.first();
    }
    // Until this runs, Printer() returns null and the other calls that need the printer object do
    // nothing.
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    settings->printerName = info.printerName();
    settings->orientation = OrientationOf(*printer_);
    return true;
  }

  bool UpdateFromDriver(PrinterSettings* settings) override {
    if (!printer_) return false;
    // The printer object carries the settings whether or not the printer
    // can be reached.
    printer_->setPageOrientation(settings->orientation == PrinterSettings::kLandscape
                                     ? QPageLayout::Landscape
                                     : QPageLayout::Portrait);
    // The orientation is already on the printer object at this point, so pages laid out from it
    // follow the change even when the printer is gone and false is returned.
    if (QPrinterInfo::printerInfo(settings->printerName).isNull()) return false;
    if (printer_->printerName() != settings->printerName)
      printer_->setPrinterName(settings->printerName);
    // Read back rather than assumed, since selecting a printer by name may change the page layout.
    settings->orientation = OrientationOf(*printer_);
    return true;
  }

  void QueryPapers(const QString& printerName, QStringList* names,
                   std::vector<std::pair<int, int>>* sizes) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) return;
    for (const QPageSize& page : info.supportedPageSizes()) {
      const QSizeF mm = page.size(QPageSize::Millimeter);
      names->append(page.name());
      // Both lists grow together, so an index names the same paper in each.
      sizes->emplace_back(qRound(mm.width() * 10), qRound(mm.height() * 10));
    }
  }

  void RunSetupDialog(PrinterSettings* settings, QWidget* owner) override {
    if (!printer_) return;
    // The dialog works on the printer object itself, so the settings are copied from it
    // afterwards, whatever way the dialog was closed.
    QPageSetupDialog dialog(printer_.get(), owner);
    dialog.exec();
    settings->printerName = printer_->printerName();
    settings->orientation = OrientationOf(*printer_);
  }

  // The driver keeps ownership; the pointer is valid until the driver goes or LoadDefaults makes a
  // new printer.
  QPrinter* Printer() override { return printer_.get(); }

 private:
  std::unique_ptr<QPrinter> printer_;
};

#endif

}  // namespace

std::unique_ptr<PrinterDriver> MakeSystemPrinterDriver() {
#ifdef QT_PRINTSUPPORT_LIB
  return std::make_unique<QtPrinterDriver>();
#else
  return std::make_unique<NoPrinterDriver>();
#endif
}

// A null driver is replaced by the one without printers, so driver_ can be used without a test.
PrinterDefaults::PrinterDefaults(std::unique_ptr<PrinterDriver> driver)
    : driver_(driver ? std::move(driver) : std::make_unique<NoPrinterDriver>()) {}

PrinterDefaults::~PrinterDefaults() = default;

bool PrinterDefaults::GetPrinterDeviceDefaults() {
  if (!haveDefaults_) {
    // Loaded into a local first, so that a failed attempt leaves settings_ untouched and the next
    // call tries again.
    PrinterSettings loaded;
    if (driver_->LoadDefaults(&loaded)) {
      settings_ = loaded;
      haveDefaults_ = true;
    }
  }
  return haveDefaults_;
}

bool PrinterDefaults::IsPrinterPortrait() {
  if (!GetPrinterDeviceDefaults()) return true;
  return settings_.orientation == PrinterSettings::kPortrait;
}

void PrinterDefaults::SetPrinterOrientation(int portrait) {
  if (!GetPrinterDeviceDefaults()) return;
  // Only 1 means portrait; 0 and every other value give landscape.
  settings_.orientation = portrait == 1 ? PrinterSettings::kPortrait : PrinterSettings::kLandscape;
  // A printer that cannot be opened keeps the new orientation without the
  // driver's update.
  PrinterSettings updated = settings_;
  // The driver works on a copy, so whatever it changed before failing is dropped and the requested
  // orientation stays.
  if (driver_->UpdateFromDriver(&updated)) settings_ = updated;
}

bool PrinterDefaults::OnFilePrintSetup(QWidget* owner) {
  if (GetPrinterDeviceDefaults()) driver_->RunSetupDialog(&settings_, owner);
  // Asked after the dialog, so the flag holds the user's new choice.
  const bool portrait = IsPrinterPortrait();
  if (Settings* settings = GetSettings()) settings->SetPortrait(portrait ? 1 : 0);
  return portrait;
}

void PrinterDefaults::GetPaperSizes(std::vector<PaperSize>* list) {
  list->clear();
  if (!GetPrinterDeviceDefaults()) return;
  QStringList names;
  std::vector<std::pair<int, int>> sizes;
  driver_->QueryPapers(settings_.printerName, &names, &sizes);
  // Names and sizes are matched by index, so lists of different length cannot be paired and give
  // no papers at all.
  if (names.isEmpty() || static_cast<size_t>(names.size()) != sizes.size()) return;
  list->reserve(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    PaperSize paper;
    paper.name = names[static_cast<qsizetype>(i)].left(PaperSize::kMaxName);
    paper.width = TenthsOfMillimetreToInches(sizes[i].first);
    paper.height = TenthsOfMillimetreToInches(sizes[i].second);
    list->push_back(paper);
  }
}

void ApplyPrinterDefaults(QPrinter& printer) {
  App* app = App::Get();
  if (!app) return;
  PrinterDefaults& defaults = app->GetPrinterDefaults();
  defaults.IsPrinterPortrait();  // loads them
  QPrinter* source = defaults.Driver() ? defaults.Driver()->Printer() : nullptr;
  if (!source) return;
  // The name is set before the layout, so that the layout is applied to the printer already
  // selected and is the last word on the page.
  if (!source->printerName().isEmpty()) printer.setPrinterName(source->printerName());
  printer.setPageLayout(source->pageLayout());
}
