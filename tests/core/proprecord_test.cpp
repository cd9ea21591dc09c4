// Property records: the constructors' texts, the value parsers, the readers
// of the control texts (number options, list items, three-box captions,
// line-style options, tab lists, placement), the merge of plant names, and
// the values' round trip through the key=value stream with the counts and
// keys of a damaged file.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"

namespace {

// Decodes as UTF-8, so an escaped pair such as C3 B6 becomes one letter.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(PropRecordTest, ConstructorsFillTheirFields) {
  struct Case {
    const char* name;
    PropRecord record;
    PropRecord expected;
  };
  // The plain constructor is given no flags, so the expected ones are set afterwards.
  auto make = [](int32_t id, const char* value, int32_t type, const char* label,
                 const char* extra, const char* flags) {
    PropRecord r(id, Text(value), type, Text(label), Text(extra));
    r.flags = Text(flags);
    return r;
  };
  // A number's label packs seven fields: kind, decimals, minimum, maximum, slider minimum, slider
  // maximum and caption, so the first case reads 0,0,1,99,2,50,Steps. The two kPropInt constants
  // act by position: as slider ends they give way to the number's own range, -10 to 10, and as the
  // value they become empty text or (NOSEL). The flag 257 is 256 + 1, and only its low byte 1 is
  // written.
  const std::vector<Case> cases = {
      {"int number", PropRecord::InitIntNumber(4, 12, 1, 99, Text("Steps"), 2, 50),
       make(4, "12", kUIFloat, "0,0,1,99,2,50,Steps", "1", "")},
      {"int number, open slider", PropRecord::InitIntNumber(4, -3, -10, 10, Text("N"),
                                                            kPropIntNoSelection, kPropIntNoValue),
       make(4, "-3", kUIFloat, "0,0,-10,10,-10,10,N", "1", "")},
      {"int number, no value", PropRecord::InitIntNumber(4, kPropIntNoValue, 0, 5, Text("N"), 0, 5),
       make(4, "", kUIFloat, "0,0,0,5,0,5,N", "1", "")},
      {"int number, no single value",
       PropRecord::InitIntNumber(4, kPropIntNoSelection, 0, 5, Text("N"), 0, 5),
       make(4, "(NOSEL)", kUIFloat, "0,0,0,5,0,5,N", "1", "")},
      {"colour above 2^31", PropRecord::InitColor(8, 4294967295u, kUIColor, Text("Colour")),
       make(8, "4294967295", kUIColor, "Colour", "", "")},
      {"check box, hidden flag keeps its low byte",
       PropRecord::InitInt(2, 0, Text("Show"), kUICheckbox, Text("1,2"), 257),
       make(2, "0", kUICheckbox, "Show", "1,2", "1")},
      {"corner type index",
       PropRecord::InitIndex(3, 0, kUICornerType, Text("Corners"), QString(), 0),
       make(3, "0", kUICornerType, "Corners", "", "0")},
      {"divider", PropRecord::InitText(9, kUIDivider, QString()),
       make(9, "", kUIDivider, "", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.id, c.expected.id);
    EXPECT_EQ(c.record.value, c.expected.value);
    EXPECT_EQ(c.record.type, c.expected.type);
    EXPECT_EQ(c.record.label, c.expected.label);
    EXPECT_EQ(c.record.extra, c.expected.extra);
    EXPECT_EQ(c.record.flags, c.expected.flags);
    // None of the constructors in the table is given a context or param, so both must be set to
    // zero rather than left uninitialised.
    EXPECT_EQ(c.record.context, 0);
    EXPECT_EQ(c.record.param, 0);
  }

  const PropRecord picker = PropRecord::InitPicker(
      5, Text("data\\region\\Patio96.jpg"), kUITexture, Text("Material"),
      Text("data\\region,data\\ground"), Text("Paving"), 3004, 7);
  // Context and param are the last two arguments. The picker's third text goes into flags, the
  // field that holds the hidden flag for the check box and index records above.
  EXPECT_EQ(picker.context, 3004);
  EXPECT_EQ(picker.param, 7);
  EXPECT_EQ(picker.flags, Text("Paving"));
}

TEST(PropRecordTest, ValueParsers) {
  struct Case {
    const char* text;
    int32_t asInt;
    int64_t asInt64;
    float asFloat;
  };
  // Leading spaces and a sign are allowed, reading stops where the number does, so 12px gives 12,
  // and text without a number gives zero. The 32-bit parser stops at its range ends, turning
  // 4294967295 into 2147483647, while the 64-bit one keeps it. Integers end at the point or the e,
  // so 1e40 is 1 there but 0 as a float. The lowest int is spelled as a difference because
  // 2147483648 does not fit an int literal.
  const std::vector<Case> cases = {
      {"", 0, 0, 0.0f},
      {"(NOSEL)", 0, 0, 0.0f},
      {"12", 12, 12, 12.0f},
      {"  -7", -7, -7, -7.0f},
      {"+3.75", 3, 3, 3.75f},
      {"12px", 12, 12, 12.0f},
      {"abc", 0, 0, 0.0f},
      {"4294967295", 2147483647, 4294967295LL, 4294967295.0f},
      {"-2147483649", -2147483647 - 1, -2147483649LL, -2147483649.0f},
      {"1e40", 1, 1, 0.0f},  // beyond a float: no usable number
      {"nan", 0, 0, 0.0f},
      {"inf", 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePropInt(Text(c.text)), c.asInt);
    EXPECT_EQ(ParsePropInt64(Text(c.text)), c.asInt64);
    EXPECT_FLOAT_EQ(ParsePropFloat(Text(c.text)), c.asFloat);
  }
  // The formats are the C locale's whatever the user's.
  EXPECT_EQ(PropFloatText(-0.5f), Text("-0.500000"));
  // Written as an unsigned decimal: 255 in the top byte is 4278190080, plus 1056816 for the rest.
  // A signed 32-bit format would give a negative number.
  EXPECT_EQ(PropColorText(0xFF102030u), Text("4279246896"));
  EXPECT_EQ(PropIntText(-12), Text("-12"));
}

TEST(PropRecordTest, ListGettersReadTheValueFormats) {
  PropRecordList list;
  const char* values[] = {"2", "(NOSEL)", "", "4294967295", "0", "-1"};
  // Ids run from 1 while places run from 0, so id 2 stands at place 1, which the replacement
  // further down relies on.
  for (int i = 0; i < 6; ++i) {
    list.Add(PropRecord(i + 1, Text(values[i]), kUIString, QString(), QString()));
  }
  struct Case {
    int32_t id;
    bool asBool;
    int32_t asInt;
    uint32_t asColor;
  };
  // One text can read differently by getter. Row 4 clamps as an int but keeps all 32 bits as a
  // colour; row 6 is -1 as an int and wraps to 4294967295 as a colour. As a bool, 2 is true but -1
  // is false, so being non-zero is not enough.
  const std::vector<Case> cases = {
      {1, true, 2, 2u},
      {2, false, 0, 0u},
      {3, false, 0, 0u},
      {4, true, 2147483647, 4294967295u},
      {5, false, 0, 0u},
      {6, false, -1, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bool found = false;
    // The fallback is the opposite of the expected answer, so returning it would show. An empty or
    // (NOSEL) value still counts as found and reads as false or zero; the fallback is for an id
    // the list does not have, such as 42 below.
    EXPECT_EQ(list.GetBool(c.id, !c.asBool, &found), c.asBool);
    EXPECT_TRUE(found);
    EXPECT_EQ(list.GetInt(c.id, 99), c.asInt);
    EXPECT_EQ(list.GetInt64(c.id, 99u), c.asColor);
  }
  bool found = true;
  EXPECT_EQ(list.GetInt64(42, 7u, &found), 7u);
  EXPECT_FALSE(found);

  // A record put again takes every field and keeps its place; Clear
  // empties the list.
  PropRecord again = PropRecord::InitPicker(2, Text("x"), kUIModel, Text("a"), Text("b"),
                                            Text("c"), 11, 12);
  list.Add(again);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.At(1), again);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Find(2), -1);
}

TEST(PropRecordTest, FloatOptions) {
  struct Case {
    const char* name;
    const char* label;
    const char* extra;
    const char* flags;
    PropFloatOptions expected;
  };
  // Fields are read in order until one does not fit, and those after it keep zero or empty: with x
  // as the minimum, kind 1 and decimals 2 stand and the rest is lost. A space before a comma is
  // such a misfit. The caption may hold plain letters, digits, spaces and a number of signs, but a
  // colon, a comma or an accented letter cuts it. An extra of 2 shows the number box just as 1
  // does, and flags of 1 hide the control.
  const std::vector<Case> cases = {
      {"all fields", "1,2,1.000000,18000.000000,1.000000,1200.000000,Width", "1", "0",
       {1, 2, 1.0f, 18000.0f, 1.0f, 1200.0f, Text("Width"), true, false}},
      {"a colon cuts the label", "3,0,-359,359,-90,90,Rotate: X", "0", "1",
       {3, 0, -359.0f, 359.0f, -90.0f, 90.0f, Text("Rotate"), false, true}},
      {"an accented letter cuts the label", "0,1,0,10,0,10,H\xC3\xB6he", "", "",
       {0, 1, 0.0f, 10.0f, 0.0f, 10.0f, Text("H"), false, false}},
      {"the label's own characters", "0,0,0,1,0,1,Size (ft) = a+b/c #1 $.x_y", "2", "",
       {0, 0, 0.0f, 1.0f, 0.0f, 1.0f, Text("Size (ft) = a+b/c #1 $.x_y"), true, false}},
      {"a comma ends the label", "0,0,0,1,0,1,Depth,m", "", "",
       {0, 0, 0.0f, 1.0f, 0.0f, 1.0f, Text("Depth"), false, false}},
      {"no label text", "0,0,0,1,0,1,", "", "", {0, 0, 0.0f, 1.0f, 0.0f, 1.0f, {}, false, false}},
      {"scanning stops at the first bad field", "1,2,x,4,5,6,L", "", "",
       {1, 2, 0.0f, 0.0f, 0.0f, 0.0f, {}, false, false}},
      {"space before a comma stops it", "1 ,2,3,4,5,6,L", "", "",
       {1, 0, 0, 0, 0, 0, {}, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecord record(1, QString(), kUIFloat, Text(c.label), Text(c.extra));
    record.flags = Text(c.flags);
    const PropFloatOptions o = record.ParseFloatOptions();
    EXPECT_EQ(o.kind, c.expected.kind);
    EXPECT_EQ(o.decimals, c.expected.decimals);
    EXPECT_FLOAT_EQ(o.minimum, c.expected.minimum);
    EXPECT_FLOAT_EQ(o.maximum, c.expected.maximum);
    EXPECT_FLOAT_EQ(o.sliderMinimum, c.expected.sliderMinimum);
    EXPECT_FLOAT_EQ(o.sliderMaximum, c.expected.sliderMaximum);
    EXPECT_EQ(o.label, c.expected.label);
    EXPECT_EQ(o.showNumberBox, c.expected.showNumberBox);
    EXPECT_EQ(o.hidden, c.expected.hidden);
  }

  // What the constructors write reads back, open slider ends included.
  const PropFloatOptions made =
      PropRecord::InitFloat(6, 1, 2.0f, 1, 0.5f, 300.0f, Text("Depth: below grade"),
                            kPropNoSelection, kPropNoValue, 0, 0)
          .ParseFloatOptions();
  // The open slider ends were filled from the range 0.5 to 300. The caption was cut at its colon,
  // so text passed to a constructor does not always come back whole.
  EXPECT_EQ(made.kind, 1);
  EXPECT_EQ(made.decimals, 1);
  EXPECT_FLOAT_EQ(made.sliderMinimum, 0.5f);
  EXPECT_FLOAT_EQ(made.sliderMaximum, 300.0f);
  EXPECT_EQ(made.label, Text("Depth"));
  EXPECT_FALSE(made.showNumberBox);
  const PropFloatOptions steps =
      PropRecord::InitIntNumber(6, 3, 1, 40, Text("Steps"), 1, 20).ParseFloatOptions();
  // Range and slider end differ here, 40 against 20, to catch one being read for the other.
  EXPECT_FLOAT_EQ(steps.maximum, 40.0f);
  EXPECT_FLOAT_EQ(steps.sliderMaximum, 20.0f);
  EXPECT_EQ(steps.label, Text("Steps"));
  EXPECT_TRUE(steps.showNumberBox);
}

TEST(PropRecordTest, ListItemsTriCheckTextsAndTabLists) {
  struct ListCase {
    const char* label;
    const char* expectedLabel;
    QStringList items;
  };
  // The first piece that is not empty is the label and the others are items. Empty pieces are
  // dropped, so ,,Kind,,A,, gives Kind and A, and item positions count the kept pieces only.
  // Spaces in front of an item go, but a tab stays.
  const std::vector<ListCase> lists = {
      {"Shininess,Default, Off, Low, Medium, High", "Shininess",
       {"Default", "Off", "Low", "Medium", "High"}},
      {",,Kind,,A,,", "Kind", {"A"}},
      {"\tTab, \tkept", "\tTab", {"\tkept"}},
      {"Only", "Only", {}},
      {"", "", {}},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.label);
    const PropListItems parsed =
        PropRecord(1, QString(), kUIListBox, Text(c.label), QString()).ParseListItems();
    EXPECT_EQ(parsed.label, Text(c.expectedLabel));
    EXPECT_EQ(parsed.items, c.items);
    EXPECT_FALSE(parsed.hidden);
  }
  // The last argument ends up in the flags, where the list reader takes 1 as hidden.
  EXPECT_TRUE(PropRecord::InitIndex(1, 0, kUIListBoxString, Text("L,a"), QString(), 1)
                  .ParseListItems()
                  .hidden);

  struct TriCase {
    const char* label;
    const char* expectedLabel;
    std::array<const char*, 3> captions;
  };
  // An empty piece holds its place here, unlike in a list, because each caption belongs to one of
  // three boxes: in Edges,Left,,Right the third box keeps Right. Missing captions are empty and a
  // fourth is ignored.
  const std::vector<TriCase> tris = {
      {"Edges,Left,,Right", "Edges", {"Left", "", "Right"}},
      {"Sides,A", "Sides", {"A", "", ""}},
      {"S,a,b,c,d", "S", {"a", "b", "c"}},
  };
  for (const TriCase& c : tris) {
    SCOPED_TRACE(c.label);
    const PropTriCheckTexts parsed =
        PropRecord(1, QString(), kUITriCheck, Text(c.label), QString()).ParseTriCheckTexts();
    EXPECT_EQ(parsed.label, Text(c.expectedLabel));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(parsed.captions[i], Text(c.captions[i]));
  }

  struct IntCase {
    const char* label;
    std::vector<int32_t> ids;
  };
  // Empty pieces vanish again, so a doubled or trailing comma adds no id, but a piece that is no
  // number is kept as 0.
  const std::vector<IntCase> tabs = {
      {"6001,,6002, 6003,", {6001, 6002, 6003}},
      {"x,5", {0, 5}},
      {"", {}},
  };
  for (const IntCase& c : tabs) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PropRecord(1, QString(), kUITabBar, Text(c.label), QString()).ParseIntList(),
              c.ids);
  }
}

TEST(PropRecordTest, LineStyleOptions) {
  struct Case {
    const char* label;
    const char* extra;
    bool flag;
    int32_t column;
    int32_t count;
    const char* caption;
  };
  // Column and count are taken only from exactly three fields: 2,1 and 1,1,3,9 both leave them at
  // zero, though the flag is still read. An empty first field keeps its place, so ,1,3 means flag
  // off, column 1 and count 3. The caption comes from the extra text, or is a default when that is
  // empty.
  const std::vector<Case> cases = {
      {"1", "", true, 0, 0, "Line Style..."},
      {"0,1,2", "Border", false, 1, 2, "Border"},
      {"2,1", "", true, 0, 0, "Line Style..."},
      {"1,1,3,9", "", true, 0, 0, "Line Style..."},
      {",1,3", "", false, 1, 3, "Line Style..."},
      {"", "", false, 0, 0, "Line Style..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PropLineStyleOptions o =
        PropRecord(1, QString(), kUILineStyle, Text(c.label), Text(c.extra))
            .ParseLineStyleOptions();
    EXPECT_EQ(o.flag, c.flag);
    EXPECT_EQ(o.column, c.column);
    EXPECT_EQ(o.columnCount, c.count);
    EXPECT_EQ(o.caption, Text(c.caption));
  }
}

TEST(PropRecordTest, Placement) {
  struct Case {
    const char* name;
    int32_t type;
    const char* label;
    const char* extra;
    PropPlacement expected;
  };
  // Expected values are percent, percent width, column and column count. A column pair is taken
  // whole or not at all: 1,0 has no usable count, so its column 1 is given up too for the default
  // 0 of 2. A percentage leaves the default columns standing beside it. A check box has its
  // caption in the label, so its placement comes from the extra text, with 0 of 1 as the default;
  // the 2,5 in a label is ignored.
  const std::vector<Case> cases = {
      {"full row", kUIButton, "%100", "", {true, 100, 0, 2}},
      {"right half", kUIButton2, "1,2", "", {false, 0, 1, 2}},
      {"spaces before numbers", kUIToggle, " 2, 3", "", {false, 0, 2, 3}},
      {"space before the comma", kUIToggle2, "1 ,2", "", {false, 0, 0, 2}},
      {"one number", kUIToggle, "3", "", {false, 0, 0, 2}},
      {"count 0", kUIButton, "1,0", "", {false, 0, 0, 2}},
      {"negative count", kUIButton, "0,-2", "", {false, 0, 0, 2}},
      {"empty", kUIButton, "", "", {false, 0, 0, 2}},
      {"check box reads the extra", kUICheckbox, "2,5", "1,3", {false, 0, 1, 3}},
      {"check box default", kUICheckbox, "1,2", "", {false, 0, 0, 1}},
      {"check box percentage", kUICheckbox, "", "%50", {true, 50, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropPlacement p =
        PropRecord(1, QString(), c.type, Text(c.label), Text(c.extra)).ParseColumns();
    EXPECT_EQ(p.percent, c.expected.percent);
    EXPECT_EQ(p.percentWidth, c.expected.percentWidth);
    EXPECT_EQ(p.column, c.expected.column);
    EXPECT_EQ(p.columnCount, c.expected.columnCount);
  }
}

TEST(PropRecordTest, MergeOfDifferingValues) {
  struct Case {
    const char* name;
    int32_t firstType;
    const char* first;
    int32_t secondType;
    const char* second;
    const char* merged;
  };
  // Plant names are compared line by line, ignoring case. A differing line is emptied but its line
  // break stays, so Red Maple, Boxwood against red maple, Yew leaves Red Maple and an empty second
  // line, and later lines keep their places. When the line counts differ the whole value goes. Two
  // different types give an empty value even for the same text.
  const std::vector<Case> cases = {
      {"plant names line by line", kUIPlantNames, "Red Maple\nBoxwood", kUIPlantNames,
       "red maple\nYew", "Red Maple\n"},
      {"the first value's spelling stays", kUIPlantNames, "a\nB\nc", kUIPlantNames, "A\nb\nx",
       "a\nB\n"},
      {"empty lines count", kUIPlantNames, "Rose\n", kUIPlantNames, "ROSE\n", "Rose\n"},
      {"line counts differ", kUIPlantNames, "Rose", kUIPlantNames, "Rose\nYew", ""},
      {"only one of plant names", kUIPlantNames, "Rose", kUIString, "Rose", ""},
      {"other types", kUIFloat, "1.000000", kUIFloat, "2.000000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecord record(1, Text(c.first), c.firstType, QString(), QString());
    record.MergeValue(PropRecord(1, Text(c.second), c.secondType, QString(), QString()));
    EXPECT_EQ(record.value, Text(c.merged));
  }
}

// Values in the key=value store.
class PropValuesTest : public ::testing::Test {
 protected:
  // The values cover plain text, a formatted number, a line break and an empty text. The damaged
  // cases further down rely on there being four records with ids 10 to 13.
  PropValuesTest() {
    list.Add(PropRecord(10, Text("Add Box"), kUITitle, QString(), QString()));
    list.Add(PropRecord::InitFloat(11, 1, 12.0f, 0, 0, 100, Text("Elevation"), 0, 100, 1, 0));
    list.Add(PropRecord(12, Text("Rose\nYew"), kUIPlantNames, QString(), QString()));
    list.Add(PropRecord(13, QString(), kUIString, QString(), QString()));
  }

  static QStringList Save(const PropRecordList& from) {
    DynMemStream memory;
    {
      // The inner block ends the writer before the memory is read back.
      PersistStream writer(&memory, false, false);
      from.SaveValues(writer);
    }
    // The memory holds UTF-16, hence two bytes for each QChar.
    QString text(reinterpret_cast<const QChar*>(memory.Data()),
                 static_cast<qsizetype>(memory.Content().size() / 2));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The last line end leaves one empty piece after the split. A line such as ID13= is not empty
    // and stays.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  static bool Load(PropRecordList& into, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // Writing leaves the position behind the last line, so the reader needs it moved back to the
    // start.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    return into.LoadValues(reader);
  }

  std::vector<QString> Values(const PropRecordList& from) {
    std::vector<QString> out;
    for (const PropRecord& r : from.Records()) out.push_back(r.value);
    return out;
  }

  PropRecordList list;
};

TEST_F(PropValuesTest, RoundTripPoursValuesIntoTheProgramsList) {
  // The count comes first, then one key for each record in list order. A line break inside a value
  // would end the stored line, so it is kept as character 8 and turned back on loading. An empty
  // value still gets its key.
  const QStringList lines = Save(list);
  EXPECT_EQ(lines, QStringList({"Count=4", "ID10=Add Box", "ID11=12.000000",
                                QString("ID12=Rose") + QChar(8) + "Yew", "ID13="}));

  // The records exist before the load, which fills in their values by id. Each value starts out
  // different so that it must come from the stream, and the label shows that other fields are left
  // alone.
  PropRecordList fresh;
  fresh.Add(PropRecord(10, Text("x"), kUITitle, Text("kept"), QString()));
  fresh.Add(PropRecord(11, Text("0"), kUIFloat, QString(), QString()));
  fresh.Add(PropRecord(12, Text(""), kUIPlantNames, QString(), QString()));
  fresh.Add(PropRecord(13, Text("y"), kUIString, QString(), QString()));
  ASSERT_TRUE(Load(fresh, lines));
  EXPECT_EQ(Values(fresh), Values(list));
  EXPECT_EQ(fresh.At(0).label, Text("kept"));

  PropRecordList none;
  // The stored count matches the list's own zero records, so loading nothing is a success.
  EXPECT_TRUE(Load(none, Save(none)));
}

TEST_F(PropValuesTest, DamagedCountsAndKeysAreRefused) {
  struct Case {
    const char* name;
    QStringList lines;
    std::vector<QString> values;  // the list afterwards
  };
  const std::vector<QString> before = Values(list);
  // The stored count must equal the list's own four before a value is touched, so 5, 3, -4 or
  // 2147483647 changes nothing. Records are then filled in order until a key is missing: with ID12
  // gone, 10 and 11 already have new values, while 12 and 13 keep their old ones although ID13 is
  // in the stream. A false result therefore does not promise an unchanged list.
  const std::vector<Case> cases = {
      {"count too high", {"Count=5", "ID10=a", "ID11=1", "ID12=b", "ID13=c", "ID14=d"}, before},
      {"count too low", {"Count=3", "ID10=a", "ID11=1", "ID12=b"}, before},
      {"huge count", {"Count=2147483647", "ID10=a"}, before},
      {"negative count", {"Count=-4", "ID10=a"}, before},
      {"count missing", {"ID10=a", "ID11=1", "ID12=b", "ID13=c"}, before},
      {"a key missing keeps what was read", {"Count=4", "ID10=a", "ID11=1", "ID13=c"},
       {"a", "1", before[2], before[3]}},
      {"keys of another list", {"Count=4", "ID1=a", "ID2=b", "ID3=c", "ID4=d"}, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own copy, since a refused load may have changed part of the list.
    PropRecordList copy = list;
    EXPECT_FALSE(Load(copy, c.lines));
    EXPECT_EQ(Values(copy), c.values);
  }
}

}  // namespace
