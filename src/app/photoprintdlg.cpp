/*
 * The dialog works on its own copies of the print settings. The constructor fills them from the
 * design's settings, the exchange moves them to and from the controls, and accept stores them.
 * Orientation and black and white don't wait for OK: a click writes them through to the settings,
 * and UpdateControls then has the preview count the sheets again. PhotoPrint::Run opens the dialog
 * first and sets up its printer only after OK, because the dialog changes the defaults which that
 * printer takes over.
 */
#include "app/photoprintdlg.h"

#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/printerdefaults.h"
#include "app/printlayout.h"
#include "app/printplan.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/editctrl.h"
#include "ui/fillbar.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"

namespace photoprintdlg_detail {

// A paper matches a page within this much on each side (inches).
constexpr double kPaperTolerance = 0.1;

// The dialog's size and its controls' rectangles, in dialog units.
constexpr int kDialogWidth = 337;
constexpr int kDialogHeight = 196;

struct Place {
  int x;
  int y;
  int width;
  int height;
};

// Scales x and width by the horizontal unit, y and height by the vertical one. BuildControls also
// calls it with the origin 0, 0 to get the size of the whole dialog.
QRect ToPixels(const Place& place) {
  const UiMetrics& metrics = GetUiMetrics();
  return QRect(metrics.DialogX(place.x), metrics.DialogY(place.y), metrics.DialogX(place.width),
               metrics.DialogY(place.height));
}

bool Near(double a, double b) { return std::fabs(a - b) < kPaperTolerance; }

// A sheet field: whole numbers only, told when it loses the focus.
class SheetEdit final : public Edit {
 protected:
  // Refuses signs, points and letters as they are typed. A number such as 0 or 99 still gets into
  // the field; the range is a matter for DoDataExchange.
  bool AcceptChar(QChar c) const override { return c.isDigit(); }
};

// The picture of the page's orientation: a sheet with a folded corner,
// upright or lying on its side.
class OrientationIcon final : public QWidget {
 public:
  explicit OrientationIcon(QWidget* parent) : QWidget(parent) {}

  void SetPortrait(bool portrait) {
    // UpdateControls sets the orientation on each pass, so an unchanged one returns here without a
    // repaint.
    if (portrait_ == portrait) return;
    portrait_ = portrait;
    update();
  }
  bool IsPortrait() const { return portrait_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const SkinPainter* skin = GetSkinPainter();
    const QRect client = rect();
    if (skin) {
      skin->FillBackground(painter, client);
    } else {
      painter.fillRect(client, palette().color(QPalette::Window));
    }
    // A sheet of 3 by 4 in the middle of the control.
    const int side = std::max(std::min(client.width(), client.height()) - 2, 4);
    // The lower limit of 4 keeps a drawable sheet in a tiny control. In a control of 32 by 32
    // pixels, side is 30, the short side 30 * 3 / 4 = 22 and the fold 30 / 4 = 7.
    const int longSide = side;
    const int shortSide = side * 3 / 4;
    const QSize sheet = portrait_ ? QSize(shortSide, longSide) : QSize(longSide, shortSide);
    const QRect page(client.center().x() - sheet.width() / 2,
                     client.center().y() - sheet.height() / 2, sheet.width(), sheet.height());
    const int fold = std::max(side / 4, 2);
    // The outline has five points: the top right corner is left out and cut off by a slanted edge.
    // The polyline below adds the two inner edges of the flap that is folded over there.
    const QPolygon outline({page.topLeft(), QPoint(page.right() - fold, page.top()),
                            QPoint(page.right(), page.top() + fold), page.bottomRight(),
                            page.bottomLeft()});
    const QColor paper = skin ? skin->Colour(SkinColour::kFieldBackground) : QColor(Qt::white);
    const QColor ink = skin ? skin->TextColour(true) : QColor(Qt::black);
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide whatever the painter's scale.
    painter.setPen(QPen(ink, 0));
    painter.setBrush(paper);
    painter.drawPolygon(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygon({QPoint(page.right() - fold, page.top()),
                                   QPoint(page.right() - fold, page.top() + fold),
                                   QPoint(page.right(), page.top() + fold)}));
  }

 private:
  bool portrait_ = true;
};

// The label is a child of parent, which deletes it. Callers keep the pointer only for labels whose
// text changes later.
QLabel* MakeStatic(QWidget* parent, const Place& place, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setFont(GetUiMetrics().font);
  label->setGeometry(ToPixels(place));
  return label;
}

// Holds the one chooser shared by Run and SetPrinterChooser. It is created empty at the first
// call, and Run takes an empty one to mean the system's print dialog.
PrintCommands::PrinterChooser& Chooser() {
  static PrintCommands::PrinterChooser chooser;
  return chooser;
}

}  // namespace photoprintdlg_detail

// ---------------------------------------------------------------------------
// The paper

QString PhotoPrintDlg::MatchPaper(const std::vector<PaperSize>& papers, const QSizeF& page) {
  using photoprintdlg_detail::Near;
  // Both sides must match in the same orientation, so a page of 11 by 8.5 finds a paper of 8.5 by
  // 11 through the second test. A4 (8.27 by 11.69) isn't taken for Letter, since the widths differ
  // by 0.23. The order of the list decides when several papers fit.
  const double width = page.width();
  const double height = page.height();
  for (const PaperSize& paper : papers) {
    if ((Near(paper.width, width) && Near(paper.height, height)) ||
        (Near(paper.width, height) && Near(paper.height, width))) {
      return paper.name;
    }
  }
  return QString();
}

// ---------------------------------------------------------------------------
// The dialog

PhotoPrintDlg::PhotoPrintDlg(QWidget* parent, PrinterDefaults* printer)
    : BaseDialog(parent, kHelpTopic), printer_(printer) {
  setObjectName(QStringLiteral("PhotoPrintDlg"));
  setWindowTitle(QStringLiteral("Print"));
  // Without an App either, printer_ stays null. The dialog still opens then, so each use of
  // printer_ has to allow for that.
  if (!printer_) {
    if (App* app = App::Get()) printer_ = &app->GetPrinterDefaults();
  }
  // Taken before any control can turn the page, because reject goes back to this value.
  initialPortrait_ = printer_ ? printer_->IsPrinterPortrait() : true;
  // orientation_ is the index of the radio button, 0 for portrait, while the printer and the
  // settings take 1 for portrait. Each crossing between the two needs this inversion.
  orientation_ = initialPortrait_ ? 0 : 1;

  // The design's print settings; values that the dialog cannot show (a
  // damaged design's) are brought into its ranges.
  if (const Settings* settings = GetSettings()) {
    // The settings count from 1 and the radio group from 0: a stored 1 is one sheet, and each
    // other value opens as the grid. accept maps back to 1 or 2.
    outputMode_ = settings->printerOutput == 1 ? kOneSheet : kFitToSheets;
    // A stored count of 0 becomes 1 and one of 25 becomes 10.
    across_ = std::clamp(settings->printerOutputFitPages.width(), kMinSheets, kMaxSheets);
    down_ = std::clamp(settings->printerOutputFitPages.height(), kMinSheets, kMaxSheets);
    blackWhite_ = settings->printBW;
    cropMarks_ = settings->printCropMarks;
    quality_ = std::clamp(settings->printQuality, 0, 2);
  }

  // The order matters: UpdatePaperName writes to a label that BuildControls creates, and
  // UpdateData needs the controls to be there before it can fill them.
  BuildControls();
  UpdatePaperName();
  UpdateData(false);
}

PhotoPrintDlg::~PhotoPrintDlg() = default;

// Each helper creates one kind of control at its place and registers it with SetItem, under the id
// by which DoDataExchange and UpdateControls refer to it. A control added here without SetItem
// would be unknown to them.
void PhotoPrintDlg::BuildControls() {
  using photoprintdlg_detail::Place;
  using photoprintdlg_detail::ToPixels;
  setFont(GetUiMetrics().font);
  setFixedSize(ToPixels({0, 0, photoprintdlg_detail::kDialogWidth,
                         photoprintdlg_detail::kDialogHeight})
                   .size());

  auto group = [this](int id, const Place& place, const QString& caption) {
    auto* box = new Groupbox;
    box->Create(this, ToPixels(place), id, caption);
    SetItem(id, box);
  };
  // startsGroup is true for the first button of each pair. The exchange names only that first
  // button, and the value is the position within the group, so the order of creation fixes what 0
  // and 1 mean.
  auto radio = [this](int id, const Place& place, const QString& text, bool startsGroup) {
    auto* button = new RadioButton;
    button->Create(this, ToPixels(place), id, text, startsGroup);
    SetItem(id, button);
    return button;
  };
  auto check = [this](int id, const Place& place, const QString& caption) {
    auto* box = new Checkbox;
    box->Create(this, ToPixels(place), id, caption);
    SetItem(id, box);
    return box;
  };
  auto sheetField = [this](int id, const Place& place) {
    auto* edit = new photoprintdlg_detail::SheetEdit;
    edit->Create(this, ToPixels(place), id, QString());
    // Only the loss of focus is acted on. Reacting to each keystroke would read a half-typed
    // number, such as the 1 on the way to 10.
    edit->SetNotifySink([this](int field, int code) {
      if (code == Edit::kKillFocus) OnSheetFieldLeft(field);
    });
    SetItem(id, edit);
  };
  auto button = [this](int id, const Place& place, const QString& caption) {
    auto* push = new Button;
    push->Create(this, ToPixels(place), id, caption);
    push->SetCommandSink([this](int clicked) { OnButton(clicked); });
    SetItem(id, push);
  };

  // Created in the order of the template, so that the radio groups and the
  // keyboard follow it.
  group(kOrientationGroupId, {7, 5, 97, 45}, QStringLiteral("Orientation"));
  RadioButton* portrait = radio(kPortraitId, {13, 18, 43, 10}, QStringLiteral("Portrait"), true);
  RadioButton* landscape =
      radio(kLandscapeId, {13, 33, 51, 10}, QStringLiteral("Landscape"), false);
  auto* icon = new photoprintdlg_detail::OrientationIcon(this);
  icon->setGeometry(ToPixels({72, 19, 20, 20}));
  orientationIcon_ = icon;
  SetItem(kOrientationIconId, icon);

  group(kOptionsGroupId, {111, 5, 163, 44}, QStringLiteral("Options"));
  Checkbox* blackWhite =
      check(kBlackWhiteId, {118, 18, 63, 10}, QStringLiteral("Black and white"));
  check(kCropMarksId, {118, 33, 64, 10}, QStringLiteral("Print crop marks"));

  group(kOutputGroupId, {7, 53, 267, 115}, QStringLiteral("Printer output"));
  RadioButton* oneSheet =
      radio(kOneSheetId, {13, 67, 73, 10}, QStringLiteral("Print to one sheet"), true);
  RadioButton* fitTo = radio(kFitToId, {13, 83, 32, 10}, QStringLiteral("Fit to: "), false);
  sheetField(kAcrossId, {47, 81, 20, 14});
  photoprintdlg_detail::MakeStatic(this, {71, 84, 9, 8}, QStringLiteral("by"));
  sheetField(kDownId, {83, 81, 20, 14});
  photoprintdlg_detail::MakeStatic(this, {108, 84, 26, 8}, QStringLiteral("sheet(s)"));
  photoprintdlg_detail::MakeStatic(this, {13, 104, 41, 8}, QStringLiteral("Print quality:"));
  auto* quality = new ComboBox;
  // The position in the list is the quality value itself: 0 low, 1 medium, 2 high. Reordering the
  // items would change the meaning of stored designs.
  quality->Create(this, ToPixels({58, 103, 79, 83}), kQualityId);
  quality->SetItems({QStringLiteral("Low (faster)"), QStringLiteral("Medium"),
                     QStringLiteral("High (slower)")},
                    -1);
  SetItem(kQualityId, quality);

  // The layout preview in the placeholder's rectangle.
  preview_ = new PrintLayout(this, printer_);
  preview_->setGeometry(ToPixels({145, 60, 127, 104}));
  SetItem(kPreviewId, preview_);

  photoprintdlg_detail::MakeStatic(this, {7, 170, 45, 8}, QStringLiteral("Printer paper:"));
  paperName_ =
      photoprintdlg_detail::MakeStatic(this, {56, 170, 213, 8}, QStringLiteral("paper size"));
  SetItem(kPaperNameId, paperName_);
  photoprintdlg_detail::MakeStatic(this, {7, 182, 69, 8}, QStringLiteral("Sheets to be printed:"));
  // The text is a placeholder until UpdateControls writes the counted number of sheets.
  sheetCount_ = photoprintdlg_detail::MakeStatic(this, {80, 182, 27, 8}, QStringLiteral("1"));
  SetItem(kSheetCountId, sheetCount_);

  button(kOkId, {280, 5, 50, 14}, QStringLiteral("OK"));
  button(kCancelId, {280, 26, 50, 14}, QStringLiteral("Cancel"));
  button(kHelpId, {280, 47, 50, 14}, QStringLiteral("Help"));
  button(kPrintSetupId, {280, 78, 50, 14}, QStringLiteral("Print Setup..."));

  for (RadioButton* turn : {portrait, landscape}) {
    turn->SetCommandSink([this](int) { OnOrientationClicked(); });
  }
  for (RadioButton* output : {oneSheet, fitTo}) {
    // Filling the controls can itself set off this sink. The test keeps such a call from reading
    // the controls back while the exchange is still writing them.
    output->SetCommandSink([this](int) {
      if (!IsExchanging()) UpdateData(true);
    });
  }
  blackWhite->SetCommandSink([this](int) { OnBlackWhiteClicked(); });
}

bool PhotoPrintDlg::ShowsPortraitIcon() const {
  // The member is a plain QWidget because the icon's class is known only in this source file. The
  // cast also turns a missing icon into false.
  const auto* icon = dynamic_cast<const photoprintdlg_detail::OrientationIcon*>(orientationIcon_);
  return icon && icon->IsPortrait();
}

void PhotoPrintDlg::OnButton(int id) {
  switch (id) {
    case kOkId: accept(); break;
    case kCancelId: reject(); break;
    case kHelpId: ShowHelp(); break;
    case kPrintSetupId: OnPrintSetup(); break;
    default: break;
  }
}

void PhotoPrintDlg::OnOrientationClicked() {
  // orientation_ has to come from the buttons first; otherwise the old orientation would be
  // applied again.
  UpdateData(true);
  // The printer turns now, so that the preview counts on the turned page.
  ApplyPortrait(orientation_ == 0 ? 1 : 0);
  UpdateControls();
}

void PhotoPrintDlg::OnBlackWhiteClicked() {
  UpdateData(true);
  // Stored at once and not only on OK, because OnPrintSetup reads black and white back from the
  // settings and would otherwise undo the click.
  if (Settings* settings = GetSettings()) settings->SetPrintBW(blackWhite_);
  UpdateControls();
}

void PhotoPrintDlg::OnSheetFieldLeft(int) {
  // The exchange keeps both counts within 1..10 and writes them back.
  if (IsExchanging()) return;
  UpdateData(true);
  UpdateData(false);
}

void PhotoPrintDlg::OnPrintSetup() {
  if (printer_) {
    printer_->OnFilePrintSetup(this);
    // The setup dialog can turn the page as well, so the printer's answer replaces the orientation
    // chosen here.
    orientation_ = printer_->IsPrinterPortrait() ? 0 : 1;
  }
  if (const Settings* settings = GetSettings()) blackWhite_ = settings->printBW;
  UpdateData(false);
  // Another printer may have another list of papers, so the name is looked up again.
  UpdatePaperName();
}

void PhotoPrintDlg::UpdatePaperName() {
  PrinterPage page;
  // The resolution is checked before it is used as a divisor. Without a usable page the name is
  // cleared, so that no outdated paper is shown.
  if (!printer_ || !DefaultPrinterPage(printer_, &page) || page.dpiX <= 0 || page.dpiY <= 0) {
    paperName_->clear();
    return;
  }
  std::vector<PaperSize> papers;
  printer_->GetPaperSizes(&papers);
  // Device pixels divided by dots per inch give inches: 5100 by 6600 at 600 dpi is 8.5 by 11. The
  // casts keep the fraction that an integer division would drop.
  const QSizeF inches(static_cast<double>(page.physicalWidth) / page.dpiX,
                      static_cast<double>(page.physicalHeight) / page.dpiY);
  const QString name = MatchPaper(papers, inches);
  // A page of no listed paper leaves the text as it was.
  if (!name.isEmpty()) paperName_->setText(name);
}

void PhotoPrintDlg::ApplyPortrait(int portrait) {
  if (Settings* settings = GetSettings()) settings->SetPortrait(portrait);
  // The settings reach the program's printer; a printer of our own is told
  // here.
  App* app = App::Get();
  if (printer_ && (!app || printer_ != &app->GetPrinterDefaults())) {
    printer_->SetPrinterOrientation(portrait);
  }
}

// One list serves both directions: dx.saving is set when the controls are read into the members,
// and clear when the members are shown.
void PhotoPrintDlg::DoDataExchange(DataExchange& dx) {
  ExchangeRadio(dx, kOneSheetId, outputMode_);
  ExchangeInt(dx, kAcrossId, across_, kMinSheets, kMaxSheets);
  ExchangeInt(dx, kDownId, down_, kMinSheets, kMaxSheets);
  ExchangeRadio(dx, kPortraitId, orientation_);
  ExchangeCheck(dx, kBlackWhiteId, blackWhite_);
  ExchangeCheck(dx, kCropMarksId, cropMarks_);
  ExchangeCombo(dx, kQualityId, quality_);
  // Values read from the controls are forced into their valid sets, since accept stores them as
  // they are. A quality of -1, for instance, becomes 0.
  if (dx.saving) {
    if (outputMode_ != kFitToSheets) outputMode_ = kOneSheet;
    if (orientation_ != 1) orientation_ = 0;
    quality_ = std::clamp(quality_, 0, 2);
  }
}

void PhotoPrintDlg::UpdateControls() {
  const bool fit = outputMode_ == kFitToSheets;
  EnableItem(kAcrossId, fit);
  EnableItem(kDownId, fit);

  // One sheet is laid out as a grid of 1 by 1. across_ and down_ keep their numbers meanwhile, so
  // going back to the grid brings them back.
  const int across = fit ? across_ : 1;
  const int down = fit ? down_ : 1;
  const Settings* settings = GetSettings();
  const Point2 drawing = settings ? settings->drawingSize : Point2(25.0f, 25.0f);
  // Always fitted to the sheets: the grid counted is the grid given.
  preview_->SetLayout(drawing, true, across, down);
  // Must follow SetLayout, as it counts the layout just given.
  SheetLayout sheets = preview_->CountPages();
  if (sheets.across <= 0 || sheets.down <= 0) {
    // Without a printer the preview counts nothing; the job is the grid.
    sheets.across = across;
    sheets.down = down;
  }
  // A grid of 3 across and 2 down shows 6.
  sheetCount_->setText(QString::number(sheets.across * sheets.down));

  if (auto* icon = dynamic_cast<photoprintdlg_detail::OrientationIcon*>(orientationIcon_)) {
    icon->SetPortrait(orientation_ == 0);
  }
}

void PhotoPrintDlg::accept() {
  // Comes first because the lines below store the members as this call leaves them; accept makes
  // no UpdateData call of its own.
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  ApplyPortrait(orientation_ == 0 ? 1 : 0);
  settings->SetPrintBW(blackWhite_);
  settings->printerOutput = outputMode_ == kFitToSheets ? 2 : 1;
  // The grid is stored even when one sheet is chosen, so the next opening shows the same numbers
  // again.
  settings->printerOutputFitPages = QSize(across_, down_);
  settings->printCropMarks = cropMarks_;
  settings->printQuality = quality_;
}

// A turn made in Print Setup is undone too, since the value goes back to the opening of the
// dialog. The choice of printer made there isn't reverted here.
void PhotoPrintDlg::reject() {
  // Black and white stays as it was set.
  ApplyPortrait(initialPortrait_ ? 1 : 0);
  BaseDialog::reject();
}

// ---------------------------------------------------------------------------
// The Print command

namespace PhotoPrint {

bool IsAvailable() {
  const Scene* scene = GetScene();
  return scene != nullptr && GetView() != nullptr && !scene->IsWalkthroughRunning();
}

void Run(AppWin& frame) {
  if (!IsAvailable()) return;
  {
    // The inner block destroys the dialog, together with its preview, before the print job is set
    // up.
    PhotoPrintDlg dialog(&frame);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // The printer as the dialog left it: its orientation and the printer
  // chosen with Print Setup.
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrinterDefaults(printer);
  const PrintCommands::PrinterChooser& chooser = photoprintdlg_detail::Chooser();
  const bool chosen =
      chooser ? chooser(printer, &frame) : PrintCommands::RunPrintDialog(printer, &frame);
  // CanPrintOn is asked only once a printer has been chosen. If either step says no, nothing is
  // printed, but the settings stored by the dialog remain.
  if (!chosen || !PrintCommands::CanPrintOn(printer, &frame)) return;
  // The plan gets a pointer to the local printer. Being declared after it, the plan is destroyed
  // first, so the pointer holds for its whole life.
  PrintPlan plan(&printer, &frame, View::kSlotPlan);
  plan.Print();
}

PrintCommands::PrinterChooser SetPrinterChooser(PrintCommands::PrinterChooser chooser) {
  // The old chooser is moved out and handed back, so a caller can restore it later. The moved-from
  // object is given its new value straight away.
  PrintCommands::PrinterChooser previous = std::move(photoprintdlg_detail::Chooser());
  photoprintdlg_detail::Chooser() = std::move(chooser);
  return previous;
}

}  // namespace PhotoPrint
