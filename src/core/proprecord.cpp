#include "core/proprecord.h"

#include "platform/cformat.h"

namespace {

constexpr int32_t kIntNoValue = 2147483647;
constexpr int32_t kIntNoSelection = -2147483647;

QString FlagText(int flag) { return platform::CFormat("%d", flag & 0xFF); }

// Empty and "(NOSEL)" read as 0.
double ParseNumber(const QString& text) {
  if (text.isEmpty() || text == kPropNoSelectionText) return 0.0;
  return platform::ParseCDouble(text);
}

long long ParseInteger(const QString& text) {
  if (text.isEmpty() || text == kPropNoSelectionText) return 0;
  return platform::ParseCInteger(text);
}

}  // namespace

// ---- PropRecord.

PropRecord PropRecord::InitText(int32_t id, int32_t type, const QString& value) {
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
  if (value == kPropNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (value != kPropNoValue) {
    text = platform::CFormat("%f", value);
  }
  if (sliderMinimum == kPropNoSelection) sliderMinimum = minimum;
  if (sliderMaximum == kPropNoValue) sliderMaximum = maximum;
  PropRecord record(id, text, kUIFloat,
                    platform::CFormat("%d,%d,%f,%f,%f,%f,%s", kind, decimals, minimum, maximum,
                                      sliderMinimum, sliderMaximum, label.toUtf8().constData()),
                    FlagText(showNumberBox));
  record.flags = FlagText(hidden);
  return record;
}

PropRecord PropRecord::InitInt(int32_t id, int32_t value, const QString& label, int32_t type,
                               const QString& extra, int hidden) {
  QString text;
  if (value == kIntNoSelection) {
    text = kPropNoSelectionText.toString();
  } else if (value != kIntNoValue) {
    text = platform::CFormat("%d", value);
  }
  PropRecord record(id, text, type, label, extra);
  record.flags = FlagText(hidden);
  return record;
}

PropRecord PropRecord::InitIndex(int32_t id, int32_t index, int32_t type, const QString& label,
                                 const QString& extra, int hidden) {
  QString text;
  if (index == -1) {
    text = kPropNoSelectionText.toString();
  } else if (index != -2) {
    text = platform::CFormat("%d", index);
  }
  PropRecord record(id, text, type, label, extra);
  record.flags = FlagText(hidden);
  return record;
}

// ---- PropRecordList.

void PropRecordList::Add(const PropRecord& record) {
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

const PropRecord* PropRecordList::Get(int32_t id) const {
  const int index = Find(id);
  return index >= 0 ? &records_[static_cast<size_t>(index)] : nullptr;
}

void PropRecordList::SetValue(int32_t id, const QString& text) {
  const int index = Find(id);
  if (index >= 0) records_[static_cast<size_t>(index)].value = text;
}

void PropRecordList::SetValueText(int index, const QString& text) {
  if (index >= 0 && index < Count()) records_[static_cast<size_t>(index)].value = text;
}

int32_t PropRecordList::GetInt(int32_t id, int32_t def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  return record ? static_cast<int32_t>(ParseInteger(record->value)) : def;
}

bool PropRecordList::GetBool(int32_t id, bool def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  return record ? ParseInteger(record->value) > 0 : def;
}

float PropRecordList::GetFloat(int32_t id, float def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  return record ? static_cast<float>(ParseNumber(record->value)) : def;
}

QString PropRecordList::GetString(int32_t id, const QString& def, bool* found) const {
  const PropRecord* record = Get(id);
  if (found) *found = record != nullptr;
  return record ? record->value : def;
}
