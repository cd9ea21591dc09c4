#include "app/moviecodecs.h"

std::vector<MovieCodecInfo> ListVideoCompressors() { return {}; }
bool CanOpenVideoCompressor(uint32_t) { return false; }
QString DescribeVideoCompressor(uint32_t) { return QString(); }
