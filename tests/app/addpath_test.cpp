// The garden path in Hortane Pro, run whole: the menu's "Path" starts its
// add tool with the path's options; two clicks in the view and a right
// click draw a centre line, and the path is the band around it; the path's
// panel lays its paving along that line at another width and gives it
// another texture, Undo and Redo in the Edit menu take the changes back
// and forth, and the design saved and opened again holds the same path.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "util/materialslist.h"
#include "objects/paving/gardenpath.h"
#include "ui/regionpanels.h"

namespace {

constexpr int kCmdPath = 1520;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The area the materials list gives the path's paving under "Path"; 0
// when it lists none.
float ListedPavingArea(const QString& texture) {
  MaterialsList list;
  GetScene()->Materials().BuildMaterialsList(list, false, false);
  float area = 0.0f;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      if (item.kindDescription == QStringLiteral("Path") && item.source == texture) {
        area += item.quantity;
      }
    }
  }
  return area;
}

QString Texture(const Path& path) {
  QString name;
  path.GetAssetName(name);
  return name;
}

void Drive(App& app, const QString& file, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPath)) << "the Path button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPath)) << "no live \"Path\" menu item";
  auto* options = dynamic_cast<PathPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no path options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), PathPropDlg::kListHelpId);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 5 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Path*> paths = SceneObjectsOf<Path>();
  ASSERT_EQ(paths.size(), 1u) << "the clicks made no path";
  Path* path = paths[0];
  EXPECT_TRUE(path->IsSelected());
  // The band around the three centre points, which are the direction.
  EXPECT_EQ(path->GetShape()->curves[0]->points.size(), 6u);
  EXPECT_EQ(path->GetDirection().curves[0]->points.size(), 3u);
  EXPECT_GT(path->OutlineArea(), 0.0f);
  const QString paver = Texture(*path);
  EXPECT_EQ(paver, QString::fromLatin1(Path::kDefaultTexture));
  // Its paving is listed as the path's.
  EXPECT_NEAR(ListedPavingArea(paver), path->OutlineArea(), 1.0f);

  // The panel of the selected path: the paving along the line, narrower,
  // then another texture; each one undo step.
  auto* panel = dynamic_cast<PathPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected path shows no path panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), PathPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(Path::kPropDirectionWidth), nullptr);
  panel->OnControl(Path::kPropUseDirection, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(path->GetUseDirection());
  EXPECT_TRUE(panel->FindControl(Path::kPropDirectionWidth)->IsEnabled());
  panel->OnControl(Path::kPropDirectionWidth, QStringLiteral("24"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(path->GetDirectionWidth(), 24.0f);
  // The band's edges were laid once the edit was over.
  EXPECT_FALSE(path->GetBandOutlines().empty());
  const QString slate = QStringLiteral("data\\region\\paver132.jpg");
  panel->OnControl(Path::kPropMaterial, slate, true);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Texture(*path), slate);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(Texture(*path), paver);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(path->GetDirectionWidth(), Path::kDefaultBandWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(path->GetDirectionWidth(), 24.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(Texture(*path), slate);
  ASSERT_TRUE(Frames(3));

  // "Edit Direction": the direction's points are the ones edited, and a
  // click on one selects it.
  panel = dynamic_cast<PathPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(Path::kPropEditDirection);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(GetScene()->IsSubObjectMode());
  EXPECT_EQ(path->GetEditMode(), Path::kEditDirection);
  EXPECT_EQ(path->GetShape(), &path->GetDirection());
  const int32_t middle = MakeSubObjectId(1, 0, 1);
  Point3 point;
  path->GetSubObjectPosition(point, middle);
  const ScreenPoint pixel = GetView()->ProjectToScreen(point);
  ClickInView(QPoint(pixel.x, pixel.y), Qt::LeftButton);
  EXPECT_TRUE(path->IsSubObjectSelected(middle)) << "the click picked no direction point";
  EXPECT_FALSE(path->IsSubObjectSelected(MakeSubObjectId(0, 0, 1)));
  panel = dynamic_cast<PathPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(Path::kPropEditDirection);
  ASSERT_TRUE(Frames(2));
  EXPECT_NE(path->GetEditMode(), Path::kEditDirection);
  EXPECT_EQ(path->GetShape(), path->Region::GetShape());

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*path);
  ASSERT_TRUE(SaveAndReopen(app, file));
  ASSERT_TRUE(Frames(3));
  paths = SceneObjectsOf<Path>();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(SavedLines(*paths[0]), before);
  EXPECT_TRUE(paths[0]->GetUseDirection());
  EXPECT_FLOAT_EQ(paths[0]->GetDirectionWidth(), 24.0f);
  done = true;
}

}  // namespace

TEST(PathInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/path.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
