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
#include "render/model.h"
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
  DeckModelList& caps = GetPostCapMgr();
  EXPECT_EQ(caps.GetNamesText(), QStringLiteral("Flush with railing,None,ball1,Flat1,Pyramid1"));
  struct Case {
    const char* name;
    int index;
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"None", 1},
                                         {"BALL1", 2},
                                         {"Pyramid1", 4},
                                         {"Spire", 0},
                                         {"readme", 0}}) {
    EXPECT_EQ(caps.FindByName(QString::fromLatin1(c.name)), c.index) << c.name;
  }
  EXPECT_EQ(caps.GetName(0), QString());
  EXPECT_EQ(caps.GetName(1), QStringLiteral("None"));
  EXPECT_EQ(caps.GetName(99), QString());
  // The placeholders stand for no model.
  EXPECT_EQ(caps.GetModel(0), nullptr);
  EXPECT_EQ(caps.GetModel(1), nullptr);
  EXPECT_NE(caps.GetModel(4), nullptr);
  EXPECT_EQ(caps.GetModel(-1), nullptr);

  DeckModelList& trims = GetPostTrimList();
  EXPECT_EQ(trims.GetNamesText(), QStringLiteral("None,Pyramid1"));
  EXPECT_EQ(trims.FindByName(QStringLiteral("Pyramid1")), 1);
  EXPECT_EQ(trims.GetModel(0), nullptr);

  // Read once: asking again loads nothing more.
  const qsizetype loaded = models_.asked.size();
  EXPECT_EQ(loaded, 4);
  caps.Load();
  trims.Load();
  EXPECT_EQ(GetPostCapMgr().Count(), 5);
  EXPECT_EQ(models_.asked.size(), loaded);
}

}  // namespace
