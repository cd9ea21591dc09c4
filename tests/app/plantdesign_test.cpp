// A planting plan in Hortane Pro, the way a user makes one: a plant, a
// plant row and a plant fill placed with their tools; the design grown
// through "Plant Growth", with every kind of plant growing by the growth
// until its age cap and back again; a linear dimension and a plant legend
// added with their tools, the legend listing each kind with its quantity;
// and the design saved and opened again holding the same objects, the same
// growth and the same legend rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/growthdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/plan/caddim.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "ui/plantpropdlg.h"
#include "ui/plantsetpropdlgs.h"
#include "ui/slider.h"
#include "ui/smallpanels.h"
#include "ui/toolbar.h"

namespace {

constexpr int kCmdPlantGrowth = 1028;
constexpr int kCmdPlant = 1525;
constexpr int kCmdPlantFill = 1564;
constexpr int kCmdPlantRow = 1565;
constexpr int kCmdLinearDimension = 1588;
constexpr int kCmdPlantLegend = 1593;
constexpr int kFillPlants = 12;

QPoint ViewPercent(int x, int y) {
  const QSize size = GetView()->ClientSize();
  return {size.width() * x / 100, size.height() * y / 100};
}

// "Plant Growth" from its menu item: the slider stepped onto the months
// with one of its arrows, as a user steps it, and the dialog closed with OK.
// False when the dialog did not come up.
bool GrowDesign(AppWin& frame, int months) {
  bool shown = false;
  QTimer::singleShot(0, [&shown, months] {
    auto* dialog = dynamic_cast<GrowthDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    shown = true;
    Slider* slider = dialog->GetSlider();
    if (months > slider->GetMinimum()) {
      slider->SetValue(static_cast<float>(months) - slider->GetStep());
      slider->Step(Slider::kRightSpinId, false);
    } else {
      slider->SetValue(static_cast<float>(months) + slider->GetStep());
      slider->Step(Slider::kLeftSpinId, false);
    }
    dialog->accept();
  });
  return Trigger(frame, kCmdPlantGrowth) && shown;
}

// What a plant was at the start, for the expectations of its growth.
struct Sprout {
  const char* what;
  const Plant* plant;
  float startingAge;
  float matureAge;
  float matureHeight;
  float height;  // at no growth
};

Sprout SproutOf(const char* what, const Plant* plant) {
  return {what,
          plant,
          plant->GetStartingAge(),
          plant->GetMatureAge(),
          plant->GetMatureHeight(),
          plant->GetSize().y};
}

// The saved keys of an object opened again against those it was saved
// with: the same keys and texts; numbers may differ by a rounding step, as
// opening rebuilds an object from its stored points.
bool SameNumberOrText(const QString& a, const QString& b) {
  bool aNumber = false;
  bool bNumber = false;
  const double x = a.toDouble(&aNumber);
  const double y = b.toDouble(&bNumber);
  return aNumber && bNumber ? std::abs(x - y) <= 1e-3 : a == b;
}

void ExpectSameKeys(const QStringList& reopened, const QStringList& saved) {
  ASSERT_EQ(reopened.size(), saved.size())
      << reopened.join(QLatin1Char('\n')).toStdString() << "\n---- saved:\n"
      << saved.join(QLatin1Char('\n')).toStdString();
  for (qsizetype i = 0; i < saved.size(); ++i) {
    if (reopened[i] == saved[i]) continue;
    const QStringList a = reopened[i].split(QLatin1Char(','));
    const QStringList b = saved[i].split(QLatin1Char(','));
    bool same = a.size() == b.size() && a[0].section(QLatin1Char('='), 0, 0) ==
                                            b[0].section(QLatin1Char('='), 0, 0);
    for (qsizetype k = 0; same && k < a.size(); ++k) {
      same = SameNumberOrText(k == 0 ? a[k].section(QLatin1Char('='), 1) : a[k],
                              k == 0 ? b[k].section(QLatin1Char('='), 1) : b[k]);
    }
    EXPECT_TRUE(same) << "saved " << saved[i].toStdString() << ", opened "
                      << reopened[i].toStdString();
  }
}

// The legend's kinds by common name, with their quantities.
std::map<QString, int> LegendKinds(const CadPlantLegend& legend) {
  std::vector<PlantLegendRow> rows;
  legend.GatherRows(rows);
  std::map<QString, int> kinds;
  for (const PlantLegendRow& row : rows) kinds[row.common] += row.count;
  return kinds;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(GrowDesign(frame, 0)) << "\"Plant Growth\" shows no growth dialog";

  // ---- A plant, with the plant tool's default picture plant.
  ASSERT_TRUE(frame.OnCommand(kCmdPlant)) << "\"Plant\" starts nothing";
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(dynamic_cast<PlantPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickInView(ViewPercent(15, 15), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Plant*> plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u) << "the click placed no plant";
  Plant* plant = plants[0];

  // ---- A plant row of the default ten plants.
  ASSERT_TRUE(Trigger(frame, kCmdPlantRow)) << "no live \"Plant Row\" menu item";
  ASSERT_NE(dynamic_cast<PlantRowPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickInView(ViewPercent(30, 15), Qt::LeftButton);
  ClickInView(ViewPercent(55, 15), Qt::LeftButton);
  ClickInView(ViewPercent(80, 15), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PlantRow*> rows = SceneObjectsOf<PlantRow>();
  ASSERT_EQ(rows.size(), 1u) << "the clicks made no plant row";
  PlantRow* row = rows[0];
  ASSERT_EQ(static_cast<int>(row->GetPlants().size()), PlantRow::kDefaultNumPlants);

  // ---- A plant fill, kept to a dozen plants in its panel.
  ASSERT_TRUE(Trigger(frame, kCmdPlantFill)) << "no live \"Plant Fill\" menu item";
  ASSERT_NE(dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickSquareOutline(PercentOfView(30, 60, 30, 60));
  ASSERT_TRUE(Frames(2));
  std::vector<PlantFill*> fills = SceneObjectsOf<PlantFill>();
  ASSERT_EQ(fills.size(), 1u) << "the clicks made no plant fill";
  PlantFill* fill = fills[0];
  auto* fillPanel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(fillPanel, nullptr) << "the selected fill shows no plant fill panel";
  fillPanel->OnControl(PlantFill::kPropMaxPlants, QString::number(kFillPlants), true);
  ASSERT_TRUE(Frames(2));
  const int fillCount = static_cast<int>(fill->GetPlants().size());
  ASSERT_GT(fillCount, 0) << "the fill holds no plants";
  ASSERT_LE(fillCount, kFillPlants);
  // The row's and the fill's plants stand in their owners, not in the design.
  EXPECT_EQ(SceneObjectsOf<Plant>().size(), 1u);

  // ---- Grown: each kind grows by the growth, stops at one and a half
  // times its mature age, and shrinks back when the growth is taken back.
  const Sprout sprouts[] = {SproutOf("plant", plant), SproutOf("row plant", row->GetPlants()[0]),
                            SproutOf("fill plant", fill->GetPlants()[0])};
  for (const Sprout& s : sprouts) {
    SCOPED_TRACE(s.what);
    ASSERT_GE(s.startingAge, Plant::kMinAge);
    ASSERT_GT(s.matureAge, 0.0f);
    ASSERT_GT(s.matureHeight, 0.0f);
    EXPECT_NEAR(s.plant->GetCurrentAge(), s.startingAge, 0.01f);
  }
  // The row's kind (a perennial of three years) is past its cap at twenty
  // years of growth.
  ASSERT_GT(sprouts[1].startingAge + 240.0f, Plant::kAgeCapFactor * sprouts[1].matureAge);
  const int growths[] = {24, 240, 0, 36};
  for (int growth : growths) {
    SCOPED_TRACE(growth);
    ASSERT_TRUE(GrowDesign(frame, growth));
    ASSERT_EQ(GetSettings()->plantGrowth, growth);
    for (const Sprout& s : sprouts) {
      SCOPED_TRACE(s.what);
      const float cap = Plant::kAgeCapFactor * s.matureAge;
      const float age = std::min(s.startingAge + static_cast<float>(growth), cap);
      EXPECT_NEAR(s.plant->GetCurrentAge(), age, 0.01f);
      // The height grows with the age towards the mature height, never
      // below the smallest height of its kind.
      const float smallest = s.matureHeight < Plant::kTallMatureHeight
                                 ? Plant::kSmallHeight
                                 : Plant::kTallSmallestHeight;
      const float height = std::max(age / s.matureAge * s.matureHeight, smallest);
      EXPECT_NEAR(s.plant->GetSize().y, height, 0.001f * s.matureHeight);
      if (growth == 0) EXPECT_NEAR(s.plant->GetSize().y, s.height, 0.01f);
    }
    if (growth == 240) {
      EXPECT_NEAR(row->GetPlants()[0]->GetCurrentAge(),
                  Plant::kAgeCapFactor * sprouts[1].matureAge, 0.01f);
    }
  }
  // Every plant of the row and the fill grew alike.
  for (const Plant* each : row->GetPlants()) {
    EXPECT_FLOAT_EQ(each->GetCurrentAge(), row->GetPlants()[0]->GetCurrentAge());
  }
  for (const Plant* each : fill->GetPlants()) {
    EXPECT_FLOAT_EQ(each->GetCurrentAge(), fill->GetPlants()[0]->GetCurrentAge());
  }

  // ---- A linear dimension across the row.
  ASSERT_TRUE(PressToolbarButton(frame, kCmdLinearDimension))
      << "no enabled \"Linear Dimension\" button";
  ASSERT_NE(dynamic_cast<CadDimPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickInView(ViewPercent(30, 80), Qt::LeftButton);
  ClickInView(ViewPercent(70, 80), Qt::LeftButton);
  ClickInView(ViewPercent(50, 72), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<CadDim*> dims = SceneObjectsOf<CadDim>();
  ASSERT_EQ(dims.size(), 1u) << "the clicks made no linear dimension";
  EXPECT_GT(dims[0]->GetLength(), 1.0f);

  // ---- The plant legend, with its quantity column on.
  ASSERT_TRUE(PressToolbarButton(frame, kCmdPlantLegend)) << "no live \"Plant Legend\" button";
  ASSERT_NE(dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickInView(ViewPercent(85, 50), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<CadPlantLegend*> legends = SceneObjectsOf<CadPlantLegend>();
  ASSERT_EQ(legends.size(), 1u) << "the click made no legend";
  CadPlantLegend* legend = legends[0];
  if (!legend->GetColumns().quantity) {
    auto* legendPanel = dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg());
    ASSERT_NE(legendPanel, nullptr) << "the selected legend shows no legend panel";
    legendPanel->OnControl(CadPlantLegend::kPropQuantity, QStringLiteral("1"), true);
    ASSERT_TRUE(Frames(2));
  }
  ASSERT_TRUE(legend->GetColumns().quantity);
  const std::map<QString, int> expectedKinds = {
      {QStringLiteral("Bottle Palm"), 1},
      {QStringLiteral("Leopards Bane"), PlantRow::kDefaultNumPlants},
      {QStringLiteral("Butterfly Bush"), fillCount},
  };
  EXPECT_EQ(LegendKinds(*legend), expectedKinds);

  // ---- Saved and opened again: the same keys, growth and legend rows.
  const float ages[] = {plant->GetCurrentAge(), row->GetPlants()[0]->GetCurrentAge(),
                        fill->GetPlants()[0]->GetCurrentAge()};
  const QStringList plantKeys = SavedLines(*plant);
  const QStringList rowKeys = SavedLines(*row);
  const QStringList fillKeys = SavedLines(*fill);
  const QStringList dimKeys = SavedLines(*dims[0]);
  const QStringList legendKeys = SavedLines(*legend);
  // Growth is kept with the design: the program's growth is changed before
  // the design is opened again.
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, false));
  GetSettings()->plantGrowth = 0;
  ASSERT_TRUE(app.OpenDocumentFile(path));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(GetSettings()->plantGrowth, 36);

  plants = SceneObjectsOf<Plant>();
  rows = SceneObjectsOf<PlantRow>();
  fills = SceneObjectsOf<PlantFill>();
  dims = SceneObjectsOf<CadDim>();
  legends = SceneObjectsOf<CadPlantLegend>();
  ASSERT_EQ(plants.size(), 1u);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(dims.size(), 1u);
  ASSERT_EQ(legends.size(), 1u);
  ExpectSameKeys(SavedLines(*plants[0]), plantKeys);
  ExpectSameKeys(SavedLines(*rows[0]), rowKeys);
  ExpectSameKeys(SavedLines(*fills[0]), fillKeys);
  ExpectSameKeys(SavedLines(*dims[0]), dimKeys);
  // Opening rebuilds the dimension from its stored points: they come back
  // exactly as they were saved.
  EXPECT_EQ(SavedLines(*dims[0]), dimKeys);
  ExpectSameKeys(SavedLines(*legends[0]), legendKeys);
  ASSERT_EQ(rows[0]->GetPlants().size(), static_cast<size_t>(PlantRow::kDefaultNumPlants));
  ASSERT_EQ(fills[0]->GetPlants().size(), static_cast<size_t>(fillCount));
  EXPECT_NEAR(plants[0]->GetCurrentAge(), ages[0], 0.01f);
  EXPECT_NEAR(rows[0]->GetPlants()[0]->GetCurrentAge(), ages[1], 0.01f);
  EXPECT_NEAR(fills[0]->GetPlants()[0]->GetCurrentAge(), ages[2], 0.01f);
  EXPECT_EQ(LegendKinds(*legends[0]), expectedKinds);
  EXPECT_EQ(GetScene()->Legends().PlantLegends(), std::vector<Object*>{legends[0]});
  done = true;
}

}  // namespace

TEST(PlantDesignInTheProgram, PlaceGrowMeasureListSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plantdesign.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
