#pragma once
// The application's default printer settings: the orientation that the
// page set-up of the printed plan and the settings' orientation option read
// and change, the Print Setup command and the default printer's paper sizes.
//
// The printing system is reached through PrinterDriver, so the rules here run
// the same with the system's printers and with a stand-in.

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class QPrinter;

// One paper of the default printer. Sizes in inches, portrait.
struct PaperSize {
  static constexpr int kMaxName = 64;
  QString name;  // at most kMaxName characters
  float width = 0;
  float height = 0;
};

// The default printer settings the application keeps.
struct PrinterSettings {
  static constexpr int kPortrait = 1;
  static constexpr int kLandscape = 2;
  QString printerName;
  int orientation = kPortrait;
};

// The printing system: the default printer, its driver and its dialog.
class PrinterDriver {
 public:
  virtual ~PrinterDriver() = default;
  // Fills the default printer's settings; false when no printer is installed.
  virtual bool LoadDefaults(PrinterSettings* settings) = 0;
  // Opens the named printer and lets its driver bring the settings up to
  // date (it may change them); false when the printer cannot be opened.
  virtual bool UpdateFromDriver(PrinterSettings* settings) = 0;
  // The printer's paper names and paper sizes (x, y in tenths of a
  // millimetre, portrait), one list each.
  virtual void QueryPapers(const QString& printerName, QStringList* names,
                           std::vector<std::pair<int, int>>* sizes) = 0;
  // Shows the print set-up dialog over the owner on the settings; the
  // dialog may change them.
  virtual void RunSetupDialog(PrinterSettings* settings, QWidget* owner) = 0;
  // The system's printer object behind the settings, for printing (null
  // when there is none).
  virtual QPrinter* Printer() { return nullptr; }
};

// The system's printing: through Qt's printing support where the program is
// built with it, otherwise a system without printers.
std::unique_ptr<PrinterDriver> MakeSystemPrinterDriver();

class PrinterDefaults {
 public:
  explicit PrinterDefaults(std::unique_ptr<PrinterDriver> driver);
  ~PrinterDefaults();

  // True when there are no printer defaults or they are in portrait.
  bool IsPrinterPortrait();
  // Portrait when the flag is 1, else landscape; the printer's driver then
  // updates the settings when the printer opens. Nothing without a printer.
  void SetPrinterOrientation(int portrait);
  // The Print Setup command: the dialog (only with a printer), then the
  // portrait flag as IsPrinterPortrait answers it goes to the program's
  // settings when they exist (Settings::SetPortrait, which stores it and
  // applies it again); without a printer that is portrait. Returns the flag.
  bool OnFilePrintSetup(QWidget* owner = nullptr);
  // Empties the list, then one entry per paper of the default printer
  // (nothing without a printer, or when names and sizes do not pair up).
  void GetPaperSizes(std::vector<PaperSize>* list);

  PrinterDriver* Driver() const { return driver_.get(); }

 private:
  // Loads the defaults on first use (and retries while there are none).
  bool GetPrinterDeviceDefaults();

  std::unique_ptr<PrinterDriver> driver_;
  PrinterSettings settings_;
  bool haveDefaults_ = false;
};

// Sets the printer to the application's printer defaults (its printer and
// page); nothing without an application.
void ApplyPrinterDefaults(QPrinter& printer);
