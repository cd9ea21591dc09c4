// The price-list readers on arbitrary bytes: the bytes as a price-list file
// (".lst", read through the file managers) and as the price-list block of a
// design file; each list is then written again, sorted and exported as an
// estimate.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/pricelistfile.h"
#include "util/appservices.h"
#include "util/materialslist.h"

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
    QDir().mkpath(services.programFolder + QStringLiteral("data"));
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

// What the program does with a list it has read.
void UseList(MaterialsList& list) {
  DynMemStream saved;
  SavePriceList(list, saved);
  list.SortItems();
  list.ComputeTotals();
  StringLineWriter estimate;
  list.Export(estimate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  World& world = TheWorld();
  {
    MemStream stream;
    if (stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) {
      MaterialsList list;
      LoadPriceList(list, stream);
      UseList(list);
    }
  }
  QFile file(world.services.programFolder + QStringLiteral("data/fuzz.lst"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
          static_cast<qint64>(size))
    return 0;
  file.close();
  MaterialsList list;
  if (LoadPriceListFile(list, QStringLiteral("data\\fuzz.lst"))) UseList(list);
  return 0;
}
