/*
 * Translates property ids between the full edition's numbering and the photo edition's, where a
 * material block is 11 ids wider and some ids exist only there. A constant table gives the first
 * ids of the types' blocks, and a registry filled at run time holds the photo-only ids. The
 * conversions in both directions derive their numbers from these two, so photo-only ids must be
 * registered before the first conversion. ToEdition and FromEdition sit on top and choose by the
 * running edition.
 */
#include "core/propidnumbering.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/classes.h"
#include "util/edition.h"

namespace {

// The ViewMaterial blocks of the object types, by their full-edition first
// ids. Types built on another take its blocks.
struct TypeBlocks {
  int classId;
  std::array<int, 4> starts;
  // How many leading entries of starts count; the others are zero and must not be read as blocks.
  int count;
};

constexpr TypeBlocks kTypeBlocks[] = {
    {kClassAccentObject, {4}, 1},
    {kClassAccentShape, {4}, 1},
    {kClassAccentStrip, {4}, 1},
    {kClassBuilding, {4}, 1},
    {kClassEdging, {4}, 1},
    {kClassHedge, {4}, 1},
    {kClassPatioStairs, {4}, 1},
    {kClassDeck, {13}, 1},
    {kClassPatio, {4, 19}, 2},
    {kClassPool, {15, 31}, 2},
    {kClassPoolDecking, {4, 20}, 2},
    {kClassPoolWall, {22}, 1},
    {kClassRegion, {4, 21}, 2},
    {kClassOverlay, {4, 21}, 2},
    {kClassPath, {4, 21}, 2},
    {kClassPond, {4, 21}, 2},
    {kClassRoadDecal, {4, 21}, 2},
    {kClassStream, {4, 21}, 2},
    {kClassRoad, {4, 21, 38, 47}, 4},
    {kClassRetWall, {24}, 1},
    {kClassSidewalk, {4, 13}, 2},
    {kClassCurb, {4, 13}, 2},
};

// The spans PhotoOnlyIds returns point into these vectors, so replacing or erasing a type's entry
// leaves its earlier spans dangling.
std::map<int, std::vector<int>>& PhotoOnly() {
  static std::map<int, std::vector<int>> ids;
  return ids;
}

// The type's own entry, else that of the nearest type it is built on.
const TypeBlocks* FindType(int classId) {
  for (const TypeBlocks& type : kTypeBlocks) {
    if (type.classId == classId) return &type;
  }
  // Several table types can be bases of classId. A match replaces the one found so far only if it
  // is itself derived from it, so the deepest base wins whatever the table order.
  const TypeBlocks* found = nullptr;
  for (const TypeBlocks& type : kTypeBlocks) {
    if (!IsClassDerivedFrom(classId, type.classId)) continue;
    if (!found || IsClassDerivedFrom(type.classId, found->classId)) found = &type;
  }
  return found;
}

// The full-edition id x moved past the blocks ending below it, then past
// the photo-only ids at or below where it lands.
int Shifted(int classId, int x) {
  // The test uses the original x, not the growing y, as the starts are full-edition ids. For
  // starts 4 and 19, x = 19 passes only the block 4 to 10 and lands on 30.
  std::span<const int> starts = PropIdNumbering::ProBlockStarts(classId);
  int y = x;
  for (int b : starts) {
    if (b + PropIdNumbering::kProBlockWidth - 1 < x) y += PropIdNumbering::kPhotoBlockGrowth;
  }
  // Needs ascending ids: each step can push y onto the next one. With photo-only ids 5 and 6, y =
  // 5 becomes 6, then 7.
  for (int p : PropIdNumbering::PhotoOnlyIds(classId)) {
    if (p <= y) ++y;
  }
  return y;
}

}  // namespace

std::span<const int> PropIdNumbering::ProBlockStarts(int classId) {
  const TypeBlocks* type = FindType(classId);
  if (!type) return {};
  return std::span<const int>(type->starts.data(), static_cast<size_t>(type->count));
}

std::span<const int> PropIdNumbering::PhotoOnlyIds(int classId) {
  const auto found = PhotoOnly().find(classId);
  if (found == PhotoOnly().end()) return {};
  return found->second;
}

void PropIdNumbering::SetPhotoOnlyIds(int classId, std::vector<int> photoIds) {
  // Shifted and the binary search in FromPhoto rely on the order, and a duplicate would be counted
  // twice.
  std::sort(photoIds.begin(), photoIds.end());
  photoIds.erase(std::unique(photoIds.begin(), photoIds.end()), photoIds.end());
  if (photoIds.empty()) {
    PhotoOnly().erase(classId);
  } else {
    PhotoOnly()[classId] = std::move(photoIds);
  }
}

int PropIdNumbering::PhotoBlockStart(int classId, int block) {
  std::span<const int> starts = ProBlockStarts(classId);
  // An index outside the type's blocks gives -1; the negative test must come before the cast to an
  // unsigned type.
  if (block < 0 || static_cast<size_t>(block) >= starts.size()) return -1;
  return Shifted(classId, starts[static_cast<size_t>(block)]);
}

int PropIdNumbering::ToPhoto(int classId, int proId) {
  std::span<const int> starts = ProBlockStarts(classId);
  for (size_t i = 0; i < starts.size(); ++i) {
    const int b = starts[i];
    if (proId >= b && proId <= b + kProBlockWidth - 1) {
      // With starts 4 and 19 and no photo-only ids, id 20 lies in block 1, whose photo start is
      // 30, and becomes 30 + 2 + 1 = 33.
      return PhotoBlockStart(classId, static_cast<int>(i)) + kMainMaterial + (proId - b);
    }
  }
  return Shifted(classId, proId);
}

PropIdNumbering::PhotoId PropIdNumbering::FromPhoto(int classId, int photoId) {
  PhotoId result;
  std::span<const int> only = PhotoOnlyIds(classId);
  if (std::binary_search(only.begin(), only.end(), photoId)) {
    result.kind = PhotoId::kPhotoOnly;
    return result;
  }
  std::span<const int> starts = ProBlockStarts(classId);
  int blocksBelow = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const int first = PhotoBlockStart(classId, static_cast<int>(i));
    if (photoId >= first && photoId <= first + kPhotoBlockWidth - 1) {
      result.kind = PhotoId::kBlock;
      result.block = static_cast<int>(i);
      result.offset = photoId - first;
      if (result.offset >= kMainMaterial && result.offset < kPlanMaterial) {
        result.proId = starts[i] + result.offset - kMainMaterial;
      }
      return result;
    }
    if (first + kPhotoBlockWidth - 1 < photoId) ++blocksBelow;
  }
  int below = 0;
  for (int p : only) {
    if (p < photoId) ++below;
  }
  // Undoes Shifted for a plain id: with one block at 4, photo id 23 lies above the block's end at
  // 21, so it returns to 12.
  result.proId = photoId - below - blocksBelow * kPhotoBlockGrowth;
  return result;
}

int PropIdNumbering::BlockRecordId(int proStart, int offset) {
  if (offset >= kMainMaterial && offset < kPlanMaterial) return proStart + offset - kMainMaterial;
  // The offset must stay below the 32 slots or it would run into the next start. Start 19 with
  // offset 9 gives the base plus 617, which decodes as 617 / 32 = 19, remainder 9.
  return kBlockRecordBase + proStart * kBlockRecordSlots + offset;
}

bool PropIdNumbering::IsBlockRecordId(int id) { return id >= kBlockRecordBase; }

bool PropIdNumbering::DecodeBlockRecordId(int id, int& proStart, int& offset) {
  if (!IsBlockRecordId(id)) return false;
  proStart = (id - kBlockRecordBase) / kBlockRecordSlots;
  offset = (id - kBlockRecordBase) % kBlockRecordSlots;
  // Offsets 18 to 31 are spare slots and give false, though both outputs have been written by
  // then.
  return offset < kPhotoBlockWidth;
}

int PropIdNumbering::ToEdition(int classId, int id) {
  std::span<const int> starts = ProBlockStarts(classId);
  int proStart = 0;
  int offset = 0;
  if (DecodeBlockRecordId(id, proStart, offset)) {
    // The full edition has no number for these records.
    if (!IsPhotoEdition()) return -1;
    for (size_t i = 0; i < starts.size(); ++i) {
      if (starts[i] == proStart) return PhotoBlockStart(classId, static_cast<int>(i)) + offset;
    }
    return -1;
  }
  if (!IsPhotoEdition() || starts.empty()) return id;
  return ToPhoto(classId, id);
}

int PropIdNumbering::FromEdition(int classId, int editionId) {
  std::span<const int> starts = ProBlockStarts(classId);
  if (!IsPhotoEdition() || starts.empty()) return editionId;
  const PhotoId named = FromPhoto(classId, editionId);
  // A photo-only id comes out as -1 here, since its proId is never set.
  if (named.kind != PhotoId::kBlock) return named.proId;
  return BlockRecordId(starts[static_cast<size_t>(named.block)], named.offset);
}
