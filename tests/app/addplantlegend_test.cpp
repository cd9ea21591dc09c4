// The plant legend in Hortane Pro, run whole: the menu's "Plant Legend"
// starts its add tool with the legend's options; a click in the view adds
// a legend that lists the design's plants; its panel turns the quantity
// column on, Undo and Redo take that back and forth; "Export to Excel..."
// writes a workbook with the counts and the symbol pictures and offers to
// open it, a file that cannot be written is reported and not offered; and
// the design saved and opened again holds the same legend.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "plantlegendprogram.h"
#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/filedialogs.h"
#include "app/view.h"
#include "app/winhelpers.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plant.h"
#include "platform/messagebox.h"
#include "ui/smallpanels.h"
#include "tools/addplantlegendtool.h"
#include "tools/tool.h"
#include "ui/toolbar.h"
#include "xlsxcells.h"

namespace {

constexpr int kCmdPlantLegend = 1593;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void ClickIn(const QPoint& at) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
  Frames(1, 2000);
}

// What the export asked and answered.
struct ExportRecord {
  QStringList messages;
  int opened = 0;
};

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  const QString rose = QStringLiteral("data\\plant_picture\\Rose_2.tga");
  const QString fern = QStringLiteral("data\\plant_picture\\Fern.tga");
  for (const auto& [model, x] : {std::pair{rose, 100.0f}, std::pair{rose, 160.0f},
                                 std::pair{fern, 220.0f}}) {
    ASSERT_NE(PlacePlant(*scene, model, Point3(x, 0.0f, 100.0f)), nullptr);
  }
  ASSERT_TRUE(Frames(2));

  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPlantLegend)) << "the Plant Legend button is not live";
  ASSERT_TRUE(PressToolbarButton(frame, kCmdPlantLegend)) << "no live \"Plant Legend\" button";
  auto* options = dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no legend options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() / 2, size.height() / 2));
  ASSERT_TRUE(Frames(2));
  std::vector<CadPlantLegend*> legends = SceneObjectsOf<CadPlantLegend>();
  ASSERT_EQ(legends.size(), 1u) << "the click made no legend";
  CadPlantLegend* legend = legends[0];
  EXPECT_TRUE(legend->IsSelected());
  EXPECT_EQ(scene->Legends().PlantLegends(), std::vector<Object*>{legend});
  const QStringList texts = LegendTableTexts(*legend);
  EXPECT_TRUE(texts.contains("Plant Legend"));
  EXPECT_TRUE(texts.contains("Rose"));
  EXPECT_TRUE(texts.contains("Fern"));

  // The panel of the selected legend: the quantity column on, undone, redone.
  auto* panel = dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected legend shows no legend panel";
  EXPECT_FALSE(panel->IsListForm());
  const bool quantityBefore = legend->GetColumns().quantity;
  panel->OnControl(CadPlantLegend::kPropQuantity,
                   quantityBefore ? QStringLiteral("0") : QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_NE(legend->GetColumns().quantity, quantityBefore);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(legend->GetColumns().quantity, quantityBefore);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_NE(legend->GetColumns().quantity, quantityBefore);
  if (!legend->GetColumns().quantity) {
    panel = dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg());
    ASSERT_NE(panel, nullptr);
    panel->OnControl(CadPlantLegend::kPropQuantity, QStringLiteral("1"), true);
    ASSERT_TRUE(Frames(2));
  }
  ASSERT_TRUE(legend->GetColumns().quantity);
  EXPECT_TRUE(LegendTableTexts(*legend).contains("Qty"));

  // The export: written, then offered to open.
  ExportRecord record;
  const QString workbook = QFileInfo(path).dir().filePath(QStringLiteral("legend.xlsx"));
  QString answer = workbook;
  const FileDialogRunner previousRunner =
      SetFileDialogRunner([&answer](const FileDialogRequest&) {
        FileDialogAnswer result;
        result.accepted = true;
        result.path = answer;
        return result;
      });
  const platform::MessageBoxHandler previousBoxes =
      platform::SetMessageBoxHandler([&record](const platform::MessageBoxRequest& request) {
        record.messages.append(request.text);
        return static_cast<int>(platform::kIdYes);
      });
  const SpreadsheetDesktop previousDesktop = SetSpreadsheetDesktop(
      {[](const QString&) { return QStringLiteral("calc"); },
       [&record](const QString&) {
         ++record.opened;
         return true;
       }});

  panel = dynamic_cast<CadPlantLegendPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(CadPlantLegendPropDlg::kExportId);
  EXPECT_EQ(record.opened, 1);
  ASSERT_EQ(record.messages.size(), 1);
  EXPECT_TRUE(record.messages[0].contains("open your exported legend"));
  const auto entries = xlsx::ReadZip(workbook);
  const xlsx::Sheet sheet = xlsx::ReadSheet(entries);
  QStringList cellTexts;
  for (const xlsx::Cell& cell : sheet.cells) cellTexts.append(cell.text);
  EXPECT_TRUE(cellTexts.contains("Plant Legend"));
  EXPECT_TRUE(cellTexts.contains("Qty"));
  EXPECT_TRUE(cellTexts.contains("Rose"));
  EXPECT_TRUE(cellTexts.contains("2")) << "two roses counted";
  // The plants' plan symbols as pictures in the Symbol column.
  EXPECT_TRUE(sheet.hasDrawing);
  EXPECT_TRUE(entries.contains(QStringLiteral("xl/media/image1.png")));

  // A file that cannot be written: the user hears of it, and nothing is
  // offered to open.
  record = ExportRecord();
  answer = QFileInfo(path).dir().filePath(QStringLiteral("no such folder/legend.xlsx"));
  panel->OnButton(CadPlantLegendPropDlg::kExportId);
  EXPECT_EQ(record.opened, 0);
  ASSERT_EQ(record.messages.size(), 1);
  EXPECT_TRUE(record.messages[0].contains("Error writing")) << record.messages[0].toStdString();
  EXPECT_FALSE(record.messages[0].contains("open your exported legend"));

  SetSpreadsheetDesktop(previousDesktop);
  platform::SetMessageBoxHandler(previousBoxes);
  SetFileDialogRunner(previousRunner);

  // Saved and opened again: the same keys and table.
  const QStringList saved = SavedLines(*legend);
  ASSERT_TRUE(SaveAndReopen(app, path));
  legends = SceneObjectsOf<CadPlantLegend>();
  ASSERT_EQ(legends.size(), 1u);
  EXPECT_EQ(legends[0]->GetClassName(), "CadPlantLegend");
  EXPECT_EQ(SavedLines(*legends[0]), saved);
  EXPECT_TRUE(LegendTableTexts(*legends[0]).contains("Rose"));
  EXPECT_EQ(GetScene()->Legends().PlantLegends(), std::vector<Object*>{legends[0]});

  // With Ctrl held the tool stays, and a copy of the legend just added
  // follows the cursor at once; the next click adds it.
  ASSERT_TRUE(PressToolbarButton(frame, kCmdPlantLegend));
  SetKeyDown(kKeyControl, true);
  ClickIn(QPoint(size.width() / 3, size.height() / 4));
  SetKeyDown(kKeyControl, false);
  EXPECT_EQ(SceneObjectsOf<CadPlantLegend>().size(), 2u);
  auto* tool = dynamic_cast<AddCadPlantLegendTool*>(GetScene()->Tools().GetTool());
  ASSERT_NE(tool, nullptr) << "Ctrl did not keep the legend tool";
  EXPECT_NE(dynamic_cast<CadPlantLegend*>(tool->GetPreview()), nullptr)
      << "no copy follows the cursor";
  ClickIn(QPoint(size.width() / 2, size.height() / 4));
  EXPECT_EQ(SceneObjectsOf<CadPlantLegend>().size(), 3u);
  EXPECT_EQ(GetScene()->Legends().PlantLegends().size(), 3u);
  done = true;
}

}  // namespace

TEST(PlantLegendInTheProgram, AddEditUndoExportSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plantlegend.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
