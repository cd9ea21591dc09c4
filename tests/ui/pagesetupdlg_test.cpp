// The page setup dialog: the print scale, drawing size and lot size that tie
// together (the lot kept within 10..1500 feet, the drawing following a
// chosen lot or scale), the design's landscape sizes turned into sheet
// sizes and back, the lists matched to the design's values in both unit
// systems, the sheet counts kept within 1..10, the printer's paper named,
// what OK stores (and when it resizes the terrain) and what Cancel leaves.

#include "app/pagesetupdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "app/printerdefaults.h"
#include "app/settings.h"
#include "app/terrainsettingsdlg.h"
#include "objects/terrain/terrain.h"
#include "sceneviewfixture.h"
#include "settingsdlgfixture.h"
#include "ui/combobox.h"

namespace {

// A printer whose orientation the dialog turns; no papers, no device.
class OrientationDriver final : public PrinterDriver {
 public:
  explicit OrientationDriver(int orientation) : orientation_(orientation) {}
  bool LoadDefaults(PrinterSettings* settings) override {
    settings->printerName = QStringLiteral("Test Printer");
    settings->orientation = orientation_;
    return true;
  }
  bool UpdateFromDriver(PrinterSettings*) override { return true; }
  void QueryPapers(const QString&, QStringList*, std::vector<std::pair<int, int>>*) override {}
  void RunSetupDialog(PrinterSettings*, QWidget*) override {}

 private:
  int orientation_;
};

// The values a custom dialog would have answered, and what it was asked.
struct CustomAnswer {
  bool ok = true;
  float a = 0.0f;
  float b = 0.0f;
  int askedKind = -1;
  float askedA = 0.0f;
  float askedB = 0.0f;
};
CustomAnswer gAnswer;

bool AnswerCustom(QWidget*, int kind, float& a, float& b) {
  gAnswer.askedKind = kind;
  gAnswer.askedA = a;
  gAnswer.askedB = b;
  if (!gAnswer.ok) return false;
  a = gAnswer.a;
  b = gAnswer.b;
  return true;
}

// The row of a preset table with the text.
int Index(const std::vector<PageSetupPreset>& table, const char* text) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].text == QString::fromUtf8(text)) return static_cast<int>(i);
  }
  ADD_FAILURE() << text;
  return -1;
}

class PageSetupTest : public SceneViewFixture<> {
 protected:
  PageSetupTest() {
    MakeScene(false);
    previousAsker_ = PageSetup::SetCustomAsker(&AnswerCustom);
    gAnswer = CustomAnswer();
    SetScale(1.0f, 120.0f);
    settings.drawingSize = Point2(8.5f, 11.0f);
    settings.portrait = 1;
    terrain.SetLotSize(1020.0f, 1320.0f);
  }
  ~PageSetupTest() override { PageSetup::SetCustomAsker(previousAsker_); }

  void SetScale(float paper, float world) {
    settings.printScalePaper = paper;
    settings.printScaleWorld = world;
  }
  // The printer in the orientation (PrinterSettings::kPortrait or
  // kLandscape).
  PrinterDefaults& Printer(int orientation) {
    printer = std::make_unique<PrinterDefaults>(std::make_unique<OrientationDriver>(orientation));
    return *printer;
  }
  std::unique_ptr<PageSetup> Open(PrinterDefaults* defaults = nullptr) {
    return std::make_unique<PageSetup>(nullptr, defaults, &terrain);
  }
  static void ExpectNear(const Point2& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 0.01f);
    EXPECT_NEAR(actual.y, y, 0.01f);
  }

  Terrain terrain{1, 1};
  std::unique_ptr<PrinterDefaults> printer;

 private:
  PageSetup::CustomAsker previousAsker_ = nullptr;
};

TEST(DrawingExtentFromSizeTest, ScalesEachAxisWithinTheLotLimits) {
  struct Case {
    const char* name;
    Point2 drawing;
    float paper;
    float world;
    Point2 lot;
  };
  const Case cases[] = {
      {"letter at 1\" = 10'", {8.5f, 11.0f}, 1.0f, 120.0f, {1020.0f, 1320.0f}},
      {"at 1/4\" = 1'", {10.0f, 20.0f}, 0.25f, 12.0f, {480.0f, 960.0f}},
      {"one axis past 1500 feet", {36.0f, 54.0f}, 1.0f, 480.0f, {17280.0f, 18000.0f}},
      {"both axes below 10 feet", {0.5f, 0.25f}, 1.0f, 120.0f, {120.0f, 120.0f}},
      {"exactly the limits", {1.0f, 150.0f}, 1.0f, 120.0f, {120.0f, 18000.0f}},
      {"no paper counts as 120:1", {10.0f, 10.0f}, 0.0f, 120.0f, {1200.0f, 1200.0f}},
      {"negative paper counts as 120:1", {10.0f, 10.0f}, -1.0f, 600.0f, {1200.0f, 1200.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point2 lot = DrawingExtentFromSize(c.drawing, c.paper, c.world);
    EXPECT_FLOAT_EQ(lot.x, c.lot.x);
    EXPECT_FLOAT_EQ(lot.y, c.lot.y);
  }
}

TEST_F(PageSetupTest, OpensWithTheLotOfTheScaleAndDrawingSize) {
  struct Case {
    const char* scale;
    const char* drawing;
    float lotX;
    float lotY;
  };
  const Case cases[] = {
      {"1\" = 10'", "Letter (8.5 x 11 in.)", 1020.0f, 1320.0f},
      {"1/8\" = 1'", "Ledger (11 x 17 in.)", 1056.0f, 1632.0f},
      {"1\" = 50'", "Arch D (24 x 36 in.) (600 x 914 mm)", 14400.0f, 18000.0f},
      {"1/4\" = 1'", "A5 (5.8 x 8.3 in.) (148 x 210 mm)", 279.685f, 396.850f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const PageSetupPreset& scale =
        PageSetup::ScaleTable(false)[Index(PageSetup::ScaleTable(false), c.scale)];
    const int drawingRow = Index(PageSetup::DrawingSizeTable(), c.drawing);
    const PageSetupPreset& drawing = PageSetup::DrawingSizeTable()[drawingRow];
    SetScale(scale.a, scale.b);
    settings.drawingSize = Point2(drawing.a, drawing.b);
    auto dialog = Open();
    ExpectNear(dialog->GetLot(), c.lotX, c.lotY);
    EXPECT_EQ(dialog->GetScaleBox()->currentText(), QString::fromUtf8(c.scale));
    EXPECT_TRUE(dialog->GetScaleBox()->GetCustomText().isEmpty());
    EXPECT_EQ(dialog->GetDrawingBox()->currentIndex(), drawingRow);
    EXPECT_TRUE(dialog->GetDrawingBox()->GetCustomText().isEmpty());
  }
}

TEST_F(PageSetupTest, ValuesOutsideTheListsShowAsCustomTexts) {
  struct Case {
    const char* name;
    bool metric;
    float paper;
    float world;
    Point2 drawing;
    const char* scaleText;  // empty: a row of the list
    const char* drawingText;
    const char* lotText;
  };
  const Case cases[] = {
      {"imperial row", false, 1.0f, 240.0f, {8.5f, 11.0f}, "", "", "170' x 220'"},
      {"imperial custom",
       false,
       0.3f,
       100.0f,
       {10.0f, 12.0f},
       "0.3\" = 8'-4\"",
       "10\" x 12\"",
       "277'-9\" x 333'-4\""},
      {"metric row",
       true,
       1.0f / 2.54f,
       400.0f / 2.54f,
       {8.5f, 11.0f},
       "",
       "",
       "86.36 m x 111.76 m"},
      {"metric custom",
       true,
       1.0f,
       100.0f,
       {10.0f, 12.0f},
       "25 mm = 2.54 m",
       "254 mm x 305 mm",
       "25.4 m x 30.48 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMetric metric(app, c.metric);
    settings.metric = c.metric;
    SetScale(c.paper, c.world);
    settings.drawingSize = c.drawing;
    auto dialog = Open();
    ComboBox* scale = dialog->GetScaleBox();
    EXPECT_EQ(scale->itemText(0),
              c.metric ? QStringLiteral("1 cm = 2 m") : QStringLiteral("1/8\" = 1'"));
    EXPECT_EQ(scale->itemText(scale->count() - 1), QStringLiteral("Custom Scale..."));
    EXPECT_EQ(dialog->GetLotBox()->itemText(0),
              c.metric ? QStringLiteral("30 x 30 m") : QStringLiteral("100' x 100'"));
    EXPECT_EQ(scale->GetCustomText(), QString::fromUtf8(c.scaleText));
    EXPECT_EQ(dialog->GetDrawingBox()->GetCustomText(), QString::fromUtf8(c.drawingText));
    // The lot box always shows the lot itself.
    EXPECT_EQ(dialog->GetLotBox()->GetCustomText(), QString::fromUtf8(c.lotText));
  }
}

TEST_F(PageSetupTest, ChoosingOneSizeDerivesTheOther) {
  SetScale(1.0f, 600.0f);  // 1" = 50'
  auto dialog = Open();
  const auto& drawings = PageSetup::DrawingSizeTable();
  const auto& scales = PageSetup::ScaleTable(false);

  // Past the largest lot on both axes: the lot stops at 1500 feet.
  dialog->OnDrawingSizeChosen(Index(drawings, "Large poster (36 x 54 in.)"));
  ExpectNear(dialog->GetLot(), 18000.0f, 18000.0f);
  // A new scale keeps the clamped lot and sizes the drawing from it.
  dialog->OnScaleChosen(Index(scales, "1\" = 10'"));
  ExpectNear(dialog->GetDrawingSize(), 150.0f, 150.0f);
  ExpectNear(dialog->GetLot(), 18000.0f, 18000.0f);
  // A lot from the list sizes the drawing at the scale.
  dialog->OnLotChosen(Index(PageSetup::LotTable(false), "100' x 100'"));
  ExpectNear(dialog->GetLot(), 1200.0f, 1200.0f);
  ExpectNear(dialog->GetDrawingSize(), 10.0f, 10.0f);
  // Choosing the scale in use changes nothing.
  dialog->OnScaleChosen(Index(scales, "1\" = 10'"));
  ExpectNear(dialog->GetDrawingSize(), 10.0f, 10.0f);
}

TEST_F(PageSetupTest, AScaleThatCannotDivideCountsAsTheDefault) {
  // A damaged design's scale: the lot is the smallest one, as the program's
  // extent is, and a chosen lot gives a drawing at 120:1, never an endless
  // one.
  const float worlds[] = {0.0f, -240.0f};
  for (float world : worlds) {
    SCOPED_TRACE(world);
    SetScale(1.0f, world);
    settings.drawingSize = Point2(10.0f, 10.0f);
    auto dialog = Open();
    ExpectNear(dialog->GetLot(), 120.0f, 120.0f);
    ExpectNear(settings.GetDrawingExtent(), 120.0f, 120.0f);
    dialog->OnLotChosen(Index(PageSetup::LotTable(false), "200' x 200'"));
    ExpectNear(dialog->GetDrawingSize(), 20.0f, 20.0f);
  }
}

TEST_F(PageSetupTest, CustomValuesComeFromTheirDialogs) {
  auto dialog = Open(&Printer(PrinterSettings::kLandscape));
  ASSERT_TRUE(dialog->IsLandscape());

  // The custom drawing size is asked and answered in page orientation.
  gAnswer.a = 20.0f;
  gAnswer.b = 10.0f;
  dialog->OnDrawingSizeChosen(dialog->GetDrawingBox()->count() - 1);
  EXPECT_EQ(gAnswer.askedKind, PageSetup::kCustomDrawing);
  EXPECT_FLOAT_EQ(gAnswer.askedA, 11.0f);
  EXPECT_FLOAT_EQ(gAnswer.askedB, 8.5f);
  ExpectNear(dialog->GetDrawingSize(), 10.0f, 20.0f);
  ExpectNear(dialog->GetLot(), 1200.0f, 2400.0f);

  // A custom scale keeps the lot.
  gAnswer.a = 0.5f;
  gAnswer.b = 240.0f;
  dialog->OnScaleChosen(dialog->GetScaleBox()->count() - 1);
  EXPECT_EQ(gAnswer.askedKind, PageSetup::kCustomScale);
  EXPECT_FLOAT_EQ(gAnswer.askedA, 1.0f);
  EXPECT_FLOAT_EQ(gAnswer.askedB, 120.0f);
  EXPECT_FLOAT_EQ(dialog->GetPaper(), 0.5f);
  EXPECT_FLOAT_EQ(dialog->GetWorld(), 240.0f);
  ExpectNear(dialog->GetDrawingSize(), 2.5f, 5.0f);

  // A cancelled or unusable answer changes nothing.
  const CustomAnswer refused[] = {{false, 1.0f, 1.0f}, {true, 0.0f, 120.0f}, {true, 1.0f, -5.0f}};
  for (const CustomAnswer& answer : refused) {
    gAnswer = answer;
    dialog->OnScaleChosen(dialog->GetScaleBox()->count() - 1);
    dialog->OnLotChosen(dialog->GetLotBox()->count() - 1);
    EXPECT_FLOAT_EQ(dialog->GetPaper(), 0.5f);
    EXPECT_FLOAT_EQ(dialog->GetWorld(), 240.0f);
    ExpectNear(dialog->GetLot(), 1200.0f, 2400.0f);
  }
}

TEST_F(PageSetupTest, SheetCountsStayWithinOneToTen) {
  settings.printerOutput = 2;
  auto dialog = Open();
  auto* across = dialog->Item<QLineEdit>(PageSetup::kAcrossId);
  auto* down = dialog->Item<QLineEdit>(PageSetup::kDownId);
  ASSERT_TRUE(across && down);
  EXPECT_TRUE(across->isEnabled());
  const struct {
    const char* typed;
    int value;
  } cases[] = {{"0", 1}, {"11", 10}, {"-3", 1}, {"4", 4}, {"abc", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    across->setText(QString::fromLatin1(c.typed));
    Q_EMIT across->editingFinished();
    EXPECT_EQ(dialog->GetSheetsAcross(), c.value);
    EXPECT_EQ(across->text(), QString::number(c.value));
  }
  // Only "Fit to" takes sheet counts.
  dialog->Item<QRadioButton>(PageSetup::kOneSheetId)->click();
  EXPECT_EQ(dialog->GetOutputMode(), 1);
  EXPECT_FALSE(across->isEnabled());
  EXPECT_FALSE(down->isEnabled());
}

TEST(PageSetupPaperTest, NamesThePrinterPaperOfThePage) {
  const std::vector<PaperSize> papers = {{QStringLiteral("A4"), 8.27f, 11.69f},
                                         {QStringLiteral("Letter"), 8.5f, 11.0f},
                                         {QStringLiteral("Letter Plus"), 8.5f, 11.05f}};
  struct Case {
    double width;
    double height;
    const char* text;
  };
  const Case cases[] = {
      {8.55, 11.05, "Letter"},        // the first within a tenth on both sides
      {8.65, 11.0, "8.65\" x 11\""},  // too wide for any
      {8.27, 11.69, "A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QSizeF page(c.width, c.height);
    EXPECT_EQ(PageSetup::PaperText(papers, &page), QString::fromUtf8(c.text));
  }
  EXPECT_TRUE(PageSetup::PaperText(papers, nullptr).isEmpty());
}

TEST_F(PageSetupTest, LandscapeDesignsOpenAsSheetsAndStoreBack) {
  settings.portrait = 0;
  settings.drawingSize = Point2(11.0f, 8.5f);
  auto dialog = Open(&Printer(PrinterSettings::kLandscape));
  EXPECT_TRUE(dialog->IsLandscape());
  ExpectNear(dialog->GetDrawingSize(), 8.5f, 11.0f);
  EXPECT_EQ(dialog->GetDrawingBox()->currentIndex(), 0);  // Letter
  // The lot box shows the lot as the page lies.
  EXPECT_EQ(dialog->GetLotBox()->GetCustomText(), QStringLiteral("110' x 85'"));
  dialog->accept();
  EXPECT_EQ(settings.portrait, 0);
  ExpectNear(settings.drawingSize, 11.0f, 8.5f);
  // The lot did not change.
  EXPECT_EQ(settings.rulerOrigin.z, 0.0f);
}

TEST_F(PageSetupTest, SwitchingToPortraitStoresTheSheetUpright) {
  settings.portrait = 0;
  settings.drawingSize = Point2(17.0f, 11.0f);
  auto dialog = Open(&Printer(PrinterSettings::kLandscape));
  dialog->Item<QRadioButton>(PageSetup::kPortraitId)->click();
  EXPECT_EQ(settings.portrait, 1);
  EXPECT_TRUE(printer->IsPrinterPortrait());
  dialog->accept();
  EXPECT_EQ(settings.portrait, 1);
  ExpectNear(settings.drawingSize, 11.0f, 17.0f);
}

TEST_F(PageSetupTest, OkStoresThePrintSettings) {
  settings.rulerOrigin = Point3(5.0f, 0.0f, 7.0f);
  const Point3 lotBefore = terrain.LotSize();
  {
    // Nothing changed the lot: the ruler and the terrain stay, the design
    // is still modified.
    scene->ClearModified();
    auto dialog = Open();
    dialog->accept();
    EXPECT_EQ(settings.rulerOrigin, Point3(5.0f, 0.0f, 7.0f));
    EXPECT_EQ(terrain.LotSize(), lotBefore);
    EXPECT_TRUE(scene->IsModified());
  }
  auto dialog = Open();
  dialog->OnScaleChosen(Index(PageSetup::ScaleTable(false), "1\" = 20'"));
  dialog->Item<QRadioButton>(PageSetup::kFitToId)->click();
  dialog->Item<QLineEdit>(PageSetup::kAcrossId)->setText(QStringLiteral("3"));
  dialog->Item<QLineEdit>(PageSetup::kDownId)->setText(QStringLiteral("2"));
  dialog->Item<QCheckBox>(PageSetup::kGridId)->click();
  dialog->Item<QCheckBox>(PageSetup::kCropMarksId)->click();
  dialog->Item<QComboBox>(PageSetup::kQualityId)->setCurrentIndex(0);
  // Choosing a scale kept the lot; a lot from the list changes it.
  dialog->OnLotChosen(Index(PageSetup::LotTable(false), "200' x 200'"));
  scene->ClearModified();
  dialog->accept();

  EXPECT_FLOAT_EQ(settings.printScalePaper, 1.0f);
  EXPECT_FLOAT_EQ(settings.printScaleWorld, 240.0f);
  ExpectNear(settings.drawingSize, 10.0f, 10.0f);
  EXPECT_EQ(settings.printerOutput, 2);
  EXPECT_EQ(settings.printerOutputFitPages, QSize(3, 2));
  EXPECT_TRUE(settings.printGrid);
  EXPECT_FALSE(settings.printCropMarks);
  EXPECT_EQ(settings.printQuality, 0);
  ExpectNear(settings.GetDrawingExtent(), 2400.0f, 2400.0f);
  EXPECT_EQ(settings.rulerOrigin, Point3());
  EXPECT_NEAR(terrain.LotSize().x, 2400.0f, terrain.CellSizeX());
  EXPECT_NEAR(terrain.LotSize().z, 2400.0f, terrain.CellSizeZ());
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(PageSetupTest, CancelPutsOnlyThePrinterBack) {
  const Point3 lotBefore = terrain.LotSize();
  auto dialog = Open(&Printer(PrinterSettings::kPortrait));
  dialog->Item<QRadioButton>(PageSetup::kLandscapeId)->click();
  EXPECT_EQ(settings.portrait, 0);
  EXPECT_FALSE(printer->IsPrinterPortrait());
  dialog->Item<QCheckBox>(PageSetup::kBlackWhiteId)->click();
  dialog->Item<QCheckBox>(PageSetup::kTerrainId)->click();
  dialog->Item<QCheckBox>(PageSetup::kGridId)->click();
  dialog->OnScaleChosen(Index(PageSetup::ScaleTable(false), "1\" = 50'"));
  scene->ClearModified();
  dialog->reject();

  EXPECT_EQ(settings.portrait, 1);
  EXPECT_TRUE(printer->IsPrinterPortrait());
  // These two took effect at once and stay.
  EXPECT_TRUE(settings.printBW);
  EXPECT_FALSE(settings.printTerrain);
  // Nothing else was written.
  EXPECT_FALSE(settings.printGrid);
  EXPECT_FLOAT_EQ(settings.printScaleWorld, 120.0f);
  ExpectNear(settings.drawingSize, 8.5f, 11.0f);
  EXPECT_EQ(terrain.LotSize(), lotBefore);
  EXPECT_FALSE(scene->IsModified());
}

// The File menu's item opens the dialog over the main window, but not while
// a walkthrough runs; the terrain settings' button opens it too.
using PageSetupCommandTest = SettingsCommandTest;

TEST_F(PageSetupCommandTest, TheMenuItemAndTheTerrainButtonOpenTheDialog) {
  auto chooseScale = [](QDialog& d) {
    auto& dialog = static_cast<PageSetup&>(d);
    dialog.OnScaleChosen(Index(PageSetup::ScaleTable(false), "1\" = 30'"));
    dialog.accept();
  };
  EXPECT_TRUE(frame->IsCommandAvailable(PageSetup::kCommand));
  EXPECT_EQ(RunCommand(PageSetup::kCommand, chooseScale), QStringLiteral("PageSetup"));
  EXPECT_FLOAT_EQ(settings.printScaleWorld, 360.0f);

  scene->Flags().SetWalkthroughRunning(true);
  settings.printScaleWorld = 120.0f;
  EXPECT_EQ(RunCommand(PageSetup::kCommand, chooseScale), QString());
  EXPECT_FLOAT_EQ(settings.printScaleWorld, 120.0f);
  scene->Flags().SetWalkthroughRunning(false);

  TerrainSettings terrainDialog(frame.get());
  QString opened;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = dialog->objectName();
      EXPECT_EQ(dialog->parentWidget(), &terrainDialog);
      dialog->reject();
    }
  });
  ASSERT_TRUE(terrainDialog.GetPageSetupButton()->isEnabled());
  terrainDialog.GetPageSetupButton()->click();
  EXPECT_EQ(opened, QStringLiteral("PageSetup"));
}

}  // namespace
