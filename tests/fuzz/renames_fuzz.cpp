// The rename lists on arbitrary bytes: the table of library files renamed
// since older designs ("old name<TAB>new name" lines), read through the
// file managers from both of its places, then asked for names.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/filemgr.h"
#include "util/appservices.h"

namespace {

// A program folder of its own, no log, and a fatal error that returns.
class QuietServices : public AppServices {
 public:
  QString ProgramFolder() const override { return programFolder; }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
  QString programFolder;
};

struct World {
  World() {
    services.programFolder = folder.path() + QStringLiteral("/");
    QDir().mkpath(services.programFolder + QStringLiteral("data/default"));
    SetAppServices(&services);
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
  }
  QTemporaryDir folder;
  QuietServices services;
  std::unique_ptr<SuperFileMgr> files;
};

// Made once and kept for the whole run.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  World& world = TheWorld();
  const QString path = world.services.programFolder + QStringLiteral("data/default/Import456.txt");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
          static_cast<qint64>(size))
    return 0;
  file.close();
  SuperFileMgr& files = *world.files;
  files.LoadRenames();
  files.LoadRenames(QString::fromUtf16(kImportRenamesPath));
  // The names a design asks for: stored paths of any form, among them the
  // old names of the list itself.
  for (const char* name : {"data\\plant\\oak.qvm", "DATA\\PLANT\\OAK.QVM", "data/plant/oak.qvm",
                           "Custom Data\\textures\\a.jpg", "", "\\", "x"})
    files.LookupRename(QString::fromLatin1(name));
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), size / 2);
  for (const QString& line : text.split(QLatin1Char('\n')))
    files.LookupRename(line.section(QLatin1Char('\t'), 0, 0).trimmed());
  return 0;
}
