// Numbered model copies: made once per name through the model manager, and
// listed once however often they are asked for.
#include "render/modelsource.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/resource.h"
#include "render/model.h"
#include "support/fakeapp.h"

namespace {

class ManagedModels : public ModelSource {
 public:
  ManagedModels() { previous_ = SetModelSource(this); }
  ~ManagedModels() override { SetModelSource(previous_); }
  Model* GetModel(const QString&, const QString&, bool) override { return nullptr; }
  ResMgr* GetModelMgr() override { return withManager ? &manager : nullptr; }

  ResMgr manager;
  bool withManager = true;

 private:
  ModelSource* previous_ = nullptr;
};

TEST(CollectModelCopy, MakesEachNumberedCopyOnceAndListsItOnce) {
  FakeApp app;
  ManagedModels models;
  Model base(QStringLiteral("data\\accessory\\bench.qvm"));
  base.MakeEmpty();

  std::vector<Model*> list;
  Model* copy = CollectModelCopy(list, base, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), QStringLiteral("data\\accessory\\bench.qvm_3"));
  EXPECT_EQ(models.manager.Find(copy->GetName()), copy);
  EXPECT_EQ(copy->SourceModel(), nullptr) << "independent of the base";
  EXPECT_EQ(list, std::vector<Model*>{copy});

  EXPECT_EQ(CollectModelCopy(list, base, 3), nullptr);
  EXPECT_EQ(list, std::vector<Model*>{copy});

  // A second listing pass finds the copy and lists it again, once.
  std::vector<Model*> next;
  EXPECT_EQ(CollectModelCopy(next, base, 3), nullptr);
  EXPECT_EQ(next, std::vector<Model*>{copy});

  // Another number is another copy.
  Model* other = CollectModelCopy(list, base, 4);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, copy);
  EXPECT_EQ(list.size(), 2u);

  models.withManager = false;
  EXPECT_EQ(CollectModelCopy(list, base, 5), nullptr);
  EXPECT_EQ(list.size(), 2u);
}

}  // namespace
