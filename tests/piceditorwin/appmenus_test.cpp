// The main window's menu: its popups and items in order with their
// separators and keys, the availability rule and the Undo and Redo texts,
// the recent-file list kept in the profile, and the help text of the
// highlighted item.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "piceditor/app/strings.h"
#include "piceditor/appfixture.h"
#include "piceditor/window/appcommands.h"
#include "piceditor/window/appmenus.h"
#include "platform/profile.h"

namespace {

using dantrel::CommandStateInput;
using dantrel::ComputeCommandStates;
using dantrel::EditorMenus;
namespace c = dantrel::commands;

// The items of a menu: texts, "-" for a separator and ">" before a popup's title.
QStringList AppMenusTestItems(const QMenu* menu) {
  QStringList items;
  for (const QAction* action : menu->actions()) {
    // Separators are sorted out first, then items that open a popup, so a plain text in the list
    // is an item that can be chosen.
    if (action->isSeparator())
      items << QStringLiteral("-");
    else if (action->menu())
      items << QStringLiteral(">") + action->text();
    else
      items << action->text();
  }
  return items;
}

class AppMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dantrel::LoadEditorStrings();
    // The menu reads its stored recent list when it is built, so the profile must exist by then. A
    // fresh one keeps the placeholder item in place.
    profile_ = dantreltest::FreshProfile();
    bar_ = std::make_unique<QMenuBar>();
    menus_ = std::make_unique<EditorMenus>(bar_.get(), *profile_);
  }

  // Members are destroyed in reverse order, so the menus go before the bar and the profile they
  // were built on.
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<QMenuBar> bar_;
  std::unique_ptr<EditorMenus> menus_;
};

TEST_F(AppMenusTest, PopupsAndItemsStandInOrder) {
  // The lists stand in the order of the titles below. Each text holds the key after a tab as part
  // of the item's own text, and & marks the letter that chooses the item.
  const std::vector<QStringList> expected = {
      {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "-", "Recent File",
       "-", "E&xit"},
      {"&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
       "&Paste\tCtrl+V", "&Delete\tDel", "-", "Select &All\tCtrl+A", "Select &None\tCtrl+D",
       "&Invert Selection\tCtrl+I", ">Select By", "-", QString::fromUtf8("Rotate &Left 90\u00b0"),
       QString::fromUtf8("Rotate &Right 90\u00b0"), "-", "Flip &Horizontal", "Flip &Vertical", "-",
       "Crop to Se&lection"},
      {"&Pan", "&Zoom", "Zoom to &Rectangle", "&Fit on Screen\tZ"},
      {"&Draw", "&Fill", "&Erase", "&Clone", "-", "Blur...", "S&harpen...", "&Replace Color...",
       "Color and &Brightness...", "-", "Resize Picture...", "-", "Program Settings..."},
      {"Context-sensitive help...\tF1", "-", "&Contents...", "&Index...", "&Search...", "-",
       "Technical support...", "Quorvane website...", "-", "&About Dantrel..."},
  };
  const QStringList titles = {"&File", "&Edit", "&View", "&Tools", "&Help"};
  // The sizes must match before the loop, because it indexes the popups by the expected lists'
  // positions.
  ASSERT_EQ(menus_->Popups().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menus_->Popups()[i]->title(), titles[i]);
    EXPECT_EQ(AppMenusTestItems(menus_->Popups()[i]), expected[i]);
  }
  // The popup is reached through an item in it, whose parent it is. The cast gives null if the
  // parent is not a menu, which the next check catches.
  const QMenu* selectBy = qobject_cast<QMenu*>(menus_->Action(c::kSelectRect)->parent());
  ASSERT_NE(selectBy, nullptr);
  EXPECT_EQ(AppMenusTestItems(selectBy),
            QStringList({"&Rectangle", "E&llipse", "&Polygon", "F&reehand", "&Magic Wand"}));
  // The recent placeholder is greyed; the options button's command has no item.
  EXPECT_FALSE(menus_->Action(c::kRecentFile1)->isEnabled());
  EXPECT_EQ(menus_->Action(c::kToggleOptions), nullptr);
}

TEST_F(AppMenusTest, AcceleratorsOfTheItems) {
  struct Case {
    int id;
    const char* key;
  };
  // An empty key means that the item has no shortcut. Context help is such a case: its text shows
  // F1, but the action itself carries no key.
  const Case cases[] = {
      {c::kNew, "Ctrl+N"},        {c::kOpen, "Ctrl+O"},       {c::kSave, "Ctrl+S"},
      {c::kUndo, "Ctrl+Z"},       {c::kRedo, "Ctrl+Shift+Z"}, {c::kCut, "Ctrl+X"},
      {c::kCopy, "Ctrl+C"},       {c::kPaste, "Ctrl+V"},      {c::kDelete, "Del"},
      {c::kSelectAll, "Ctrl+A"},  {c::kSelectNone, "Ctrl+D"}, {c::kInvertSelection, "Ctrl+I"},
      {c::kFitOnScreen, "Z"},     {c::kSaveAs, ""},           {c::kCrop, ""},
      {c::kContextHelp, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // The portable form spells keys the same way on every platform, so the table needs no
    // variants.
    EXPECT_EQ(menus_->Action(k.id)->shortcut().toString(QKeySequence::PortableText),
              QString::fromLatin1(k.key));
  }
}

TEST_F(AppMenusTest, HandOffExitNamesTheCallingProgram) {
  menus_->SetExitReturnsTo(QStringLiteral("Hortane Pro & Co"));
  // Qt reads a single & in an item's text as the mark of its letter, so the one in the program's
  // name has to be doubled to be shown.
  EXPECT_EQ(menus_->Action(c::kExit)->text(),
            QStringLiteral("Exit and return to Hortane Pro && Co"));
}

TEST_F(AppMenusTest, ChosenItemsReportTheirCommand) {
  std::vector<int> chosen;
  menus_->SetCommandHandler([&](int id) { chosen.push_back(id); });
  // The magic wand sits in the nested Select By popup, so this also shows that items there report
  // to the same handler.
  for (int id : {c::kCopy, c::kMagicWand, c::kAbout}) menus_->Action(id)->trigger();
  EXPECT_EQ(chosen, (std::vector<int>{c::kCopy, c::kMagicWand, c::kAbout}));
}

// Every state the refresh gives, applied to the menu.
TEST_F(AppMenusTest, CommandStatesAndUndoTexts) {
  // What paste mode greys, apart from the crop, which is added where the list is used.
  const std::vector<int> pasteGreyed = {
      c::kUndo,       c::kRedo,           c::kCut,          c::kCopy,        c::kPaste,
      c::kDelete,     c::kFlipHorizontal, c::kFlipVertical, c::kRotateLeft,  c::kRotateRight,
      c::kSelectAll,  c::kSelectNone,     c::kInvertSelection, c::kColorBrightness, c::kBlur,
      c::kSharpen,    c::kReplaceColor};
  // These are checked after every case, so they must stay enabled in paste mode as well as outside
  // it.
  const std::vector<int> alwaysOn = {c::kDraw, c::kSelectRect, c::kPan, c::kResize, c::kSave,
                                     c::kAbout, c::kFitOnScreen};
  struct Case {
    const char* name;
    CommandStateInput input;
    QString undoText;
    QString redoText;
    std::vector<int> enabled;
    std::vector<int> greyed;
  };
  // In each input the first flag says that the scene exists and the second that paste mode is on;
  // then come the undo and redo names, and last the flags for the selection and the clipboard
  // picture. An empty name greys its item but leaves the space before the tab. In paste mode both
  // items are greyed though their names still show.
  const Case cases[] = {
      {"after a crop",
       {true, false, "Crop to Selection", "", false, false},
       "&Undo Crop to Selection\tCtrl+Z",
       "&Redo \tCtrl+Shift+Z",
       {c::kUndo, c::kSelectAll, c::kRotateLeft, c::kBlur},
       {c::kRedo, c::kCopy, c::kCut, c::kDelete, c::kCrop, c::kPaste}},
      {"after an undo, with a selection and a clipboard picture",
       {true, false, "", "Draw", true, true},
       "&Undo \tCtrl+Z",
       "&Redo Draw\tCtrl+Shift+Z",
       {c::kRedo, c::kCopy, c::kCut, c::kDelete, c::kCrop, c::kPaste},
       {c::kUndo}},
      {"paste mode",
       {true, true, "Draw", "Fill", true, true},
       "&Undo Draw\tCtrl+Z",
       "&Redo Fill\tCtrl+Shift+Z",
       alwaysOn,
       [&] {
         std::vector<int> ids = pasteGreyed;
         ids.push_back(c::kCrop);
         return ids;
       }()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto states = ComputeCommandStates(k.input);
    ASSERT_TRUE(states.has_value());
    // The cases share one menu, so states must be switched on again as well as off: the crop is
    // greyed in the first case, enabled in the second and greyed in the third.
    dantrel::ApplyCommandStates(*states, *menus_);
    EXPECT_EQ(menus_->Action(c::kUndo)->text(), k.undoText);
    EXPECT_EQ(menus_->Action(c::kRedo)->text(), k.redoText);
    for (int id : k.enabled) EXPECT_TRUE(menus_->Action(id)->isEnabled()) << id;
    for (int id : k.greyed) EXPECT_FALSE(menus_->Action(id)->isEnabled()) << id;
    for (int id : alwaysOn) EXPECT_TRUE(menus_->Action(id)->isEnabled()) << id;
  }
}

TEST_F(AppMenusTest, NoStatesBeforeTheSceneExists) {
  CommandStateInput input;
  // The scene flag keeps its default, and a name is filled in to show that a name alone does not
  // bring states about.
  input.undoName = QStringLiteral("Draw");
  EXPECT_FALSE(ComputeCommandStates(input).has_value());
}

TEST_F(AppMenusTest, RecentFilesKeepFourNewestFirstAndAreStored) {
  // Five additions leave e, d, c, b, as the oldest, a, drops out. Adding C.PNG then matches c.png,
  // removes it and goes to the front in its new spelling, giving C, e, d, b.
  for (const char* path : {"/p/a.png", "/p/b.png", "/p/c.png", "/p/d.png", "/p/e.png"})
    menus_->AddToRecentFileList(QString::fromLatin1(path));
  // Choosing an entry again moves it to the front once, whatever its case.
  menus_->AddToRecentFileList(QStringLiteral("/p/C.PNG"));
  const QStringList expected = {"/p/C.PNG", "/p/e.png", "/p/d.png", "/p/b.png"};
  EXPECT_EQ(menus_->RecentFiles(), expected);
  for (int i = 0; i < 4; ++i) {
    // The keys count from File1 while the list counts from 0. No separate save is called, so each
    // addition must already have reached the profile.
    EXPECT_EQ(profile_->GetProfileString("Recent File List", QStringLiteral("File%1").arg(i + 1)),
              expected[i]);
  }
  // The entries stand between the separators after Save As and before Exit.
  const QStringList items = AppMenusTestItems(menus_->Popups()[0]);
  // The first four items, New to Save As, are skipped. The greyed placeholder is gone, and the
  // entries are numbered from 1 with the digit as the letter that chooses them.
  EXPECT_EQ(items.mid(4),
            QStringList({"-", "&1 /p/C.PNG", "&2 /p/e.png", "&3 /p/d.png", "&4 /p/b.png", "-",
                         "E&xit"}));
  EXPECT_EQ(menus_->Action(c::kRecentFile1 + 2)->text(), "&3 /p/d.png");

  // A new menu reads the stored list.
  QMenuBar otherBar;
  EditorMenus other(&otherBar, *profile_);
  EXPECT_EQ(other.RecentFiles(), expected);
  EXPECT_EQ(other.RecentFile(3), "/p/b.png");
  // Index 3 is the last of the four entries, so 4 lies past the end and gives a null string
  // instead of failing.
  EXPECT_EQ(other.RecentFile(4), QString());
}

TEST_F(AppMenusTest, HighlightedItemsShowTheirHelpLine) {
  // The first function receives each help line; the second supplies the text to go back to when
  // the menu closes.
  std::vector<QString> shown;
  menus_->SetHelpTextSink([&](const QString& text) { shown.push_back(text); },
                          [] { return QStringLiteral("tool help"); });
  // Through the menus' own signals, as Qt reports the pointer over an item.
  QMenu* edit = menus_->Popups()[1];
  // Emitting the signal directly needs neither a visible window nor a real pointer.
  emit edit->hovered(menus_->Action(c::kCopy));
  QAction* selectByItem = nullptr;
  for (QAction* action : edit->actions())
    if (action->menu()) selectByItem = action;
  ASSERT_NE(selectByItem, nullptr);
  emit edit->hovered(selectByItem);
  emit edit->aboutToHide();
  // The popup item has no help line of its own, so it must send an empty text that clears the line
  // for Copy rather than send nothing. Hiding the menu then brings back the supplied text.
  EXPECT_EQ(shown, (std::vector<QString>{"Copy the selection and put it on the Clipboard.", "",
                                         "tool help"}));
}

}  // namespace
