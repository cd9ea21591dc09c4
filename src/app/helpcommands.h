#pragma once
// The Help menu, the F1 key and the help topics that dialogs and wizards
// open. The help is a book of HTML pages beside the data folder ("help/",
// helpbook.h), shown in the program's own help window (helpviewer.h): the
// contents page, the index page, and the page and section that the book's
// topic map names for each topic. Web addresses come only from the
// program's own configuration (default.ini), never from a design, and open
// in the user's browser.
//
// Nothing here works while the walkthrough runs: every command and the
// help request return at once then.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

class AppWin;
class QWidget;

namespace HelpCommands {

// Command ids of the Help menu.
enum : int {
  kContextHelp = 1018,   // "Context-sensitive Help..." (F1)
  kContents = 1017,      // "&Contents..."
  kIndex = 57666,        // "&Index..."
  kSearch = 1019,        // "&Search..."
  kTutorials = 1021,     // "Tutorials..."
  kCheckUpdates = 1022,  // "Check for Updates..." (answered by the frame, updatecheck.h)
  kSupport = 1020,       // "Technical Support..."
  kWebsite = 1023,       // "Quorvane Website..."
  kHelpBar = 907,        // "&Help Bar"
  kToolbarLabels = 8351, // "Toolbar Labels"
  kAbout = 57664,        // "&About Hortane Pro..."
};

// What a help-viewer request asks for.
enum HelpViewerCommand : int {
  kHelpContents = 1,   // the table of contents
  kHelpIndex = 2,      // the index
  kHelpSearch = 3,     // the search page (offline: the contents)
  kHelpTopic = 15,     // the topic whose id is the data
};

// The topic shown when nothing more specific is known.
inline constexpr int kDefaultTopic = 1040;

// Keys of section "Default" of default.ini read here (besides the
// application's "TutorialsWebsite"): the maker's web site and the support
// contact shown under the support text (may hold "\n" for line breaks).
inline constexpr char16_t kWebsiteKey[] = u"QuorvaneWebsite";
inline constexpr char16_t kSupportContactKey[] = u"SupportContact";

// The commands of the Help menu but the toolbar labels, which belong to the
// frame's bars.
bool Handles(int id);
// Whether the command works here: the update check never does (the frame
// answers it itself, updatecheck.h, before it asks here); the help bar
// needs the program's settings, where its option lives.
bool IsAvailable(int id);
void Run(int id, AppWin& frame);
// The same over any frame window (the one minimised for web pages; null:
// none). The help bar command flips the "ShowHelpBar" option and, over the
// main window, shows or hides the bar (only while the bars are shown) and
// lays the window out again.
void Run(int id, QWidget* frame);

// Outside the walkthrough, opens the help at the topic.
void ShowHelpTopic(int topic);

// The help request of the window system (F1 over a menu, say): over a
// window (context type 1) the context help of the scene, otherwise the
// contents.
void OnHelpRequest(int contextType);

// Opens a help file at what the command asks for, or any other document
// with the program the desktop associates with it. A help book (a ".chm"
// path, any case, or the program's own help file) is shown in the help
// window: the page of its folder that the command names. Other documents
// open as they are; one that cannot be opened is reported to the user.
void OpenHelpFile(const QString& path, int command, uint32_t data);

// The page the help window opens for a help book path and a command: the
// contents, the index, or the page and section of the book's topic map for
// a topic (the contents for a topic the map does not name). There is no
// search without a server: the search opens the contents.
QUrl HelpViewerUrl(const QString& helpPath, int command, uint32_t data);

// A web address of the configuration as it may be opened: http and https
// addresses only; anything else gives an empty (invalid) address.
QUrl WebAddress(const QString& text);

// Opens a web address (as WebAddress takes it) in the user's browser; a
// text that is no web address opens nothing. False when nothing opened.
bool OpenWebAddress(const QString& text);

// The step that hands an address to the desktop (the browser, the
// document's program). Tests install one that records. An empty opener
// restores the desktop's. Returns the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);

// The step that shows a page of a help book: the program's help window.
// Tests install one that records. An empty one restores the window.
// Returns the previous one.
using PageShower = std::function<void(const QUrl&)>;
PageShower SetPageShower(PageShower shower);

}  // namespace HelpCommands
