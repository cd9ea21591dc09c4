// The animation reader on arbitrary bytes: whether it reads or refuses
// them, it never makes more tracks or keys than the input could hold; a
// file it reads is taken whole, header, tracks and keys, with a duration
// that is a number.
#include <cstddef>
#include <cstdint>

#include "core/datastream.h"
#include "render/environment/anim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemStream stream;
  if (size > 0 && !stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextBinary))
    return 0;
  Anim anim(QStringLiteral("data\\fuzz\\input.qva"));
  const bool read = anim.Parse(stream);
  // Nothing is made for more tracks or keys than the input could hold.
  size_t keys = 0;
  for (const AnimTrack& track : anim.Tracks()) keys += track.keys.size();
  if (anim.Tracks().size() * Anim::kTrackHeaderSize > size || keys * Anim::kKeySize > size)
    __builtin_trap();
  if (read) {
    // A file read whole: exactly its header, track headers and keys.
    const size_t bytes =
        Anim::kHeaderSize + anim.Tracks().size() * Anim::kTrackHeaderSize + keys * Anim::kKeySize;
    if (bytes != stream.Tell()) __builtin_trap();
    if (!(anim.GetDuration() >= 0.0f) || !anim.IsLoaded()) __builtin_trap();
  }
  return 0;
}
