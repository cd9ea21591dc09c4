// The pond in Hortane Pro, run whole: the menu's "Pond" starts its add tool
// with the pond's options; four clicks in the view draw a closed outline
// and the pond is dug there with water in it and rocks along every edge;
// the pond's panel deepens it and lowers its water, Undo and Redo take the
// changes back and forth, the border mode of the panel edits the rock
// edges, the materials list holds the pond and its rocks, and the design
// saved and opened again holds the same pond.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/pond.h"
#include "ui/pondpropdlg.h"
#include "util/materialslist.h"

namespace {

constexpr int kCmdPond = 1526;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// What the materials list gives for the item and source, all kinds of
// quantity added up.
float Listed(const QString& item, const QString& source) {
  MaterialsList list;
  GetScene()->Materials().BuildMaterialsList(list, false, false);
  float total = 0.0f;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      if (entry.kindDescription == item && entry.source == source) total += entry.quantity;
    }
  }
  return total;
}

void Drive(App& app, const QString& file, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPond)) << "the Pond button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPond)) << "no live \"Pond\" menu item";
  auto* options = dynamic_cast<PondPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no pond options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Pond::kPropDepth), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Pond*> ponds = SceneObjectsOf<Pond>();
  ASSERT_EQ(ponds.size(), 1u) << "the clicks made no pond";
  Pond* pond = ponds[0];
  EXPECT_TRUE(pond->IsSelected());
  ASSERT_FALSE(pond->GetShape()->curves.empty());
  EXPECT_TRUE(pond->GetShape()->curves[0]->closed);
  EXPECT_EQ(pond->GetShape()->curves[0]->points.size(), 4u);
  for (const CurvePoint& p : pond->GetShape()->curves[0]->points)
    EXPECT_EQ(p.params[Pond::kParamRocks], 1.0f);
  EXPECT_FLOAT_EQ(pond->GetDepth(), 24.0f);
  EXPECT_GT(pond->OutlineArea(), 0.0f);
  EXPECT_GT(pond->GetRockBorderLength(), 0.0f) << "no rocks were laid";
  EXPECT_GT(pond->GetRockVolume(), 0.0f);
  EXPECT_NE(pond->GetWater(), nullptr) << "the pond has no water";
  // The terrain is dug by the next frames: the water stands below the rim.
  EXPECT_LT(pond->GetLowestGround(), pond->GetRimLevel());
  EXPECT_LT(pond->GetWaterLevel(), pond->GetRimLevel());

  const QString fill = pond->GetMaterial().GetMainMaterial().GetTextureName();
  EXPECT_EQ(fill, QString::fromLatin1(Pond::kFillTexture));
  EXPECT_NEAR(Listed(QStringLiteral("Pond"), fill),
              pond->OutlineArea() + pond->GetShape()->outline.length + pond->Volume(), 1.0f);
  EXPECT_NEAR(Listed(QStringLiteral("Rock Border"), QString::fromLatin1(Pond::kRockTexture)),
              pond->GetRockBorderLength() + pond->GetRockVolume(), 1.0f);

  // The panel of the selected pond: deeper, less water; each one undo step.
  auto* panel = dynamic_cast<PondPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected pond shows no pond panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Pond::kPropWaterLevel), nullptr);
  const float fullLevel = pond->GetWaterLevel();
  panel->OnControl(Pond::kPropDepth, QStringLiteral("36"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(pond->GetDepth(), 36.0f);
  panel->OnControl(Pond::kPropWaterLevel, QStringLiteral("50"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(pond->GetWaterLevelPercent(), 50.0f);
  EXPECT_LT(pond->GetWaterLevel(), fullLevel);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(pond->GetWaterLevelPercent(), 100.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(pond->GetDepth(), 24.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(pond->GetDepth(), 36.0f);
  EXPECT_FLOAT_EQ(pond->GetWaterLevelPercent(), 50.0f);
  ASSERT_TRUE(Frames(3));
  EXPECT_NE(pond->GetWater(), nullptr);

  // "Edit Border": the pond's rock-border mode, off again on a second press.
  panel = dynamic_cast<PondPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(PondPropDlg::kEditBorderId);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(pond->GetEditMode(), PondPropDlg::kBorderMode);
  panel = dynamic_cast<PondPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(PondPropDlg::kEditBorderId);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(pond->GetEditMode(), 0);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*pond);
  ASSERT_TRUE(SaveAndReopen(app, file));
  ASSERT_TRUE(Frames(3));
  ponds = SceneObjectsOf<Pond>();
  ASSERT_EQ(ponds.size(), 1u);
  EXPECT_EQ(ponds[0]->GetClassName(), "Pond");
  EXPECT_EQ(SavedLines(*ponds[0]), before);
  EXPECT_FLOAT_EQ(ponds[0]->GetDepth(), 36.0f);
  EXPECT_FLOAT_EQ(ponds[0]->GetWaterLevelPercent(), 50.0f);
  EXPECT_NE(ponds[0]->GetWater(), nullptr);
  EXPECT_GT(ponds[0]->GetRockBorderLength(), 0.0f);
  done = true;
}

}  // namespace

TEST(PondInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/pond.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
