// The main window and the program's start and close: where the bars and the
// canvas go, what a colour-scheme change keeps, which keys reach the
// shortcuts, how the command line opens a picture handed over by a design
// program, when the result file is written at close, and what the profile
// keeps for the next start.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/canvaswidget.h"
#include "platform/messagebox.h"
#include "platform/profile.h"

namespace {

using dantrel::AppWin;
using dantrel::EditorProgram;

// The bytes a result file naming the path holds.
QByteArray AppWinTestResultBytes(const QString& path) {
  // FF FE is the little-endian UTF-16 byte order mark. Each code unit follows low byte first, so
  // 'a' (0x0061) adds 61 00. No terminating zero is appended, so one in the file would make the
  // comparison fail.
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : path) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

// The handed-over picture: one odd pixel, so that a flip changes it.
std::unique_ptr<dantrel::Image> AppWinTestPicture() {
  auto picture = dantreltest::UniformPicture(6, 4, 0x00336699);
  picture->SetPixel(0, 0, 0x00FF0000);
  return picture;
}

// A file that cannot be opened reads as empty. The expected bytes start with the two-byte mark and
// so are not empty, which means an absent result file cannot pass the comparison.
QByteArray AppWinTestRead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test its own temporary folder and profile. A test queues its answers, calls Start or
// StartHandOff, drives the window and scene, and then looks at the recorded messages, log lines
// and help calls or at the files in the folder.
class DantrelAppWin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The tests compare paths as strings, so symbolic links in the temporary folder's name are
    // resolved here. The final slash lets file names be appended directly.
    root_ = QDir(dir_.path()).canonicalPath() + u'/';
    ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Pics")));
    copy_ = root_ + QStringLiteral("temp1_2.tga");
    // This is just a name: unlike the copy, the file is not created here, so finding it later
    // shows that the program wrote it.
    result_ = root_ + QStringLiteral("temp1_3.tmp");
    ASSERT_TRUE(AppWinTestPicture()->SaveFile(copy_));
    // Made once per test and not in Start, so a second Start in the same test finds what the first
    // one stored.
    profile_ = dantreltest::FreshProfile();
    dantrel::App::SetFatalHandler([this](const QString& text) { fatalTexts_.push_back(text); });
    dantrel::App::SetLogSink([this](const QString& line) { logLines_.push_back(line); });
  }
  void TearDown() override {
    // The program holds a raw pointer to the profile and callbacks that capture this fixture, so
    // it goes while both still exist. The handlers are removed after it, so texts from its
    // destruction still reach the vectors, and no handler is left pointing at a dead fixture.
    program_.reset();
    dantrel::App::SetFatalHandler({});
    dantrel::App::SetLogSink({});
    // The registry is one instance for the whole process; entries left in it would carry over into
    // the next test.
    dantrel::CreatorRegistry::Instance().Clear();
  }

  // The window's parts with scripted message and save answers and an
  // option panel with an edit box for every tool.
  dantrel::AppWinParts ScriptedParts() {
    dantrel::AppWinParts parts;
    // Records each question and takes the scripted answers in order. Once the queue is empty the
    // platform's default for that message type is returned, so a test scripts just the answers it
    // depends on.
    parts.message = [this](const QString& text, unsigned type) {
      messages_.push_back(text);
      if (answers_.empty()) return platform::DefaultAnswer(type);
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    };
    parts.savePicture = [this](const QString&) {
      if (savePaths_.empty()) return QString();
      const QString path = savePaths_.front();
      savePaths_.pop_front();
      return path;
    };
    parts.help = [this](int view, int topic) { helpCalls_.push_back({view, topic}); };
    // The flag is read at each call, not when the parts are made. The panel belongs to the window
    // through its Qt parent, and the two member pointers refer to widgets inside the newest panel,
    // so they are of use just while that panel exists.
    parts.optionsPanel = [this](int, AppWin* owner) -> QWidget* {
      if (!withPanels_) return nullptr;
      auto* panel = new QWidget(owner, Qt::Tool);
      panel->resize(120, 80);
      panelEdit_ = new QLineEdit(panel);
      panelButton_ = new QPushButton(panel);
      panelButton_->move(0, 40);
      return panel;
    };
    return parts;
  }

  // Starts the program with the arguments after the program's own path.
  EditorProgram& Start(const QStringList& arguments) {
    // The old program is destroyed before the next is built. Assigning the new one directly would
    // construct it while the old window was still alive, and a restart would not be a real one.
    program_.reset();
    program_ = std::make_unique<EditorProgram>(profile_.get(), ScriptedParts());
    // ASSERT_TRUE needs a void function, so a failed start is recorded here and the test goes on.
    EXPECT_TRUE(program_->InitInstance(QStringList{QStringLiteral("dantrel")} + arguments));
    return *program_;
  }
  EditorProgram& StartHandOff(const QString& targetFolder, const QString& targetPath) {
    // The hand-off list in its fixed order: the switch, the result file, the caller's name, the
    // target folder, the target path, and the copy that holds the pixels.
    return Start({QStringLiteral("-exec"), result_, QStringLiteral("Caller"), targetFolder,
                  targetPath, copy_});
  }

  // Usable once Start has run; the pointer is not checked. A reference taken from here or from
  // TheScene ends with the next Start.
  AppWin& Window() { return *program_->Window(); }
  dantrel::Scene& TheScene() { return *program_->TheApp().CurrentScene(); }

  QTemporaryDir dir_;
  QString root_;
  QString copy_;
  QString result_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<EditorProgram> program_;
  std::vector<QString> fatalTexts_;
  std::vector<QString> logLines_;
  std::vector<QString> messages_;
  std::deque<int> answers_;
  std::deque<QString> savePaths_;
  std::vector<std::pair<int, int>> helpCalls_;
  // Set it before Start, because the default tool's panel is already asked for while the program
  // starts.
  bool withPanels_ = false;
  QLineEdit* panelEdit_ = nullptr;
  QPushButton* panelButton_ = nullptr;
};

// ---- Start-up -------------------------------------------------------------------------------

TEST_F(DantrelAppWin, HandOffOpensTheCopyUnderTheCallersTarget) {
  // The folder must exist before the loop; without it the Sub row would fall back to the target
  // folder just as the Missing row does.
  ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Pics/Sub")));
  struct Case {
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"Pics/a.png", "Pics/a.png"},
      {"Pics/Sub/a.png", "Pics/Sub/a.png"},        // an existing folder inside the target
      {"Pics/Missing/a.png", "Pics/a.png"},        // no such folder: into the target folder
      {"Elsewhere/b.png", "Pics/b.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The target folder is given without its final separator.
    StartHandOff(root_ + QStringLiteral("Pics"), root_ + QString::fromUtf8(c.target));
    EXPECT_EQ(program_->TheApp().TargetFolder(), root_ + QStringLiteral("Pics/"));
    const QString expected = root_ + QString::fromUtf8(c.expected);
    EXPECT_EQ(TheScene().Path(), expected);
    // The picture counts as changed as soon as it is opened, since nothing has been saved at the
    // target path yet.
    EXPECT_TRUE(TheScene().IsModified());
    EXPECT_EQ(Window().windowTitle(),
              QStringLiteral("Dantrel by Quorvane - ") + QFileInfo(expected).fileName());
    EXPECT_EQ(Window().ExitText(), QStringLiteral("Exit and return to Caller"));
    EXPECT_EQ(Window().Menus()->Action(AppWin::kExitCommand)->text(),
              QStringLiteral("Exit and return to Caller"));
    ASSERT_NE(TheScene().Picture(), nullptr);
    EXPECT_TRUE(dantreltest::SamePixels(*TheScene().Picture(), *AppWinTestPicture()));
  }
  // The texts gather over all the rows, so one check covers the four starts.
  EXPECT_TRUE(fatalTexts_.empty());
}

TEST_F(DantrelAppWin, CommandLineEdgeCases) {
  ASSERT_TRUE(dantreltest::UniformPicture(3, 3, 0x00112233)->SaveFile(root_ + "photo.png"));
  // The copy holds the same readable bytes as photo.png, so the extension is the one thing that
  // can keep it from being opened.
  QFile::copy(root_ + "photo.png", root_ + "photo.jpeg");
  struct Case {
    QStringList arguments;
    QString path;  // empty: a new "Untitled" document
    bool modified;
    QString exitText;
    QString resultFile;
  };
  const QString untitled;
  const Case cases[] = {
      // A picture named alone is opened under its own name.
      {{root_ + "photo.png"}, root_ + "photo.png", false, {}, {}},
      // An extension outside the picture list is ignored.
      {{root_ + "photo.jpeg"}, untitled, false, {}, {}},
      // exec with the result file only: no caller, no result file, Exit unchanged.
      {{"-exec", result_}, untitled, false, {}, {}},
      // A second exec inside the list starts it again at the result file.
      {{"-exec", "x.tmp", "-EXEC", result_, "Caller", root_ + "Pics", root_ + "Pics/c.png",
        copy_},
       root_ + "Pics/c.png", true, "Exit and return to Caller", result_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    Start(c.arguments);
    if (c.path.isEmpty())
      EXPECT_TRUE(TheScene().IsUntitled()) << TheScene().Path().toStdString();
    else
      EXPECT_EQ(TheScene().Path(), c.path);
    if (c.path.isEmpty() || !c.modified) EXPECT_FALSE(TheScene().IsModified());
    else EXPECT_TRUE(TheScene().IsModified());
    // QString treats null and empty as equal, so {} in a row matches either form.
    EXPECT_EQ(Window().ExitText(), c.exitText);
    if (c.exitText.isEmpty())
      EXPECT_EQ(Window().Menus()->Action(AppWin::kExitCommand)->text(), QStringLiteral("E&xit"));
    // In the last row x.tmp is dropped in favour of the path after the second switch, which is
    // also recognised in upper case.
    EXPECT_EQ(Window().HandOff().resultFile, c.resultFile);
  }
}

TEST_F(DantrelAppWin, PictureThatCannotBeReadGivesAnUntitledDocumentInTheTarget) {
  // Overwrites the copy made in SetUp. It is closed before the start so that the new bytes are on
  // disk when the program reads them.
  QFile bad(root_ + "temp1_2.tga");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("not a picture");
  bad.close();
  StartHandOff(root_ + "Pics", root_ + "Pics/a.png");
  // The target folder is kept and just the file name falls back to Untitled.
  EXPECT_EQ(TheScene().Path(), root_ + "Pics/Untitled");
  ASSERT_FALSE(messages_.empty());
  // The message has to name the copy that failed to load, not the target path the caller asked
  // for.
  EXPECT_TRUE(messages_.front().contains(copy_)) << messages_.front().toStdString();
}

// ---- Close and the result file ------------------------------------------------------------

TEST_F(DantrelAppWin, ResultFileOnlyForASavedUnchangedPicture) {
  const QString target = root_ + "Pics/a.png";
  struct Case {
    const char* name;
    bool save;
    bool editAfterSave;
    std::vector<int> answers;  // to the save question at close
    bool closes;
    bool written;
  };
  const Case cases[] = {
      {"saved, unchanged", true, false, {}, true, true},
      {"never saved, No", false, false, {platform::kIdNo}, true, false},
      {"never saved, Yes", false, false, {platform::kIdYes}, true, true},
      {"edited after saving, No", true, true, {platform::kIdNo}, true, false},
      {"edited after saving, Cancel", true, true, {platform::kIdCancel}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed for each row, since an earlier row may have written them and would
    // make this row's existence checks meaningless.
    QFile::remove(result_);
    QFile::remove(target);
    StartHandOff(root_ + "Pics", target);
    // Saving under the scene's own path is what lets the first row close without a scripted
    // answer.
    if (c.save) ASSERT_TRUE(TheScene().Save(TheScene().Path()));
    if (c.editAfterSave) {
      // The flip moves the odd corner pixel, so the picture really differs from the saved file and
      // the save question comes back.
      TheScene().Flip(true);
      ASSERT_TRUE(TheScene().IsModified());
    }
    // Replaces the queue, so an answer left unused by one row cannot reach the next.
    answers_.assign(c.answers.begin(), c.answers.end());
    // QWidget::close returns false when the window refuses to close, as in the Cancel row.
    EXPECT_EQ(Window().close(), c.closes);
    if (c.written) {
      // The file names the target, not the temporary copy. In the "never saved, Yes" row the close
      // itself has to save the picture there first.
      EXPECT_EQ(AppWinTestRead(result_), AppWinTestResultBytes(target));
      EXPECT_TRUE(QFileInfo::exists(target));
    } else {
      // Just the result file is checked here: in the rows edited after saving, the target picture
      // does exist, but it lacks the last edit.
      EXPECT_FALSE(QFileInfo::exists(result_));
    }
    EXPECT_EQ(Window().isVisible(), !c.closes);
    EXPECT_NE(std::find(logLines_.begin(), logLines_.end(), QStringLiteral("AppWin::OnClose()")),
              logLines_.end());
  }
}

TEST_F(DantrelAppWin, ResultFileThatCannotBeWrittenIsReported) {
  // A folder stands where the result file should be written.
  ASSERT_TRUE(QDir(root_).mkdir(QStringLiteral("temp1_3.tmp")));
  StartHandOff(root_ + "Pics", root_ + "Pics/a.png");
  ASSERT_TRUE(TheScene().Save(TheScene().Path()));
  // Drops whatever the start and the save reported, so the count below covers the close alone.
  messages_.clear();
  // The failed write is reported but does not hold the window open.
  EXPECT_TRUE(Window().close());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].contains(result_)) << messages_[0].toStdString();
}

TEST_F(DantrelAppWin, StandAloneCloseWritesNoResultFile) {
  Start({});
  ASSERT_TRUE(TheScene().Save(root_ + "Pics/own.png"));
  EXPECT_TRUE(Window().close());
  EXPECT_FALSE(QFileInfo::exists(result_));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DantrelAppWin, PlacementAndSettingsLastUntilTheNextStart) {
  Start({});
  EXPECT_TRUE(Window().isMaximized());  // nothing stored yet
  // Leaves the maximised state first, so that the geometry set next is the one of the normal
  // window.
  Window().showNormal();
  Window().setGeometry(40, 50, 500, 400);
  // Read back instead of reusing 40, 50, 500, 400, because the window system may adjust a
  // requested geometry.
  const QRect placed = Window().geometry();
  ASSERT_TRUE(program_->TheApp().Settings().SetColorScheme(2));
  TheScene().Save(root_ + "Pics/one.png");
  EXPECT_TRUE(Window().close());

  // The same profile is passed again, so everything checked below has come through it.
  Start({});
  EXPECT_FALSE(Window().isMaximized());
  EXPECT_EQ(Window().geometry(), placed);
  EXPECT_EQ(program_->TheApp().Settings().colorScheme, 2);
  EXPECT_EQ(Window().Menus()->RecentFiles(), QStringList{root_ + "Pics/one.png"});
}

// ---- Layout and painting --------------------------------------------------------------------

TEST_F(DantrelAppWin, LayoutFollowsTheBarsAndTheDesktop) {
  Start({});
  Window().showNormal();
  Window().resize(900, 640);
  struct Case {
    bool bars;
    int desktop;
  };
  // 800 and 801 stand on either side of the limit at which the Options button moves left.
  const Case cases[] = {{true, 1280}, {true, 800}, {false, 1280}, {false, 801}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bars << " " << c.desktop);
    // The width is set by hand, so the result does not depend on the screen the test runs on.
    Window().SetDesktopWidth(c.desktop);
    Window().ShowBars(c.bars);
    Window().RecalcLayout();
    const QSize client = Window().Client()->size();
    const QSize top = Window().TopToolBar()->BarSize();
    const QRect canvas = Window().Canvas()->geometry();
    // With bars, the help bar's 20 rows and a gap of 7 lie below the canvas; without them just the
    // gap. For a client height of 600 the canvas ends at 573 or 593. QRect::bottom() is the last
    // row inside, hence the + 1 below.
    const int bottomGap = c.bars ? 20 + 7 : 7;
    EXPECT_EQ(canvas.bottom() + 1, client.height() - bottomGap);
    // The top bar's height counts in both states, while the left bar's width counts just when the
    // bars are shown.
    EXPECT_EQ(canvas.top(), 3 + top.height() + 4);
    EXPECT_EQ(canvas.right() + 1, client.width() - 4);
    const int left = c.bars ? Window().LeftToolBar()->BarSize().width() : 0;
    EXPECT_EQ(canvas.left(), left + 4);
    // With a top bar 500 wide the button starts at 516, or at 508 on a desktop of 800 or less.
    const int optionsLeft = top.width() + 16 - (c.desktop <= 800 ? 8 : 0);
    EXPECT_EQ(Window().OptionsButton()->Widget()->geometry(),
              QRect(optionsLeft, 3, 84, 30));
    if (c.bars) {
      EXPECT_EQ(Window().HelpBar()->Widget()->geometry(),
                QRect(0, client.height() - 20, client.width(), 20));
    }
  }
}

TEST_F(DantrelAppWin, ColorSchemeChangeKeepsHelpTextAndOptionsButtonState) {
  Start({});
  // Both states are tried, so a rebuilt button that simply came up enabled, or disabled, would
  // fail one of the rounds.
  for (bool enabled : {false, true}) {
    Window().HelpBar()->SetText(QStringLiteral("Drag to select."));
    Window().OptionsButton()->Widget()->setEnabled(enabled);
    Window().SetColorScheme(enabled ? 3 : 0);
    EXPECT_EQ(Window().HelpBar()->Text(), QStringLiteral("Drag to select."));
    EXPECT_EQ(Window().OptionsButton()->Widget()->isEnabled(), enabled);
  }
  // The rebuilt bars keep the buttons' states and the Options button its
  // picture: nothing to undo stays greyed, the tool's button stays checked.
  Window().UpdateTitleAndMenus();
  const int picture = Window().OptionsButton()->Picture();
  // These two asserts fix the state before the change; without them the checks after it could pass
  // by chance.
  ASSERT_FALSE(Window().TopToolBar()->IsCommandEnabled(57643));
  ASSERT_TRUE(Window().LeftToolBar()->IsChecked(1009));
  Window().SetColorScheme(7);
  EXPECT_FALSE(Window().TopToolBar()->IsCommandEnabled(57643));
  // The counter-check: a rebuilt bar with every button greyed would pass the undo check but fail
  // here.
  EXPECT_TRUE(Window().TopToolBar()->IsCommandEnabled(57601));
  EXPECT_TRUE(Window().LeftToolBar()->IsChecked(1009));
  EXPECT_EQ(Window().OptionsButton()->Picture(), picture);
}

// ---- Keys, option panel and tool state ------------------------------------------------------

TEST_F(DantrelAppWin, ShortcutsApplyOnlyWhileTheCanvasHasTheKey) {
  withPanels_ = true;
  Start({});
  Window().OnOptionsCommand();
  // The command is a toggle. If the start had already opened the panel, the first call closed it
  // and this one opens it again, so the panel is open either way.
  if (!Window().OptionsPanel()) Window().OnOptionsCommand();
  ASSERT_NE(Window().OptionsPanel(), nullptr);
  struct Case {
    QWidget* receiver;
    bool keptFromShortcuts;
  };
  const Case cases[] = {{panelEdit_, true},
                        {panelButton_, true},
                        {Window().OptionsButton()->Widget(), true},
                        {Window().Canvas(), false},
                        {Window().Canvas()->viewport(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver->metaObject()->className());
    // Qt sends this event to the focused widget before it matches shortcuts. A receiver that
    // accepts it gets Ctrl+Z as an ordinary key press, and the shortcut does not fire.
    QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    // Cleared first, so an accepted flag afterwards can come just from handling the event.
    undo.ignore();
    QCoreApplication::sendEvent(c.receiver, &undo);
    EXPECT_EQ(undo.isAccepted(), c.keptFromShortcuts);
  }
}

TEST_F(DantrelAppWin, F1OnAMenuItemOpensTheHelpContents) {
  Start({});
  QMenu* file = Window().Menus()->Popups().front();
  // popup() returns at once, where exec() would block until the menu closed.
  file->popup(QPoint(0, 0));
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(file, &f1);
  EXPECT_TRUE(helpCalls_.empty());  // no item highlighted
  file->setActiveAction(Window().Menus()->Action(57601));
  QCoreApplication::sendEvent(file, &f1);
  ASSERT_EQ(helpCalls_.size(), 1u);
  EXPECT_EQ(helpCalls_[0].first, 1);  // the contents
  // An open popup grabs mouse and keyboard, so it is closed before the test ends.
  file->hide();
}

TEST_F(DantrelAppWin, OptionsCommandTogglesThePanelAndAFloatingPanelKeepsItsPlace) {
  withPanels_ = true;
  Start({});
  dantrel::EditorSettings& settings = program_->TheApp().Settings();
  ASSERT_TRUE(settings.SetOptionsDockPos(0));
  // The default tool has options: its panel is open after the start.
  ASSERT_NE(Window().OptionsPanel(), nullptr);
  EXPECT_TRUE(Window().OptionsButton()->IsPressed());
  Window().OptionsPanel()->move(230, 170);
  // Read back after the move, since the window system may place the panel elsewhere than asked.
  const QPoint place = Window().OptionsPanel()->pos();

  Window().OnControlCommand(AppWin::kOptionsCommand);
  EXPECT_EQ(Window().OptionsPanel(), nullptr);
  EXPECT_FALSE(settings.optionsVisible);
  EXPECT_FALSE(Window().OptionsButton()->IsPressed());
  Window().UpdateTitleAndMenus();
  EXPECT_EQ(Window().OptionsPanel(), nullptr);  // stays closed while hidden by the user

  Window().OnControlCommand(AppWin::kOptionsCommand);
  ASSERT_NE(Window().OptionsPanel(), nullptr);
  EXPECT_TRUE(settings.optionsVisible);
  EXPECT_EQ(Window().OptionsPanel()->pos(), place);
}

TEST_F(DantrelAppWin, ToolBarsAndCommandStatesFollowTheDocument) {
  Start({});
  namespace classids = dantrel::classids;
  Window().OnControlCommand(1033);  // the Zoom button
  ASSERT_EQ(TheScene().CurrentTool()->GetClassId(), classids::ZoomTool);
  EXPECT_TRUE(Window().LeftToolBar()->IsChecked(1033));
  EXPECT_FALSE(Window().LeftToolBar()->IsChecked(1009));
  EXPECT_FALSE(Window().OptionsButton()->Widget()->isEnabled());  // no options
  // -1 stands for no picture, as the Zoom tool has no options.
  EXPECT_EQ(Window().OptionsButton()->Picture(), -1);

  // The tool is set on the scene, not through the window, and no refresh is called. The bars must
  // follow the scene's own change.
  TheScene().SetTool(classids::DrawTool);
  EXPECT_TRUE(Window().TopToolBar()->IsChecked(1021));
  EXPECT_TRUE(Window().OptionsButton()->Widget()->isEnabled());
  EXPECT_EQ(Window().OptionsButton()->Picture(), 25);
  EXPECT_FALSE(Window().TopToolBar()->IsCommandEnabled(57634));  // nothing selected
  EXPECT_FALSE(Window().TopToolBar()->IsCommandEnabled(57643));  // nothing to undo

  TheScene().SelectAll(true);
  EXPECT_TRUE(Window().TopToolBar()->IsCommandEnabled(57634));
  // Selecting is itself a step that can be undone.
  EXPECT_TRUE(Window().TopToolBar()->IsCommandEnabled(57643));
  dantrel::EditorMenus& menus = *Window().Menus();
  EXPECT_TRUE(menus.Action(1000)->isEnabled());
  // With nothing to redo the item shows its bare text, shortcut after the tab. The Undo item below
  // must differ from its bare text, though its exact wording is left open.
  EXPECT_EQ(menus.Action(57644)->text(), QStringLiteral("&Redo \tCtrl+Shift+Z"));
  EXPECT_FALSE(menus.Action(57644)->isEnabled());
  EXPECT_TRUE(menus.Action(57643)->isEnabled());
  EXPECT_NE(menus.Action(57643)->text(), QStringLiteral("&Undo \tCtrl+Z"));
}

}  // namespace

// ---- The program's own dialogs and panels -------------------------------------------------

TEST_F(DantrelAppWin, ToolsCommandsOpenTheirDialogsAndToolsTheirPanels) {
  // The window made with none of its parts given uses the program's own.
  program_ = std::make_unique<EditorProgram>(profile_.get());
  // The copy is named alone, so the commands below have a picture to work on.
  ASSERT_TRUE(program_->InitInstance(QStringList{QStringLiteral("dantrel"), copy_}));
  struct Case {
    int command;
    const char* caption;
  };
  const Case cases[] = {{1030, "Blur Picture"},     {1029, "Sharpen Picture"},
                        {1017, "Color and Brightness"}, {1038, "Replace Color"},
                        {1056, "Resize Picture"},   {1058, "Program Settings"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QString shown;
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    // The command does not return while its modal dialog is open, so the dialog can be read and
    // closed just from a timer that fires in the dialog's own event loop. Ticks count while no
    // dialog is up: at 10 ms each, the polling gives up after about five seconds.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog) {
        shown = dialog->windowTitle();
        // Rejecting leaves the dialog without accepting its values, so one row does not apply a
        // change that the next would start from.
        dialog->reject();
      } else if (++ticks > 500) {
        poll.stop();  // no dialog came: the check below fails
      }
    });
    // Must run before the command, which would otherwise block with nothing to close its dialog.
    poll.start();
    Window().OnControlCommand(c.command);
    poll.stop();
    // If no dialog appeared, the text is still empty and the check fails with the expected caption
    // in its output.
    EXPECT_EQ(shown.toStdString(), c.caption);
  }
  // The selection tool of the start shows its options.
  ASSERT_NE(Window().OptionsPanel(), nullptr);
  EXPECT_EQ(Window().OptionsPanel()->windowTitle(), QStringLiteral("Selection Options"));
}
