// The project material list: the rows, subtotals and total it shows, the
// descriptions and unit prices edited in place, OK and Cancel against the
// design's price list, the option boxes, the workbook and text exports
// (and their failures), and printing page by page.

#include "ui/matlistdlg.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "core/object.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "support/scenecmdfixture.h"
#include "support/smallmount.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "util/materialslist.h"

namespace {

// One priced report of an object: category, description, quantity (a
// plain count).
struct Report {
  // Both texts are borrowed UTF-8 pointers. Literals are fine; built names have to be kept alive
  // by the test for as long as the object may be asked for its reports.
  const char* category;
  const char* description;
  float quantity;
};

// An object that lists the reports it is given.
class ListedObj : public AnyObj {
 public:
  // The object must be marked as able to list materials; AddObject() below sets the separate
  // advanced flag kAdvMaterialList as well.
  ListedObj(int id, uint32_t serial, int classId) : AnyObj(id, serial, classId) {
    SetFlags(kObjectCanListMaterials, true);
  }
  // Reports are added only while the scene is gathering a list; without a scene or a list under
  // way the call does nothing. The design's price list goes along with each item, which is how
  // prices set through Price() reach the rows.
  void AddToMaterialsList() override {
    Scene* scene = GetScene();
    MaterialsList* list = scene ? scene->Materials().GatheringMaterialsList() : nullptr;
    if (!list) return;
    for (const Report& report : reports) {
      list->AddItem(&scene->Document().GetPriceList(), QString::fromUtf8(report.category),
                    QString::fromUtf8(report.description), QString(), report.quantity,
                    static_cast<int>(ValueKind::Number), QString());
    }
  }
  std::vector<Report> reports;
};

// Answers every message box with a fixed button and notes the texts.
class ScriptedBoxes {
 public:
  // The handler captures this object, so the object has to stay alive and in place while the
  // handler is installed. The destructor puts the former handler back, which means nested uses
  // must end in reverse order.
  explicit ScriptedBoxes(int answer) {
    previous_ = platform::SetMessageBoxHandler([this, answer](const platform::MessageBoxRequest& request) {
      texts.push_back(request.text);
      return answer;
    });
  }
  ~ScriptedBoxes() { platform::SetMessageBoxHandler(previous_); }
  std::vector<QString> texts;

 private:
  platform::MessageBoxHandler previous_;
};

// Writes 1 or 0 under "Settings", the same section and form in which the option test reads its key
// back.
void SetOption(const char* key, bool on) {
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), QString::fromLatin1(key), on ? 1 : 0);
}

// An absolute tolerance, meant for amounts of the size used here: quantities are floats and prices
// doubles, so sums are not compared bit for bit.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

class MatListDlgTest : public SceneCommandTest {
 protected:
  // StartScene() gets the address of listedCreator, which is declared last in this class; that
  // works because members are built before the constructor body runs. The three options are
  // switched off because a test may leave one on, as the option test does with ML_PlantBotNames.
  MatListDlgTest() {
    StartScene({&listedCreator});
    for (const char* key : {"ML_IncHiddenLayers", "ML_PlantBotNames", "ML_IncProductInfo"}) SetOption(key, false);
  }

  ListedObj* AddObject(std::vector<Report> reports) {
    // The cast holds only because listedCreator serves kClassBoxObj, so the table builds a
    // ListedObj for that id. The pointer is returned so that a test can swap the reports between
    // two dialogs.
    auto* object = static_cast<ListedObj*>(table.CreateControl(kClassBoxObj));
    object->SetAdvFlags(object->GetAdvFlags() | kAdvMaterialList);
    object->reports = std::move(reports);
    scene->AddObject(*object, true);
    return object;
  }
  // A price belongs to a category and a description together, so both have to match the report for
  // the row to pick it up.
  void Price(const char* category, const char* description, double price) {
    scene->Document().GetPriceList().SetPrice(QString::fromUtf8(category),
                                              QString::fromUtf8(description), QString(), price);
  }

  // A shown dialog of a fixed size over the design built so far.
  std::unique_ptr<MatListDlg> Open() {
    auto dialog = std::make_unique<MatListDlg>(nullptr);
    dialog->resize(800, 500);
    dialog->show();
    // Lets the pending layout and paint work run, so that the window's metrics are settled before
    // a test reads them or aims at a cell.
    QApplication::processEvents();
    return dialog;
  }

  // The middle of an item's cell in the list window (first category).
  static QPoint CellPoint(const MatListWin& window, int itemIndex, MatListWin::Cell cell) {
    // Below the category heading of height rh come item rows of height ri. With rh 20 and ri 16,
    // item 1 is hit at y = 20 + 16 + 8 = 44. The price cell is hit halfway between the price and
    // cost columns. The sum holds for a list that is not scrolled.
    const MatListWin::Metrics& m = window.GetMetrics();
    const int y = m.rh + itemIndex * m.ri + m.ri / 2;
    const int x = cell == MatListWin::Cell::kDescription ? m.left + 5 : (m.priceLeft + m.costLeft) / 2;
    return QPoint(x, y);
  }

  // Opens the field over the cell, types the text and ends with the key.
  static void EditCell(MatListWin& window, int itemIndex, MatListWin::Cell cell, const QString& text,
                       int key = Qt::Key_Return) {
    // OpenEdit() works on the hovered cell, so hovering has to come first. The ASSERTs leave only
    // this helper; the calling test goes on with its own checks.
    window.HoverAt(CellPoint(window, itemIndex, cell));
    ASSERT_EQ(window.HoveredCell(), cell);
    ASSERT_TRUE(window.OpenEdit());
    IpEdit* edit = window.Edit();
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    // The key decides how the edit ends: Return takes the text over, Escape drops it. Events
    // queued by that are run before the caller looks at the list.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QApplication::processEvents();
  }

  ClassIdCreator<ListedObj> listedCreator{kClassBoxObj};
};

// ---- The list shown.

TEST_F(MatListDlgTest, CategoriesSubtotalsAndTotalFollowTheDesign) {
  struct Case {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::pair<const char*, double>> prices;  // description, unit price
    std::vector<double> subtotals;
    double total;
  };
  // Subtotals stand in category order. In the case with two categories, Paving is 4 x 1.25 + 1 x 3
  // = 8 and Plants is 2 x 10 = 20, together 28. An item without a price still gets its category,
  // with a subtotal of 0.
  const std::vector<Case> cases = {
      {"nothing listed", {}, {}, {}, 0.0},
      {"one item", {{"Paving", "Brick", 3}}, {{"Brick", 2.5}}, {7.5}, 7.5},
      {"same item twice adds up", {{"Paving", "Brick", 3}, {"Paving", "Brick", 2}}, {{"Brick", 2}}, {10}, 10},
      {"two categories",
       {{"Paving", "Brick", 4}, {"Plants", "Rose", 2}, {"Paving", "Gravel", 1}},
       {{"Brick", 1.25}, {"Rose", 10}, {"Gravel", 3}},
       {8, 20},
       28},
      {"unpriced item costs nothing", {{"Plants", "Fern", 5}}, {}, {0}, 0},
  };
  // One object serves all the cases. Its reports are replaced before Open(), because the dialog
  // gathers them when it is built.
  ListedObj* object = AddObject({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object->reports = c.reports;
    // Prices from the case before would otherwise stay in the design.
    scene->Document().GetPriceList().Clear();
    for (const Report& report : c.reports) {
      // The table gives prices by description only; the category comes from the matching report.
      // An item reported twice is simply priced twice with the same value.
      for (const auto& [description, price] : c.prices) {
        if (QString::fromUtf8(description) == QString::fromUtf8(report.description))
          Price(report.category, description, price);
      }
    }
    auto dialog = Open();
    const MaterialsList& list = dialog->List();
    // This must be an ASSERT, since the loop below uses the expected count to index the
    // categories.
    ASSERT_EQ(list.Categories().size(), c.subtotals.size());
    for (size_t i = 0; i < c.subtotals.size(); ++i)
      EXPECT_TRUE(Near(list.Categories()[i].total, c.subtotals[i])) << list.Categories()[i].total;
    EXPECT_TRUE(Near(list.Total(), c.total)) << list.Total();

    // Height: the total row, and per category a heading, its items, a
    // subtotal and the gap.
    const MatListWin& window = *dialog->Window();
    const MatListWin::Metrics& m = window.GetMetrics();
    // For the case with two categories and three items this comes to 5 rh + 3 ri + 2 gaps: one rh
    // for the total and two for each category.
    int expected = m.rh;
    for (const MaterialsCategory& category : list.Categories())
      expected += 2 * m.rh + static_cast<int>(category.items.size()) * m.ri + m.gap;
    EXPECT_EQ(window.GetTotalHeight(), expected);
    EXPECT_GT(m.rh, 0);
    // The columns must run in this order; CellPoint() relies on it when it takes the middle
    // between price and cost.
    EXPECT_LT(m.quantityLeft, m.priceLeft);
    EXPECT_LT(m.priceLeft, m.costLeft);
    dialog->done(QDialog::Accepted);
  }
}

TEST_F(MatListDlgTest, AShortListDoesNotScroll) {
  AddObject({{"Paving", "Brick", 3}});
  auto dialog = Open();
  // A maximum of 0 means the scroll bar has no range, so the one item fits the window that Open()
  // sizes.
  EXPECT_EQ(dialog->Window()->verticalScrollBar()->maximum(), 0);
  EXPECT_FALSE(MatListWin::NoteText().isEmpty());
}

// ---- Editing in place.

TEST_F(MatListDlgTest, APriceEditedInPlaceChangesCostSubtotalAndTotal) {
  AddObject({{"Paving", "Brick", 4}, {"Paving", "Gravel", 2}, {"Plants", "Rose", 1}});
  Price("Paving", "Brick", 1);
  Price("Plants", "Rose", 10);
  auto dialog = Open();
  MatListWin& window = *dialog->Window();
  // Items are sorted by name: Brick, Gravel.
  EditCell(window, 1, MatListWin::Cell::kUnitPrice, QStringLiteral("3.5"));
  // Gravel had no price, so its 2 pieces now cost 2 x 3.5 = 7. With the bricks at 4 x 1 the
  // subtotal is 11, and the rose at 10 brings the total to 21.
  const MaterialsCategory& paving = dialog->List().Categories()[0];
  EXPECT_TRUE(Near(paving.items[1].unitPrice, 3.5));
  EXPECT_TRUE(Near(paving.items[1].cost, 7));
  EXPECT_TRUE(Near(paving.total, 11));
  EXPECT_TRUE(Near(dialog->List().Total(), 21));
  EXPECT_TRUE(dialog->IsListModified());
  // Ending the edit drops the hovered item and hides the field, but the field object itself stays
  // and Edit() still returns it.
  EXPECT_EQ(window.HoveredItem(), nullptr);
  EXPECT_FALSE(window.Edit()->isVisible());
}

TEST_F(MatListDlgTest, EditsMarkTheListOnlyWhenTheyChangeIt) {
  struct Case {
    const char* name;
    MatListWin::Cell cell;
    QString text;
    int key;
    QString shown;  // the description afterwards
    double price;   // the unit price afterwards
    bool modified;
  };
  // Two edits are kept without counting as a change: a description that differs only in letter
  // case, and a price that moves from 2 to 2.000001. Clearing the description brings back the name
  // the object reported.
  const std::vector<Case> cases = {
      {"new description", MatListWin::Cell::kDescription, QStringLiteral("Red brick"), Qt::Key_Return,
       QStringLiteral("Red brick"), 2.0, true},
      {"cleared description is the default", MatListWin::Cell::kDescription, QString(), Qt::Key_Return,
       QStringLiteral("Brick"), 2.0, false},
      {"letter case only", MatListWin::Cell::kDescription, QStringLiteral("BRICK"), Qt::Key_Return,
       QStringLiteral("BRICK"), 2.0, false},
      {"escape drops the text", MatListWin::Cell::kDescription, QStringLiteral("Other"), Qt::Key_Escape,
       QStringLiteral("Brick"), 2.0, false},
      {"tiny price change", MatListWin::Cell::kUnitPrice, QStringLiteral("2.000001"), Qt::Key_Return,
       QStringLiteral("Brick"), 2.000001, false},
      {"new price", MatListWin::Cell::kUnitPrice, QStringLiteral("4"), Qt::Key_Return, QStringLiteral("Brick"),
       4.0, true},
      {"escape keeps the price", MatListWin::Cell::kUnitPrice, QStringLiteral("9"), Qt::Key_Escape,
       QStringLiteral("Brick"), 2.0, false},
  };
  AddObject({{"Paving", "Brick", 3}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a brick at 2 and a new dialog, so an edit from the round before cannot
    // reach it.
    scene->Document().GetPriceList().Clear();
    Price("Paving", "Brick", 2);
    auto dialog = Open();
    EditCell(*dialog->Window(), 0, c.cell, c.text, c.key);
    const MaterialsItem& item = dialog->List().Categories()[0].items[0];
    EXPECT_EQ(item.ShownName(), c.shown);
    // The tolerance is finer than the 0.000001 step of the tiny change, so this proves that the
    // price was really stored although the list does not count as modified.
    EXPECT_NEAR(item.unitPrice, c.price, 1e-9);
    // The totals follow even a change too small to count.
    EXPECT_NEAR(item.cost, 3 * item.unitPrice, 1e-6);
    EXPECT_EQ(dialog->IsListModified(), c.modified);
    EXPECT_EQ(dialog->Window()->HoveredItem(), nullptr);
    // done() closes the dialog without the question that reject() asks after a change.
    dialog->done(QDialog::Accepted);
  }
}

// ---- OK, Cancel and the options against the design's price list.

TEST_F(MatListDlgTest, OkKeepsEditsAndMarksTheDesign) {
  AddObject({{"Paving", "Brick", 3}});
  auto dialog = Open();
  // The starting point: adding the object and opening the dialog have not marked the design, so
  // the mark checked at the end comes from what follows.
  EXPECT_FALSE(scene->IsModified());
  EditCell(*dialog->Window(), 0, MatListWin::Cell::kUnitPrice, QStringLiteral("6"));
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Looks in the design's own price list, not in the dialog's. No price was set beforehand, so the
  // 6 can only come from the edit.
  const MaterialsItem* kept = scene->Document().GetPriceList().FindItem(QStringLiteral("Paving"),
                                                                         QStringLiteral("Brick"));
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(kept->unitPrice, 6.0, 1e-9);
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(MatListDlgTest, OkMarksTheDesignWithoutEdits) {
  // The design is empty here and nothing is edited; OK alone is enough to mark it.
  auto dialog = Open();
  dialog->accept();
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(MatListDlgTest, CancelAfterAnEditAsksAndNoKeepsTheDialog) {
  AddObject({{"Paving", "Brick", 3}});
  Price("Paving", "Brick", 2);
  auto dialog = Open();
  EditCell(*dialog->Window(), 0, MatListWin::Cell::kUnitPrice, QStringLiteral("6"));
  {
    // Each answer lives in its own block, so the first handler is removed before the second is
    // installed. No has to leave the dialog open with the edit still pending, which is why the
    // second reject() can ask again.
    ScriptedBoxes boxes(platform::kIdNo);
    dialog->reject();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
  }
  {
    ScriptedBoxes boxes(platform::kIdYes);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
  }
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // After Yes the design still has the price from before the dialog, not the 6.
  EXPECT_NEAR(scene->Document()
                  .GetPriceList()
                  .FindItem(QStringLiteral("Paving"), QStringLiteral("Brick"))
                  ->unitPrice,
              2.0, 1e-9);
}

TEST_F(MatListDlgTest, AnOptionKeepsEditsAndCancelRestoresThePriceListWithoutAsking) {
  AddObject({{"Paving", "Brick", 3}});
  Price("Paving", "Brick", 2);
  auto dialog = Open();
  // A price typed without the list counting it as a change, so Cancel has
  // nothing to ask about.
  dialog->List().Categories()[0].items[0].unitPrice = 5;
  auto* box = dialog->Item<Checkbox>(MatListDlg::kIdPlantBotNames);
  ASSERT_NE(box, nullptr);
  // The fixture switched this option off, so the click turns it on. It writes the profile at once
  // and rebuilds the list, and the rebuild must carry over the price of 5.
  box->click();
  EXPECT_EQ(platform::GetProfile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ML_PlantBotNames"), 0),
            1);
  // The rebuilt list still has the price.
  EXPECT_NEAR(dialog->List().Categories()[0].items[0].unitPrice, 5.0, 1e-9);
  EXPECT_FALSE(dialog->IsListModified());

  // A question would be noted in texts; the list does not count as modified, so none may appear.
  ScriptedBoxes boxes(platform::kIdNo);
  dialog->reject();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // Cancel goes back to the price from before the dialog opened, even though the option click
  // rebuilt the list with 5 in between.
  EXPECT_NEAR(scene->Document()
                  .GetPriceList()
                  .FindItem(QStringLiteral("Paving"), QStringLiteral("Brick"))
                  ->unitPrice,
              2.0, 1e-9);
  // Only the price list is restored. The option itself keeps its new setting after Cancel.
  EXPECT_EQ(platform::GetProfile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ML_PlantBotNames"), 0),
            1);
}

TEST_F(MatListDlgTest, PriceListsSaveAndLoadAndABadFileChangesNothing) {
  AddObject({{"Paving", "Brick", 3}});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("prices.lst"));
  {
    // The first dialog only writes the file. It is closed through done() and destroyed at the end
    // of the block, before the second one opens.
    auto dialog = Open();
    dialog->List().Categories()[0].items[0].unitPrice = 7;
    ASSERT_TRUE(dialog->SavePriceListTo(path));
    dialog->done(QDialog::Accepted);
  }
  auto dialog = Open();
  // A price of 0 shows that the 7 did not reach the design by way of the first dialog, so the 7
  // seen after loading comes from the file. The total is then 3 x 7 = 21.
  EXPECT_NEAR(dialog->List().Categories()[0].items[0].unitPrice, 0.0, 1e-9);
  ASSERT_TRUE(dialog->LoadPriceListFrom(path));
  EXPECT_NEAR(dialog->List().Categories()[0].items[0].unitPrice, 7.0, 1e-9);
  EXPECT_TRUE(Near(dialog->List().Total(), 21));
  EXPECT_TRUE(dialog->IsListModified());

  ScriptedBoxes boxes(platform::kIdOk);
  // Loading has just set the mark. It is cleared so that a failed load which set it again would be
  // noticed; such a load may only show one message and must leave the price at 7.
  dialog->SetListModified(false);
  EXPECT_FALSE(dialog->LoadPriceListFrom(dir.filePath(QStringLiteral("missing.lst"))));
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_NEAR(dialog->List().Categories()[0].items[0].unitPrice, 7.0, 1e-9);
  EXPECT_FALSE(dialog->IsListModified());
}

// ---- Export.

QString Unzip(const QString& archive, const QString& entry) {
  QProcess unzip;
  // The -p switch sends the entry to standard output, so nothing is unpacked on disk.
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
  // A tool that does not start or finish, or an entry that is not in the archive, gives an empty
  // string, and the caller's text checks then fail.
  if (!unzip.waitForFinished() || unzip.exitCode() != 0) return QString();
  return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST_F(MatListDlgTest, TheWorkbookHoldsTheRowsAndTotals) {
  AddObject({{"Paving", "Brick", 4}, {"Plants", "Rose", 2}});
  Price("Paving", "Brick", 1.25);
  Price("Plants", "Rose", 10);
  auto dialog = Open();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("estimate.xlsx"));
  QString error;
  ASSERT_TRUE(dialog->ExportTo(path, &error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An .xlsx workbook is a ZIP archive, and such an archive begins with these two letters.
  EXPECT_EQ(file.read(2), QByteArray("PK"));
  // Nothing is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("estimate.xlsx")});

  // The checks so far need no outside tool. Those below read inside the archive, so the rest is
  // skipped where unzip is not installed.
  if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "no unzip";
  const QString strings = Unzip(path, QStringLiteral("xl/sharedStrings.xml"));
  // Texts are kept in the shared string table and numbers in the sheet itself. The costs are 4 x
  // 1.25 = 5 and 2 x 10 = 20, which are also the subtotals, and the total is 25.
  const QString sheet = Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"));
  for (const QString& text : {QStringLiteral("Paving"), QStringLiteral("Brick"), QStringLiteral("Plants"),
                              QStringLiteral("Rose"), MatListWin::NoteText()}) {
    EXPECT_TRUE(strings.contains(text)) << text.toStdString();
  }
  // Unit prices, costs, subtotals and the total as numbers.
  for (const char* number : {"<v>1.25</v>", "<v>5</v>", "<v>20</v>", "<v>25</v>"})
    EXPECT_TRUE(sheet.contains(QLatin1String(number))) << number;
  // The quantities are numbers too, so that a sum of the column adds them
  // up: the bricks' 4 (row 2) and the roses' 2 (row 6), no shared string.
  for (const auto& [cell, value] : {std::pair{"B2", "4"}, std::pair{"B6", "2"}}) {
    // The pattern lets other attributes, such as a style, stand between the cell reference and the
    // value. It would also accept a shared string whose index happens to be the same number, so
    // the check for t="s" below has to go with it.
    const QRegularExpression number(QStringLiteral("<c r=\"%1\"[^>]*><v>%2</v></c>").arg(cell, value));
    EXPECT_TRUE(number.match(sheet).hasMatch()) << cell;
    EXPECT_FALSE(QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*t=\"s\"").arg(cell)).match(sheet).hasMatch())
        << cell;
  }
}

TEST_F(MatListDlgTest, TheTextExportHoldsTheRows) {
  AddObject({{"Paving", "Brick", 4}});
  auto dialog = Open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("estimate.txt"));
  ASSERT_TRUE(dialog->ExportTo(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The export is UTF-16, so the byte count is halved to get the number of code units. fromUtf16()
  // copies the text and takes note of a byte order mark if there is one.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  EXPECT_TRUE(text.contains(QStringLiteral("Brick")));
}

TEST_F(MatListDlgTest, AFailedWorkbookIsReportedAndLeavesNothing) {
  AddObject({{"Paving", "Brick", 4}});
  auto dialog = Open();
  QTemporaryDir dir;
  // A folder that does not exist, and a name taken by a folder.
  const QString missing = dir.filePath(QStringLiteral("no/such/estimate.xlsx"));
  const QString taken = dir.filePath(QStringLiteral("taken.xlsx"));
  // A folder now has the very name the workbook needs, so the file cannot be put in place even
  // though the parent folder can be written to.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
  for (const QString& path : {missing, taken}) {
    SCOPED_TRACE(path.toStdString());
    QString error;
    EXPECT_FALSE(MatListDlg::WriteWorkbook(dialog->List(), path, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  // Only files are listed, so the folder made above does not count, while a temporary file left
  // behind would, even a hidden one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The workbook's failure names the file and the cause, not the library's
// "Zip generic error": a full disk, a read-only folder or file system, a
// missing folder; the old workbook stays whole and no part is left.
TEST_F(MatListDlgTest, AFailedWorkbookNamesTheCauseAndKeepsTheOldFile) {
  AddObject({{"Paving", "Brick", 4}});
  auto dialog = Open();
  QTemporaryDir dir;
  struct Case {
    const char* what;
    QString folder;
    const char* cause;
  };
  const QString readOnly = dir.filePath(QStringLiteral("ro"));
  QDir().mkpath(readOnly);
  std::vector<Case> cases = {
      {"missing folder", dir.filePath(QStringLiteral("no/such")),
       "Make sure the path and filename are correct."},
      {"read-only folder", readOnly, "The file is read-only."},
  };
  // The mounts may not be available where the test runs. Their two cases are then left out below
  // and the other two still run.
  SmallMount full(dir.filePath(QStringLiteral("full")), 256);
  SmallMount readOnlyDisk(dir.filePath(QStringLiteral("rofs")));
  // The old workbooks have to be written now: once the folder is read-only or the disk is full,
  // they could no longer be created.
  for (const QString& folder : {readOnly, full.Folder(), readOnlyDisk.Folder()}) {
    QFile old(folder + QStringLiteral("/estimate.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
  }
  // Without write permission on the folder no file can be created or replaced in it, though it can
  // still be listed and the old workbook read.
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
  if (full.Mounted() && readOnlyDisk.Mounted()) {
    ASSERT_TRUE(full.Fill());
    ASSERT_TRUE(readOnlyDisk.MakeReadOnly());
    cases.push_back({"small disk filled", full.Folder(), "The disk is full."});
    cases.push_back({"read-only mount", readOnlyDisk.Folder(),
                     "The disk is read-only (a read-only file system)."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = c.folder + QStringLiteral("/estimate.xlsx");
    // The listing from before is compared with the one after, so any part file shows up. For the
    // missing folder it is empty, and the check of the old file is skipped.
    const QStringList before = QDir(c.folder).entryList(QDir::Files | QDir::Hidden);
    QString error;
    EXPECT_FALSE(MatListDlg::WriteWorkbook(dialog->List(), path, &error));
    // The whole message is compared: the full path first, then the cause. A generic text from the
    // library would not match.
    EXPECT_EQ(error, QStringLiteral("Error writing %1. %2").arg(path, QLatin1String(c.cause)));
    EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden), before);
    if (!before.isEmpty()) {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::ReadOnly));
      // The content is compared and not just the name, so a workbook that was cut short or partly
      // overwritten would be caught.
      EXPECT_EQ(old.readAll(), "an older export");
    }
  }
  // Gives the write permission back, because QTemporaryDir has to delete the file in this folder
  // when the test ends.
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// ---- Printing.

int PdfPages(const QString& path) {
  QFile file(path);
  // -1 stands for a file that cannot be opened or is no PDF, so the caller's check for at least
  // one page fails instead of passing on bad data.
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = file.readAll();
  if (!data.startsWith("%PDF")) return -1;
  // A page object has a line end, space, slash or bracket after "/Page". Searching with that
  // character keeps out "/Pages", the node that holds the page tree.
  return static_cast<int>(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") +
                          data.count("/Type /Page>"));
}

TEST_F(MatListDlgTest, PrintingLaysTheListOutPageByPage) {
  struct Case {
    const char* name;
    int items;
    bool manyPages;
  };
  // These arrays own the bytes that the reports point to, so they are filled before the object
  // gets any of them and live until the test ends. The padded numbers ("Item 007") make the order
  // by name the same as the order by number.
  std::vector<QByteArray> names;
  for (int i = 0; i < 300; ++i) names.push_back(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8());
  ListedObj* object = AddObject({});
  for (const Case& c : {Case{"short list", 2, false}, Case{"long list", 300, true}}) {
    SCOPED_TRACE(c.name);
    // The object is used for both rounds, so the short list's reports have to go before the long
    // list is put in.
    object->reports.clear();
    for (int i = 0; i < c.items; ++i) object->reports.push_back({"Paving", names[i].constData(), 1});
    auto dialog = Open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(dialog->Window()->Print(printer, QStringLiteral("Yard")));
    // The file is read while the printer object still exists, so Print() must have ended the job
    // itself before it returns.
    const int pages = PdfPages(path);
    EXPECT_GE(pages, 1);
    // Only one page against several is checked, since the exact number depends on fonts and row
    // heights.
    EXPECT_EQ(pages > 1, c.manyPages) << pages;
    dialog->done(QDialog::Accepted);
  }
}

TEST_F(MatListDlgTest, APageTooSmallForARowEndsTheJob) {
  AddObject({{"Paving", "Brick", 1}, {"Paving", "Gravel", 1}});
  auto dialog = Open();
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("tiny.pdf")));
  // With the full page in use, no margins are taken off, so the space for the list follows from
  // the paper size alone.
  printer.setFullPage(true);
  // A sheet 8 mm high has no room for a row. A new page would be just as small, so Print() has to
  // give up and return false.
  printer.setPageSize(QPageSize(QSizeF(20, 8), QPageSize::Millimeter));
  EXPECT_FALSE(dialog->Window()->Print(printer, QStringLiteral("Yard")));
}

}  // namespace
