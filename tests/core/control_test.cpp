// Controls, references, listener lists and the update-list walks.

#include <gtest/gtest.h>

#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "support/fakeapp.h"

namespace {

// Tests controls against a real ControlTable, using probes that append "id:event" to one shared
// log, so that a test can compare who was called, and in what order, with a list of strings. The
// fixture empties the log and makes its table the current one, because references resolve through
// the current table. Tests then create probes, take references or build listener and update lists
// from them, and destroy controls at once or queue them for the next pass. Ids are slot indices,
// so the order of creation in a test decides the expected strings.
std::vector<std::string> gEvents;

void Note(const Control* control, const std::string& what) {
  gEvents.push_back(std::to_string(control->GetId()) + ":" + what);
}

// A control of the scene's class that records what reaches it and answers
// input as told.
class Probe : public Control {
 public:
  // Must differ from ObjectProbe's id: both creators go into the same registry, and CreateControl
  // chooses by class id.
  static constexpr int kClassId = kClassScene;
  using Control::Control;
  int GetClassId() const override { return kClassId; }

  void Update() override { Note(this, "Update"); }
  void Draw(RenderContext*) override { Note(this, "Draw"); }
  void OnDeviceLost() override { Note(this, "DeviceLost"); }
  void OnDeviceReset() override { Note(this, "DeviceReset"); }
  bool OnLButtonDown(const QPoint&) override { return Input("LButtonDown"); }
  bool OnLButtonUp(const QPoint&) override { return Input("LButtonUp"); }
  bool OnMButtonDown(const QPoint&) override { return Input("MButtonDown"); }
  bool OnMButtonUp(const QPoint&) override { return Input("MButtonUp"); }
  bool OnRButtonDown(const QPoint&) override { return Input("RButtonDown"); }
  bool OnRButtonUp(const QPoint&) override { return Input("RButtonUp"); }
  bool OnMouseWheel(int) override { return Input("MouseWheel"); }
  bool OnMouseMove(const QPoint&) override { return Input("MouseMove"); }
  bool OnKeyDown(int) override { return Input("KeyDown"); }
  bool OnKeyUp(int) override { return Input("KeyUp"); }

  // Logs before it runs the hook, so entries caused by the hook come after this one. Only the
  // arguments of the latest call are kept, and data is kept as a bare pointer that is good only
  // while the sender's variable lives.
  void OnNotify(Control* sender, int code, void* data, int size) override {
    Note(this, "Notify from " + std::to_string(sender->GetId()));
    lastCode = code;
    lastData = data;
    lastSize = size;
    if (onNotify) onNotify();
  }

  // The answer given by every input handler of this probe; false lets a dispatch walk go on to the
  // next control.
  bool handles = false;
  int lastCode = 0;
  void* lastData = nullptr;
  int lastSize = 0;
  // The tests' hooks capture locals by reference, so a hook must not run once those locals are out
  // of scope.
  std::function<void()> onNotify;

 private:
  // Logs before answering, so a control that declines the input still shows up in the log.
  bool Input(const char* what) {
    Note(this, what);
    return handles;
  }
};

// A control of a scene-object class (Accessory).
class ObjectProbe : public Control {
 public:
  static constexpr int kClassId = kClassAccessory;
  using Control::Control;
  int GetClassId() const override { return kClassId; }
  // The base class answers false, as the bare Control in the class test shows, so a scene-object
  // class has to override this.
  bool IsObject() const override { return true; }
};

class ControlTest : public testing::Test {
 protected:
  ControlTest() : table(registry) {
    registry.Register(&probeCreator);
    registry.Register(&objectCreator);
    previous_ = ControlTable::SetCurrent(&table);
    gEvents.clear();
  }
  // Runs before the members are destroyed, so the current-table pointer is already back on the
  // previous table when this one goes away.
  ~ControlTest() override { ControlTable::SetCurrent(previous_); }

  // The cast is unchecked; it holds because the fixture registers a creator of Probe under this
  // class id.
  Probe* NewProbe() { return static_cast<Probe*>(table.CreateControl(Probe::kClassId)); }

  FakeApp app;
  // Declaration order matters. The table is constructed from the registry, so the registry comes
  // first; members are destroyed in reverse, so the table goes before the creators and the
  // registry.
  CreatorRegistry registry;
  ClassCreator<Probe> probeCreator;
  ClassCreator<ObjectProbe> objectCreator;
  ControlTable table;

 private:
  ControlTable* previous_ = nullptr;
};

TEST_F(ControlTest, NullReferencesNeverResolve) {
  NewProbe();  // slot 0 is taken, so index 0 would be a live slot
  ControlRef none(nullptr);
  EXPECT_EQ(none.GetIndex(), -1);
  EXPECT_EQ(none.GetSerial(), 0u);
  EXPECT_TRUE(none.IsNone());
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(ControlRef().Get(), nullptr);
  // Index -1 has to fail whatever the serial is, including 0 and the largest value.
  for (uint32_t serial : {0u, 1u, 2u, 0xFFFFFFFFu}) EXPECT_EQ(ControlRef(-1, serial).Get(), nullptr);
  // Only slot 0 has been used here, so index 1000 lies far outside the slots handed out and must
  // give null rather than be looked up blindly.
  EXPECT_EQ(ControlRef(1000, 1).Get(), nullptr);
}

TEST_F(ControlTest, ReferenceResolvesWhileTheControlLives) {
  Probe* a = NewProbe();
  Probe* b = NewProbe();
  EXPECT_EQ(a->GetRef().Get(), a);
  EXPECT_EQ(ControlRef(b->GetId(), b->GetSerial()).Get(), b);
  // Slot b is live, but the serial is a's: index and serial must both match.
  EXPECT_EQ(ControlRef(b->GetId(), a->GetSerial()).Get(), nullptr);

  // Without a current table nothing resolves.
  ControlTable* saved = ControlTable::SetCurrent(nullptr);
  EXPECT_EQ(a->GetRef().Get(), nullptr);
  ControlTable::SetCurrent(saved);
}

TEST_F(ControlTest, QueuedControlStopsResolvingAtOnce) {
  Probe* a = NewProbe();
  // Taken before queueing, because queueing sets the control's serial to 0 and a later GetRef
  // would no longer carry the old one.
  ControlRef ref = a->GetRef();
  table.QueueControlDeletion(a);
  EXPECT_EQ(ref.Get(), nullptr);
  // The object still exists until the next pass; a reference made from it
  // now names serial 0 and does not resolve either.
  EXPECT_EQ(a->GetSerial(), 0u);
  EXPECT_EQ(table.ControlAt(a->GetId()), a);
  EXPECT_EQ(a->GetRef().Get(), nullptr);
  EXPECT_EQ(table.ProcessControlDeletions(), 1);
  // Uses the index kept in ref, since a has been deleted by the pass and must not be read any
  // more.
  EXPECT_EQ(table.ControlAt(ref.GetIndex()), nullptr);
}

TEST_F(ControlTest, OldReferenceToAReusedSlotDoesNotResolve) {
  Probe* a = NewProbe();
  ControlRef old = a->GetRef();
  table.DestroyControl(a);
  Probe* b = NewProbe();
  // An assertion, since without reuse of the slot the checks below would prove nothing about stale
  // references.
  ASSERT_EQ(b->GetId(), old.GetIndex());
  EXPECT_NE(b->GetSerial(), old.GetSerial());
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(b->GetRef().Get(), b);
}

TEST_F(ControlTest, ClassTestsFollowTheClassTable) {
  Probe* scene = NewProbe();
  auto* object = static_cast<ObjectProbe*>(table.CreateControl(ObjectProbe::kClassId));
  ASSERT_NE(object, nullptr);

  EXPECT_EQ(scene->GetClassName(), QStringLiteral("Scene"));
  EXPECT_EQ(object->GetClassName(), QStringLiteral("Accessory"));
  EXPECT_TRUE(scene->IsKindOf(kClassScene));
  EXPECT_TRUE(scene->IsKindOf(kClassControl));
  EXPECT_FALSE(scene->IsKindOf(kClassObject));
  EXPECT_TRUE(object->IsKindOf(kClassAccessory));
  EXPECT_TRUE(object->IsKindOf(kClassObject));
  EXPECT_TRUE(object->IsKindOf(kClassControl));
  EXPECT_FALSE(object->IsKindOf(kClassPlant));  // a derived class, not a base
  EXPECT_FALSE(object->IsKindOf(kClassNone));

  Control bare(99, 1);
  EXPECT_EQ(bare.GetClassId(), kClassControl);
  EXPECT_EQ(bare.GetClassName(), QStringLiteral("Control"));
  EXPECT_TRUE(bare.IsKindOf(kClassControl));
  EXPECT_FALSE(bare.IsObject());

  // GetObject answers scene objects only.
  EXPECT_EQ(object->GetRef().GetObject<ObjectProbe>(), object);
  // The reference itself resolves, but the scene is not a scene object, so the answer is null.
  EXPECT_EQ(scene->GetRef().GetObject<ObjectProbe>(), nullptr);
}

TEST_F(ControlTest, ListenerIsAddedOnceAndAgainAfterItWasDropped) {
  Probe* sender = NewProbe();
  Probe* listener = NewProbe();
  sender->AddListener(listener);
  sender->AddListener(listener);
  EXPECT_EQ(sender->GetListeners().size(), 1u);

  table.DestroyControl(listener);
  EXPECT_EQ(sender->NotifyListeners(1, nullptr, 0), 0);

  Probe* again = NewProbe();  // takes the freed slot with a new serial
  // Has the index of the listener that went but another serial, so it must count as a new
  // listener.
  sender->AddListener(again);
  EXPECT_EQ(sender->NotifyListeners(1, nullptr, 0), 1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{std::to_string(again->GetId()) + ":Notify from 0"}));
}

TEST_F(ControlTest, AddingAListenerDropsThoseThatAreGone) {
  // Listeners that come and go without a notification in between (the
  // plants a plant fill places anew) must not pile up in the list.
  Probe* sender = NewProbe();
  Probe* kept = NewProbe();
  sender->AddListener(kept);
  for (int i = 0; i < 50; ++i) {
    Probe* passing = NewProbe();
    sender->AddListener(passing);
    table.DestroyControl(passing);
  }
  Probe* last = NewProbe();
  sender->AddListener(last);
  // Without pruning in AddListener the list would hold 52 entries here: kept, the 50 passing ones
  // and last.
  EXPECT_EQ(sender->GetListeners(), (std::vector<ControlRef>{kept->GetRef(), last->GetRef()}));
}

TEST_F(ControlTest, NotifyPrunesGoneListenersAndKeepsOrder) {
  Probe* sender = NewProbe();
  Probe* first = NewProbe();
  Probe* gone = NewProbe();
  Probe* queued = NewProbe();
  Probe* last = NewProbe();
  for (Probe* p : {first, gone, queued, last}) sender->AddListener(p);
  sender->AddListener(nullptr);  // a null listener is an entry that never resolves
  ControlRef lastRef = last->GetRef();
  ControlRef firstRef = first->GetRef();
  table.DestroyControl(gone);
  // The queued control still exists during the notification, but its serial is now 0, so the entry
  // in the list no longer matches it.
  table.QueueControlDeletion(queued);

  int data = 42;
  int code = MakeNotifyCode(kClassScene, 3);
  // The class id goes into the upper 16 bits and the event number into the lower: 13 * 65536 + 3 =
  // 851971.
  EXPECT_EQ(code, 13 * 65536 + 3);
  // The result counts the listeners reached, not the entries: of first, gone, queued, last and the
  // null one, only first and last resolve.
  EXPECT_EQ(sender->NotifyListeners(code, &data, sizeof data), 2);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"1:Notify from 0", "4:Notify from 0"}));
  EXPECT_EQ(sender->GetListeners(), (std::vector<ControlRef>{firstRef, lastRef}));
  EXPECT_EQ(last->lastCode, code);
  // Compares addresses: the sender's pointer is handed on as it is.
  EXPECT_EQ(last->lastData, &data);
  EXPECT_EQ(last->lastSize, static_cast<int>(sizeof data));
}

TEST_F(ControlTest, ListenerAddedDuringTheWalkIsNotifiedInTheSameWalk) {
  Probe* sender = NewProbe();
  Probe* first = NewProbe();
  Probe* late = NewProbe();
  first->onNotify = [&] { sender->AddListener(late); };
  sender->AddListener(first);
  // A walk bounded by the list's size at its start would return 1. The list grows under the walk,
  // so iterators into it could not be relied on either.
  EXPECT_EQ(sender->NotifyListeners(7, nullptr, 0), 2);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"1:Notify from 0", "2:Notify from 0"}));
}

TEST_F(ControlTest, ListenerListsOfAnyLengthAddOnceDropTheGoneAndNotifyInOrder) {
  // Short lists and the long ones of a large design (the scene's, which
  // every plant joins) behave alike.
  for (int count : {6, 33, 300}) {
    SCOPED_TRACE(count);
    gEvents.clear();
    Probe* sender = NewProbe();
    std::vector<Probe*> listeners;
    for (int i = 0; i < count; ++i) {
      listeners.push_back(NewProbe());
      sender->AddListener(listeners.back());
    }
    for (Probe* listener : listeners) sender->AddListener(listener);  // again: nothing
    ASSERT_EQ(sender->GetListeners().size(), static_cast<size_t>(count));

    // Every third goes; newcomers take the freed slots with new serials;
    // the first is added again; the last, when notified, adds one more.
    std::vector<ControlRef> expected;
    // Drops the indices 1, 4, 7 and so on. All three counts are multiples of 3, so exactly count /
    // 3 go (2 of 6, 11 of 33, 100 of 300), and the same number of newcomers below fills the freed
    // slots.
    for (int i = 0; i < count; ++i) {
      if (i % 3 == 1) {
        table.DestroyControl(listeners[i]);
      } else {
        expected.push_back(listeners[i]->GetRef());
      }
    }
    std::vector<Probe*> newcomers;
    for (int i = 0; i < count / 3; ++i) {
      newcomers.push_back(NewProbe());
      sender->AddListener(newcomers.back());
      expected.push_back(newcomers.back()->GetRef());
    }
    // Index 0 is never among those destroyed, so this entry is still live and the call must change
    // nothing.
    sender->AddListener(listeners[0]);
    EXPECT_EQ(sender->GetListeners(), expected);
    sender->AddListener(nullptr);  // never resolves: never notified

    // Created only after the newcomers, so that it does not take one of the freed slots meant for
    // them.
    Probe* late = NewProbe();
    Probe* last = newcomers.empty() ? listeners.back() : newcomers.back();
    last->onNotify = [&] { sender->AddListener(late); };
    std::vector<std::string> order;
    for (const ControlRef& ref : expected) {
      // Ids are read from the controls, as those of earlier rounds still occupy their slots and
      // the sender is 0 only in the first round.
      order.push_back(std::to_string(ref.GetIndex()) + ":Notify from " +
                      std::to_string(sender->GetId()));
    }
    order.push_back(std::to_string(late->GetId()) + ":Notify from " +
                    std::to_string(sender->GetId()));
    gEvents.clear();
    // For a count of 6 this is 4 survivors, 2 newcomers and the late one, 7 in all; the null entry
    // adds nothing.
    EXPECT_EQ(sender->NotifyListeners(1, nullptr, 0), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(gEvents, order);
    // The probe outlives this round in the table, while the hook refers to this round's late and
    // sender.
    last->onNotify = nullptr;
  }
}

TEST_F(ControlTest, ReferenceRoundTripsThroughKeys) {
  DynMemStream stream;
  {
    PersistStream out(&stream, false, false);
    // The serial is above 2147483647, the largest signed 32-bit value, so it survives only if
    // written and read as unsigned.
    ControlRef(5, 4000000000u).Write(out);
    ControlRef().Write(out);
  }
  std::vector<uint8_t> bytes = stream.Content();
  // The stream holds UTF-16 text, two bytes to a code unit, hence the halved size.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                    static_cast<qsizetype>(bytes.size() / 2));
  EXPECT_EQ(text, QStringLiteral("Index=5\r\nMagic=4000000000\r\nIndex=-1\r\nMagic=0\r\n"));

  stream.Rewind();
  PersistStream in(&stream, true, false);
  // Start values that match none of the expected results, so a Read that left a field alone would
  // be noticed.
  ControlRef first(1, 1), second(1, 1), missing(1, 1);
  first.Read(in);
  second.Read(in);
  missing.Read(in);
  EXPECT_EQ(first, ControlRef(5, 4000000000u));
  EXPECT_EQ(second, ControlRef(-1, 0));
  // With no keys left, both fields read as 0, which differs from the index -1 of an empty
  // reference.
  EXPECT_EQ(missing, ControlRef(0, 0));
}

TEST(ControlRefTest, OrdersByIndexThenSerial) {
  EXPECT_LT(ControlRef(-1, 5), ControlRef(0, 0));
  // Serials compare as unsigned; as a signed number 0x80000000 would be negative and sort before
  // 1.
  EXPECT_LT(ControlRef(2, 1), ControlRef(2, 0x80000000u));
  EXPECT_LT(ControlRef(2, 0xFFFFFFFFu), ControlRef(3, 0));
}

// The update-list walks.

struct DispatchCase {
  const char* event;
  std::function<bool(const ControlList&)> dispatch;
};

class ControlListTest : public ControlTest {
 protected:
  // Call it before creating other probes, so that the three get ids 0, 1 and 2. The null between
  // the first two makes every walk prove that it skips such an entry.
  void Fill() {
    for (int i = 0; i < 3; ++i) probes.push_back(NewProbe());
    list.Append(probes[0]);
    list.Append(nullptr);
    list.Append(probes[1]);
    list.Append(probes[2]);
  }
  std::vector<Probe*> probes;
  ControlList list;
};

TEST_F(ControlListTest, InputStopsAtTheFirstControlThatHandlesIt) {
  const QPoint point(3, 4);
  const std::vector<DispatchCase> cases = {
      {"LButtonDown", [&](const ControlList& l) { return l.DispatchLButtonDown(point); }},
      {"LButtonUp", [&](const ControlList& l) { return l.DispatchLButtonUp(point); }},
      {"MButtonDown", [&](const ControlList& l) { return l.DispatchMButtonDown(point); }},
      {"MButtonUp", [&](const ControlList& l) { return l.DispatchMButtonUp(point); }},
      {"RButtonDown", [&](const ControlList& l) { return l.DispatchRButtonDown(point); }},
      {"RButtonUp", [&](const ControlList& l) { return l.DispatchRButtonUp(point); }},
      {"MouseWheel", [&](const ControlList& l) { return l.DispatchMouseWheel(120); }},
      {"MouseMove", [&](const ControlList& l) { return l.DispatchMouseMove(point); }},
      {"KeyDown", [&](const ControlList& l) { return l.DispatchKeyDown(65); }},
      {"KeyUp", [&](const ControlList& l) { return l.DispatchKeyUp(65); }},
  };
  Fill();
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.event);
    std::string e = c.event;
    // The previous case left probes 1 and 2 handling input.
    for (Probe* p : probes) p->handles = false;
    gEvents.clear();
    EXPECT_FALSE(c.dispatch(list));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"0:" + e, "1:" + e, "2:" + e}));

    probes[1]->handles = true;
    // Probe 2 would handle the event too, so its absence from the log shows that the walk ended at
    // probe 1.
    probes[2]->handles = true;
    gEvents.clear();
    EXPECT_TRUE(c.dispatch(list));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"0:" + e, "1:" + e}));
  }
}

TEST_F(ControlListTest, WalksVisitEveryControlInTheirDirection) {
  Fill();
  list.UpdateAll();
  // Drawing runs from last to first, the other walks from first to last. A null context will do
  // because Probe::Draw does not use it.
  list.DrawAllReverse(nullptr);
  list.DeviceLostAll();
  list.DeviceResetAll();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:Update", "1:Update", "2:Update", "2:Draw",
                                               "1:Draw", "0:Draw", "0:DeviceLost", "1:DeviceLost",
                                               "2:DeviceLost", "0:DeviceReset", "1:DeviceReset",
                                               "2:DeviceReset"}));

  list.Remove(probes[1]);
  list.Remove(nullptr);
  // Probes 0 and 2 are left; the null that Fill appended must not count.
  EXPECT_EQ(list.Count(), 2);
  // An empty list reports the input as not handled.
  EXPECT_FALSE(ControlList().DispatchKeyDown(1));
}

}  // namespace
