// The window's command handlers: saving under the document's name or asking
// one, the save question before a file replaces a changed picture, the tool
// and view commands, the dialogs followed by a refresh, the help commands,
// and nothing at all before the document exists.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "piceditor/app/classids.h"
#include "piceditor/app/strings.h"
#include "piceditor/appfixture.h"
#include "piceditor/app/view.h"
#include "piceditor/window/appcommands.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"

namespace {

using dantrel::AppCommands;
using dantrel::CommandHost;
namespace commands = dantrel::commands;

// Records what the handlers ask of the window, in order.
class AppCommandsHost : public CommandHost {
 public:
  // Each call takes the next scripted path. An empty queue gives a null string, which stands for a
  // cancelled dialog.
  QString PromptOpenPicture() override {
    calls.push_back("open dialog");
    if (openPaths.empty()) return QString();
    const QString path = openPaths.front();
    openPaths.pop_front();
    return path;
  }
  QString PromptSavePicture(const QString& proposed) override {
    calls.push_back("save dialog");
    // The proposal is noted before the queue is looked at, so a cancelled dialog is counted as
    // well.
    saveProposals.push_back(proposed);
    if (savePaths.empty()) return QString();
    const QString path = savePaths.front();
    savePaths.pop_front();
    return path;
  }
  void ShowBlurDialog() override { calls.push_back("blur"); }
  void ShowSharpenDialog() override { calls.push_back("sharpen"); }
  void ShowColorBrightnessDialog() override { calls.push_back("color and brightness"); }
  void ShowReplaceColorDialog() override { calls.push_back("replace color"); }
  void ShowProgramSettingsDialog() override { calls.push_back("settings"); }
  void ShowAboutBox() override { calls.push_back("about"); }
  void ToggleOptionsPanel() override { calls.push_back("options"); }
  void ShowHelp(HelpView view) override {
    // The view is recorded as its number, so the expected lists read "help 1" for the contents,
    // "help 2" for the index and "help 3" for the search.
    calls.push_back("help " + std::to_string(static_cast<int>(view)));
  }
  // Recording nothing keeps lookups out of the expected call lists. An index past the end gives a
  // null string, which the handlers must take as no entry.
  QString RecentFile(int index) const override {
    return index < static_cast<int>(recent.size()) ? recent[index] : QString();
  }
  void MinimizeWindow() override { calls.push_back("minimize"); }
  void OpenUrl(const QUrl& url) override { calls.push_back("url " + url.toString().toStdString()); }
  void RequestClose() override { calls.push_back("close"); }
  void UpdateTitleAndMenus() override { calls.push_back("refresh"); }

  std::vector<std::string> calls;
  std::deque<QString> openPaths;
  std::deque<QString> savePaths;
  std::vector<QString> saveProposals;
  std::vector<QString> recent;
};

class AppCommandsTest : public dantreltest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
    // The base fixture has to run first because the handlers are built on its app_. host_ is
    // declared before commands_, so it outlives the handlers that use it.
    commands_ = std::make_unique<AppCommands>(*app_, host_);
    scene_->Init();
    ASSERT_TRUE(scene_->NewDocument());
    // Starting unmodified keeps the save question from appearing in tests that do not ask for it.
    scene_->SetModified(false);
  }
  void TearDown() override {
    // The handlers go before the base fixture takes down the application they were built on.
    commands_.reset();
    AppFixture::TearDown();
  }

  QString PathIn(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

  QTemporaryDir folder_;
  AppCommandsHost host_;
  std::unique_ptr<AppCommands> commands_;
};

TEST_F(AppCommandsTest, SaveWritesANamedDocumentAtOnceAndAsksANameForANewOne) {
  // A new document is "Untitled": Save asks for a name on that proposal.
  ASSERT_TRUE(scene_->IsUntitled());
  // One path is queued, so the first Save succeeds and a second dialog would come back cancelled.
  // That is why a.png can only appear below if Save wrote it without asking.
  host_.savePaths.push_back(PathIn("chosen.png"));
  EXPECT_TRUE(commands_->Execute(commands::kSave));
  ASSERT_EQ(host_.saveProposals.size(), 1u);
  EXPECT_EQ(host_.saveProposals[0], platform::LoadString(dantrel::strings::kUntitled));
  EXPECT_TRUE(QFileInfo::exists(PathIn("chosen.png")));

  // A document with a name of its own is written there without a dialog.
  scene_->SetPath(PathIn("a.png"));
  host_.calls.clear();
  host_.saveProposals.clear();
  EXPECT_TRUE(commands_->Execute(commands::kSave));
  EXPECT_TRUE(host_.saveProposals.empty());
  EXPECT_TRUE(QFileInfo::exists(PathIn("a.png")));
}

TEST_F(AppCommandsTest, SaveOfANewDocumentCancelledWritesNothing) {
  // With no path queued the dialog is cancelled, yet Execute returns true: the result tells that
  // the command was taken, not that a file was written.
  EXPECT_TRUE(commands_->Execute(commands::kSave));
  EXPECT_EQ(host_.saveProposals.size(), 1u);
  EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AppCommandsTest, SaveAsAlwaysAsksOnTheDocumentPath) {
  // SetPath only names the document. Nothing is written to a.png here, so its absence at the end
  // shows that Save As wrote to the chosen name alone.
  scene_->SetPath(PathIn("a.png"));
  host_.savePaths.push_back(PathIn("b.png"));
  EXPECT_TRUE(commands_->Execute(commands::kSaveAs));
  ASSERT_EQ(host_.saveProposals.size(), 1u);
  EXPECT_EQ(host_.saveProposals[0], PathIn("a.png"));
  EXPECT_TRUE(QFileInfo::exists(PathIn("b.png")));
  EXPECT_FALSE(QFileInfo::exists(PathIn("a.png")));
}

// A file from outside the menus (dropped or recent) on a changed picture:
// the save question first; Cancel keeps the picture, No opens the file.
TEST_F(AppCommandsTest, OpeningAFileOnAChangedPictureAsksFirst) {
  const QString other = PathIn("other.png");
  // The picture is saved once so that there is a real file to open; the path is then moved away so
  // that a later match with it can only come from opening.
  ASSERT_TRUE(scene_->Save(other));
  scene_->SetPath(PathIn("current.png"));

  struct Case {
    int answer;
    bool opens;
  };
  for (const Case& c : {Case{platform::kIdCancel, false}, Case{platform::kIdNo, true}}) {
    SCOPED_TRACE(c.answer);
    // Path and modified flag are set again on each pass, so the second answer does not depend on
    // what the first one left behind.
    scene_->SetPath(PathIn("current.png"));
    scene_->SetModified(true);
    // Messages left from earlier steps are thrown away, so the single one expected below belongs
    // to this opening.
    TakeMessages();
    ui_.answers.push_back(c.answer);
    EXPECT_TRUE(commands_->OpenDocumentFile(other));  // always reported done
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, platform::LoadString(dantrel::strings::kSaveChanges));
    // Both checks follow one flag. After No the path is the other file and the picture is
    // unmodified; after Cancel the old path and the modified flag are both kept.
    EXPECT_EQ(scene_->Path() == other, c.opens);
    EXPECT_EQ(scene_->IsModified(), !c.opens);
  }
}

TEST_F(AppCommandsTest, RecentEntriesOpenLikeADroppedFile) {
  const QString second = PathIn("second.png");
  ASSERT_TRUE(scene_->Save(second));
  scene_->SetPath(PathIn("current.png"));
  scene_->SetModified(false);
  // Entries count from zero, so kRecentFile1 + 1 picks second.png, the one that exists on disk.
  // kRecentFile1 + 3 lies past the two entries and gets a null string from the host.
  host_.recent = {PathIn("first.png"), second};
  EXPECT_TRUE(commands_->Execute(commands::kRecentFile1 + 1));
  EXPECT_EQ(scene_->Path(), second);
  // An entry that the list does not hold does nothing.
  EXPECT_TRUE(commands_->Execute(commands::kRecentFile1 + 3));
  EXPECT_EQ(scene_->Path(), second);
}

TEST_F(AppCommandsTest, NewAndOpenStopWhenTheSaveQuestionIsCancelled) {
  for (int id : {commands::kNew, commands::kOpen}) {
    SCOPED_TRACE(id);
    scene_->SetPath(PathIn("kept.png"));
    scene_->SetModified(true);
    host_.calls.clear();
    // Each pass uses up one answer. The save question comes before the open dialog, so for Open a
    // Cancel must leave the host's call list empty too.
    ui_.answers.push_back(platform::kIdCancel);
    EXPECT_TRUE(commands_->Execute(id));
    EXPECT_EQ(scene_->Path(), PathIn("kept.png"));
    EXPECT_TRUE(scene_->IsModified());
    EXPECT_TRUE(host_.calls.empty());  // no open dialog either
  }
}

TEST_F(AppCommandsTest, OpenTakesTheChosenFile) {
  const QString chosen = PathIn("chosen.png");
  ASSERT_TRUE(scene_->Save(chosen));
  scene_->SetPath(PathIn("before.png"));
  // An unmodified picture raises no save question, so no answer has to be queued and only the open
  // dialog is scripted.
  scene_->SetModified(false);
  host_.openPaths.push_back(chosen);
  EXPECT_TRUE(commands_->Execute(commands::kOpen));
  EXPECT_EQ(scene_->Path(), chosen);
}

TEST_F(AppCommandsTest, WindowCommandsReachTheHost) {
  struct Case {
    int id;
    std::vector<std::string> calls;
  };
  // The four picture dialogs are followed by a refresh; the settings, options, help and about
  // commands are not. For the website the window is minimized before the address is opened.
  const Case cases[] = {
      {commands::kBlur, {"blur", "refresh"}},
      {commands::kSharpen, {"sharpen", "refresh"}},
      {commands::kColorBrightness, {"color and brightness", "refresh"}},
      {commands::kReplaceColor, {"replace color", "refresh"}},
      {commands::kProgramSettings, {"settings"}},
      {commands::kToggleOptions, {"options"}},
      {commands::kHelpContents, {"help 1"}},
      {commands::kHelpIndex, {"help 2"}},
      {commands::kHelpSearch, {"help 3"}},
      {commands::kAbout, {"about"}},
      {commands::kWebsite, {"minimize", "url https://www.quorvane.example/"}},
      {commands::kExit, {"close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    host_.calls.clear();
    EXPECT_TRUE(commands_->Execute(c.id));
    // Comparing the whole list checks the order and also that the handler asked the host for
    // nothing more.
    EXPECT_EQ(host_.calls, c.calls);
  }
}

TEST_F(AppCommandsTest, SupportShowsItsTextWithTheInformationIcon) {
  TakeMessages();
  EXPECT_TRUE(commands_->Execute(commands::kSupport));
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, platform::LoadString(commands::kSupportTextId));
  // The whole type value is compared, so an added button or a different icon would fail here, not
  // only a missing information icon.
  EXPECT_EQ(messages[0].type, 64u);
}

TEST_F(AppCommandsTest, ContextHelpOpensTheToolsTopic) {
  ui_.helpTopics.clear();
  EXPECT_TRUE(commands_->Execute(commands::kContextHelp));
  ASSERT_EQ(ui_.helpTopics.size(), 1u);
}

TEST_F(AppCommandsTest, HelpRequestOnAMenuItemOpensTheContents) {
  ui_.helpTopics.clear();
  // The flag says whether a menu item is meant. With true the request goes to the host as the
  // contents view and no topic is opened; with false it opens a topic, as the context help command
  // does.
  EXPECT_TRUE(commands_->HelpRequest(true));
  EXPECT_EQ(host_.calls, std::vector<std::string>{"help 1"});
  EXPECT_TRUE(ui_.helpTopics.empty());
  EXPECT_TRUE(commands_->HelpRequest(false));
  EXPECT_EQ(ui_.helpTopics.size(), 1u);
}

TEST_F(AppCommandsTest, ToolCommandsSwitchTheTool) {
  struct Case {
    int id;
    // The class ids are variables, so the table keeps their addresses and the value is read only
    // at the comparison, after the command has run.
    int* classId;
  };
  for (const Case& c : {Case{commands::kZoom, &dantrel::classids::ZoomTool},
                        Case{commands::kSelectRect, &dantrel::classids::SelectRectTool}}) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(commands_->Execute(c.id));
    ASSERT_NE(CurrentTool(), nullptr);
    EXPECT_EQ(CurrentTool()->GetClassId(), *c.classId);
  }
}

TEST_F(AppCommandsTest, FitOnScreenZoomsToOneCentredAndRefreshes) {
  // The view is zoomed and scrolled off centre first, and the ASSERT_NE makes sure of it;
  // otherwise a command that did nothing to the pan could pass.
  view_->SetZoom(3.0f);
  view_->OnScroll(true, dantrel::View::ScrollCode::PageDown);
  view_->OnScroll(false, dantrel::View::ScrollCode::PageDown);
  ASSERT_NE(view_->Pan(), QPointF(0, 0));
  host_.calls.clear();
  EXPECT_TRUE(commands_->Execute(commands::kFitOnScreen));
  EXPECT_FLOAT_EQ(view_->Zoom(), 1.0f);
  EXPECT_EQ(view_->Pan(), QPointF(0, 0));
  EXPECT_EQ(host_.calls, std::vector<std::string>{"refresh"});
}

TEST_F(AppCommandsTest, UnknownIdsAreNotHandled) {
  // IsCommand and Execute have to agree on an id. A false from Execute leaves the id unhandled,
  // unlike the true returned for a known command that does nothing.
  for (int id : {0, 1027 + 1000, 57620, 999}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(AppCommands::IsCommand(id));
    EXPECT_FALSE(commands_->Execute(id));
  }
}

// Before the document exists every command but Exit is taken and does nothing.
TEST_F(AppCommandsTest, NothingHappensBeforeTheSceneExists) {
  // Only the application's pointer to the scene is cleared; the scene itself lives on and is put
  // back at the end, before the fixture is taken down.
  app_->SetCurrentScene(nullptr);
  ui_.helpTopics.clear();
  TakeMessages();
  // Exit is left out on purpose, since it still acts without a document. The others must leave no
  // trace in the host's calls, the help topics or the messages.
  for (int id : {commands::kContextHelp, commands::kHelpContents, commands::kHelpIndex,
                 commands::kHelpSearch, commands::kSupport, commands::kWebsite, commands::kAbout,
                 commands::kNew, commands::kOpen, commands::kSave, commands::kSaveAs,
                 commands::kBlur, commands::kFitOnScreen, commands::kUndo}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(commands_->Execute(id));
  }
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(ui_.helpTopics.empty());
  EXPECT_TRUE(TakeMessages().empty());
  app_->SetCurrentScene(scene_);
}

}  // namespace
