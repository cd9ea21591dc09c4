// 3-D text in Hortane Pro, run whole: the menu's "Text" starts its add tool
// with the text's options and a click in the view places the lettering;
// the text's panel changes the lettering, Undo and Redo in the Edit menu
// take the change back and forth, and the design saved and opened again
// holds the same keys.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/general/text3d.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdText = 1537;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdText)) << "the Text button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdText)) << "no live \"Text\" menu item";
  ASSERT_NE(frame.GetPropDlg(), nullptr) << "the tool shows no text options";
  EXPECT_TRUE(frame.GetPropDlg()->IsListForm());
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Text3D*> texts = SceneObjectsOf<Text3D>();
  ASSERT_EQ(texts.size(), 1u) << "the click placed no text";
  Text3D* text = texts[0];
  EXPECT_FALSE(text->IsUpdating());
  EXPECT_EQ(text->GetText(), QStringLiteral("3D Text"));
  EXPECT_NE(text->GetModel(), nullptr) << "the text has no lettering to draw";
  ASSERT_TRUE(text->IsSelected()) << "the new text is not selected";

  // The panel of the selected text takes new lettering as one undo step.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsListForm()) << "the panel shows the options, not the text";
  ASSERT_NE(panel->FindControl(Text3D::kPropText), nullptr);
  const QString lettering = QStringLiteral("Rose\nGarden");
  panel->OnControl(Text3D::kPropText, lettering, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(text->GetText(), lettering);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(text->GetText(), QStringLiteral("3D Text"));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(text->GetText(), lettering);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*text);
  ASSERT_TRUE(SaveAndReopen(app, path));
  texts = SceneObjectsOf<Text3D>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(SavedLines(*texts[0]), before);
  EXPECT_EQ(texts[0]->GetText(), lettering);
  done = true;
}

}  // namespace

TEST(Text3DInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/text3d.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
