// Dantrel's application core: the control table and its references, the
// creator registry, input dispatch over the update list, posted events and
// deletions worked off from the event loop, the fatal path, the log and the
// message calls while shutting down, the cursor table and the options
// record.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <gtest/gtest.h>

#include "piceditor/app/cursors.h"
#include "piceditor/app/editorfonts.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/appfixture.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

namespace {

using dantrel::App;
using dantrel::Control;
using dantrel::ControlRef;
using dantrel::PostedEvent;
using dantreltest::AppFixture;

// A control that records the events it is offered (into the shared log)
// and takes those its flag says.
std::vector<QString> g_probeLog;
// Filled in when the creator is registered, as the creator is given its address. It must not be
// used for creating before that.
int g_probeClassId = 0;

// The log is shared by all probes, so a single comparison shows both who was asked and in which
// order.
class ProbeControl : public Control {
 public:
  ProbeControl(int id, int serial) : Control(id, serial) {}
  bool OnLButtonDown(const QPoint&) override { return Note("down"); }
  bool OnMouseMove(const QPoint&) override { return Note("move"); }
  bool OnKeyDown(int) override { return Note("key"); }
  bool OnActivate() override { return Note("activate"); }
  bool OnDeactivate() override { return Note("deactivate"); }
  // Logs first and then runs the callback, so an event posted from inside the callback is always
  // logged after the one that caused it.
  void OnPostedEvent(const PostedEvent& event) override {
    g_probeLog.push_back(name + ":event" + QString::number(event.value));
    // Calling an empty std::function would throw, and most probes have none.
    if (onEvent) onEvent(event);
  }
  QString name = QStringLiteral("p");
  bool takes = false;
  std::function<void(const PostedEvent&)> onEvent;

 private:
  // The returned flag is the answer to the dispatcher: true ends the round at this probe, false
  // lets the next control be asked.
  bool Note(const char* what) {
    g_probeLog.push_back(name + ":" + what);
    return takes;
  }
};

class ProbeCreator : public dantrel::ControlCreator {
 public:
  // Naming the plain control's creator as the base makes a probe count as a Control in the
  // registry.
  ProbeCreator() : ControlCreator("Probe", &g_probeClassId, dantrel::CreatorControl::Get()) {}
  // The new object is handed over to the caller. In these tests the app's control table destroys
  // it.
  Control* Create(int id, int serial) override { return new ProbeControl(id, serial); }
};

class AppCore : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Registration comes after the base SetUp and before any MakeProbe, which needs the class id
    // it assigns.
    dantrel::CreatorRegistry::Instance().Register(&probeCreator_);
    // The log is a global and would otherwise still hold the lines of the test before.
    g_probeLog.clear();
    // Only the probes take input in these tests.
    app_->RemoveFromUpdateList(view_);
    app_->RemoveFromUpdateList(scene_);
  }
  ProbeControl* MakeProbe(const char* name, bool takes) {
    // The cast holds only because g_probeClassId belongs to ProbeCreator, which makes nothing but
    // ProbeControl.
    auto* probe = static_cast<ProbeControl*>(app_->CreateControl(g_probeClassId));
    probe->name = QString::fromLatin1(name);
    probe->takes = takes;
    return probe;
  }

 private:
  // The registry is given this object's address, so it is a member and not a local of SetUp.
  ProbeCreator probeCreator_;
};


TEST_F(AppCore, DestroyedControlsIdIsReusedWithANewSerial) {
  Control* a = app_->CreateControl(dantrel::classids::Control);
  ASSERT_NE(a, nullptr);
  // A reference holds the id and the serial and no pointer, so it can be asked again after the
  // control is gone.
  const ControlRef refA = ControlRef::Set(a);
  EXPECT_EQ(app_->ResolveControlRef(refA), a);

  app_->DestroyControl(a);
  EXPECT_EQ(app_->ResolveControlRef(refA), nullptr);

  Control* b = app_->CreateControl(dantrel::classids::Control);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Id(), refA.id);
  // The serial is what protects old references: the slot number alone would now lead to b.
  EXPECT_NE(b->Serial(), refA.serial);
  // The old reference names the slot, not the new control.
  EXPECT_EQ(app_->ResolveControlRef(refA), nullptr);
  EXPECT_EQ(app_->ResolveControlRef(ControlRef::Set(b)), b);
}

TEST_F(AppCore, FreedIdsAreReusedLastInFirstOut) {
  Control* a = app_->CreateControl(dantrel::classids::Control);
  Control* b = app_->CreateControl(dantrel::classids::Control);
  const int idA = a->Id();
  const int idB = b->Id();
  app_->DestroyControl(a);
  app_->DestroyControl(b);
  // a was freed first and b last, so b's id comes back first.
  EXPECT_EQ(app_->CreateControl(dantrel::classids::Control)->Id(), idB);
  EXPECT_EQ(app_->CreateControl(dantrel::classids::Control)->Id(), idA);
}

TEST_F(AppCore, ReferencesOutsideTheTableResolveToNothing) {
  // A negative id, one far past the end, id 0 with serial 0, and the table size itself, which is
  // the first index past the end.
  const ControlRef cases[] = {{-1, 0}, {9999, 1}, {0, 0}, {app_->ControlTableSize(), 1}};
  for (const ControlRef& ref : cases) EXPECT_EQ(app_->ResolveControlRef(ref), nullptr) << ref.id;
}

TEST_F(AppCore, UnknownClassTakesTheFatalPathAndLeavesNoSlot) {
  const int tableBefore = app_->ControlTableSize();
  // The fixture's fatal handler returns instead of ending the program, so CreateControl has to
  // carry on and answer null.
  EXPECT_EQ(app_->CreateControl(999), nullptr);
  ASSERT_EQ(fatalTexts_.size(), 1u);
  EXPECT_EQ(fatalTexts_[0], QStringLiteral("Control class 999 not found"));
  EXPECT_TRUE(app_->IsShuttingDown());
  // The id allocated for it is free again.
  EXPECT_EQ(app_->AllocateControlId().id, tableBefore);
  // A second fatal error while the first is under way does nothing.
  App::FatalError("second");
  EXPECT_EQ(fatalTexts_.size(), 1u);
}

TEST_F(AppCore, FatalErrorWithoutTextLogsThatItEnds) {
  App::FatalErrorText(QString());
  ASSERT_EQ(fatalTexts_.size(), 1u);
  EXPECT_TRUE(fatalTexts_[0].isEmpty());
  ASSERT_FALSE(logLines_.empty());
  EXPECT_EQ(logLines_.back(), QStringLiteral("Terminating without message"));
}

// The default fatal path, run in a child process: the box it shows is
// written to stderr by a message-box handler, then the exit code is checked.
void FatalPathInChild(const char* text, bool boxEndsTheChild) {
  dantrel::LoadEditorStrings();
  // Static so that the handler needs no capture to reach it. It is set before the handler is
  // installed.
  static bool s_boxEnds = false;
  s_boxEnds = boxEndsTheChild;
  platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& box) {
    std::fprintf(stderr, "box[%s|%u|%s|%s]\n", box.caption.toUtf8().constData(), box.type,
                 box.owner ? "owned" : "no owner", box.text.toUtf8().constData());
    // _Exit flushes nothing, so the text has to be out before it.
    std::fflush(stderr);
    // Code 3 marks that a box appeared, which separates this from the fatal path's own code 1.
    if (s_boxEnds) std::_Exit(3);
    return int(platform::kIdOk);
  });
  // An empty handler brings back the default path, which really ends the process. That is why this
  // runs only in a child.
  App::SetFatalHandler({});
  // The text is passed as an argument and not as the format, so a percent sign in it is harmless.
  App::FatalError("%s", text);
}

TEST(DantrelFatalPath, ShowsAnErrorBoxWithoutOwnerAndEndsWithCodeOne) {
  // The threadsafe style starts the test program afresh for the child instead of only forking, so
  // the child does not inherit a half-copied set of threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FatalPathInChild("Control class 42 not found", false),
              ::testing::ExitedWithCode(1),
              "box\\[Error\\|16\\|no owner\\|Control class 42 not found\\]");
  // An empty text ends the program without a box (a box would end it with 3).
  EXPECT_EXIT(FatalPathInChild("", true), ::testing::ExitedWithCode(1), "");
}

TEST_F(AppCore, RegistryAnswersKindsThroughTheBases) {
  auto& registry = dantrel::CreatorRegistry::Instance();
  namespace ids = dantrel::classids;
  struct Case {
    int classId;
    int asked;
    bool kind;
  };
  // Answers must hold for the class itself and for its bases, but not for siblings such as the
  // paste tool. Id 0 belongs to no class, so asking for it is false.
  const Case cases[] = {
      {ids::SelectRectTool, ids::SelectRectTool, true},
      {ids::SelectRectTool, ids::Tool, true},
      {ids::SelectRectTool, ids::PasteTool, false},
      {ids::Scene, ids::Control, true},
      {ids::Scene, ids::View, false},
      {ids::View, ids::View, true},
      {ids::SelectRectTool, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(registry.IsKindOf(c.classId, c.asked), c.kind) << c.classId;
  // Ids are handed out in the order of registration, starting at 1, so these three fix that order
  // for the built-in classes.
  EXPECT_EQ(dantrel::classids::Control, 1);
  EXPECT_EQ(dantrel::classids::Scene, 2);
  EXPECT_EQ(dantrel::classids::View, 3);
  EXPECT_TRUE(scene_->IsKindOf(dantrel::classids::Scene));
  EXPECT_TRUE(scene_->IsKindOf(dantrel::classids::Control));
  EXPECT_FALSE(scene_->IsKindOf(dantrel::classids::View));
  EXPECT_TRUE(view_->IsKindOf(dantrel::classids::View));
}

TEST_F(AppCore, ClearingTheRegistryForgetsTheClassIds) {
  auto& registry = dantrel::CreatorRegistry::Instance();
  registry.Clear();
  // Clear also writes 0 into the class's own id variable, so an id from before cannot be mistaken
  // for a valid one.
  EXPECT_EQ(dantrel::classids::Scene, 0);
  // The count is 1 with nothing registered, so place 0 stays taken. That is why the next
  // registration gets 1 and 0 can stand for no class.
  EXPECT_EQ(registry.Count(), 1);
  EXPECT_EQ(registry.Register(dantrel::CreatorScene::Get()), 1);
  EXPECT_EQ(dantrel::classids::Scene, 1);
}

TEST_F(AppCore, DispatchStopsAtTheFirstControlThatTakesTheEvent) {
  ProbeControl* first = MakeProbe("first", false);
  ProbeControl* second = MakeProbe("second", true);
  ProbeControl* third = MakeProbe("third", true);
  app_->AddToUpdateList(first);
  app_->AddToUpdateList(second);
  app_->AddToUpdateList(third);

  EXPECT_TRUE(app_->DispatchLButtonDown({1, 2}));
  EXPECT_TRUE(app_->DispatchKeyDown(0x25));
  // The first probe is asked and declines, the second takes the event, and the third never hears
  // of it.
  EXPECT_EQ(g_probeLog,
            (std::vector<QString>{"first:down", "second:down", "first:key", "second:key"}));

  // A control destroyed leaves the update list with its slot.
  app_->DestroyControl(second);
  app_->DestroyControl(third);
  g_probeLog.clear();
  // The only probe left declines, so the dispatch as a whole reports that nobody took the move.
  EXPECT_FALSE(app_->DispatchMouseMove({0, 0}));
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"first:move"}));
}

TEST_F(AppCore, WhileShuttingDownAMoveIsTakenWithoutBeingOffered) {
  // This probe never takes anything, so a true answer below can only come from the app itself.
  app_->AddToUpdateList(MakeProbe("p", false));
  App::FatalError("stop");  // sets the shutting-down flag; the handler returns
  EXPECT_TRUE(app_->IsShuttingDown());
  EXPECT_TRUE(app_->DispatchMouseMove({0, 0}));
  EXPECT_TRUE(g_probeLog.empty());
}

TEST_F(AppCore, EventsPostedDuringDeliveryWaitForTheNextDelivery) {
  ProbeControl* probe = MakeProbe("p", false);
  const ControlRef ref = ControlRef::Set(probe);
  // Events 1 and 2 each post a follow-up, 11 and 12. These are not below 3, so the chain ends
  // there. The callback refers to ref, which must live until the last delivery.
  probe->onEvent = [&](const PostedEvent& event) {
    if (event.value < 3) app_->PostEvent(ref, 0, event.value + 10);
  };
  app_->PostEvent(ref, 0, 1);
  app_->PostEvent(ref, 0, 2);
  app_->DeliverPostedEvents();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"p:event1", "p:event2"}));
  // Both follow-ups wait in the queue. Delivering them in the same round would let a control that
  // keeps posting hold the loop for ever.
  EXPECT_EQ(app_->PendingEventCount(), 2);
  app_->DeliverPostedEvents();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"p:event1", "p:event2", "p:event11", "p:event12"}));
  EXPECT_EQ(app_->PendingEventCount(), 0);
}

TEST_F(AppCore, EventsForAGoneControlAreDropped) {
  ProbeControl* gone = MakeProbe("gone", false);
  const ControlRef goneRef = ControlRef::Set(gone);
  app_->DestroyControl(gone);
  ProbeControl* reused = MakeProbe("reused", false);  // takes the same slot
  // Without the same slot the test would prove nothing: the two references must differ in the
  // serial alone.
  ASSERT_EQ(reused->Id(), goneRef.id);
  app_->PostEvent(goneRef, 0, 1);
  app_->PostEvent(ControlRef::Set(reused), 0, 2);
  app_->DeliverPostedEvents();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"reused:event2"}));
  // The dropped event is removed from the queue as well and not kept for a later try.
  EXPECT_EQ(app_->PendingEventCount(), 0);
}

TEST_F(AppCore, IdleWorkRunsFromTheEventLoopOnlyWhileActiveAndReady) {
  ProbeControl* probe = MakeProbe("p", false);
  const ControlRef ref = ControlRef::Set(probe);
  ProbeControl* doomed = MakeProbe("doomed", false);
  const ControlRef doomedRef = ControlRef::Set(doomed);

  // Inactive: nothing is worked off.
  app_->PostEvent(ref, 0, 1);
  // Queued deletion has two steps: the reference stops resolving at once, but the object lives on
  // until the queue is worked off.
  app_->QueueControlDeletion(doomed);
  EXPECT_EQ(app_->ResolveControlRef(doomedRef), nullptr);  // dead at once
  QCoreApplication::processEvents();
  EXPECT_TRUE(g_probeLog.empty());
  EXPECT_EQ(app_->LiveControlCount(), 4);  // view, scene, both probes

  // Active but minimised: still nothing.
  ui_.ready = false;
  // Being active is not enough: with the window not ready, the event and the deletion both stay
  // queued.
  app_->Activate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(g_probeLog.empty());

  // Back: activation works the queues off from the event loop.
  ui_.ready = true;
  app_->Activate();
  QCoreApplication::processEvents();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"p:event1"}));
  // Four controls less the doomed one. The same pass delivered the event and carried out the
  // deletion.
  EXPECT_EQ(app_->LiveControlCount(), 3);

  // While active, a new post is delivered at the next turn of the loop,
  // and one posted during that delivery at the turn after.
  probe->onEvent = [&](const PostedEvent& event) {
    if (event.value == 2) app_->PostEvent(ref, 0, 3);
  };
  app_->PostEvent(ref, 0, 2);
  // One turn delivers event 2 and the next delivers event 3, which was posted during the first, so
  // the loop has to be run twice.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"p:event1", "p:event2", "p:event3"}));

  app_->Deactivate();
  app_->PostEvent(ref, 0, 4);
  QCoreApplication::processEvents();
  // Event 4 was posted after deactivation and stays undelivered, so the log keeps its three
  // entries.
  EXPECT_EQ(g_probeLog.size(), 3u);
}

TEST_F(AppCore, AnExceptionThatLeavesTheEventLoopEndsRunWithAFailureCode) {
  // The child ends with 5 only if Run returned 1, and with 6 for any other answer, so an exit code
  // from elsewhere cannot pass for success.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a child process: the loop is left by the exception, Run answers.
  EXPECT_EXIT(
      {
        QTimer::singleShot(0, [] { throw std::runtime_error("lost"); });
        const int result = app_->Run();
        std::_Exit(result == 1 ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST_F(AppCore, ActivationReachesTheUpdateListAndTheTitle) {
  app_->AddToUpdateList(MakeProbe("p", false));
  // Setting up may already have touched the title, so only the growth is checked.
  const int titles = ui_.titleUpdates;
  app_->Activate();
  app_->Deactivate();
  EXPECT_EQ(g_probeLog, (std::vector<QString>{"p:activate", "p:deactivate"}));
  EXPECT_TRUE(!app_->IsActive());
  EXPECT_GT(ui_.titleUpdates, titles);
}

TEST_F(AppCore, ShutdownDeletesEveryControl) {
  MakeProbe("a", false);
  MakeProbe("b", false);
  app_->Shutdown();
  // The count covers the view and the scene too, not just the two probes. The pointers to them
  // must be cleared with them, as checked next.
  EXPECT_EQ(app_->LiveControlCount(), 0);
  EXPECT_EQ(app_->CurrentScene(), nullptr);
  EXPECT_EQ(app_->CanvasView(), nullptr);
}

TEST_F(AppCore, LogLinesAreFormattedAndSilentWhileShuttingDown) {
  // Removes the lines written during set-up, so the whole list can be compared.
  logLines_.clear();
  app_->Log("Opening %s (%d)", "a.png", 3);
  EXPECT_EQ(logLines_, (std::vector<QString>{"Opening a.png (3)"}));
  // No cut: a long line reaches the sink whole.
  const std::string longText(5000, 'x');
  app_->Log("%s", longText.c_str());
  EXPECT_EQ(logLines_.back().size(), 5000);
  app_->Shutdown();
  app_->Log("late");
  // The two lines from before the shutdown are still there and the late one is not.
  EXPECT_EQ(logLines_.size(), 2u);
}

TEST_F(AppCore, MessagesAreFormattedAndSilentWhileShuttingDown) {
  // Answers are queued in advance, as the fake interface shows no real box that could be clicked.
  ui_.answers.push_back(platform::kIdYes);
  EXPECT_EQ(app_->MessageBoxId(dantrel::strings::kUseTargetFolder, "/pics/", 36),
            platform::kIdYes);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("\"/pics/\"")));
  EXPECT_EQ(ui_.messages[0].type, 36u);

  logLines_.clear();
  app_->ErrorMessage(dantrel::strings::kErrorOpening, "/x/a.png");
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, QStringLiteral("Error opening /x/a.png"));
  EXPECT_EQ(ui_.messages[1].type, unsigned(platform::kMbOk | platform::kMbIconError));
  // An error goes to the log with the same text as the box, while the question before it left no
  // line.
  EXPECT_EQ(logLines_, (std::vector<QString>{"Error opening /x/a.png"}));

  app_->Shutdown();
  // With no box to ask, the answer is Cancel, so a caller does not take the silence for a yes.
  EXPECT_EQ(app_->MessageBoxId(dantrel::strings::kSaveChanges, QString(), 35), platform::kIdCancel);
  app_->ErrorMessage(dantrel::strings::kErrorOpening, "b");
  EXPECT_EQ(ui_.messages.size(), 2u);
}

TEST_F(AppCore, HandOffTargetFolderEndsWithASeparator) {
  app_->SetTargetFolder("/pics");
  // The separator is added here, so a file name can be appended to the folder directly.
  EXPECT_EQ(app_->TargetFolder(), QStringLiteral("/pics/"));
  EXPECT_TRUE(app_->IsHandOff());
  app_->SetTargetFolder(QString());
  // An empty folder must stay empty: with a separator added it would look like a target and leave
  // the hand-off switched on.
  EXPECT_FALSE(app_->IsHandOff());
}

// ---- Cursors and fonts ----------------------------------------------------------------------

TEST_F(AppCore, CursorsComeFromPicturesWhenPresentElseFromShapes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage arrow(32, 32, QImage::Format_ARGB32);
  arrow.fill(Qt::transparent);
  ASSERT_TRUE(arrow.save(dantrel::CursorTable::PicturePath(folder.path(), 3014), "PNG"));
  QFile broken(dantrel::CursorTable::PicturePath(folder.path(), 3040));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  // Closed before Load, so the bytes are on disk when the table tries to read them.
  broken.close();

  logLines_.clear();
  dantrel::CursorTable& table = app_->Cursors();
  table.Load(folder.path());
  // Each index must have a cursor, including the one whose picture is broken, because shapes fill
  // the gaps.
  for (int i = 0; i < dantrel::CursorTable::kCount; ++i) EXPECT_TRUE(table.IsLoaded(i)) << i;
  EXPECT_TRUE(table.FromPicture(16));  // pan, resource 3014
  EXPECT_FALSE(table.FromPicture(17));  // zoom, resource 3040: unreadable
  EXPECT_EQ(table.Get(17).shape(), Qt::SizeVerCursor);
  // Only a picture that exists but cannot be read is logged. The many missing ones are normal and
  // stay silent.
  EXPECT_EQ(logLines_, (std::vector<QString>{"Error loading cursor 3040"}));
  EXPECT_EQ(table.Get(2).shape(), Qt::CrossCursor);
  // An index past the table gives the arrow rather than reading outside it.
  EXPECT_EQ(table.Get(99).shape(), Qt::ArrowCursor);
  struct Case {
    int index;
    int resource;
  };
  const Case cases[] = {{3, 3007}, {8, 2078}, {16, 3014}, {23, 3015}, {27, 3050}};
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::CursorTable::Describe(c.index).resource, c.resource);
  app_->Shutdown();
  EXPECT_FALSE(table.IsLoaded(0));
}

TEST_F(AppCore, FontsHaveTheirSizes) {
  dantrel::EditorFonts& fonts = app_->Fonts();
  fonts.Create();
  // The dialog font is measured in points and so follows the screen's resolution, while the small
  // font has a fixed size in pixels.
  EXPECT_EQ(fonts.DialogFont().pointSize(), 8);
  EXPECT_EQ(fonts.SmallFont().pixelSize(), 10);
  EXPECT_GT(fonts.DialogFontHeight(), 0);
  EXPECT_GT(fonts.SmallFontHeight(), 0);
}

// ---- Options ----------------------------------------------------------------------------------

TEST_F(AppCore, StoredOptionsPersistAndToolOptionsReset) {
  dantrel::EditorSettings& settings = app_->Settings();
  EXPECT_EQ(settings.colorScheme, 5);
  EXPECT_EQ(settings.drawColor, 0x000000FFu);
  EXPECT_EQ(settings.replaceOldColor, 0x00FFD5AAu);
  std::array<uint32_t, 16> colors{};
  colors[0] = 0x00123456;
  colors[15] = 0xFF00FF00;
  EXPECT_TRUE(settings.SetColorScheme(2));
  EXPECT_TRUE(settings.SetBackColor(0x010101));
  EXPECT_TRUE(settings.SetReverseZoom(true));
  EXPECT_TRUE(settings.SetOptionsDockPos(0));
  EXPECT_TRUE(settings.SetCustomColors(colors));
  // These three are plain fields set without a setter, which is the visible difference from the
  // stored options above.
  settings.drawSize = 40;
  settings.fillColor = 0x00112233;
  settings.selectMode = 0;

  // New and Open reset: tool options go back, stored ones stay.
  settings.Reset();
  EXPECT_EQ(settings.drawSize, 16);
  EXPECT_EQ(settings.fillColor, 0x00FFFFFFu);
  EXPECT_EQ(settings.selectMode, 2);
  EXPECT_EQ(settings.colorScheme, 2);
  EXPECT_EQ(settings.backColor, 0x010101u);
  EXPECT_TRUE(settings.reverseZoom);
  EXPECT_EQ(settings.optionsDockPos, 0);
  EXPECT_EQ(settings.customColors, colors);

  // A restart reads them from the profile.
  dantrel::EditorSettings again(*profile_);
  EXPECT_EQ(again.colorScheme, 2);
  EXPECT_EQ(again.customColors, colors);
  // The fallback of -1 would show up if the key had never been written.
  EXPECT_EQ(profile_->GetProfileInt("Settings", "ReverseZoom", -1), 1);
}

TEST_F(AppCore, StoredValuesAreReadWithTheirRules) {
  // ReverseZoom: any non-zero number is on; CustomColors only at 64 bytes.
  ASSERT_TRUE(profile_->WriteProfileInt("Settings", "ReverseZoom", 5));
  // Sixteen colours of four bytes make 64, so 63 is one short. The whole entry is ignored and all
  // colours stay 0, with no partial reading.
  ASSERT_TRUE(profile_->WriteProfileBinary("Settings", "CustomColors", QByteArray(63, '\x11')));
  dantrel::EditorSettings settings(*profile_);
  EXPECT_TRUE(settings.reverseZoom);
  EXPECT_EQ(settings.customColors, (std::array<uint32_t, 16>{}));
  settings.SetReverseZoom(true);
  // The option was already on, yet the setter still writes, so the odd 5 in the profile becomes a
  // plain 1.
  EXPECT_EQ(profile_->GetProfileInt("Settings", "ReverseZoom", -1), 1);
}

TEST_F(AppCore, NewDocumentResetsToolOptions) {
  app_->Settings().drawSize = 3;
  // The reset is reached here through the scene, not by calling Reset on the settings directly.
  ASSERT_TRUE(scene_->NewDocument());
  EXPECT_EQ(app_->Settings().drawSize, 16);
}

}  // namespace
