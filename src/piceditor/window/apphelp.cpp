/*
 * Turns a help request into a page of the book under the program folder and hands it to the
 * installed opener, or to QDesktopServices when none is installed.
 */
#include "piceditor/window/apphelp.h"

#include <QDesktopServices>

#include "util/appservices.h"
#include "util/helpbook.h"

namespace dantrel {
namespace {

HelpUrlOpener& AppHelpOpener() {
  static HelpUrlOpener opener;
  return opener;
}

}  // namespace

QString HelpBookFolder(const QString& programFolder) {
  // Empty stays empty, which ShowEditorHelp takes as no book; "/opt/app" becomes
  // "/opt/app/help/dantrel/".
  if (programFolder.isEmpty()) return {};
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("help/dantrel/");
}

QUrl HelpPageUrl(const QString& bookFolder, int view, int topic) {
  return HelpBook(bookFolder).ViewUrl(view, topic);
}

bool ShowEditorHelp(int view, int topic) {
  const AppServices* services = GetAppServices();
  const QString folder = HelpBookFolder(services ? services->ProgramFolder() : QString());
  if (folder.isEmpty()) return false;
  const QUrl page = HelpPageUrl(folder, view, topic);
  if (const HelpUrlOpener& opener = AppHelpOpener()) return opener(page);
  return QDesktopServices::openUrl(page);
}

HelpUrlOpener SetHelpUrlOpener(HelpUrlOpener opener) {
  // AppHelpOpener returns a reference, so this replaces the very opener that ShowEditorHelp reads.
  HelpUrlOpener previous = std::move(AppHelpOpener());
  AppHelpOpener() = std::move(opener);
  return previous;
}

}  // namespace dantrel
