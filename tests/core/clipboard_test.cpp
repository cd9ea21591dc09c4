// Copied selections: copy, cut, paste and paste in place through the
// clipboard, the offset of pasted copies, duplicates under a matrix,
// selection files, attached objects that travel with their host, and
// clipboard data that is damaged or hostile.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/persist.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// A 10-inch block at a position, with an optional texture path; it may be
// attached to a host block (the reference is stored and remapped like the
// doors of a building).
class Block : public Object {
 public:
  // Borrows the id of the box class, so the registry makes a Block wherever a copied text says
  // [Class]=BoxObj.
  static constexpr int kClassId = kClassBoxObj;
  Block(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  // The position is the low corner, so the centre lies 5 inches further on each axis. Paste
  // offsets are worked out from that centre, not from the corner.
  BoundingBox GetBounds() const override { return BoundingBox(pos, pos + Point3(10, 10, 10)); }
  Matrix4 GetMatrix() const override { return Matrix4::Translation(pos.x, pos.y, pos.z); }
  // Keeps the translation and drops rotation and scale. That is enough here because a block is
  // described by its position alone.
  void SetMatrix(const Matrix4& matrix) override { pos = matrix.GetTranslation(); }
  // Runs the position through the matrix as a point, so a mirror in x turns (10, 0, 20) into (-10,
  // 0, 20).
  void BakeTransform(const Matrix4& matrix) override { pos = TransformCoord(pos, matrix); }
  Object* GetHost() const override { return host.GetObject(); }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    // Only index -1 adds the attached objects; for other indexes the targets stay as they are.
    // References that no longer lead to an object are skipped.
    if (index != -1) return;
    for (const ControlRef& ref : attached) {
      if (Object* object = ref.GetObject()) targets.push_back(object);
    }
  }
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WritePoint3("Pos", pos);
    stream.WritePath("Texture", texture);
    // The link is stored from the attached side alone. The host's attached list is not written, so
    // a loaded host starts with an empty list.
    host.Write(stream);
  }
  // Reads the fields in the order Save writes them. The defaults matter for the hand-written texts
  // below, which give a position but no texture.
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadPoint3("Pos", pos, Point3());
    stream.ReadPath("Texture", texture, QString());
    host.Read(stream);
  }
  void RemapRefs(PersistStream& stream) override {
    Object::RemapRefs(stream);
    // The reference just read still names the host of the source object. The stream translates it
    // to the copy made in the same load; without this step a pasted door would hang on the
    // original building. A block without a host skips the lookup.
    host.Set(host.IsNone() ? nullptr : stream.LookupLoadedControl(host));
  }

  Point3 pos;
  QString texture;
  ControlRef host;
  std::vector<ControlRef> attached;
};

// A ground region: a block drawn in the regions' priority group.
class RegionBlock : public Block {
 public:
  // Registers under the region class, so it can be told apart from Block by its id although it
  // shares its storage code.
  static constexpr int kClassId = kClassRegion;
  using Block::Block;
  int GetClassId() const override { return kClassId; }
  uint32_t GetRenderPriority() const override { return render; }
  void SetRenderPriority(uint32_t value) override { render = value; }
  void Save(PersistStream& stream) override {
    Block::Save(stream);
    stream.WriteUInt("Render", render);
  }
  void Load(PersistStream& stream) override {
    Block::Load(stream);
    // A text without this field falls back to the same value a new region starts with.
    stream.ReadUInt("Render", render, 0x3000001);
  }

  uint32_t render = 0x3000001;
};

// Keeps the clipboard in a map, so tests can look at the stored bytes or put their own there
// without the system clipboard.
class FakeClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& format) const override { return data.count(format) > 0; }
  bool SetData(const QString& format, const QByteArray& bytes) override {
    // Refuses before clearing, so a failed write leaves the earlier contents in place.
    if (!writable) return false;
    // New data replaces all formats, not just the one being written.
    data.clear();
    data[format] = bytes;
    return true;
  }
  bool GetData(const QString& format, QByteArray& out) const override {
    auto it = data.find(format);
    // On a missing format the output is left untouched, so callers have to look at the result.
    if (it == data.end()) return false;
    out = it->second;
    return true;
  }

  std::map<QString, QByteArray> data;
  bool writable = true;
};

class FakePlacement : public PastePlacement {
 public:
  float GetGridSize() const override { return grid; }
  // Without a view the point is returned unchanged, which plays the case of a source that is still
  // visible.
  Point3 PlaceInView(const Point3& point) const override { return view ? *view : point; }
  Point3 SnapToGrid(const Point3& p, float step) const override {
    // Rounds x and z to the nearest multiple of the step and leaves the height alone: 1000 / 24 is
    // 41.67, so x becomes 42 * 24 = 1008. A step of 0 would give NaN.
    return Point3(std::round(p.x / step) * step, p.y, std::round(p.z / step) * step);
  }

  float grid = 24.0f;
  std::optional<Point3> view;  // the middle of the view when set
};

class ClipboardTest : public testing::Test {
 public:
  // The table works from the registry, so the registry has to be declared before it. The table is
  // made current before the scene is created, and each global service that is replaced is
  // remembered for the destructor.
  ClipboardTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&blockCreator);
    registry.Register(&regionCreator);
    registry.Register(&moveToolCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    previousClipboard_ = SetClipboardService(&clipboard);
    previousPlacement_ = SetPastePlacement(&placement);
    // Records the message and answers OK, so no dialog opens and a test can count what the user
    // would have seen.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r);
      return platform::kIdOk;
    });
  }
  ~ClipboardTest() override {
    // The history is emptied first, while the objects its commands may refer to still exist. The
    // objects are then destroyed while their table is still the current one, and only after that
    // does the previous table return.
    history.Clear();
    SetCommandHistory(previousHistory_);
    SetClipboardService(previousClipboard_);
    SetPastePlacement(previousPlacement_);
    platform::SetMessageBoxHandler(previousHandler_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  Block* AddBlock(const Point3& pos, bool selected = true) {
    auto* block = static_cast<Block*>(table.CreateControl(kClassBoxObj));
    block->pos = pos;
    // Goes straight to the scene and not through a command, so setting up a test leaves the undo
    // history empty.
    scene->AddObject(*block, true);
    block->Select(selected);
    return block;
  }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    return out;
  }
  std::vector<Block*> AllBlocks() const {
    std::vector<Block*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      // The cast below is unchecked, so the kind has to be tested first. The scene may hold
      // objects that are no Blocks.
      if (object->IsKindOf(kClassBoxObj)) out.push_back(static_cast<Block*>(object));
    }
    return out;
  }
  // The blocks that are not among the given ones.
  std::vector<Block*> Others(const std::vector<Block*>& known) const {
    std::vector<Block*> out;
    for (Block* block : AllBlocks()) {
      if (std::find(known.begin(), known.end(), block) == known.end()) out.push_back(block);
    }
    return out;
  }
  static std::vector<Point3> Positions(std::vector<Block*> blocks) {
    std::vector<Point3> out;
    for (Block* block : blocks) out.push_back(block->pos);
    // Sorts by x and then z, so that comparisons do not depend on the order in which copies were
    // made. Blocks that differ in height alone count as equal here.
    std::sort(out.begin(), out.end(), [](const Point3& a, const Point3& b) {
      return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    return out;
  }
  QString ObjectsFormat() const { return ClipboardFormatName(ClipFormat::kObjects); }
  // Puts a copied-selection text (UTF-16 with its mark) on the clipboard.
  void PutText(const QString& text) {
    // The two bytes mark little-endian UTF-16. The text follows at two bytes per unit and without
    // a terminating zero.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    clipboard.data[ObjectsFormat()] = bytes;
  }

  FakeApp app;
  // Has to stay above the table, which is built from it and must be destroyed before it.
  CreatorRegistry registry;
  ClassCreator<Block> blockCreator;
  ClassCreator<RegionBlock> regionCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  FakeClipboard clipboard;
  FakePlacement placement;
  std::vector<platform::MessageBoxRequest> messages;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  ClipboardService* previousClipboard_ = nullptr;
  PastePlacement* previousPlacement_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

TEST_F(ClipboardTest, FormatNamesCarryTheProductAndTheFileVersion) {
  // The number at the end is the one that heads the copied text as FileVersion=209, so data of
  // another file version goes by another format name.
  EXPECT_EQ(ClipboardFormatName(ClipFormat::kObjects), QStringLiteral("Scene Hortane Pro 209"));
  EXPECT_EQ(ClipboardFormatName(ClipFormat::kShape), QStringLiteral("Shape Hortane Pro 209"));
  EXPECT_EQ(ClipboardFormatName(ClipFormat::kLineStyle),
            QStringLiteral("LineStyle Hortane Pro 209"));
}

TEST_F(ClipboardTest, CopyPasteUndoRedo) {
  Block* a = AddBlock(Point3(0, 0, 0));
  Block* b = AddBlock(Point3(100, 5, 40));
  // Left out of the selection: it must be neither copied nor deselected sources' company in the
  // count of new blocks.
  Block* unselected = AddBlock(Point3(500, 0, 500), false);
  ASSERT_TRUE(scene->Clipboard().Copy());
  ASSERT_TRUE(clipboard.HasFormat(ObjectsFormat()));
  const QByteArray& bytes = clipboard.data[ObjectsFormat()];
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  // Copying changes nothing in the design.
  EXPECT_EQ(history.Count(), 0);

  scene->Clipboard().Paste(true);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kPasteNameId));
  std::vector<Block*> pasted;
  for (Object* object : Selected()) pasted.push_back(static_cast<Block*>(object));
  ASSERT_EQ(pasted.size(), 2u);
  // One grid step further in x and z; the sources stay.
  EXPECT_EQ(Positions(pasted), (std::vector<Point3>{Point3(24, 0, 24), Point3(124, 5, 64)}));
  EXPECT_EQ(a->pos, Point3(0, 0, 0));
  EXPECT_EQ(b->pos, Point3(100, 5, 40));
  // The paste moves the selection to the copies, so the sources are no longer selected.
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(Others({a, b, unselected}).size(), 2u);

  // Undo removes the two copies and also brings back the earlier selection, which is why the
  // selected objects are compared with the sources.
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(AllBlocks().size(), 3u);
  std::vector<Object*> sources = {a, b};
  std::vector<Object*> selected = Selected();
  // Both lists are sorted by address, as the order in which selected objects are collected does
  // not matter here.
  std::sort(sources.begin(), sources.end());
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, sources);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(AllBlocks().size(), 5u);
  EXPECT_EQ(Selected().size(), 2u);

  // The clipboard keeps the copy: a second paste makes two more.
  scene->Clipboard().Paste(true);
  // Three original blocks, two from the redone paste and two from this one make seven.
  EXPECT_EQ(AllBlocks().size(), 7u);
}

TEST_F(ClipboardTest, PasteInPlaceLandsExactlyOverTheSources) {
  AddBlock(Point3(7, 1, 13));
  AddBlock(Point3(-40, 0, 90));
  ASSERT_TRUE(scene->Clipboard().Copy());
  // False asks for a paste without the offset, so the copies take the exact positions of their
  // sources.
  scene->Clipboard().Paste(false);
  std::vector<Block*> pasted;
  for (Object* object : Selected()) pasted.push_back(static_cast<Block*>(object));
  EXPECT_EQ(Positions(pasted), (std::vector<Point3>{Point3(-40, 0, 90), Point3(7, 1, 13)}));
  EXPECT_EQ(AllBlocks().size(), 4u);
}

TEST_F(ClipboardTest, PasteOffsetKeepsClearOfTheSources) {
  struct Case {
    const char* name;
    float grid;
    std::optional<Point3> view;
    Point3 centre;
    Point3 expected;
  };
  const std::vector<Case> cases = {
      {"in view", 24.0f, std::nullopt, Point3(5, 5, 5), Point3(24, 0, 24)},
      {"the step is at most 48", 100.0f, std::nullopt, Point3(5, 5, 5), Point3(48, 0, 48)},
      {"scrolled away", 24.0f, Point3(1000, 0, 2000), Point3(5, 5, 5), Point3(1008, 0, 1992)},
      // The z correction takes its sign from x.
      {"view to the left", 24.0f, Point3(-100, 0, 0), Point3(5, 5, 5), Point3(-96, 0, -24)},
      {"view further in z", 24.0f, Point3(0, 0, 500), Point3(5, 5, 5), Point3(24, 0, 504)},
      {"no grid", 0.0f, std::nullopt, Point3(5, 5, 5), Point3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placement.grid = c.grid;
    placement.view = c.view;
    // The step is the grid size, at most 48. For a view at (1000, 0, 2000) the centre (5, 5, 5)
    // snaps to 0 and the view to (1008, 1992), and the difference is the offset. Where an axis
    // would get no shift, one step is added, so a view that differs in z alone still moves x by
    // 24. Without a grid the offset is zero.
    const Point3 offset = ComputePasteOffset(c.centre);
    EXPECT_EQ(offset, c.expected);
  }
}

TEST_F(ClipboardTest, PasteAfterScrollingLandsNearTheMiddleOfTheView) {
  AddBlock(Point3(0, 0, 0));
  ASSERT_TRUE(scene->Clipboard().Copy());
  // The view moves after the copy was made, so the placement has to be worked out when pasting and
  // not when copying.
  placement.view = Point3(1000, 0, 2000);
  scene->Clipboard().Paste(true);
  ASSERT_EQ(Selected().size(), 1u);
  // The box centre (5, 5, 5) snaps to (0, 0); the view's middle to
  // (1008, 1992).
  EXPECT_EQ(static_cast<Block*>(Selected()[0])->pos, Point3(1008, 0, 1992));
}

TEST_F(ClipboardTest, CutIsOneUndoableStep) {
  Block* a = AddBlock(Point3(0, 0, 0));
  Block* b = AddBlock(Point3(50, 0, 0));
  scene->Clipboard().Cut();
  EXPECT_TRUE(clipboard.HasFormat(ObjectsFormat()));
  EXPECT_TRUE(AllBlocks().empty());
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kCutNameId));
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(AllBlocks().size(), 2u);
  // Undo has to bring back the very same objects, not new ones with equal data, so the old
  // pointers are looked for.
  EXPECT_TRUE(scene->GetObjectList().Contains(a));
  EXPECT_TRUE(scene->GetObjectList().Contains(b));
  // The cut objects can be pasted back.
  scene->Clipboard().Paste(false);
  EXPECT_EQ(AllBlocks().size(), 4u);
}

TEST_F(ClipboardTest, NothingIsCopiedOrPastedWhenItCannotBe) {
  struct Case {
    const char* name;
    bool select;
    bool subObjectMode;
    bool writable;
  };
  const std::vector<Case> cases = {
      {"nothing selected", false, false, true},
      {"sub-object mode", true, true, true},
      {"the clipboard refuses", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This destroys the scene as well, so the pointer must be replaced before it is used again.
    // Every case then starts from a new scene, an empty history and an empty clipboard.
    table.DestroyAll();
    history.Clear();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    clipboard.data.clear();
    clipboard.writable = c.writable;
    AddBlock(Point3(0, 0, 0), c.select);
    scene->Flags().SetSubObjectMode(c.subObjectMode);
    EXPECT_FALSE(scene->Clipboard().Copy());
    EXPECT_FALSE(clipboard.HasFormat(ObjectsFormat()));
    // A cut whose copy fails must not delete anything, or the selection would be lost with nothing
    // on the clipboard to paste back.
    scene->Clipboard().Cut();
    EXPECT_EQ(AllBlocks().size(), 1u);
    EXPECT_EQ(history.Count(), 0);
  }
  // Sub-object mode also blocks pasting what is on the clipboard.
  clipboard.writable = true;
  scene->Flags().SetSubObjectMode(false);
  ASSERT_TRUE(scene->Clipboard().Copy());
  scene->Flags().SetSubObjectMode(true);
  scene->Clipboard().Paste(true);
  // Duplicating does not go through the clipboard, so its own refusal in sub-object mode has to be
  // checked too.
  scene->Clipboard().DuplicateSelection(kIdentityMatrix);
  EXPECT_EQ(AllBlocks().size(), 1u);
  // Another format on the clipboard is not pasted.
  scene->Flags().SetSubObjectMode(false);
  // Taken by value, because the next line destroys the entry it comes from.
  const QByteArray bytes = clipboard.data[ObjectsFormat()];
  clipboard.data.clear();
  // The bytes are a good copy that would paste under the right name, so the format name alone is
  // what stops it.
  clipboard.data[QStringLiteral("Scene Hortane Photo 409")] = bytes;
  scene->Clipboard().Paste(true);
  EXPECT_EQ(AllBlocks().size(), 1u);
}

TEST_F(ClipboardTest, AttachedObjectsTravelWithTheirHost) {
  Block* building = AddBlock(Point3(0, 0, 0));
  // The door is not selected. It gets into the copy only because its host lists it as attached.
  Block* door = AddBlock(Point3(3, 0, 0), false);
  door->host.Set(building);
  // Both directions are set by hand: the host reference is what is saved, the attached list is
  // what takes the door along.
  building->attached.emplace_back(door);
  ASSERT_TRUE(scene->Clipboard().Copy());
  scene->Clipboard().Paste(true);
  const std::vector<Block*> copies = Others({building, door});
  ASSERT_EQ(copies.size(), 2u);
  // The order of the new blocks is not relied on. The copy without a host is the building, the
  // other one is the door.
  Block* buildingCopy = copies[0]->host.IsNone() ? copies[0] : copies[1];
  Block* doorCopy = copies[0]->host.IsNone() ? copies[1] : copies[0];
  // The copied door must point to the copied building and not to the original, which is the work
  // of RemapRefs.
  EXPECT_EQ(doorCopy->GetHost(), buildingCopy);
  EXPECT_EQ(buildingCopy->pos, Point3(24, 0, 24));
  // An attached object follows its host: the offset does not move it.
  EXPECT_EQ(doorCopy->pos, Point3(3, 0, 0));
}

TEST_F(ClipboardTest, DuplicateSelectionPlacesTheCopiesByTheMatrix) {
  Block* a = AddBlock(Point3(10, 0, 20));
  const Matrix4 mirror = Matrix4::Scaling(-1, 1, 1);
  scene->Clipboard().DuplicateSelection(mirror);
  ASSERT_EQ(history.Count(), 1);
  // The copies are one undo step under the mirror name, not the paste name.
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kMirrorNameId));
  const std::vector<Block*> copies = Others({a});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->pos, Point3(-10, 0, 20));
  EXPECT_EQ(a->pos, Point3(10, 0, 20));
  // The clipboard is not used.
  EXPECT_TRUE(clipboard.data.empty());
}

TEST_F(ClipboardTest, SelectionFilesRoundTrip) {
  AddBlock(Point3(1, 2, 3));
  const QString path = app.programFolder + QStringLiteral("sel/copied.tmp");
  // Removes what an earlier run may have left, or the check that no file was written could fail
  // for the wrong reason.
  QFile::remove(path);
  scene->DeselectAll();
  // Saving with nothing selected reports failure and must not leave an empty file behind.
  EXPECT_FALSE(scene->Clipboard().SaveSelection(path));
  EXPECT_FALSE(QFile::exists(path));

  AllBlocks()[0]->Select(true);
  QDir().mkpath(app.programFolder + QStringLiteral("sel"));
  ASSERT_TRUE(scene->Clipboard().SaveSelection(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  // Skips the two mark bytes and halves the rest, since each UTF-16 unit takes two bytes.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  EXPECT_TRUE(text.startsWith(QStringLiteral("FileVersion=209\r\n[SceneObjects]=0\r\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("CustomDataOffset")));
  EXPECT_TRUE(text.contains(QStringLiteral("[Class]=END_OBJECTS\r\nFilterCount=0\r\n")));

  scene->Clipboard().LoadSelection(path, false, nullptr);
  // Loaded without an offset, the copy lies exactly on its source, so the same position is
  // expected twice.
  EXPECT_EQ(Positions(AllBlocks()), (std::vector<Point3>{Point3(1, 2, 3), Point3(1, 2, 3)}));
  // A missing file pastes nothing.
  scene->Clipboard().LoadSelection(path + QStringLiteral(".missing"), false, nullptr);
  EXPECT_EQ(AllBlocks().size(), 2u);
}

TEST_F(ClipboardTest, PastingScenesCustomDataMakesTheDesignAnArchive) {
  Block* a = AddBlock(Point3(0, 0, 0));
  // The path points into the scene's custom data folder. Copying leaves the design as it is; it
  // becomes an archive once an object with such a path is pasted.
  a->texture = QStringLiteral("Custom Data\\scene\\custom17\\stone.jpg");
  ASSERT_TRUE(scene->Clipboard().Copy());
  EXPECT_FALSE(scene->Document().IsArchive());
  scene->Clipboard().Paste(true);
  EXPECT_TRUE(scene->Document().IsArchive());
}

TEST_F(ClipboardTest, PastedRegionsComeToTheFrontOfTheirGroup) {
  auto addRegion = [this](uint32_t render) {
    // Sets the priority directly, so the two regions start with known neighbouring values, 1 and 2
    // within their group.
    auto* region = static_cast<RegionBlock*>(table.CreateControl(kClassRegion));
    region->render = render;
    scene->AddObject(*region, true);
    return region;
  };
  RegionBlock* a = addRegion(0x3000001);
  RegionBlock* b = addRegion(0x3000002);
  a->Select(true);
  ASSERT_TRUE(scene->Clipboard().Copy());
  // Whatever was selected before the paste, the copy is drawn over the
  // regions it was pasted among, and the fix-up is no undo step.
  scene->DeselectAll();
  scene->Clipboard().Paste(false);
  ASSERT_EQ(history.Count(), 1);
  std::vector<Object*> pasted = Selected();
  ASSERT_EQ(pasted.size(), 1u);
  auto* copy = static_cast<RegionBlock*>(pasted[0]);
  EXPECT_EQ(a->render, 0x3000001u);
  EXPECT_EQ(b->render, 0x3000002u);
  // The copy is loaded with its source's priority, 0x3000001, and then raised above the highest in
  // the group, 0x3000002. The originals keep theirs, and the copy comes last in the drawing order.
  EXPECT_EQ(copy->render, 0x3000003u);
  EXPECT_EQ(scene->GetObjectList().RenderOrder().back(), copy);
}

TEST_F(ClipboardTest, DamagedOrHostileClipboardDataPastesNothingHarmful) {
  const QString header = QStringLiteral("FileVersion=209\r\n[SceneObjects]=0\r\n");
  // A small valid block without texture or host, which is put among faulty parts to show whether
  // reading carries on past them.
  const QString block = QStringLiteral("[Class]=BoxObj\r\nIndex=1\r\nMagic=7\r\nPos=1,2,3\r\n");
  struct Case {
    const char* name;
    QString text;
    // Counts new blocks, not the total, because the cases share one scene and earlier pastes stay
    // in it.
    int blocksPasted;
    // True for a wrong or missing version, which is reported to the user. The other faults are
    // passed over without a message box.
    bool message;
  };
  const std::vector<Case> cases = {
      {"another version", QStringLiteral("FileVersion=208\r\n[SceneObjects]=0\r\n") + block +
                              QStringLiteral("[Class]=END_OBJECTS\r\n"),
       0, true},
      {"no version", block, 0, true},
      {"no objects block", QStringLiteral("FileVersion=209\r\n"), 0, false},
      {"empty objects block", header + QStringLiteral("[Class]=END_OBJECTS\r\n"), 0, false},
      // Only scene objects are made from copied text.
      {"a tool", header + QStringLiteral("[Class]=MoveTool\r\nIndex=1\r\nMagic=2\r\n") + block +
                     QStringLiteral("[Class]=END_OBJECTS\r\n"),
       1, false},
      {"the scene", header + QStringLiteral("[Class]=Scene\r\nIndex=1\r\nMagic=2\r\n"), 0, false},
      {"an unknown class", header + QStringLiteral("[Class]=NoSuchThing\r\nX=1\r\n") + block, 1,
       false},
      {"no end", header + block, 1, false},
      {"a huge filter count",
       header + block + QStringLiteral("[Class]=END_OBJECTS\r\nFilterCount=2000000000\r\n"), 1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const size_t before = AllBlocks().size();
    PutText(c.text);
    scene->Clipboard().Paste(false);
    // A refused or unknown class does not end the reading: after the tool the valid block is still
    // pasted, giving 1. A missing end marker or a filter count of 2000000000 with no filters
    // behind it does not cost the block either.
    EXPECT_EQ(AllBlocks().size(), before + c.blocksPasted);
    // Has to stop the test on a mismatch, because the next lines read the first message.
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0].text,
                platform::FormatWithArg(platform::LoadString(kInvalidSelectionFileId),
                                        ObjectsFormat()));
      EXPECT_EQ(messages[0].type & platform::kMbIconMask, platform::kMbIconError);
    }
  }
  // Bytes that are no text at all.
  for (const QByteArray& bytes :
       {QByteArray(), QByteArray("\xFF"), QByteArray("\xFF\xFE\x00", 3), QByteArray(1000, '\x5B')}) {
    // The bytes are put in directly and not through PutText, which would add the mark. The samples
    // are empty data, one lone byte, a mark followed by half a unit, and a thousand bytes without
    // a mark.
    clipboard.data[ObjectsFormat()] = bytes;
    const size_t before = AllBlocks().size();
    scene->Clipboard().Paste(true);
    EXPECT_EQ(AllBlocks().size(), before);
  }
  // The refused classes leave a trace in the log, though the user sees no message for them.
  EXPECT_TRUE(app.logLines.join(u'\n').contains(QStringLiteral("not a scene object")));
}

}  // namespace
