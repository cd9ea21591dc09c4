/*
 * Does the class-independent work of the property tables: it decides what is kept of a new number,
 * builds panel records from a row's panel description, and packs carried floats into a byte block.
 * PropTable's setting and loading pass numbers through the Keep functions, while its record
 * building ends in one of the Record functions, which mostly delegate to PropRecord's Init
 * functions. The functions keep no state between calls. DropPropRecords stands apart and filters a
 * list that is already filled.
 */
#include "core/proptable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"

// A nonzero id wins over the literal. Items follow a comma, so literal "Size" with items "A,B"
// gives "Size,A,B", the form ParseListItems splits.
QString PropText::Get() const {
  QString text = id != 0 ? platform::LoadString(id) : QString::fromUtf8(literal ? literal : "");
  if (itemsId != 0) text += QLatin1Char(',') + platform::LoadString(itemsId);
  if (items) text += QLatin1Char(',') + QString::fromUtf8(items);
  return text;
}

namespace proptable {

namespace {

QString ExtraText(const PropPanel& panel) {
  return panel.extra ? QString::fromUtf8(panel.extra) : QString();
}

// A plain cast would turn the float sentinel into an ordinary number such as 9999999, which
// InitIntNumber does not take as "not given".
int32_t IntSlider(float value, float sentinel, int32_t intSentinel) {
  return value == sentinel ? intSentinel : static_cast<int32_t>(value);
}

}  // namespace

float KeepFloat(const PropLimits& limits, float value, float current) {
  if (limits.hold == PropHold::kAny) return value;
  // Tested before the clamp because NaN compares false with both limits and would pass through
  // std::clamp.
  if (!std::isfinite(value)) return current;
  if (limits.hold == PropHold::kFinite) return value;
  return std::clamp(value, limits.min, limits.max);
}

int32_t KeepInt(const PropLimits& limits, int32_t value) {
  if (limits.hold != PropHold::kClamp) return value;
  // The casts cut fractions off the limits, and min must not exceed max.
  return std::clamp(value, static_cast<int32_t>(limits.min), static_cast<int32_t>(limits.max));
}

int32_t KeepUInt(const PropLimits& limits, uint32_t value, bool held) {
  constexpr uint32_t kTop = static_cast<uint32_t>(INT32_MAX);
  if (limits.hold != PropHold::kClamp)
    return static_cast<int32_t>(held ? std::min(value, kTop) : value);
  const int32_t max = static_cast<int32_t>(limits.max);
  // Compared while still unsigned: with limits 0 to 100, 3000000000 gives 100, whereas cast first
  // it would be negative and clamp to 0.
  if (max >= 0 && value > static_cast<uint32_t>(max)) return max;
  return KeepInt(limits, static_cast<int32_t>(value));
}

QString BoolText(bool value) { return PropIntText(value ? 1 : 0); }

PropRecord NumberRecord(int32_t id, const PropPanel& panel, const PropLimits& limits, float value) {
  if (panel.type == kUIStatic) {
    return PropRecord(id, FormatValue(panel.valueKind, value, panel.decimals), kUIStatic,
                      panel.label.Get(), ExtraText(panel));
  }
  return PropRecord::InitFloat(id, static_cast<int>(panel.valueKind), value, panel.decimals,
                               limits.min, limits.max, panel.label.Get(), panel.sliderMin,
                               panel.sliderMax, panel.showNumberBox, panel.hidden);
}

PropRecord IntRecord(int32_t id, const PropPanel& panel, const PropLimits& limits, int32_t value) {
  switch (panel.type) {
    case kUIFloat:
      // A float holds integers exactly only up to 16777216; larger values may be shown rounded.
      if (panel.intAsNumber) return NumberRecord(id, panel, limits, static_cast<float>(value));
      return PropRecord::InitIntNumber(
          id, value, static_cast<int32_t>(limits.min), static_cast<int32_t>(limits.max),
          panel.label.Get(), IntSlider(panel.sliderMin, kPropNoSelection, kPropIntNoSelection),
          IntSlider(panel.sliderMax, kPropNoValue, kPropIntNoValue));
    case kUICheckbox:
      return PropRecord::InitInt(id, value, panel.label.Get(), kUICheckbox, ExtraText(panel),
                                 panel.hidden);
    default:
      // Values -1 and -2 are index sentinels here, so they do not appear as numbers.
      return PropRecord::InitIndex(id, value, panel.type, panel.label.Get(), ExtraText(panel),
                                   panel.hidden);
  }
}

PropRecord ColourRecord(int32_t id, const PropPanel& panel, uint32_t value) {
  return PropRecord::InitColor(id, value, panel.type, panel.label.Get());
}

PropRecord TextRecord(int32_t id, const PropPanel& panel, const QString& value) {
  return PropRecord(id, value, panel.type, panel.label.Get(), ExtraText(panel));
}

PropRecord LineStyleRecord(int32_t id, const PropPanel& panel,
                           const ViewMaterial::LineStyle& value) {
  return LineStylePropRecord(id, value, ExtraText(panel));
}

ViewMaterial::LineStyle LineStyleFrom(const char* text) {
  ViewMaterial::LineStyle style;
  if (text) style.FromString(QString::fromUtf8(text));
  return style;
}

void WriteCarried(BlobList* blocks, const std::vector<float>& values) {
  blocks->Set(values.data(), static_cast<uint32_t>(values.size() * sizeof(float)), 0);
}

// The size of values on entry sets the expected count. On failure values stays untouched, so
// PropTable::Set can run the row's uncarried function instead.
bool ReadCarried(const BlobList* blocks, std::vector<float>& values) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(0, &size) : nullptr;
  if (!bytes || size != values.size() * sizeof(float)) return false;
  std::vector<float> read(values.size());
  std::memcpy(read.data(), bytes, size);
  for (float value : read)
    if (!std::isfinite(value)) return false;
  values = std::move(read);
  return true;
}

}  // namespace proptable

void DropPropRecords(PropRecordList& list, std::initializer_list<int32_t> ids, int from) {
  // A copy, because Records returns a reference to the vector that Clear empties.
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const PropRecord& record = records[static_cast<size_t>(i)];
    // Positions count in the original list, so a listed id before from stays.
    if (i >= from && std::find(ids.begin(), ids.end(), record.id) != ids.end()) continue;
    list.Add(record);
  }
}
