#pragma once
// The print commands of the main window: which command ids they own, whether
// each is available now, and running one. 1043 prints the plan view and
// 1045 the top-down view through the system's print dialog; 1044 and 1049
// export the plan view and 1051 the top-down view to a picture or PDF file
// through the render-to-file dialog.

#include <functional>

class AppWin;
class QPrinter;
class QWidget;

namespace PrintCommands {

constexpr int kPrintPlan = 1043;
constexpr int kPrintTopDown = 1045;
constexpr int kExportPlan = 1044;
constexpr int kExportPlanToo = 1049;
constexpr int kExportTopDown = 1051;

bool Handles(int commandId);
bool IsAvailable(int commandId);
void Run(int commandId, AppWin& frame);

// Lets the user choose the printer (set up from the program's printer
// defaults) over the owner; false when cancelled. The default is the
// system's print dialog; tests answer it with a printer of their own
// choosing (an empty chooser restores the dialog).
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
PrinterChooser SetPrinterChooser(PrinterChooser chooser);

// The system's print dialog over the owner: no page numbers, no selection;
// besides the system's printers it offers printing to a PDF file, at the
// paper size and orientation chosen in it. False when cancelled.
bool RunPrintDialog(QPrinter& printer, QWidget* owner);

// Whether the chosen printer can take a job: a printer of the system, or a
// PDF file with a name. Without either the user is told so over the owner.
bool CanPrintOn(const QPrinter& printer, QWidget* owner);

}  // namespace PrintCommands
