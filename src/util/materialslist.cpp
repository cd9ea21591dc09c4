/*
 * Gathers material reports into a cost estimate grouped by category, and saves and loads the price
 * list that prices it. A report's texts and library record are built into a default description,
 * which with the category name forms the key for merging quantities and finding prices. Totals
 * come from the gathered quantities and prices; sorting uses cost as its last key and the export
 * prints the stored costs, so totals are computed before both. Text passes through the line reader
 * and writer interfaces, and library data and the product option through one globally registered
 * hooks object.
 */
#include "util/materialslist.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "platform/cformat.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/textutil.h"
#include "util/units.h"

namespace {

// String-table ids of the export's texts.
constexpr int kIdQuantity = 6113;
constexpr int kIdUnitPrice = 6116;
constexpr int kIdCost = 6070;
constexpr int kIdAccuracyNote = 9331;

constexpr QStringView kEndLine = u"[End]";
constexpr QStringView kCompanyMark = u"[#COMPANY]";

// Differences below this count as equal when sorting.
constexpr double kSortTolerance = 0.00001;

// Id 0 stands for "no text" and never reaches the string table, so reports can leave out a unit or
// description.
QString StringOf(int id) { return id == 0 ? QString() : platform::LoadString(id); }

// A field of a tab-separated line: tabs and line ends inside it would split
// the line or the field, so they become blanks.
QString Field(const QString& text) {
  // Works on a copy, so the list keeps the original text and only the written line is altered.
  QString field = text;
  for (QChar& c : field) {
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  }
  return field;
}

// Every line has three tabs, even when fields are empty, so a price line can never equal the bare
// end line. Free text must go through Field first, because nothing is replaced here.
QString JoinFields(const QString& a, const QString& b, const QString& c, const QString& d) {
  return a + u'\t' + b + u'\t' + c + u'\t' + d;
}

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Order of SortItems: true when a comes first.
bool ItemLess(const MaterialsItem& a, const MaterialsItem& b) {
  const int names = a.ShownName().compare(b.ShownName(), Qt::CaseInsensitive);
  if (names != 0) return names < 0;
  // Kind comes before quantity because amounts of different value kinds cannot be compared as
  // numbers.
  if (a.kind != b.kind) return a.kind < b.kind;
  const double qa = a.quantity;
  const double qb = b.quantity;
  if (std::fabs(qa - qb) >= kSortTolerance) return qa < qb;
  if (std::fabs(a.unitPrice - b.unitPrice) >= kSortTolerance) return a.unitPrice < b.unitPrice;
  if (std::fabs(a.cost - b.cost) >= kSortTolerance) return a.cost < b.cost;
  return false;
}

// A plain decimal number in the C locale: an optional sign, digits and at
// most one point, at least one digit, nothing else.
bool IsPlainDecimal(QStringView text) {
  // Accepts "12.50", "-3" and ".5"; rejects "", "1,50" and "1.2.3". Rejected texts are left to the
  // locale reader in ParsePrice.
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

// A look-up of a list's categories and items by name, for the operations
// that touch many items at once (a linear search each would make them
// quadratic). Keys are case-folded names; each maps to the first category
// or item of that name, as FindItem finds them.
class ItemIndex {
 public:
  explicit ItemIndex(std::vector<MaterialsCategory>& categories) : categories_(categories) {
    for (size_t c = 0; c < categories_.size(); ++c) {
      categoryAt_.insert(categories_[c].name.toCaseFolded(), c);
      QHash<QString, size_t>& items = itemsAt_[c];
      const std::vector<MaterialsItem>& list = categories_[c].items;
      for (size_t i = 0; i < list.size(); ++i)
        items.insert(list[i].defaultDescription.toCaseFolded(), i);
    }
  }

  // The item of the pair; appended (with its category when new) when
  // missing, *added telling which.
  MaterialsItem& FindOrAdd(const QString& category, const QString& defaultDescription,
                           bool* added) {
    const QString categoryKey = category.toCaseFolded();
    auto c = categoryAt_.constFind(categoryKey);
    size_t at = 0;
    if (c == categoryAt_.constEnd()) {
      at = categories_.size();
      categories_.push_back(MaterialsCategory{category, {}, 0.0});
      categoryAt_.insert(categoryKey, at);
    } else {
      at = *c;
    }
    // Taken only after a possible push_back above, which may move the categories in memory. For a
    // new category the operator[] on the next line creates an empty item table.
    MaterialsCategory& target = categories_[at];
    QHash<QString, size_t>& items = itemsAt_[at];
    const QString itemKey = defaultDescription.toCaseFolded();
    auto i = items.constFind(itemKey);
    if (i != items.constEnd()) {
      *added = false;
      // The reference holds only until the next call, which may append to the same vectors.
      return target.items[*i];
    }
    MaterialsItem item;
    // Takes the spelling already in the list, so "floors" added to an existing "Floors" is stored
    // under "Floors".
    item.category = target.name;
    item.defaultDescription = defaultDescription;
    // The size before the push_back is the position the new item will get: with three items
    // stored, the key maps to 3. Swapping the two lines would make it point one past the item.
    items.insert(itemKey, target.items.size());
    target.items.push_back(std::move(item));
    *added = true;
    return target.items.back();
  }

 private:
  // The index refers to the list's own vector. While it is in use, items and categories must be
  // added through FindOrAdd alone, or the tables miss them.
  std::vector<MaterialsCategory>& categories_;
  QHash<QString, size_t> categoryAt_;
  // Positions are stored instead of pointers because they stay right when a vector grows and moves
  // its elements. The outer key is the category's position.
  QHash<size_t, QHash<QString, size_t>> itemsAt_;
};

// Not owned: the registered object must outlive its registration, and nothing here deletes it.
// Null means the default hooks are in use.
MaterialsListHooks* registeredHooks = nullptr;

}  // namespace

// ---- Lines ------------------------------------------------------------------

TextLineReader::~TextLineReader() = default;
TextLineWriter::~TextLineWriter() = default;

// A limit below 1 is raised to 1, so a cut line still returns at least one character.
StringLineReader::StringLineReader(QString text, int limit)
    : text_(std::move(text)), limit_(std::max(limit, 1)) {}

bool StringLineReader::ReadLine(QString& line, bool* cut) {
  const qsizetype size = text_.size();
  // Each pass takes one line and moves past its end, and empty lines go round again. For "ab", CR
  // LF, CR LF, "cd" the first call returns "ab" and leaves position 4; the second skips the empty
  // line at 4 and returns "cd" from 6.
  while (position_ < size) {
    const qsizetype start = position_;
    qsizetype end = start;
    while (end < size && text_[end] != u'\r' && text_[end] != u'\n') ++end;
    position_ = end;
    if (position_ < size) {
      // CR LF counts as one line end. The bounds check comes before the look at the next
      // character, since a CR may be the last one of the text.
      const bool crLf =
          text_[position_] == u'\r' && position_ + 1 < size && text_[position_ + 1] == u'\n';
      position_ += crLf ? 2 : 1;
    }
    const qsizetype length = end - start;
    if (length == 0) continue;
    const bool over = length > limit_;
    // The position has already moved beyond the whole line, so the part over the limit is dropped
    // and does not come back as a line of its own.
    line = text_.mid(start, over ? limit_ : length);
    if (cut) *cut = over;
    return true;
  }
  line.clear();
  if (cut) *cut = false;
  return false;
}

bool StringLineWriter::WriteLine(QStringView text) {
  text_ += text;
  text_ += QLatin1String("\r\n");
  return true;
}

// ---- Hooks ------------------------------------------------------------------

MaterialsListHooks::~MaterialsListHooks() = default;

// Without a registered library no source has a record, so names fall back to the file's base name.
bool MaterialsListHooks::FindRecord(const QString& /*source*/, LibraryRecord& /*record*/) {
  return false;
}

// The option counts as on when the profile has no entry for it.
bool MaterialsListHooks::IncludeProductInfo() {
  return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                              QStringLiteral("ML_IncProductInfo"), 1) != 0;
}

MaterialsListHooks* GetMaterialsListHooks() {
  static MaterialsListHooks defaultHooks;
  return registeredHooks ? registeredHooks : &defaultHooks;
}

// The returned value may be null when the default was active. Passing it back later restores that
// state, which suits a temporary replacement.
MaterialsListHooks* SetMaterialsListHooks(MaterialsListHooks* hooks) {
  MaterialsListHooks* previous = registeredHooks;
  registeredHooks = hooks;
  return previous;
}

// ---- Prices -----------------------------------------------------------------

QString FormatPrice(double price) { return platform::CFormat("%.2f", price); }

// The C-locale form is tried first so that saved prices read the same under any user locale; a
// locale that groups digits with points could otherwise misread "12.50". The sign is dropped, so
// "-3" gives 3, and a result that is not finite gives 0.
double ParsePrice(QStringView text) {
  const QStringView trimmed = text.trimmed();
  double value = IsPlainDecimal(trimmed) ? platform::ParseCDouble(trimmed)
                                         : static_cast<double>(ParseLocaleNumber(text));
  if (!std::isfinite(value)) return 0.0;
  return std::fabs(value);
}

// ---- Items ------------------------------------------------------------------

const QString& MaterialsItem::ShownName() const {
  return customDescription.isEmpty() ? defaultDescription : customDescription;
}

QString MaterialsList::ItemTextFromRecord(const QString& source, QString* outManufacturer,
                                          QString* outName) {
  const QString baseName = GetFileBaseName(source);
  // Set before the look-up, so the caller has a name even without a record. Only a display name
  // replaces it; a "Product" value changes the returned name but not this one.
  if (outName) *outName = baseName;
  QString name;
  QString manufacturer;
  LibraryRecord record;
  if (!source.isEmpty() && GetMaterialsListHooks()->FindRecord(source, record)) {
    if (!record.displayName.isEmpty()) {
      name = record.displayName;
      if (outName) *outName = name;
    }
    // Value k belongs to title k + 2; a record whose counts do not agree
    // gives nothing but its display name.
    if (record.titles.size() == record.values.size() + 2) {
      // With two values there must be four titles, and value 0 pairs with title 2, value 1 with
      // title 3. The check above keeps k + 2 inside the title list.
      for (qsizetype k = 0; k < record.values.size(); ++k) {
        const QString& value = record.values[k];
        if (value.isEmpty()) continue;
        const QString& title = record.titles[k + 2];
        // The last marked manufacturer wins, while the product branch keeps the first value and
        // only fills a name the display name left empty. A title containing both words counts as a
        // manufacturer.
        if (FindSubstringNoCase(title, u"Manufacturer") >= 0) {
          // Only a value marked as a company names the manufacturer.
          if (value.startsWith(kCompanyMark)) manufacturer = value.mid(kCompanyMark.size());
        } else if (FindSubstringNoCase(title, u"Product") >= 0) {
          if (name.isEmpty()) name = value;
        }
      }
    }
  }
  if (name.isEmpty()) {
    name = baseName;
    if (outName) *outName = baseName;
  }
  if (outManufacturer) *outManufacturer = manufacturer;
  return name;
}

QString MaterialsList::ItemDisplayName(const QString& source) {
  QString result;
  QString manufacturer;
  const QString name = ItemTextFromRecord(source, &manufacturer, &result);
  if (!name.isEmpty() && !manufacturer.isEmpty() && GetMaterialsListHooks()->IncludeProductInfo()) {
    const QString product = manufacturer + QLatin1String(" '") + name + u'\'';
    // Avoids naming the product twice. With manufacturer "Acme" and display name "Oak" the result
    // is "Acme 'Oak'"; with base name "chair" and only a product value "Oak" it is "chair - Acme
    // 'Oak'".
    result = SameText(result, name) ? product : result + QLatin1String(" - ") + product;
  }
  return result;
}

MaterialsItem MaterialsList::MakeItem(int categoryId, int descriptionId, const QString& source,
                                      int kind, int unitNameId) {
  return MakeItem(StringOf(categoryId), StringOf(descriptionId), source, kind,
                  StringOf(unitNameId));
}

MaterialsItem MaterialsList::MakeItem(const QString& category, const QString& description,
                                      const QString& source, int kind, const QString& unitName) {
  MaterialsItem item;
  item.category = category;
  item.kindDescription = description;
  item.unitName = unitName;
  item.source = source;
  item.itemName = ItemTextFromRecord(source, &item.manufacturer, nullptr);
  item.kind = kind;
  // The identity is assembled from up to three parts: "Chair", shown name "Oak" and unit "Large"
  // give "Chair (Oak) - Large". Price lists are matched on this text, so changing its format, or
  // switching the product option, makes stored prices miss their items.
  item.defaultDescription = item.kindDescription;
  if (!item.itemName.isEmpty()) {
    const QString shown = ItemDisplayName(source);
    if (!shown.isEmpty()) item.defaultDescription += QLatin1String(" (") + shown + u')';
  }
  if (!unitName.isEmpty()) item.defaultDescription += QLatin1String(" - ") + item.unitName;
  return item;
}

// ---- The list -----------------------------------------------------------------

void MaterialsList::Clear() {
  categories_.clear();
  total_ = 0.0;
}

MaterialsCategory& MaterialsList::FindOrAddCategory(const QString& name) {
  for (MaterialsCategory& category : categories_) {
    if (SameText(category.name, name)) return category;
  }
  categories_.push_back(MaterialsCategory{name, {}, 0.0});
  return categories_.back();
}

void MaterialsList::AddItem(const MaterialsList* priceList, int categoryId, int descriptionId,
                            const QString& source, float quantity, int kind, int unitNameId) {
  AddItem(priceList, StringOf(categoryId), StringOf(descriptionId), source, quantity, kind,
          StringOf(unitNameId));
}

void MaterialsList::AddItem(const MaterialsList* priceList, const QString& category,
                            const QString& description, const QString& source, float quantity,
                            int kind, const QString& unitName) {
  MaterialsItem item = MakeItem(category, description, source, kind, unitName);
  // A repeated report adds its quantity and keeps the description and price of the first. The kind
  // is not compared, so reports with the same pair must use the same value kind for the sum to
  // mean anything.
  if (MaterialsItem* existing = FindItem(item.category, item.defaultDescription)) {
    existing->quantity += quantity;
    return;
  }
  // Starting from the default text makes an item without a price entry count as not customized, so
  // SavePriceList leaves it out while its price is 0.
  item.customDescription = item.defaultDescription;
  if (priceList) {
    if (const MaterialsItem* priced = priceList->FindItem(item.category, item.defaultDescription)) {
      item.customDescription = priced->customDescription;
      item.unitPrice = priced->unitPrice;
    }
  }
  item.quantity = quantity;
  FindOrAddCategory(item.category).items.push_back(std::move(item));
}

const MaterialsItem* MaterialsList::FindItem(const QString& category,
                                             const QString& defaultDescription,
                                             const MaterialsCategory** outCategory) const {
  // Cleared first so the caller never reads a stale pointer. A found category is reported even
  // when the item is missing, which lets SetPrice append to it.
  if (outCategory) *outCategory = nullptr;
  for (const MaterialsCategory& c : categories_) {
    if (!SameText(c.name, category)) continue;
    if (outCategory) *outCategory = &c;
    for (const MaterialsItem& item : c.items) {
      if (SameText(item.defaultDescription, defaultDescription)) return &item;
    }
    return nullptr;
  }
  return nullptr;
}

MaterialsItem* MaterialsList::FindItem(const QString& category, const QString& defaultDescription,
                                       MaterialsCategory** outCategory) {
  const MaterialsCategory* found = nullptr;
  // The as_const picks the const overload; without it this method would call itself. Casting the
  // results back is allowed because the list itself is not const here.
  const MaterialsItem* item = std::as_const(*this).FindItem(category, defaultDescription, &found);
  if (outCategory) *outCategory = const_cast<MaterialsCategory*>(found);
  return const_cast<MaterialsItem*>(item);
}

void MaterialsList::ComputeTotals() {
  // All sums restart from 0, so the method can be run again after quantities or prices change.
  total_ = 0.0;
  for (MaterialsCategory& category : categories_) {
    category.total = 0.0;
    for (MaterialsItem& item : category.items) {
      const double shown = ToDisplayUnits(static_cast<ValueKind>(item.kind), item.quantity);
      // The price is per display unit, so the quantity is converted first: 2.5 shown units at 4.00
      // cost 10.00.
      item.cost = shown * item.unitPrice;
      category.total += item.cost;
    }
    total_ += category.total;
  }
}

void MaterialsList::SortItems() {
  // A merge sort: the tolerance makes "equal" non-transitive, which a merge
  // copes with, and equal items keep their order.
  for (MaterialsCategory& category : categories_)
    std::stable_sort(category.items.begin(), category.items.end(), ItemLess);
}

MaterialsItem& MaterialsList::SetPrice(const QString& category, const QString& defaultDescription,
                                       const QString& customDescription, double unitPrice) {
  MaterialsCategory* found = nullptr;
  MaterialsItem* item = FindItem(category, defaultDescription, &found);
  if (!found) {
    categories_.push_back(MaterialsCategory{category, {}, 0.0});
    // Fetched after the push_back, since growing the vector may move the categories. The same
    // applies to the item pointer below and to the reference the caller gets.
    found = &categories_.back();
  }
  if (!item) {
    MaterialsItem added;
    added.category = found->name;
    added.defaultDescription = defaultDescription;
    found->items.push_back(std::move(added));
    item = &found->items.back();
  }
  item->customDescription = customDescription;
  item->unitPrice = unitPrice;
  return *item;
}

void MaterialsList::MergePrices(const MaterialsList& other) {
  // Merging a list into itself would change nothing, and the loops below must not walk vectors
  // that FindOrAdd may extend.
  if (&other == this) return;
  ItemIndex index(categories_);
  for (const MaterialsCategory& category : other.categories_) {
    for (const MaterialsItem& item : category.items) {
      bool added = false;
      MaterialsItem& target = index.FindOrAdd(category.name, item.defaultDescription, &added);
      // The other list's values replace the target's even when its price is 0. Quantities are left
      // alone, so a newly added item has quantity 0.
      target.customDescription = item.customDescription;
      target.unitPrice = item.unitPrice;
    }
  }
}

bool MaterialsList::SavePriceList(TextLineWriter& writer) const {
  for (const MaterialsCategory& category : categories_) {
    for (const MaterialsItem& item : category.items) {
      const bool custom = !SameText(item.customDescription, item.defaultDescription);
      // Such an item needs no line: AddItem gives an item absent from the price list the same
      // default text and price 0.
      if (!custom && item.unitPrice == 0.0) continue;
      // An item "Tile" in "Floor" at 3.5 without a custom text is written as Floor, Tile, an empty
      // field and 3.50.
      const QString line = JoinFields(Field(category.name), Field(item.defaultDescription),
                                      custom ? Field(item.customDescription) : QString(),
                                      FormatPrice(item.unitPrice));
      // Lines already written stay in the output, but without the end line.
      if (!writer.WriteLine(line)) return false;
    }
  }
  return writer.WriteLine(kEndLine);
}

bool MaterialsList::LoadPriceList(TextLineReader& reader) {
  // Must come before the index is built, or its positions would refer to categories that are gone.
  Clear();
  ItemIndex index(categories_);
  int skipped = 0;
  QString line;
  bool cut = false;
  while (reader.ReadLine(line, &cut)) {
    if (cut) {
      // Its fields are incomplete: a price or a description would be wrong.
      ++skipped;
      continue;
    }
    // Stops right behind the end line, so a caller can read on from the same reader when the block
    // sits inside a larger text.
    if (line.compare(kEndLine, Qt::CaseInsensitive) == 0) break;

    // At most four fields; anything after a fourth tab is ignored.
    QStringView fields[4];
    // The fields are views into the line, so they must be used or copied before the next ReadLine
    // overwrites it. Fields a short line lacks stay empty.
    QStringView rest(line);
    for (int f = 0; f < 4; ++f) {
      const qsizetype tab = rest.indexOf(u'\t');
      fields[f] = tab < 0 ? rest : rest.left(tab);
      if (tab < 0) break;
      rest = rest.mid(tab + 1);
    }
    const QString category = fields[0].toString();
    const QString defaultDescription = fields[1].toString();
    if (category.isEmpty() || defaultDescription.isEmpty()) {
      ++skipped;
      continue;
    }
    bool added = false;
    MaterialsItem& item = index.FindOrAdd(category, defaultDescription, &added);
    // When a pair occurs again the first line wins.
    if (!added) continue;
    // Turns the empty field SavePriceList writes back into the default text.
    item.customDescription = fields[2].isEmpty() ? defaultDescription : fields[2].toString();
    item.unitPrice = ParsePrice(fields[3]);
  }
  if (skipped > 0) AppLog("Price list: %d invalid line(s) skipped", skipped);
  return true;
}

bool MaterialsList::Export(TextLineWriter& writer) const {
  const QString quantityTitle = StringOf(kIdQuantity);
  const QString priceTitle = StringOf(kIdUnitPrice);
  const QString costTitle = StringOf(kIdCost);
  for (const MaterialsCategory& category : categories_) {
    // The category name stands in the first column of its title line, above the item names.
    if (!writer.WriteLine(JoinFields(Field(category.name), quantityTitle, priceTitle, costTitle)))
      return false;
    for (const MaterialsItem& item : category.items) {
      const QString line = JoinFields(
          Field(item.ShownName()), FormatValue(static_cast<ValueKind>(item.kind), item.quantity, 2),
          FormatLocaleNumber(item.unitPrice, true), FormatLocaleNumber(item.cost, true));
      if (!writer.WriteLine(line)) return false;
    }
  }
  // The note is written even for an empty list, and its result is the export's.
  return writer.WriteLine(StringOf(kIdAccuracyNote));
}
