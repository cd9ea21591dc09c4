/*
 * Checks PrinterDefaults against a fake printing system, so no real printer is needed. Each
 * fixture test sets fields of one FakePrinters record, asks Defaults() for an orientation, a paper
 * list or Print Setup, then compares the answer and the record's call counters. FakeDriver sits
 * between them: it reads the record afresh on each call, so a test can change the printer midway.
 * What PrinterDefaults has already loaded stays with it until the object is replaced.
 */
#include <gtest/gtest.h>

#include "app/printerdefaults.h"
#include "app/settings.h"
#include "support/fakeapp.h"

namespace {

// A printing system under the test's control; it records what it is asked.
struct FakePrinters {
  bool installed = true;
  bool canOpen = true;
  int defaultOrientation = PrinterSettings::kPortrait;
  // What the driver makes of an orientation (0 = takes it as it is).
  int driverForces = 0;
  // What the dialog sets (0 = leaves it).
  int dialogSets = 0;
  // Names and sizes are set separately and may differ in length, which the pairing test relies on.
  QStringList paperNames;
  std::vector<std::pair<int, int>> paperSizes;

  int loads = 0;
  int updates = 0;
  int dialogs = 0;
  QString queriedPrinter;
};

class FakeDriver : public PrinterDriver {
 public:
  explicit FakeDriver(FakePrinters* printers) : p_(printers) {}
  bool LoadDefaults(PrinterSettings* settings) override {
    // Counted before the installed check, so a failed load counts too.
    ++p_->loads;
    if (!p_->installed) return false;
    settings->printerName = "Office";
    settings->orientation = p_->defaultOrientation;
    return true;
  }
  bool UpdateFromDriver(PrinterSettings* settings) override {
    ++p_->updates;
    // Returns before driverForces is applied, so a printer that cannot be opened leaves the
    // requested orientation untouched.
    if (!p_->canOpen) return false;
    if (p_->driverForces) settings->orientation = p_->driverForces;
    return true;
  }
  void QueryPapers(const QString& printerName, QStringList* names,
                   std::vector<std::pair<int, int>>* sizes) override {
    p_->queriedPrinter = printerName;
    *names = p_->paperNames;
    *sizes = p_->paperSizes;
  }
  void RunSetupDialog(PrinterSettings* settings, QWidget*) override {
    ++p_->dialogs;
    if (p_->dialogSets) settings->orientation = p_->dialogSets;
  }

 private:
  // Not owned; it points at the fixture's record, which has to outlive the driver.
  FakePrinters* p_;
};

class PrinterDefaultsTest : public ::testing::Test {
 protected:
  // Built on first use, so a test can fill p_ beforehand; after defaults_.reset() the next call
  // starts with nothing loaded.
  PrinterDefaults& Defaults() {
    if (!defaults_) defaults_ = std::make_unique<PrinterDefaults>(std::make_unique<FakeDriver>(&p_));
    return *defaults_;
  }
  FakePrinters p_;
  // Declared after p_ so that it is destroyed first, while the driver's pointer is still valid.
  std::unique_ptr<PrinterDefaults> defaults_;
};

TEST_F(PrinterDefaultsTest, NoPrinterMeansPortraitAndNothingElse) {
  p_.installed = false;
  p_.paperNames = {"A4"};
  p_.paperSizes = {{2100, 2970}};
  EXPECT_TRUE(Defaults().IsPrinterPortrait());
  Defaults().SetPrinterOrientation(0);
  EXPECT_TRUE(Defaults().IsPrinterPortrait());
  EXPECT_EQ(p_.updates, 0);
  // The stale entry shows that the list is emptied even when there is no printer to ask.
  std::vector<PaperSize> list{{"stale", 1, 1}};
  Defaults().GetPaperSizes(&list);
  EXPECT_TRUE(list.empty());
  // Print Setup without a printer shows nothing and hands portrait on.
  EXPECT_TRUE(Defaults().OnFilePrintSetup());
  EXPECT_EQ(p_.dialogs, 0);
}

TEST_F(PrinterDefaultsTest, OrientationGoesThroughTheDriver) {
  struct Case {
    const char* name;
    int defaultOrientation;
    bool canOpen;
    int driverForces;
    // Passed to SetPrinterOrientation; -1 skips the call, so the case sees just the loaded
    // default.
    int setFlag;
    bool portraitAfter;
  };
  // In the last two cases flag 0 asks for landscape and the driver would force portrait. When the
  // printer opens, portrait is written back and the answer is true; when it does not, landscape
  // stays and the answer is false.
  const Case cases[] = {
      {"landscape default", PrinterSettings::kLandscape, true, 0, -1, false},
      {"set landscape", PrinterSettings::kPortrait, true, 0, 0, false},
      {"set portrait", PrinterSettings::kLandscape, true, 0, 1, true},
      {"only 1 means portrait", PrinterSettings::kPortrait, true, 0, 2, false},
      {"driver overrules", PrinterSettings::kPortrait, true, PrinterSettings::kPortrait, 0, true},
      {"printer cannot be opened: change kept", PrinterSettings::kPortrait, false,
       PrinterSettings::kPortrait, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the record keeps its address; the old PrinterDefaults is dropped as
    // well, or its loaded settings would carry over into the next case.
    p_ = FakePrinters{};
    defaults_.reset();
    p_.defaultOrientation = c.defaultOrientation;
    p_.canOpen = c.canOpen;
    p_.driverForces = c.driverForces;
    if (c.setFlag >= 0) Defaults().SetPrinterOrientation(c.setFlag);
    EXPECT_EQ(Defaults().IsPrinterPortrait(), c.portraitAfter);
    EXPECT_EQ(p_.updates, c.setFlag >= 0 ? 1 : 0);
    EXPECT_EQ(p_.loads, 1);  // loaded once, then kept
  }
}

// The first query fails to load and falls back to portrait, the second loads landscape, and the
// third is answered from the kept settings although the default has changed again. That makes two
// loads for three queries.
TEST_F(PrinterDefaultsTest, DefaultsAreLoadedOnceAPrinterAppears) {
  p_.installed = false;
  EXPECT_TRUE(Defaults().IsPrinterPortrait());
  p_.installed = true;
  p_.defaultOrientation = PrinterSettings::kLandscape;
  EXPECT_FALSE(Defaults().IsPrinterPortrait());
  p_.defaultOrientation = PrinterSettings::kPortrait;
  EXPECT_FALSE(Defaults().IsPrinterPortrait());
  EXPECT_EQ(p_.loads, 2);
}

TEST_F(PrinterDefaultsTest, PrintSetupHandsOnTheDialogsOrientation) {
  // With dialogSets at 0 the dialog leaves the loaded portrait alone, so the first run returns
  // true.
  EXPECT_TRUE(Defaults().OnFilePrintSetup());
  p_.dialogSets = PrinterSettings::kLandscape;
  EXPECT_FALSE(Defaults().OnFilePrintSetup());
  EXPECT_FALSE(Defaults().IsPrinterPortrait());
  EXPECT_EQ(p_.dialogs, 2);
}

TEST_F(PrinterDefaultsTest, PrintSetupStoresTheOrientationInTheSettings) {
  struct Case {
    const char* name;
    bool installed;
    int defaultOrientation;
    int dialogSets;
    int designPortrait;  // the settings' value before the command
    int stored;
  };
  // In each case the value before the command is the opposite of the one expected after it, so a
  // command that stored nothing would fail.
  const Case cases[] = {
      {"no printer: portrait", false, PrinterSettings::kPortrait, 0, 0, 1},
      {"landscape chosen in the dialog", true, PrinterSettings::kPortrait,
       PrinterSettings::kLandscape, 1, 0},
      {"portrait chosen in the dialog", true, PrinterSettings::kLandscape,
       PrinterSettings::kPortrait, 0, 1},
      {"the printer's own landscape kept", true, PrinterSettings::kLandscape, 0, 1, 0},
  };
  FakeApp app;
  Settings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_ = FakePrinters{};
    defaults_.reset();
    p_.installed = c.installed;
    p_.defaultOrientation = c.defaultOrientation;
    p_.dialogSets = c.dialogSets;
    settings.portrait = c.designPortrait;
    EXPECT_EQ(Defaults().OnFilePrintSetup(), c.stored == 1);
    EXPECT_EQ(settings.portrait, c.stored);
  }
}

// Driver sizes are in tenths of a millimetre, 254 to the inch: 2159 / 254 = 8.5 and 2794 / 254 =
// 11. The 70-character name is cut to 64, and a zero height stays zero without dropping the entry.
TEST_F(PrinterDefaultsTest, PaperSizesInInches) {
  p_.paperNames = {"A4", "Letter", QString(70, u'n')};
  p_.paperSizes = {{2100, 2970}, {2159, 2794}, {1000, 0}};
  std::vector<PaperSize> list{{"stale", 1, 1}};
  Defaults().GetPaperSizes(&list);
  // This name comes from LoadDefaults, so the defaults must be loaded before the papers are
  // queried.
  EXPECT_EQ(p_.queriedPrinter, "Office");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "A4");
  EXPECT_NEAR(list[0].width, 8.2677f, 1e-4);
  EXPECT_NEAR(list[0].height, 11.6929f, 1e-4);
  EXPECT_NEAR(list[1].width, 8.5f, 1e-4);
  EXPECT_NEAR(list[1].height, 11.0f, 1e-4);
  EXPECT_EQ(list[2].name, QString(64, u'n'));
  EXPECT_NEAR(list[2].width, 3.937f, 1e-3);
  EXPECT_EQ(list[2].height, 0.0f);
}

TEST_F(PrinterDefaultsTest, NamesAndSizesThatDoNotPairGiveNoList) {
  struct Case {
    QStringList names;
    std::vector<std::pair<int, int>> sizes;
  };
  // One size too few, one too many, and none at all: a mismatch gives an empty list, not the pairs
  // that would match.
  const Case cases[] = {
      {{"A4", "A5"}, {{2100, 2970}}},
      {{"A4"}, {{2100, 2970}, {1480, 2100}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.join(',').toStdString());
    p_.paperNames = c.names;
    p_.paperSizes = c.sizes;
    std::vector<PaperSize> list{{"stale", 1, 1}};
    Defaults().GetPaperSizes(&list);
    EXPECT_TRUE(list.empty());
  }
}

// Builds its own object because the fixture always supplies a driver; a null driver must answer
// like a missing printer, with portrait and no papers.
TEST(PrinterDefaults, WithoutPrintingSupportThereIsNoPrinter) {
  PrinterDefaults defaults(nullptr);
  EXPECT_TRUE(defaults.IsPrinterPortrait());
  std::vector<PaperSize> list;
  defaults.GetPaperSizes(&list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
