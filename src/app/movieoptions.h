#pragma once
// The video compression choices of an AVI movie, as the create-movie dialog
// keeps them and the AVI writer reads them: the compressor's four-character
// code and its settings. The scene hands them through without looking.

#include <cstdint>

struct MovieOptions {
  // 'vids' once the dialog has filled the record.
  uint32_t type = 0;
  // The compressor's four-character code (MakeFourCC); 0: none chosen.
  uint32_t handler = 0;
  // kMovieOptionsValid once filled; 0 at first.
  uint32_t flags = 0;
  // 0 (smallest file) to 10000 (best picture).
  int32_t quality = 10000;
  // A key frame every n frames; 0: the compressor's choice.
  int32_t keyFrameEvery = 0;
  // A data rate to aim at in bytes per second; 0: none.
  int32_t bytesPerSecond = 0;
};

inline constexpr uint32_t kMovieOptionsValid = 0x0008;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
