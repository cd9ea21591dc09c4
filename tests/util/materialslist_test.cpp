/*
 * Checks how a materials list gathers reported items, names and prices them, and writes them out,
 * with library records, readers and writers all held in memory. The fixture installs FakeHooks as
 * the source of library records and sets US English as the default locale, then undoes both. Items
 * enter through AddItem, SetPrice, MergePrices or LoadPriceList and are matched by category and
 * default description, ignoring case. Costs depend on the unit system in force when ComputeTotals
 * runs, so the tests switch units before calling it. SavePriceList and Export pass their lines to
 * a RecordingWriter, which can be told to refuse them from a chosen line on.
 */
#include "util/materialslist.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <map>

#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

// Texts of the string ids the reports below use.
constexpr int kDecking = 990101;
constexpr int kBoards = 990102;
constexpr int kPlants = 990103;
constexpr int kShrub = 990104;
constexpr int kWide = 990105;
constexpr int kNarrow = 990106;
// Its text differs from that of kDecking in case alone, so a report with this id has to land in
// the same category although the ids differ.
constexpr int kDeckingUpper = 990107;

// The kinds are cast once here because reports pass them as plain int and MaterialsItem::kind is
// compared with them as such.
constexpr int kLength = static_cast<int>(ValueKind::Length);
constexpr int kArea = static_cast<int>(ValueKind::Area);
constexpr int kVolume = static_cast<int>(ValueKind::Volume);
constexpr int kNumber = static_cast<int>(ValueKind::Number);

// Stands in for the library. A test fills records and productInfo directly, and the list sees the
// change on its next lookup.
class FakeHooks : public MaterialsListHooks {
 public:
  // Sources are compared exactly, including case and separators. On a miss the caller's record is
  // left as it was.
  bool FindRecord(const QString& source, LibraryRecord& record) override {
    auto it = records.find(source);
    if (it == records.end()) return false;
    record = it->second;
    return true;
  }
  bool IncludeProductInfo() override { return productInfo; }

  std::map<QString, LibraryRecord> records;
  bool productInfo = true;
};

// Collects lines; refuses every line from the failAt-th on (0-based).
class RecordingWriter : public TextLineWriter {
 public:
  // The default of -1 turns refusal off, so the writer then takes any number of lines.
  explicit RecordingWriter(int failAt = -1) : failAt_(failAt) {}
  bool WriteLine(QStringView text) override {
    // A refused line is not stored, so the size stays at failAt and later calls are refused too.
    // After a failed save the size therefore equals failAt.
    if (failAt_ >= 0 && lines.size() >= failAt_) return false;
    lines.append(text.toString());
    return true;
  }
  QStringList lines;

 private:
  int failAt_;
};

// Member order matters: app and hooks are built before the constructor body hands out &hooks, and
// the destructor body runs while both still exist.
class MaterialsListTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite. Each line holds an id, a tab and its text; the
  // ids must agree with the constants at the top.
  static void SetUpTestSuite() {
    platform::AddStrings(
        "990101\tDecking\n990102\tBoards\n990103\tPlants\n990104\tShrub\n"
        "990105\t2x6\n990106\t2x4\n990107\tDECKING\n");
  }

  MaterialsListTest() {
    previousHooks_ = SetMaterialsListHooks(&hooks);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  // The earlier hooks go back in before the hooks member is destroyed; otherwise the list code
  // would be left with a pointer to a dead object.
  ~MaterialsListTest() override {
    SetMaterialsListHooks(previousHooks_);
    QLocale::setDefault(savedLocale_);
  }

  // Saves through a writer that never refuses, so a false result here means the save itself
  // failed.
  static QStringList PriceLines(const MaterialsList& list) {
    RecordingWriter writer;
    EXPECT_TRUE(list.SavePriceList(writer));
    return writer.lines;
  }

  // EXPECT is used rather than ASSERT because ASSERT macros return without a value and so cannot
  // stand in a function that returns a list.
  static MaterialsList LoadPrices(const QString& text) {
    MaterialsList list;
    StringLineReader reader(text);
    EXPECT_TRUE(list.LoadPriceList(reader));
    return list;
  }

  FakeApp app;
  FakeHooks hooks;

 private:
  MaterialsListHooks* previousHooks_ = nullptr;
  // A default-constructed QLocale copies the default locale of that moment. As a member it is
  // built before the constructor body sets US English, so it holds the setting to restore.
  QLocale savedLocale_;
};

// ---- Items from reports -----------------------------------------------------

TEST_F(MaterialsListTest, ReportsOfTheSameItemAddUpAndUnitsMakeDifferentItems) {
  MaterialsList list;
  list.AddItem(nullptr, kDecking, kBoards, "", 10.0f, kLength, kWide);
  list.AddItem(nullptr, kPlants, kShrub, "data\\plant\\holly.qvm", 1.0f, kNumber, 0);
  list.AddItem(nullptr, kDecking, kBoards, "", 5.5f, kLength, kWide);
  list.AddItem(nullptr, kDecking, kBoards, "", 3.0f, kLength, kNarrow);
  // The same category and description in other case is the same item.
  list.AddItem(nullptr, kDeckingUpper, kBoards, "", 1.0f, kLength, kWide);
  list.AddItem(nullptr, kPlants, kShrub, "data\\plant\\holly.qvm", 2.0f, kNumber, 0);

  // Six reports make two categories and three items: Decking holds the 2x6 and 2x4 boards, Plants
  // holds the shrub.
  const auto& categories = list.Categories();
  ASSERT_EQ(categories.size(), 2u);  // in order of first appearance
  EXPECT_EQ(categories[0].name, "Decking");
  EXPECT_EQ(categories[1].name, "Plants");
  ASSERT_EQ(categories[0].items.size(), 2u);
  const MaterialsItem& wide = categories[0].items[0];
  EXPECT_EQ(wide.defaultDescription, "Boards - 2x6");
  EXPECT_EQ(wide.customDescription, "Boards - 2x6");
  // 10 + 5.5 from the two equal reports plus 1 from the one under DECKING gives 16.5. The 3.0
  // reported with kNarrow has another description and stays apart.
  EXPECT_FLOAT_EQ(wide.quantity, 16.5f);
  EXPECT_EQ(categories[0].items[1].defaultDescription, "Boards - 2x4");
  EXPECT_FLOAT_EQ(categories[0].items[1].quantity, 3.0f);

  // Without a library record the source is named by its base name.
  ASSERT_EQ(categories[1].items.size(), 1u);
  const MaterialsItem& holly = categories[1].items[0];
  EXPECT_EQ(holly.defaultDescription, "Shrub (holly)");
  EXPECT_EQ(holly.itemName, "holly");
  EXPECT_EQ(holly.source, "data\\plant\\holly.qvm");
  EXPECT_EQ(holly.kind, kNumber);
  EXPECT_FLOAT_EQ(holly.quantity, 3.0f);

  // The third argument reports the category separately from the item: it is set even when only the
  // item is missing, and becomes null when the category is missing too. Comparing addresses shows
  // that the list's own elements are returned, not copies.
  MaterialsCategory* found = nullptr;
  EXPECT_EQ(list.FindItem("plants", "SHRUB (HOLLY)", &found), &holly);
  EXPECT_EQ(found, &categories[1]);
  EXPECT_EQ(list.FindItem("Plants", "Tree", &found), nullptr);
  EXPECT_EQ(found, &categories[1]);
  EXPECT_EQ(list.FindItem("Paving", "Shrub (holly)", &found), nullptr);
  EXPECT_EQ(found, nullptr);
}

TEST_F(MaterialsListTest, NewItemsTakeTheirPriceAndTextFromThePriceList) {
  MaterialsList prices;
  // The key is given in lower case while the report builds "Boards - 2x6", so the price is found
  // only if the lookup ignores case.
  prices.SetPrice("decking", "boards - 2x6", "Cedar boards", 2.5);
  MaterialsList list;
  list.AddItem(&prices, kDecking, kBoards, "", 10.0f, kLength, kWide);
  list.AddItem(&prices, kDecking, kBoards, "", 1.0f, kLength, kNarrow);
  const auto& items = list.Categories().at(0).items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].customDescription, "Cedar boards");
  EXPECT_EQ(items[0].ShownName(), "Cedar boards");
  EXPECT_DOUBLE_EQ(items[0].unitPrice, 2.5);
  // The price list has no 2x4 entry, so the custom text falls back to the default description and
  // the price stays 0.
  EXPECT_EQ(items[1].customDescription, "Boards - 2x4");
  EXPECT_DOUBLE_EQ(items[1].unitPrice, 0.0);
}

// ---- Names from the library ------------------------------------------------

TEST_F(MaterialsListTest, ItemNamesComeFromTheLibraryRecord) {
  // The first two titles have no value in the records below: five titles go with three values,
  // which belong to Manufacturer, Product Name and Height. A record with two values breaks that
  // relation and its values are ignored.
  const QStringList titles{"File", "Category", "Manufacturer", "Product Name", "Height"};
  // One record yields three different texts. With product "Oakline" and no display name, the
  // returned name is "Oakline", outName is the base name "oak", and the display name joins "oak"
  // with the manufacturer and product when the option is on.
  struct Case {
    const char* what;
    LibraryRecord record;
    bool productInfo;
    const char* name;  // ItemTextFromRecord
    const char* outName;
    const char* manufacturer;
    const char* displayName;  // ItemDisplayName
  };
  const std::vector<Case> cases = {
      {"display name", {"Red Oak", titles, {"", "", "3m"}}, true, "Red Oak", "Red Oak", "",
       "Red Oak"},
      {"product when there is no display name", {"", titles, {"", "Oakline", ""}}, true,
       "Oakline", "oak", "", "oak"},
      {"manufacturer and product", {"", titles, {"[#COMPANY]Acme", "Oakline", ""}}, true,
       "Oakline", "oak", "Acme", "oak - Acme 'Oakline'"},
      {"display name wins over product", {"Oak", titles, {"[#COMPANY]Acme", "Oakline", ""}},
       true, "Oak", "Oak", "Acme", "Acme 'Oak'"},
      {"option off", {"", titles, {"[#COMPANY]Acme", "Oakline", ""}}, false, "Oakline", "oak",
       "Acme", "oak"},
      {"manufacturer without the company mark", {"", titles, {"Acme", "Oakline", ""}}, true,
       "Oakline", "oak", "", "oak"},
      {"mark in other case", {"", titles, {"[#company]Acme", "", ""}}, true, "oak", "oak", "",
       "oak"},
      {"counts that do not agree", {"", titles, {"[#COMPANY]Acme", "Oakline"}}, true, "oak",
       "oak", "", "oak"},
      {"empty record", {}, true, "oak", "oak", "", "oak"},
  };
  const QString source = "data\\plant\\oak.qvm";
  for (const Case& c : cases) {
    // Each case replaces the record under the same source, so an answer kept from the case before
    // would show up as a failure.
    hooks.records[source] = c.record;
    hooks.productInfo = c.productInfo;
    // Starts with a wrong value because several cases expect an empty manufacturer; a function
    // that left the output alone would fail them.
    QString manufacturer = "stale";
    QString outName;
    EXPECT_EQ(MaterialsList::ItemTextFromRecord(source, &manufacturer, &outName), c.name)
        << c.what;
    EXPECT_EQ(outName, c.outName) << c.what;
    EXPECT_EQ(manufacturer, c.manufacturer) << c.what;
    EXPECT_EQ(MaterialsList::ItemDisplayName(source), c.displayName) << c.what;
  }

  // The item built from a report carries the manufacturer and the name.
  hooks.records[source] = {"", titles, {"[#COMPANY]Acme", "Oakline", ""}};
  hooks.productInfo = true;
  const MaterialsItem item = MaterialsList::MakeItem(kPlants, kShrub, source, kNumber, 0);
  // The item name is the product, whereas the text in parentheses below is the longer display name
  // built from the same record.
  EXPECT_EQ(item.itemName, "Oakline");
  EXPECT_EQ(item.manufacturer, "Acme");
  EXPECT_EQ(item.defaultDescription, "Shrub (oak - Acme 'Oakline')");

  // No source, no name.
  EXPECT_EQ(MaterialsList::ItemTextFromRecord("", nullptr, nullptr), "");
  // With an empty source the parentheses disappear as well, leaving just the text of the
  // description id.
  EXPECT_EQ(MaterialsList::MakeItem(kPlants, kShrub, "", kNumber, 0).defaultDescription, "Shrub");
}

// ---- Costs and order -------------------------------------------------------

TEST_F(MaterialsListTest, CostsUseTheRoundedQuantityOfTheUnitSystem) {
  // Quantities are in inches, square inches and cubic inches. They are converted and rounded
  // before the price is applied: 18 in is 1.5 ft, rounded to 2 ft, and 2 x 2.0 costs 4.0. In
  // metric, 0.4572 m rounds to 0.5 m and costs 1.0. Numbers are not rounded, so 2.5 x 4.0 gives
  // 10.0.
  struct Case {
    int kind;
    float quantity;
    double price;
    double imperialCost;
    double metricCost;
  };
  const std::vector<Case> cases = {
      {kLength, 18.0f, 2.0, 4.0, 1.0},           // 2 ft; 0.4572 m -> 0.5 m
      {kArea, 144.0f * 10.4f, 1.0, 10.0, 1.0},  // 10 sq ft; 0.966 sq m -> 1.0
      {kVolume, 1728.0f * 2.0f, 3.0, 6.0, 0.3},  // 2 cu ft; 0.0566 cu m -> 0.1
      {kNumber, 2.5f, 4.0, 10.0, 10.0},          // counted as it is
  };
  for (bool metric : {false, true}) {
    // The unit system must be set before ComputeTotals, since it decides both the unit and the
    // rounding step of the quantity.
    ScopedMetric units(app, metric);
    MaterialsList list;
    double expectedTotal = 0.0;
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      // SetPrice returns the stored item, so kind and quantity can be filled in without a report.
      // Even indexes go to category A and odd ones to B, which gives each category two kinds of
      // quantity.
      MaterialsItem& item =
          list.SetPrice(i % 2 ? "B" : "A", QString("item %1").arg(i), QString(), c.price);
      item.kind = c.kind;
      item.quantity = c.quantity;
      expectedTotal += metric ? c.metricCost : c.imperialCost;
    }
    list.ComputeTotals();
    for (size_t i = 0; i < cases.size(); ++i) {
      const MaterialsItem* item = list.FindItem(i % 2 ? "B" : "A", QString("item %1").arg(i));
      ASSERT_NE(item, nullptr);
      // Quantities are float while prices and costs are compared as double, so a small tolerance
      // replaces an exact comparison.
      EXPECT_NEAR(item->cost, metric ? cases[i].metricCost : cases[i].imperialCost, 1e-6)
          << "case " << i << (metric ? " metric" : " imperial");
    }
    const auto& categories = list.Categories();
    // Category A holds the length and volume cases: 4 + 6 = 10 in imperial units and 1.0 + 0.3 =
    // 1.3 in metric.
    EXPECT_NEAR(categories[0].total, categories[0].items[0].cost + categories[0].items[1].cost,
                1e-9);
    // The whole list adds up to 4 + 10 + 6 + 10 = 30 in imperial units and 1 + 1 + 0.3 + 10 = 12.3
    // in metric.
    EXPECT_NEAR(list.Total(), expectedTotal, 1e-6);
  }
}

TEST_F(MaterialsListTest, SortingOrdersItemsWithinEachCategory) {
  MaterialsList list;
  // Categories keep their order; items sort by shown name (ignoring case),
  // then kind, quantity, unit price and cost.
  auto add = [&list](const char* category, const char* name, const char* custom, int kind,
                     float quantity, double price, double cost) {
    // The cost is written directly and ComputeTotals is not called, so cost can serve as a sort
    // key of its own.
    MaterialsItem& item = list.SetPrice(category, name, custom, price);
    item.kind = kind;
    item.quantity = quantity;
    item.cost = cost;
  };
  // Ignoring case puts "b" before "C"; a plain comparison of character codes would put the capital
  // first.
  add("Z", "b", "", 0, 1, 0, 0);
  add("Z", "zz", "a", 0, 1, 0, 0);  // shown as "a"
  add("Z", "C", "", 0, 1, 0, 0);
  // These five share one shown name apart from case, so the later keys must decide. They are added
  // in reverse, and the digit in each name is the place expected after sorting: kind 6 puts x4
  // last, quantity 2 puts x3 before it, and cost 8 puts x0 ahead of x1 with 9.
  add("A", "x4", "same", 6, 1, 0, 0);
  add("A", "x3", "Same", 1, 2, 0, 0);
  add("A", "x2", "same", 1, 1.000001f, 5, 0);  // within the tolerance of x1
  add("A", "x1", "same", 1, 1, 4, 9);
  add("A", "x0", "same", 1, 1, 4, 8);
  list.SortItems();

  // Reads the default descriptions because the shown names in the second category are equal and
  // could not tell the items apart.
  auto order = [&list](size_t c) {
    QStringList names;
    for (const MaterialsItem& item : list.Categories()[c].items)
      names.append(item.defaultDescription);
    return names;
  };
  EXPECT_EQ(list.Categories()[0].name, "Z");
  EXPECT_EQ(order(0), (QStringList{"zz", "b", "C"}));
  EXPECT_EQ(order(1), (QStringList{"x0", "x1", "x2", "x3", "x4"}));
}

TEST_F(MaterialsListTest, SetPriceAndMergePricesAppendWhatIsMissing) {
  MaterialsList list;
  list.AddItem(nullptr, kDecking, kBoards, "", 4.0f, kLength, kWide);
  MaterialsList other;
  // Matches the reported boards in spite of the different case, so the merge changes that item's
  // text and price instead of adding a second one. Its quantity and default description must
  // survive.
  other.SetPrice("DECKING", "boards - 2X6", "Cedar", 3.0);
  other.SetPrice("Decking", "Posts", "", 7.0);
  other.SetPrice("Paving", "Slabs", "Grey slabs", 12.0);
  list.MergePrices(other);

  const auto& categories = list.Categories();
  ASSERT_EQ(categories.size(), 2u);
  ASSERT_EQ(categories[0].items.size(), 2u);
  const MaterialsItem& boards = categories[0].items[0];
  EXPECT_EQ(boards.defaultDescription, "Boards - 2x6");  // the identity stays
  EXPECT_EQ(boards.customDescription, "Cedar");
  EXPECT_DOUBLE_EQ(boards.unitPrice, 3.0);
  EXPECT_FLOAT_EQ(boards.quantity, 4.0f);
  // The other list first spelled this category DECKING; the appended item still belongs to the
  // existing Decking category here.
  EXPECT_EQ(categories[0].items[1].category, "Decking");
  EXPECT_EQ(categories[0].items[1].defaultDescription, "Posts");
  EXPECT_EQ(categories[1].name, "Paving");
  EXPECT_EQ(categories[1].items.at(0).ShownName(), "Grey slabs");

  // Source and target are the same object here, so a merge that appended while walking the source
  // would be changing the list under itself.
  list.MergePrices(list);  // nothing to do
  EXPECT_EQ(list.Categories().size(), 2u);
}

// ---- Price lines -----------------------------------------------------------

TEST_F(MaterialsListTest, SavePriceListWritesChangedOrPricedItemsOnly) {
  MaterialsList list;
  // An item whose text is still the default and whose price is 0 carries nothing worth storing, so
  // no line is expected for it.
  list.AddItem(nullptr, kDecking, kBoards, "", 4.0f, kLength, kWide);  // unchanged, no price
  list.SetPrice("Decking", "Posts", "POSTS", 0.0);     // same text in other case, no price
  // The price alone earns this item its line, and the custom field is written empty because it
  // equals the default. The double nearest to 1.255 lies just below it, so two decimals give 1.25.
  list.SetPrice("Decking", "Rails", "Rails", 1.255);   // priced
  list.SetPrice("Decking", "Screws", "Steel screws", 0.0);  // new text
  // Tab, carriage return and line feed each become one space. Kept as they are, the tab would
  // shift the price into another field, and the line break would put [End] on its own line and end
  // a later load early.
  list.SetPrice("Paving", "Slabs", "Grey\tslabs\r\n[End]", 12.0);  // damaging characters
  // Prices are written in the C locale whatever the user's locale is.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Under the German default a locale-aware writer would produce 1,25. The list ends with the
  // [End] line, which LoadPriceList stops at.
  EXPECT_EQ(PriceLines(list), (QStringList{"Decking\tRails\t\t1.25", "Decking\tScrews\tSteel "
                                           "screws\t0.00",
                                           "Paving\tSlabs\tGrey slabs  [End]\t12.00", "[End]"}));

  // A writer that stops taking lines stops the save.
  for (int failAt : {0, 1, 3}) {
    // The full save has four lines, so these limits hit the first line, one in the middle and the
    // closing [End].
    RecordingWriter writer(failAt);
    EXPECT_FALSE(list.SavePriceList(writer)) << failAt;
    EXPECT_EQ(writer.lines.size(), failAt);
  }
}

TEST_F(MaterialsListTest, LoadPriceListReadsLinesUpToTheEnd) {
  // The lines end in CR LF, LF or a lone CR, and each form must separate them. The end mark counts
  // in any case, so the item "Late" after it is not read. A minus sign is dropped, turning -3.25
  // into 3.25, and "nan" gives 0 rather than a price that is not a number.
  MaterialsList list = LoadPrices(
      "Decking\tBoards\tCedar boards\t2.50\r\n"
      "\r\n"
      "Decking\tPosts\t\t7\r\n"                      // empty custom: the default
      "DECKING\tboards\tPine\t1.00\r\n"               // the pair again: the first wins
      "Decking\t\tNo description\t1.00\r\n"           // skipped
      "\tNo category\t\t1.00\r\n"                     // skipped
      "no tabs at all\r\n"                            // skipped
      "Paving\tSlabs\tGrey\t$1,234.50\textra\tfields\n"  // the user's currency format
      "Paving\tSetts\t\t-3.25\r"                      // never negative
      "Paving\tGravel\t\tfree\r\n"                    // no digits: 0
      "Paving\tSand\t\tnan\r\n"
      "Paving\tEdging\t\t 4.5 \r\n"
      "Paving\tNo price\r\n"
      "[end]\r\n"
      "Late\tItem\t\t1.00\r\n");
  struct Expected {
    const char* category;
    const char* name;
    const char* custom;
    double price;
  };
  const std::vector<Expected> expected = {
      {"Decking", "Boards", "Cedar boards", 2.5}, {"Decking", "Posts", "Posts", 7.0},
      {"Paving", "Slabs", "Grey", 1234.5},       {"Paving", "Setts", "Setts", 3.25},
      {"Paving", "Gravel", "Gravel", 0.0},       {"Paving", "Sand", "Sand", 0.0},
      {"Paving", "Edging", "Edging", 4.5},       {"Paving", "No price", "No price", 0.0},
  };
  size_t count = 0;
  // The loop further down looks up the expected items only. The count is what catches extra ones,
  // such as a second Boards or the item after the end mark.
  for (const MaterialsCategory& category : list.Categories()) count += category.items.size();
  EXPECT_EQ(count, expected.size());
  EXPECT_EQ(list.Categories().size(), 2u);
  for (const Expected& e : expected) {
    const MaterialsItem* item = list.FindItem(e.category, e.name);
    ASSERT_NE(item, nullptr) << e.name;
    EXPECT_EQ(item->customDescription, e.custom) << e.name;
    EXPECT_NEAR(item->unitPrice, e.price, 1e-4) << e.name;
  }
  // The three are the line without a name, the one without a category and the one without tabs.
  // Blank lines and the repeated pair are not counted.
  EXPECT_TRUE(app.logLines.contains("Price list: 3 invalid line(s) skipped"));

  // Loading empties the list first.
  StringLineReader reader("Other\tItem\t\t1\r\n");
  EXPECT_TRUE(list.LoadPriceList(reader));
  ASSERT_EQ(list.Categories().size(), 1u);
  EXPECT_EQ(list.Categories()[0].name, "Other");
}

TEST_F(MaterialsListTest, PriceListsReadBackAsTheyWereSaved) {
  // Every item here has a price or a changed text; SavePriceList would leave out any other, and
  // the counts below would no longer match. The prices fit in two decimals, so they come back
  // exactly.
  MaterialsList list;
  list.SetPrice("Decking", "Boards - 2x6", "Cedar boards", 2.5);
  list.SetPrice("Decking", "Posts", "Posts", 7.0);
  list.SetPrice("Paving", "Slabs", "Slabs (grey)", 0.0);
  for (auto locale : {QLocale::English, QLocale::German}) {
    // The locale stays in force for saving and loading alike. In German the comma is the decimal
    // sign and the point groups digits, so reading "2.50" by the user's locale alone could go
    // wrong.
    QLocale::setDefault(QLocale(locale, locale == QLocale::German ? QLocale::Germany
                                                                   : QLocale::UnitedStates));
    StringLineWriter writer;
    ASSERT_TRUE(list.SavePriceList(writer));
    const MaterialsList back = LoadPrices(writer.Text());
    ASSERT_EQ(back.Categories().size(), list.Categories().size());
    for (size_t c = 0; c < list.Categories().size(); ++c) {
      const auto& items = list.Categories()[c].items;
      ASSERT_EQ(back.Categories()[c].items.size(), items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        // Comparing by index checks that the order of categories and items survives the round trip
        // along with their contents.
        const MaterialsItem& item = back.Categories()[c].items[i];
        EXPECT_EQ(item.defaultDescription, items[i].defaultDescription);
        EXPECT_EQ(item.customDescription, items[i].customDescription);
        EXPECT_DOUBLE_EQ(item.unitPrice, items[i].unitPrice);
      }
    }
    // An empty custom field read back as the default is written empty again.
    EXPECT_EQ(PriceLines(back).at(1), "Decking\tPosts\t\t7.00");
  }
}

TEST_F(MaterialsListTest, OverlongLinesArePassedOver) {
  // The fixed parts "A", three tabs and the digit take five characters. The first line is thus
  // five over the limit, and the second, shortened by five, meets it exactly. An overlong line is
  // dropped whole, and reading resumes at the next one.
  const QString longName(kPriceLineLimit, u'x');
  MaterialsList list = LoadPrices("A\t" + longName + "\t\t1\r\n"
                                  "A\t" + longName.left(kPriceLineLimit - 5) + "\t\t2\r\n"
                                  "A\tShort\t\t3\r\n");
  ASSERT_EQ(list.Categories().size(), 1u);
  const auto& items = list.Categories()[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_DOUBLE_EQ(items[0].unitPrice, 2.0);  // exactly at the limit
  EXPECT_DOUBLE_EQ(items[1].unitPrice, 3.0);
}

TEST_F(MaterialsListTest, StringLineReaderSplitsLinesAndCutsLongOnes) {
  // With a limit of 4, "three" is cut to "thre" and "fourfive" to "four". The remainder is
  // discarded, not returned as another line, and empty lines are skipped.
  StringLineReader reader("one\r\n\r\ntwo\rthree\n\nfourfive\r\n", 4);
  QStringList lines;
  QList<bool> cuts;
  QString line;
  // Starts as true so that the false expected for the first line shows that the reader sets the
  // flag itself.
  bool cut = true;
  while (reader.ReadLine(line, &cut)) {
    lines.append(line);
    cuts.append(cut);
  }
  EXPECT_EQ(lines, (QStringList{"one", "two", "thre", "four"}));
  EXPECT_EQ(cuts, (QList<bool>{false, false, true, true}));
  // At the end the reader also empties the line, so text from the last successful read cannot be
  // taken for new input. The flag argument may be left out.
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_TRUE(line.isEmpty());
}

// ---- The estimate ----------------------------------------------------------

TEST_F(MaterialsListTest, ExportWritesTheEstimateInTheCurrentUnits) {
  MaterialsList list;
  list.AddItem(nullptr, kDecking, kBoards, "", 18.0f, kLength, kWide);
  list.Categories()[0].items[0].unitPrice = 2.0;
  // Items made by SetPrice carry no report, so kind and quantity are supplied by hand: 3 x 1234.5
  // gives the cost of 3,703.50.
  list.SetPrice("Decking", "Posts", "Oak posts", 1234.5).kind = kNumber;
  list.FindItem("Decking", "Posts")->quantity = 3.0f;
  list.AddItem(nullptr, kPlants, kShrub, "data\\plant\\holly.qvm", 2.0f, kNumber, 0);

  struct Case {
    bool metric;
    QStringList lines;
  };
  // The shown quantity is finer than the one that is priced. 18 in prints as 1'-6" or 0.46 m, but
  // the cost uses 2 ft or 0.5 m, giving $4.00 and $1.00 at $2.00 per unit.
  const std::vector<Case> cases = {
      {false,
       {"Decking\tQuantity\tUnit Price\tCost", "Boards - 2x6\t1'-6\"\t$2.00\t$4.00",
        "Oak posts\t3\t$1,234.50\t$3,703.50", "Plants\tQuantity\tUnit Price\tCost",
        "Shrub (holly)\t2\t$0.00\t$0.00",
        "Measurements are approximate. Always double check calculations for accuracy."}},
      {true,
       {"Decking\tQuantity\tUnit Price\tCost", "Boards - 2x6\t0.46 m\t$2.00\t$1.00",
        "Oak posts\t3\t$1,234.50\t$3,703.50", "Plants\tQuantity\tUnit Price\tCost",
        "Shrub (holly)\t2\t$0.00\t$0.00",
        "Measurements are approximate. Always double check calculations for accuracy."}},
  };
  for (const Case& c : cases) {
    ScopedMetric units(app, c.metric);
    // The costs stored in the items belong to the unit system they were computed in, so they are
    // computed again after each switch.
    list.ComputeTotals();
    RecordingWriter writer;
    ASSERT_TRUE(list.Export(writer));
    EXPECT_EQ(writer.lines, c.lines) << (c.metric ? "metric" : "imperial");
  }

  // Of the six lines, these are the first heading, the second item and the closing note, so a
  // refusal has to be passed on from each of those stages.
  for (int failAt : {0, 2, 5}) {
    RecordingWriter writer(failAt);
    EXPECT_FALSE(list.Export(writer)) << failAt;
  }
}

}  // namespace
