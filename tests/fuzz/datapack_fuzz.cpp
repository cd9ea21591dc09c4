// The data-pack reader on arbitrary bytes: the bytes are loaded as a pack
// in a scratch program folder and every entry is looked up, opened, copied
// and listed, as the file managers would; then the same bytes are read as a
// scrambled single-file container.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "core/datapack.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// A program folder and a documents folder in a scratch folder; the log is
// dropped.
class ScratchApp : public AppServices {
 public:
  ScratchApp() {
    program_ = dir_.path() + QStringLiteral("/program/");
    documents_ = dir_.path() + QStringLiteral("/documents/");
    QDir().mkpath(program_ + QStringLiteral("data"));
    QDir().mkpath(documents_ + QStringLiteral("Custom Data"));
    SetAppServices(this);
  }
  QString ProgramFolder() const override { return program_; }
  QString GetFolderPath(int kind) const override {
    return kind == kFolderCustomData ? documents_ + QStringLiteral("Custom Data/") : documents_;
  }
  void Log(const QString&) override {}

 private:
  QTemporaryDir dir_;
  QString program_;
  QString documents_;
};

ScratchApp& App() {
  static ScratchApp app;
  return app;
}

bool WriteInput(const QString& path, const uint8_t* data, size_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
         static_cast<qint64>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QString program = App().ProgramFolder();
  const QString packPath = program + QStringLiteral("data/fuzz.dat");
  if (!WriteInput(packPath, data, size)) return 0;

  DataFileMgr pack;
  pack.Load(packPath);
  int visited = 0;
  for (const PackEntry& entry : pack.Entries()) {
    if (++visited > 64) break;
    const PackEntry* found = pack.FindEntry(entry.name);
    // Every loaded entry can be found (of equal names, the first in the
    // pack), and reads as much as it holds.
    if (!found) __builtin_trap();
    (void)pack.IsScrambled(entry.name);
    std::unique_ptr<MemStream> text = pack.Open(entry.name, kTextUtf16);
    if (text && text->GetSize() != found->size) __builtin_trap();
    std::unique_ptr<MemStream> head = pack.Open(entry.name, kTextBinary, 16);
    DynMemStream stored;
    bool scrambled = false;
    if (pack.CopyData(stored, entry.name, &scrambled) && stored.GetSize() != found->size)
      __builtin_trap();
  }
  if (!pack.Entries().empty()) {
    pack.Copy(QStringLiteral("Custom Data\\out\\copy.tex"), pack.Entries().front().name, false);
    pack.Copy(QStringLiteral("Custom Data\\out\\copy.bin"), pack.Entries().front().name, true);
  }
  QStringList listed;
  pack.ListFilesOfType(kFileModel, QString(), listed);
  pack.ListFilesContaining(QStringLiteral("a"), QStringLiteral("data\\plant\\"), listed);

  // The same bytes as a container.
  const QString containerPath = program + QStringLiteral("data/fuzz.tex");
  if (WriteInput(containerPath, data, size)) {
    std::unique_ptr<MemStream> contents = ReadScrambledContainer(containerPath, 1u << 20);
    (void)ReadContainedName(containerPath);
  }
  return 0;
}
