#include "app/app.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/logfile.h"
#include "util/paths.h"
#include "util/timer.h"

App* App::instance_ = nullptr;

namespace {

enum class ShellFolder { Pictures, Documents, CommonData, Desktop };

struct FolderSpec {
  ShellFolder shell;
  const char* subFolder;
  bool create;
  const char* key;
};

// The user folders by kind: where each lives, whether it is made when
// missing, and the profile key that remembers the last folder used for it.
constexpr FolderSpec kFolders[kFolderKindCount] = {
    {ShellFolder::Pictures, "", false, "LastDir_Material"},
    {ShellFolder::Documents, "Sample Pictures", false, "LastDir_Picture"},
    {ShellFolder::Documents, "Screen Shots", true, "LastDir_Screenshot"},
    {ShellFolder::Documents, "Movies", true, "LastDir_Movie"},
    {ShellFolder::Documents, "Landscapes", true, "LastDir_Scene"},
    {ShellFolder::Documents, "Sample Landscapes", true, "LastDir_SampleScene"},
    {ShellFolder::Documents, "", false, "LastDir_Model"},
    {ShellFolder::Documents, "Material Lists", true, "LastDir_MatList"},
    {ShellFolder::Documents, "Price Lists", true, "LastDir_PriceList"},
    {ShellFolder::Documents, "Custom Data", true, "LastDir_CustomData"},
    {ShellFolder::Documents, "", true, "LastDir_Personal"},
    {ShellFolder::Documents, "", false, "LastDir_Shape"},
    {ShellFolder::Documents, "", false, "LastDir_Symbol"},
    {ShellFolder::CommonData, "", true, "LastDir_CommonData"},
    {ShellFolder::Documents, "Landscapes/AutoBackup", true, "LastDir_AutoBackup"},
    {ShellFolder::Documents, "Plant Legends", true, "LastDir_PlantLegend"},
    {ShellFolder::Documents, "Product Legends", true, "LastDir_ProductLegend"},
    {ShellFolder::Desktop, "", false, "LastDir_GenericText"},
};

QString ShellFolderPath(ShellFolder shell) {
  QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
  switch (shell) {
    case ShellFolder::Pictures: location = QStandardPaths::PicturesLocation; break;
    case ShellFolder::Documents: location = QStandardPaths::DocumentsLocation; break;
    case ShellFolder::CommonData: location = QStandardPaths::GenericDataLocation; break;
    case ShellFolder::Desktop: location = QStandardPaths::DesktopLocation; break;
  }
  return QStandardPaths::writableLocation(location);
}

QString WithSlash(QString path) {
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path;
}

QString DisplayNameOf(Edition edition) {
  switch (edition) {
    case Edition::Pro: return QStringLiteral("Hortane Pro");
    case Edition::Photo: return QStringLiteral("Hortane Photo");
    case Edition::PicEditor: return QStringLiteral("Dantrel");
  }
  return {};
}

}  // namespace

App::App(Edition edition) : edition_(edition), displayName_(DisplayNameOf(edition)) {
  instance_ = this;
  previousServices_ = SetAppServices(this);
  InitPerformanceCounter();
}

App::~App() {
  shuttingDown_ = true;
  // Resources first, while the log and the application's services still
  // serve their destructors.
  FreeResources();
  LogFile::Instance().Close();
  SetAppServices(previousServices_);
  instance_ = nullptr;
}

QString App::GetFolderPath(int kind, QString* key) const {
  if (kind < 0 || kind >= kFolderKindCount) return {};
  const FolderSpec& spec = kFolders[kind];
  QString base = ShellFolderPath(spec.shell);
  QString sub = QString::fromUtf8(spec.subFolder);
  if (spec.shell == ShellFolder::Documents) sub = displayName_ + u'/' + sub;
  // Without the shell folder the user folders lie under the program folder.
  QString path = base.isEmpty() ? programFolder_ : WithSlash(base);
  path = WithSlash(path + sub);
  if (spec.create) QDir().mkpath(path);
  if (key) *key = QString::fromUtf8(spec.key);
  return path;
}

QString App::GetFolderPath(int kind) const {
  if (kind < 0 || kind >= kFolderKindCount) return {};
  return folders_[kind];
}

bool App::InitInstance(const QStringList& arguments) {
  ResetFpuControl();
  programFolder_ = WithSlash(QCoreApplication::applicationDirPath());
  for (int kind = 0; kind < kFolderKindCount; ++kind)
    folders_[kind] = GetFolderPath(kind, &folderKeys_[kind]);

  cmdLine_ = ParseCommandLine(arguments);
  LogFile::Instance().Open(cmdLine_.appendLog);
  QString version = platform::LoadString(1807) + platform::CFormat(" %d.%02d", 1, 16);
  Log(platform::CFormat("Welcome to %s (build %s)", version.toUtf8().constData(), __DATE__));
  Log(QStringLiteral("Operating system: %1 (kernel %2)")
          .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
  Log(QStringLiteral("App directory: '%1'").arg(programFolder_));
  Log(QStringLiteral("Command line: '%1'").arg(arguments.join(u' ')));
  PurgeTempFiles();
  return true;
}

int App::InternString(const QString& text) {
  if (text.isEmpty()) return 0;
  auto it = internedIndex_.find(text);
  if (it != internedIndex_.end()) return it->second;
  int index = static_cast<int>(interned_.size());
  interned_.append(text);
  internedIndex_.emplace(text, index);
  return index;
}

QString App::GetInternedString(int index) const {
  return index >= 0 && index < interned_.size() ? interned_[index] : QString();
}
