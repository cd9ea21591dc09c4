// The rename lists on arbitrary bytes: the table of library files renamed
// since older designs ("old name<TAB>new name" lines), read through the
// file managers from both of its places, then asked for names.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/filemgr.h"
#include "fuzzworld.h"

namespace {

struct World {
  fuzz::ProgramFolder program{QStringLiteral("data/default")};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  if (!world.program.Write(QStringLiteral("data/default/Import456.txt"), data, size)) return 0;
  SuperFileMgr& files = *world.program.files;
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
