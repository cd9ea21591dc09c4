#pragma once
// Property records: every editable property of a scene object travels as a
// PropRecord: its id, its value as text, the kind of control that shows it
// and up to three texts that configure that control, plus two values handed
// unchanged to the picker controls. An object publishes its records into a
// PropRecordList (Object::GetProps) and reads and writes single values by
// id in the same text formats (Object::GetProp, Object::SetProp). The
// creators' default-property lists are PropRecordLists too; their values
// travel in the design's "[DefaultProps]" block.
//
// Value texts: "%d" for indices and codes, "%u" for colours, "%f" for
// numbers (lengths in inches), "1" and "0" for booleans. The empty text
// means no value (or, over several objects, values that differ); "(NOSEL)"
// means that the publisher itself has no single value. Both read as 0.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "core/sceneobjectlist.h"

class PersistStream;

// The property types: the control that shows a record. The type decides
// what the record's texts mean:
//   type                value                 label               extra
//   0  title            the panel's title
//   1  group            the caption           "1" open, other     key suffix of
//                                             text closed, empty  the open state
//                                             not foldable
//   2  static           the text shown        label               format flags
//   3  string           the edited text       label
//   4  float            "%f" (or "%d")        number options      "1" number box
//   5-8, 26 pickers     the file path         caption             data folders
//   9-12 buttons,       the caption           placement
//        toggles
//   13 check box        "1" / "0"             caption             placement
//   14 list box         the item index        label,items
//   15 list box string  the item text         label,items         passed on
//   16 font list        the face name
//   17 colour           "%u"                  label
//   18 camera           "%f,%f,%f,%f,%f" written by the camera's panel
//   19 text             the text
//   20 plant names      names, one per line
//   21 tab bar                                tab string ids
//   22 three boxes      "%d" bit mask         label,caption x 3
//   23 curve type       index 0..3            label,items         "1" point cmds
//   24 divider, 25 shape options
//   27 line style       the style text        flag[,col,count]    button caption
//   28 curve commands   "1": with split/join
//   29 corner type      the index             label
// Flags of types 4, 13, 14 and 15: greater than 0 hides the control for
// good; of the pickers: a category text.
enum PropType : int32_t {
  kUITitle = 0,
  kUIGroup = 1,
  kUIStatic = 2,
  kUIString = 3,
  kUIFloat = 4,
  kUITexture = 5,
  kUIModel = 6,
  kUIModelPicture = 7,
  kUIStyle = 8,
  kUIButton = 9,
  kUIButton2 = 10,
  kUIToggle = 11,
  kUIToggle2 = 12,
  kUICheckbox = 13,
  kUIListBox = 14,
  kUIListBoxString = 15,
  kUIFontListBox = 16,
  kUIColor = 17,
  kUICamera = 18,
  kUIText = 19,
  kUIPlantNames = 20,
  kUITabBar = 21,
  kUITriCheck = 22,
  kUICurveType = 23,
  kUIDivider = 24,
  kUIShapeOptions = 25,
  kUISymbol = 26,
  kUILineStyle = 27,
  kUICurveCmds = 28,
  kUICornerType = 29,
};

inline constexpr int32_t kPropTypeCount = 30;
constexpr bool IsValidPropType(int32_t type) { return type >= 0 && type < kPropTypeCount; }

// The sentinels that publishers pass instead of a value: floats and
// integers give the empty text for "no value" and "(NOSEL)" for "no single
// value"; list indexes -2 and -1.
inline constexpr float kPropNoValue = 9999999.0f;
inline constexpr float kPropNoSelection = -9999999.0f;
inline constexpr int32_t kPropIntNoValue = 2147483647;
inline constexpr int32_t kPropIntNoSelection = -2147483647;
inline constexpr int32_t kPropIndexNoValue = -2;
inline constexpr int32_t kPropIndexNoSelection = -1;
inline constexpr QStringView kPropNoSelectionText = u"(NOSEL)";

// The caption of a line-style button whose record gives none.
inline constexpr int kLineStyleCaptionId = 6683;  // "Line Style..."

// The value formats.
QString PropIntText(int32_t value);     // "%d"
QString PropColorText(uint32_t value);  // "%u"
QString PropFloatText(float value);     // "%f"
// The parsers: leading white space, an optional sign, then as much as forms
// a number; the empty text, "(NOSEL)" and text without a number read as 0.
// Integers beyond 32 bits are held at the nearest 32-bit value; a number
// that is not finite as a float reads as 0.
int32_t ParsePropInt(QStringView text);
int64_t ParsePropInt64(QStringView text);
float ParsePropFloat(QStringView text);

// The options of a number record (type 4).
struct PropFloatOptions {
  int32_t kind = 0;  // the value kind of the shared formatting (0 number, 1 length, 3 angle...)
  int32_t decimals = 0;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float sliderMinimum = 0.0f;
  float sliderMaximum = 0.0f;
  QString label;
  bool showNumberBox = false;
  bool hidden = false;
};

// The label and items of a list record (types 14 and 15).
struct PropListItems {
  QString label;
  QStringList items;
  bool hidden = false;
};

// The label and the three box captions of a type-22 record.
struct PropTriCheckTexts {
  QString label;
  std::array<QString, 3> captions;
};

// The options of a line-style record (type 27). A column count of 0 means
// the panel's default, column 0 of 2.
struct PropLineStyleOptions {
  bool flag = false;
  int32_t column = 0;
  int32_t columnCount = 0;
  QString caption;
};

// Where a button, toggle or check box sits in its row: a width in percent
// of the row at its left edge, or a column of a number of columns.
struct PropPlacement {
  bool percent = false;
  int32_t percentWidth = 0;
  int32_t column = 0;
  int32_t columnCount = 1;
};

struct PropRecord {
  int32_t id = 0;
  QString value;
  int32_t type = kUITitle;
  QString label;
  QString extra;
  QString flags;
  // Handed to the picker controls (types 5 to 8 and 26): the owning object
  // type's class id.
  intptr_t context = 0;
  // Handed to the picker controls of types 5 to 7.
  int32_t param = 0;

  PropRecord() = default;
  PropRecord(int32_t recordId, const QString& valueText, int32_t recordType,
             const QString& labelText, const QString& extraText)
      : id(recordId), value(valueText), type(recordType), label(labelText), extra(extraText) {}

  // A record with only its id, type and value (dividers, shape options,
  // curve commands).
  static PropRecord InitText(int32_t id, int32_t type, const QString& value);
  // A picker (textures, models, pictures, styles, symbols).
  static PropRecord InitPicker(int32_t id, const QString& value, int32_t type,
                               const QString& label, const QString& extra, const QString& flags,
                               intptr_t context, int32_t param);
  // A number: type 4, Label "%d,%d,%f,%f,%f,%f,%s" of kind, decimals, min,
  // max, slider minimum (kPropNoSelection gives min), slider maximum
  // (kPropNoValue gives max) and the label text; Extra the number-box flag,
  // Flags the hidden flag; Value by the float sentinels, else "%f".
  static PropRecord InitFloat(int32_t id, int kind, float value, int decimals, float minimum,
                              float maximum, const QString& label, float sliderMinimum,
                              float sliderMaximum, int showNumberBox, int hidden);
  // An integer number: type 4, Label "%d,%d,%d,%d,%d,%d,%s" of 0 (plain
  // number), 0 decimals, min, max, slider minimum (kPropIntNoSelection
  // gives min), slider maximum (kPropIntNoValue gives max) and the label
  // text; Extra "1"; Value by the integer sentinels, else "%d".
  static PropRecord InitIntNumber(int32_t id, int32_t value, int32_t minimum, int32_t maximum,
                                  const QString& label, int32_t sliderMinimum,
                                  int32_t sliderMaximum);
  // An integer value (check boxes): Value by the integer sentinels, else
  // "%d"; Flags the hidden flag.
  static PropRecord InitInt(int32_t id, int32_t value, const QString& label, int32_t type,
                            const QString& extra, int hidden);
  // A list index (list boxes, three boxes, curve and corner types): Value
  // by the index sentinels, else "%d"; Flags the hidden flag.
  static PropRecord InitIndex(int32_t id, int32_t index, int32_t type, const QString& label,
                              const QString& extra, int hidden);
  // A colour: Value "%u".
  static PropRecord InitColor(int32_t id, uint32_t value, int32_t type, const QString& label);

  const QString& GetLabel() const { return label; }
  // Flags greater than 0.
  bool IsHidden() const;

  // The Label scanned as "%d,%d,%f,%f,%f,%f,%[a-zA-Z0-9.=_+#$/ ()]": the
  // label text ends at the first character outside that set (a comma, a
  // colon, an accented letter). Fields that do not scan keep the struct's
  // zero values. Extra greater than 0 shows the number box, Flags greater
  // than 0 hides the control.
  PropFloatOptions ParseFloatOptions() const;
  // The Label split at commas without empty segments, leading spaces removed
  // from each: the label text, then the items.
  PropListItems ParseListItems() const;
  // The Label split at every comma: the label and three captions (missing
  // ones empty).
  PropTriCheckTexts ParseTriCheckTexts() const;
  // The Label split at every comma: the flag (first segment greater than 0);
  // with exactly three segments the column and column count. The caption is
  // the Extra, or string kLineStyleCaptionId when that is empty.
  PropLineStyleOptions ParseLineStyleOptions() const;
  // The Label split at commas without empty segments, each parsed as a
  // decimal integer.
  std::vector<int32_t> ParseIntList() const;
  // The placement text (check boxes: the Extra, other types: the Label).
  // "%n": n percent of the row; otherwise "column,count". Text without both
  // numbers, or a count below 1, gives column 0 of 1 for check boxes and of 2
  // for the others.
  PropPlacement ParseColumns() const;

  // The merge of two differing values of one property over a multi-
  // selection, into this record's Value: plant names (both records of type
  // 20) with the same number of lines keep the lines equal without regard
  // to case (this record's line) and empty the others; anything else
  // becomes the empty text.
  void MergeValue(const PropRecord& other);

  bool operator==(const PropRecord&) const = default;
};

// An ordered list of records without two records of one id; the order is
// the display order. Every lookup takes the record with the id.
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

  // The value parsed as that type (the parsers above); the default when no
  // record has the id, and found (when given) tells which. GetBool is true
  // for an integer greater than 0; GetInt64 parses 64 bits and returns the
  // low 32, so that "%u" colours come back intact.
  int32_t GetInt(int32_t id, int32_t def, bool* found = nullptr) const;
  bool GetBool(int32_t id, bool def, bool* found = nullptr) const;
  float GetFloat(int32_t id, float def, bool* found = nullptr) const;
  QString GetString(int32_t id, const QString& def, bool* found = nullptr) const;
  uint32_t GetInt64(int32_t id, uint32_t def, bool* found = nullptr) const;

  // The values only, by position: "Count", then "ID%d" of each record's id
  // with its value. Loading pours the values into the list the program
  // built; it fails, changing nothing, when "Count" differs from the list's
  // length, and stops with false at the first missing key (the values read
  // before it stay).
  void SaveValues(PersistStream& stream) const;
  bool LoadValues(PersistStream& stream);

  // PropValueList: the store of default properties reads and writes the
  // values by position.
  int GetRecordCount() const override { return Count(); }
  int GetRecordId(int index) const override { return At(index).id; }
  QString GetValueText(int index) const override { return At(index).value; }
  void SetValueText(int index, const QString& text) override;

 private:
  std::vector<PropRecord> records_;
};
