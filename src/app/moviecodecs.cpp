/*
 * Answers which video compressors an AVI movie can use, from one fixed table that ties a FourCC to
 * an FFmpeg encoder name and a description. The list and the can-open test ask FFmpeg whether the
 * encoder exists; the description and encoder lookups read the table alone, so they also answer
 * for a compressor that FFmpeg lacks.
 */
#include "app/moviecodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "app/movieoptions.h"

namespace moviecodecs_detail {

struct Compressor {
  uint32_t fourcc;
  const char* encoder;  // FFmpeg's encoder name; null: the frames are stored as they are
  const char* description;
};

// The compressors an AVI file is written with, in the order the dialogs
// list them.
constexpr Compressor kCompressors[] = {
    {MakeFourCC('M', 'J', 'P', 'G'), "mjpeg", "Motion JPEG"},
    {MakeFourCC('F', 'M', 'P', '4'), "mpeg4", "MPEG-4 Part 2"},
    {MakeFourCC('c', 'v', 'i', 'd'), "cinepak", "Cinepak"},
    {MakeFourCC('F', 'F', 'V', '1'), "ffv1", "FFV1 (lossless)"},
    {MakeFourCC('D', 'I', 'B', ' '), nullptr, "Full Frames (Uncompressed)"},
};

const Compressor* Find(uint32_t fourcc) {
  for (const Compressor& compressor : kCompressors) {
    if (compressor.fourcc == fourcc) return &compressor;
  }
  return nullptr;
}

// An entry without an encoder name needs nothing from FFmpeg, so uncompressed frames are on offer
// in any build.
bool Available(const Compressor& compressor) {
  return compressor.encoder == nullptr ||
         avcodec_find_encoder_by_name(compressor.encoder) != nullptr;
}

}  // namespace moviecodecs_detail

std::vector<MovieCodecInfo> ListVideoCompressors() {
  std::vector<MovieCodecInfo> out;
  for (const moviecodecs_detail::Compressor& compressor : moviecodecs_detail::kCompressors) {
    if (!moviecodecs_detail::Available(compressor)) continue;
    out.push_back({compressor.fourcc, QString::fromLatin1(compressor.description)});
  }
  return out;
}

bool CanOpenVideoCompressor(uint32_t fourcc) {
  const moviecodecs_detail::Compressor* compressor = moviecodecs_detail::Find(fourcc);
  return compressor != nullptr && moviecodecs_detail::Available(*compressor);
}

QString DescribeVideoCompressor(uint32_t fourcc) {
  const moviecodecs_detail::Compressor* compressor = moviecodecs_detail::Find(fourcc);
  return compressor ? QString::fromLatin1(compressor->description) : QString();
}

// Null means either an unknown code or frames stored as they are; CanOpenVideoCompressor tells the
// two apart, being false for the first and true for the second.
const char* VideoCompressorEncoder(uint32_t fourcc) {
  const moviecodecs_detail::Compressor* compressor = moviecodecs_detail::Find(fourcc);
  return compressor ? compressor->encoder : nullptr;
}
