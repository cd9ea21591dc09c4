// The terrain settings dialog: what it opens with (the stored resolution
// read back into one of three, the material values cut to whole numbers),
// typed sizes and angles rounded into their limits when their field is
// left, the detail texture offered only for a picture, and what OK stores
// and does to the terrain (a new grid at the new resolution, the compass
// placed again only when the resolution changed); Cancel changes nothing.
// Also the ruler origin the terrain's sizing moves and the sizing the
// settings hand the terrain.

#include "app/terrainsettingsdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/appterrain.h"
#include "app/settings.h"
#include "dialoginput.h"
#include "objects/plan/compass.h"
#include "objects/terrain/terrain.h"
#include "render/texture.h"
#include "sceneviewfixture.h"
#include "settingsdlgfixture.h"
#include "ui/slider.h"
#include "util/units.h"

namespace {

// Counts the compass placements that a reset makes.
class CountingCompassSettings final : public CompassSettings {
 public:
  Point3 GetPosition() const override { return position; }
  void SetPosition(const Point3& p) override {
    position = p;
    ++placements;
  }
  float GetSize() const override { return size; }
  void SetSize(float s) override { size = s; }
  float GetAngle() const override { return 0.0f; }
  void SetAngle(float) override {}
  Point2 GetDrawingExtent() const override { return Point2(1200.0f, 1200.0f); }
  bool IsRunFlagOn() const override { return false; }
  bool IsRenderingHighRes() const override { return false; }

  Point3 position;
  float size = 1.0f;
  int placements = 0;
};

class TerrainSettingsTest : public SceneViewFixture<> {
 protected:
  TerrainSettingsTest() {
    MakeScene(false);
    previousCompass_ = SetCompassSettings(&compass);
    // A lot of 1536 x 768 units.
    settings.drawingSize = Point2(1536.0f / 120.0f, 768.0f / 120.0f);
    settings.printScaleWorld = 120.0f;
    settings.printScalePaper = 1.0f;
    settings.terrainRes = 6.0f;
    TerrainSizing sizing;
    TerrainSizingFromSettings(&settings, 256, sizing);
    terrain.SetLotSize(sizing);
  }
  ~TerrainSettingsTest() override { SetCompassSettings(previousCompass_); }

  CountingCompassSettings compass;
  Terrain terrain{1, 1};

 private:
  CompassSettings* previousCompass_ = nullptr;
};

TEST_F(TerrainSettingsTest, OpensWithTheStoredValues) {
  struct Case {
    float terrainRes;
    int index;
    const char* label;
  };
  // Only 12 and 4 have resolutions of their own; anything else is medium.
  const Case cases[] = {{12.0f, 0, "Low (coarse)"}, {12.000001f, 0, "Low (coarse)"},
                        {6.0f, 1, "Medium"},        {4.0f, 2, "High (fine)"},
                        {8.0f, 1, "Medium"},        {0.0f, 1, "Medium"},
                        {-4.0f, 1, "Medium"}};
  settings.terrainMaterialSize = 72.9f;
  settings.terrainMaterialAngle = 45.7f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terrainRes);
    settings.terrainRes = c.terrainRes;
    TerrainSettings dialog(nullptr, &terrain);
    EXPECT_EQ(dialog.GetResolution(), c.index);
    EXPECT_EQ(dialog.GetResolutionSlider()->GetValue(), static_cast<float>(c.index));
    EXPECT_EQ(dialog.GetResolutionLabel()->text(), QString::fromLatin1(c.label));
    // Truncated, not rounded.
    EXPECT_EQ(dialog.GetSize(), 72);
    EXPECT_EQ(dialog.GetAngle(), 45);
    EXPECT_EQ(dialog.GetSizeEdit()->text(), FormatValue(ValueKind::Length, 72.0f, 0));
  }
}

TEST_F(TerrainSettingsTest, TypedSizesAndAnglesAreRoundedIntoTheirLimits) {
  struct Case {
    const char* name;
    bool size;  // else the angle
    QString typed;
    int value;
  };
  const Case cases[] = {
      {"size below the smallest", true, QStringLiteral("3\""), 6},
      {"size above the largest", true, QStringLiteral("500\""), 120},
      {"size halves round up", true, QStringLiteral("10.5\""), 11},
      {"size below a half rounds down", true, QStringLiteral("10.4\""), 10},
      {"size in feet", true, QStringLiteral("2'"), 24},
      {"size that is no length", true, QStringLiteral("grass"), 6},
      {"negative angle", false, QStringLiteral("-20"), 0},
      {"angle past a turn", false, QStringLiteral("400"), 359},
      {"angle halves round up", false, QStringLiteral("44.5"), 45},
      {"angle that is no number", false, QStringLiteral("north"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainSettings dialog(nullptr, &terrain);
    QLineEdit* edit = c.size ? dialog.GetSizeEdit() : dialog.GetAngleEdit();
    Slider* slider = c.size ? dialog.GetSizeSlider() : dialog.GetAngleSlider();
    TypeAndLeave(edit, c.typed);
    EXPECT_EQ(c.size ? dialog.GetSize() : dialog.GetAngle(), c.value);
    EXPECT_EQ(slider->GetValue(), static_cast<float>(c.value));
    EXPECT_EQ(edit->text(), FormatValue(c.size ? ValueKind::Length : ValueKind::Angle,
                                        static_cast<float>(c.value), 0));
  }
}

TEST_F(TerrainSettingsTest, TheDetailTextureGoesOnlyWithAPicture) {
  TerrainSettings dialog(nullptr, &terrain);
  EXPECT_TRUE(dialog.GetDetailBox()->isEnabled());  // the default ground picture
  TextureKey gradient;
  gradient.kind = TextureKey::kGradient;
  struct Step {
    QString material;
    bool enabled;
  };
  const Step steps[] = {{FormatColorTextureKey(0xFF336633u), false},
                        {FormatTextureKey(gradient), false},
                        {QStringLiteral("data\\terrain\\terrain2.jpg"), true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(qPrintable(step.material));
    dialog.SetMaterialText(step.material);
    EXPECT_EQ(dialog.GetMaterialText(), step.material);
    EXPECT_EQ(dialog.GetDetailBox()->isEnabled(), step.enabled);
  }
}

TEST_F(TerrainSettingsTest, OkStoresTheValuesAndMakesTheGridAgain) {
  struct Case {
    const char* name;
    float storedRes;
    int chosen;
    float storedAfter;
    int verticesPerRow;  // of the 1536-unit side
    int placements;
  };
  const Case cases[] = {
      {"coarser", 6.0f, 0, 12.0f, 129, 1},
      {"finer", 6.0f, 2, 4.0f, 385, 1},
      // A value no resolution stands for opens as medium and is stored as 6.
      {"odd value kept at medium", 8.0f, 1, 6.0f, 257, 1},
      // The same resolution still makes the grid again, but leaves the
      // compass where it is.
      {"unchanged", 6.0f, 1, 6.0f, 257, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.terrainRes = c.storedRes;
    compass.placements = 0;
    TerrainSizing sizing;
    TerrainSizingFromSettings(&settings, 256, sizing);
    terrain.SetLotSize(sizing);
    terrain.Heights()[terrain.VertexIndex(20, 20)] = 320;
    terrain.ClearDirtyHeights();
    terrain.ClearDirtyRegions();
    scene->ClearModified();

    TerrainSettings dialog(nullptr, &terrain);
    dialog.GetResolutionSlider()->SetValue(static_cast<float>(c.chosen));
    dialog.GetOverheadBox()->setChecked(false);
    dialog.GetSoftenBox()->setChecked(true);
    dialog.GetDetailBox()->setChecked(false);
    dialog.SetMaterialText(QStringLiteral("data\\terrain\\terrain2.jpg"));
    // Typed but never left: corrected at OK.
    dialog.GetSizeEdit()->setText(QStringLiteral("200\""));
    dialog.GetAngleEdit()->setText(QStringLiteral("90"));
    dialog.accept();

    EXPECT_EQ(settings.terrainRes, c.storedAfter);
    EXPECT_FALSE(settings.terrainOverheadLighting);
    EXPECT_TRUE(settings.softenRegionEdges);
    EXPECT_FALSE(settings.renderTerrainDetail);
    EXPECT_EQ(settings.terrainMaterialSize, 120.0f);
    EXPECT_EQ(settings.terrainMaterialAngle, 90.0f);
    EXPECT_EQ(terrain.GetGroundTexture(), QStringLiteral("data\\terrain\\terrain2.jpg"));
    EXPECT_TRUE(scene->IsModified());
    // A new grid for the drawing extent: flat, wholly dirty, and with the
    // softened edges' smaller region masks.
    EXPECT_EQ(terrain.VerticesPerRow(), c.verticesPerRow);
    EXPECT_FLOAT_EQ(terrain.LotSize().x, 1536.0f);
    EXPECT_EQ(terrain.Heights()[terrain.VertexIndex(20, 20)], 0);
    EXPECT_EQ(terrain.DirtyHeights(), terrain.GridBounds());
    EXPECT_EQ(terrain.DirtyRegions(), terrain.GridBounds());
    EXPECT_EQ(terrain.RegionMaskSize(), 128);
    EXPECT_EQ(compass.placements, c.placements);
    settings.softenRegionEdges = false;
    settings.terrainOverheadLighting = true;
  }
}

TEST_F(TerrainSettingsTest, CancelKeepsEverythingAChosenMaterialToo) {
  settings.terrainRes = 6.0f;
  terrain.ClearDirtyHeights();
  const QString texture = terrain.GetGroundTexture();
  scene->ClearModified();
  TerrainSettings dialog(nullptr, &terrain);
  dialog.GetResolutionSlider()->SetValue(0.0f);
  dialog.SetMaterialText(FormatColorTextureKey(0xFF336633u));
  TypeAndLeave(dialog.GetSizeEdit(), QStringLiteral("30\""));
  dialog.reject();
  EXPECT_EQ(settings.terrainRes, 6.0f);
  EXPECT_EQ(settings.terrainMaterialSize, 72.0f);
  EXPECT_EQ(terrain.GetGroundTexture(), texture);
  EXPECT_EQ(terrain.VerticesPerRow(), 257);
  EXPECT_TRUE(terrain.DirtyHeights().Width() <= 0);
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(compass.placements, 0);
}

// ---- What the settings give the terrain.

TEST_F(TerrainSettingsTest, TheSettingsSizeTheTerrain) {
  settings.terrainRes = 4.0f;
  settings.softenRegionEdges = true;
  TerrainSizing sizing;
  ASSERT_TRUE(TerrainSizingFromSettings(&settings, 300, sizing));
  EXPECT_FLOAT_EQ(sizing.lotX, 1536.0f);
  EXPECT_FLOAT_EQ(sizing.lotZ, 768.0f);
  EXPECT_EQ(sizing.cellSize, 4.0f);
  EXPECT_EQ(sizing.maxRegionMaskSize, 300);
  EXPECT_TRUE(sizing.softenRegionEdges);
  // Without settings the sizing is left as it was.
  TerrainSizing untouched;
  untouched.cellSize = 12.0f;
  EXPECT_FALSE(TerrainSizingFromSettings(nullptr, 300, untouched));
  EXPECT_EQ(untouched.cellSize, 12.0f);
}

// The Settings menu's item opens the dialog over the main window, also
// while a walkthrough runs; OK there stores the resolution even without a
// terrain of the program's own.
using TerrainSettingsCommandTest = SettingsCommandTest;

TEST_F(TerrainSettingsCommandTest, TheMenuItemOpensTheDialog) {
  for (const bool walkthrough : {false, true}) {
    SCOPED_TRACE(walkthrough);
    scene->Flags().SetWalkthroughRunning(walkthrough);
    settings.terrainRes = 6.0f;
    EXPECT_TRUE(frame->IsCommandAvailable(TerrainSettings::kCommand));
    EXPECT_EQ(RunCommand(TerrainSettings::kCommand,
                         [](QDialog& d) {
                           static_cast<TerrainSettings&>(d).GetResolutionSlider()->SetValue(2.0f);
                           d.accept();
                         }),
              QStringLiteral("TerrainSettings"));
    EXPECT_EQ(settings.terrainRes, 4.0f);
  }
  scene->Flags().SetWalkthroughRunning(false);
}

TEST(TerrainRulerOrigin, OnlyAnOriginAtZeroMovesToTheLotsCorner) {
  struct Case {
    const char* name;
    Point3 origin;
    Point3 after;
  };
  const Case cases[] = {
      {"at zero", Point3(0, 0, 0), Point3(0, 0, 768)},
      {"within the tolerance", Point3(0.000001f, -0.000001f, 0), Point3(0, 0, 768)},
      {"set by the user", Point3(120, 0, 0), Point3(120, 0, 0)},
      {"just beyond the tolerance", Point3(0, 0, 0.0001f), Point3(0, 0, 0.0001f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp app;
    Settings settings;
    settings.rulerOrigin = c.origin;
    PlaceRulerOriginForLot(settings, Point3(1536, 3600, 768));
    EXPECT_EQ(settings.rulerOrigin, c.after);
  }
}

}  // namespace
