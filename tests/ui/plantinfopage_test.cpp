// The plant information page: its starting values from the stored ones
// (clamped and cleaned), the fields cleaned when they are left, the stored
// values written when Next leaves it, the values of the information record,
// the common name and the frame's title.

#include "ui/plantinfopage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <memory>

#include "core/resourceinfo.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "ui/newlibitem.h"
#include "ui/statics.h"
#include "ui/wizarddlg.h"
#include "util/units.h"

namespace {

// Kept in the order in which Store takes its arguments, as the two are paired by index.
const char* const kKeys[] = {"PI_MatAge", "PI_MatHeight", "PI_Zones"};

QString Stored(const char* key) {
  return platform::GetProfile().GetProfileString("Settings", QLatin1String(key), "<none>");
}

// Sets the stored values (null: none stored).
void Store(const char* age, const char* height, const char* zones) {
  const char* values[] = {age, height, zones};
  // Opens the profile's own file directly, because a key has to be removable as well as writable.
  // The page reads the values while it is constructed, so this must run before a page is made.
  QSettings settings(platform::GetProfile().FileName(), QSettings::IniFormat);
  for (int i = 0; i < 3; ++i) {
    const QString key = QStringLiteral("Settings/") + QLatin1String(kKeys[i]);
    if (values[i]) {
      settings.setValue(key, QString::fromUtf8(values[i]));
    } else {
      // A missing key and an empty text differ for the page: without stored zones all eleven are
      // set, while an empty list of zones means none.
      settings.remove(key);
    }
  }
  // Writes the changes to the file now, so that the profile finds them when the page asks.
  settings.sync();
}

// The expected texts come from the program's own formatting functions. The tests thus pin the
// values and their limits and do not break when the way of writing a length or an age changes.
QString Age(float months) { return FormatAge(months, 360.0f, true); }
QString Height(float inches, int decimals) {
  return FormatValue(ValueKind::Length, inches, decimals);
}

class PlantInfoPageTest : public testing::Test {
 protected:
  // Collects the text of each message box and answers OK, so a message cannot halt the run and can
  // be counted afterwards.
  PlantInfoPageTest() {
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
  }
  // The handler holds a pointer to this fixture, so the earlier one is put back before the members
  // are gone.
  ~PlantInfoPageTest() override { platform::SetMessageBoxHandler(previousBoxes_); }

  // The page shown in a wizard after a first page, with a last page after it.
  void Show(PlantInfoWizPage& page, int helpTopic = 819) {
    // The old dialog goes before its first and last page are replaced, as it was given both of
    // them.
    wizard.reset();
    first = std::make_unique<WizardPage>(1, false);
    last = std::make_unique<WizardPage>(3, false);
    wizard = std::make_unique<WizardDialog>(WizardDialog::kTemplateId, nullptr, helpTopic, 0);
    wizard->AddPage(*first, 1);
    wizard->AddPage(page, PlantInfoWizPage::kTemplateId);
    wizard->AddPage(*last, 3);
    wizard->Start();
    wizard->OnNext();
    ASSERT_EQ(wizard->CurrentPage(), &page);
  }

  FakeApp app;
  QStringList boxes;
  std::unique_ptr<WizardPage> first;
  std::unique_ptr<WizardPage> last;
  std::unique_ptr<WizardDialog> wizard;

 private:
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(PlantInfoPageTest, StartsFromTheStoredValuesClampedToTheirLimits) {
  // A bare number is an age in years, so "5" is 60 months and "40" would be 480 but stops at 360.
  // The least age is 3 months. Heights stay between 1 and 1200 inches, so 200 feet, which is 2400
  // inches, is cut to 1200. Entries among the zones that are no number from 1 to 11 are skipped
  // without spoiling the rest.
  const struct {
    const char* what;
    const char* age;
    const char* height;
    const char* zones;
    QString ageText;
    float inches;
    const char* zonesText;
  } cases[] = {
      {"first run", nullptr, nullptr, nullptr, QStringLiteral("2 years"), 36.0f,
       "1,2,3,4,5,6,7,8,9,10,11"},
      {"stored", "2 years 6 months", "80\"", "2,4,6", Age(30.0f), 80.0f, "2,4,6"},
      {"zones outside 1-11 ignored", "5", "10'", "0,3,12,5", Age(60.0f), 120.0f, "3,5"},
      {"below the limits", "1 month", "0.5\"", "", Age(3.0f), 1.0f, ""},
      {"above the limits", "40", "200'", "x,,11", Age(360.0f), 1200.0f, "11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.age, c.height, c.zones);
    PlantInfoWizPage page(6133);
    EXPECT_EQ(page.GetMatureAgeText(), c.ageText);
    EXPECT_EQ(page.GetMatureHeightText(), Height(c.inches, 0));
    // The text and the number are checked apart, since the text is rounded to no decimals while
    // the record is filled from plain inches.
    EXPECT_FLOAT_EQ(page.GetMatureHeightInches(), c.inches);
    EXPECT_EQ(page.GetZonesText(), QLatin1String(c.zonesText));
    EXPECT_TRUE(page.StoresDefaults());
  }
}

TEST_F(PlantInfoPageTest, ShowsItsValuesAndCleansTheFieldsWhenLeft) {
  Store("2", "36\"", "1,2");
  PlantInfoWizPage page(6133);
  // Set before the page is shown; the characters / : * and ? are dropped, so the label reads
  // "RedMaple".
  page.SetCommonName("Red/Mapl:e*?");
  Show(page);
  ASSERT_NE(page.GetBotanicalEdit(), nullptr);
  EXPECT_EQ(page.GetCommonNameLabel()->GetText(), QStringLiteral("RedMaple"));
  EXPECT_EQ(page.GetMatureAgeEdit()->text(), QStringLiteral("2 years"));
  EXPECT_EQ(page.GetZoneCheck(1)->GetState(), Checkbox::kChecked);
  EXPECT_EQ(page.GetZoneCheck(3)->GetState(), Checkbox::kUnchecked);
  // The zones count from 1 to 11, and the numbers next to both ends give null instead of a
  // neighbour's box.
  EXPECT_EQ(page.GetZoneCheck(0), nullptr);
  EXPECT_EQ(page.GetZoneCheck(12), nullptr);

  // Each case types into a field and calls the handler for leaving it directly, so no real change
  // of focus is needed. Double quotes turn into single ones, forbidden characters vanish and the
  // ends are trimmed. "1 m" is one month and is raised to 3; 2000 feet are 24000 inches and are
  // cut to 1200.
  const struct {
    const char* what;
    Edit* edit;
    void (PlantInfoWizPage::*leave)();
    QString typed;
    QString shown;
  } cases[] = {
      {"quotes and forbidden characters", page.GetBotanicalEdit(),
       &PlantInfoWizPage::OnBotanicalNameKillFocus, QStringLiteral("  \"Acer\" ru/b:r*u<m>|? "),
       QStringLiteral("'Acer' rubrum")},
      {"one month", page.GetMatureAgeEdit(), &PlantInfoWizPage::OnMatureAgeKillFocus,
       QStringLiteral("1 m"), Age(3.0f)},
      {"forty years", page.GetMatureAgeEdit(), &PlantInfoWizPage::OnMatureAgeKillFocus,
       QStringLiteral("40"), Age(360.0f)},
      {"no height", page.GetMatureHeightEdit(), &PlantInfoWizPage::OnMatureHeightKillFocus,
       QStringLiteral("0"), Height(1.0f, 1)},
      {"too tall", page.GetMatureHeightEdit(), &PlantInfoWizPage::OnMatureHeightKillFocus,
       QStringLiteral("2000'"), Height(1200.0f, 1)},
      {"a height", page.GetMatureHeightEdit(), &PlantInfoWizPage::OnMatureHeightKillFocus,
       QStringLiteral("5'6\""), Height(66.0f, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit->setText(c.typed);
    (page.*c.leave)();
    EXPECT_EQ(c.edit->text(), c.shown);
  }
  EXPECT_EQ(page.GetBotanicalName(), QStringLiteral("'Acer' rubrum"));
  // The last case left 5'6" in the field, 66 inches. A cleaned height is written with one decimal,
  // while the starting text has none.
  EXPECT_EQ(page.GetMatureHeightText(), Height(66.0f, 1));
}

TEST_F(PlantInfoPageTest, NextStoresTheValuesAsShownOnlyForAPageThatKeepsThem) {
  Store("2", "36\"", "1,2");
  PlantInfoWizPage page(6133);
  Show(page);
  // Ticked on this visit: it counts at once.
  page.GetZoneCheck(7)->click();
  // A click turns the box over: zone 1 was stored and goes off, zone 7 above comes on, and "1,2"
  // becomes "2,7".
  page.GetZoneCheck(1)->click();
  // The fields are filled without being left, so Next itself has to read and clean them: "4" is
  // stored as the text for 48 months.
  page.GetMatureAgeEdit()->setText("4");
  page.GetMatureHeightEdit()->setText("10'");
  wizard->OnNext();
  EXPECT_EQ(Stored("PI_Zones"), QStringLiteral("2,7"));
  EXPECT_EQ(Stored("PI_MatAge"), Age(48.0f));
  EXPECT_EQ(Stored("PI_MatHeight"), Height(120.0f, 1));
  EXPECT_EQ(page.GetZonesText(), QStringLiteral("2,7"));

  // Built from a plant, the page leaves the stored values alone.
  Store("2", "36\"", "1,2");
  // The constructor that takes a plant gives a page that does not keep its values as the next
  // starting values. It does so even with no plant, as here.
  PlantInfoWizPage fromPlant(nullptr, 7072);
  EXPECT_FALSE(fromPlant.StoresDefaults());
  Show(fromPlant);
  fromPlant.GetZoneCheck(9)->click();
  wizard->OnNext();
  EXPECT_EQ(Stored("PI_Zones"), QStringLiteral("1,2"));
  // Still the bare "2" written above. Storing the same age again in the page's own form would have
  // shown up as a longer text.
  EXPECT_EQ(Stored("PI_MatAge"), QStringLiteral("2"));
}

// A null plant does not fall back to the first-run values of 2 years, 36 inches and all zones; the
// page starts at 3 months, 1 inch and no zone.
TEST_F(PlantInfoPageTest, APlantWithoutInformationStartsAtTheMinimums) {
  PlantInfoWizPage page(nullptr, 7072);
  EXPECT_EQ(page.GetMatureAgeText(), Age(3.0f));
  EXPECT_FLOAT_EQ(page.GetMatureHeightInches(), 1.0f);
  EXPECT_EQ(page.GetZonesText(), QString());
  EXPECT_EQ(page.GetBotanicalName(), QString());
}

TEST_F(PlantInfoPageTest, TheRecordHoldsYearsAndInchesAsPlainNumbers) {
  // Months are divided by 12 and kept to two decimals at most: 30 months give 2.5 and 7 give 0.58,
  // while 24 give a plain "2". The limits hold here too, so 1000 years become 30 and 20000 feet
  // become 1200 inches.
  const struct {
    const char* age;
    const char* height;
    const char* years;
    const char* inches;
  } cases[] = {
      {"2 years", "36\"", "2", "36"},
      {"2 years 6 months", "3'", "2.5", "36"},
      {"7 months", "1.5'", "0.58", "18"},
      {"1000", "20000'", "30", "1200"},
  };
  PlantInfoWizPage page(0);
  page.SetBotanicalName("Acer");
  // Given in falling order on purpose; the record lists the zones in rising order.
  page.SetZones(plantinfo::ParseZones("11,1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    page.SetMatureAgeText(QLatin1String(c.age));
    page.SetMatureHeightText(QString::fromUtf8(c.height));
    ResourceItem record;
    // Six old values go in and four must come out, so the page has to replace the whole list.
    // Adding to it or overwriting only the first entries would leave old values behind.
    record.values = {9, 9, 9, 9, 9, 9};
    page.FillInfoRecord(record);
    ASSERT_EQ(record.values.size(), 4u);
    EXPECT_EQ(ResourceInfo::Text(record.values[0]), QStringLiteral("Acer"));
    EXPECT_EQ(ResourceInfo::Text(record.values[1]), QStringLiteral("1,11"));
    EXPECT_EQ(ResourceInfo::Text(record.values[2]), QLatin1String(c.years));
    EXPECT_EQ(ResourceInfo::Text(record.values[3]), QLatin1String(c.inches));
  }
}

TEST_F(PlantInfoPageTest, ABotanicalNameKeepsToItsFieldOfTheFile) {
  // The file is tab-separated lines: a pasted tab or line break would
  // shift the values of the item.
  PlantInfoWizPage page(0);
  page.SetBotanicalName("Acer\trubrum\r\n'Red'");
  ResourceItem record;
  page.FillInfoRecord(record);
  ASSERT_EQ(record.values.size(), 4u);
  // Each tab, carriage return and line feed turns into one space, which is why two spaces follow
  // "rubrum". Single quotes stay as they are.
  EXPECT_EQ(ResourceInfo::Text(record.values[0]), QStringLiteral("Acer rubrum  'Red'"));
}

TEST_F(PlantInfoPageTest, AnInformationFileThatCannotBeWrittenIsReported) {
  const QString folder = app.CustomDataFolder() + "plant/Custom/";
  // A folder with the name of the file stands in the way, so opening it for writing fails without
  // any change to access rights.
  ASSERT_TRUE(QDir().mkpath(folder + "Maple.inf"));
  PlantInfoWizPage page(0);
  EXPECT_FALSE(page.WriteInfFile(folder + "Maple.inf"));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Maple.inf"));
  // The same folder takes another file without trouble, so the failure above belonged to that one
  // name, and a success adds no message.
  EXPECT_TRUE(page.WriteInfFile(folder + "Birch.inf"));
  EXPECT_EQ(boxes.size(), 1);
}

TEST_F(PlantInfoPageTest, TheFrameTakesTheWizardsNameWhileThePageShows) {
  // A title id that is not 0 decides the frame's title. With 0 the title follows from the wizard,
  // which is told apart here by its help topic.
  const struct {
    int titleId;
    int helpTopic;
    const char* title;
  } cases[] = {
      {6134, 822, "Model Creation Wizard"},
      {7072, 821, "Plant Creation Wizard"},
      // Not given: the name of the wizard the page belongs to.
      {0, 820, "Picture Import Wizard"},
      {0, 819, "Model Import Wizard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PlantInfoWizPage page(c.titleId);
    Show(page, c.helpTopic);
    EXPECT_EQ(wizard->windowTitle(), QLatin1String(c.title));
    EXPECT_EQ(page.GetTitle()->text(), QStringLiteral("Enter Plant Information"));
    // The page ends with this turn of the loop, so the dialog that was given it has to go first.
    wizard.reset();
  }
}

}  // namespace
