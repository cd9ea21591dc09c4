// The ground area in Hortane Pro, run whole: the menu's "Region" starts its
// add tool with the region's options; four clicks in the view draw a closed
// outline and a lawn lies inside it; the region's panel gives it another
// ground texture, Undo and Redo in the Edit menu take the change back and
// forth, as they do its border band, and the design saved and opened again
// holds the same region.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/testcommands.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/region.h"
#include "ui/regionpanels.h"

namespace {

constexpr int kCmdRegion = 1528;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

QString GroundTexture(const Region& region) {
  QString name;
  region.GetAssetName(name);
  return name;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRegion)) << "the Region button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdRegion)) << "no live \"Region\" menu item";
  auto* options = dynamic_cast<RegionPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no region options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Region*> regions = SceneObjectsOf<Region>();
  ASSERT_EQ(regions.size(), 1u) << "the clicks made no region";
  Region* region = regions[0];
  ASSERT_FALSE(region->GetShape()->curves.empty());
  EXPECT_TRUE(region->GetShape()->curves[0]->closed);
  EXPECT_GE(region->GetShape()->curves[0]->points.size(), 3u);
  EXPECT_GT(region->OutlineArea(), 0.0f);
  EXPECT_TRUE(region->IsSelected());
  const QString lawn = GroundTexture(*region);
  EXPECT_EQ(lawn, QString::fromLatin1(Region::kDefaultGroundTexture));

  // The panel of the selected region takes another ground as one undo step.
  auto* panel = dynamic_cast<RegionPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected region shows no region panel";
  EXPECT_FALSE(panel->IsListForm());
  const QString mulch = QStringLiteral("data\\region\\Mulch1.jpg");
  panel->OnControl(Region::kPropMaterial, mulch, true);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(GroundTexture(*region), mulch);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(GroundTexture(*region), lawn);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(GroundTexture(*region), mulch);
  ASSERT_TRUE(Frames(3));

  // The border turned on in the panel is laid on the ground by the next
  // frames, and goes and comes back with Undo and Redo.
  EXPECT_TRUE(region->GetTileBorderPieces().Empty());
  panel->OnControl(Region::kPropAddBorder, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_GT(region->GetTileBorderPieces().PieceCount(), 0u);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(region->GetTileBorderPieces().Empty());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(3));
  EXPECT_GT(region->GetTileBorderPieces().PieceCount(), 0u);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*region);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(3));
  regions = SceneObjectsOf<Region>();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(SavedLines(*regions[0]), before);
  EXPECT_EQ(GroundTexture(*regions[0]), mulch);
  EXPECT_GT(regions[0]->GetTileBorderPieces().PieceCount(), 0u);
  done = true;
}

// The Test menu's material commands: one 48-inch tile per picture of the
// command's folders, each a ground area wearing its picture, in a row 60
// inches apart.
void DriveMaterialTiles(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  const TestCommands::RangeQuestion previous = TestCommands::SetRangeQuestion(
      [](QWidget*, const QString&, int count, int& first, int& last) {
        first = 0;
        last = std::min(count, 2) - 1;
        return true;
      });
  struct Case {
    int command;
    const char* folder;
  };
  const Case cases[] = {{1212, "data\\region\\"}, {1214, "data\\rock\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(TestCommands::IsAvailable(c.command)) << "the material command stays disabled";
    TestCommands::Run(c.command, frame);
    ASSERT_TRUE(Frames(2));
    std::vector<Region*> tiles = SceneObjectsOf<Region>();
    ASSERT_EQ(tiles.size(), 2u);
    std::sort(tiles.begin(), tiles.end(), [](const Region* a, const Region* b) {
      return a->GetBounds().min.x < b->GetBounds().min.x;
    });
    QStringList textures;
    for (int i = 0; i < 2; ++i) {
      const Region& tile = *tiles[i];
      const QString texture = GroundTexture(tile);
      EXPECT_TRUE(texture.startsWith(QString::fromLatin1(c.folder), Qt::CaseInsensitive))
          << texture.toStdString();
      ASSERT_NE(tile.GetMaterial().GetMainMaterial().GetTexture(), nullptr);
      textures << texture.toLower();
      const BoundingBox box = tile.GetBounds();
      EXPECT_NEAR(box.min.x, 48.0f + 60.0f * i, 0.01f);
      EXPECT_NEAR(box.max.x - box.min.x, 48.0f, 0.01f);
      EXPECT_NEAR(box.max.z - box.min.z, 48.0f, 0.01f);
    }
    EXPECT_NE(textures[0], textures[1]);
  }
  TestCommands::SetRangeQuestion(previous);
  done = true;
}

}  // namespace

TEST(RegionInTheProgram, TestMenuLaysMaterialTiles) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/tiles.hzp"), &DriveMaterialTiles, done),
            0);
  EXPECT_TRUE(done);
}

TEST(RegionInTheProgram, DrawRetextureUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/region.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
