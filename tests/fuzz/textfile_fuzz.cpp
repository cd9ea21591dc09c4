// Decoding of text files of any origin: no crash, no reading out of bounds,
// and never more characters than bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  platform::TextEncoding detected;
  QString text = platform::DecodeText(bytes, &detected, size % 2 == 0);
  if (text.size() > static_cast<qsizetype>(size)) std::abort();
  QStringList lines = platform::SplitLines(text);
  (void)platform::JoinLines(lines);
  (void)platform::EncodeText(text, detected);
  return 0;
}
