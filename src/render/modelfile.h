#pragma once
// The model file (.qvm): one model as a tree of part records, little-endian,
// in fixed-size records:
//
//   header      marker 0x11111111, version (104 written; 102 and 103 up
//               read), model flags (from version 103; 2 = keep parts)
//   part        marker 0x22222222, name (256-byte field), local matrix
//               (16 floats), bone, mesh and child counts, part flags in
//               file form (from version 104; 336 bytes before, 340 after)
//   bones       per bone: bone part name (256-byte field), binding matrix
//   meshes      per mesh: marker 0x44444444, vertex, triangle and
//               skin-weight counts, the 532-byte material record, vertices,
//               16-bit indices, skin weights (mesh.h)
//   children    each child part group in turn (an instance part has neither
//               meshes nor children in the file)
//
// Name fields hold Windows-1252 text ending in a 0 byte. Model files come
// from outside (libraries, designs shared by others), so every count, size
// and index is checked against what the stream still holds before anything
// is allocated; a damaged file is refused, never half-read into a model.

#include <QString>
#include <cstdint>

namespace qvm {

inline constexpr uint32_t kFileMarker = 0x11111111;
inline constexpr uint32_t kPartMarker = 0x22222222;
inline constexpr uint32_t kMeshMarker = 0x44444444;
inline constexpr uint32_t kMaterialMarker = 0x33333333;

inline constexpr uint32_t kWriteVersion = 104;
inline constexpr uint32_t kOldestVersion = 102;
// From this version the header has a model-flags word.
inline constexpr uint32_t kFlagsVersion = 103;
// From this version part records end with a flags word.
inline constexpr uint32_t kPartFlagsVersion = 104;

inline constexpr int kNameFieldSize = 256;
inline constexpr int kPartRecordSize = 340;
inline constexpr int kOldPartRecordSize = 336;
inline constexpr int kBoneRecordSize = 320;
inline constexpr int kMeshHeaderSize = 16;
inline constexpr int kMaterialRecordSize = 532;
// The smallest mesh record group: header and material record.
inline constexpr int kMinMeshRecordSize = kMeshHeaderSize + kMaterialRecordSize;

// Part flags in file form.
inline constexpr uint32_t kFileUnpickable = 0x01;
inline constexpr uint32_t kFileNoShadows = 0x02;
inline constexpr uint32_t kFileNotLightmapped = 0x04;
inline constexpr uint32_t kFileGlowTransparent = 0x08;
inline constexpr uint32_t kFileUnpickableInPlan = 0x10;
inline constexpr uint32_t kFileInstance = 0x20;

// Limits on what a file may make of a model. Parts nest at most this deep
// (every walk of the tree is recursive), also after instance parts received
// their copies; and parts plus meshes, counting the copies, stay within
// kMaxNodes, so that instance parts that copy each other cannot grow a
// small file into an unbounded tree.
inline constexpr int kMaxPartDepth = 256;
inline constexpr int kMaxNodes = 250000;

// The text of a 256-byte name field (Windows-1252, up to its 0 byte).
QString ReadNameField(const uint8_t* field);
// Fills the 256-byte field with zeros and the name, cut to 255 bytes.
void WriteNameField(uint8_t* field, const QString& name);

}  // namespace qvm
