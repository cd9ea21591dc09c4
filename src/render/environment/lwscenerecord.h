#pragma once
// Little-endian building blocks of the walkthrough snapshot's records: every
// record starts with {magic, version 100, size}; fixed-size records are
// gathered in memory and written whole, and read whole before their fields
// are taken apart. Texture names sit in a field of 255 UTF-16 units (at most
// 254 characters and a terminating zero).

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/datastream.h"
#include "geometry/point.h"

namespace lwrecord {

inline constexpr uint32_t kVersion = 100;
// The units of a texture-name field (510 bytes).
inline constexpr int kNameUnits = 255;

// The bytes left in the stream after its position.
inline uint32_t BytesLeft(DataStream& stream) {
  const uint32_t size = stream.GetSize();
  const uint32_t position = stream.Tell();
  return position < size ? size - position : 0;
}

class Writer {
 public:
  Writer(uint32_t magic, uint32_t size) {
    bytes_.reserve(size);
    U32(magic);
    U32(kVersion);
    U32(size);
  }
  void U32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void F32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    U32(bits);
  }
  void P3(const Point3& p) {
    F32(p.x);
    F32(p.y);
    F32(p.z);
  }
  void U8(uint8_t value) { bytes_.push_back(value); }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // The name's first 254 characters, a zero, zeros to the field's end.
  void Name(const QString& name) {
    const int count = std::min<int>(static_cast<int>(name.size()), kNameUnits - 1);
    for (int i = 0; i < count; ++i) {
      const char16_t unit = name.at(i).unicode();
      U8(static_cast<uint8_t>(unit));
      U8(static_cast<uint8_t>(unit >> 8));
    }
    Zeros(static_cast<size_t>(kNameUnits - count) * 2);
  }
  size_t Size() const { return bytes_.size(); }
  // True when the stream took every byte.
  bool WriteTo(DataStream& stream) const {
    return stream.Write(bytes_.data(), static_cast<uint32_t>(bytes_.size())) == bytes_.size();
  }

 private:
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint32_t U32() {
    if (position_ + 4 > size_) {
      position_ = size_;
      return 0;
    }
    const uint8_t* b = bytes_ + position_;
    position_ += 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  Point3 P3() {
    Point3 p;
    p.x = F32();
    p.y = F32();
    p.z = F32();
    return p;
  }
  uint8_t U8() { return position_ < size_ ? bytes_[position_++] : 0; }
  void Skip(size_t count) { position_ = std::min(size_, position_ + count); }
  // A name field: the units up to the first zero (all 255 when none).
  QString Name() {
    QString name;
    bool ended = false;
    for (int i = 0; i < kNameUnits; ++i) {
      const uint8_t low = U8();
      const uint8_t high = U8();
      const char16_t unit = static_cast<char16_t>(low | high << 8);
      if (unit == 0) ended = true;
      if (!ended) name.append(QChar(unit));
    }
    return name;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

// Reads a fixed-size record whole into `bytes`; false when the stream ends
// first. `valid` tells whether it carries the magic, a version of at most
// 100 and its own size.
inline bool ReadFixed(DataStream& stream, uint32_t magic, uint32_t size,
                      std::vector<uint8_t>& bytes, bool& valid) {
  bytes.assign(size, 0);
  valid = false;
  if (stream.Read(bytes.data(), size) != size) return false;
  Reader header(bytes.data(), bytes.size());
  const uint32_t m = header.U32();
  const uint32_t version = header.U32();
  const uint32_t declared = header.U32();
  valid = m == magic && version <= kVersion && declared == size;
  return true;
}

// A fixed-size record read whole (ReadFixed), its reader standing after
// the 12-byte header: Ended() when the stream ended first; a record that is
// not Valid() is skipped and its copy left as it was made.
class FixedRecord {
 public:
  FixedRecord(DataStream& stream, uint32_t magic, uint32_t size)
      : ended_(!ReadFixed(stream, magic, size, bytes_, valid_)) {}
  bool Ended() const { return ended_; }
  bool Valid() const { return valid_; }
  Reader Body() const {
    Reader reader(bytes_.data(), bytes_.size());
    reader.Skip(12);
    return reader;
  }

 private:
  std::vector<uint8_t> bytes_;
  bool valid_ = false;
  bool ended_ = false;
};

}  // namespace lwrecord
