#pragma once
// Property records: every editable property of a scene object travels as a
// PropRecord: its id, its value as text, the kind of control that shows it
// and up to three texts that configure that control. An object publishes its
// records into a PropRecordList (Object::GetProps) and reads and writes single
// values by id in the same text formats (Object::GetProp, Object::SetProp).
// The creators' default-property lists are PropRecordLists too; their values
// travel in the design's "[DefaultProps]" block.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sceneobjectlist.h"

// The property types used by the model's records (the control each shows).
enum PropType : int32_t {
  kUITitle = 0,
  kUIGroup = 1,
  kUIStatic = 2,
  kUIString = 3,
  kUIFloat = 4,
  kUITexture = 5,
  kUIToggle = 11,
  kUICheckbox = 13,
  kUIListBox = 14,
  kUIFontListBox = 16,
  kUIColor = 17,
  kUICamera = 18,
  kUIText = 19,
  kUICurveType = 23,
  kUIShapeOptions = 25,
};

// The value texts of "no value" and "no single value".
inline constexpr float kPropNoValue = 9999999.0f;
inline constexpr float kPropNoSelection = -9999999.0f;
inline constexpr QStringView kPropNoSelectionText = u"(NOSEL)";

struct PropRecord {
  int32_t id = 0;
  QString value;
  int32_t type = kUITitle;
  QString label;
  QString extra;
  QString flags;
  // Handed to the picker controls: the owning object type's class id.
  intptr_t context = 0;
  int32_t param = 0;

  PropRecord() = default;
  PropRecord(int32_t recordId, const QString& valueText, int32_t recordType,
             const QString& labelText, const QString& extraText)
      : id(recordId), value(valueText), type(recordType), label(labelText), extra(extraText) {}

  // A record with only its id, type and value.
  static PropRecord InitText(int32_t id, int32_t type, const QString& value);
  // A picker (textures, models, pictures, styles, symbols).
  static PropRecord InitPicker(int32_t id, const QString& value, int32_t type,
                               const QString& label, const QString& extra, const QString& flags,
                               intptr_t context, int32_t param);
  // A number: type 4, Label "%d,%d,%f,%f,%f,%f,%s" of kind, decimals, min,
  // max, slider minimum (-9999999 gives min), slider maximum (9999999 gives
  // max) and the label text; Extra the number-box flag, Flags the hidden
  // flag; Value empty for 9999999, "(NOSEL)" for -9999999, else "%f".
  static PropRecord InitFloat(int32_t id, int kind, float value, int decimals, float minimum,
                              float maximum, const QString& label, float sliderMinimum,
                              float sliderMaximum, int showNumberBox, int hidden);
  // An integer value (check boxes): empty for 2147483647, "(NOSEL)" for
  // -2147483647, else "%d"; Flags the hidden flag.
  static PropRecord InitInt(int32_t id, int32_t value, const QString& label, int32_t type,
                            const QString& extra, int hidden);
  // A list index: empty for -2, "(NOSEL)" for -1, else "%d".
  static PropRecord InitIndex(int32_t id, int32_t index, int32_t type, const QString& label,
                              const QString& extra, int hidden);

  bool operator==(const PropRecord&) const = default;
};

// An ordered list of records without two records of one id; the order is
// the display order.
class PropRecordList : public PropValueList {
 public:
  // Appends a copy, or replaces every field of the record with the same id
  // in its place.
  void Add(const PropRecord& record);
  // The index of the record with the id, or -1.
  int Find(int32_t id) const;
  const PropRecord* Get(int32_t id) const;
  // Sets the record's value; nothing when there is no such record.
  void SetValue(int32_t id, const QString& text);
  void Clear() { records_.clear(); }
  int Count() const { return static_cast<int>(records_.size()); }
  bool IsEmpty() const { return records_.empty(); }
  const PropRecord& At(int index) const { return records_[static_cast<size_t>(index)]; }
  const std::vector<PropRecord>& Records() const { return records_; }

  // The value parsed as that type; the default when no record has the id.
  // An empty or "(NOSEL)" value reads as 0.
  int32_t GetInt(int32_t id, int32_t def, bool* found = nullptr) const;
  bool GetBool(int32_t id, bool def, bool* found = nullptr) const;
  float GetFloat(int32_t id, float def, bool* found = nullptr) const;
  QString GetString(int32_t id, const QString& def, bool* found = nullptr) const;

  // PropValueList: the store of default properties reads and writes the
  // values by position.
  int GetRecordCount() const override { return Count(); }
  int GetRecordId(int index) const override { return At(index).id; }
  QString GetValueText(int index) const override { return At(index).value; }
  void SetValueText(int index, const QString& text) override;

 private:
  std::vector<PropRecord> records_;
};
