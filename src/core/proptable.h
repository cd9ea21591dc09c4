#pragma once
// Property tables: each property of an object class declared once.
//
// A class that holds plain fields lists them in one static table of rows,
// made by PropRow::Field (a field), PropRow::Number (a number kept
// elsewhere), PropRow::Flag (a switch kept elsewhere, such as a base
// class's flag read and set through its functions), PropRow::Text (a text
// kept elsewhere, such as a font kept by its index and saved by its name),
// PropRow::Dropped (a key older files carry, read past and never
// written) or PropRow::Record (a panel record the class makes itself: a
// group, a toggle, a picker, a figure shown; neither saved nor set;
// PropRow::Group makes a group's), and
// changed copies (Limits, KeepBy, Panel, ObjectOnly, Since, Missing,
// Changed, Multiline for texts whose line breaks are kept, Path for texts
// saved and read as file paths, Unsigned for integers saved unsigned,
// Tagged for keys whose line carries the version that brought them,
// RecordBy for a field whose panel record the class makes, such as a
// picker, and Carries for values that go along with the row's in a byte
// block, for the undo). A row says, for one property:
//   id       the property id its records and SetProp/GetProp use
//            (kPropFileOnly: a saved field without one);
//   key      the key its value is saved under (null: not saved by the table);
//   member   the field that holds it (a pointer to member of type bool,
//            int32_t, float, uint32_t colour, QString, line style, or a
//            point: a Point2 or Point3, saved as a point, with no record
//            and no text), or for
//            a number, switch or text kept elsewhere (a base class's value,
//            a computed one) a get function and an optional set function;
//   def      its default (a number, or the text of a string or line style;
//            PropDefault::Editions for a number that differs by edition);
//   limits   the number's limits: those of its panel record, and what is
//            kept of a new value: any (PropShown), only a finite one
//            (PropFinite), or one held within them (PropClamped). The panel
//            and the clamp read the same two numbers. A keep function
//            (KeepBy) may decide instead what a new value becomes;
//   panel    how its panel record is made (PropPanel::Number, Check, List,
//            Colour, LineStyle, Static, or Of a record type; the label by
//            string id or literal; Sliders, ObjectOnly, AsNumber);
//   version  the first version of the class's block that holds the key;
//   tag      the version tag its line carries (see persist.h), read by a
//            reader of that version;
//   missing  what a key missing from a file gives (the field's value, zero
//            or the default); a loaded number that the row keeps finite but
//            is not gives the same;
//   changed  called after SetProp gave the field a new value;
//   hidden   whether the object's record is hidden, where its owner's
//            options decide (HiddenWhen).
//
// The class keeps its virtual SetProp, GetProp, GetProps, ClassPropList,
// Save and Load (and its set-up from the default list); each calls the
// table (Set, Get, AddRecords, AddDefaultRecords, Save, Load,
// ApplyDefaults) and adds the class's exceptions by hand around the call:
//
//   const PropTable<Head>& Head::Props() {
//     using Row = PropRow<Head>;
//     static const PropTable<Head> table(
//         {Row::Field(kPropRadius, "Radius", &Head::radius_, 120.0)
//              .Limits(PropClamped(12.0f, 600.0f))
//              .Panel(PropPanel::Number("Radius", ValueKind::Length))
//              .Changed([](Head& head) { head.dirty_ = true; })},
//         {.versionKey = "Version", .version = 200});
//     return table;
//   }
//   void Head::SetProp(int id, const QString& text, const BlobList* blocks) {
//     if (!Props().Set(*this, id, text)) Base::SetProp(id, text, blocks);
//   }
//   void Head::Save(PersistStream& s) { Base::Save(s); Props().Save(*this, s); }
//
// Exceptions are whatever the rows cannot say: legacy conversions after
// Load (it returns the version read), keys written only under conditions,
// records that depend on the object's state (added between runs of the
// table's records), ids handled before the table, records of a base class
// to drop (DropPropRecords). Rows appear in panel order; the file spec's
// list of keys gives another order of the saved keys. A class that reads
// its panel's texts its own way gives the table its parsers (PropParsers).
//
// Text forms (GetProp, the records' values): booleans "1" and "0",
// integers "%d", numbers "%f", colours "%u", strings as they are, line
// styles their own text. Set reads them with the property parsers; a
// boolean is on for an integer above 0.

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/classes.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "geometry/point.h"
#include "util/edition.h"
#include "util/units.h"

class BlobList;

// A text of the panel: a string-table id, else a literal; a list's items
// from a second string id, or as a literal, follow after a comma.
struct PropText {
  int32_t id = 0;
  const char* literal = nullptr;
  int32_t itemsId = 0;
  const char* items = nullptr;

  constexpr PropText() = default;
  constexpr PropText(int32_t stringId, int32_t itemsStringId = 0)
      : id(stringId), itemsId(itemsStringId) {}
  constexpr PropText(int32_t stringId, const char* itemsText) : id(stringId), items(itemsText) {}
  constexpr PropText(const char* text) : literal(text) {}
  QString Get() const;
};

// How a row's panel record is made. type -1 makes none.
//   kUIFloat      numbers (InitFloat) and integers (InitIntNumber, or
//                 InitFloat AsNumber) within the row's limits.
//   kUICheckbox   booleans and integers (InitInt); extra the placement.
//   kUIListBox…   integers as list indexes (InitIndex); label "label,items".
//   kUIColor      colours (InitColor).
//   kUILineStyle  line styles; extra the placement.
//   kUIString     strings; extra as given.
//   kUIStatic     a number shown as text of its value kind and decimals.
struct PropPanel {
  int32_t type = -1;
  ValueKind valueKind = ValueKind::Number;
  int32_t decimals = 0;
  float sliderMin = kPropNoSelection;  // the minimum when not given
  float sliderMax = kPropNoValue;      // the maximum when not given
  PropText label;
  const char* extra = nullptr;
  int32_t showNumberBox = 1;
  int32_t hidden = 0;
  // False: the record is shown for an object only, not among the class's
  // defaults.
  bool inDefaults = true;
  // An integer's kUIFloat record made as a number's (InitFloat).
  bool intAsNumber = false;

  // The usual records.
  static constexpr PropPanel Number(PropText label, ValueKind kind = ValueKind::Number,
                                    int32_t decimals = 0) {
    PropPanel panel;
    panel.type = kUIFloat;
    panel.valueKind = kind;
    panel.decimals = decimals;
    panel.label = label;
    return panel;
  }
  static constexpr PropPanel Check(PropText label, const char* placement = nullptr) {
    return Of(kUICheckbox, label, placement);
  }
  static constexpr PropPanel List(PropText label) { return Of(kUIListBox, label); }
  static constexpr PropPanel Colour(PropText label) { return Of(kUIColor, label); }
  static constexpr PropPanel LineStyle(const char* placement) {
    return Of(kUILineStyle, PropText(), placement);
  }
  static constexpr PropPanel Static(PropText label, ValueKind kind, int32_t decimals) {
    PropPanel panel = Number(label, kind, decimals);
    panel.type = kUIStatic;
    return panel;
  }
  static constexpr PropPanel Of(int32_t type, PropText label, const char* extra = nullptr) {
    PropPanel panel;
    panel.type = type;
    panel.label = label;
    panel.extra = extra;
    return panel;
  }
  // Changed copies.
  constexpr PropPanel Sliders(float minimum, float maximum) const {
    PropPanel panel = *this;
    panel.sliderMin = minimum;
    panel.sliderMax = maximum;
    return panel;
  }
  constexpr PropPanel ObjectOnly() const {
    PropPanel panel = *this;
    panel.inDefaults = false;
    return panel;
  }
  constexpr PropPanel AsNumber() const {
    PropPanel panel = *this;
    panel.intAsNumber = true;
    return panel;
  }
};

// What the table keeps of a new number (set or loaded).
enum class PropHold : uint8_t {
  kAny,     // any number
  kFinite,  // a number that is not finite keeps the current value
  kClamp,   // held within the limits; one that is not finite keeps the current value
};

struct PropLimits {
  float min = 0.0f;
  float max = 0.0f;
  PropHold hold = PropHold::kAny;
};
// Limits of the panel row only.
constexpr PropLimits PropShown(float min, float max) { return {min, max, PropHold::kAny}; }
// Limits of the panel row; the value is kept finite.
constexpr PropLimits PropFinite(float min, float max) { return {min, max, PropHold::kFinite}; }
// Limits of the panel row that also hold the value.
constexpr PropLimits PropClamped(float min, float max) { return {min, max, PropHold::kClamp}; }

// What a key missing from a file gives.
enum class PropMissing : uint8_t {
  kKeep,     // the field keeps its value
  kZero,     // zero (false, the empty text, a default line style)
  kDefault,  // the row's default
};

// A default: a number (booleans 0 or 1), or the text of a string or line
// style. A number may differ by edition (Editions): the photo edition's
// is taken there, the other elsewhere.
struct PropDefault {
  double number = 0.0;
  const char* text = nullptr;
  double photoNumber = 0.0;
  bool byEdition = false;

  constexpr PropDefault(double value = 0.0) : number(value) {}
  constexpr PropDefault(const char* value) : text(value) {}
  static constexpr PropDefault Editions(double other, double photo) {
    PropDefault def(other);
    def.photoNumber = photo;
    def.byEdition = true;
    return def;
  }
  // The number of this process's edition.
  double Number() const { return byEdition && IsPhotoEdition() ? photoNumber : number; }
};

// How Set reads the text of numbers: the property parsers (ParsePropFloat,
// ParsePropInt, ParsePropInt64 for colours) unless a class reads its
// panel's texts its own way. The number and colour parsers get the current
// value too (for text that is no number).
struct PropParsers {
  float (*number)(const QString& text, float current) = nullptr;
  int32_t (*integer)(const QString& text) = nullptr;
  uint32_t (*colour)(const QString& text, uint32_t current) = nullptr;
  // Booleans: on for an integer above 0 unless given.
  bool (*flag)(const QString& text) = nullptr;
};

// The id of a row that is saved but has no property id (no record, no
// SetProp or GetProp).
inline constexpr int32_t kPropFileOnly = INT32_MIN;

// What is saved besides the rows: a version key written first, and the
// order of the saved keys when it is not the rows' order.
struct PropFileSpec {
  const char* versionKey = nullptr;
  int32_t version = 0;
  std::vector<const char*> order;
  // The version tag up to which the rows' readers see tagged lines (a
  // tagged row reads at its own tag when that is higher).
  uint32_t readTag = 0;
};

// How an integer row reads an unsigned number from a file: not at all (it
// is saved signed), bit for bit (a number above the integers' top wraps
// round), or held at the integers' top.
enum class PropUnsigned : uint8_t { kNo, kBits, kHeld };

// The kinds of field, in the order of PropRow::Member's alternatives.
enum class PropKind : uint8_t {
  None, Bool, Int, Float, Colour, String, LineStyle, Point2, Point3
};

// The parts of the table that do not depend on the class.
namespace proptable {
// The value kept of a number by the limits (PropHold): the value itself,
// the current one for a value that is not finite, or the value clamped.
float KeepFloat(const PropLimits& limits, float value, float current);
int32_t KeepInt(const PropLimits& limits, int32_t value);
// An unsigned number read for an integer: held within clamped limits
// before it is taken as an integer, else held at the integers' top or
// taken bit for bit.
int32_t KeepUInt(const PropLimits& limits, uint32_t value, bool held);
// The text form of each kind (see above).
QString BoolText(bool value);
// The records of each kind.
PropRecord NumberRecord(int32_t id, const PropPanel& panel, const PropLimits& limits, float value);
PropRecord IntRecord(int32_t id, const PropPanel& panel, const PropLimits& limits, int32_t value);
PropRecord ColourRecord(int32_t id, const PropPanel& panel, uint32_t value);
PropRecord TextRecord(int32_t id, const PropPanel& panel, const QString& value);
PropRecord LineStyleRecord(int32_t id, const PropPanel& panel,
                           const ViewMaterial::LineStyle& value);
ViewMaterial::LineStyle LineStyleFrom(const char* text);
// The carried values as byte block 0; read back only from a block of
// exactly that many numbers, all finite.
void WriteCarried(BlobList* blocks, const std::vector<float>& values);
bool ReadCarried(const BlobList* blocks, std::vector<float>& values);
}  // namespace proptable

// The list without the records of the given ids from position `from` on
// (order kept): records of a base class that a class does not offer.
void DropPropRecords(PropRecordList& list, std::initializer_list<int32_t> ids, int from = 0);

template <class T>
struct PropRow {
  using Member = std::variant<std::monostate, bool T::*, int32_t T::*, float T::*, uint32_t T::*,
                              QString T::*, ViewMaterial::LineStyle T::*, Point2 T::*,
                              Point3 T::*>;

  int32_t id = 0;
  const char* key = nullptr;
  Member member{};
  float (*get)(const T&) = nullptr;
  void (*set)(T&, float) = nullptr;
  // A text kept elsewhere (a font by its name): its get and set functions.
  QString (*getText)(const T&) = nullptr;
  void (*setText)(T&, const QString&) = nullptr;
  // A switch kept elsewhere (a base class's flag): its get and set
  // functions.
  bool (*getFlag)(const T&) = nullptr;
  void (*setFlag)(T&, bool) = nullptr;
  PropDefault def{};
  PropLimits limits{};
  // Instead of the limits' clamp: what a new number becomes, given the
  // current one.
  float (*keep)(float value, float current) = nullptr;
  PropPanel panel{};
  int32_t version = 0;
  PropMissing missing = PropMissing::kKeep;
  void (*changed)(T&) = nullptr;
  // A string saved as text whose line breaks are kept.
  bool multiline = false;
  // A string saved and read as a file path (its stored form written; old
  // forms converted and user files noted on reading).
  bool path = false;
  // An integer saved as an unsigned one.
  PropUnsigned unsignedAs = PropUnsigned::kNo;
  // A key older files carry: read and dropped, never written.
  bool dropped = false;
  // What an integer read from a file becomes (the number as read, unsigned
  // where the row is), instead of the limits' clamp; set values keep the
  // limits.
  int32_t (*loaded)(int64_t value) = nullptr;
  // The same for a number (a number that is not finite included).
  float (*loadedNumber)(float value) = nullptr;
  // Whether the object's record is hidden (instead of the panel's own
  // flag).
  bool (*hiddenWhen)(const T&) = nullptr;
  // The version tag of the key's line (0: none).
  uint32_t tag = 0;
  // Fields whose values go along with the row's in a byte block: Get puts
  // them in it, and a Set given it puts them back after the row's value
  // (an undo). Without the block, `uncarried` does what the class does
  // instead.
  using Carried = std::variant<float T::*, Point3 T::*>;
  std::vector<Carried> carried;
  void (*uncarried)(T&) = nullptr;
  // A record the class makes: of the object, or of the defaults when there
  // is none. A record of id 0 is left out (a record of the object only, or
  // of the defaults only).
  PropRecord (*record)(const T* object) = nullptr;

  // A row of a field; a row of a number kept elsewhere.
  static PropRow Field(int32_t id, const char* key, Member member, PropDefault def = {}) {
    PropRow row;
    row.id = id;
    row.key = key;
    row.member = member;
    row.def = def;
    return row;
  }
  static PropRow Number(int32_t id, float (*get)(const T&), void (*set)(T&, float) = nullptr,
                        PropDefault def = {}) {
    PropRow row;
    row.id = id;
    row.get = get;
    row.set = set;
    row.def = def;
    return row;
  }
  // A text kept elsewhere: saved as a string, set from its text. A font is
  // kept by its index and named by its text.
  static PropRow Text(int32_t id, const char* key, QString (*get)(const T&),
                      void (*set)(T&, const QString&), PropDefault def = {}) {
    PropRow row;
    row.id = id;
    row.key = key;
    row.getText = get;
    row.setText = set;
    row.def = def;
    return row;
  }
  // A switch kept elsewhere: saved as a boolean, set from its text.
  static PropRow Flag(int32_t id, const char* key, bool (*get)(const T&),
                      void (*set)(T&, bool) = nullptr, PropDefault def = {}) {
    PropRow row;
    row.id = id;
    row.key = key;
    row.getFlag = get;
    row.setFlag = set;
    row.def = def;
    return row;
  }
  // A panel record made by the class (Panel and Limits do not apply).
  static PropRow Record(int32_t id, PropRecord (*make)(const T* object)) {
    PropRow row;
    row.id = id;
    row.record = make;
    return row;
  }
  // A group of the panel under a caption (a string id), open or closed,
  // named by the object's class, or among the defaults by T's
  // (T::kClassId).
  template <int32_t kId, int32_t kCaptionId, bool kOpen = true>
  static PropRow Group() {
    return Record(kId, [](const T* object) {
      return PropRecord(kId, PropText(kCaptionId).Get(), kUIGroup,
                        kOpen ? QStringLiteral("1") : QStringLiteral("0"),
                        object ? object->GetClassName() : ClassNameOf(T::kClassId));
    });
  }
  // A key older files carry, read and dropped.
  static PropRow Dropped(const char* key) {
    PropRow row;
    row.id = kPropFileOnly;
    row.key = key;
    row.dropped = true;
    return row;
  }
  // Changed copies.
  PropRow Limits(PropLimits value) const { return With(&PropRow::limits, value); }
  PropRow KeepBy(float (*value)(float, float)) const { return With(&PropRow::keep, value); }
  PropRow Panel(PropPanel value) const { return With(&PropRow::panel, value); }
  PropRow Since(int32_t value) const { return With(&PropRow::version, value); }
  PropRow Missing(PropMissing value) const { return With(&PropRow::missing, value); }
  PropRow Changed(void (*value)(T&)) const { return With(&PropRow::changed, value); }
  PropRow LoadedBy(int32_t (*value)(int64_t)) const { return With(&PropRow::loaded, value); }
  PropRow LoadedBy(float (*value)(float)) const { return With(&PropRow::loadedNumber, value); }
  PropRow HiddenWhen(bool (*value)(const T&)) const { return With(&PropRow::hiddenWhen, value); }
  PropRow Tagged(uint32_t value) const { return With(&PropRow::tag, value); }
  // The panel record made by the class instead of by the panel (a picker
  // of the field's value); the field is still set, got and saved.
  PropRow RecordBy(PropRecord (*make)(const T* object)) const {
    return With(&PropRow::record, make);
  }
  PropRow Carries(std::vector<Carried> fields, void (*without)(T&) = nullptr) const {
    PropRow row = With(&PropRow::carried, std::move(fields));
    row.uncarried = without;
    return row;
  }
  float Loaded(float value, float missing) const {
    return loadedNumber ? loadedNumber(value) : Keep(value, missing);
  }
  // A record shown for an object only, not among the class's defaults.
  PropRow ObjectOnly() const { return Panel(panel.ObjectOnly()); }
  PropRow Multiline() const { return With(&PropRow::multiline, true); }
  PropRow Path() const { return With(&PropRow::path, true); }
  PropRow Unsigned(PropUnsigned how = PropUnsigned::kBits) const {
    return With(&PropRow::unsignedAs, how);
  }

  // Whether the row gives a panel record (of the defaults: inDefaults too).
  bool HasRecord() const { return record || panel.type >= 0; }

  PropKind Kind() const {
    static_assert(std::variant_size_v<Member> == static_cast<size_t>(PropKind::Point3) + 1);
    if (get) return PropKind::Float;
    if (getText) return PropKind::String;
    if (getFlag) return PropKind::Bool;
    return static_cast<PropKind>(member.index());
  }
  float Keep(float value, float current) const {
    return keep ? keep(value, current) : proptable::KeepFloat(limits, value, current);
  }

 private:
  template <class F, class V>
  PropRow With(F PropRow::*field, V value) const {
    PropRow row = *this;
    row.*field = value;
    return row;
  }
};

template <class T>
class PropTable {
 public:
  using Row = PropRow<T>;

  explicit PropTable(std::vector<Row> rows, PropFileSpec file = {}, PropParsers parsers = {})
      : rows_(std::move(rows)), file_(std::move(file)), parsers_(parsers) {
    if (file_.order.empty()) {
      for (const Row& row : rows_)
        if (row.key) saved_.push_back(&row);
    } else {
      for (const char* key : file_.order)
        for (const Row& row : rows_)
          if (row.key && std::strcmp(row.key, key) == 0) saved_.push_back(&row);
    }
  }

  const std::vector<Row>& Rows() const { return rows_; }
  const Row* Find(int32_t id) const {
    if (id == kPropFileOnly) return nullptr;
    for (const Row& row : rows_)
      if (row.id == id) return &row;
    return nullptr;
  }

  // The value of the row with the id from its text; false when no row of
  // the table sets that id (the base class's then).
  // The fields the row carries are put back from the byte blocks given
  // (see PropRow::Carries).
  bool Set(T& object, int32_t id, const QString& text, const BlobList* blocks = nullptr) const {
    const Row* row = Find(id);
    if (!row || !SetText(object, *row, text)) return false;
    if (!row->carried.empty() && !PutBack(object, *row, blocks) && row->uncarried)
      row->uncarried(object);
    if (row->changed) row->changed(object);
    return true;
  }

  // The text of the row with the id; false when no row has it. The fields
  // the row carries go into the byte blocks given.
  bool Get(const T& object, int32_t id, QString& out, BlobList* blocks = nullptr) const {
    const Row* row = Find(id);
    if (!row || row->Kind() == PropKind::None) return false;
    out = Text(object, *row);
    if (blocks && !row->carried.empty()) proptable::WriteCarried(blocks, Carried(object, *row));
    return true;
  }

  // The panel records of the object's values, in row order.
  void AddRecords(const T& object, PropRecordList& list) const {
    for (const Row& row : rows_)
      if (row.HasRecord()) AddRecord(list, row, &object);
  }

  // The same for the rows from the one of id `first` to the one of id
  // `last` (a class's own record goes between).
  void AddRecords(const T& object, PropRecordList& list, int32_t first, int32_t last) const {
    bool within = false;
    for (const Row& row : rows_) {
      within = within || row.id == first;
      if (within && row.HasRecord()) AddRecord(list, row, &object);
      if (row.id == last) break;
    }
  }

  // The panel records of the object's values at ids offset by `base`: a
  // group of properties that its owner places at ids of its choosing
  // (whose Set and Get take the id less the base).
  void AddRecordsAt(const T& object, PropRecordList& list, int32_t base) const {
    for (const Row& row : rows_)
      if (row.HasRecord()) AddRecord(list, row, &object, base);
  }

  // The panel records of the defaults (the class's default list).
  void AddDefaultRecords(PropRecordList& list) const {
    for (const Row& row : rows_)
      if (row.HasRecord() && row.panel.inDefaults) AddRecord(list, row, nullptr);
  }

  // The same for the rows from the one of id `first` to the one of id
  // `last`.
  void AddDefaultRecords(PropRecordList& list, int32_t first, int32_t last) const {
    bool within = false;
    for (const Row& row : rows_) {
      within = within || row.id == first;
      if (within && row.HasRecord() && row.panel.inDefaults) AddRecord(list, row, nullptr);
      if (row.id == last) break;
    }
  }

  // Every field, and every switch kept elsewhere that can be set, to its
  // default.
  void Reset(T& object) const {
    for (const Row& row : rows_) {
      if (row.setFlag) row.setFlag(object, DefaultOf<bool>(row));
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            if constexpr (!std::is_same_v<M, std::monostate>) {
              using V = std::remove_reference_t<decltype(object.*member)>;
              object.*member = DefaultOf<V>(row);
            }
          },
          row.member);
    }
  }

  // The fields from a default list (a new object from its class's
  // defaults): each field whose row has a record in the list takes its
  // value as SetProp would, without the change call.
  void ApplyDefaults(T& object, const PropRecordList& defaults) const {
    for (const Row& row : rows_)
      if (const PropRecord* record = defaults.Get(row.id)) SetText(object, row, record->value);
  }

  // The version key, then the saved rows.
  void Save(const T& object, PersistStream& stream) const {
    if (file_.versionKey) stream.WriteInt(file_.versionKey, file_.version);
    for (const Row* row : saved_)
      if (!row->dropped) SaveRow(object, *row, stream);
  }

  // The version key (0 when missing), then the saved rows that version
  // holds; a missing key keeps the field's value, a number beyond a clamp
  // is held within it. Returns the version read (the table's own when the
  // table has no version key).
  int32_t Load(T& object, PersistStream& stream) const {
    int32_t version = file_.version;
    if (file_.versionKey) stream.ReadInt(file_.versionKey, version, 0);
    for (const Row* row : saved_)
      if (version >= row->version) LoadRow(object, *row, stream, file_.readTag);
    return version;
  }

  // The saved rows from the one of key `first` to the one of key `last`,
  // in file order, without the version key: a class's own key goes
  // between runs.
  void Save(const T& object, PersistStream& stream, const char* first, const char* last) const {
    ForRun(first, last, [&](const Row& row) {
      if (!row.dropped) SaveRow(object, row, stream);
    });
  }
  // The same rows read, as Load reads them for the version given.
  void Load(T& object, PersistStream& stream, const char* first, const char* last,
            int32_t version) const {
    ForRun(first, last, [&](const Row& row) {
      if (version >= row.version) LoadRow(object, row, stream, file_.readTag);
    });
  }

 private:
  template <class F>
  void ForRun(const char* first, const char* last, F&& each) const {
    bool within = false;
    for (const Row* row : saved_) {
      within = within || std::strcmp(row->key, first) == 0;
      if (within) each(*row);
      if (std::strcmp(row->key, last) == 0) break;
    }
  }

  static std::vector<float> Carried(const T& object, const Row& row) {
    std::vector<float> values;
    for (const auto& field : row.carried) {
      if (const auto* number = std::get_if<float T::*>(&field)) {
        values.push_back(object.**number);
      } else {
        const Point3& point = object.*std::get<Point3 T::*>(field);
        values.insert(values.end(), {point.x, point.y, point.z});
      }
    }
    return values;
  }
  static bool PutBack(T& object, const Row& row, const BlobList* blocks) {
    std::vector<float> values = Carried(object, row);
    if (!proptable::ReadCarried(blocks, values)) return false;
    auto next = values.begin();
    for (const auto& field : row.carried) {
      if (const auto* number = std::get_if<float T::*>(&field)) {
        object.**number = *next++;
      } else {
        object.*std::get<Point3 T::*>(field) = Point3(next[0], next[1], next[2]);
        next += 3;
      }
    }
    return true;
  }

  float Number(const QString& text, float current) const {
    return parsers_.number ? parsers_.number(text, current) : ParsePropFloat(text);
  }
  int32_t Integer(const QString& text) const {
    return parsers_.integer ? parsers_.integer(text) : ParsePropInt(text);
  }
  bool Flag(const QString& text) const {
    return parsers_.flag ? parsers_.flag(text) : Integer(text) > 0;
  }
  uint32_t Colour(const QString& text, uint32_t current) const {
    return parsers_.colour ? parsers_.colour(text, current)
                           : static_cast<uint32_t>(ParsePropInt64(text));
  }

  bool SetText(T& object, const Row& row, const QString& text) const {
    if (row.get) {
      if (!row.set) return false;
      const float current = row.get(object);
      row.set(object, row.Keep(Number(text, current), current));
      return true;
    }
    if (row.getText) {
      if (!row.setText) return false;
      row.setText(object, text);
      return true;
    }
    if (row.getFlag) {
      if (!row.setFlag) return false;
      row.setFlag(object, Flag(text));
      return true;
    }
    return std::visit(
        [&](auto member) -> bool {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::monostate>) {
            return false;
          } else {
            auto& field = object.*member;
            using V = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<V, bool>) {
              field = Flag(text);
            } else if constexpr (std::is_same_v<V, int32_t>) {
              field = proptable::KeepInt(row.limits, Integer(text));
            } else if constexpr (std::is_same_v<V, float>) {
              field = row.Keep(Number(text, field), field);
            } else if constexpr (std::is_same_v<V, uint32_t>) {
              field = Colour(text, field);
            } else if constexpr (std::is_same_v<V, QString>) {
              field = text;
            } else if constexpr (std::is_same_v<V, ViewMaterial::LineStyle>) {
              field.FromString(text);
            } else {
              return false;  // a point has no text
            }
            return true;
          }
        },
        row.member);
  }

  static QString Text(const T& object, const Row& row) {
    if (row.get) return PropFloatText(row.get(object));
    if (row.getText) return row.getText(object);
    if (row.getFlag) return proptable::BoolText(row.getFlag(object));
    return std::visit(
        [&](auto member) -> QString {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::monostate>) {
            return QString();
          } else {
            const auto& field = object.*member;
            using V = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<V, bool>)
              return proptable::BoolText(field);
            else if constexpr (std::is_same_v<V, int32_t>)
              return PropIntText(field);
            else if constexpr (std::is_same_v<V, float>)
              return PropFloatText(field);
            else if constexpr (std::is_same_v<V, uint32_t>)
              return PropColorText(field);
            else if constexpr (std::is_same_v<V, QString>)
              return field;
            else if constexpr (std::is_same_v<V, ViewMaterial::LineStyle>)
              return field.ToString();
            else
              return QString();
          }
        },
        row.member);
  }

  static void AddRecord(PropRecordList& list, const Row& row, const T* object,
                        int32_t base = 0) {
    if (row.record) {
      PropRecord made = row.record(object);
      if (made.id == 0) return;
      made.id += base;
      list.Add(made);
      return;
    }
    list.Add(Record(row, object, base));
  }

  // The row's record with the object's value, or with its default when
  // there is no object; its id offset by the base.
  static PropRecord Record(const Row& row, const T* object, int32_t base = 0) {
    using namespace proptable;
    PropPanel panel = row.panel;
    if (object && row.hiddenWhen) panel.hidden = row.hiddenWhen(*object) ? 1 : 0;
    const int32_t id = row.id + base;
    switch (row.Kind()) {
      case PropKind::Bool:
        return IntRecord(id, panel, row.limits,
                         !object       ? (row.def.Number() != 0.0 ? 1 : 0)
                         : row.getFlag ? (row.getFlag(*object) ? 1 : 0)
                                       : (object->*std::get<bool T::*>(row.member) ? 1 : 0));
      case PropKind::Int:
        return IntRecord(id, panel, row.limits,
                         object ? object->*std::get<int32_t T::*>(row.member)
                                : static_cast<int32_t>(row.def.Number()));
      case PropKind::Float:
        return NumberRecord(id, panel, row.limits,
                            !object   ? static_cast<float>(row.def.Number())
                            : row.get ? row.get(*object)
                                      : object->*std::get<float T::*>(row.member));
      case PropKind::Colour:
        return ColourRecord(id, panel,
                            object ? object->*std::get<uint32_t T::*>(row.member)
                                   : static_cast<uint32_t>(row.def.Number()));
      case PropKind::String:
        return TextRecord(id, panel,
                          !object        ? QString::fromUtf8(row.def.text ? row.def.text : "")
                          : row.getText ? row.getText(*object)
                                         : object->*std::get<QString T::*>(row.member));
      case PropKind::LineStyle:
        return LineStyleRecord(id, panel,
                               object ? object->*std::get<ViewMaterial::LineStyle T::*>(row.member)
                                      : LineStyleFrom(row.def.text));
      case PropKind::Point2:
      case PropKind::Point3:
      case PropKind::None:
        break;
    }
    return PropRecord();
  }

  static void SaveRow(const T& object, const Row& row, PersistStream& stream) {
    if (row.get) {
      stream.WriteFloat(row.key, row.get(object), row.tag);
      return;
    }
    if (row.getText) {
      WriteText(row, row.getText(object), stream);
      return;
    }
    if (row.getFlag) {
      stream.WriteBool(row.key, row.getFlag(object) ? 1 : 0, row.tag);
      return;
    }
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (!std::is_same_v<M, std::monostate>) {
            const auto& field = object.*member;
            using V = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<V, bool>)
              stream.WriteBool(row.key, field ? 1 : 0, row.tag);
            else if constexpr (std::is_same_v<V, int32_t>)
              if (row.unsignedAs != PropUnsigned::kNo)
                stream.WriteUInt(row.key, static_cast<uint32_t>(field), row.tag);
              else
                stream.WriteInt(row.key, field, row.tag);
            else if constexpr (std::is_same_v<V, float>)
              stream.WriteFloat(row.key, field, row.tag);
            else if constexpr (std::is_same_v<V, uint32_t>)
              stream.WriteUInt(row.key, field, row.tag);
            else if constexpr (std::is_same_v<V, QString>)
              WriteText(row, field, stream);
            else if constexpr (std::is_same_v<V, Point2>)
              stream.WritePoint2(row.key, field, row.tag);
            else if constexpr (std::is_same_v<V, Point3>)
              stream.WritePoint3(row.key, field, row.tag);
            else
              stream.WriteString(row.key, field.ToString(), row.tag);
          }
        },
        row.member);
  }

  // A string as the row saves it: as text, as a path or as a string.
  static void WriteText(const Row& row, const QString& value, PersistStream& stream) {
    if (row.multiline)
      stream.WriteText(row.key, value, row.tag);
    else if (row.path)
      stream.WritePath(row.key, value, row.tag);
    else
      stream.WriteString(row.key, value, row.tag);
  }
  static bool ReadText(const Row& row, QString& value, const QString& missing,
                       PersistStream& stream, uint32_t at) {
    if (row.multiline) return stream.ReadText(row.key, value, missing, at);
    if (row.path) return stream.ReadPath(row.key, value, missing, at);
    return stream.ReadString(row.key, value, missing, at);
  }

  template <class V>
  static V DefaultOf(const Row& row) {
    if constexpr (std::is_same_v<V, QString>)
      return row.def.text ? QString::fromUtf8(row.def.text) : QString();
    else if constexpr (std::is_same_v<V, ViewMaterial::LineStyle>)
      return proptable::LineStyleFrom(row.def.text);
    else if constexpr (std::is_same_v<V, bool>)
      return row.def.Number() != 0.0;
    else if constexpr (std::is_same_v<V, Point2> || std::is_same_v<V, Point3>)
      return V();  // a point's default is the origin
    else
      return static_cast<V>(row.def.Number());
  }

  // What a key missing from a file gives.
  template <class V>
  static V MissingOf(const Row& row, const V& current) {
    switch (row.missing) {
      case PropMissing::kZero:
        return V{};
      case PropMissing::kDefault:
        return DefaultOf<V>(row);
      case PropMissing::kKeep:
        break;
    }
    return current;
  }

  // A number that is not finite (where the row holds numbers finite) gives
  // what a missing key gives.
  static void LoadRow(T& object, const Row& row, PersistStream& stream, uint32_t readTag) {
    const uint32_t at = std::max(row.tag, readTag);
    if (row.dropped) {
      QString unused;
      stream.ReadString(row.key, unused, QString(), at);
      return;
    }
    const bool keep = row.missing == PropMissing::kKeep;
    if (row.get) {
      const float missing = MissingOf(row, row.get(object));
      float value = missing;
      const bool read = stream.ReadFloat(row.key, value, missing, at);
      if (row.set && (read || !keep)) row.set(object, read ? row.Loaded(value, missing) : missing);
      return;
    }
    if (row.getText) {
      const QString missing = MissingOf(row, row.getText(object));
      QString value;
      const bool read = ReadText(row, value, missing, stream, at);
      if (row.setText && (read || !keep)) row.setText(object, read ? value : missing);
      return;
    }
    if (row.getFlag) {
      const bool missing = MissingOf(row, row.getFlag(object));
      bool value = missing;
      const bool read = stream.ReadBool(row.key, value, missing, at);
      if (row.setFlag && (read || !keep)) row.setFlag(object, read ? value : missing);
      return;
    }
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (!std::is_same_v<M, std::monostate>) {
            auto& field = object.*member;
            using V = std::remove_reference_t<decltype(field)>;
            const V missing = MissingOf(row, field);
            if constexpr (std::is_same_v<V, bool>) {
              stream.ReadBool(row.key, field, missing, at);
            } else if constexpr (std::is_same_v<V, int32_t>) {
              if (row.unsignedAs != PropUnsigned::kNo) {
                uint32_t value = 0;
                if (!stream.ReadUInt(row.key, value, static_cast<uint32_t>(missing), at))
                  field = missing;
                else if (row.loaded)
                  field = row.loaded(value);
                else
                  field = proptable::KeepUInt(row.limits, value,
                                              row.unsignedAs == PropUnsigned::kHeld);
              } else {
                int32_t value = missing;
                if (!stream.ReadInt(row.key, value, missing, at))
                  field = missing;
                else if (row.loaded)
                  field = row.loaded(value);
                else
                  field = proptable::KeepInt(row.limits, value);
              }
            } else if constexpr (std::is_same_v<V, float>) {
              float value = missing;
              field = stream.ReadFloat(row.key, value, missing, at) ? row.Loaded(value, missing)
                                                                    : missing;
            } else if constexpr (std::is_same_v<V, uint32_t>) {
              stream.ReadUInt(row.key, field, missing, at);
            } else if constexpr (std::is_same_v<V, QString>) {
              ReadText(row, field, missing, stream, at);
            } else if constexpr (std::is_same_v<V, Point2>) {
              stream.ReadPoint2(row.key, field, missing, at);
            } else if constexpr (std::is_same_v<V, Point3>) {
              stream.ReadPoint3(row.key, field, missing, at);
            } else {
              QString text;
              if (stream.ReadString(row.key, text, QString(), at))
                field.FromString(text);
              else if (!keep)
                field = missing;
            }
          }
        },
        row.member);
  }

  std::vector<Row> rows_;
  PropFileSpec file_;
  PropParsers parsers_;
  std::vector<const Row*> saved_;
};
