// The terrain's drawing object: made once with the terrain, drawn after the
// ground with the plan grid, never saved, never selected, and never doubled
// by opening a design.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// Records which terrain each grid was asked over.
class GridRecorder final : public SceneRenderer {
 public:
  // Stores the terrain instead of drawing, so a test can tell both how often a grid was asked for
  // and over which object.
  void DrawPlanGrid(RenderContext&, Object& terrain) override { grids.push_back(&terrain); }
  std::vector<Object*> grids;
};

// Sets up a scene with a new document, made through a control table as the program would make it.
// The table is declared after the registry and the creators, so it is destroyed before them.
class RenderTerrain2Test : public testing::Test {
 protected:
  RenderTerrain2Test() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    // The creators have to be registered before the table is asked for the scene, and the default
    // sizing has to be in place before NewDocument, which makes the terrain and its drawing
    // object.
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorSizedTerrain());
    registry.Register(GetCreatorRenderTerrain2());
    registry.Register(&moveTool);
    registry.Register(&boxCreator);
    Terrain::SetDefaultSizing(TerrainSizing{1200.0f, 960.0f, 6.0f, 256, false});
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    folder = app.DocumentsFolder() + QStringLiteral("Landscapes/");
    QDir().mkpath(folder);
  }
  ~RenderTerrain2Test() override {
    // The objects go while their table is still the current one. The default sizing is shared by
    // all terrains, so it is set back to the 2688-inch lot for tests that run later.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
  }

  std::vector<Object*> OfClass(int classId) {
    // Objects added a moment ago may still be waiting to join the list, so they are flushed in
    // before counting.
    scene->FlushPendingObjects();
    std::vector<Object*> found;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == classId) found.push_back(object);
    }
    return found;
  }
  Terrain* TheTerrain() { return static_cast<Terrain*>(scene->GetTerrain()); }
  // Returns the raw bytes of the saved file, including the two-byte order mark at the front, which
  // callers must skip before they edit the text.
  QByteArray Saved(const QString& name) {
    const QString path = folder + name;
    EXPECT_TRUE(scene->Document().Save(path, false, false, false, false, true));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  static bool Names(const QByteArray& utf16, const QString& text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()),
                              utf16.size() / 2)
        .contains(text, Qt::CaseInsensitive);
  }

  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  ClassIdCreator<AnyObj> boxCreator{kClassBoxObj};
  ControlTable table;
  Scene* scene = nullptr;
  QString folder;

 private:
  ControlTable* previousTable_ = nullptr;
};

TEST_F(RenderTerrain2Test, ANewDesignHasOneInternalDrawingObjectOverTheLot) {
  const std::vector<Object*> drawing = OfClass(kClassRenderTerrain2);
  ASSERT_EQ(drawing.size(), 1u);
  Object& object = *drawing[0];
  EXPECT_EQ(object.GetClassName(), QStringLiteral("RenderTerrain2"));
  EXPECT_FALSE(object.HasFlags(kObjectUser)) << "it would be written to the design";
  EXPECT_TRUE(object.HasFlags(kObjectUnique));
  EXPECT_FALSE(object.HasFlags(kObjectCanCastShadows | kObjectCanReceiveShadows));
  // A higher render priority than the terrain's puts this object later in the render order, which
  // the grid needs to lie on top of the ground.
  EXPECT_EQ(object.GetRenderPriority(), 0x5000000u);
  EXPECT_GT(object.GetRenderPriority(), TheTerrain()->GetRenderPriority());

  const Point3& lot = TheTerrain()->LotSize();
  EXPECT_EQ(object.GetBounds().min, Point3());
  EXPECT_EQ(object.GetBounds().max, Point3(lot.x, 0.0f, lot.z));

  // Selecting and moving are both refused without an error: the matrix stays the identity, so the
  // bounds stay over the lot.
  object.Select(true);
  EXPECT_FALSE(object.IsSelected());
  object.SetMatrix(Matrix4::Translation(5, 0, 0));
  EXPECT_EQ(object.GetMatrix(), Matrix4());

  // The terrain settings size the lot again: the drawing object follows.
  TheTerrain()->SetLotSize(2400.0f, 1800.0f);
  // Compared with the size the terrain reports, not with 2400 by 1800, so the check holds if the
  // terrain adjusts the numbers it is given.
  const Point3& resized = TheTerrain()->LotSize();
  EXPECT_EQ(object.GetBounds().max, Point3(resized.x, 0.0f, resized.z));
  // Sizing the terrain afresh makes no second one.
  TheTerrain()->Init();
  EXPECT_EQ(OfClass(kClassRenderTerrain2).size(), 1u);
}

TEST_F(RenderTerrain2Test, TheGridIsDrawnAfterTheGroundAndOverTheTerrain) {
  GridRecorder recorder;
  // The recorder is a local, so the earlier renderer has to be put back before the test returns.
  SceneRenderer* previous = SetSceneRenderer(&recorder);
  // Terrain, then its drawing object, in render order.
  const std::vector<Object*>& order = scene->GetObjectList().RenderOrder();
  auto at = [&order](int classId) {
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i]->GetClassId() == classId) return static_cast<int>(i);
    }
    return -1;
  };
  // A missing class gives -1, which would pass the less-than check below, so the terrain must be
  // found first.
  ASSERT_GE(at(kClassTerrain), 0);
  EXPECT_LT(at(kClassTerrain), at(kClassRenderTerrain2));

  // The terrain draws the ground only; the drawing object asks for the grid
  // over the scene's terrain.
  // Neither reaches into the context without a device layer: a stand-in
  // address is enough to tell the calls apart.
  alignas(16) static unsigned char noContext[16];
  RenderContext* context = reinterpret_cast<RenderContext*>(noContext);
  TheTerrain()->Draw(context);
  // Checked between the two draws, so that the one grid recorded at the end can only come from the
  // drawing object.
  EXPECT_TRUE(recorder.grids.empty()) << "the ground would cover its own grid";
  OfClass(kClassRenderTerrain2)[0]->Draw(context);
  EXPECT_EQ(recorder.grids, std::vector<Object*>{TheTerrain()});
  SetSceneRenderer(previous);
}

TEST_F(RenderTerrain2Test, SavingWritesItNotAndOpeningMakesNoSecond) {
  auto* box = static_cast<Object*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*box, true);
  const QByteArray saved = Saved(QStringLiteral("lot.hzp"));
  EXPECT_TRUE(Names(saved, QStringLiteral("[Class]=Terrain")));
  EXPECT_FALSE(Names(saved, QStringLiteral("RenderTerrain2")));

  scene->Document().NewDocument();
  // The new document already has its drawing object before the file is opened, so a count of one
  // afterwards shows that opening did not add to it.
  ASSERT_EQ(OfClass(kClassRenderTerrain2).size(), 1u);
  ASSERT_TRUE(scene->Document().Open(folder + QStringLiteral("lot.hzp")));
  EXPECT_EQ(OfClass(kClassTerrain).size(), 1u);
  EXPECT_EQ(OfClass(kClassRenderTerrain2).size(), 1u);
  EXPECT_EQ(OfClass(kClassBoxObj).size(), 1u);
  EXPECT_FALSE(scene->IsModified()) << "the drawing object counts as no change of the design";

  // A design that names the class anyway (before or after its terrain)
  // still opens with one.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData() + 2),
                                    (saved.size() - 2) / 2);
  const QString block = QStringLiteral("[Class]=RenderTerrain2\r\nIndex=900\r\nMagic=1\r\n");
  const qsizetype terrainAt = text.indexOf(QStringLiteral("[Class]=Terrain"));
  ASSERT_GE(terrainAt, 0);
  // Inserting at the end marker places the block after the terrain's own; inserting at the
  // terrain's class line places it before.
  const qsizetype endAt = text.indexOf(QStringLiteral("[Class]=END_OBJECTS"));
  ASSERT_GT(endAt, terrainAt);
  for (qsizetype at : {endAt, terrainAt}) {
    SCOPED_TRACE(at == endAt ? "after the terrain" : "before the terrain");
    // Each pass edits a fresh copy of the text, so both positions stay valid whichever is used
    // first.
    QString named = text;
    named.insert(at, block);
    const QString path = folder + QStringLiteral("named.hzp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The order mark was cut off when the text was read, so it is written again before the
    // two-byte characters.
    file.write(QByteArray("\xFF\xFE", 2));
    file.write(reinterpret_cast<const char*>(named.utf16()), named.size() * 2);
    file.close();
    scene->Document().NewDocument();
    ASSERT_TRUE(scene->Document().Open(path));
    EXPECT_EQ(OfClass(kClassRenderTerrain2).size(), 1u);
    EXPECT_EQ(OfClass(kClassTerrain).size(), 1u);
  }
}

}  // namespace
