// The railing's model lists: post caps (with "Flush with railing" first)
// and post base trims, read from their folders and looked up by name.
#include "render/deckrailing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/modelsource.h"
#include "support/fakeapp.h"

namespace {

// Hands out an empty model of its own for every path it is asked for.
class PathModels : public ModelSource {
 public:
  PathModels() : previous_(SetModelSource(this)) {}
  ~PathModels() override { SetModelSource(previous_); }
  Model* GetModel(const QString& path, const QString&, bool) override {
    models.push_back(std::make_unique<Model>(path));
    models.back()->MakeEmpty();
    asked.push_back(QFileInfo(path).fileName());
    return models.back().get();
  }
  std::vector<std::unique_ptr<Model>> models;
  QStringList asked;

 private:
  ModelSource* previous_;
};

class DeckModelListTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"deck_fence/postcap/Pyramid1.qvm", "deck_fence/postcap/ball1.qvm",
                             "deck_fence/postcap/Flat1.qvm", "deck_fence/postcap/readme.txt",
                             "deck_fence/posttrim/Pyramid1.qvm"}) {
      const QString path = app_.ProgramFolder() + QStringLiteral("data/") + QString::fromLatin1(name);
      QDir().mkpath(QFileInfo(path).path());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    ReleaseDeckLibraries();
  }
  void TearDown() override {
    ReleaseDeckLibraries();
    SetSuperFileMgr(previousFiles_);
  }

  FakeApp app_;
  PathModels models_;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(DeckModelListTest, CapsAndTrimsByName) {
  PostCapMgr& caps = GetPostCapMgr();
  EXPECT_EQ(caps.GetNamesText(), QStringLiteral("Flush with railing,None,ball1,Flat1,Pyramid1"));
  struct Case {
    const char* name;
    int index;
  };
  // Entry 1's display name is the placeholder model's: its saved name reads
  // back to it, and so does "None", the text it shows and that designs
  // saved before stored (not "Flush with railing" in front of it).
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"default", 1},
                                         {"None", 1},
                                         {"none", 1},
                                         {"BALL1", 2},
                                         {"Pyramid1", 4},
                                         {"Spire", 0},
                                         {"readme", 0}}) {
    EXPECT_EQ(caps.FindByName(QString::fromLatin1(c.name)), c.index) << c.name;
  }
  EXPECT_EQ(caps.GetName(0), QString());
  EXPECT_EQ(caps.GetName(1), QStringLiteral("default"));
  EXPECT_EQ(caps.GetName(99), QString());
  // Both front entries hold the placeholder model, which also stands in for
  // indexes outside the list.
  Model* placeholder = caps.GetModel(0);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(caps.GetModel(1), placeholder);
  EXPECT_EQ(caps.GetModel(-1), placeholder);
  EXPECT_EQ(caps.GetModel(99), placeholder);
  EXPECT_NE(caps.GetModel(4), placeholder);

  ModelListMgr& trims = GetPostTrimList();
  EXPECT_EQ(trims.GetNamesText(), QStringLiteral("None,Pyramid1"));
  EXPECT_EQ(trims.FindByName(QStringLiteral("Pyramid1")), 1);
  EXPECT_NE(trims.GetModel(1), trims.GetModel(0));

  // Read once: asking again loads nothing more (three caps, one trim and
  // the placeholder of each list).
  const qsizetype loaded = models_.asked.size();
  EXPECT_EQ(loaded, 6);
  caps.Load();
  trims.Load();
  EXPECT_EQ(GetPostCapMgr().Count(), 5);
  EXPECT_EQ(models_.asked.size(), loaded);
}

TEST_F(DeckModelListTest, PlaceholderEntriesBuildNoCapOrTrim) {
  // A railing handed the lists' placeholder model (what the "Flush with
  // railing" and "None" entries hold) builds the same posts as one handed
  // no model at all.
  PostCapMgr& caps = GetPostCapMgr();
  ModelListMgr& trims = GetPostTrimList();
  Model* placeholder = caps.GetModel(1);
  ASSERT_NE(placeholder, nullptr);
  // Give the placeholder something to draw, so that using it would show.
  Part* root = placeholder->RootPart();
  ASSERT_NE(root, nullptr);
  MeshBuilder box(true);
  box.AddBox(BoundingBox(Point3(-1.0f, 0.0f, -1.0f), Point3(1.0f, 2.0f, 1.0f)), Matrix4(), 1.0f,
             true, true, 0.0f);
  RenderMaterial material;
  root->AddBuiltMesh(box, material, true);

  auto build = [](Model* cap, Model* trim) {
    DeckRailingSection section;
    section.points = {Point3(0.0f, 0.0f, 0.0f), Point3(48.0f, 0.0f, 0.0f)};
    section.normals = {Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 0.0f, 1.0f)};
    section.mitres = {1.0f, 1.0f};
    section.capModel = cap;
    section.trimModel = trim;
    RailingBuilder builder(nullptr, nullptr);
    Model target(QStringLiteral("railing"));
    target.MakeEmpty();
    builder.BuildRun(section, *target.RootPart());
    return target.TriangleCount();
  };
  EXPECT_EQ(build(placeholder, trims.GetModel(0)), build(nullptr, nullptr));
}

}  // namespace
