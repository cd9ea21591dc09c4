// The document and its embedded-document items: the file commands, the
// item's place and size, extent changes, change reports to the owner, and
// the stored bytes kept unchanged.

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/document.h"
#include "core/persist.h"
#include "core/scene.h"
#include "support/fakeapp.h"

namespace {

// The constructor swaps this object in as the current hooks and keeps the former ones, which the
// destructor puts back. It needs no call from a test: while it lives, file commands land in a list
// in call order and the other two calls are counted.
class RecordingDocumentHooks : public DocumentHooks {
 public:
  RecordingDocumentHooks() { previous_ = SetDocumentHooks(this); }
  ~RecordingDocumentHooks() override { SetDocumentHooks(previous_); }
  void FileNew() override { calls.push_back(Doc::kCmdNew); }
  void FileOpen() override { calls.push_back(Doc::kCmdOpen); }
  void FileSave() override { calls.push_back(Doc::kCmdSave); }
  void FileSaveAs() override { calls.push_back(Doc::kCmdSaveAs); }
  void EditLinks() override { calls.push_back(Doc::kCmdEditLinks); }
  void InvalidateView() override { ++invalidations; }
  void ShowEmbeddingUnavailable() override { ++unavailable; }

  std::vector<int> calls;
  int invalidations = 0;
  int unavailable = 0;

 private:
  DocumentHooks* previous_ = nullptr;
};

// The plan object that shows an item.
class Holder : public Object {
 public:
  static constexpr int kClassId = kClassCadOle;
  Holder(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(1, 1, 1)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void OnPostedEvent(const PostedEvent& event) override { events.push_back(event.kind); }
  std::vector<int> events;
};

// Makes a scene and a current document for the items. The destructor body runs while the members
// are still alive, so the former document is restored before doc goes, and the controls are
// destroyed while their table is still the current one.
class DocumentTest : public testing::Test {
 protected:
  DocumentTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&holderCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    previousDoc_ = SetDoc(&doc);
  }
  ~DocumentTest() override {
    SetDoc(previousDoc_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  FakeApp app;
  RecordingDocumentHooks hooks;
  CreatorRegistry registry;
  ClassCreator<Holder> holderCreator;
  ControlTable table;
  Scene* scene = nullptr;
  Doc doc;

 private:
  ControlTable* previousTable_ = nullptr;
  Doc* previousDoc_ = nullptr;
};

TEST_F(DocumentTest, FileCommandsGoToTheMainWindow) {
  for (int command : {Doc::kCmdNew, Doc::kCmdOpen, Doc::kCmdSave, Doc::kCmdSaveAs,
                      Doc::kCmdEditLinks}) {
    EXPECT_TRUE(doc.OnCommand(command)) << command;
  }
  // A code that lies between two handled ones but is not handled itself: the answer is false and
  // nothing is added to the recorded calls.
  EXPECT_FALSE(doc.OnCommand(57602));
  EXPECT_EQ(hooks.calls, (std::vector<int>{57600, 57601, 57603, 57604, 57857}));

  // Set first, so that the false two lines down proves OnNewDocument clears the flag.
  doc.SetModified(true);
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(doc.IsCompoundFile());
}

TEST_F(DocumentTest, ItemsJoinTheDocumentForTheirLife) {
  {
    // The items are given no document; they join the one the fixture made current, in order of
    // construction. Leaving the block destroys them, which must take them out of the list again.
    OleItem first;
    OleItem second;
    EXPECT_EQ(doc.Items(), (std::vector<OleItem*>{&first, &second}));
    EXPECT_EQ(doc.GetInPlaceActiveItem(), nullptr);
  }
  EXPECT_TRUE(doc.Items().empty());
}

TEST_F(DocumentTest, ResizingInPlaceStoresTheSizeAndKeepsThePlace) {
  OleItem item;
  EXPECT_EQ(item.OnGetItemPosition(), (PixelRect{30, 30, 130, 130}));
  item.ClearNeedsRedraw();
  scene->ClearModified();

  // Only the size of the new rectangle is used: 450 - 200 = 250 wide and 170 - 50 = 120 high. The
  // corner stays at 30, 30, so the item now ends at 280, 150.
  ASSERT_TRUE(item.OnChangeItemPosition({200, 50, 450, 170}));
  EXPECT_EQ(item.Width(), 250);
  EXPECT_EQ(item.Height(), 120);
  EXPECT_EQ(item.OnGetItemPosition(), (PixelRect{30, 30, 280, 150}));
  EXPECT_TRUE(item.NeedsRedraw());
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(DocumentTest, ExtentChangesAreTakenUnlessTheItemIsActive) {
  struct Case {
    OleItem::State state;
    bool taken;
  };
  const std::vector<Case> cases = {
      {OleItem::kLoaded, true},
      {OleItem::kOpen, true},
      {OleItem::kActive, false},
      {OleItem::kActiveUI, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    OleItem item;
    item.SetState(c.state);
    item.ClearNeedsRedraw();
    scene->ClearModified();
    // 2 x 1 inches at 96 pixels an inch.
    item.SetReportedExtent(5080, 2540);
    // The extent counts 2540 units to the inch, so 5080 gives 2 inches or 192 pixels. An active
    // item keeps its 100 by 100 and marks neither itself nor the scene.
    item.UpdateExtent();
    EXPECT_EQ(item.Width(), c.taken ? 192 : 100);
    EXPECT_EQ(item.Height(), c.taken ? 96 : 100);
    EXPECT_EQ(scene->IsModified(), c.taken);
    EXPECT_EQ(item.NeedsRedraw(), c.taken);
  }
}

TEST_F(DocumentTest, ChangesReachTheOwnerWhileItLives) {
  auto* holder = static_cast<Holder*>(table.CreateControl(Holder::kClassId));
  OleItem item;
  item.SetOwner(holder->GetRef());
  item.ClearNeedsRedraw();

  item.OnChange(0, 0);
  table.DeliverPostedEvents();
  EXPECT_EQ(holder->events, std::vector<int>{1});
  EXPECT_TRUE(item.NeedsRedraw());
  EXPECT_EQ(hooks.invalidations, 1);

  // Other codes only repaint.
  item.OnChange(3, 0);
  table.DeliverPostedEvents();
  // The list is not emptied between the steps, so a single entry here means the second change
  // posted nothing to the owner.
  EXPECT_EQ(holder->events, std::vector<int>{1});
  EXPECT_EQ(hooks.invalidations, 2);

  // After the owner was deleted only the view repaints.
  table.DestroyControl(holder);
  item.OnChange(0, 0);
  table.DeliverPostedEvents();
  EXPECT_EQ(hooks.invalidations, 3);
}

TEST_F(DocumentTest, StoredBytesComeBackUnchangedAndVerbsAreRefused) {
  std::vector<uint8_t> bytes(700);
  // Bytes wrap at 256: index 6 gives 233, index 7 gives 270, stored as 14. As 37 is odd, 256 steps
  // in a row give all byte values, zero included.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  OleItem item;
  item.SetStoredBytes(bytes);

  DynMemStream memory;
  {
    // The block ends the writer before the memory is rewound and read back.
    PersistStream writer(&memory, false, false);
    item.Save(writer);
  }
  memory.Rewind();
  OleItem copy;
  PersistStream reader(&memory, true, false);
  ASSERT_TRUE(copy.Load(reader));
  EXPECT_EQ(copy.StoredBytes(), bytes);

  for (int verb : {OleItem::kVerbShow, OleItem::kVerbOpen}) EXPECT_FALSE(copy.DoVerb(verb));
  EXPECT_EQ(hooks.unavailable, 2);
  EXPECT_EQ(copy.StoredBytes(), bytes);
}

}  // namespace
