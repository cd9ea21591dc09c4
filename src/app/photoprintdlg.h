#pragma once
// "Print" in Hortane Photo: before the design over the photograph is printed,
// the paper's orientation, black-and-white printing, crop marks, whether the
// picture goes onto one sheet or is spread over a grid of sheets (1 to 10
// each way) and the print quality, with a preview of how the picture falls
// onto the sheets and the name of the printer's paper.
//
// The orientation and "Black and white" take effect at once (the preview is
// counted on the turned page); Cancel puts only the printer's orientation
// back. OK stores the other values in the design's print settings.
//
// PhotoPrint runs the whole Print command: this dialog, the system's print
// dialog, then the plan printed on the chosen printer.

#include <QSizeF>
#include <QString>
#include <vector>

#include "app/printcommands.h"
#include "ui/entrydlgs.h"

class AppWin;
class PrinterDefaults;
class PrintLayout;
class QLabel;
struct PaperSize;

class PhotoPrintDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4387;
  static constexpr int kHelpTopic = 281;
  static constexpr int kOrientationIconId = 4368;
  static constexpr int kOutputGroupId = 3190;
  static constexpr int kOptionsGroupId = 3183;
  static constexpr int kOrientationGroupId = 3184;
  static constexpr int kQualityId = 4369;
  static constexpr int kOneSheetId = 4360;
  static constexpr int kFitToId = 4361;
  static constexpr int kAcrossId = 4362;
  static constexpr int kDownId = 3085;
  static constexpr int kPortraitId = 4366;
  static constexpr int kLandscapeId = 4367;
  static constexpr int kBlackWhiteId = 3144;
  static constexpr int kCropMarksId = 3146;
  static constexpr int kSheetCountId = 3080;
  static constexpr int kPaperNameId = 3079;
  static constexpr int kOkId = 1;
  static constexpr int kCancelId = 2;
  static constexpr int kHelpId = 9;
  static constexpr int kPrintSetupId = 900;
  static constexpr int kPreviewId = 4365;
  static constexpr int kMinSheets = 1;
  static constexpr int kMaxSheets = 10;

  // The output modes of the radio group.
  static constexpr int kOneSheet = 0;
  static constexpr int kFitToSheets = 1;

  // The name of the first paper whose width and height each lie within a
  // tenth of an inch of the page's (inches; either way round, so that a
  // turned page still names its paper); empty when none does.
  static QString MatchPaper(const std::vector<PaperSize>& papers, const QSizeF& page);

  // The printer defaults default to the program's.
  explicit PhotoPrintDlg(QWidget* parent, PrinterDefaults* printer = nullptr);
  ~PhotoPrintDlg() override;

  // OK: the values read from the controls and stored in the settings.
  void accept() override;
  // Cancel: the printer's orientation as it was when the dialog opened.
  void reject() override;

  // "Print Setup...": the printer chosen anew, then the orientation and
  // black and white read back and the paper shown again.
  void OnPrintSetup();

  // The working values.
  int GetOutputMode() const { return outputMode_; }
  int GetSheetsAcross() const { return across_; }
  int GetSheetsDown() const { return down_; }
  // 0 portrait, 1 landscape.
  int GetOrientation() const { return orientation_; }
  bool IsBlackAndWhite() const { return blackWhite_; }
  bool HasCropMarks() const { return cropMarks_; }
  int GetQuality() const { return quality_; }
  // Whether the orientation picture shows an upright page.
  bool ShowsPortraitIcon() const;

  PrintLayout* GetLayoutPreview() const { return preview_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // The preview: the sheet fields, the grid, the sheet count and the
  // orientation picture follow the values.
  void UpdateControls() override;

 private:
  void BuildControls();
  void OnButton(int id);
  void OnOrientationClicked();
  void OnBlackWhiteClicked();
  void OnSheetFieldLeft(int id);
  void UpdatePaperName();
  // The orientation (1 portrait, else landscape) into the settings and onto
  // the printer.
  void ApplyPortrait(int portrait);

  PrinterDefaults* printer_ = nullptr;
  int outputMode_ = kOneSheet;
  int across_ = 1;
  int down_ = 1;
  int orientation_ = 0;
  bool initialPortrait_ = true;
  bool blackWhite_ = false;
  bool cropMarks_ = true;
  int quality_ = 2;

  PrintLayout* preview_ = nullptr;
  QLabel* paperName_ = nullptr;
  QLabel* sheetCount_ = nullptr;
  QWidget* orientationIcon_ = nullptr;
};

namespace PhotoPrint {

constexpr int kCommand = 1048;

// A view and a design, and no walkthrough running.
bool IsAvailable();
// The Print command: PhotoPrintDlg over the frame; on OK the system's print
// dialog on the program's printer; on OK there too, the plan printed on the
// chosen printer with the settings the dialog stored.
void Run(AppWin& frame);

// Lets the user choose the printer after the dialog; false when cancelled.
// The default is the system's print dialog; tests answer it with a printer
// of their own (an empty chooser restores the dialog).
PrintCommands::PrinterChooser SetPrinterChooser(PrintCommands::PrinterChooser chooser);

}  // namespace PhotoPrint
