// The graphics settings dialog: what the card cannot do is greyed out with
// a note, the quality choice sets its preset and follows the boxes, the
// expensive options are confirmed before anything is stored, and OK stores
// all eight options and has the device reset itself; Cancel stores nothing.

#include "app/graphicssettingsdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "render/nulldevice.h"
#include "settingsdlgfixture.h"

namespace {

using Options = std::array<bool, HardwareSettings::kOptionCount>;

// Index n holds the tick of option n, so a whole dialog state can be compared with a preset in one
// check. Greyed boxes are read like the others, as a disabled box can still be ticked.
Options Boxes(const HardwareSettings& dialog) {
  Options ticked{};
  for (int option = 0; option < HardwareSettings::kOptionCount; ++option) {
    ticked[option] = dialog.GetBox(option)->isChecked();
  }
  return ticked;
}

// Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the signal is
// sent by hand. The index is set first so that a handler reading the combo already sees the new
// level.
void PickLevel(HardwareSettings& dialog, int level) {
  QComboBox* combo = dialog.GetQualityCombo();
  combo->setCurrentIndex(level);
  emit combo->activated(level);
}

// Makes a NullDevice the current device, so that a reset asked for by the dialog can be seen
// through IsLost(). All eight options start off, so one found on was turned on by the test or by
// the dialog.
class HardwareSettingsTest : public SettingsDialogTest {
 protected:
  HardwareSettingsTest() {
    previousDevice_ = SetDevice(&device);
    // Every option off to begin with.
    settings.coronas = settings.gamma = settings.advancedLighting = false;
    settings.antiAliasing = settings.anisotropicFiltering = settings.bumpMapping = false;
    settings.improvedWater = settings.regionEdgeEffects = false;
  }
  // Runs before the member `device` is destroyed, so the current device never points at a dead
  // object.
  ~HardwareSettingsTest() override { SetDevice(previousDevice_); }

  NullDevice device;

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(HardwareSettingsTest, OptionsTheCardCannotDoAreGreyedWithANote) {
  // Each card starts with every ability and loses one, so the notes expected for it follow from
  // that loss alone.
  GraphicsFacts levelOne = FullCard();
  levelOne.highQuality = false;
  GraphicsFacts noFiltering = FullCard();
  noFiltering.anisotropy = false;
  struct Case {
    const char* name;
    GraphicsFacts facts;
    // Unsupported options, by the note they show instead of their text.
    std::vector<std::pair<int, int>> notes;
  };
  const Case cases[] = {
      {"every ability", FullCard(), {}},
      {"capability level 1", levelOne,
       {{HardwareSettings::kImprovedWater, 4454}, {HardwareSettings::kRegionEdges, 8417}}},
      {"no anisotropic filtering", noFiltering, {{HardwareSettings::kAnisotropic, 4453}}},
      {"software renderer", NoAdapter(),
       {{HardwareSettings::kAntiAliasing, 4452},
        {HardwareSettings::kAnisotropic, 4453},
        {HardwareSettings::kImprovedWater, 4454},
        {HardwareSettings::kRegionEdges, 8417}}},
  };
  // Stored as on: an unsupported option still shows as clear.
  settings.antiAliasing = settings.anisotropicFiltering = true;
  // With these four options stored as off, the unticked boxes expected below would prove nothing
  // about the card.
  settings.improvedWater = settings.regionEdgeEffects = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HardwareSettings dialog(nullptr, c.facts);
    for (int option = 0; option < HardwareSettings::kOptionCount; ++option) {
      SCOPED_TRACE(option);
      QCheckBox* box = dialog.GetBox(option);
      // Looks the option up in the case's notes. An option without an entry counts as supported
      // and its box must be enabled.
      const auto note = std::find_if(c.notes.begin(), c.notes.end(),
                                     [option](const auto& n) { return n.first == option; });
      const bool unsupported = note != c.notes.end();
      EXPECT_EQ(box->isEnabled(), !unsupported);
      if (unsupported) {
        EXPECT_EQ(box->text(), Text(note->second));
        EXPECT_FALSE(box->isChecked());
        // A greyed box cannot be changed by hand.
        box->click();
        EXPECT_FALSE(box->isChecked());
      }
    }
    // The list keeps its three entries on every card, including the software renderer.
    EXPECT_EQ(dialog.GetQualityCombo()->count(), 3);
    EXPECT_EQ(dialog.GetQualityCombo()->itemText(2), Text(4451));
  }
}

TEST_F(HardwareSettingsTest, AQualityLevelSetsItsPresetAndStaysChosen) {
  struct Case {
    int level;
    Options boxes;  // coronas, gamma, AA, filtering, lighting, detail, water, edges
  };
  // The order matters, as one dialog goes through all three levels. Good after Best shows that a
  // preset also clears boxes: five of the eight go off. Better then only adds anti-aliasing.
  const Case cases[] = {
      {HardwareSettings::kBest, {true, true, true, true, true, true, true, true}},
      {HardwareSettings::kGood, {true, true, false, false, true, false, false, false}},
      {HardwareSettings::kBetter, {true, true, true, false, true, false, false, false}},
  };
  // On a card of capability level 1, Best ticks the greyed boxes too.
  GraphicsFacts levelOne = FullCard();
  levelOne.highQuality = false;
  for (const GraphicsFacts& facts : {FullCard(), levelOne}) {
    HardwareSettings dialog(nullptr, facts);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.level);
      PickLevel(dialog, c.level);
      EXPECT_EQ(Boxes(dialog), c.boxes);
      // Ticking a box can itself move the level, so this checks that the boxes changed by a preset
      // do not push the combo off the chosen entry.
      EXPECT_EQ(dialog.GetQualityCombo()->currentIndex(), c.level);
      EXPECT_EQ(dialog.GetQualityLevel(), c.level);
    }
  }
}

TEST_F(HardwareSettingsTest, TickingABoxMovesTheQualityLevel) {
  struct Case {
    int option;
    int level;
  };
  // A single box decides the level; the rest of the preset need not match. Improved water alone
  // gives Best, although the Best preset ticks all eight.
  const Case cases[] = {
      {HardwareSettings::kAntiAliasing, HardwareSettings::kBetter},
      {HardwareSettings::kAnisotropic, HardwareSettings::kBetter},
      {HardwareSettings::kRegionEdges, HardwareSettings::kBetter},
      {HardwareSettings::kImprovedWater, HardwareSettings::kBest},
      {HardwareSettings::kBumpMapping, HardwareSettings::kBest},
      // Coronas, gamma and advanced lighting do not count.
      {HardwareSettings::kCoronas, HardwareSettings::kGood},
      {HardwareSettings::kGamma, HardwareSettings::kGood},
      {HardwareSettings::kAdvancedLighting, HardwareSettings::kGood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Built anew for each option, so that exactly one box is ticked when the level is read.
    HardwareSettings dialog(nullptr, FullCard());
    ASSERT_EQ(dialog.GetQualityCombo()->currentIndex(), HardwareSettings::kGood);
    dialog.GetBox(c.option)->click();
    EXPECT_EQ(dialog.GetQualityCombo()->currentIndex(), c.level);
    // Clearing it again goes back to Good.
    dialog.GetBox(c.option)->click();
    EXPECT_EQ(dialog.GetQualityCombo()->currentIndex(), HardwareSettings::kGood);
  }
}

TEST_F(HardwareSettingsTest, TheDialogOpensOnTheLevelOfTheStoredOptions) {
  settings.antiAliasing = true;
  {
    HardwareSettings dialog(nullptr, FullCard());
    EXPECT_EQ(dialog.GetQualityCombo()->currentIndex(), HardwareSettings::kBetter);
  }
  // Anti-aliasing is still stored as on, so two options now point to different levels, Better and
  // Best, and the higher one has to win. The second dialog is needed because the level is tested
  // as it stands on opening.
  settings.improvedWater = true;
  HardwareSettings dialog(nullptr, FullCard());
  EXPECT_EQ(dialog.GetQualityCombo()->currentIndex(), HardwareSettings::kBest);
}

TEST_F(HardwareSettingsTest, OkStoresTheOptionsAndResetsTheDevice) {
  HardwareSettings dialog(nullptr, FullCard());
  dialog.show();
  PickLevel(dialog, HardwareSettings::kBetter);
  // Departs from the Better preset on purpose: what is stored must be the state of each box, not
  // the preset of the level.
  dialog.GetBox(HardwareSettings::kGamma)->click();  // gamma off
  dialog.accept();

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes.isEmpty());  // nothing expensive: no warning
  // Has to come after accept(): `field` copies the setting at this moment, so a table built
  // earlier would hold the old values.
  const struct {
    const char* key;
    bool field;
    bool on;
  } stored[] = {
      {"Coronas", settings.coronas, true},
      {"Gamma", settings.gamma, false},
      {"AntiAliasing", settings.antiAliasing, true},
      {"AnisotropicFiltering", settings.anisotropicFiltering, false},
      {"AdvancedLighting", settings.advancedLighting, true},
      {"BumpMapping", settings.bumpMapping, false},
      {"ImprovedWater", settings.improvedWater, false},
      {"RegionEdgeEffects", settings.regionEdgeEffects, false},
  };
  for (const auto& s : stored) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(s.field, s.on);
    // The profile is checked besides the settings in memory; an option that is off is written as
    // 0, not left out.
    EXPECT_EQ(ProfileInt(s.key), s.on ? 1 : 0);
  }
  EXPECT_TRUE(device.IsLost());
}

TEST_F(HardwareSettingsTest, TheExpensiveOptionsAreConfirmedFirst) {
  struct Case {
    const char* name;
    int option;
    int answer;
    bool stored;
  };
  const Case cases[] = {
      {"water, confirmed", HardwareSettings::kImprovedWater, platform::kIdOk, true},
      {"water, cancelled", HardwareSettings::kImprovedWater, platform::kIdCancel, false},
      {"surface detail, cancelled", HardwareSettings::kBumpMapping, platform::kIdCancel, false},
      {"surface detail, confirmed", HardwareSettings::kBumpMapping, platform::kIdOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Warnings of the previous case would otherwise be counted in this one.
    boxes.clear();
    boxAnswer = c.answer;
    // A confirmed case leaves its option on. Without this, the second case would open with water
    // already ticked and its click would clear the box instead of ticking it.
    settings.improvedWater = settings.bumpMapping = false;
    // Each case needs a device that is not yet lost, or the reset from a confirmed case would show
    // up in the cancelled one after it.
    NullDevice fresh;
    SetDevice(&fresh);
    HardwareSettings dialog(nullptr, FullCard());
    dialog.show();
    dialog.GetBox(c.option)->click();
    // Taken after the click and before OK, to show that neither answer to the warning changes the
    // ticks.
    const Options before = Boxes(dialog);
    dialog.accept();

    // Exactly one warning, whichever of the two options caused it.
    EXPECT_EQ(boxes, QStringList{Text(HardwareSettings::kIdSlowWarning)});
    // Cancelling the warning returns to the open dialog, where the user can still change the
    // choice.
    EXPECT_EQ(dialog.isVisible(), !c.stored);
    EXPECT_EQ(Boxes(dialog), before);
    // Both were cleared above and one box was clicked, so either being on means that the clicked
    // option was stored.
    EXPECT_EQ(settings.improvedWater || settings.bumpMapping, c.stored);
    EXPECT_EQ(fresh.IsLost(), c.stored);
    // `fresh` ends with this pass of the loop, so the fixture's device is made current again
    // first.
    SetDevice(&device);
  }
}

TEST_F(HardwareSettingsTest, CancelStoresNothing) {
  HardwareSettings dialog(nullptr, FullCard());
  dialog.show();
  // Best ticks both expensive options, so this also shows that the warning belongs to OK and not
  // to ticking the boxes.
  PickLevel(dialog, HardwareSettings::kBest);
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(settings.coronas);
  EXPECT_FALSE(settings.improvedWater);
  // OK writes 0 or 1, so -1 shows that the key was not written at all, not even as off.
  EXPECT_EQ(ProfileInt("Coronas"), -1);
  EXPECT_FALSE(device.IsLost());
  EXPECT_TRUE(boxes.isEmpty());
}

}  // namespace
