/*
 * Maps the print and export command ids to a view slot and runs them. Run repeats the IsAvailable
 * test, then goes to PrintView or ExportView, which let the user choose a printer or a file before
 * any output starts. The printer chooser is shared state: while it is empty, the system dialog is
 * used. Cancelling at any point ends the command without output.
 */
#include "app/printcommands.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/printerdefaults.h"
#include "app/printplan.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "util/appservices.h"

namespace PrintCommands {
namespace printcommands_detail {

PrinterChooser& Chooser() {
  static PrinterChooser chooser;
  return chooser;
}

bool WalkthroughRunning() {
  const Scene* scene = GetScene();
  return scene && scene->IsWalkthroughRunning();
}

void PrintView(int slot, AppWin& frame) {
  QPrinter printer(QPrinter::HighResolution);
  // The defaults are applied before the chooser runs, so that the dialog opens on them and the
  // user's choices are not overwritten afterwards.
  ApplyPrinterDefaults(printer);
  const PrinterChooser& chooser = Chooser();
  const bool chosen = chooser ? chooser(printer, &frame) : RunPrintDialog(printer, &frame);
  // An accepted dialog can still leave nothing to print on, so the printer is tested before the
  // plan is made.
  if (!chosen || !CanPrintOn(printer, &frame)) return;
  PrintPlan plan(&printer, &frame, slot);
  plan.Print();
}

void ExportView(int slot, AppWin& frame) {
  const Settings* settings = GetSettings();
  View* view = GetView();
  if (!settings || !view) return;
  float aspect = settings->drawingSize.x / settings->drawingSize.y;
  // Catches a zero, negative or NaN ratio, and the infinity that a zero height gives; a 17 x 11
  // drawing passes with about 1.55.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  RenderToFileDlg dialog(&frame, aspect, QString());
  if (dialog.exec() != QDialog::Accepted) return;
  const QString path = dialog.GetFileName();
  if (path.isEmpty()) return;
  view->ExportToFile(path, slot);
}

}  // namespace printcommands_detail

bool Handles(int commandId) {
  switch (commandId) {
    case kPrintPlan:
    case kPrintTopDown:
    case kExportPlan:
    case kExportPlanToo:
    case kExportTopDown:
      return true;
    default:
      return false;
  }
}

bool IsAvailable(int commandId) {
  // The scene and view are tested first, so no command is offered before a design and its view
  // exist.
  if (!Handles(commandId) || GetScene() == nullptr || GetView() == nullptr) return false;
  // The plan export of 1049 is offered during the walkthrough too.
  if (commandId != kExportPlanToo && printcommands_detail::WalkthroughRunning()) return false;
  return true;
}

void Run(int commandId, AppWin& frame) {
  if (!IsAvailable(commandId)) return;
  switch (commandId) {
    case kPrintPlan: printcommands_detail::PrintView(View::kSlotPlan, frame); break;
    case kPrintTopDown: printcommands_detail::PrintView(View::kSlotTopDown, frame); break;
    case kExportPlan:
    case kExportPlanToo: printcommands_detail::ExportView(View::kSlotPlan, frame); break;
    case kExportTopDown: printcommands_detail::ExportView(View::kSlotTopDown, frame); break;
    default: break;
  }
}

bool RunPrintDialog(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  // setOptions replaces the whole set, so the options not named here, page range and selection
  // among them, are off.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

bool CanPrintOn(const QPrinter& printer, QWidget* owner) {
  // A PDF job without a file name falls through to the message; it is not looked up among the
  // system's printers.
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    if (!printer.outputFileName().isEmpty()) return true;
  } else if (!QPrinterInfo::printerInfo(printer.printerName()).isNull()) {
    return true;
  }
  AppLog("Printing: no printer and no file to print to");
  const QString text = QStringLiteral(
      "There is no printer to print on, and no file was chosen. To print to a PDF file, choose "
      "\"Print to File (PDF)\" in the print dialog and give the file a name.");
  const unsigned type = platform::kMbOk | platform::kMbIconWarning;
  if (App* app = App::Get()) {
    // With an application the message goes through its own message box; otherwise the platform's
    // box is asked directly.
    app->MessageBoxText(text, type, owner);
  } else {
    platform::MessageBoxRequest request;
    request.text = text;
    request.type = type;
    request.owner = owner;
    platform::ShowMessageBox(request);
  }
  return false;
}

PrinterChooser SetPrinterChooser(PrinterChooser chooser) {
  // The old chooser is moved out before the new one goes in, so the caller can pass it back later
  // to restore it.
  PrinterChooser previous = std::move(printcommands_detail::Chooser());
  printcommands_detail::Chooser() = std::move(chooser);
  return previous;
}

}  // namespace PrintCommands
