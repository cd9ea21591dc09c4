// The model list of a content folder: "None" in front, the folder's models
// by name, each standing with the centre of its base on its origin.
#include "render/modellistmgr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Every model it hands out is a new one named "path|n" holding one box
// from (10, 5, 20) to (14, 9, 30), away from its origin.
class BoxModels : public ModelSource {
 public:
  // Installs itself as the model source for as long as it lives. The source it replaces is kept
  // and put back by the destructor, so these objects must be undone in reverse order of creation.
  BoxModels() : previous_(SetModelSource(this)) {}
  ~BoxModels() override { SetModelSource(previous_); }
  // Records each request before serving it, so the size of asked is the number of calls. Nothing
  // is reused: asking twice for the same path adds two models.
  Model* GetModel(const QString& path, const QString& instance, bool) override {
    asked.push_back(path);
    // The counter moves only when no instance is given: a first such call for "a.qvm" yields
    // "a.qvm|1", while instance "x" yields "a.qvm|x".
    const QString name =
        path + QLatin1Char('|') + (instance.isEmpty() ? QString::number(++counter_) : instance);
    models.push_back(std::make_unique<Model>(name));
    Model& model = *models.back();
    model.MakeEmpty();
    MeshBuilder box(true);
    box.AddBox(BoundingBox(Point3(10.0f, 5.0f, 20.0f), Point3(14.0f, 9.0f, 30.0f)), Matrix4(),
               1.0f, true, true, 0.0f);
    RenderMaterial material;
    model.RootPart()->AddBuiltMesh(box, material, true);
    return &model;
  }
  // Owns what GetModel returns. Holding pointers keeps earlier models at their address when the
  // vector grows.
  std::vector<std::unique_ptr<Model>> models;
  QStringList asked;

 private:
  ModelSource* previous_;
  int counter_ = 0;
};

class ModelListMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
  }
  // Puts the former manager back while files_ still exists; the fixture's members are destroyed
  // only after this.
  void TearDown() override { SetSuperFileMgr(previousFiles_); }

  // Creates an empty file, with its folders, below the program folder's data directory. Only its
  // name and place matter, as BoxModels supplies the geometry. A failed open ends this helper but
  // not the calling test.
  void MakeFile(const QString& relative) {
    const QString path = app_.ProgramFolder() + QStringLiteral("data/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Declared first, so it is built before the other members and destroyed after them.
  FakeApp app_;
  BoxModels models_;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(ModelListMgrTest, AFolderWithoutModelsListsOnlyNone) {
  MakeFile(QStringLiteral("lists/empty/notes.txt"));
  // The first folder exists but holds only a text file; the second was not created. Both must give
  // the same one-entry list.
  for (const char* folder : {"data\\lists\\empty\\", "data\\lists\\missing\\"}) {
    ModelListMgr list{QString::fromLatin1(folder)};
    EXPECT_EQ(list.GetNamesText(), QStringLiteral("None")) << folder;
    EXPECT_EQ(list.Count(), 1) << folder;
    // Entry 0 has two spellings: "None" in the list text, "default" as its name.
    EXPECT_EQ(list.GetName(0), QStringLiteral("default")) << folder;
    Model* placeholder = list.GetModel(0);
    ASSERT_NE(placeholder, nullptr) << folder;
    EXPECT_EQ(list.GetModel(1), placeholder) << folder;
  }
}

TEST_F(ModelListMgrTest, EntriesByNameAndIndex) {
  // Three of the five qualify: ball.jpg has another extension and Spire.qvm lies in a subfolder.
  // The upper-case .QVM counts.
  for (const char* name : {"lists/caps/Urn.qvm", "lists/caps/ball.qvm", "lists/caps/Acorn.QVM",
                           "lists/caps/ball.jpg", "lists/caps/deeper/Spire.qvm"}) {
    MakeFile(QString::fromLatin1(name));
  }
  ModelListMgr list(QStringLiteral("data\\lists\\caps\\"));
  // Nothing is read before the list is asked for a model, a name or its
  // text; GetName alone does not read it.
  EXPECT_EQ(list.GetName(1), QString());
  EXPECT_TRUE(models_.asked.isEmpty());

  // Sorted without regard to case; only the folder's own model files.
  EXPECT_EQ(list.GetNamesText(), QStringLiteral("None,Acorn,ball,Urn"));
  struct Case {
    const char* text;
    int index;
  };
  // A name that is not found gives 0, the same as "None", so the result alone can't tell a miss
  // from the first entry.
  for (const Case& c : std::vector<Case>{{"Ball", 2},
                                         {"URN", 3},
                                         {"acorn", 1},
                                         {"default", 0},
                                         {"None", 0},
                                         {"Spire", 0},
                                         {"", 0}}) {
    EXPECT_EQ(list.FindByName(QString::fromLatin1(c.text)), c.index) << c.text;
  }
  EXPECT_EQ(list.GetName(3), QStringLiteral("Urn"));
  // Valid indexes run from 0 to 3, so 4 is the first past the end. Such indexes give an empty name
  // but still a model, that of entry 0.
  for (int index : {-1, 4, 1000}) {
    EXPECT_EQ(list.GetName(index), QString()) << index;
    EXPECT_EQ(list.GetModel(index), list.GetModel(0)) << index;
  }
  Model* ball = list.GetModel(2);
  ASSERT_NE(ball, nullptr);
  EXPECT_NE(ball, list.GetModel(0));
  EXPECT_TRUE(ball->GetName().contains(QStringLiteral("ball.qvm"), Qt::CaseInsensitive));

  // Read once.
  const qsizetype asked = models_.asked.size();
  // One request for the placeholder and one for each of the three folder models.
  EXPECT_EQ(asked, 4);
  list.Load();
  list.GetNamesText();
  EXPECT_EQ(models_.asked.size(), asked);
}

TEST_F(ModelListMgrTest, FolderModelsStandOnTheirOriginTheDefaultAsItIs) {
  MakeFile(QStringLiteral("lists/trims/Ring.qvm"));
  ModelListMgr list(QStringLiteral("data\\lists\\trims\\"));
  Model* ring = list.GetModel(1);
  ASSERT_NE(ring, nullptr);
  // The box spans x 10 to 14 and z 20 to 30, so its centre (12, 25) moves to zero, leaving -2 to 2
  // and -5 to 5. In y the base at 5 moves to zero, giving 0 to 4.
  const BoundingBox box = ring->GetBounds(true);
  EXPECT_NEAR(box.min.x, -2.0f, 1e-4f);
  EXPECT_NEAR(box.max.x, 2.0f, 1e-4f);
  EXPECT_NEAR(box.min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(box.max.y, 4.0f, 1e-4f);
  EXPECT_NEAR(box.min.z, -5.0f, 1e-4f);
  EXPECT_NEAR(box.max.z, 5.0f, 1e-4f);
  // Baked into the geometry: the root keeps no offset.
  EXPECT_EQ(ring->RootPart()->GetMatrix().GetTranslation(), Point3());

  // The same source box, still at its own corner, shows that the shift is not applied to entry 0.
  const BoundingBox placeholder = list.GetModel(0)->GetBounds(true);
  EXPECT_NEAR(placeholder.min.x, 10.0f, 1e-4f);
  EXPECT_NEAR(placeholder.min.y, 5.0f, 1e-4f);
}

}  // namespace
