/*
 * Ties a print scale, a drawing size and a lot size together in one dialog and stores them with
 * the other print settings. Choosing a scale or a lot recomputes the drawing; choosing a drawing
 * recomputes the lot. The working sizes are held as portrait sheets and swapped on the way in, for
 * display and on the way out when the settings are not portrait. A chosen row goes through its
 * On...Chosen method, which takes a preset or asks for custom values, lets the matching Match...
 * method refresh the list, and has UpdateControls redraw the preview. Nearly everything tolerates
 * missing settings, printer or terrain.
 */
#include "app/pagesetupdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#ifdef QT_PRINTSUPPORT_LIB
#include <QPageLayout>
#include <QPrinter>
#endif

#include "app/app.h"
#include "app/printerdefaults.h"
#include "app/printlayout.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/plan/compass.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "ui/combobox.h"
#include "util/units.h"

namespace pagesetupdlg_detail {

// Used for scales, lots and change tests. From 128 upwards neighbouring floats lie further apart
// than this, so for lots, which run to thousands of inches, it amounts to asking for equal floats.
constexpr float kValueTolerance = 0.00001f;
// Looser than the value tolerance because sheets are recognised by size: a page given as 8.3 x
// 11.7 still counts as A4, which the table holds as about 8.268 x 11.693.
constexpr float kSheetTolerance = 0.1f;
// Lengths are kept in inches throughout; these two factors turn millimetres and centimetres into
// inches.
constexpr float kMillimetre = 1.0f / 25.4f;
constexpr float kCentimetre = 1.0f / 2.54f;
constexpr int kCustomScaleText = 7045;  // "Custom Scale..."
constexpr int kCustomSizeText = 7046;   // "Custom Size..."

// Its own inverse, so the same call turns a portrait sheet to landscape and back.
Point2 Swapped(const Point2& p) { return Point2(p.y, p.x); }

// The drawing that covers the lot at the scale. A scale that cannot divide
// (a damaged design's) counts as 120:1, as it does for the extent.
Point2 DrawingFromLot(const Point2& lot, float paper, float world) {
  // World units per inch of paper become a shrink factor: at 1" = 10' it is 1/120, so a lot of
  // 3000 x 3000 inches needs a drawing of 25 x 25.
  float factor = paper / world;
  // The comparisons are written negated so that NaN fails them too. The finite test catches a
  // quotient that overflows because the world value is tiny. A zero world has already been divided
  // by here, but that result is thrown away.
  if (!(paper > 0.0f) || !(world > 0.0f) || !std::isfinite(factor)) factor = 1.0f / 120.0f;
  return lot.Scaled(factor);
}

// A gap equal to the tolerance counts as a difference, which makes this the exact complement of
// the strict test in MatchPreset.
bool Differs(float a, float b) { return std::fabs(a - b) >= kValueTolerance; }

QString PaperLength(float inches) { return FormatValue(ValueKind::SmallLength, inches, 3); }

// Both values go into one arg call, which fills the two places in a single pass, so text from the
// first value cannot be taken for a place marker.
QString SizeText(float a, float b, ValueKind kind, int decimals) {
  return QStringLiteral("%1 x %2").arg(FormatValue(kind, a, decimals),
                                       FormatValue(kind, b, decimals));
}

// Shared by every PageSetup. Null stands for the built-in modal dialogs, which AskCustom then
// picks.
PageSetup::CustomAsker gAsker = nullptr;

// Runs the custom dialog of the kind; the values are read from its two
// fields after OK has corrected them.
bool RunCustomDialog(QWidget* parent, int kind, float& a, float& b) {
  switch (kind) {
    case PageSetup::kCustomScale: {
      // The arguments are crossed on purpose: a is the paper value and b the world value, while
      // this constructor takes world first. The two other dialogs take their values in the order
      // a, b.
      CustomPrintScaleDlg dialog(parent, b, a);
      if (dialog.exec() != QDialog::Accepted) return false;
      a = dialog.GetPaper();
      b = dialog.GetWorld();
      return true;
    }
    case PageSetup::kCustomDrawing: {
      CustomDrawingSizeDlg dialog(parent, a, b);
      if (dialog.exec() != QDialog::Accepted) return false;
      a = dialog.GetWidth();
      b = dialog.GetHeight();
      return true;
    }
    case PageSetup::kCustomLot: {
      CustomLotSizeDlg dialog(parent, a, b);
      if (dialog.exec() != QDialog::Accepted) return false;
      a = dialog.GetWidth();
      b = dialog.GetDepth();
      return true;
    }
    // An unknown kind reads as a cancelled dialog, so the caller keeps its values.
    default:
      return false;
  }
}

// Works on copies, so a and b change only when the asker says yes and both results are usable.
// Callers may therefore ignore the return value and compare the values instead.
bool AskCustom(QWidget* parent, int kind, float& a, float& b) {
  float x = a;
  float y = b;
  if (!(gAsker ? gAsker : &RunCustomDialog)(parent, kind, x, y)) return false;
  // A result that cannot size anything is not taken.
  if (!std::isfinite(x) || !std::isfinite(y) || x <= 0.0f || y <= 0.0f) return false;
  a = x;
  b = y;
  return true;
}

// Each row holds the two lengths of the scale in inches, not their ratio. The row order is also
// the order in the list box, since a chosen index is looked up directly in this table.
std::vector<PageSetupPreset> MakeScales(bool metric) {
  if (metric) {
    std::vector<PageSetupPreset> rows;
    for (int metres : {2, 4, 6, 8, 10}) {
      // For "1 cm = 2 m" the pair is about 0.394 and 200 / 2.54 = 78.74 inches, a ratio of 1:200.
      rows.push_back({QStringLiteral("1 cm = %1 m").arg(metres), kCentimetre,
                      static_cast<float>(metres * 100) / 2.54f});
    }
    return rows;
  }
  // World values are feet times 12. 1/4" = 10' (0.25 to 120) and 1" = 40' (1 to 480) are both
  // 1:480, yet stay separate rows because matching compares the two lengths, not the quotient.
  return {{QStringLiteral("1/8\" = 1'"), 0.125f, 12.0f},
          {QStringLiteral("1/4\" = 1'"), 0.25f, 12.0f},
          {QStringLiteral("1/8\" = 10'"), 0.125f, 120.0f},
          {QStringLiteral("1/4\" = 10'"), 0.25f, 120.0f},
          {QStringLiteral("1/2\" = 10'"), 0.5f, 120.0f},
          {QStringLiteral("1\" = 10'"), 1.0f, 120.0f},
          {QStringLiteral("1\" = 20'"), 1.0f, 240.0f},
          {QStringLiteral("1\" = 30'"), 1.0f, 360.0f},
          {QStringLiteral("1\" = 40'"), 1.0f, 480.0f},
          {QStringLiteral("1\" = 50'"), 1.0f, 600.0f}};
}

// The offered lots are square, so one number fills both values, and one arg call fills both %1
// places in the text. 30 m gives 3000 / 2.54 = 1181.1 inches; 100' gives 1200.
std::vector<PageSetupPreset> MakeLots(bool metric) {
  std::vector<PageSetupPreset> rows;
  if (metric) {
    for (int metres : {30, 50, 75, 100, 150, 200}) {
      const float inches = static_cast<float>(metres * 100) / 2.54f;
      rows.push_back({QStringLiteral("%1 x %1 m").arg(metres), inches, inches});
    }
  } else {
    for (int feet : {100, 200, 300, 400, 500}) {
      const float inches = static_cast<float>(feet * 12);
      rows.push_back({QStringLiteral("%1' x %1'").arg(feet), inches, inches});
    }
  }
  return rows;
}

// Rows are portrait, width first, as the dialog's working drawing is. Letter and ANSI A have the
// same size, as have Ledger and ANSI B; a lookup by size finds the earlier row, so the order here
// decides which name is shown.
std::vector<PageSetupPreset> MakeDrawingSizes() {
  struct Row {
    const char* text;
    float width;
    float height;
    bool millimetres;
  };
  static const Row rows[] = {
      {"Letter (8.5 x 11 in.)", 8.5f, 11.0f, false},
      {"Legal (8.5 x 14 in.)", 8.5f, 14.0f, false},
      {"Ledger (11 x 17 in.)", 11.0f, 17.0f, false},
      {"A0 (33.1 x 46.8 in.) (841 x 1189 mm)", 841.0f, 1189.0f, true},
      {"A1 (23.4 x 33.1 in.) (594 x 841 mm)", 594.0f, 841.0f, true},
      {"A2 (16.5 x 23.4 in.) (420 x 594 mm)", 420.0f, 594.0f, true},
      {"A3 (11.7 x 16.5 in.) (297 x 420 mm)", 297.0f, 420.0f, true},
      {"A4 (8.3 x 11.7 in.) (210 x 297 mm)", 210.0f, 297.0f, true},
      {"A5 (5.8 x 8.3 in.) (148 x 210 mm)", 148.0f, 210.0f, true},
      {"B4 (9.8 x 13.9 in.) (250 x 353 mm)", 250.0f, 353.0f, true},
      {"B5 (6.9 x 9.8 in.) (176 x 250 mm)", 176.0f, 250.0f, true},
      {"Arch A (9 x 12 in.) (229 x 305 mm)", 9.0f, 12.0f, false},
      {"Arch B (12 x 18 in.) (305 x 457 mm)", 12.0f, 18.0f, false},
      {"Arch C (18 x 24 in.) (457 x 610 mm)", 18.0f, 24.0f, false},
      {"Arch D (24 x 36 in.) (600 x 914 mm)", 24.0f, 36.0f, false},
      {"Arch E (36 x 48 in.) (914 x 1219 mm)", 36.0f, 48.0f, false},
      {"Arch E1 (30 x 42 in.) (762 x 1067 mm)", 30.0f, 42.0f, false},
      {"Arch E2 (26 x 38 in.) (660 x 965 mm)", 26.0f, 38.0f, false},
      {"Arch E3 (27 x 39 in.) (686 x 991 mm)", 27.0f, 39.0f, false},
      {"ANSI A (8.5 x 11 in.) (216 x 279 mm)", 8.5f, 11.0f, false},
      {"ANSI B (11 x 17 in.) (279 x 432 mm)", 11.0f, 17.0f, false},
      {"ANSI C (17 x 22 in.) (432 x 559 mm)", 17.0f, 22.0f, false},
      {"ANSI D (22 x 34 in.) (559 x 864 mm)", 22.0f, 34.0f, false},
      {"ANSI E (34 x 44 in.) (864 x 1118 mm)", 34.0f, 44.0f, false},
      {"Small poster (16 x 24 in.)", 16.0f, 24.0f, false},
      {"Medium poster (22 x 28 in.)", 22.0f, 28.0f, false},
      {"Large poster (36 x 54 in.)", 36.0f, 54.0f, false},
  };
  std::vector<PageSetupPreset> out;
  for (const Row& row : rows) {
    // The metric sheets are listed in their exact millimetres and converted here: A4 becomes 210 /
    // 25.4 = 8.268 by 297 / 25.4 = 11.693 inches. The inch figures in the text are rounded and
    // serve for display alone.
    const float unit = row.millimetres ? kMillimetre : 1.0f;
    out.push_back({QString::fromLatin1(row.text), row.width * unit, row.height * unit});
  }
  return out;
}

// The default printer's physical page in inches; false without a printer.
bool PhysicalPage(PrinterDefaults* printer, QSizeF& page) {
#ifdef QT_PRINTSUPPORT_LIB
  // The driver and its printer may each be missing, so both are tested before use. On every false
  // return the caller's page is left as it was.
  if (!printer || !printer->Driver()) return false;
  QPrinter* device = printer->Driver()->Printer();
  if (!device) return false;
  // The full rectangle is the sheet without its margins taken off, which is what paper names refer
  // to. An empty one counts as having no page.
  const QRectF full = device->pageLayout().fullRect(QPageLayout::Inch);
  if (full.isEmpty()) return false;
  page = full.size();
  return true;
#else
  (void)printer;
  (void)page;
  return false;
#endif
}

}  // namespace pagesetupdlg_detail

// ---------------------------------------------------------------------------
// Tables

const std::vector<PageSetupPreset>& PageSetup::ScaleTable(bool metric) {
  // Both unit systems are built on the first call and then live until the program ends, so callers
  // may hold the returned reference.
  static const std::vector<PageSetupPreset> imperial = pagesetupdlg_detail::MakeScales(false);
  static const std::vector<PageSetupPreset> metricRows = pagesetupdlg_detail::MakeScales(true);
  return metric ? metricRows : imperial;
}

const std::vector<PageSetupPreset>& PageSetup::LotTable(bool metric) {
  static const std::vector<PageSetupPreset> imperial = pagesetupdlg_detail::MakeLots(false);
  static const std::vector<PageSetupPreset> metricRows = pagesetupdlg_detail::MakeLots(true);
  return metric ? metricRows : imperial;
}

const std::vector<PageSetupPreset>& PageSetup::DrawingSizeTable() {
  static const std::vector<PageSetupPreset> rows = pagesetupdlg_detail::MakeDrawingSizes();
  return rows;
}

// Values are compared in the order given: 11 x 8.5 does not match a row of 8.5 x 11, so callers
// must pass portrait sizes. When several rows qualify, the lowest index wins.
int PageSetup::MatchPreset(const std::vector<PageSetupPreset>& table, float a, float b,
                           float tolerance) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (std::fabs(table[i].a - a) < tolerance && std::fabs(table[i].b - b) < tolerance) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

QString PageSetup::PaperText(const std::vector<PaperSize>& papers, const QSizeF* page) {
  if (!page) return QString();
  const float width = static_cast<float>(page->width());
  const float height = static_cast<float>(page->height());
  for (const PaperSize& paper : papers) {
    if (std::fabs(paper.width - width) < pagesetupdlg_detail::kSheetTolerance &&
        std::fabs(paper.height - height) < pagesetupdlg_detail::kSheetTolerance) {
      return paper.name;
    }
  }
  // Reached with an empty paper list as well as with no match, so a known page still shows its
  // dimensions.
  return pagesetupdlg_detail::SizeText(width, height, ValueKind::SmallLength, 3);
}

// The previous asker is returned so that a caller can put it back afterwards. Passing null
// restores the modal dialogs. The change applies to every PageSetup from the next custom choice
// on.
PageSetup::CustomAsker PageSetup::SetCustomAsker(CustomAsker asker) {
  const CustomAsker previous = pagesetupdlg_detail::gAsker;
  pagesetupdlg_detail::gAsker = asker;
  return previous;
}

// ---------------------------------------------------------------------------
// The dialog

PageSetup::PageSetup(QWidget* parent, PrinterDefaults* printer, Terrain* terrain)
    : BaseDialog(parent, kHelpTopic), printer_(printer), terrain_(terrain) {
  setObjectName(QStringLiteral("PageSetup"));
  setWindowTitle(QStringLiteral("Page Setup"));
  // An argument that was given wins over the program's object. Either pointer can still be null
  // after this, which is why later uses test it.
  if (!printer_) {
    if (App* app = App::Get()) printer_ = &app->GetPrinterDefaults();
  }
  if (!terrain_) {
    // The cast yields null when the scene's terrain is of another type, and OK then skips the
    // resizing.
    if (Scene* scene = GetScene()) terrain_ = dynamic_cast<Terrain*>(scene->GetTerrain());
  }

  // The working values.
  if (const Settings* settings = GetSettings()) {
    paper_ = settings->printScalePaper;
    world_ = settings->printScaleWorld;
    // The settings keep the drawing as the design is turned. A landscape 11 x 8.5 is swapped to
    // 8.5 x 11 here so that it can match the portrait Letter row.
    drawing_ = settings->portrait == 1 ? settings->drawingSize
                                       : pagesetupdlg_detail::Swapped(settings->drawingSize);
    // Stored numbers are forced into the ranges the controls can show: three output modes and
    // three qualities, and 1 to kMaxSheets sheets in either direction.
    outputMode_ = std::clamp(settings->printerOutput, 0, 2);
    across_ = std::clamp(settings->printerOutputFitPages.width(), 1, kMaxSheets);
    down_ = std::clamp(settings->printerOutputFitPages.height(), 1, kMaxSheets);
    printBW_ = settings->printBW;
    printGrid_ = settings->printGrid;
    cropMarks_ = settings->printCropMarks;
    printTerrain_ = settings->printTerrain;
    quality_ = std::clamp(settings->printQuality, 0, 2);
  } else {
    drawing_ = Point2(25.0f, 25.0f);
  }
  // Remembered for Cancel, because clicking an orientation button changes the printer while the
  // dialog is still open. Having no printer counts as portrait.
  printerPortraitAtOpening_ = printer_ ? printer_->IsPrinterPortrait() : true;
  // The radio buttons start from the printer's orientation; the settings' own flag has only
  // decided how the stored drawing was turned.
  landscape_ = !printerPortraitAtOpening_;
  orientationIndex_ = landscape_ ? 1 : 0;
  // The lot is not stored but derived, so this has to follow the loading of the drawing and both
  // scale values.
  lot_ = DrawingExtentFromSize(drawing_, paper_, world_);

  // The controls.
  auto* intro = new QLabel(QStringLiteral("Select the desired print scale and drawing size. Or, "
                                          "set the lot size and the drawing size will be "
                                          "calculated automatically."),
                           this);
  intro->setWordWrap(true);
  // These boxes are created without a parent. They get one when the layouts holding them are
  // attached to the dialog's main layout further down.
  scaleBox_ = new ComboBox;
  drawingBox_ = new ComboBox;
  lotBox_ = new ComboBox;
  auto* quality = new ComboBox;
  quality->addItems(
      {QStringLiteral("Low (faster)"), QStringLiteral("Medium"), QStringLiteral("High (slower)")});
  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(QStringLiteral("Print scale:"), this), 0, 0);
  sizes->addWidget(scaleBox_, 0, 1);
  sizes->addWidget(new QLabel(QStringLiteral("Drawing size:"), this), 1, 0);
  sizes->addWidget(drawingBox_, 1, 1);
  sizes->addWidget(new QLabel(QStringLiteral("Lot size:"), this), 2, 0);
  sizes->addWidget(lotBox_, 2, 1);
  sizes->addWidget(new QLabel(QStringLiteral("Print quality:"), this), 3, 0);
  sizes->addWidget(quality, 3, 1);

  auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
  auto* portrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
  auto* landscape = new QRadioButton(QStringLiteral("Landscape"), orientation);
  auto* orientationGroup = new QButtonGroup(this);
  orientationGroup->addButton(portrait);
  orientationGroup->addButton(landscape);
  auto* orientationLayout = new QVBoxLayout(orientation);
  orientationLayout->addWidget(portrait);
  orientationLayout->addWidget(landscape);

  auto* output = new QGroupBox(QStringLiteral("Printer output"), this);
  auto* useScale = new QRadioButton(QStringLiteral("Use print scale"), output);
  auto* oneSheet = new QRadioButton(QStringLiteral("Print to one sheet"), output);
  auto* fitTo = new QRadioButton(QStringLiteral("Fit to: "), output);
  auto* outputGroup = new QButtonGroup(this);
  for (QRadioButton* button : {useScale, oneSheet, fitTo}) outputGroup->addButton(button);
  auto* acrossEdit = new QLineEdit(output);
  auto* downEdit = new QLineEdit(output);
  for (QLineEdit* edit : {acrossEdit, downEdit}) edit->setMaximumWidth(40);
  auto* fitRow = new QHBoxLayout;
  fitRow->addWidget(fitTo);
  fitRow->addWidget(acrossEdit);
  fitRow->addWidget(new QLabel(QStringLiteral("by"), output));
  fitRow->addWidget(downEdit);
  fitRow->addWidget(new QLabel(QStringLiteral("sheet(s)"), output));
  fitRow->addStretch();
  auto* outputLayout = new QVBoxLayout(output);
  outputLayout->addWidget(useScale);
  outputLayout->addWidget(oneSheet);
  outputLayout->addLayout(fitRow);

  auto* blackWhite = new QCheckBox(QStringLiteral("Black and white"), this);
  auto* grid = new QCheckBox(QStringLiteral("Print the grid"), this);
  auto* cropMarks = new QCheckBox(QStringLiteral("Print crop marks"), this);
  auto* printTerrain = new QCheckBox(QStringLiteral("Print the terrain"), this);

  paperName_ = new QLabel(this);
  sheetCount_ = new QLabel(this);
  auto* printerButton = new QPushButton(QStringLiteral("Printer..."), this);
  auto* info = new QGridLayout;
  info->addWidget(new QLabel(QStringLiteral("Printer paper:"), this), 0, 0);
  info->addWidget(paperName_, 0, 1);
  info->addWidget(new QLabel(QStringLiteral("Sheets to be printed:"), this), 1, 0);
  info->addWidget(sheetCount_, 1, 1);
  info->addWidget(printerButton, 2, 0);

  // The preview gets the printer settled above, which may be null. It also supplies the sheet
  // count shown by UpdateControls, so it is more than a picture.
  auto* outline = new PrintLayout(this, printer_);
  outline->setMinimumSize(160, 160);
  preview_ = outline;

  auto* left = new QVBoxLayout;
  left->addWidget(intro);
  left->addLayout(sizes);
  left->addWidget(orientation);
  left->addWidget(output);
  for (QCheckBox* box : {blackWhite, grid, cropMarks, printTerrain}) left->addWidget(box);
  left->addLayout(info);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(outline, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(MakeButtons(true));

  // The exchange and the enabling of controls address them by these ids, so the registration has
  // to come before the first UpdateData.
  const std::pair<int, QWidget*> items[] = {{kScaleId, scaleBox_},
                                            {kDrawingId, drawingBox_},
                                            {kLotId, lotBox_},
                                            {kQualityId, quality},
                                            {kPortraitId, portrait},
                                            {kLandscapeId, landscape},
                                            {kUseScaleId, useScale},
                                            {kOneSheetId, oneSheet},
                                            {kFitToId, fitTo},
                                            {kAcrossId, acrossEdit},
                                            {kDownId, downEdit},
                                            {kBlackWhiteId, blackWhite},
                                            {kGridId, grid},
                                            {kCropMarksId, cropMarks},
                                            {kTerrainId, printTerrain},
                                            {kPaperNameId, paperName_},
                                            {kSheetCountId, sheetCount_},
                                            {kPrinterId, printerButton},
                                            {kPreviewId, outline}};
  for (const auto& [id, control] : items) SetItem(id, control);

  // The sinks drop their first argument and pass on the row index. An index equal to the table's
  // size means the custom row.
  scaleBox_->SetSelChangeSink([this](int, int index) { OnScaleChosen(index); });
  drawingBox_->SetSelChangeSink([this](int, int index) { OnDrawingSizeChosen(index); });
  lotBox_->SetSelChangeSink([this](int, int index) { OnLotChosen(index); });
  ExchangeOnChange(kQualityId);
  ExchangeOnChange(kUseScaleId);
  for (QRadioButton* button : {portrait, landscape}) {
    // The clicked signal comes from the user and not from setting a button in code, so writing
    // values to the controls does not start this again. The order matters: UpdateData refreshes
    // landscape_, ApplyPortrait passes it to the settings, and UpdateControls then turns the
    // preview by the settings' flag.
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateData(true);
      ApplyPortrait(landscape_ ? 0 : 1);
      UpdateControls();
    });
  }
  connect(blackWhite, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    if (Settings* settings = GetSettings()) settings->SetPrintBW(printBW_);
    UpdateControls();
  });
  connect(printTerrain, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    if (Settings* settings = GetSettings()) settings->printTerrain = printTerrain_;
    UpdateControls();
  });
  for (QLineEdit* edit : {acrossEdit, downEdit}) {
    // Reads the number and writes it straight back, so the field shows what across_ and down_
    // really hold after the exchange with its limits of 1 and kMaxSheets.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
      UpdateData(true);
      UpdateData(false);
    });
  }
  connect(printerButton, &QPushButton::clicked, this, [this] { OnPrinter(); });

  // Needs the working values from above, since filling the lists also looks up the row for each of
  // them.
  FillLists();
  ShowPrinterPaper();
  UpdateData(false);
}

PageSetup::~PageSetup() = default;

// Without settings the imperial tables are used. The lists are filled once, while the choice
// handlers ask again on every choice, so row indexes stay valid only as long as the unit system
// does not change while the dialog is open.
bool PageSetup::Metric() const {
  if (const Settings* settings = GetSettings()) return settings->metric;
  return false;
}

void PageSetup::FillLists() {
  const QString customScale = platform::LoadString(pagesetupdlg_detail::kCustomScaleText);
  const QString customSize = platform::LoadString(pagesetupdlg_detail::kCustomSizeText);
  auto texts = [](const std::vector<PageSetupPreset>& table, const QString& last) {
    QStringList list;
    for (const PageSetupPreset& row : table) list.append(row.text);
    // The custom entry lands at index table.size(), one past the presets, which is how the choice
    // handlers recognise it.
    list.append(last);
    return list;
  };
  scaleBox_->SetItems(texts(ScaleTable(Metric()), customScale), -1);
  drawingBox_->SetItems(texts(DrawingSizeTable(), customSize), -1);
  lotBox_->SetItems(texts(LotTable(Metric()), customSize), -1);
  // The lists are filled with no row chosen; these calls then select the matching row or show the
  // value as custom text.
  MatchScale();
  MatchDrawingSize();
  MatchLot();
}

// Old custom text is cleared before a row is selected. A pair without a row, such as 1 inch to 144
// inches (1" = 12'), is shown as text instead.
void PageSetup::MatchScale() {
  const int row =
      MatchPreset(ScaleTable(Metric()), paper_, world_, pagesetupdlg_detail::kValueTolerance);
  if (row >= 0) {
    scaleBox_->SetCustomText(QString());
    scaleBox_->setCurrentIndex(row);
  } else {
    scaleBox_->SetCustomText(QStringLiteral("%1 = %2").arg(
        pagesetupdlg_detail::PaperLength(paper_), FormatValue(ValueKind::Length, world_, 3)));
  }
}

// Affects the display alone: a drawing of 8.55 x 11.05 is shown as Letter, but drawing_ keeps its
// own numbers. For the same reason a choice of ANSI A ends up shown as Letter, the earlier row of
// that size.
void PageSetup::MatchDrawingSize() {
  const int row =
      MatchPreset(DrawingSizeTable(), drawing_.x, drawing_.y, pagesetupdlg_detail::kSheetTolerance);
  if (row >= 0) {
    drawingBox_->SetCustomText(QString());
    drawingBox_->setCurrentIndex(row);
  } else {
    drawingBox_->SetCustomText(
        pagesetupdlg_detail::SizeText(drawing_.x, drawing_.y, ValueKind::SmallLength, 3));
  }
}

// Matches with the narrow tolerance, so a lot computed from a drawing may miss its row by a
// rounding step and appear as text.
void PageSetup::MatchLot() {
  const int row =
      MatchPreset(LotTable(Metric()), lot_.x, lot_.y, pagesetupdlg_detail::kValueTolerance);
  if (row >= 0) {
    lotBox_->SetCustomText(QString());
    lotBox_->setCurrentIndex(row);
  } else {
    lotBox_->SetCustomText(pagesetupdlg_detail::SizeText(lot_.x, lot_.y, ValueKind::Length, 1));
  }
}

// Keeps the lot and moves the drawing: with a lot of 3000 x 3000 inches, going from 1" = 10' to 1"
// = 20' shrinks the drawing from 25 x 25 to 12.5 x 12.5.
void PageSetup::OnScaleChosen(int index) {
  const std::vector<PageSetupPreset>& table = ScaleTable(Metric());
  float paper = paper_;
  float world = world_;
  if (index < 0) return;
  if (index >= static_cast<int>(table.size())) {
    // The result need not be tested. After a cancel both values are still the old ones, so nothing
    // counts as changed and MatchScale puts the list back from the custom row to the scale in
    // force.
    pagesetupdlg_detail::AskCustom(this, kCustomScale, paper, world);
  } else {
    paper = table[index].a;
    world = table[index].b;
    scaleBox_->SetCustomText(QString());
  }
  // Has to be worked out before the members are overwritten below. The two lengths are compared
  // separately, so a pair with the same ratio but other lengths also counts as a change.
  const bool changed =
      pagesetupdlg_detail::Differs(paper, paper_) || pagesetupdlg_detail::Differs(world, world_);
  paper_ = paper;
  world_ = world;
  MatchScale();
  if (changed) {
    // The lot stays; the drawing follows the new scale.
    drawing_ = pagesetupdlg_detail::DrawingFromLot(lot_, paper_, world_);
    UpdateControls();
  }
}

// Keeps the scale and moves the lot, the opposite direction to the two other handlers. Preset rows
// are portrait and are taken as they are, whatever the orientation.
void PageSetup::OnDrawingSizeChosen(int index) {
  const std::vector<PageSetupPreset>& table = DrawingSizeTable();
  Point2 drawing = drawing_;
  if (index < 0) return;
  if (index >= static_cast<int>(table.size())) {
    // The custom size is asked in page orientation.
    Point2 page = landscape_ ? pagesetupdlg_detail::Swapped(drawing_) : drawing_;
    if (pagesetupdlg_detail::AskCustom(this, kCustomDrawing, page.x, page.y)) {
      // Turns the answer back to a portrait sheet. In landscape a drawing of 8.5 x 11 is offered
      // as 11 x 8.5, and an answer of 14 x 8.5 is kept as 8.5 x 14, which then matches Legal.
      drawing = landscape_ ? pagesetupdlg_detail::Swapped(page) : page;
      drawingBox_->SetCustomText(
          pagesetupdlg_detail::SizeText(drawing.x, drawing.y, ValueKind::SmallLength, 3));
    }
  } else {
    drawing = Point2(table[index].a, table[index].b);
    drawingBox_->SetCustomText(QString());
  }
  const bool changed = pagesetupdlg_detail::Differs(drawing.x, drawing_.x) ||
                       pagesetupdlg_detail::Differs(drawing.y, drawing_.y);
  drawing_ = drawing;
  // Runs after a cancel too, so that the list leaves the custom row and shows the drawing that is
  // still in force.
  MatchDrawingSize();
  if (changed) {
    lot_ = DrawingExtentFromSize(drawing_, paper_, world_);
    UpdateControls();
  }
}

// Keeps the scale and moves the drawing: a 100' lot is 1200 inches, which at 1" = 10' needs a
// drawing of 10 x 10 inches.
void PageSetup::OnLotChosen(int index) {
  const std::vector<PageSetupPreset>& table = LotTable(Metric());
  Point2 lot = lot_;
  if (index < 0) return;
  if (index >= static_cast<int>(table.size())) {
    pagesetupdlg_detail::AskCustom(this, kCustomLot, lot.x, lot.y);
  } else {
    lot = Point2(table[index].a, table[index].b);
    lotBox_->SetCustomText(QString());
  }
  const bool changed =
      pagesetupdlg_detail::Differs(lot.x, lot_.x) || pagesetupdlg_detail::Differs(lot.y, lot_.y);
  lot_ = lot;
  MatchLot();
  if (changed) drawing_ = pagesetupdlg_detail::DrawingFromLot(lot_, paper_, world_);
  // Runs even when nothing changed, because MatchLot has just rewritten the lot box and
  // UpdateControls replaces that with the lot turned to the design's orientation.
  UpdateControls();
}

// The printer's own dialog can change the orientation, so it is read back into both orientation
// members before UpdateData(false) writes them to the buttons. Black and white is likewise taken
// again from the settings. Without a printer this just refreshes the controls.
void PageSetup::OnPrinter() {
  if (printer_) {
    printer_->OnFilePrintSetup(this);
    landscape_ = !printer_->IsPrinterPortrait();
    orientationIndex_ = landscape_ ? 1 : 0;
  }
  if (const Settings* settings = GetSettings()) printBW_ = settings->printBW;
  UpdateData(false);
  ShowPrinterPaper();
}

void PageSetup::ShowPrinterPaper() {
  std::vector<PaperSize> papers;
  QSizeF page;
  const bool havePage = pagesetupdlg_detail::PhysicalPage(printer_, page);
  // The paper list is needed only to name a page, so it is not fetched when there is none.
  // PaperText then gets a null page and the label becomes empty.
  if (havePage && printer_) printer_->GetPaperSizes(&papers);
  paperName_->setText(PaperText(papers, havePage ? &page : nullptr));
}

// Takes 1 for portrait and 0 for landscape, while landscape_ has the opposite sense; callers
// convert.
void PageSetup::ApplyPortrait(int portrait) {
  if (Settings* settings = GetSettings()) settings->SetPortrait(portrait);
  // The settings reach the program's printer; a printer of our own is told
  // here.
  App* app = App::Get();
  // The program's own printer is left out here since the settings have already passed the value on
  // to it. With no application, whatever printer was given is told directly.
  if (printer_ && (!app || printer_ != &app->GetPrinterDefaults())) {
    printer_->SetPrinterOrientation(portrait);
  }
}

// Serves both directions: dx.saving is true when the controls are read into the members and false
// when the members are shown.
void PageSetup::DoDataExchange(DataExchange& dx) {
  // The radio exchange works on an index, so orientationIndex_ is set from landscape_ before
  // showing and turned back into landscape_ after reading. Between exchanges landscape_ is the
  // value that counts.
  if (!dx.saving) orientationIndex_ = landscape_ ? 1 : 0;
  ExchangeRadio(dx, kUseScaleId, outputMode_);
  ExchangeInt(dx, kAcrossId, across_, 1, kMaxSheets);
  ExchangeInt(dx, kDownId, down_, 1, kMaxSheets);
  ExchangeRadio(dx, kPortraitId, orientationIndex_);
  if (dx.saving) landscape_ = orientationIndex_ == 1;
  ExchangeCheck(dx, kBlackWhiteId, printBW_);
  ExchangeCheck(dx, kTerrainId, printTerrain_);
  ExchangeCheck(dx, kGridId, printGrid_);
  ExchangeCheck(dx, kCropMarksId, cropMarks_);
  ExchangeCombo(dx, kQualityId, quality_);
  // Whatever index the exchange delivers, the two stay within 0 to 2 afterwards; a -1, for
  // instance, would become 0. UpdateControls and the stored settings count on that range.
  if (dx.saving) {
    outputMode_ = std::clamp(outputMode_, 0, 2);
    quality_ = std::clamp(quality_, 0, 2);
  }
}

void PageSetup::UpdateControls() {
  // The sheet fields matter only in mode 2, where the drawing is fitted to a chosen number of
  // sheets.
  EnableItem(kAcrossId, outputMode_ == 2);
  EnableItem(kDownId, outputMode_ == 2);
  MatchDrawingSize();

  const Settings* settings = GetSettings();
  // Goes by the settings' orientation and not by landscape_, so ApplyPortrait has to run before
  // this when the user turns the page. Missing settings count as portrait.
  const bool portrait = !settings || settings->portrait == 1;
  const Point2 drawing = portrait ? drawing_ : pagesetupdlg_detail::Swapped(drawing_);
  const Point2 lot = portrait ? lot_ : pagesetupdlg_detail::Swapped(lot_);
  // Mode 0 prints at the scale. Modes 1 and 2 both fit the drawing, mode 1 being a fit to 1 by 1
  // sheet that leaves the numbers in across_ and down_ untouched for a later return to mode 2.
  const bool fit = outputMode_ != 0;
  const int across = outputMode_ == 1 ? 1 : across_;
  const int down = outputMode_ == 1 ? 1 : down_;
  preview_->SetLayout(drawing, fit, across, down);
  // Replaces the text or row that MatchLot may have set with whole-unit dimensions in the design's
  // orientation.
  lotBox_->SetCustomText(pagesetupdlg_detail::SizeText(lot.x, lot.y, ValueKind::Length, 0));
  // The sheets on the default printer; none without a printer.
  const SheetLayout sheets = preview_->CountPages();
  // The count is the full rectangle of sheets: 2 across and 3 down show 6. It relies on SetLayout
  // above having given the preview the current drawing and mode.
  sheetCount_->setText(QString::number(sheets.across * sheets.down));
}

void PageSetup::accept() {
  // Comes first so that the last edits are in the members before they are stored below.
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  // Taken before any setting is written; it is the reference for deciding whether the lot has
  // changed.
  const Point2 before = settings->GetDrawingExtent();
  const bool wasLandscape = settings->portrait != 1;
  ApplyPortrait(landscape_ ? 0 : 1);
  settings->SetPrintBW(printBW_);
  settings->printTerrain = printTerrain_;
  settings->printScalePaper = paper_;
  settings->printScaleWorld = world_;
  settings->drawingSize = wasLandscape ? pagesetupdlg_detail::Swapped(drawing_) : drawing_;
  settings->printerOutput = outputMode_;
  settings->printerOutputFitPages = QSize(across_, down_);
  settings->printGrid = printGrid_;
  settings->printCropMarks = cropMarks_;
  settings->printQuality = quality_;

  const Point2 after = settings->GetDrawingExtent();
  // Compares the resulting extents rather than the scale and the drawing size, because the
  // terrain, the compass and the view depend on the ground covered. Changing only options such as
  // quality or crop marks skips all of this.
  if (pagesetupdlg_detail::Differs(after.x, before.x) ||
      pagesetupdlg_detail::Differs(after.y, before.y)) {
    settings->rulerOrigin = Point3();
    if (terrain_) {
      // The resize precedes both invalidations because they ask for the grid bounds afresh, and so
      // cover the grid as it is after the resize.
      terrain_->SetLotSize(after.x, after.y);
      terrain_->InvalidateHeights(terrain_->GridBounds());
      terrain_->InvalidateRegions(terrain_->GridBounds());
    }
    ResetCompassPlacement();
    if (View* view = GetView()) view->ZoomToExtents(true);
  }
  // Done on every OK with settings and a scene present, even if no value differs.
  if (Scene* scene = GetScene()) scene->SetModified();
}

// Goes through ApplyPortrait, so the settings receive the opening orientation as well as the
// printer. Black and white and the terrain option, once clicked, keep their new values.
void PageSetup::reject() {
  ApplyPortrait(printerPortraitAtOpening_ ? 1 : 0);
  BaseDialog::reject();
}

// ---------------------------------------------------------------------------
// The custom value dialogs

CustomPrintScaleDlg::CustomPrintScaleDlg(QWidget* parent, float world, float paper)
    : ValueEntryDlg(parent, PageSetup::kHelpTopic) {
  setObjectName(QStringLiteral("CustomPrintScaleDlg"));
  setWindowTitle(QStringLiteral("Custom Print Scale"));
  // The order of the AddField calls is fixed by the getters: GetPaper reads field 0 and GetWorld
  // field 1, whatever order the constructor's parameters have. Paper may run from 0.01 to 96
  // inches.
  QLineEdit* paperEdit = AddField(kPaperId, QStringLiteral("Paper"),
                                  {ValueKind::SmallLength, 3, true, 0.01f, 96.0f}, paper);
  // The limits are in inches too: 1 inch up to 18000, which is 1500 feet.
  QLineEdit* worldEdit = AddField(kWorldId, QStringLiteral("World"),
                                  {ValueKind::Length, 3, true, 1.0f, 18000.0f}, world);
  auto* text = new QLabel(QStringLiteral("The print scale determines how your design is scaled "
                                         "from real-world coordinates (feet or meters) to the "
                                         "printed page (inches or mm)."),
                          this);
  text->setWordWrap(true);
  auto* box = new QGroupBox(QStringLiteral("Set print scale"), this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(paperEdit, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("on paper equals:"), box), 0, 1);
  grid->addWidget(worldEdit, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("in design"), box), 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(box);
  layout->addWidget(MakeButtons(true));
}

CustomDrawingSizeDlg::CustomDrawingSizeDlg(QWidget* parent, float width, float height)
    : ValueEntryDlg(parent, PageSetup::kHelpTopic) {
  setObjectName(QStringLiteral("CustomDrawingSizeDlg"));
  setWindowTitle(QStringLiteral("Custom Drawing Size"));
  // Both sides share one format with limits of 4 and 120 inches, so a custom drawing is bounded
  // more tightly than one computed from a lot and a scale.
  const EntryFormat format{ValueKind::SmallLength, 3, true, 4.0f, 120.0f};
  // Width has to be added first, since GetWidth reads field 0 and GetHeight field 1.
  QLineEdit* widthEdit = AddField(kWidthId, QStringLiteral("Width"), format, width);
  QLineEdit* heightEdit = AddField(kHeightId, QStringLiteral("Height"), format, height);
  auto* text = new QLabel(QStringLiteral("Set the size of the drawing area. The drawing area is "
                                         "like a virtual piece of paper. It can be larger or "
                                         "smaller than the actual paper you use for printing."),
                          this);
  text->setWordWrap(true);
  auto* box = new QGroupBox(QStringLiteral("Set drawing size"), this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(QStringLiteral("Width:"), box), 0, 0);
  grid->addWidget(widthEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Height:"), box), 1, 0);
  grid->addWidget(heightEdit, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(box);
  layout->addWidget(MakeButtons(true));
}

CustomLotSizeDlg::CustomLotSizeDlg(QWidget* parent, float width, float depth)
    : ValueEntryDlg(parent, PageSetup::kHelpTopic) {
  setObjectName(QStringLiteral("CustomLotSizeDlg"));
  setWindowTitle(QStringLiteral("Custom Lot Size"));
  // Lots are entered without decimals, from 120 inches (10 feet) to 18000 inches (1500 feet), the
  // same upper limit as the world side of a custom scale.
  const EntryFormat format{ValueKind::Length, 0, true, 120.0f, 18000.0f};
  // Field 0 is read back as the width and field 1 as the depth, so these two calls must keep their
  // order.
  QLineEdit* widthEdit = AddField(kWidthId, QStringLiteral("Width"), format, width);
  QLineEdit* depthEdit = AddField(kDepthId, QStringLiteral("Depth"), format, depth);
  auto* text = new QLabel(QStringLiteral("Set the size of the building lot in feet or meters. "
                                         "The size of the drawing area will be calculated "
                                         "automatically using the current print scale."),
                          this);
  text->setWordWrap(true);
  auto* box = new QGroupBox(QStringLiteral("Set lot size"), this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(QStringLiteral("Width:"), box), 0, 0);
  grid->addWidget(widthEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Depth:"), box), 1, 0);
  grid->addWidget(depthEdit, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(box);
  layout->addWidget(MakeButtons(true));
}
