// What every object class saves and shows, pinned in text files. For each
// class that is a scene object: an object made through the class's own
// creator (an outline object given a small outline), every property that
// the panel edits set to a value other than the one it starts with, then
//   [Saved]     the key=value lines of the object's own Save,
//   [Panel]     the records its panel shows (id, type, value, label, extra,
//               flags, picker context and parameter),
//   [Values]    the value text GetProp gives for each of those records,
//   [Reloaded]  what a fresh object that read the saved lines saves (one
//               line when it is the same),
//   [AboveLimits], [BelowLimits]  what fresh objects keep of numbers set
//               beyond their panel limits,
//   [Defaults]  the class's default records, as the add tools show them,
//   [DefaultValues] the lines the class adds to the design's default block;
// abstract classes give their defaults only. All of it once in each design
// edition. The texts live in tests/data/golden/props/<class>.txt; with
// HORTANE_UPDATE_GOLDEN=1 in the environment they are written instead of
// compared.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>
#include <vector>

#include "app/planservices.h"
#include "app/plantservices.h"
#include "app/programcreators.h"
#include "core/classes.h"
#include "core/control.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/classproplists.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopededition.h"

namespace {

// ---- The world: every class the programs register, in one control table
// with a scene, made once for the whole binary.

struct PropWorld {
  PropWorld() : table(registry) {
    RegisterAllCreators(registry, ProgramCreators());
    registry.BuildAllPropLists();
    ControlTable::SetCurrent(&table);
    InstallPlanServices();
    // Plants without a library, as in a program that found none.
    InstallPlantServices(nullptr);
    // A message an object gives is answered at once, as by a click on OK.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) {
      return platform::kIdOk;
    });
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;
};

PropWorld& World() {
  static PropWorld* world = new PropWorld();
  return *world;
}

// ---- Values other than the current one, by record type.

QString OtherFloat(const PropRecord& record) {
  const bool integral = !record.value.contains(u'.');
  const float current = ParsePropFloat(record.value);
  const PropFloatOptions options = record.ParseFloatOptions();
  std::vector<float> candidates;
  if (options.maximum > options.minimum) {
    for (float share : {0.375f, 0.625f, 0.125f}) {
      candidates.push_back(options.minimum + (options.maximum - options.minimum) * share);
    }
  }
  candidates.push_back(current + 3.25f);
  candidates.push_back(current - 3.25f);
  for (float candidate : candidates) {
    if (integral) {
      const int32_t whole = static_cast<int32_t>(candidate);
      if (whole != static_cast<int32_t>(current)) return PropIntText(whole);
    } else if (candidate != current) {
      return PropFloatText(candidate);
    }
  }
  return QString();
}

// The first text, or the second when the record holds the first already.
QString Either(const PropRecord& record, const char* first, const char* second) {
  return record.value == QLatin1String(first) ? QString::fromLatin1(second)
                                              : QString::fromLatin1(first);
}

QString OtherIndex(const PropRecord& record, int count) {
  if (count < 2) return QString();
  const int current = ParsePropInt(record.value);
  return PropIntText((std::max(current, 0) + 1) % count);
}

// The text to set for the record, or the empty text for a record that is
// not a settable value (titles, groups, buttons, pickers of files...).
QString OtherValue(const PropRecord& record) {
  switch (record.type) {
    case kUIFloat:
      return OtherFloat(record);
    case kUICheckbox:
      return ParsePropInt(record.value) > 0 ? QStringLiteral("0") : QStringLiteral("1");
    case kUIListBox:
    case kUICurveType:
      return OtherIndex(record, static_cast<int>(record.ParseListItems().items.size()));
    case kUIListBoxString: {
      const QStringList items = record.ParseListItems().items;
      if (items.size() < 2) return QString();
      const qsizetype at = items.indexOf(record.value);
      return items[(std::max<qsizetype>(at, 0) + 1) % items.size()];
    }
    case kUIColor: {
      const uint32_t current = static_cast<uint32_t>(ParsePropInt64(record.value));
      return PropColorText(current == 0x00406080u ? 0x00A05020u : 0x00406080u);
    }
    case kUIString:
    case kUIText:
      return Either(record, "Golden text", "Golden text 2");
    case kUITriCheck:
      return PropIntText((ParsePropInt(record.value) ^ 5) & 7);
    // Stored paths of the data folder's form; no such files are there.
    case kUITexture:
      return Either(record, "data\\golden\\golden.jpg", "data\\golden\\golden2.jpg");
    case kUIModel:
      return Either(record, "data\\golden\\golden.qvm", "data\\golden\\golden2.qvm");
    case kUISymbol:
      return Either(record, "data\\golden\\golden.sym", "data\\golden\\golden2.sym");
    case kUIFontListBox:
      return Either(record, "Golden Serif", "Golden Sans");
    case kUILineStyle:
      // Type, width, corner, colour.
      return Either(record, "3,2.5000,2,4282400832", "2,1.2500,0,4286611584");
    default:
      return QString();
  }
}

// An object drawn as an outline gets a small closed one, as an edit of its
// shape gives it: 10 by 8 feet, one point of each straight corner.
void GiveOutline(Object& object) {
  if (!object.GetShape()) return;
  Shape square;
  square.SetFromPoints(Matrix4(),
                       {Point3(0.0f, 0.0f, 0.0f), Point3(120.0f, 0.0f, 0.0f),
                        Point3(120.0f, 0.0f, 96.0f), Point3(0.0f, 0.0f, 96.0f)},
                       {0, 0, 0, 0}, true);
  object.SetShape(square, 0.0f, false, false);
}

// Sets every settable record of the object's panel to another value. A
// value may bring rows of its own (a check box that shows more): the panel
// is asked again until no new row comes, each row set once.
void SetEveryProperty(Object& object) {
  std::set<int32_t> done;
  for (int pass = 0; pass < 4; ++pass) {
    PropRecordList list;
    object.GetProps(list);
    bool any = false;
    for (const PropRecord& record : list.Records()) {
      if (done.count(record.id)) continue;
      const QString text = OtherValue(record);
      if (text.isNull()) continue;
      done.insert(record.id);
      object.SetProp(record.id, text);
      any = true;
    }
    if (!any) break;
  }
}

// Sets every number record that has limits to a value beyond them (above
// the maximum, or below the minimum, by half the range) and lists what the
// object keeps: the clamps, which the panel's limits must agree with.
QStringList ProbeLimits(Object& object, bool above) {
  QStringList out;
  PropRecordList list;
  object.GetProps(list);
  for (const PropRecord& record : list.Records()) {
    if (record.type != kUIFloat) continue;
    const PropFloatOptions options = record.ParseFloatOptions();
    if (!(options.maximum > options.minimum)) continue;
    const float range = options.maximum - options.minimum;
    const float beyond = above ? options.maximum + range * 0.5f : options.minimum - range * 0.5f;
    const bool integral = !record.value.contains(u'.');
    object.SetProp(record.id, integral ? PropIntText(static_cast<int32_t>(beyond))
                                       : PropFloatText(beyond));
    QString kept;
    object.GetProp(record.id, kept);
    out << QStringLiteral("%1=%2").arg(record.id).arg(kept);
  }
  return out;
}

// ---- The dump.

QString RecordLine(const PropRecord& record) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
      .arg(record.id)
      .arg(record.type)
      .arg(record.value, record.label, record.extra, record.flags)
      .arg(static_cast<qlonglong>(record.context))
      .arg(record.param);
}

// References name controls by their place in this run's table: the keys
// stay, their values do not.
QStringList WithRefsMasked(QStringList lines) {
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("Index=")) || line.startsWith(QLatin1String("Magic=")))
      line = line.section(u'=', 0, 0) + QStringLiteral("=#");
  }
  return lines;
}

// The lines the class's creator adds to the design's default block: the
// block's store holds that class's lists alone while they are written.
QStringList DefaultValueLines(ControlCreator& creator) {
  ClearDefaultProps();
  creator.BuildPropList();
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    SaveDefaultProps(writer);
  }
  QStringList lines = StreamLines(memory);
  // The store as the program keeps it again.
  ClearDefaultProps();
  World().registry.BuildAllPropLists();
  // The block's own head (entry count, version) belongs to the block.
  lines.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("[DefaultProps]=")) ||
           line.startsWith(QLatin1String("Version="));
  });
  return lines;
}

// What the object saves and shows once every property is set.
QStringList DumpObject(Object& object) {
  QStringList out;
  out << QStringLiteral("[Saved]");
  out << WithRefsMasked(SavedLines(object));

  PropRecordList panel;
  object.GetProps(panel);
  out << QStringLiteral("[Panel]");
  for (const PropRecord& record : panel.Records()) out << RecordLine(record);

  out << QStringLiteral("[Values]");
  for (const PropRecord& record : panel.Records()) {
    QString value;
    object.GetProp(record.id, value);
    out << QStringLiteral("%1=%2").arg(record.id).arg(value);
  }
  return out;
}

// The class's default records and the lines they add to the design.
QStringList DumpDefaults(int classId, ControlCreator& creator) {
  QStringList out;
  out << QStringLiteral("[Defaults]");
  if (const PropRecordList* defaults = ClassDefaultRecords(classId)) {
    for (const PropRecord& record : defaults->Records()) out << RecordLine(record);
  }
  out << QStringLiteral("[DefaultValues]");
  out << DefaultValueLines(creator);
  return out;
}

// ---- The golden texts.

QString GoldenPropsFolder() {
  const QByteArray data = qgetenv("HORTANE_TEST_DATA");
  const QString root = !data.isEmpty()
                           ? QString::fromLocal8Bit(data)
                           : QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                                 QStringLiteral("/../data");
  return QDir::cleanPath(root + QStringLiteral("/golden/props")) + u'/';
}

bool UpdateRequested() { return qEnvironmentVariableIntValue("HORTANE_UPDATE_GOLDEN") == 1; }

// One line of the text per dumped line: values that hold line breaks (plant
// names, texts) keep them as a backslash and "n", and a backslash doubles.
QStringList Escaped(const QStringList& lines) {
  QStringList out;
  out.reserve(lines.size());
  for (QString line : lines) {
    line.replace(u'\\', QStringLiteral("\\\\"));
    line.replace(u'\r', QStringLiteral("\\r"));
    line.replace(u'\n', QStringLiteral("\\n"));
    out << line;
  }
  return out;
}

::testing::AssertionResult MatchesGoldenText(const QStringList& dumped, const QString& name) {
  const QStringList lines = Escaped(dumped);
  const QString path = GoldenPropsFolder() + name + QStringLiteral(".txt");
  const QString text = lines.join(u'\n') + u'\n';
  if (UpdateRequested()) {
    QDir().mkpath(GoldenPropsFolder());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) < 0) {
      return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    }
    return ::testing::AssertionSuccess();
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ::testing::AssertionFailure()
           << name.toStdString() << ": no golden text " << path.toStdString()
           << " (run with HORTANE_UPDATE_GOLDEN=1 to write it)";
  }
  QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
  if (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();
  const qsizetype common = std::min(expected.size(), lines.size());
  for (qsizetype i = 0; i <= common; ++i) {
    const QString want = i < expected.size() ? expected[i] : QStringLiteral("<end>");
    const QString got = i < lines.size() ? lines[i] : QStringLiteral("<end>");
    if (want != got) {
      return ::testing::AssertionFailure()
             << name.toStdString() << ": line " << (i + 1) << " of " << path.toStdString()
             << " differs\n  expected: " << want.toStdString()
             << "\n  actual:   " << got.toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

// ---- The cases: every class of the table that is a scene object, the
// abstract ones for their default records.

std::vector<int> ObjectClassIds() {
  std::vector<int> ids;
  for (const ClassInfo& info : ClassTable()) {
    if (IsClassDerivedFrom(info.id, kClassObject)) ids.push_back(info.id);
  }
  return ids;
}

// A new object of the class as its creator makes it, an outline object
// given its small outline unless it is to read one; null (and a failure)
// when the creator makes no scene object.
Object* NewObject(PropWorld& world, const ClassInfo& info, bool outline = true) {
  Control* control = world.table.CreateControl(info.id);
  if (!control || !control->IsObject()) {
    ADD_FAILURE() << info.name << ": the creator made no scene object";
    if (control) world.table.DestroyControl(control);
    return nullptr;
  }
  auto* object = static_cast<Object*>(control);
  if (outline) GiveOutline(*object);
  return object;
}

void Discard(PropWorld& world, Object* object) {
  world.table.DestroyControl(object);
  world.table.ProcessControlDeletions();
}

// What objects of the class save, show, read back and clamp.
QStringList DumpObjects(PropWorld& world, const ClassInfo& info) {
  QStringList dump;
  Object* object = NewObject(world, info);
  if (!object) return dump;
  SetEveryProperty(*object);
  dump << DumpObject(*object);
  // A fresh object reads the saved lines back, as a design is opened, and
  // saves again: where that differs, the whole second save is kept.
  const QStringList saved = SavedLines(*object);
  Discard(world, object);
  if (Object* fresh = NewObject(world, info, false)) {
    LoadLines(*fresh, saved);
    const QStringList again = WithRefsMasked(SavedLines(*fresh));
    if (again == WithRefsMasked(saved)) {
      dump << QStringLiteral("[Reloaded] saves the same");
    } else {
      dump << QStringLiteral("[Reloaded]") << again;
    }
    Discard(world, fresh);
  }
  for (bool above : {true, false}) {
    Object* probe = NewObject(world, info);
    if (!probe) break;
    dump << (above ? QStringLiteral("[AboveLimits]") : QStringLiteral("[BelowLimits]"));
    dump << ProbeLimits(*probe, above);
    Discard(world, probe);
  }
  return dump;
}

// The class's whole dump in the edition that is current: its objects (for a
// class that makes them) and its defaults.
QStringList DumpClass(PropWorld& world, const ClassInfo& info, ControlCreator& creator) {
  QStringList dump;
  if (info.createsObjects) dump << DumpObjects(world, info);
  dump << DumpDefaults(info.id, creator);
  return dump;
}

class ClassPropsGolden : public ::testing::TestWithParam<int> {};

// Both design editions: the photo edition numbers and shows some records
// its own way; where it changes nothing, the text says so in one line.
TEST_P(ClassPropsGolden, MatchesItsGoldenText) {
  PropWorld& world = World();
  const ClassInfo* info = FindClassInfo(GetParam());
  ASSERT_NE(info, nullptr);
  ControlCreator* creator = world.registry.FindById(info->id);
  ASSERT_NE(creator, nullptr) << info->name;
  if (IsStandInCreator(creator)) GTEST_SKIP() << info->name << " is not part of this build";

  const QStringList pro = DumpClass(world, *info, *creator);
  QStringList photo;
  {
    ScopedEdition edition(Edition::Photo);
    photo = DumpClass(world, *info, *creator);
  }
  QStringList dump;
  dump << QStringLiteral("## Pro edition") << pro;
  if (photo == pro) {
    dump << QStringLiteral("## Photo edition: as the Pro edition");
  } else {
    dump << QStringLiteral("## Photo edition") << photo;
  }
  EXPECT_TRUE(MatchesGoldenText(dump, ClassNameOf(info->id)));
}

INSTANTIATE_TEST_SUITE_P(EveryObjectClass, ClassPropsGolden, ::testing::ValuesIn(ObjectClassIds()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return ClassNameOf(info.param).toStdString();
                         });

}  // namespace
