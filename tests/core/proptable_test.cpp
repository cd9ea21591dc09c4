// The property table's own logic: the text form of each kind, clamps on
// set and on load, version gating of saved keys, the file order and the
// records of defaults.

#include "core/proptable.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>

#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

struct Sample {
  bool on = false;
  int32_t count = 0;
  float size = 0.0f;
  float free = 0.0f;
  uint32_t colour = 0;
  QString name;
  ViewMaterial::LineStyle style;
  int changes = 0;

  static const PropTable<Sample>& Props() {
    using Row = PropRow<Sample>;
    static const PropTable<Sample> table(
        {Row::Field(1, "On", &Sample::on, 1.0).Panel(PropPanel::Check("On")),
         Row::Field(2, "Count", &Sample::count, 3.0)
             .Limits(PropClamped(1.0f, 9.0f))
             .Panel(PropPanel::Number("Count")),
         Row::Field(3, "Size", &Sample::size, 10.0)
             .Limits(PropClamped(2.0f, 50.0f))
             .Panel(PropPanel::Number("Size", ValueKind::Length))
             .Since(2)
             .Changed([](Sample& s) { ++s.changes; }),
         Row::Field(4, "Free", &Sample::free, 2.5)
             .Limits(PropFinite(0.0f, 5.0f))
             .Panel(PropPanel::Number("Free").ObjectOnly())
             .Missing(PropMissing::kDefault),
         Row::Field(5, "Colour", &Sample::colour, 4294967295.0)
             .Panel(PropPanel::Colour("Colour"))
             .Missing(PropMissing::kZero),
         Row::Field(6, "Name", &Sample::name, "pond").Panel(PropPanel::Of(kUIString, "Name")),
         Row::Field(7, "Style", &Sample::style, "2,0.5,1,4278190335")
             .Panel(PropPanel::LineStyle("1"))},
        {.versionKey = "Version",
         .version = 2,
         .order = {"Size", "On", "Count", "Free", "Colour", "Name", "Style"}});
    return table;
  }
};

template <class T>
QStringList Saved(const T& object) {
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    T::Props().Save(object, writer);
  }
  return StreamLines(memory);
}

int32_t Load(Sample& sample, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  return Sample::Props().Load(sample, reader);
}

TEST(PropTable, SetAndGetGiveEachKindsTextForm) {
  struct Case {
    int32_t id;
    const char* text;
    const char* got;
  };
  const Case cases[] = {
      {1, "7", "1"},
      {1, "0", "0"},
      {2, "4", "4"},
      {2, "40", "9"},  // held within its clamp
      {3, "12.5", "12.500000"},
      {3, "-3", "2.000000"},
      {4, "99", "99.000000"},  // kept finite only: not held
      {5, "4294967295", "4294967295"},
      {6, "a, b", "a, b"},
      {7, "3,2.5,2,4282400832", "3,2.5000,2,4282400832"},
  };
  for (const Case& c : cases) {
    Sample sample;
    Sample::Props().Reset(sample);
    ASSERT_TRUE(Sample::Props().Set(sample, c.id, QString::fromUtf8(c.text))) << c.id;
    QString out;
    ASSERT_TRUE(Sample::Props().Get(sample, c.id, out));
    EXPECT_EQ(out, QString::fromUtf8(c.got)) << c.id << " " << c.text;
  }
  Sample sample;
  QString out;
  EXPECT_FALSE(Sample::Props().Set(sample, 99, QStringLiteral("1")));
  EXPECT_FALSE(Sample::Props().Get(sample, 99, out));
  Sample::Props().Set(sample, 3, QStringLiteral("20"));
  Sample::Props().Set(sample, 2, QStringLiteral("5"));
  EXPECT_EQ(sample.changes, 1);  // only the row with a change call
}

TEST(PropTable, SavesInFileOrderAndReadsBack) {
  Sample sample;
  Sample::Props().Reset(sample);
  EXPECT_EQ(Saved(sample),
            QStringList({"Version=2", "Size=10.000000", "On=1", "Count=3", "Free=2.500000",
                         "Colour=4294967295", "Name=pond", "Style=2,0.5000,1,4278190335"}));
  Sample read;
  EXPECT_EQ(Load(read, Saved(sample)), 2);
  EXPECT_EQ(Saved(read), Saved(sample));
}

TEST(PropTable, LoadGatesKeysByVersionAndHoldsNumbers) {
  // A version-1 file has no size: the line is not taken, and the value
  // stays; the other keys still read.
  Sample old;
  old.size = 7.0f;
  EXPECT_EQ(Load(old, {"Version=1", "Size=30", "On=1", "Count=4"}), 1);
  EXPECT_FLOAT_EQ(old.size, 7.0f);
  EXPECT_FALSE(old.on);  // the stream stopped at the size line
  // Loaded numbers beyond a clamp are held; a missing key keeps the value,
  // or gives zero where its row says so.
  Sample held;
  held.size = 7.0f;
  held.count = 5;
  held.colour = 77u;
  held.name = QStringLiteral("kept");
  Load(held, {"Version=2", "Size=900", "On=1", "Count=-4", "Free=12"});
  EXPECT_FLOAT_EQ(held.size, 50.0f);
  EXPECT_EQ(held.count, 1);
  EXPECT_FLOAT_EQ(held.free, 12.0f);
  EXPECT_EQ(held.colour, 0u);
  EXPECT_EQ(held.name, QStringLiteral("kept"));
  // A number that is not finite gives what a missing key gives: the
  // current value, or the default.
  Sample infinite;
  infinite.size = 7.0f;
  infinite.free = 3.0f;
  Load(infinite, {"Version=2", "Size=1e60", "On=1", "Count=2", "Free=-1e60"});
  EXPECT_FLOAT_EQ(infinite.size, 7.0f);
  EXPECT_FLOAT_EQ(infinite.free, 2.5f);
  Sample missing;
  missing.free = 3.0f;
  Load(missing, {"Version=2", "Size=8"});
  EXPECT_FLOAT_EQ(missing.free, 2.5f);
}

TEST(PropTable, DefaultRecordsAndApplyingThem) {
  PropRecordList defaults;
  Sample::Props().AddDefaultRecords(defaults);
  QStringList ids;
  for (const PropRecord& record : defaults.Records())
    ids << QStringLiteral("%1=%2").arg(record.id).arg(record.value);
  // Row 4 is an object's record only.
  EXPECT_EQ(ids, QStringList({"1=1", "2=3", "3=10.000000", "5=4294967295", "6=pond",
                              "7=2,0.5000,1,4278190335"}));
  // The number record's limits are the clamp's.
  EXPECT_EQ(defaults.Get(3)->label,
            QStringLiteral("1,0,2.000000,50.000000,2.000000,50.000000,Size"));
  defaults.SetValue(3, QStringLiteral("80"));
  defaults.SetValue(6, QStringLiteral("lake"));
  Sample sample;
  Sample::Props().ApplyDefaults(sample, defaults);
  EXPECT_FLOAT_EQ(sample.size, 50.0f);
  EXPECT_EQ(sample.name, QStringLiteral("lake"));
  EXPECT_TRUE(sample.on);
  EXPECT_EQ(sample.changes, 0);
}

// A class with its own number parsers, a saved row without a property id,
// an integer shown as a number, and records added in two runs.
struct Turned {
  int32_t sides = 0;
  float sweep = 0.0f;
  float axis = 0.0f;

  static float ParseOrKeep(const QString& text, float current) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? value : current;
  }
  static int32_t ParseDoubled(const QString& text) { return text.toInt() * 2; }

  static const PropTable<Turned>& Props() {
    using Row = PropRow<Turned>;
    static const PropTable<Turned> table(
        {Row::Field(1, "Sides", &Turned::sides)
             .Limits(PropShown(2.0f, 30.0f))
             .Panel(PropPanel::Number("Sides").AsNumber()),
         Row::Field(kPropFileOnly, "Axis", &Turned::axis),
         Row::Field(2, "Sweep", &Turned::sweep).Panel(PropPanel::Number("Sweep"))},
        {}, {.number = ParseOrKeep, .integer = ParseDoubled});
    return table;
  }
};

TEST(PropTable, OwnParsersFileOnlyRowsAndRecordRuns) {
  Turned turned;
  turned.sweep = 90.0f;
  Turned::Props().Set(turned, 1, QStringLiteral("6"));
  Turned::Props().Set(turned, 2, QStringLiteral("half"));
  EXPECT_EQ(turned.sides, 12);
  EXPECT_FLOAT_EQ(turned.sweep, 90.0f);
  // The file-only row answers no id, and gives no record.
  QString out;
  EXPECT_FALSE(Turned::Props().Get(turned, kPropFileOnly, out));
  EXPECT_FALSE(Turned::Props().Set(turned, kPropFileOnly, QStringLiteral("1")));
  turned.axis = 4.0f;
  EXPECT_EQ(Saved(turned), QStringList({"Sides=12", "Axis=4.000000", "Sweep=90.000000"}));

  PropRecordList list;
  Turned::Props().AddRecords(turned, list, 1, 1);
  list.Add(PropRecord(9, QString(), kUIStatic, QString(), QString()));
  Turned::Props().AddRecords(turned, list, 2, 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0).value, QStringLiteral("12.000000"));
  EXPECT_EQ(list.At(0).label, QStringLiteral("0,0,2.000000,30.000000,2.000000,30.000000,Sides"));
  EXPECT_EQ(list.At(1).id, 9);
  EXPECT_EQ(list.At(2).id, 2);
}

// Rows of lettering: a text whose line breaks are kept, a font kept by its
// index and saved by its name, integers saved unsigned, a key older files
// carry, and a colour whose default differs by edition.
// "Alignment" in the string table.
constexpr int32_t kAlignTextId = 6399;

struct Lettering {
  QString text;
  int32_t font = 0;
  int32_t style = 0;
  int32_t outline = 0;
  int32_t align = 0;
  int32_t shape = 0;
  float width = 0.0f;
  uint32_t colour = 0;

  static QString FontName(const Lettering& l) { return l.font == 1 ? "Serif" : "Sans"; }
  static void SetFont(Lettering& l, const QString& name) { l.font = name == "Serif" ? 1 : 0; }

  static const PropTable<Lettering>& Props() {
    using Row = PropRow<Lettering>;
    static const PropTable<Lettering> table(
        {Row::Field(1, "Text", &Lettering::text, "Label")
             .Multiline()
             .Panel(PropPanel::Of(kUIText, "Text")),
         Row::Text(2, "Font", FontName, SetFont, "Sans")
             .Panel(PropPanel::Of(kUIFontListBox, PropText()))
             .Missing(PropMissing::kDefault),
         Row::Field(3, "Style", &Lettering::style)
             .Unsigned()
             .Limits(PropClamped(0.0f, 3.0f))
             .Panel(PropPanel::List("Style,A,B,C,D")),
         Row::Field(4, "Outline", &Lettering::outline).Unsigned(),
         Row::Dropped("Offset"),
         Row::Field(6, "Align", &Lettering::align)
             .Unsigned(PropUnsigned::kHeld)
             .Panel(PropPanel::List(PropText(kAlignTextId, "Left,Right"))),
         // A shape beyond the list reads as the second, from a file only.
         Row::Field(7, "Shape", &Lettering::shape)
             .Unsigned()
             .LoadedBy([](int64_t value) { return value <= 2 ? static_cast<int32_t>(value) : 1; }),
         // A width that is set is held within its limits; one read from a
         // file that is not above zero reads as none.
         Row::Field(8, "Width", &Lettering::width)
             .Limits(PropClamped(1.0f, 50.0f))
             .LoadedBy([](float value) { return value > 0.0f ? std::min(value, 50.0f) : 0.0f; }),
         Row::Field(5, "Colour", &Lettering::colour, PropDefault::Editions(255.0, 65280.0))
             .Panel(PropPanel::Colour("Colour"))
             .Missing(PropMissing::kDefault)});
    return table;
  }
};

int32_t LoadLettering(Lettering& lettering, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  return Lettering::Props().Load(lettering, reader);
}

TEST(PropTable, MultilineTextFontsByNameUnsignedAndEditionDefaults) {
  Lettering lettering;
  Lettering::Props().Reset(lettering);
  EXPECT_EQ(lettering.colour, 255u);
  ASSERT_TRUE(Lettering::Props().Set(lettering, 1, QStringLiteral("two\nlines")));
  ASSERT_TRUE(Lettering::Props().Set(lettering, 2, QStringLiteral("Serif")));
  ASSERT_TRUE(Lettering::Props().Set(lettering, 3, QStringLiteral("7")));
  EXPECT_EQ(lettering.font, 1);
  EXPECT_EQ(lettering.style, 3);
  QString out;
  Lettering::Props().Get(lettering, 2, out);
  EXPECT_EQ(out, QStringLiteral("Serif"));
  lettering.outline = -1;
  // The line break is not written as one; unsigned rows write the bits.
  const QStringList saved = Saved(lettering);
  ASSERT_EQ(saved.size(), 8);
  EXPECT_FALSE(saved[0].contains(u'\n'));
  EXPECT_EQ(saved.mid(1), QStringList({"Font=Serif", "Style=3", "Outline=4294967295", "Align=0",
                                       "Shape=0", "Width=0.000000", "Colour=255"}));
  Lettering read;
  LoadLettering(read, saved);
  EXPECT_EQ(read.text, QStringLiteral("two\nlines"));
  EXPECT_EQ(read.font, 1);
  EXPECT_EQ(read.outline, -1);

  // An unsigned number beyond a clamp is held at its top, not wrapped
  // below its bottom, and so is one beyond the integers where the row holds
  // it; a missing font and colour give their defaults. The older key is
  // read past, so the keys after it still read.
  Lettering held;
  held.font = 1;
  LoadLettering(held, {"Text=x", "Style=4294967295", "Outline=4294967295", "Offset=12",
                       "Align=4294967295", "Colour=7"});
  EXPECT_EQ(held.style, 3);
  EXPECT_EQ(held.outline, -1);
  EXPECT_EQ(held.align, INT32_MAX);
  EXPECT_EQ(held.font, 0);
  EXPECT_EQ(held.colour, 7u);
  Lettering fresh;
  LoadLettering(fresh, {"Text=x"});
  EXPECT_EQ(fresh.colour, 255u);

  // The class's rule for a loaded integer; a set value is taken as it is.
  Lettering shaped;
  LoadLettering(shaped, {"Shape=9"});
  EXPECT_EQ(shaped.shape, 1);
  LoadLettering(shaped, {"Shape=2"});
  EXPECT_EQ(shaped.shape, 2);
  Lettering::Props().Set(shaped, 7, QStringLiteral("9"));
  EXPECT_EQ(shaped.shape, 9);
  LoadLettering(shaped, {"Width=-5"});
  EXPECT_FLOAT_EQ(shaped.width, 0.0f);
  LoadLettering(shaped, {"Width=80"});
  EXPECT_FLOAT_EQ(shaped.width, 50.0f);
  Lettering::Props().Set(shaped, 8, QStringLiteral("-5"));
  EXPECT_FLOAT_EQ(shaped.width, 1.0f);

  // The photo edition's default colour, in the defaults' records too.
  const Edition edition = CurrentEdition();
  SetCurrentEdition(Edition::Photo);
  Lettering photo;
  Lettering::Props().Reset(photo);
  PropRecordList defaults;
  Lettering::Props().AddDefaultRecords(defaults);
  SetCurrentEdition(edition);
  EXPECT_EQ(photo.colour, 65280u);
  ASSERT_NE(defaults.Get(5), nullptr);
  EXPECT_EQ(defaults.Get(5)->value, QStringLiteral("65280"));
  EXPECT_EQ(defaults.Get(2)->value, QStringLiteral("Sans"));
  // A list's label by string id with its items given as they are.
  ASSERT_NE(defaults.Get(6), nullptr);
  EXPECT_EQ(defaults.Get(6)->label, platform::LoadString(kAlignTextId) + ",Left,Right");
}

// Saved keys in runs, so that a class's own key goes between them; each
// run is read back as it was written.
TEST(PropTable, SavesAndLoadsRunsOfKeys) {
  Lettering lettering;
  Lettering::Props().Reset(lettering);
  lettering.style = 2;
  lettering.outline = 5;
  lettering.colour = 9u;
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    Lettering::Props().Save(lettering, writer, "Font", "Outline");
    writer.WriteInt("Between", 1);
    Lettering::Props().Save(lettering, writer, "Offset", "Colour");
  }
  EXPECT_EQ(StreamLines(memory),
            QStringList({"Font=Sans", "Style=2", "Outline=5", "Between=1", "Align=0", "Shape=0",
                         "Width=0.000000", "Colour=9"}));
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  Lettering read;
  Lettering::Props().Load(read, reader, "Font", "Outline", 0);
  int32_t between = 0;
  EXPECT_TRUE(reader.ReadInt("Between", between, 0));
  Lettering::Props().Load(read, reader, "Offset", "Colour", 0);
  EXPECT_EQ(read.style, 2);
  EXPECT_EQ(read.outline, 5);
  EXPECT_EQ(read.colour, 9u);
}

// Switches kept by a base class, read and set through its functions, and
// texts saved as file paths.
class Latch {
 public:
  bool IsLocked() const { return locked_; }
  void SetLocked(bool on) { locked_ = on; }
  bool IsWorn() const { return worn_; }

 private:
  bool locked_ = false;
  bool worn_ = true;
};

struct Gate : Latch {
  QString picture;
  QString texture;
  int changes = 0;

  static const PropTable<Gate>& Props() {
    using Row = PropRow<Gate>;
    static const PropTable<Gate> table(
        {Row::Flag(
             1, "Locked", [](const Gate& g) { return g.IsLocked(); },
             [](Gate& g, bool on) { g.SetLocked(on); }, 1.0)
             .Panel(PropPanel::Check("Locked"))
             .Missing(PropMissing::kDefault)
             .Changed([](Gate& g) { ++g.changes; }),
         // Shown, never set.
         Row::Flag(2, nullptr, [](const Gate& g) { return g.IsWorn(); })
             .Panel(PropPanel::Check("Worn").ObjectOnly()),
         Row::Field(3, "Picture", &Gate::picture).Path(),
         Row::Text(
             4, "Texture", [](const Gate& g) { return g.texture; },
             [](Gate& g, const QString& name) { g.texture = name; }, "data\\stone.jpg")
             .Path()
             .Missing(PropMissing::kDefault)});
    return table;
  }
};

int32_t LoadGate(Gate& gate, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  if (lines.value(0).startsWith(QLatin1String("FileVersion="))) reader.ReadFileVersion();
  return Gate::Props().Load(gate, reader);
}

TEST(PropTable, FlagsKeptElsewhereAndPaths) {
  struct Case {
    int32_t id;
    const char* text;
    bool taken;
    const char* got;
  };
  const Case cases[] = {
      {1, "3", true, "1"},
      {1, "0", true, "0"},
      {1, "-1", true, "0"},
      {2, "0", false, "1"},  // no set function: the base class's then
  };
  for (const Case& c : cases) {
    Gate gate;
    EXPECT_EQ(Gate::Props().Set(gate, c.id, QString::fromUtf8(c.text)), c.taken) << c.id;
    QString out;
    ASSERT_TRUE(Gate::Props().Get(gate, c.id, out));
    EXPECT_EQ(out, QString::fromUtf8(c.got)) << c.id << " " << c.text;
  }

  // The object's records show the base class's flags; the defaults' its
  // default, and applying them sets the flag without the change call.
  Gate gate;
  PropRecordList records;
  Gate::Props().AddRecords(gate, records);
  ASSERT_EQ(records.Count(), 2);
  EXPECT_EQ(records.At(0).value, QStringLiteral("0"));
  EXPECT_EQ(records.At(1).value, QStringLiteral("1"));
  PropRecordList defaults;
  Gate::Props().AddDefaultRecords(defaults);
  ASSERT_EQ(defaults.Count(), 1);
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("1"));
  Gate::Props().ApplyDefaults(gate, defaults);
  EXPECT_TRUE(gate.IsLocked());
  EXPECT_EQ(gate.changes, 0);
  // Reset sets a switch that can be set to its default.
  Gate::Props().Set(gate, 1, QStringLiteral("0"));
  Gate::Props().Reset(gate);
  EXPECT_TRUE(gate.IsLocked());

  // Paths are written in their stored form, relative to the program's
  // folder.
  FakeApp app;
  gate.picture = app.programFolder + QStringLiteral("data/rose.jpg");
  gate.texture = app.programFolder + QStringLiteral("data/bark.jpg");
  EXPECT_EQ(Saved(gate),
            QStringList({"Locked=1", "Picture=data\\rose.jpg", "Texture=data\\bark.jpg"}));

  // Read back: a missing flag and texture give their defaults; an older
  // file's absolute user-file paths are read in their present form.
  Gate read;
  read.texture = QStringLiteral("kept");
  LoadGate(read, {"Picture=data\\x.jpg"});
  EXPECT_TRUE(read.IsLocked());
  EXPECT_EQ(read.picture, QStringLiteral("data\\x.jpg"));
  EXPECT_EQ(read.texture, QStringLiteral("data\\stone.jpg"));
  const QString old =
      QStringLiteral("C:\\Users\\me\\Documents\\HORTANE PRO\\Custom Data\\tex\\a.jpg");
  LoadGate(read, {"FileVersion=206", "Locked=0", "Picture=" + old, "Texture=" + old});
  EXPECT_FALSE(read.IsLocked());
  EXPECT_EQ(read.picture, QStringLiteral("Custom Data\\tex\\a.jpg"));
  EXPECT_EQ(read.texture, QStringLiteral("Custom Data\\tex\\a.jpg"));
}

// A group of properties that its owner places at a base id of its
// choosing, with records that the owner's options hide.
struct Group {
  uint32_t options = 0;
  float size = 4.0f;
  int32_t mode = 2;
  bool bump = true;

  static const PropTable<Group>& Props() {
    using Row = PropRow<Group>;
    static const PropTable<Group> table(
        {Row::Field(0, "Size", &Group::size).Panel(PropPanel::Number("Size")),
         Row::Field(1, "Mode", &Group::mode)
             .Panel(PropPanel::List("Mode,A,B,C"))
             .HiddenWhen([](const Group& group) { return (group.options & 1) == 0; }),
         Row::Field(2, "Bump", &Group::bump, 1.0)
             .Panel(PropPanel::Check("Bump"))
             .HiddenWhen([](const Group& group) { return (group.options & 2) == 0; })});
    return table;
  }
};

TEST(PropTable, RecordsAtABaseIdHiddenByTheOwnersOptions) {
  struct Case {
    int32_t base;
    uint32_t options;
    bool modeHidden;
    bool bumpHidden;
  };
  const Case cases[] = {
      {0, 0, true, true},
      {40, 1, false, true},
      {40, 2, true, false},
      {-7, 3, false, false},
  };
  for (const Case& c : cases) {
    Group group;
    group.options = c.options;
    PropRecordList records;
    Group::Props().AddRecordsAt(group, records, c.base);
    ASSERT_EQ(records.Count(), 3) << c.base;
    EXPECT_EQ(records.At(0).id, c.base);
    EXPECT_EQ(records.At(1).id, c.base + 1);
    EXPECT_EQ(records.At(2).id, c.base + 2);
    EXPECT_EQ(records.At(1).value, QStringLiteral("2"));
    EXPECT_FALSE(records.At(0).IsHidden()) << c.base;
    EXPECT_EQ(records.At(1).IsHidden(), c.modeHidden) << c.options;
    EXPECT_EQ(records.At(2).IsHidden(), c.bumpHidden) << c.options;
  }
  // Without an object the panel's own flag stands: the defaults show all.
  PropRecordList defaults;
  Group::Props().AddDefaultRecords(defaults);
  ASSERT_EQ(defaults.Count(), 3);
  for (const PropRecord& record : defaults.Records()) EXPECT_FALSE(record.IsHidden()) << record.id;
}

// Records the class makes itself sit among the rows in panel order; they
// are neither saved nor set, and one of id 0 is left out.
struct Panelled {
  float width = 4.0f;
  int32_t area = 12;

  static const PropTable<Panelled>& Props() {
    using Row = PropRow<Panelled>;
    static const PropTable<Panelled> table({
        Row::Record(10, [](const Panelled*) {
          return PropRecord(10, QStringLiteral("1"), kUIGroup, QStringLiteral("Size"), QString());
        }),
        Row::Field(1, "Width", &Panelled::width, 4.0).Panel(PropPanel::Number("Width")),
        Row::Record(11, [](const Panelled* object) {
          // Shown for an object only.
          if (!object) return PropRecord();
          return PropRecord(11, QString::number(object->area), kUIStatic, QStringLiteral("Area"),
                            QString());
        }),
    });
    return table;
  }
};

TEST(PropTable, RecordsTheClassMakesTakeTheirPlaceAmongTheRows) {
  Panelled object;
  object.area = 30;
  PropRecordList records;
  Panelled::Props().AddRecords(object, records);
  ASSERT_EQ(records.Count(), 3);
  EXPECT_EQ(records.At(0).id, 10);
  EXPECT_EQ(records.At(1).id, 1);
  EXPECT_EQ(records.At(2).id, 11);
  EXPECT_EQ(records.At(2).value, QStringLiteral("30"));

  PropRecordList at;
  Panelled::Props().AddRecordsAt(object, at, 100);
  ASSERT_EQ(at.Count(), 3);
  EXPECT_EQ(at.At(0).id, 110);
  EXPECT_EQ(at.At(2).id, 111);

  PropRecordList defaults;
  Panelled::Props().AddDefaultRecords(defaults);
  ASSERT_EQ(defaults.Count(), 2);
  EXPECT_EQ(defaults.At(0).id, 10);
  EXPECT_EQ(defaults.At(1).id, 1);

  // Neither got nor set by the table (the class answers for them), and not
  // saved.
  QString text = QStringLiteral("unchanged");
  EXPECT_FALSE(Panelled::Props().Get(object, 11, text));
  EXPECT_EQ(text, QStringLiteral("unchanged"));
  EXPECT_FALSE(Panelled::Props().Set(object, 11, QStringLiteral("5")));
  EXPECT_EQ(Saved(object), QStringList{QStringLiteral("Width=4.000000")});
}

// A group row: open ("1") or closed ("0") under its caption, named by the
// object's class (a kind derived from the table's class names its own), or
// among the defaults by the table's class; one of an object only is left
// out of the defaults.
struct Grouped {
  static constexpr int kClassId = kClassAccessory;
  int classId = kClassAccessory;
  float width = 4.0f;

  QString GetClassName() const { return ClassNameOf(classId); }

  static const PropTable<Grouped>& Props() {
    using Row = PropRow<Grouped>;
    static const PropTable<Grouped> table({
        Row::Group<20, kAlignTextId>(),
        Row::Field(1, "Width", &Grouped::width, 4.0).Panel(PropPanel::Number("Width")),
        Row::Group<21, kAlignTextId, false>(),
        Row::Group<22, kAlignTextId>().ObjectOnly(),
    });
    return table;
  }
};

TEST(PropTable, GroupRowsNameTheObjectsClassOrTheTables) {
  struct Case {
    const char* what;
    int classId;  // 0: the defaults
    const char* className;
  };
  const Case cases[] = {
      {"defaults", 0, "Accessory"},
      {"an object of the class", kClassAccessory, "Accessory"},
      {"an object of a derived kind", kClassLight, "Light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grouped object;
    object.classId = c.classId;
    PropRecordList records;
    if (c.classId == 0)
      Grouped::Props().AddDefaultRecords(records);
    else
      Grouped::Props().AddRecords(object, records);
    ASSERT_EQ(records.Count(), c.classId == 0 ? 3 : 4);
    for (int at : {0, 2}) {
      const PropRecord& group = records.At(at);
      EXPECT_EQ(group.type, kUIGroup);
      EXPECT_EQ(group.value, platform::LoadString(kAlignTextId));
      EXPECT_EQ(group.extra, QString::fromLatin1(c.className));
    }
    EXPECT_EQ(records.At(0).id, 20);
    EXPECT_EQ(records.At(0).label, QStringLiteral("1"));
    EXPECT_EQ(records.At(2).id, 21);
    EXPECT_EQ(records.At(2).label, QStringLiteral("0"));
    if (c.classId != 0) EXPECT_EQ(records.At(3).id, 22);
  }
  // A group is no value: neither got nor set, nor saved.
  Grouped object;
  QString text;
  EXPECT_FALSE(Grouped::Props().Get(object, 20, text));
  EXPECT_FALSE(Grouped::Props().Set(object, 20, QStringLiteral("0")));
  EXPECT_EQ(Saved(object), QStringList{QStringLiteral("Width=4.000000")});
}

// Points saved as a point writes them: read back whole; a missing one
// keeps its value or gives the origin, as its row says; no text sets one
// and none has a record.
struct Placed {
  Point3 position;
  Point2 offset;
  Point3 scale{1.0f, 1.0f, 1.0f};

  static const PropTable<Placed>& Props() {
    using Row = PropRow<Placed>;
    static const PropTable<Placed> table({
        Row::Field(1, "Pos", &Placed::position).Missing(PropMissing::kZero),
        Row::Field(kPropFileOnly, "Offset", &Placed::offset).Missing(PropMissing::kZero),
        Row::Field(kPropFileOnly, "Scale", &Placed::scale),
    });
    return table;
  }
};

TEST(PropTable, PointsSavedAsPoints) {
  Placed placed;
  placed.position = Point3(1.5f, -2.0f, 3.25f);
  placed.offset = Point2(-4.0f, 0.5f);
  placed.scale = Point3(2.0f, 2.0f, 0.5f);
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    writer.WritePoint3("Pos", placed.position);
    writer.WritePoint2("Offset", placed.offset);
    writer.WritePoint3("Scale", placed.scale);
  }
  const QStringList lines = Saved(placed);
  ASSERT_EQ(lines, StreamLines(memory));

  const Point3 kept(3.0f, 3.0f, 3.0f);
  struct Case {
    const char* what;
    QStringList lines;
    Point3 position;
    Point2 offset;
    Point3 scale;
  };
  const Case cases[] = {
      {"every key", lines, placed.position, placed.offset, placed.scale},
      {"the position only", {lines[0]}, placed.position, Point2(), kept},
      {"the scale only", {lines[2]}, Point3(), Point2(), placed.scale},
      {"none", {}, Point3(), Point2(), kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed read;
    read.position = Point3(9.0f, 9.0f, 9.0f);
    read.offset = Point2(9.0f, 9.0f);
    read.scale = kept;
    DynMemStream file;
    for (const QString& line : c.lines) file.WriteLine(line);
    file.Rewind();
    PersistStream reader(&file, true, false);
    Placed::Props().Load(read, reader);
    EXPECT_EQ(read.position, c.position);
    EXPECT_EQ(read.offset, c.offset);
    EXPECT_EQ(read.scale, c.scale);
  }

  EXPECT_FALSE(Placed::Props().Set(placed, 1, QStringLiteral("1,2,3")));
  EXPECT_EQ(placed.position, Point3(1.5f, -2.0f, 3.25f));
  PropRecordList records;
  Placed::Props().AddRecords(placed, records);
  EXPECT_TRUE(records.IsEmpty());
}

// Keys whose lines carry the version that brought them: written with the
// tag, read by a reader of that version, so a line of a newer tag is
// stepped over; the table's own reading version lets its untagged keys see
// tagged lines without stepping over them.
struct Edged {
  int32_t edge = 0;
  float width = 1.0f;
  bool relative = false;

  static const PropTable<Edged>& Props(uint32_t readTag) {
    using Row = PropRow<Edged>;
    static const std::vector<Row> rows = {
        Row::Field(1, "Width", &Edged::width),
        Row::Field(2, "Edge", &Edged::edge).Tagged(300),
        Row::Field(3, "Relative", &Edged::relative).Tagged(302).Missing(PropMissing::kZero)};
    static const PropTable<Edged> plain(rows);
    static const PropTable<Edged> tagged(rows, {.readTag = 300});
    return readTag == 0 ? plain : tagged;
  }
};

TEST(PropTable, TaggedKeysCarryTheirVersion) {
  Edged edged;
  edged.width = 2.5f;
  edged.edge = 4;
  edged.relative = true;
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    Edged::Props(0).Save(edged, writer);
  }
  const QStringList lines = StreamLines(memory);
  EXPECT_EQ(lines, QStringList({"Width=2.500000", "#300#Edge=4", "#302#Relative=1"}));

  struct Case {
    const char* what;
    uint32_t readTag;
    QStringList lines;
    float width;
    int32_t edge;
    bool relative;
  };
  const Case cases[] = {
      {"as written", 0, lines, 2.5f, 4, true},
      {"a line of a newer tag is stepped over", 0, {"Width=3", "#303#Edge=4", "#302#Relative=1"},
       3.0f, 7, true},
      {"an untagged key steps over a tagged line", 0, {"#300#Other=1", "Width=3"}, 3.0f, 7,
       false},
      {"read at the table's tag, it does not", 300, {"#300#Other=1", "Width=3"}, 1.0f, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edged read;
    read.edge = 7;
    read.relative = true;
    DynMemStream file;
    for (const QString& line : c.lines) file.WriteLine(line);
    file.Rewind();
    PersistStream reader(&file, true, false);
    Edged::Props(c.readTag).Load(read, reader);
    EXPECT_FLOAT_EQ(read.width, c.width);
    EXPECT_EQ(read.edge, c.edge);
    EXPECT_EQ(read.relative, c.relative);
  }
}

// A field whose panel record the class makes (a picker): one row gives the
// record, the value got and set, and the key saved.
struct Picked {
  QString texture = QStringLiteral("oak.jpg");

  static PropRecord Picker(const Picked* object) {
    return PropRecord(5, object ? object->texture : QStringLiteral("pine.jpg"), kUITexture,
                      QStringLiteral("Texture"), QStringLiteral("Fence"));
  }
  static const PropTable<Picked>& Props() {
    using Row = PropRow<Picked>;
    static const PropTable<Picked> table(
        {Row::Field(5, "Texture", &Picked::texture, "pine.jpg").RecordBy(Picker)});
    return table;
  }
};

TEST(PropTable, AFieldWithTheRecordItsClassMakes) {
  Picked picked;
  PropRecordList records;
  Picked::Props().AddRecords(picked, records);
  ASSERT_EQ(records.Count(), 1);
  EXPECT_EQ(records.At(0).type, kUITexture);
  EXPECT_EQ(records.At(0).value, QStringLiteral("oak.jpg"));
  EXPECT_EQ(records.At(0).extra, QStringLiteral("Fence"));
  PropRecordList defaults;
  Picked::Props().AddDefaultRecords(defaults);
  ASSERT_EQ(defaults.Count(), 1);
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("pine.jpg"));

  ASSERT_TRUE(Picked::Props().Set(picked, 5, QStringLiteral("elm.jpg")));
  QString out;
  ASSERT_TRUE(Picked::Props().Get(picked, 5, out));
  EXPECT_EQ(out, QStringLiteral("elm.jpg"));
  EXPECT_EQ(Saved(picked), QStringList{QStringLiteral("Texture=elm.jpg")});
  Picked fresh;
  Picked::Props().ApplyDefaults(fresh, defaults);
  EXPECT_EQ(fresh.texture, QStringLiteral("pine.jpg"));
}

// Values carried in a byte block beside a row's value: Get puts them in
// block 0; a Set given that block puts them back after the row's own value
// (an undo), and without it (or with a block that is not theirs) the
// class's own adjustment runs instead.
struct Sized {
  bool even = false;
  float width = 10.0f;
  float length = 20.0f;
  Point3 size{1.0f, 2.0f, 3.0f};
  int changes = 0;

  static const PropTable<Sized>& Props() {
    using Row = PropRow<Sized>;
    static const PropTable<Sized> table(
        {Row::Field(1, "Even", &Sized::even)
             .Carries({&Sized::width, &Sized::length},
                      [](Sized& s) {
                        if (s.even) s.length = s.width;
                      })
             .Changed([](Sized& s) { ++s.changes; }),
         Row::Number(
             2, [](const Sized& s) { return s.size.x; },
             [](Sized& s, float value) { s.size = Point3(value, value, value); })
             .Carries({&Sized::size}),
         Row::Field(3, "Width", &Sized::width)});
    return table;
  }
};

TEST(PropTable, ValuesCarriedInABlockForTheUndo) {
  Sized sized;
  BlobList blocks;
  QString even;
  ASSERT_TRUE(Sized::Props().Get(sized, 1, even, &blocks));
  EXPECT_EQ(even, QStringLiteral("0"));
  EXPECT_EQ(blocks.GetSize(0), 2 * sizeof(float));
  BlobList none;
  QString text;
  ASSERT_TRUE(Sized::Props().Get(sized, 3, text, &none));
  EXPECT_EQ(none.Count(), 0);  // a row that carries nothing

  Sized edited = sized;
  ASSERT_TRUE(Sized::Props().Set(edited, 1, QStringLiteral("1")));
  EXPECT_FLOAT_EQ(edited.length, 10.0f);  // the class's own adjustment
  ASSERT_TRUE(Sized::Props().Set(edited, 1, even, &blocks));
  EXPECT_FALSE(edited.even);
  EXPECT_FLOAT_EQ(edited.width, 10.0f);
  EXPECT_FLOAT_EQ(edited.length, 20.0f);  // put back
  EXPECT_EQ(edited.changes, 2);

  BlobList sizeBlock;
  ASSERT_TRUE(Sized::Props().Get(sized, 2, text, &sizeBlock));
  Sized resized = sized;
  Sized::Props().Set(resized, 2, QStringLiteral("8"));
  EXPECT_EQ(resized.size, Point3(8.0f, 8.0f, 8.0f));
  Sized::Props().Set(resized, 2, text, &sizeBlock);
  EXPECT_EQ(resized.size, Point3(1.0f, 2.0f, 3.0f));

  // Blocks that are not theirs: too short, too long, or not finite.
  const float infinite[3] = {1.0f, INFINITY, 2.0f};
  const float four[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  struct Case {
    const char* what;
    const float* values;
    uint32_t bytes;
  };
  const Case cases[] = {{"short", four, 2 * sizeof(float)},
                        {"long", four, sizeof(four)},
                        {"not finite", infinite, sizeof(infinite)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlobList other;
    other.Set(c.values, c.bytes, 0);
    Sized set = sized;
    Sized::Props().Set(set, 2, QStringLiteral("5"), &other);
    EXPECT_EQ(set.size, Point3(5.0f, 5.0f, 5.0f));
  }
}

}  // namespace
