#pragma once
// Materials lists and price lists.
//
// A design turns into a cost estimate: every scene object reports its
// materials (a category, a description, the model or texture they come
// from, a quantity of a value kind), the reports are gathered into a
// MaterialsList grouped by category, priced from the design's price list,
// sorted and totalled. The price list is itself a MaterialsList whose items
// carry only their category, default description, custom description and
// unit price. Inside a list an item is identified by its category name and
// its default description, both compared without regard to case.
//
// The list reads and writes lines through the small line interfaces below,
// so that it knows nothing of the streams and files that carry them: the
// scene core adapts its data streams and files to them (core/pricelistfile.h).
//
// Price lines are tab-separated: category, default description, custom
// description (empty when it is the default description), unit price; the
// price is written with two decimals in the C locale. The block ends with
// a line "[End]".

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// ---- Lines ------------------------------------------------------------------

class TextLineReader {
 public:
  virtual ~TextLineReader();
  // The next non-empty line, without its line end; false at the end of the
  // input. A line longer than the reader's limit comes back cut at the
  // limit, with *cut (when given) set; the rest of it is passed over.
  virtual bool ReadLine(QString& line, bool* cut = nullptr) = 0;
};

class TextLineWriter {
 public:
  virtual ~TextLineWriter();
  // Writes the text and a line end; false when it was not written in full.
  virtual bool WriteLine(QStringView text) = 0;
};

// The longest line the price-list readers take, in characters.
inline constexpr int kPriceLineLimit = 4096;

// Lines of a text in memory (line ends LF, CR or CR LF).
class StringLineReader : public TextLineReader {
 public:
  explicit StringLineReader(QString text, int limit = kPriceLineLimit);
  bool ReadLine(QString& line, bool* cut = nullptr) override;

 private:
  QString text_;
  qsizetype position_ = 0;
  int limit_;
};

// Collects the lines in memory, each followed by CR LF.
class StringLineWriter : public TextLineWriter {
 public:
  bool WriteLine(QStringView text) override;
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// ---- The library and the options the list reads --------------------------

// The library information of a file: its display name, the column titles
// of its folder and its column values. The first two titles belong to the
// file name and the next fixed column; value k belongs to title k + 2.
struct LibraryRecord {
  QString displayName;
  QStringList titles;
  QStringList values;
};

// What the materials list needs of the content library and of the program
// options. The list sits below both, so the application registers an
// implementation at start-up; tests register a small fake. The base class
// knows no library records and reads the option from the user's profile.
class MaterialsListHooks {
 public:
  virtual ~MaterialsListHooks();
  // The library record of a source file (stored path); false when there is
  // none.
  virtual bool FindRecord(const QString& source, LibraryRecord& record);
  // The option "ML_IncProductInfo": item names with manufacturer and product.
  virtual bool IncludeProductInfo();
};

// The registered hooks; never null.
MaterialsListHooks* GetMaterialsListHooks();
// Registers the hooks (null restores the default) and returns the previous
// registration.
MaterialsListHooks* SetMaterialsListHooks(MaterialsListHooks* hooks);

// ---- The list -----------------------------------------------------------------

struct MaterialsItem {
  QString category;            // category name
  QString kindDescription;     // what the item is
  QString unitName;            // name of the unit or variant; empty when none
  QString source;              // model file or texture name the item comes from
  QString itemName;            // library name of the source
  QString manufacturer;        // the source's manufacturer, when the library names it
  float quantity = 0.0f;       // in internal units of the value kind
  int kind = 0;                // ValueKind of the quantity
  double unitPrice = 0.0;      // per display unit
  double cost = 0.0;           // valid after MaterialsList::ComputeTotals
  QString defaultDescription;  // the item's identity inside its category
  QString customDescription;   // shown instead of the default when not empty

  void SetCustomDescription(const QString& text) { customDescription = text; }
  // The custom description when not empty, else the default description.
  const QString& ShownName() const;
};

struct MaterialsCategory {
  QString name;
  std::vector<MaterialsItem> items;
  double total = 0.0;  // sum of the items' costs
};

class MaterialsList {
 public:
  // Categories in order of first appearance. Pointers and references into
  // them are invalidated by anything that adds items or categories.
  std::vector<MaterialsCategory>& Categories() { return categories_; }
  const std::vector<MaterialsCategory>& Categories() const { return categories_; }
  // The sum of the category totals (valid after ComputeTotals).
  double Total() const { return total_; }
  bool IsEmpty() const { return categories_.empty(); }

  // Drops every category; total 0.
  void Clear();

  // Adds a report: the item made of the string ids (0: empty), the source,
  // the quantity and its value kind. An item with the same category and
  // default description only grows by the quantity; a new one is appended
  // to its category (appended when new) and takes its custom description
  // and unit price from the price list when that holds the pair (the price
  // list may be null).
  void AddItem(const MaterialsList* priceList, int categoryId, int descriptionId,
               const QString& source, float quantity, int kind, int unitNameId);
  // The same with the category, description and unit name as texts (empty
  // where an id would be 0).
  void AddItem(const MaterialsList* priceList, const QString& category, const QString& description,
               const QString& source, float quantity, int kind, const QString& unitName);

  // The item of a category and default description (both ignoring case),
  // or null. *outCategory (when given) receives the category found, or null.
  MaterialsItem* FindItem(const QString& category, const QString& defaultDescription,
                          MaterialsCategory** outCategory = nullptr);
  const MaterialsItem* FindItem(const QString& category, const QString& defaultDescription,
                                const MaterialsCategory** outCategory = nullptr) const;

  // Each item's cost (quantity in display units, rounded as shown, times the
  // unit price), the category totals and the list's total.
  void ComputeTotals();

  // Sorts the items of each category (the categories keep their order): by
  // shown name ignoring case, then kind, quantity, unit price and cost
  // (smaller first; differences below 0.00001 count as equal). Equal items
  // keep their order.
  void SortItems();

  // Finds (or appends) the category and the item and sets the item's custom
  // description and unit price. Returns the item.
  MaterialsItem& SetPrice(const QString& category, const QString& defaultDescription,
                          const QString& customDescription, double unitPrice);
  // SetPrice for every item of the other list, category by category.
  void MergePrices(const MaterialsList& other);

  // The price lines of the items whose custom description differs from the
  // default one or whose price is not 0, then "[End]". False as soon as a
  // line is not written in full.
  bool SavePriceList(TextLineWriter& writer) const;
  // Empties the list and reads price lines up to "[End]" (or the end of the
  // input). Bad lines are passed over: lines without a category or default
  // description, and lines longer than the reader's limit. When a pair
  // occurs twice the first line wins. Always true.
  bool LoadPriceList(TextLineReader& reader);

  // The estimate as text: per category a title line and one line per item
  // (shown name, quantity in the current units, unit price and cost in the
  // user's currency format), then the accuracy note. False as soon as a line
  // is not written in full. Run ComputeTotals first.
  bool Export(TextLineWriter& writer) const;

  // The library name of a source: the display name of its library record,
  // else its "Product" value, else the file's base name. *outManufacturer
  // receives a manufacturer value marked "[#COMPANY]" (without the mark);
  // *outName the display name, else the base name.
  static QString ItemTextFromRecord(const QString& source, QString* outManufacturer,
                                    QString* outName);
  // The name of a source as lists show it: the record's name, with the
  // manufacturer and product when the option "ML_IncProductInfo" is on and
  // both are known.
  static QString ItemDisplayName(const QString& source);

  // The item a report makes, with quantity 0 and no prices.
  static MaterialsItem MakeItem(int categoryId, int descriptionId, const QString& source, int kind,
                                int unitNameId);
  static MaterialsItem MakeItem(const QString& category, const QString& description,
                                const QString& source, int kind, const QString& unitName);

 private:
  MaterialsCategory& FindOrAddCategory(const QString& name);

  std::vector<MaterialsCategory> categories_;
  double total_ = 0.0;
};

// The unit price as written in price lines: two decimals, C locale.
QString FormatPrice(double price);
// A price read from a price line: a plain decimal number in the C locale
// ("12.50"), else the text through the user's locale reader (currency
// symbols and separators dropped). Never negative, never infinite; 0 for a
// text without digits.
double ParsePrice(QStringView text);
