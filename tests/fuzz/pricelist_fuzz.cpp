// The price-list readers on arbitrary bytes: the bytes as a price-list file
// (".lst", read through the file managers) and as the price-list block of a
// design file; each list is then written again, sorted and exported as an
// estimate.
#include <cstddef>
#include <cstdint>

#include "core/datastream.h"
#include "core/pricelistfile.h"
#include "fuzzworld.h"
#include "util/materialslist.h"

namespace {

struct World {
  fuzz::ProgramFolder program{QStringLiteral("data")};
};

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
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  {
    MemStream stream;
    if (stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) {
      MaterialsList list;
      LoadPriceList(list, stream);
      UseList(list);
    }
  }
  if (!world.program.Write(QStringLiteral("data/fuzz.lst"), data, size)) return 0;
  MaterialsList list;
  if (LoadPriceListFile(list, QStringLiteral("data\\fuzz.lst"))) UseList(list);
  return 0;
}
