/*
 * Exercises the resource manager with a fake resource that notes each load, unload, deletion and
 * device call in a journal the test can read. Fixture tests register fakes through Make, which
 * hands them to the manager, then set the frame time, purge, and compare the journal and the
 * lookups with what they expect. The frame time is static state of ResMgr, so the fixture sets it
 * before a test and clears it afterwards. The manager deletes what it holds, while a ResRef only
 * moves the use count.
 */
#include "core/resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "support/fakeapp.h"

namespace {

// What happened to the fake resources, by name.
struct Journal {
  QStringList loads, unloads, deletions, deviceCalls;
};

class FakeResource : public Resource {
 public:
  FakeResource(const QString& name, Journal* journal, bool deletable = false)
      : Resource(name), journal_(journal), deletable_(deletable) {}
  ~FakeResource() override { journal_->deletions.append(GetName()); }

  void Load() override { journal_->loads.append(GetName()); }
  // The answer matters to an ordinary purge: true lets the manager delete the resource, false
  // keeps it registered but unloaded, so that a later Use loads it again.
  bool Unload() override {
    journal_->unloads.append(GetName());
    MarkUsed(false);
    return deletable_;
  }
  void OnDeviceLost() override { journal_->deviceCalls.append("lost " + GetName()); }
  void OnDeviceReset() override { journal_->deviceCalls.append("reset " + GetName()); }

 private:
  // Borrowed: the destructor still writes to it, so it must outlive the resource.
  Journal* journal_;
  bool deletable_;
};

class ResMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(app.programFolder + "data/textures");
    ResMgr::SetCurrentFrameTime(5000);
  }
  // The frame time is static, so without this the value would carry over into the next test.
  void TearDown() override { ResMgr::SetCurrentFrameTime(0); }

  // A new resource registered with the manager (use count 1).
  FakeResource* Make(const QString& name, bool deletable = false) {
    // Ownership passes to the manager in Add. The returned pointer dangles once a purge has
    // dropped the resource.
    auto* resource = new FakeResource(name, &journal, deletable);
    manager.Add(resource);
    return resource;
  }

  // The application's once-a-second purge at a frame time.
  void PurgeAt(uint32_t frameTime) {
    ResMgr::SetCurrentFrameTime(frameTime);
    // The cutoff lies one second back: at 61000 it is 60000, so a last use at 60500 is too recent,
    // while at 61501 it is 60501 and the resource goes. The subtraction is unsigned, so frameTime
    // must be at least 1000.
    manager.PurgeUnused(frameTime - 1000, false);
  }

  FakeApp app;
  // Declared before manager and so destroyed after it: the manager's destructor deletes the
  // remaining fakes, and they still append their names here.
  Journal journal;
  ResMgr manager;
};

TEST_F(ResMgrTest, UseLoadsOnceAndStampsTheFrameTime) {
  FakeResource* a = Make("data\\textures\\a.jpg");
  EXPECT_EQ(a->GetUseCount(), 1);
  EXPECT_FALSE(a->IsLoaded());
  a->Use();
  ResMgr::SetCurrentFrameTime(5100);
  // The resource is already loaded, so this call only moves the time stamp from 5000 to 5100.
  a->Use();
  EXPECT_EQ(journal.loads, QStringList{"data\\textures\\a.jpg"});
  EXPECT_EQ(a->GetLastUse(), 5100u);
}

TEST_F(ResMgrTest, AResourceHeldElsewhereIsNeverPurgedAndGoesOnceReleasedAndIdle) {
  FakeResource* a = Make("data\\textures\\a.jpg");
  ResRef<FakeResource> holder(a);
  EXPECT_EQ(a->GetUseCount(), 2);
  a->Use();  // frame 5000
  // The last use is 55 seconds old by now, so only the holder's count of 2 protects the resource.
  PurgeAt(60000);
  EXPECT_TRUE(a->IsLoaded());
  EXPECT_TRUE(journal.unloads.isEmpty());

  holder.Release();
  EXPECT_EQ(a->GetUseCount(), 1);
  // Used at 60500: not yet idle for a second at 61000.
  ResMgr::SetCurrentFrameTime(60500);
  a->Use();
  PurgeAt(61000);
  EXPECT_TRUE(a->IsLoaded());
  PurgeAt(61501);
  EXPECT_FALSE(a->IsLoaded());
  // Its Unload said "keep me": still registered, and it reloads on use.
  EXPECT_EQ(manager.Find("data\\textures\\a.jpg"), a);
  a->Use();
  EXPECT_EQ(journal.loads.size(), 2);
}

TEST_F(ResMgrTest, PurgeDecisionsByUseCountLastUseAndUnloadAnswer) {
  // name, extra holders, used at (0: never), Unload's answer
  const struct {
    const char* name;
    int holders;
    uint32_t usedAt;
    bool deletable;
    bool loadedAfter;
    bool registeredAfter;
  } cases[] = {
      {"idle_kept", 0, 1000, false, false, true},
      {"idle_clone", 0, 1000, true, false, false},
      {"recent", 0, 9500, true, true, true},
      {"never_used", 0, 0, true, false, true},
      {"held", 1, 1000, true, true, true},
      {"held_twice", 2, 1000, true, true, true},
  };
  // These references die at the end of the test body, before the fixture's manager, so each
  // releases a resource that still exists.
  std::vector<std::unique_ptr<ResRef<FakeResource>>> holders;
  for (const auto& c : cases) {
    FakeResource* r = Make(c.name, c.deletable);
    for (int i = 0; i < c.holders; ++i)
      holders.push_back(std::make_unique<ResRef<FakeResource>>(r));
    // A zero skips Use altogether: the resource stays unloaded instead of being loaded with a
    // stamp of 0.
    if (c.usedAt) {
      ResMgr::SetCurrentFrameTime(c.usedAt);
      r->Use();
    }
  }
  // The cutoff is 9000: uses at 1000 are older, the one at 9500 is newer. never_used has nothing
  // to unload, so Unload is not asked and its answer of true cannot drop it.
  PurgeAt(10000);
  for (const auto& c : cases) {
    auto* r = static_cast<FakeResource*>(manager.Find(c.name));
    EXPECT_EQ(r != nullptr, c.registeredAfter) << c.name;
    if (r) {
      EXPECT_EQ(r->IsLoaded(), c.loadedAfter) << c.name;
    }
  }
  EXPECT_EQ(journal.deletions, QStringList{"idle_clone"});
  EXPECT_FALSE(journal.unloads.contains("never_used"));
}

TEST_F(ResMgrTest, PurgingWithTheAllFlagDropsWhatOnlyTheManagerHolds) {
  FakeResource* used = Make("used_now");
  Make("never_used");
  FakeResource* held = Make("held");
  ResRef<FakeResource> holder(held);
  used->Use();
  held->Use();
  // With the flag set, a use count of 1 is enough: used_now goes although its Unload answers
  // false, and never_used goes without having been loaded.
  manager.PurgeUnused(0xFFFFFFFFu, true);
  EXPECT_EQ(manager.Find("used_now"), nullptr);
  EXPECT_EQ(manager.Find("never_used"), nullptr);
  EXPECT_EQ(manager.Find("held"), held);
  EXPECT_EQ(journal.unloads, QStringList{"used_now"});  // only a loaded one is unloaded
  // Sorted so that the test does not depend on the order in which the purge deletes.
  journal.deletions.sort();
  EXPECT_EQ(journal.deletions, (QStringList{"never_used", "used_now"}));
}

TEST_F(ResMgrTest, ADroppedResourceIsGoneAndItsSlotIsReused) {
  Make("first");
  FakeResource* second = Make("second", true);
  Make("third");
  second->Use();
  PurgeAt(20000);
  EXPECT_EQ(manager.Find("second"), nullptr);
  // Slots follow the order of Add, so second had slot 1. Dropping it leaves a null there and does
  // not move third down.
  EXPECT_EQ(manager.ResourceAt(1), nullptr);
  FakeResource* fourth = Make("fourth");
  EXPECT_EQ(manager.ResourceAt(1), fourth);
  EXPECT_EQ(manager.SlotCount(), 3);
  EXPECT_EQ(manager.Count(), 3);
}

TEST_F(ResMgrTest, NamesAreFoundByTheirRelativeFormIgnoringCase) {
  QFile file(app.programFolder + "data/textures/Bark.jpg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  FakeResource* bark = Make("data\\textures\\Bark.jpg");
  FakeResource* model = Make("data\\plant\\oak.qvm|Accessory1");
  FakeResource* tiled = Make("data\\textures\\Bark.jpg*2*10");

  const struct {
    QString name;
    Resource* expected;
  } cases[] = {
      {app.programFolder + "data/textures/Bark.jpg", bark},
      {"data\\textures\\bark.JPG", bark},
      {"DATA/Textures/BARK.jpg", bark},
      {".\\data\\textures\\Bark.jpg", bark},
      {"data\\plant\\OAK.qvm|accessory1", model},
      {"data\\plant\\oak.qvm|Accessory2", nullptr},
      {"data\\plant\\oak.qvm", nullptr},
      {"data\\textures\\bark.jpg*2*10", tiled},
      {"data\\textures\\bark.jpg*2*11", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(manager.Find(c.name), c.expected) << c.name.toStdString();
}

TEST_F(ResMgrTest, RenameMovesTheResourceToItsNewName) {
  FakeResource* a = Make("data\\textures\\new1.jpg");
  // The old name comes as a full path in another case, so Rename has to resolve it the way Find
  // does. The resource keeps slot 0.
  manager.Rename(app.programFolder + "data/textures/NEW1.jpg", "data\\textures\\Rock.jpg");
  EXPECT_EQ(manager.Find("data\\textures\\new1.jpg"), nullptr);
  EXPECT_EQ(manager.Find("data\\textures\\rock.jpg"), a);
  EXPECT_EQ(a->GetName(), "data\\textures\\Rock.jpg");
  EXPECT_EQ(manager.ResourceAt(0), a);
  manager.Rename("data\\textures\\unknown.jpg", "data\\textures\\x.jpg");  // nothing
  EXPECT_EQ(manager.Count(), 1);
}

TEST_F(ResMgrTest, DroppingAnOlderResourceOfTheSameNameKeepsTheNewerOneFindable) {
  FakeResource* old = Make("shared", true);
  old->Use();
  // Registered again under the same name (callers should not, but may).
  FakeResource* newer = Make("shared");
  // The reference and the missing Use both shield newer, so the purge can only take old, whose use
  // at 5000 lies before the cutoff of 19000.
  ResRef<FakeResource> holder(newer);
  PurgeAt(20000);
  EXPECT_EQ(journal.deletions, QStringList{"shared"});
  EXPECT_EQ(manager.Find("shared"), newer);
}

// Both uses stamp a time of 0, so the loaded state cannot be read from a nonzero last use; if it
// were, the second Use would load again.
TEST_F(ResMgrTest, AFrameTimeOfZeroStillMarksTheResourceLoaded) {
  ResMgr::SetCurrentFrameTime(0);
  FakeResource* a = Make("a");
  a->Use();
  a->Use();
  EXPECT_TRUE(a->IsLoaded());
  EXPECT_EQ(journal.loads.size(), 1);
}

TEST_F(ResMgrTest, DeviceCallsReachEveryResource) {
  Make("a");
  Make("b");
  manager.OnDeviceLost();
  manager.OnDeviceReset();
  EXPECT_EQ(journal.deviceCalls, (QStringList{"lost a", "lost b", "reset a", "reset b"}));
}

TEST(ResMgrLifetimeTest, TheManagerDeletesEverythingItHoldsWhateverTheCount) {
  FakeApp app;
  Journal journal;
  auto* held = new FakeResource("held", &journal);
  {
    ResMgr manager;
    EXPECT_TRUE(manager.IsEvictionEnabled());
    manager.Add(held);
    // The count is now 2, yet the manager's destructor at the end of the block deletes the
    // resource all the same.
    held->AddRef();
    manager.Add(new FakeResource("plain", &journal));
  }
  EXPECT_EQ(journal.deletions, (QStringList{"held", "plain"}));
}

TEST(ResRefTest, CountsFollowAssignmentsCopiesAndDestruction) {
  Journal journal;
  // These live on the stack without a manager, so their count starts at 0, and a reference that
  // deleted at zero would free a local variable.
  FakeResource a("a", &journal);
  FakeResource b("b", &journal);
  {
    ResRef<FakeResource> first(&a);
    ResRef<FakeResource> copy = first;
    EXPECT_EQ(a.GetUseCount(), 2);
    copy = &b;
    EXPECT_EQ(a.GetUseCount(), 1);
    EXPECT_EQ(b.GetUseCount(), 1);
    copy = &b;  // the same resource again changes nothing
    EXPECT_EQ(b.GetUseCount(), 1);
    first.Release();
    EXPECT_EQ(a.GetUseCount(), 0);
    EXPECT_FALSE(first);
    first.Release();  // holding none: nothing
    EXPECT_EQ(a.GetUseCount(), 0);
  }
  EXPECT_EQ(b.GetUseCount(), 0);
  EXPECT_TRUE(journal.deletions.isEmpty());  // references never delete
}

}  // namespace
