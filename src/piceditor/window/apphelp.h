#pragma once
// Dantrel's help: a book of HTML pages in the help folder beside the data
// folder ("help/dantrel/", util/helpbook.h), opened in the desktop's
// browser. The main window's Help commands ask for its contents, its index
// or a search, and F1 and the tool bars' help keys for a topic.

#include <QString>
#include <QUrl>
#include <functional>

namespace dantrel {

// The folder of the help book under a program folder.
QString HelpBookFolder(const QString& programFolder);

// The page a help request opens in the book of the folder: view 1 the
// contents, 2 the index, 3 a search (the pages have no search of their
// own: the contents), 15 the topic's page (the contents for a topic the
// book does not name).
QUrl HelpPageUrl(const QString& bookFolder, int view, int topic);

// Opens the page of the request in the book of the program's folder.
// False when there is no program folder or nothing opened.
bool ShowEditorHelp(int view, int topic);

// The step that hands a page to the desktop. Tests install one that
// records; an empty one restores the desktop's. Returns the previous one.
using HelpUrlOpener = std::function<bool(const QUrl&)>;
HelpUrlOpener SetHelpUrlOpener(HelpUrlOpener opener);

}  // namespace dantrel
