// The plant dialogs: the criteria's matching rule, the two criteria dialogs
// (what they show, what OK hands back, what the settings make of it), the
// zone map's region memory, the custom names with their Reset buttons, and
// Select Plants' dialog step.
#include "ui/plantsearchdlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/settings.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "ui/combobox.h"

namespace {

// Members are built before the constructor body runs, so the fake application exists when the
// profile is renamed, and it still exists when the destructor body puts the old name back. Each
// test gets a profile name of its own, which keeps values stored by one test out of the next.
class PlantDialogsTest : public testing::Test {
 protected:
  PlantDialogsTest() {
    // The counter lives as long as the process, so the first test uses a name ending in 1, the
    // second one ending in 2, and so on.
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Plant Dialogs Test %1").arg(++run));
  }
  ~PlantDialogsTest() override { platform::SetProfileName(previousProfile_); }

  // Reads the stored number straight from the profile's Settings section, past the Settings
  // object. The answer is -1 when the key is missing, so a test that expects a region number also
  // proves that something was written.
  static int ProfileInt(const char* key) {
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QString::fromLatin1(key), -1);
  }

  // Runs the step on the next modal dialog that opens, once it is up.
  static void OnNextDialog(std::function<void(QDialog&)> step) {
    // A zero timer fires once an event loop runs, which here is the loop of the modal dialog. So
    // this must be called before the call that opens the dialog. The step has to close the dialog,
    // or that blocking call does not return; locals it captures by reference must outlive it. With
    // no modal dialog up, the step is skipped silently.
    QTimer::singleShot(0, [step] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) step(*dialog);
    });
  }

  FakeApp app;

 private:
  QString previousProfile_;
};

// The criteria with their "all" flags as the settings compute them.
PlantSearchCriteria Normalised(PlantSearchCriteria criteria) {
  criteria.allTypes = std::all_of(criteria.types.begin(), criteria.types.end(),
                                  [](bool on) { return on; });
  criteria.allZones = std::all_of(criteria.zones.begin(), criteria.zones.end(),
                                  [](bool on) { return on; });
  return criteria;
}

TEST_F(PlantDialogsTest, CriteriaMatchNamesZonesAndTypes) {
  // The values are indexes into the criteria's types array, so the order matters: kTrees is 3, the
  // position of "Trees" in the type names.
  enum Flag { kAnnuals, kPerennials, kWater, kTrees, kShrubs, kTropical, kCactus };
  // The edit starts from default criteria; the four strings after it are the plant to be matched,
  // and the last field is the expected answer.
  struct Case {
    const char* name;
    std::function<void(PlantSearchCriteria&)> edit;
    const char* common;
    const char* botanical;
    const char* zones;
    const char* type;
    bool matches;
  };
  const auto noEdit = [](PlantSearchCriteria&) {};
  // The zones array counts from 0 and the zones from 1, so index 2 is zone 3.
  const auto clearZone3 = [](PlantSearchCriteria& c) { c.zones[2] = false; };
  // Everything is cleared before zone 5, at index 4, is ticked. A plant in "4,5" then matches
  // through its 5 alone, and one in "6,7" has nothing ticked.
  const auto only5 = [](PlantSearchCriteria& c) {
    c.zones.fill(false);
    c.zones[4] = true;
  };
  // With one type cleared the type text starts to count: "Vines" or an empty type matched under
  // the defaults but fails here, since neither names a ticked type.
  const auto clearTrees = [](PlantSearchCriteria& c) { c.types[kTrees] = false; };
  const Case cases[] = {
      // Everything wanted: any plant, with or without zones, of any type.
      {"defaults", noEdit, "Maple", "Acer", "5,6", "Trees", true},
      {"defaults, no zones", noEdit, "Maple", "Acer", "", "Trees", true},
      {"defaults, a type outside the seven", noEdit, "Ivy", "", "", "Vines", true},
      // One zone cleared: the plant needs one ticked zone of its own.
      {"zones 5 and 6 while 3 is cleared", clearZone3, "", "", "5,6", "", true},
      {"zone 3 only while 3 is cleared", clearZone3, "", "", "3", "", false},
      {"zone 12 is no zone", clearZone3, "", "", "12", "", false},
      {"zone 0 is no zone", clearZone3, "", "", "0", "", false},
      {"no zones", clearZone3, "", "", "", "", false},
      {"text for zones", clearZone3, "", "", "warm", "", false},
      {"spaces around a zone", clearZone3, "", "", " 2 , 4 ", "", true},
      {"only zone 5 ticked, plant in 5", only5, "", "", "4,5", "", true},
      {"only zone 5 ticked, plant in 6", only5, "", "", "6,7", "", false},
      // One type cleared: the others still match, in any case.
      {"shrubs while Trees is cleared", clearTrees, "", "", "", "shrubs", true},
      {"trees while Trees is cleared", clearTrees, "", "", "", "TREES", false},
      {"an unknown type while Trees is cleared", clearTrees, "", "", "", "Vines", false},
      {"no type while Trees is cleared", clearTrees, "", "", "", "", false},
      // Name parts anywhere in the name, ignoring case.
      {"part of the common name",
       [](PlantSearchCriteria& c) { c.commonName = QStringLiteral("map"); }, "Japanese Maple",
       "", "", "", true},
      {"common name in other case",
       [](PlantSearchCriteria& c) { c.commonName = QStringLiteral("MAPLE"); }, "Red maple", "",
       "", "", true},
      {"common name missing",
       [](PlantSearchCriteria& c) { c.commonName = QStringLiteral("oak"); }, "Red maple", "",
       "", "", false},
      {"a plant without a name holds no part",
       [](PlantSearchCriteria& c) { c.commonName = QStringLiteral("a"); }, "", "", "", "",
       false},
      {"botanical part",
       [](PlantSearchCriteria& c) { c.botanicalName = QStringLiteral("palm"); }, "Maple",
       "Acer palmatum", "", "", true},
      {"botanical part missing",
       [](PlantSearchCriteria& c) { c.botanicalName = QStringLiteral("rubrum"); }, "Maple",
       "Acer palmatum", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantSearchCriteria criteria;
    c.edit(criteria);
    // The flags are computed after the edit, because they depend on the arrays the edit has just
    // changed.
    criteria = Normalised(criteria);
    EXPECT_EQ(MatchesPlantCriteria(criteria, QString::fromUtf8(c.common),
                                   QString::fromUtf8(c.botanical), QString::fromUtf8(c.zones),
                                   QString::fromUtf8(c.type)),
              c.matches);
  }
}

TEST_F(PlantDialogsTest, TypeNamesFollowTheFlagOrder) {
  const char* const names[] = {"Annuals", "Perennials", "Water Garden", "Trees",
                               "Shrubs",  "Tropical",   "Cactus"};
  // The table must hold one name per flag, in flag order, as it is indexed with the flag itself.
  for (int flag = 0; flag < PlantSearchCriteria::kTypeCount; ++flag)
    EXPECT_EQ(PlantTypeName(flag), QString::fromLatin1(names[flag]));
  // The count is one past the last flag, so this is the first value outside the range; it gives an
  // empty name instead of a neighbour's.
  EXPECT_TRUE(PlantTypeName(PlantSearchCriteria::kTypeCount).isEmpty());
}

// Both criteria dialogs show the criteria given, hand back what was ticked
// and typed (names trimmed), and the settings recompute the "all" flags.
TEST_F(PlantDialogsTest, CriteriaDialogsShowAndReturnTheCriteria) {
  // The two dialogs share their controls and differ in the texts and the help topic. The select
  // field picks the class here and the settings record further down.
  struct Case {
    bool select;
    const char* caption;
    const char* group;
    const char* ok;
    int help;
  };
  const Case cases[] = {{false, "Search for Plants", "Search options", "Search", 689},
                        {true, "Select Plants", "Selection options", "Select Plants", 616}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Settings settings;
    PlantSearchCriteria given;
    given.commonName = QStringLiteral("rose");
    // Just the array entries change; the "all" flags are not recomputed, so the checks below show
    // that the boxes follow the single entries.
    given.types[3] = false;  // Trees
    given.zones[10] = false;  // zone 11
    // Both dialogs derive from PlantCriteriaDlg, so one pointer of that type lets the same checks
    // run on either.
    std::unique_ptr<PlantCriteriaDlg> dialog;
    if (c.select) {
      dialog = std::make_unique<PlantSelectDlg>(given, nullptr);
    } else {
      dialog = std::make_unique<PlantSearchDlg>(given, nullptr);
    }
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(dialog->GetHelpTopic(), c.help);
    EXPECT_EQ(dialog->Item<QGroupBox>(PlantCriteriaDlg::kGroupId)->title(),
              QString::fromLatin1(c.group));
    bool okFound = false;
    // The OK button is found by its two marks together, being the default button and having the
    // expected text. The result is gathered over the whole list, as the dialog has other buttons
    // too.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      okFound = okFound || (button->isDefault() && button->text() == QString::fromLatin1(c.ok));
    EXPECT_TRUE(okFound);

    // Shown as given.
    EXPECT_EQ(dialog->GetCommonEdit()->text(), QStringLiteral("rose"));
    // The control ids run parallel to the arrays: kTypeIds[3] is the box of types[3], kZoneIds[10]
    // that of zones[10]. A box left ticked is checked beside each cleared one, so a dialog that
    // cleared everything would fail.
    EXPECT_FALSE(dialog->Item<QCheckBox>(PlantCriteriaDlg::kTypeIds[3])->isChecked());
    EXPECT_TRUE(dialog->Item<QCheckBox>(PlantCriteriaDlg::kTypeIds[4])->isChecked());
    EXPECT_FALSE(dialog->Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[10])->isChecked());
    EXPECT_TRUE(dialog->Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[0])->isChecked());

    // Edited: Trees and zone 11 ticked again, zone 4 cleared, names typed
    // with spaces around them.
    dialog->Item<QCheckBox>(PlantCriteriaDlg::kTypeIds[3])->setChecked(true);
    dialog->Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[10])->setChecked(true);
    dialog->Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[3])->setChecked(false);
    // Spaces and a tab surround the names, so the trimmed results below cannot come from handing
    // back the raw text.
    dialog->GetCommonEdit()->setText(QStringLiteral("  Red Maple "));
    dialog->GetBotanicalEdit()->setText(QStringLiteral("\tAcer "));
    dialog->accept();
    const PlantSearchCriteria& back = dialog->GetCriteria();
    EXPECT_EQ(back.commonName, QStringLiteral("Red Maple"));
    EXPECT_EQ(back.botanicalName, QStringLiteral("Acer"));
    EXPECT_TRUE(back.types[3]);
    EXPECT_FALSE(back.zones[3]);
    EXPECT_TRUE(back.zones[10]);

    // Stored: every type ticked, one zone not.
    if (c.select) {
      // Each dialog has its own record in the settings. The criteria are stored through the
      // matching setter and read back through the matching getter.
      settings.SetDesignPlantSearch(back);
    } else {
      settings.SetLibraryPlantSearch(back);
    }
    const PlantSearchCriteria& stored =
        c.select ? settings.GetDesignPlantSearch() : settings.GetLibraryPlantSearch();
    // Trees was ticked again, so all types are on; zone 4 was cleared, so the zones are not all
    // on. Both flags had to be worked out from the returned arrays.
    EXPECT_TRUE(stored.allTypes);
    EXPECT_FALSE(stored.allZones);
    EXPECT_EQ(stored.commonName, QStringLiteral("Red Maple"));
  }
}

TEST_F(PlantDialogsTest, CancelHandsBackTheCriteriaAsGiven) {
  Settings settings;
  // Default criteria have no name and every zone ticked, so either edit below would show if a
  // cancelled dialog handed it back.
  PlantSearchDlg dialog(PlantSearchCriteria(), nullptr);
  dialog.show();
  dialog.GetCommonEdit()->setText(QStringLiteral("fern"));
  dialog.Item<QCheckBox>(PlantCriteriaDlg::kZoneIds[0])->setChecked(false);
  dialog.reject();
  EXPECT_TRUE(dialog.GetCriteria().commonName.isEmpty());
  EXPECT_TRUE(dialog.GetCriteria().zones[0]);
}

TEST_F(PlantDialogsTest, ZonesButtonShowsTheMapAndLeavesTheCriteria) {
  Settings settings;
  settings.SetPlantZoneMap(5);
  PlantSelectDlg dialog(PlantSearchCriteria(), nullptr);
  dialog.show();
  // Stays -1 unless the dialog that opens really is the zone map.
  int region = -1;
  // The map is rejected whatever its type, so a wrong dialog makes the region check fail and does
  // not leave the click below waiting.
  OnNextDialog([&region](QDialog& map) {
    if (auto* zones = dynamic_cast<PlantZoneDlg*>(&map)) region = zones->GetRegion();
    map.reject();
  });
  // The click does not return until the map is closed, so the region has been read by the next
  // line.
  dialog.GetZonesButton()->click();
  EXPECT_EQ(region, 5);
  // Rejecting the map closes the map alone; the criteria dialog stays open and can still be
  // accepted.
  EXPECT_TRUE(dialog.isVisible());
  dialog.accept();
  // Region 5 on the map has nothing to do with zone 5, which is index 4 here: its tick must be
  // untouched.
  EXPECT_TRUE(dialog.GetCriteria().zones[4]);
}

TEST_F(PlantDialogsTest, ZoneMapOpensOnTheStoredRegion) {
  struct Case {
    int stored;
    int opened;
  };
  // Regions run from 0 to 8. Values on either side, such as -1 and 9, open region 0, while 8 as
  // the last valid one is kept.
  const Case cases[] = {{-1, 0}, {0, 0}, {3, 3}, {8, 8}, {9, 0}, {100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Settings settings;
    // The field is set directly and not through SetPlantZoneMap, so the out-of-range values reach
    // the dialog as they are.
    settings.plantZoneMap = c.stored;
    PlantZoneDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetRegion(), c.opened);
    EXPECT_EQ(dialog.GetRegionCombo()->currentIndex(), c.opened);
    EXPECT_EQ(dialog.GetShownPicture(), PlantZoneDlg::RegionPicture(c.opened));
  }
}

TEST_F(PlantDialogsTest, ZoneMapFollowsTheRegionAndCloseRemembersIt) {
  Settings settings;
  settings.SetPlantZoneMap(0);
  {
    PlantZoneDlg dialog(nullptr);
    dialog.show();
    // The count is asserted first, since the item texts below are read at fixed positions, the
    // last one at 8.
    ASSERT_EQ(dialog.GetRegionCombo()->count(), PlantZoneDlg::kRegionCount);
    EXPECT_EQ(dialog.GetRegionCombo()->itemText(0), QStringLiteral("Eastern United States"));
    EXPECT_EQ(dialog.GetRegionCombo()->itemText(8), QStringLiteral("Hawaii"));
    // A new selection shows its map at once.
    dialog.GetRegionCombo()->setCurrentIndex(6);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the test sends
    // it itself to stand in for the user's pick.
    emit dialog.GetRegionCombo()->activated(6);
    EXPECT_EQ(dialog.GetShownPicture(), QStringLiteral("data\\ui\\plantzone_australia.jpg"));
    // Escape keeps the stored region.
    dialog.reject();
    EXPECT_EQ(settings.plantZoneMap, 0);
  }
  // A second dialog makes the same kind of change but ends with accept, so the way of closing is
  // what decides whether the region is stored.
  PlantZoneDlg dialog(nullptr);
  dialog.show();
  dialog.GetRegionCombo()->setCurrentIndex(7);
  emit dialog.GetRegionCombo()->activated(7);
  EXPECT_EQ(dialog.GetShownPicture(), QStringLiteral("data\\ui\\plantzone_mexico.jpg"));
  dialog.accept();
  EXPECT_EQ(settings.plantZoneMap, 7);
  // The settings object and the profile are checked separately: the new region must be written out
  // as well as held in memory.
  EXPECT_EQ(ProfileInt("PlantZoneMap"), 7);
}

TEST_F(PlantDialogsTest, RegionTablesCoverTheNineRegions) {
  // The position in this table is the region number, from 0 for us_east to 8 for hawaii. It must
  // agree with the order of the combo box, whose index is used as the region.
  const char* const files[] = {"us_east",   "us_west",   "canada_east",
                               "canada_west", "alaska", "europe",
                               "australia", "mexico",    "hawaii"};
  for (int region = 0; region < PlantZoneDlg::kRegionCount; ++region) {
    EXPECT_FALSE(PlantZoneDlg::RegionName(region).isEmpty()) << region;
    EXPECT_EQ(PlantZoneDlg::RegionPicture(region),
              QStringLiteral("data\\ui\\plantzone_%1.jpg").arg(QString::fromLatin1(files[region])));
  }
  // These are the nearest values outside both ends of the range; each gives empty texts, not a
  // read past a table.
  for (int outside : {-1, PlantZoneDlg::kRegionCount}) {
    EXPECT_TRUE(PlantZoneDlg::RegionName(outside).isEmpty());
    EXPECT_TRUE(PlantZoneDlg::RegionPicture(outside).isEmpty());
  }
}

TEST_F(PlantDialogsTest, CustomNamesResetToTheirDefaults) {
  struct Case {
    const char* name;
    const char* defaultCommon;
    const char* defaultBotanical;
    // Whether the button can be pressed: it follows whether there is a default for that one field,
    // independently of the other.
    bool commonReset;
    bool botanicalReset;
  };
  const Case cases[] = {{"both defaults", "Maple", "Acer", true, true},
                        {"no defaults", "", "", false, false},
                        {"common only", "Maple", "", true, false},
                        {"botanical only", "", "Acer", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantNamesDlg dialog(QStringLiteral("My tree"), QStringLiteral("Arbor mea"),
                               QString::fromLatin1(c.defaultCommon),
                               QString::fromLatin1(c.defaultBotanical), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.GetCommonEdit()->text(), QStringLiteral("My tree"));
    EXPECT_EQ(dialog.GetBotanicalEdit()->text(), QStringLiteral("Arbor mea"));
    EXPECT_EQ(dialog.GetResetCommon()->isEnabled(), c.commonReset);
    EXPECT_EQ(dialog.GetResetBotanical()->isEnabled(), c.botanicalReset);
  }

  // With both defaults present, the buttons are pressed one after the other to show that each acts
  // on its own field.
  PlantNamesDlg dialog(QStringLiteral("My tree"), QStringLiteral("Arbor mea"),
                             QStringLiteral("Maple"), QStringLiteral("Acer"), nullptr);
  dialog.show();
  // A Reset keeps what was typed into the other field.
  dialog.GetBotanicalEdit()->setText(QStringLiteral("Acer typed"));
  dialog.GetResetCommon()->click();
  EXPECT_EQ(dialog.GetCommonEdit()->text(), QStringLiteral("Maple"));
  EXPECT_EQ(dialog.GetBotanicalEdit()->text(), QStringLiteral("Acer typed"));
  dialog.GetResetBotanical()->click();
  EXPECT_EQ(dialog.GetBotanicalEdit()->text(), QStringLiteral("Acer"));
}

TEST_F(PlantDialogsTest, CustomNamesComeBackTrimmedOnOneLine) {
  PlantNamesDlg dialog(QString(), QString(), QString(), QString(), nullptr);
  dialog.show();
  // The line break inside the name turns into one space and the outer spaces go, leaving "Red
  // Maple".
  dialog.GetCommonEdit()->setText(QStringLiteral("  Red\nMaple "));
  // A carriage return and line feed together count as one break, so a single space results; the
  // break at the end disappears.
  dialog.GetBotanicalEdit()->setText(QStringLiteral("Acer\r\nrubrum\n"));
  dialog.accept();
  EXPECT_EQ(dialog.GetCommonName(), QStringLiteral("Red Maple"));
  EXPECT_EQ(dialog.GetBotanicalName(), QStringLiteral("Acer rubrum"));
}

TEST_F(PlantDialogsTest, SelectPlantsStoresTheDesignCriteriaOnOk) {
  Settings settings;
  DialogPlantSelection selection;
  // Cancel: nothing stored.
  OnNextDialog([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("CommonName"))->setText(QStringLiteral("x"));
    dialog.reject();
  });
  EXPECT_FALSE(selection.RunDialog());
  EXPECT_TRUE(settings.GetDesignPlantSearch().commonName.isEmpty());

  OnNextDialog([](QDialog& dialog) {
    auto* select = dynamic_cast<PlantSelectDlg*>(&dialog);
    ASSERT_NE(select, nullptr);
    select->GetCommonEdit()->setText(QStringLiteral(" oak "));
    // Clearing the first type alone makes the stored allTypes false, while allZones stays true
    // because no zone was touched.
    select->Item<QCheckBox>(PlantCriteriaDlg::kTypeIds[0])->setChecked(false);
    select->accept();
  });
  EXPECT_TRUE(selection.RunDialog());
  const PlantSearchCriteria& stored = settings.GetDesignPlantSearch();
  EXPECT_EQ(stored.commonName, QStringLiteral("oak"));
  EXPECT_FALSE(stored.types[0]);
  EXPECT_FALSE(stored.allTypes);
  EXPECT_TRUE(stored.allZones);
  // The library's search is another record.
  EXPECT_TRUE(settings.GetLibraryPlantSearch().allTypes);
}

}  // namespace
