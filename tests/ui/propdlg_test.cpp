// The property panel over real objects in a real control table: merging
// the values of a selection, the edit protocol with its one undo step per
// edit (also per drag), the list form, the groups it opens and closes, the
// focus order, the factory's rows and its refusal of unknown types, the
// frame it paints, and the panel over several classes.
#include "ui/propdlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/uibuttons.h"
#include "ui/uicornertype.h"
#include "ui/uifloat.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "ui/uimetrics.h"
#include "ui/uipickers.h"
#include "ui/uitext.h"

namespace {

// The probe takes the id of an existing class; in this test's own registry that id leads to
// ProbeObj.
constexpr int kProbeClass = kClassBoxObj;

// Property ids of the probe.
enum : int {
  // The ids run in the order in which GetProps adds the records, so the place of a record, and of
  // its control, is the id less 10: kName, 15, is control 5. Tests that index GetControls() rely
  // on this.
  kTitle = 10,
  kSizeGroup = 11,
  kWidth = 12,
  kVisible = 13,
  kMoreGroup = 14,
  kName = 15,
  kNames = 16,
};

// An object that publishes a fixed list of records and keeps its values by
// id; it notes its interactive updates and every value written to it.
class ProbeObj : public AnyObj {
 public:
  // Gives each property a starting text, so that probes which differ in one property agree in the
  // rest when a panel merges them.
  ProbeObj(int id, uint32_t serial, int classId) : AnyObj(id, serial, classId) {
    values = {{kTitle, QStringLiteral("Probe")},       {kSizeGroup, QStringLiteral("Size")},
              {kWidth, QStringLiteral("5")},           {kVisible, QStringLiteral("1")},
              {kMoreGroup, QStringLiteral("More")},    {kName, QStringLiteral("a")},
              {kNames, QStringLiteral("Oak\nQuercus")}};
  }

  // Builds the list anew from the current values, so a panel that asks again after an edit or an
  // undo sees the new texts. Probes can be combined in one panel only if their lists agree in
  // length and types.
  void GetProps(PropRecordList& list) override {
    list.Add(PropRecord(kTitle, values[kTitle], kUITitle, QString(), QString()));
    list.Add(PropRecord(kSizeGroup, values[kSizeGroup], kUIGroup, QStringLiteral("1"), QString()));
    PropRecord width = PropRecord::InitFloat(kWidth, 0, 0.0f, 2, 0.0f, 100.0f,
                                             QStringLiteral("Width"), 0.0f, 100.0f, 1, 0);
    // InitFloat sets the value from the number it is given, 0; the stored text replaces it, so the
    // record shows the same text that GetProp returns.
    width.value = values[kWidth];
    list.Add(width);
    list.Add(
        PropRecord(kVisible, values[kVisible], kUICheckbox, QStringLiteral("Visible"), QString()));
    list.Add(PropRecord(kMoreGroup, values[kMoreGroup], kUIGroup, QStringLiteral("1"), QString()));
    // The type is a variable so that one probe can be made to disagree with the others in this
    // record.
    list.Add(PropRecord(kName, values[kName], nameType, QStringLiteral("Name"), QString()));
    list.Add(PropRecord(kNames, values[kNames], kUIPlantNames, QString(), QString()));
    // An eighth record on request, which makes this probe's list longer than that of its
    // neighbours.
    if (extraRecord) list.Add(PropRecord(99, QString(), kUIDivider, QString(), QString()));
  }
  // Looks the id up without adding it, as the method is const; an unknown id gives an empty text.
  void GetProp(int propertyId, QString& out, BlobList* = nullptr) const override {
    auto it = values.find(propertyId);
    out = it == values.end() ? QString() : it->second;
  }
  // Takes the text as it is, without checks, and notes it. An empty writes list is how tests show
  // that a panel left its objects alone.
  void SetProp(int propertyId, const QString& text, const BlobList* = nullptr) override {
    values[propertyId] = text;
    writes.push_back(text);
  }
  // Counts and passes the call on, so IsUpdating() keeps telling the truth; EndUpdate does the
  // same for the other end.
  void BeginUpdate(int flags) override {
    ++begins;
    AnyObj::BeginUpdate(flags);
  }
  int EndUpdate() override {
    ++ends;
    return AnyObj::EndUpdate();
  }

  std::map<int, QString> values;
  // The texts in the order written, without their ids; values filled in directly by a test are not
  // noted here.
  std::vector<QString> writes;
  int begins = 0;
  int ends = 0;
  int nameType = kUIString;
  bool extraRecord = false;
};

class PropDlgTest : public ::testing::Test {
 protected:
  // The creators must be registered before the table can make the scene or a probe. The current
  // table and the command history are global, so the former ones are kept for the destructor.
  PropDlgTest() : table(registry), probeCreator(kProbeClass) {
    registry.Register(GetCreatorScene());
    registry.Register(&probeCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
  }
  // The order matters. The panel goes first, as it points at objects and may hold an unfinished
  // edit; then the commands, which may refer to those objects too; only then are the objects
  // destroyed.
  ~PropDlgTest() override {
    panel.reset();
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Probes whose property `id` holds the given values.
  std::vector<ProbeObj*> Probes(int id, const std::vector<QString>& values) {
    std::vector<ProbeObj*> probes;
    for (const QString& value : values) {
      auto* probe = static_cast<ProbeObj*>(table.CreateControl(kProbeClass));
      // Written straight into the map and not through SetProp, so writes stays empty until a panel
      // really writes.
      probe->values[id] = value;
      probes.push_back(probe);
    }
    return probes;
  }
  // A vector of ProbeObj pointers does not convert to a vector of Object pointers, so the pointers
  // are copied one by one.
  static std::vector<Object*> Selection(const std::vector<ProbeObj*>& probes) {
    return std::vector<Object*>(probes.begin(), probes.end());
  }
  // The new panel is built before reset() deletes the former one. A test that calls this in a loop
  // gets a fresh panel each time, while the earlier probes stay in the table until the end.
  PropDlg& PanelFor(const std::vector<ProbeObj*>& probes) {
    panel.reset(PropDlg::PropDlgForSelection(Selection(probes)));
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  QString Shown(int id) const {
    return panel->GetRecordList()->GetString(id, QStringLiteral("<none>"));
  }
  static std::vector<QString> Values(const std::vector<ProbeObj*>& probes, int id) {
    std::vector<QString> out;
    for (const ProbeObj* probe : probes) out.push_back(probe->values.at(id));
    return out;
  }

  FakeApp app;
  // Declared before the table, which is constructed from it; members are built in the order of
  // declaration.
  CreatorRegistry registry;
  ControlTable table;
  ClassIdCreator<ProbeObj> probeCreator;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  std::unique_ptr<PropDlg> panel;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

// ---- Merging the selection.

TEST_F(PropDlgTest, MergeShowsAgreeingValuesOnceAndDifferingOnesEmpty) {
  struct Case {
    const char* name;
    int id;
    std::vector<QString> values;
    QString shown;
  };
  const QString noSel = QStringLiteral("(NOSEL)");
  // "(NOSEL)" in any case stands for "no opinion": it is passed over, and the other objects
  // decide. The rest must agree, ignoring case, and the first spelling is shown. Plant names are
  // compared line by line, so Oak/Quercus with OAK/Acer keeps "Oak" and blanks the second line,
  // giving "Oak\n"; a different number of lines blanks the whole text.
  const std::vector<Case> cases = {
      {"one object", kName, {QStringLiteral("x")}, QStringLiteral("x")},
      {"agree", kName, {QStringLiteral("5"), QStringLiteral("5")}, QStringLiteral("5")},
      {"differ", kName, {QStringLiteral("5"), QStringLiteral("6")}, QString()},
      {"case only, first shown",
       kName,
       {QStringLiteral("Oak"), QStringLiteral("OAK")},
       QStringLiteral("Oak")},
      {"nosel first", kName, {noSel, QStringLiteral("5")}, QStringLiteral("5")},
      {"nosel last", kName, {QStringLiteral("5"), noSel}, QStringLiteral("5")},
      {"nosel any case",
       kName,
       {QStringLiteral("(nosel)"), QStringLiteral("5")},
       QStringLiteral("5")},
      {"all nosel", kName, {noSel, QStringLiteral("(NoSel)")}, QString()},
      {"single nosel", kName, {noSel}, QString()},
      {"nosel then differing", kName, {noSel, QStringLiteral("5"), QStringLiteral("6")}, QString()},
      {"plant names line by line",
       kNames,
       {QStringLiteral("Oak\nQuercus"), QStringLiteral("OAK\nAcer")},
       QStringLiteral("Oak\n")},
      {"plant names of other lengths",
       kNames,
       {QStringLiteral("Oak"), QStringLiteral("Oak\nAcer")},
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ProbeObj*> probes = Probes(c.id, c.values);
    PanelFor(probes);
    EXPECT_EQ(Shown(c.id), c.shown);
    // The merge changes what is shown, not how much: there is one control per record even where
    // the values differ.
    EXPECT_EQ(panel->GetControls().size(), 7u);
    EXPECT_TRUE(app.fatalErrors.isEmpty());
    // Building a panel fills its controls, and none of that may be taken for an edit and written
    // back to the objects.
    for (ProbeObj* probe : probes) EXPECT_TRUE(probe->writes.empty());
  }
}

TEST_F(PropDlgTest, MismatchedSelectionsTakeTheFatalPathAndTheBuildGoesOn) {
  struct Case {
    const char* name;
    bool extraRecord;
    int nameType;
    QString message;
  };
  // In the first case the list of the second object has eight records against seven; in the second
  // the lengths agree, but the type of the name record differs.
  const std::vector<Case> cases = {
      {"length", true, kUIString,
       QStringLiteral("Class Object: GetProps() returned 8, expected 7")},
      {"types", false, kUIText, QStringLiteral("Class Object: Inconsistent property types")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.fatalErrors.clear();
    std::vector<ProbeObj*> probes = Probes(kName, {QStringLiteral("a"), QStringLiteral("b")});
    // Only the second object is altered, so the first one's list is the measure and supplies the
    // "expected 7" in the message.
    probes[1]->extraRecord = c.extraRecord;
    probes[1]->nameType = c.nameType;
    PanelFor(probes);
    ASSERT_FALSE(app.fatalErrors.isEmpty());
    EXPECT_EQ(app.fatalErrors.front(), c.message);
    // The first object's list stands; one control per record.
    EXPECT_EQ(panel->GetControls().size(), static_cast<size_t>(panel->GetRecordList()->Count()));
    EXPECT_EQ(panel->GetRecordList()->Count(), 7);
  }
}

// ---- The edit protocol.

TEST_F(PropDlgTest, FinalEditIsOneUndoStepOverTheWholeSelection) {
  const std::vector<ProbeObj*> probes = Probes(kName, {QStringLiteral("5"), QStringLiteral("6")});
  PanelFor(probes);
  EXPECT_EQ(Shown(kName), QString());
  scene->ClearModified();

  // The last argument marks the report as final: the text goes to both objects and the edit is
  // closed as one command, however many objects are selected.
  panel->OnControl(kName, QStringLiteral("7"), true);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(Values(probes, kName), (std::vector<QString>{"7", "7"}));
  EXPECT_EQ(Shown(kName), QStringLiteral("7"));
  EXPECT_FALSE(panel->IsBusy());
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Property Change"));

  ASSERT_TRUE(history.Undo());
  // Each object gets back its own earlier value, not a common one, so the command must have kept 5
  // and 6 apart although the panel showed them as an empty field.
  EXPECT_EQ(Values(probes, kName), (std::vector<QString>{"5", "6"}));
  // After the undo the scene refills the panel from the objects.
  panel->SetProps(Selection(probes));
  EXPECT_EQ(Shown(kName), QString());
  // An edit that arrives final at once has no drag to bracket, so the objects never enter an
  // interactive update.
  for (ProbeObj* probe : probes) EXPECT_EQ(probe->begins, 0);
}

TEST_F(PropDlgTest, DragIsAppliedLiveAndBecomesOneStepThatUndoesToBeforeTheDrag) {
  const std::vector<ProbeObj*> probes = Probes(kWidth, {QStringLiteral("5"), QStringLiteral("6")});
  PanelFor(probes);
  scene->ClearModified();

  // Each report that is not final reaches the objects at once and marks the scene as modified,
  // while the command is held back; the history stays empty until the final report.
  for (const char* step : {"10", "20", "30"}) {
    panel->OnControl(kWidth, QString::fromUtf8(step), false);
    EXPECT_EQ(Values(probes, kWidth), (std::vector<QString>(2, QString::fromUtf8(step))));
    EXPECT_TRUE(panel->IsBusy());
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(history.Count(), 0);
  }
  for (ProbeObj* probe : probes) {
    // Three steps but a single BeginUpdate: the update is opened by the first report and stays
    // open for the whole drag.
    EXPECT_EQ(probe->begins, 1);
    EXPECT_TRUE(probe->IsUpdating());
  }

  // The final report writes 40, ends the update on both objects and puts the one pending command
  // into the history.
  panel->OnControl(kWidth, QStringLiteral("40"), true);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_FALSE(panel->IsBusy());
  EXPECT_EQ(Values(probes, kWidth), (std::vector<QString>{"40", "40"}));
  for (ProbeObj* probe : probes) {
    EXPECT_EQ(probe->ends, 1);
    EXPECT_FALSE(probe->IsUpdating());
  }

  ASSERT_TRUE(history.Undo());
  // Back to 5 and 6 from before the drag, not to 30 from its last live step. Redo goes straight to
  // 40 in the same way.
  EXPECT_EQ(Values(probes, kWidth), (std::vector<QString>{"5", "6"}));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Values(probes, kWidth), (std::vector<QString>{"40", "40"}));
}

TEST_F(PropDlgTest, ReportsThatChangeNothingMakeNoCommand) {
  const std::vector<ProbeObj*> probes = Probes(kName, {QStringLiteral("5"), QStringLiteral("5")});
  PanelFor(probes);
  struct Case {
    const char* name;
    int id;
    QString text;
  };
  const std::vector<Case> cases = {
      {"same text", kName, QStringLiteral("5")},
      {"unknown id", 4711, QStringLiteral("9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tried as a final and as a live report: neither may make a command, nor leave the panel
    // waiting for an end that would never come.
    for (bool final : {true, false}) {
      panel->OnControl(c.id, c.text, final);
      EXPECT_EQ(history.Count(), 0);
      EXPECT_FALSE(panel->IsBusy());
    }
  }
  for (ProbeObj* probe : probes) EXPECT_TRUE(probe->writes.empty());
  // A value written by the panel is not reported back either.
  panel->GetControls()[5]->SetValueText(QStringLiteral("other"), true, false);
  EXPECT_EQ(history.Count(), 0);
  // SetValueText changed only the control; as nothing was reported, the panel's record still holds
  // the former text.
  EXPECT_EQ(Shown(kName), QStringLiteral("5"));
}

// The final report repeats the text that the live one already put into the record. With no edit
// pending it would be dropped as no change; here it has to be let through, or the objects would
// stay in their update and the drag would never become a step.
TEST_F(PropDlgTest, DragThatReturnsToItsStartStillEndsAsOneStep) {
  const std::vector<ProbeObj*> probes = Probes(kWidth, {QStringLiteral("5")});
  PanelFor(probes);
  panel->OnControl(kWidth, QStringLiteral("8"), false);
  // Back to the value shown before the drag: the pending edit still closes.
  panel->OnControl(kWidth, QStringLiteral("8"), true);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_FALSE(panel->IsBusy());
  EXPECT_EQ(probes[0]->ends, 1);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(probes[0]->values[kWidth], QStringLiteral("5"));
}

TEST_F(PropDlgTest, FinalReportOfAnotherPropertyDuringADragIsFatalAndHarmless) {
  const std::vector<ProbeObj*> probes = Probes(kWidth, {QStringLiteral("5")});
  PanelFor(probes);
  panel->OnControl(kWidth, QStringLiteral("9"), false);
  // Width is still being dragged when a final report for the name comes in. The panel must close
  // the pending edit first, or the two properties would end up in one command.
  panel->OnControl(kName, QStringLiteral("new"), true);
  ASSERT_EQ(app.fatalErrors.size(), 1);
  EXPECT_EQ(app.fatalErrors.front(),
            QStringLiteral("A control forget to call PropDlg::OnControl() with final set to 1"));
  // The text went to its own property, the drag kept its value, and both
  // are steps of their own.
  EXPECT_EQ(probes[0]->values[kName], QStringLiteral("new"));
  EXPECT_EQ(probes[0]->values[kWidth], QStringLiteral("9"));
  // One step for the drag and one for the name; undoing both brings back 5 and "a".
  EXPECT_EQ(history.Count(), 2);
  EXPECT_FALSE(probes[0]->IsUpdating());
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(probes[0]->values[kWidth], QStringLiteral("5"));
  EXPECT_EQ(probes[0]->values[kName], QStringLiteral("a"));
}

// Deleting the panel in mid-drag loses the undo step, but not the value already written: 9 stays
// in the object, and its update is ended all the same.
TEST_F(PropDlgTest, PanelDestroyedDuringADragDropsItsPendingCommand) {
  const std::vector<ProbeObj*> probes = Probes(kWidth, {QStringLiteral("5")});
  PanelFor(probes);
  panel->OnControl(kWidth, QStringLiteral("9"), false);
  EXPECT_EQ(probes[0]->begins, 1);
  panel.reset();
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(probes[0]->values[kWidth], QStringLiteral("9"));
  // The object does not stay in its interactive update.
  EXPECT_EQ(probes[0]->ends, 1);
}

TEST_F(PropDlgTest, ObjectsDeletedWhileThePanelStaysAreLeftAlone) {
  // A panel kept while a tool works on something else is refreshed, not
  // given a new selection, and may outlive objects it shows.
  const std::vector<ProbeObj*> probes = Probes(kWidth, {QStringLiteral("5"), QStringLiteral("6")});
  PanelFor(probes);
  EXPECT_EQ(Shown(kWidth), QString());
  // The panel still holds this object in its selection; RefreshValues has to drop it before any
  // value is read.
  table.DestroyControl(probes[1]);
  panel->RefreshValues();
  EXPECT_EQ(panel->GetSelection().size(), 1u);
  // The field was empty because 5 and 6 differed; with one object left there is nothing to
  // disagree, so its own value shows.
  EXPECT_EQ(Shown(kWidth), QStringLiteral("5"));
  // Editing goes on with the remaining object and still makes a proper undo step.
  panel->OnControl(kWidth, QStringLiteral("7"), true);
  EXPECT_EQ(probes[0]->values[kWidth], QStringLiteral("7"));
  EXPECT_EQ(history.Count(), 1);
}

TEST_F(PropDlgTest, ListFormEditsOnlyTheRecord) {
  PropRecordList list;
  auto* probe = static_cast<ProbeObj*>(table.CreateControl(kProbeClass));
  // The list is a copy of the probe's records, so the panel built on it has no tie to the probe;
  // the checks on writes and begins below confirm this.
  probe->GetProps(list);
  panel = std::make_unique<PropDlg>(&list, kProbeClass);
  ASSERT_TRUE(panel->Create(nullptr));
  EXPECT_TRUE(panel->IsListForm());
  EXPECT_EQ(panel->GetControls().size(), 7u);

  // In the list form the record takes live and final texts alike at once. There is no command to
  // hold open, so the panel is not busy between the two.
  for (bool final : {false, true}) {
    panel->OnControl(kName, final ? QStringLiteral("last") : QStringLiteral("mid"), final);
    EXPECT_FALSE(panel->IsBusy());
  }
  EXPECT_EQ(list.GetString(kName, QString()), QStringLiteral("last"));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(probe->writes.empty());
  EXPECT_EQ(probe->begins, 0);

  // SetValue: record and control together, nothing reported.
  panel->SetValue(kName, QStringLiteral("set"));
  EXPECT_EQ(list.GetString(kName, QString()), QStringLiteral("set"));
  EXPECT_EQ(history.Count(), 0);
  // The panel did not take the caller's list.
  panel.reset();
  // The panel was given only a pointer; the list still belongs to the caller and must survive the
  // panel complete.
  EXPECT_EQ(list.Count(), 7);
}

TEST_F(PropDlgTest, NewSelectionOfTheSameClassKeepsTheControls) {
  const std::vector<ProbeObj*> first = Probes(kName, {QStringLiteral("one")});
  PanelFor(first);
  // A copy of the pointers, to show that the very same controls are kept and not merely equal ones
  // built anew.
  const std::vector<UIControl*> controls = panel->GetControls();
  const std::vector<ProbeObj*> second =
      Probes(kName, {QStringLiteral("two"), QStringLiteral("two")});
  // With the same class the controls fit the new objects as they are, so only the values and the
  // selection change.
  panel->SetProps(Selection(second));
  EXPECT_EQ(panel->GetControls(), controls);
  EXPECT_EQ(Shown(kName), QStringLiteral("two"));
  EXPECT_EQ(panel->GetSelection(), Selection(second));
  // The edit now goes to the new selection only.
  panel->OnControl(kName, QStringLiteral("three"), true);
  EXPECT_EQ(Values(second, kName), (std::vector<QString>{"three", "three"}));
  EXPECT_EQ(first[0]->values[kName], QStringLiteral("one"));
}

TEST_F(PropDlgTest, RefreshRebuildsWithoutDoublingTheFocusOrder) {
  PanelFor(Probes(kName, {QStringLiteral("x")}));
  // The one entry is the number box of the width row. A rebuild registers it again, so the former
  // entry must be gone by then or it would stand twice, once for a deleted control.
  ASSERT_EQ(panel->GetFocusList().size(), 1u);
  // A QPointer turns null when its widget is deleted, which proves that Refresh replaced the group
  // at once, unlike SetProps with the same class.
  const QPointer<QWidget> oldGroup = panel->GetControls()[1]->GetWnd();
  panel->Refresh();
  EXPECT_TRUE(oldGroup.isNull());
  EXPECT_EQ(panel->GetFocusList().size(), 1u);
  EXPECT_EQ(panel->GetControls().size(), 7u);
  EXPECT_EQ(Shown(kName), QStringLiteral("x"));
}

// ---- Building: groups, the factory and its rows.

// A record list: title, then per group (its Label given) two static rows.
PropRecordList GroupedList(const std::vector<QString>& groupLabels, int rowsPerGroup = 2) {
  PropRecordList list;
  list.Add(PropRecord(1000, QStringLiteral("Title"), kUITitle, QString(), QString()));
  // Ids run on through groups and rows: with two rows each, the first group is 1001 with rows 1002
  // and 1003, and the second is 1004. For a group the Label is its state: "1" open, "0" closed,
  // empty for one that cannot be folded.
  int id = 1001;
  for (const QString& label : groupLabels) {
    list.Add(PropRecord(id, QStringLiteral("Group %1").arg(id), kUIGroup, label, QString()));
    ++id;
    for (int row = 0; row < rowsPerGroup; ++row) {
      list.Add(PropRecord(id++, QStringLiteral("value"), kUIStatic, QStringLiteral("Label"),
                          QStringLiteral("0")));
    }
  }
  return list;
}

std::vector<UIGroup*> Groups(const PropDlg& panel) {
  std::vector<UIGroup*> groups;
  for (UIControl* control : panel.GetControls()) {
    // IsGroup() is asked before the cast, as only group controls are UIGroup.
    if (control->IsGroup()) groups.push_back(static_cast<UIGroup*>(control));
  }
  return groups;
}

std::vector<bool> OpenStates(const PropDlg& panel) {
  std::vector<bool> states;
  for (const UIGroup* group : Groups(panel)) states.push_back(group->IsOpen());
  return states;
}

// A fixed group is open but does not count as an open one. With the labels "" and "0" the build
// therefore still opens the second group, so that one with content to fold is showing, and
// remembers it.
TEST_F(PropDlgTest, BuildOpensTheFirstFoldableGroupWhenAllAreClosed) {
  struct Case {
    const char* name;
    std::vector<QString> labels;
    std::vector<bool> open;
    int remembered;  // index among the groups
  };
  // The group opened by the build is remembered; otherwise the layout
  // remembers the first open group it meets.
  const std::vector<Case> cases = {
      {"all closed", {"0", "0", "0"}, {true, false, false}, 0},
      {"one open already", {"0", "1", "0"}, {false, true, false}, 1},
      {"fixed group first", {"", "0"}, {true, true}, 1},
      {"no foldable group", {"", ""}, {true, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecordList list = GroupedList(c.labels);
    PropDlg built(&list, 0);
    ASSERT_TRUE(built.Create(nullptr));
    EXPECT_EQ(OpenStates(built), c.open);
    EXPECT_EQ(built.GetRememberedGroup(), Groups(built)[static_cast<size_t>(c.remembered)]);
  }
}

// When the groups do not fit, the layout closes all of them except the remembered one; if none is
// remembered, the first it meets is kept.
TEST_F(PropDlgTest, GroupsTallerThanThePanelCloseAllButTheRememberedOne) {
  PropRecordList list = GroupedList({"1", "1", "1"}, 6);
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  // Everything fits in the panel's first size.
  EXPECT_EQ(OpenStates(*panel), (std::vector<bool>{true, true, true}));
  const std::vector<UIGroup*> groups = Groups(*panel);
  EXPECT_EQ(panel->GetRememberedGroup(), groups[0]);

  struct Case {
    const char* name;
    int remembered;
    std::vector<bool> open;
  };
  const std::vector<Case> cases = {
      {"first met", -1, {true, false, false}},
      {"chosen one", 2, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins again with all groups open in a panel 2000 high, so the groups closed by
    // the case before have no effect and the heights are those of open groups.
    for (UIGroup* group : groups) group->SetOpen(true);
    panel->resize(panel->width(), 2000);
    panel->Layout();
    panel->SetRememberedGroup(c.remembered < 0 ? nullptr
                                               : groups[static_cast<size_t>(c.remembered)]);
    // Room for the title and about one open group.
    const int oneGroup = groups[0]->height();
    // Down to the first group, plus one and a half times its open height: enough for one open
    // group, but not for the three.
    panel->resize(panel->width(), groups[0]->y() + oneGroup + oneGroup / 2);
    panel->Layout();
    EXPECT_EQ(OpenStates(*panel), c.open);
    // The inner pass stacked the groups again: they do not overlap.
    for (size_t i = 1; i < groups.size(); ++i) {
      // The closing happens during the layout, so places worked out while the groups were open
      // would be out of date; each group must start at or below the end of the one before.
      EXPECT_GE(groups[i]->y(), groups[i - 1]->y() + groups[i - 1]->height());
    }
  }
}

TEST_F(PropDlgTest, PickerTypesGetTheirPickerRowsInsideTheCurrentGroup) {
  struct Case {
    int type;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    bool (*isExpected)(UIControl*);
  };
  const Case cases[] = {
      {kUITexture, [](UIControl* c) { return dynamic_cast<UITexture*>(c) != nullptr; }},
      {kUIModel, [](UIControl* c) { return dynamic_cast<UIModel*>(c) != nullptr; }},
      {kUIModelPicture, [](UIControl* c) { return dynamic_cast<UIModelPicture*>(c) != nullptr; }},
      {kUIStyle, [](UIControl* c) { return dynamic_cast<UIStyle*>(c) != nullptr; }},
      {kUIColor, [](UIControl* c) { return dynamic_cast<UIColor*>(c) != nullptr; }},
      {kUICamera, [](UIControl* c) { return dynamic_cast<UICamera*>(c) != nullptr; }},
      {kUISymbol, [](UIControl* c) { return dynamic_cast<UISymbol*>(c) != nullptr; }},
      {kUILineStyle, [](UIControl* c) { return dynamic_cast<UILineStyle*>(c) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A title and one group without rows, so the record added next becomes control 2 and the
    // group's only child.
    PropRecordList list = GroupedList({"1"}, 0);
    list.Add(PropRecord(77, QStringLiteral("3"), c.type, QStringLiteral("Label,a,b"),
                        QStringLiteral("1")));
    panel = std::make_unique<PropDlg>(&list, 0);
    ASSERT_TRUE(panel->Create(nullptr));
    ASSERT_EQ(panel->GetControls().size(), 3u);
    UIControl* row = panel->GetControls()[2];
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(c.isExpected(row));
    EXPECT_EQ(row->GetParent(), panel->GetControls()[1]);
    // Parent and child must know each other; the check from both sides catches a row that was
    // given a parent but never added to the group's list.
    EXPECT_EQ(panel->GetControls()[1]->GetChildren(), std::vector<UIControl*>{row});
    // Building the rows changes no value of the list.
    EXPECT_EQ(list.GetString(77, QString()), QStringLiteral("3"));
  }
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(PropDlgTest, FactoryBuildsEachTypeInsideTheCurrentGroup) {
  // Two groups, so the rows added below show that they go into the latest one, control 2, and not
  // into the first.
  PropRecordList list = GroupedList({"1", ""}, 0);
  list.Add(PropRecord(50, QStringLiteral("1"), kUICheckbox, QStringLiteral("On"), QString()));
  // The last argument marks the record as hidden. It still gets a control, which keeps the places
  // in the list and in the controls equal.
  PropRecord hidden = PropRecord::InitInt(51, 1, QStringLiteral("Gone"), kUICheckbox, QString(), 1);
  list.Add(hidden);
  list.Add(
      PropRecord(52, QStringLiteral("1"), kUIListBox, QStringLiteral("Pick, a, b"), QString()));
  list.Add(PropRecord(53, QString(), kUIDivider, QString(), QString()));
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  const std::vector<UIControl*>& controls = panel->GetControls();
  ASSERT_EQ(controls.size(), static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_EQ(controls[static_cast<size_t>(i)]->GetId(), list.At(i).id);
  EXPECT_NE(dynamic_cast<UITitle*>(controls[0]), nullptr);
  UIControl* lastGroup = controls[2];
  ASSERT_TRUE(lastGroup->IsGroup());
  // The four rows 50 to 53; the hidden one and the divider count as children as well.
  EXPECT_EQ(lastGroup->GetChildren().size(), 4u);
  auto* box = dynamic_cast<UICheckbox*>(panel->FindControl(50));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetParent(), lastGroup);
  // The record's text is "1" and the state is 0, so GetState() is not the value as a number; do
  // not compare the two directly.
  EXPECT_EQ(box->GetState(), 0);
  UIControl* gone = panel->FindControl(51);
  EXPECT_TRUE(gone->IsHiddenForGood());
  EXPECT_TRUE(gone->GetWnd()->isHidden());
  // Even a direct request to show the row has no effect, so code that shows a whole range of rows
  // cannot bring this one back.
  gone->SetVisible(true, true);
  EXPECT_TRUE(gone->GetWnd()->isHidden());
  auto* listBox = dynamic_cast<UIListBox*>(panel->FindControl(52));
  ASSERT_NE(listBox, nullptr);
  // For a list the value is the index counted from 0, so "1" picks "b"; the first word of the
  // label is the caption and not an entry.
  EXPECT_EQ(listBox->GetCurrentIndex(), 1);
  EXPECT_NE(dynamic_cast<UIDivider*>(panel->FindControl(53)), nullptr);
  // Construction reports were ignored: the list holds its values still.
  EXPECT_EQ(list.GetString(52, QString()), QStringLiteral("1"));
}

TEST_F(PropDlgTest, FactoryBuildsTheCommandControls) {
  struct Case {
    int type;
    const char* value;
    const char* label;
    const char* extra;
    std::function<bool(UIControl*)> isRightClass;
  };
  // The argument only carries a type: a null pointer is passed, decltype takes the pointer type
  // from it for the dynamic_cast, and it is never followed.
  auto is = [](auto* typed) {
    return [](UIControl* control) { return dynamic_cast<decltype(typed)>(control) != nullptr; };
  };
  // Both button types give a UIButton and both toggle types a UIToggle, so the class alone does
  // not tell which type a record had.
  const std::vector<Case> cases = {
      {kUIButton, "Go", "", "", is(static_cast<UIButton*>(nullptr))},
      {kUIButton2, "Go", "", "", is(static_cast<UIButton*>(nullptr))},
      {kUIToggle, "On", "", "", is(static_cast<UIToggle*>(nullptr))},
      {kUIToggle2, "On", "", "", is(static_cast<UIToggle*>(nullptr))},
      {kUITabBar, "", "7255,7256", "", is(static_cast<UITabBar*>(nullptr))},
      {kUICurveType, "1", "Type,a,b,c,d", "1", is(static_cast<UICurveType*>(nullptr))},
      {kUIShapeOptions, "", "", "", is(static_cast<UIShapeOptions*>(nullptr))},
      {kUICurveCmds, "1", "", "", is(static_cast<UICurveCmds*>(nullptr))},
      {kUICornerType, "2", "Corner type,a,b,c", "", is(static_cast<UICornerType*>(nullptr))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PropRecordList list = GroupedList({"1"}, 0);
    list.Add(PropRecord(77, QString::fromUtf8(c.value), c.type, QString::fromUtf8(c.label),
                        QString::fromUtf8(c.extra)));
    panel = std::make_unique<PropDlg>(&list, 0);
    ASSERT_TRUE(panel->Create(nullptr));
    UIControl* control = panel->FindControl(77);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(c.isRightClass(control));
    EXPECT_EQ(control->GetParent(), panel->GetControls()[1]);
    EXPECT_TRUE(control->IsEnabled());
  }
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(PropDlgTest, CommandControlsTakeTheirPlaceInTheRow) {
  PropRecordList list = GroupedList({"1"}, 0);
  // The label gives the place as column and number of columns: "0,2" is the first of two, "1,2"
  // the second.
  list.Add(PropRecord(70, QStringLiteral("Left"), kUIToggle, QStringLiteral("0,2"), QString()));
  list.Add(PropRecord(71, QStringLiteral("Right"), kUIToggle, QStringLiteral("1,2"), QString()));
  // A label with a percent sign gives the width as a share of the inner width instead, with no
  // allowance for a gap.
  list.Add(PropRecord(72, QStringLiteral("Half"), kUIButton, QStringLiteral("%50"), QString()));
  list.Add(PropRecord(73, QString(), kUIShapeOptions, QString(), QString()));
  list.Add(PropRecord(74, QStringLiteral("0"), kUICurveType, QStringLiteral("Type"),
                      QStringLiteral("1")));
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  const int inner = panel->GetInnerRect().Width();
  const int gap = GetUiMetrics().DialogX(3);
  // The pitch is one column with its gap. With an inner width of 200 and a gap of 6 it is 103, so
  // each column is 97 wide and 97 + 6 + 97 fills the row exactly.
  const int pitch = (inner + gap) / 2;
  QWidget* left = panel->FindControl(70)->GetWnd();
  QWidget* right = panel->FindControl(71)->GetWnd();
  // Laid out on one row, side by side.
  EXPECT_EQ(left->y(), right->y());
  EXPECT_EQ(right->x() - left->x(), pitch);
  EXPECT_EQ(left->width(), pitch - gap);
  EXPECT_EQ(panel->FindControl(72)->GetWnd()->width(), inner * 50 / 100);
  // The shape options sit in the second half of their row.
  int dx = 0;
  int dy = 0;
  // Fills dx and dy through references; only dx matters here, and one pitch puts the row's control
  // into the second column.
  panel->FindControl(73)->GetLayoutOffset(dx, dy);
  EXPECT_EQ(dx, pitch);
  EXPECT_EQ(panel->FindControl(73)->GetWnd()->width(), pitch - gap);
  // An add tool's options have no point commands.
  auto* curveType = dynamic_cast<UICurveType*>(panel->FindControl(74));
  ASSERT_NE(curveType, nullptr);
  EXPECT_EQ(curveType->GetCommands(), nullptr);
}

TEST_F(PropDlgTest, TypeOutsideTheTableTakesTheFatalPath) {
  // One type below the table, one far beyond it and 30: all are refused with the same message, and
  // the panel must still be created.
  for (int type : {30, -1, 1000}) {
    SCOPED_TRACE(type);
    app.fatalErrors.clear();
    PropRecordList list = GroupedList({"1"}, 1);
    list.Add(PropRecord(90, QStringLiteral("v"), type, QString(), QString()));
    // A good record after the bad one shows that the build goes on, and that the refusal does not
    // shift the records behind it.
    list.Add(PropRecord(91, QStringLiteral("after"), kUIString, QStringLiteral("L"), QString()));
    panel = std::make_unique<PropDlg>(&list, 0);
    ASSERT_TRUE(panel->Create(nullptr));
    EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Invalid property type %1").arg(type)});
    // Control i still shows record i.
    ASSERT_EQ(panel->GetControls().size(), static_cast<size_t>(list.Count()));
    EXPECT_EQ(panel->FindControl(91), panel->GetControls().back());
    // The refused record keeps its place, so refreshing the values and reporting an edit must cope
    // with it; the edit still reaches the record.
    panel->UpdateValues();
    panel->OnControl(90, QStringLiteral("w"), true);
    EXPECT_EQ(list.GetString(90, QString()), QStringLiteral("w"));
  }
}

TEST_F(PropDlgTest, EnableByCheckboxFollowsTheBoxState) {
  struct Case {
    QString box;
    bool invert;
    bool enabled;
  };
  // An empty text is the mixed state of a box whose objects differ. It disables the rows with and
  // without inverting, so inverting is not a plain negation: only "1", or "0" when inverted,
  // enables them.
  const std::vector<Case> cases = {
      {"1", false, true}, {"0", false, false}, {"", false, false},
      {"0", true, true},  {"1", true, false},  {"", true, false},
  };
  PropRecordList list = GroupedList({""}, 0);
  list.Add(PropRecord(60, QString(), kUICheckbox, QStringLiteral("Use"), QString()));
  list.Add(PropRecord(61, QStringLiteral("a"), kUIString, QStringLiteral("A"), QString()));
  list.Add(PropRecord(62, QStringLiteral("b"), kUIString, QStringLiteral("B"), QString()));
  list.Add(PropRecord(63, QStringLiteral("c"), kUIString, QStringLiteral("C"), QString()));
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.toStdString() + (c.invert ? " inverted" : ""));
    // SetValue sets the record and the box without a report, so the rows change only through the
    // call that follows.
    panel->SetValue(60, c.box);
    EXPECT_EQ(panel->EnableByCheckbox(60, 61, 62, c.invert), c.enabled);
    EXPECT_EQ(panel->FindControl(61)->IsEnabled(), c.enabled);
    EXPECT_EQ(panel->FindControl(62)->IsEnabled(), c.enabled);
    // Control 63 lies outside the range 61 to 62, whose two ends are both included, and must stay
    // as it was.
    EXPECT_TRUE(panel->FindControl(63)->IsEnabled());
  }
  // No such check box: nothing happens.
  panel->EnableControls(true, 61, 62);
  // Id 59 does not exist and 61 is a text row, not a check box. Both calls return false, yet 62
  // stays enabled: false here means that nothing was done, not that the rows were disabled.
  EXPECT_FALSE(panel->EnableByCheckbox(59, 61, 62, false));
  EXPECT_FALSE(panel->EnableByCheckbox(61, 62, 62, false));
  EXPECT_TRUE(panel->FindControl(62)->IsEnabled());
}

// ---- Focus.

// A focus target that notes when it is given the focus.
class FocusProbe : public QWidget, public UIControl {
 public:
  // The probe is widget and control in one, so it takes two parents: the control above it, through
  // which it registers, and the widget that holds it in Qt.
  FocusProbe(UIControl* parent, QWidget* parentWnd, int id)
      : QWidget(parentWnd), UIControl(parent, id) {}
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  bool IsTabStop() override { return tabStop; }
  // Only counts and does not touch the real keyboard focus, so the test does not depend on an
  // active window.
  void SetFocus() override { ++focused; }
  bool tabStop = true;
  int focused = 0;
};

TEST_F(PropDlgTest, FocusMovesToTheNextUsableEntryWrappingAround) {
  struct Case {
    const char* name;
    int from;
    std::vector<int> hidden, disabled, notTabStop;
    int expected;  // -1: nobody
  };
  // The search starts behind the current entry, goes round the end of the list and may come back
  // to its start. With 0, 2 and 3 unusable, 1 gives the focus to itself; if it is unusable too,
  // the search must end with nobody rather than run on.
  const std::vector<Case> cases = {
      {"next", 0, {}, {}, {}, 1},
      {"last wraps to first", 3, {}, {}, {}, 0},
      {"skips hidden and disabled", 0, {1}, {2}, {}, 3},
      {"skips a non tab stop while wrapping", 2, {}, {}, {3}, 0},
      {"only itself left", 1, {0, 2}, {3}, {}, 1},
      {"itself unusable too", 1, {0, 1, 2, 3}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecordList list;
    panel = std::make_unique<PropDlg>(&list, 0);
    ASSERT_TRUE(panel->Create(nullptr));
    std::vector<std::unique_ptr<FocusProbe>> probes;
    for (int i = 0; i < 4; ++i) {
      probes.push_back(std::make_unique<FocusProbe>(panel.get(), panel.get(), 200 + i));
      // Registering climbs to the panel, once per control.
      probes.back()->RegisterFocus(probes.back().get());
      // The second registration must change nothing, or an entry would stand twice in the order;
      // the size of 4 below checks this.
      probes.back()->RegisterFocus(probes.back().get());
    }
    ASSERT_EQ(panel->GetFocusList().size(), 4u);
    for (int i : c.hidden) probes[static_cast<size_t>(i)]->SetVisible(false, false);
    for (int i : c.disabled) probes[static_cast<size_t>(i)]->Enable(false);
    for (int i : c.notTabStop) probes[static_cast<size_t>(i)]->tabStop = false;
    probes[static_cast<size_t>(c.from)]->FocusNext(probes[static_cast<size_t>(c.from)].get());
    for (int i = 0; i < 4; ++i) {
      // Every probe is looked at, not just the expected one, so a focus given on the way past an
      // entry would be noticed.
      EXPECT_EQ(probes[static_cast<size_t>(i)]->focused, i == c.expected ? 1 : 0) << i;
    }
    // The probes go before the panel, whose widget is their Qt parent.
    probes.clear();
    panel.reset();
  }
}

TEST_F(PropDlgTest, NumberBoxesRegisterInRecordOrder) {
  PropRecordList list = GroupedList({"1"}, 0);
  for (int id : {70, 71, 72}) {
    list.Add(
        PropRecord::InitFloat(id, 0, 1.0f, 1, 0.0f, 10.0f, QStringLiteral("N"), 0.0f, 10.0f, 1, 0));
  }
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  ASSERT_EQ(panel->GetFocusList().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* row = dynamic_cast<UIFloat*>(panel->GetControls()[i + 2]);
    ASSERT_NE(row, nullptr);
    // It is the number box inside the row that registers, not the row itself. Controls 0 and 1 are
    // the title and the group, hence the offset of 2.
    EXPECT_EQ(panel->GetFocusList()[i], row->GetNumberBox());
  }
}

// ---- The window.

TEST_F(PropDlgTest, PaintsItsFrameAndSwallowsLeftPresses) {
  PropRecordList list;
  QWidget frame;
  frame.resize(200, 200);
  // The frame owns the panel once it is created in it.
  auto* framed = new PropDlg(&list, 0);
  ASSERT_TRUE(framed->Create(&frame));
  EXPECT_EQ(framed->parentWidget(), &frame);
  // Creating a panel does not show it; that is left to whoever owns the frame.
  EXPECT_TRUE(framed->isHidden());
  const UiMetrics& metrics = GetUiMetrics();
  EXPECT_EQ(framed->width(), metrics.DialogX(PanelWidthUnits()));
  EXPECT_EQ(framed->height(), metrics.DialogY(1000));

  // A small known size puts the right edge at x = 49 and the bottom edge at y = 39, the places
  // sampled below.
  framed->resize(50, 40);
  const QImage image = framed->grab().toImage();
  struct Pixel {
    int x, y;
    QRgb rgb;
  };
  // The left edge is a dark line with a white one beside it, the top is white, and the right and
  // bottom are grey around the plain fill. The corner at 0, 0 is dark, so the left line is drawn
  // over the top one.
  const std::vector<Pixel> pixels = {
      {0, 20, qRgb(79, 80, 83)},     {1, 20, qRgb(255, 255, 255)},  {20, 0, qRgb(255, 255, 255)},
      {49, 20, qRgb(165, 165, 165)}, {20, 39, qRgb(165, 165, 165)}, {20, 20, qRgb(220, 222, 229)},
      {0, 0, qRgb(79, 80, 83)},
  };
  for (const Pixel& p : pixels) {
    // The alpha byte is masked out, since only the colour is of interest.
    EXPECT_EQ(image.pixel(p.x, p.y) & 0xFFFFFFu, p.rgb & 0xFFFFFFu) << p.x << "," << p.y;
  }

  // Left presses and double clicks stop at the panel; others go on to the
  // frame.
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {QEvent::MouseButtonPress, Qt::LeftButton, true},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, true},
      {QEvent::MouseButtonPress, Qt::RightButton, false},
  };
  for (const Case& c : cases) {
    QMouseEvent event(c.type, QPointF(10, 10), QPointF(10, 10), c.button, c.button, Qt::NoModifier);
    // Starts as ignored, so an accepted event at the end can only come from its delivery.
    event.ignore();
    QCoreApplication::sendEvent(framed, &event);
    EXPECT_EQ(event.isAccepted(), c.accepted);
  }
}

// The second group is closed, so this also covers rows that were not showing. The pointers turn
// null only if the widgets are really gone when the destructor returns.
TEST_F(PropDlgTest, DeletingAPanelDeletesEveryControlWidget) {
  PropRecordList list = GroupedList({"1", "0"}, 3);
  panel = std::make_unique<PropDlg>(&list, 0);
  ASSERT_TRUE(panel->Create(nullptr));
  std::vector<QPointer<QWidget>> widgets;
  for (UIControl* control : panel->GetControls()) widgets.emplace_back(control->GetWnd());
  panel.reset();
  for (const QPointer<QWidget>& widget : widgets) EXPECT_TRUE(widget.isNull());
}

// ---- The panel over several classes.

TEST_F(PropDlgTest, MultiPanelShowsOnlyItsTitle) {
  auto multi = std::make_unique<MultiPropDlg>();
  ASSERT_TRUE(multi->Create(nullptr));
  ASSERT_EQ(multi->GetControls().size(), 1u);
  auto* title = dynamic_cast<UITitle*>(multi->GetControls()[0]);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetTitle(), QStringLiteral("Multiple Types Selected"));
  EXPECT_TRUE(multi->IsEmpty());
  // The title does not come from a record: there is no list at all, and IsEmpty() holds although
  // one control is there.
  EXPECT_EQ(multi->GetRecordList(), nullptr);
  // Both calls must cope with the null list: the title keeps its text, no command is made and no
  // fatal error is raised.
  multi->UpdateValues();
  multi->OnControl(0, QStringLiteral("x"), true);
  EXPECT_EQ(title->GetTitle(), QStringLiteral("Multiple Types Selected"));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(app.fatalErrors.isEmpty());

  // The empty panel: no list at all.
  PropDlg empty(nullptr, 0);
  // Creating must succeed without a list, so an empty panel can be used wherever a filled one can.
  ASSERT_TRUE(empty.Create(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.GetControls().empty());
}

}  // namespace
