/*
 * Holds property values as text records and reads them back. The Init functions turn a value into
 * text, with an empty text for no value and a marker text for no selection, and pack a control's
 * options into the comma-separated label and the extra and flags texts. The Parse functions unpack
 * those fields again, so the field order on both sides must stay the same. PropRecordList keeps
 * records by id and converts their texts to the type asked for.
 */
#include "core/proprecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

// Only the low byte is kept, so 256 is written as "0" and -1 as "255"; the readers take a number
// above 0 as set.
QString FlagText(int flag) { return platform::CFormat("%d", flag & 0xFF); }

// Both special texts, empty and the no-selection marker, read as zero in the number parsers below.
bool IsNoValueText(QStringView text) { return text.isEmpty() || text == kPropNoSelectionText; }

// Stops at the limits instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampToInt32(long long value) {
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The characters a number record's label text may hold.
bool IsFloatLabelChar(QChar ch) {
  // Only ASCII letters and digits pass. The comma is not in the set, so a label read this way ends
  // at the first comma, or at another character outside the set.
  const char16_t u = ch.unicode();
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  switch (u) {
    case '.': case '=': case '_': case '+': case '#': case '$': case '/': case ' ': case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

// Reads a text field by field the way a formatted scan does: numbers skip
// leading white space, literals must follow at once.
class Scanner {
 public:
  // Keeps a view, not a copy, so the text must outlive the scanner. A read that fails leaves both
  // the output and the position as they were, which lets callers preset defaults.
  explicit Scanner(QStringView text) : rest_(text) {}

  bool Int(int32_t& out) {
    int consumed = 0;
    const long long value = platform::ParseCInteger(rest_, 10, &consumed);
    if (consumed == 0) return false;
    out = ClampToInt32(value);
    rest_ = rest_.mid(consumed);
    return true;
  }
  bool Float(float& out) {
    int consumed = 0;
    const double value = platform::ParseCDouble(rest_, &consumed);
    if (consumed == 0) return false;
    out = static_cast<float>(value);
    rest_ = rest_.mid(consumed);
    return true;
  }
  bool Literal(QChar ch) {
    if (rest_.isEmpty() || rest_.front() != ch) return false;
    rest_ = rest_.mid(1);
    return true;
  }
  // At least one character of the label set.
  bool Label(QString& out) {
    qsizetype n = 0;
    while (n < rest_.size() && IsFloatLabelChar(rest_[n])) ++n;
    if (n == 0) return false;
    out = rest_.left(n).toString();
    rest_ = rest_.mid(n);
    return true;
  }

 private:
  QStringView rest_;
};

}  // namespace

// ---- Value formats.

QString PropIntText(int32_t value) { return platform::CFormat("%d", value); }

// Unsigned, so a value with the top bit set stays positive: 0xFFFFFFFF is "4294967295". Read it
// back with GetInt64, as GetInt would stop at 2147483647.
QString PropColorText(uint32_t value) { return platform::CFormat("%u", value); }

// Six decimals are kept, so a value closer to zero than half a millionth is written as zero.
QString PropFloatText(float value) { return platform::CFormat("%f", value); }

int32_t ParsePropInt(QStringView text) {
  if (IsNoValueText(text)) return 0;
  return ClampToInt32(platform::ParseCInteger(text));
}

// Unlike ParsePropInt, not limited to 32 bits, which unsigned color values above 2147483647 need.
int64_t ParsePropInt64(QStringView text) {
  if (IsNoValueText(text)) return 0;
  return platform::ParseCInteger(text);
}

float ParsePropFloat(QStringView text) {
  if (IsNoValueText(text)) return 0.0f;
  const float value = static_cast<float>(platform::ParseCDouble(text));
  // An infinite or NaN result becomes 0, so callers get a finite number.
  return std::isfinite(value) ? value : 0.0f;
}

// ---- PropRecord.

PropRecord PropRecord::InitText(int32_t id, int32_t type, const QString& value) {
  // The constructor takes the value before the type, the reverse of this function's parameters.
  return PropRecord(id, value, type, QString(), QString());
}

PropRecord PropRecord::InitPicker(int32_t id, const QString& value, int32_t type,
                                  const QString& label, const QString& extra,
                                  const QString& flags, intptr_t context, int32_t param) {
  PropRecord record(id, value, type, label, extra);
  record.flags = flags;
  record.context = context;
  record.param = param;
  return record;
}

PropRecord PropRecord::InitFloat(int32_t id, int kind, float value, int decimals, float minimum,
                                 float maximum, const QString& label, float sliderMinimum,
                                 float sliderMaximum, int showNumberBox, int hidden) {
  QString text;
  // The special values are matched exactly, so callers must pass the constants themselves. One
  // writes the marker text, the other leaves the text empty.
  if (value == kPropNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (value != kPropNoValue) {
    text = PropFloatText(value);
  }
  // The two slider ends use different constants to ask for the default: the no-selection value
  // copies the minimum, the no-value one the maximum.
  if (sliderMinimum == kPropNoSelection) sliderMinimum = minimum;
  if (sliderMaximum == kPropNoValue) sliderMaximum = maximum;
  // ParseFloatOptions reads this text back in the same order, with the label last. Kind 1, 2
  // decimals, range 0 to 10, default slider ends and label Width give
  // "1,2,0.000000,10.000000,0.000000,10.000000,Width".
  PropRecord record(id, text, kUIFloat,
                    platform::CFormat("%d,%d,%f,%f,%f,%f,%s", kind, decimals, minimum, maximum,
                                      sliderMinimum, sliderMaximum, label.toUtf8().constData()),
                    FlagText(showNumberBox));
  record.flags = FlagText(hidden);
  return record;
}

PropRecord PropRecord::InitIntNumber(int32_t id, int32_t value, int32_t minimum, int32_t maximum,
                                     const QString& label, int32_t sliderMinimum,
                                     int32_t sliderMaximum) {
  QString text;
  if (value == kPropIntNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (value != kPropIntNoValue) {
    text = PropIntText(value);
  }
  if (sliderMinimum == kPropIntNoSelection) sliderMinimum = minimum;
  if (sliderMaximum == kPropIntNoValue) sliderMaximum = maximum;
  // An integer is shown by the float control with kind 0 and no decimals. The limits are written
  // as integers, which the float scan of ParseFloatOptions reads as well, and the extra text "1"
  // turns the number box on.
  return PropRecord(id, text, kUIFloat,
                    platform::CFormat("%d,%d,%d,%d,%d,%d,%s", 0, 0, minimum, maximum,
                                      sliderMinimum, sliderMaximum, label.toUtf8().constData()),
                    QStringLiteral("1"));
}

PropRecord PropRecord::InitInt(int32_t id, int32_t value, const QString& label, int32_t type,
                               const QString& extra, int hidden) {
  QString text;
  if (value == kPropIntNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (value != kPropIntNoValue) {
    text = PropIntText(value);
  }
  PropRecord record(id, text, type, label, extra);
  record.flags = FlagText(hidden);
  return record;
}

PropRecord PropRecord::InitIndex(int32_t id, int32_t index, int32_t type, const QString& label,
                                 const QString& extra, int hidden) {
  QString text;
  // Indexes have special values of their own, separate from those InitInt tests.
  if (index == kPropIndexNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (index != kPropIndexNoValue) {
    text = PropIntText(index);
  }
  PropRecord record(id, text, type, label, extra);
  record.flags = FlagText(hidden);
  return record;
}

PropRecord PropRecord::InitColor(int32_t id, uint32_t value, int32_t type, const QString& label) {
  // Colors have no special values here: whatever is passed is written as a number.
  return PropRecord(id, PropColorText(value), type, label, QString());
}

// Empty flags read as 0, so a record that never set them is visible.
bool PropRecord::IsHidden() const { return ParsePropInt(flags) > 0; }

PropFloatOptions PropRecord::ParseFloatOptions() const {
  PropFloatOptions options;
  // A text that breaks off keeps the defaults of the remaining options: "1,2,0.5" sets the kind,
  // the decimals and the minimum only.
  Scanner scan(label);
  // Each field is taken only when the ones before it were.
  (void)(scan.Int(options.kind) && scan.Literal(u',') && scan.Int(options.decimals) &&
         scan.Literal(u',') && scan.Float(options.minimum) && scan.Literal(u',') &&
         scan.Float(options.maximum) && scan.Literal(u',') && scan.Float(options.sliderMinimum) &&
         scan.Literal(u',') && scan.Float(options.sliderMaximum) && scan.Literal(u',') &&
         scan.Label(options.label));
  options.showNumberBox = ParsePropInt(extra) > 0;
  options.hidden = IsHidden();
  return options;
}

PropListItems PropRecord::ParseListItems() const {
  PropListItems result;
  // Empty parts are dropped before counting, so "Style, Solid,,Dashed" gives the label "Style" and
  // the items "Solid" and "Dashed", with no gap between them. A part made of spaces only survives
  // as an empty item.
  const QStringList segments = label.split(u',', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < segments.size(); ++i) {
    QStringView segment(segments[i]);
    while (!segment.isEmpty() && segment.front() == u' ') segment = segment.mid(1);
    if (i == 0) {
      result.label = segment.toString();
    } else {
      result.items.append(segment.toString());
    }
  }
  result.hidden = IsHidden();
  return result;
}

PropTriCheckTexts PropRecord::ParseTriCheckTexts() const {
  PropTriCheckTexts result;
  // Empty parts are kept here, as the position decides which caption a text belongs to:
  // "Snow,,Yes" leaves the first caption empty and sets the second.
  const QStringList segments = label.split(u',');
  if (!segments.isEmpty()) result.label = segments[0];
  for (qsizetype i = 1; i < segments.size() && i <= 3; ++i) {
    result.captions[static_cast<size_t>(i - 1)] = segments[i];
  }
  return result;
}

PropLineStyleOptions PropRecord::ParseLineStyleOptions() const {
  PropLineStyleOptions result;
  const QStringList segments = label.split(u',');
  if (!segments.isEmpty()) result.flag = ParsePropInt(segments[0]) > 0;
  // Column and count are taken together, and only from exactly three parts; otherwise their
  // defaults stay.
  if (segments.size() == 3) {
    result.column = ParsePropInt(segments[1]);
    result.columnCount = ParsePropInt(segments[2]);
  }
  result.caption = extra.isEmpty() ? platform::LoadString(kLineStyleCaptionId) : extra;
  return result;
}

std::vector<int32_t> PropRecord::ParseIntList() const {
  std::vector<int32_t> result;
  // Skipped empty parts shift the later numbers forward: "3,,7" gives 3 and 7.
  for (const QString& segment : label.split(u',', Qt::SkipEmptyParts)) {
    result.push_back(ParsePropInt(segment));
  }
  return result;
}

PropPlacement PropRecord::ParseColumns() const {
  const bool checkBox = type == kUICheckbox;
  // A check box carries its placement in extra, the other types in label; the default is one
  // column for a check box and two for the rest.
  const QString& text = checkBox ? extra : label;
  PropPlacement placement;
  placement.columnCount = checkBox ? 1 : 2;
  if (text.startsWith(u'%')) {
    placement.percent = true;
    // "%40" gives a width of 40 percent, and the column fields keep their defaults.
    placement.percentWidth = ParsePropInt(QStringView(text).mid(1));
    return placement;
  }
  // The pair is read into locals first, so "1" or "1,0" changes nothing, while "1,3" sets column 1
  // of 3.
  Scanner scan(text);
  int32_t column = 0;
  int32_t count = 0;
  // A count below 1 cannot divide a row: the default stands.
  if (scan.Int(column) && scan.Literal(u',') && scan.Int(count) && count > 0) {
    placement.column = column;
    placement.columnCount = count;
  }
  return placement;
}

void PropRecord::MergeValue(const PropRecord& other) {
  // Outside plant names nothing is compared: the value is cleared even when both records hold the
  // same text.
  if (type != kUIPlantNames || other.type != kUIPlantNames) {
    value.clear();
    return;
  }
  const QStringList mine = value.split(u'\n');
  const QStringList theirs = other.value.split(u'\n');
  if (mine.size() != theirs.size()) {
    value.clear();
    return;
  }
  QStringList merged;
  merged.reserve(mine.size());
  for (qsizetype i = 0; i < mine.size(); ++i) {
    // Lines are compared one by one without regard to case, and this record's spelling is kept. A
    // differing line becomes empty but stays in place, so the line count holds: "Rose" and "Rosa"
    // merged with "rose" and "Acer" leave "Rose" and an empty line.
    merged.append(mine[i].compare(theirs[i], Qt::CaseInsensitive) == 0 ? mine[i] : QString());
  }
  value = merged.join(u'\n');
}

// ---- PropRecordList.

void PropRecordList::Add(const PropRecord& record) {
  // A record with a known id is replaced where it stands, so ids stay unique among added records
  // and the order is that of first adding.
  const int index = Find(record.id);
  if (index >= 0) {
    records_[static_cast<size_t>(index)] = record;
  } else {
    records_.push_back(record);
  }
}

int PropRecordList::Find(int32_t id) const {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into the list's own storage; do not keep it across an Add, which may move the
// records.
const PropRecord* PropRecordList::Get(int32_t id) const {
  const int index = Find(id);
  return index >= 0 ? &records_[static_cast<size_t>(index)] : nullptr;
}

void PropRecordList::SetValue(int32_t id, const QString& text) {
  const int index = Find(id);
  // An unknown id is ignored; no record is created.
  if (index >= 0) records_[static_cast<size_t>(index)].value = text;
}

// Takes a position in the list, not an id; a position out of range is ignored.
void PropRecordList::SetValueText(int index, const QString& text) {
  if (index >= 0 && index < Count()) records_[static_cast<size_t>(index)].value = text;
}

int32_t PropRecordList::GetInt(int32_t id, int32_t def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  // The default stands in only for a missing record. One that is there with an empty or
  // no-selection text gives 0, and found is still true.
  return record ? ParsePropInt(record->value) : def;
}

bool PropRecordList::GetBool(int32_t id, bool def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  // A negative number counts as false, like 0.
  return record ? ParsePropInt(record->value) > 0 : def;
}

float PropRecordList::GetFloat(int32_t id, float def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  return record ? ParsePropFloat(record->value) : def;
}

QString PropRecordList::GetString(int32_t id, const QString& def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  // The text is returned as stored, so the no-selection marker can come back to the caller.
  return record ? record->value : def;
}

uint32_t PropRecordList::GetInt64(int32_t id, uint32_t def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  // Parsed in 64 bits and cut to the low 32, so "4294967295" comes back as 0xFFFFFFFF, and "-1"
  // gives the same.
  return record ? static_cast<uint32_t>(ParsePropInt64(record->value)) : def;
}

void PropRecordList::SaveValues(PersistStream& stream) const { SavePropValues(*this, stream); }

bool PropRecordList::LoadValues(PersistStream& stream) { return LoadPropValues(*this, stream); }
