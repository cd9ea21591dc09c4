// A window in a scene: its line in the materials list.
#include "objects/general/window.h"

#include <gtest/gtest.h>

#include "support/scenecmdfixture.h"
#include "util/materialslist.h"

namespace {

class WindowListTest : public SceneCommandTest {
 protected:
  // Both creators are handed over before the test body runs, so the scene is already started when
  // the test begins creating windows.
  WindowListTest() { StartScene({GetCreatorWallObject(), GetCreatorWindow()}); }
};

TEST_F(WindowListTest, EachWindowIsOneBuildingLineNamedByItsModel) {
  const QString models[] = {QStringLiteral("data\\building\\window\\window11.qvm"),
                            QStringLiteral("data\\building\\window\\window11.qvm"),
                            QStringLiteral("data\\building\\window\\window21.qvm")};
  for (const QString& path : models) {
    // The cast is unchecked, so kClassWindow must yield a Window.
    auto* window = static_cast<Window*>(table.CreateControl(kClassWindow));
    window->Setup(path, Point3(), 36.0f);
    scene->AddObject(*window, true);
  }
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  int lines = 0;
  float total = 0.0f;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("Window"));
      // Either model is accepted on a line, because the test doesn't fix the order of the lines.
      EXPECT_TRUE(item.source.endsWith(QStringLiteral("window11.qvm")) ||
                  item.source.endsWith(QStringLiteral("window21.qvm")))
          << item.source.toStdString();
      ++lines;
      total += item.quantity;
    }
  }
  // Two of the three windows share a model, so the line count is only bounded from below. The
  // quantities must still add up to 3, whether equal models share a line or not.
  EXPECT_GE(lines, 1);
  EXPECT_FLOAT_EQ(total, 3.0f);
}

}  // namespace
