// The main window's object dialogs: Edit Layers, Show/Hide Objects and
// Advanced Object Properties open from their commands, Edit Layers not
// while the walkthrough runs, and the layers dialog's OK reaches the design
// as one undo step.

#include <gtest/gtest.h>

#include "app/layersdlg.h"
#include "settingsdlgfixture.h"

namespace {

using ObjectDialogCommandsTest = SettingsCommandTest;

TEST_F(ObjectDialogCommandsTest, EachCommandOpensItsDialog) {
  const std::pair<int, const char*> cases[] = {
      {3402, "EditLayersDlg"}, {1036, "ShowHideDlg"}, {1062, "AdvObjectProps"}};
  for (const auto& [command, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(frame->IsCommandAvailable(command));
    EXPECT_EQ(RunCommand(command, [](QDialog& d) { d.reject(); }), QString::fromLatin1(name));
  }
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(ObjectDialogCommandsTest, EditLayersWaitsForTheWalkthroughToEnd) {
  scene->Flags().SetWalkthroughRunning(true);
  EXPECT_FALSE(frame->IsCommandAvailable(3402));
  EXPECT_EQ(RunCommand(3402, [](QDialog& d) { d.reject(); }), QString());
  scene->Flags().SetWalkthroughRunning(false);
  EXPECT_TRUE(frame->IsCommandAvailable(3402));
}

TEST_F(ObjectDialogCommandsTest, EditLayersOkIsOneUndoStep) {
  const QString before = scene->GetLayers().GetName(0);
  RunCommand(3402, [](QDialog& d) {
    auto& dialog = static_cast<EditLayersDlg&>(d);
    dialog.AddLayer();
    dialog.accept();
  });
  ASSERT_EQ(scene->GetLayers().Count(), 2);
  EXPECT_EQ(scene->GetCurrentLayer(), 1);
  ASSERT_EQ(history.Count(), 1);
  frame->OnCommand(57643);  // Undo
  EXPECT_EQ(scene->GetLayers().Count(), 1);
  EXPECT_EQ(scene->GetLayers().GetName(0), before);
}

}  // namespace
