#pragma once
// The video compressors an AVI movie can be written with in this build.

#include <QString>
#include <cstdint>
#include <vector>

struct MovieCodecInfo {
  uint32_t fourcc = 0;  // MakeFourCC
  QString description;  // what the dialogs show
};

// Every compressor this build offers, in a fixed order; empty: none.
std::vector<MovieCodecInfo> ListVideoCompressors();
// Whether the compressor of the code can be opened now (its encoder exists).
bool CanOpenVideoCompressor(uint32_t fourcc);
// The description of the code's compressor; empty when it has none.
QString DescribeVideoCompressor(uint32_t fourcc);
