/*
 * Records, compares, edits and stores the texture and colour of each mesh in a model. An entry is
 * tied to its mesh by a part number and a mesh index, both produced by one shared walk over the
 * visible parts, so capture, match and apply depend on the same walk order. Lists travel in two
 * forms: named keys in a PersistStream, and a fixed-layout byte value for the property panel.
 * Signature boils a list down to one number that tells how it departs from the model's own
 * materials.
 */
#include "render/materialoverrides.h"

#include <cstring>

#include "core/persist.h"
#include "core/resource.h"
#include "core/sceneobjectlist.h"
#include "geometry/color.h"
#include "geometry/point.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

constexpr int kChromeRenderKind = 11;
constexpr Color4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Calls visit(part number, mesh index, mesh) for every mesh of the visible
// parts in walk order. False as soon as visit returns false.
template <class Visit>
bool WalkMeshes(Part& part, int32_t& counter, Visit& visit) {
  // The number is taken before the visibility test, so a hidden part uses one number while its
  // children use none. With root 1 and a hidden first child 2, the next child is 3; were the first
  // child visible with two children of its own, the next would be 5. Showing or hiding parts
  // therefore shifts the numbers recorded in entries.
  const int32_t number = ++counter;
  if (!part.IsVisible()) return true;
  const std::vector<Mesh*>& meshes = part.Meshes();
  for (size_t j = 0; j < meshes.size(); ++j) {
    if (!visit(number, static_cast<int32_t>(j), *meshes[j])) return false;
  }
  for (Part* child : part.Children()) {
    if (!WalkMeshes(*child, counter, visit)) return false;
  }
  return true;
}

// A model without a root part counts as walked to the end, with no visits. The visitor is taken by
// value, so a visitor that keeps a position must hold it by reference.
template <class Visit>
bool WalkModel(Model& model, Visit visit) {
  Part* root = model.RootPart();
  if (!root) return true;
  int32_t counter = 0;
  return WalkMeshes(*root, counter, visit);
}

// The material's colour without touching its texture. A material only sets
// its colour through a one-colour texture (SetColour), so it is rebuilt
// around the colour with everything else carried over.
void SetColourKeepingTexture(RenderMaterial& material, const Color4& colour) {
  if (material.Colour() == colour) return;
  RenderMaterial rebuilt(colour, material.TextureName(), material.RenderKind(),
                         material.RenderClass(), material.DetailFlag());
  rebuilt.SetTexture(material.TextureName(), material.DetailFlag());
  rebuilt.SetName(material.Name());
  rebuilt.SetPhongQuality(material.QualityLevel(), false);
  rebuilt.SetSecondTexture(material.SecondTextureName());
  // Assigned last, because the lines above still read names and settings from the old material.
  material = rebuilt;
}

// Alpha sits in the top byte: 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128 / 255, about
// 0.5.
Color4 UnpackArgb(uint32_t argb) {
  return Color4(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

// ---- Property-value fields (little-endian).

void PutInt32(uint8_t* at, uint32_t value) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetInt32(const uint8_t* at) {
  // Each byte is widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as an
  // int would run into the sign bit.
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The text as UTF-16 code units, at most 259 of them (a surrogate pair is
// not cut in half), followed by the terminator; the field is zeroed.
void PutText(uint8_t* field, const QString& text) {
  // Clearing the field supplies the terminator and makes equal texts give equal bytes, whatever
  // the field held before.
  std::memset(field, 0, MaterialOverrides::kTextBytes);
  qsizetype length = std::min<qsizetype>(text.size(), MaterialOverrides::kMaxTextLength);
  // If the last unit that fits is the first half of a surrogate pair, it is dropped too, leaving
  // 258 units instead of 259.
  if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate()) --length;
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = text[i].unicode();
    field[2 * i] = static_cast<uint8_t>(c & 0xFF);
    field[2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
}

// The text of a field, up to its terminator or the end of the field.
QString GetText(const uint8_t* field) {
  QString text;
  for (uint32_t i = 0; i + 1 < MaterialOverrides::kTextBytes; i += 2) {
    const char16_t c = static_cast<char16_t>(field[i] | (field[i + 1] << 8));
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

void PutPoint(uint8_t* at, const Point3& point) {
  // Copying bytes lets the target sit at an address that is not aligned for floats.
  std::memcpy(at, &point.x, 4);
  std::memcpy(at + 4, &point.y, 4);
  std::memcpy(at + 8, &point.z, 4);
}

Point3 GetPoint(const uint8_t* at) {
  Point3 point;
  std::memcpy(&point.x, at, 4);
  std::memcpy(&point.y, at + 4, 4);
  std::memcpy(&point.z, at + 8, 4);
  return point;
}

}  // namespace

// ---- MaterialOverrideEntry.

MaterialOverrideEntry::MaterialOverrideEntry(int32_t part, int32_t mesh, int32_t use, uint32_t argb,
                                             const QString& textureName, int32_t shader)
    : partNumber(part),
      meshIndex(mesh),
      useColour(use),
      colour(argb),
      texture(textureName),
      shaderType(shader) {
  // A use value that stands for a real colour replaces the texture name passed in by that colour's
  // texture key.
  ConvertColourToTexture();
}

void MaterialOverrideEntry::ConvertColourToTexture() {
  // "Leave the colour unchanged" is no colour of its own: turning it into a
  // one-colour texture would replace the mesh's texture.
  if (useColour == kNoColour || useColour == kLeaveColour) return;
  // The key is built before the colour is reset to opaque white. The entry then says "no colour",
  // so a second call changes nothing.
  texture = FormatColorTextureKey(colour);
  useColour = kNoColour;
  colour = 0xFFFFFFFFu;
}

// A texture takes precedence over a colour: the colour fields count just when the texture name is
// empty.
void MaterialOverrideEntry::ApplyToMaterial(RenderMaterial& material) const {
  if (shaderType != kKeepKind) {
    // For any shader type but kKeepKind the kind follows from the texture name: "chrome.tga"
    // anywhere in it selects the chrome kind, any other name kind 0.
    const bool chrome = texture.contains(QLatin1String("chrome.tga"), Qt::CaseInsensitive);
    material.SetShaderKind(chrome ? kChromeRenderKind : 0, false);
  }
  if (!texture.isEmpty()) {
    material.SetTexture(texture, true);
    // The texture is set first, since the rebuild takes the texture name from the material. White
    // then lets the texture show untinted.
    SetColourKeepingTexture(material, kWhite);
    return;
  }
  if (useColour == kLeaveColour) return;
  // A packed colour of 0 is treated as no colour and gives white, not transparent black.
  if (useColour == kNoColour || colour == 0) {
    SetColourKeepingTexture(material, kWhite);
  } else {
    SetColourKeepingTexture(material, UnpackArgb(colour));
  }
}

bool MaterialOverrideEntry::Load(PersistStream& stream) {
  bool any = false;
  // The |= form does not short-circuit, so the remaining keys are read even after one was found.
  // The result tells MaterialOverrides::Load whether the stream held anything for this entry.
  any |= stream.ReadInt("PartNumber", partNumber, 0);
  any |= stream.ReadInt("MeshIndex", meshIndex, 0);
  any |= stream.ReadInt("UseColor", useColour, 0);
  any |= stream.ReadUInt("Color", colour, 0);
  any |= stream.ReadInt("ShaderType", shaderType, 0);
  any |= stream.ReadPath("Texture", texture, QString());
  ConvertColourToTexture();
  return any;
}

void MaterialOverrideEntry::Save(PersistStream& stream) const {
  stream.WriteInt("PartNumber", partNumber);
  stream.WriteInt("MeshIndex", meshIndex);
  stream.WriteInt("UseColor", useColour);
  stream.WriteUInt("Color", colour);
  stream.WriteInt("ShaderType", shaderType);
  // Temporary textures do not outlive the session.
  const bool temporary = texture.contains(QLatin1String("$TEMP$"));
  // The entry is still written with an empty path, so the number of entries on reading matches the
  // saved count.
  stream.WritePath("Texture", temporary ? QString() : texture);
}

// Zero means the same mesh with the same colour use and texture, ignoring case; the shader type is
// not compared. Otherwise the upper 32 bits come from the place of the mesh and the lower part
// from its look.
uint64_t MaterialOverrideEntry::Difference(const MaterialOverrideEntry& modelEntry) const {
  if (partNumber == modelEntry.partNumber && meshIndex == modelEntry.meshIndex &&
      useColour == modelEntry.useColour &&
      texture.compare(modelEntry.texture, Qt::CaseInsensitive) == 0) {
    return 0;
  }
  // Mesh 2 of part 5 gives 2 x 240 + 5 = 485.
  const uint64_t high = static_cast<uint32_t>(static_cast<uint32_t>(meshIndex) * 240u +
                                              static_cast<uint32_t>(partNumber));
  uint64_t low = 0;
  if (useColour != kNoColour) {
    low = colour;
  } else {
    for (qsizetype j = 0; j < texture.size(); ++j) {
      // Weighting by position makes the order of characters count: "ab" gives 98 x 1 x 255 =
      // 24990, "ba" gives 97 x 1 x 255 = 24735.
      low += static_cast<uint32_t>(static_cast<uint32_t>(texture[j].unicode()) *
                                   static_cast<uint32_t>(j) * 255u);
    }
  }
  return (high << 32) + low;
}

// ---- MaterialOverrides.

void MaterialOverrides::Clear() {
  path_.clear();
  entries_.clear();
}

// Replaces the path and the entries. Hidden parts get no entry, so the list describes the model as
// it is shown now.
void MaterialOverrides::CaptureFromModel(Model& model) {
  path_ = model.GetFileName();
  entries_.clear();
  WalkModel(model, [this](int32_t part, int32_t index, Mesh& mesh) {
    const RenderMaterial& material = mesh.Material();
    MaterialOverrideEntry entry;
    entry.partNumber = part;
    entry.meshIndex = index;
    entry.useColour = MaterialOverrideEntry::kNoColour;
    entry.colour = ColorToArgb(material.Colour());
    entry.texture = material.TextureName();
    const int kind = material.RenderKind();
    // A render kind that is neither plain nor chrome is recorded as "keep", so applying the entry
    // later leaves that kind alone.
    entry.shaderType = kind == 0                   ? MaterialOverrideEntry::kPlainKind
                       : kind == kChromeRenderKind ? MaterialOverrideEntry::kChromeKind
                                                   : MaterialOverrideEntry::kKeepKind;
    entries_.push_back(entry);
    return true;
  });
}

bool MaterialOverrides::MatchesModel(Model& model) const {
  if (path_.compare(model.GetFileName(), Qt::CaseInsensitive) != 0) return false;
  size_t next = 0;
  const bool walked = WalkModel(model, [this, &next](int32_t part, int32_t index, Mesh&) {
    if (next >= entries_.size()) return false;
    const MaterialOverrideEntry& entry = entries_[next++];
    return entry.partNumber == part && entry.meshIndex == index;
  });
  // Both tests are needed. The walk fails on a differing mesh or on a model with more meshes than
  // entries; the count catches a model with fewer, such as 2 meshes against 3 entries, where the
  // walk itself succeeds.
  return walked && next == entries_.size();
}

// Stops at the first mesh that does not fit its entry, and meshes before it keep their new
// materials. Entries left over at the end do not make it fail, and the path is not compared;
// MatchesModel tests both.
bool MaterialOverrides::ApplyToModel(Model& model) const {
  size_t next = 0;
  return WalkModel(model, [this, &next](int32_t part, int32_t index, Mesh& mesh) {
    if (next >= entries_.size()) return false;
    const MaterialOverrideEntry& entry = entries_[next++];
    if (entry.partNumber != part || entry.meshIndex != index) return false;
    entry.ApplyToMaterial(mesh.Material());
    return true;
  });
}

// Merges entry by entry, so a mismatch in part or mesh number returns false with the earlier
// entries of the target already changed. A different entry count or path is found before anything
// changes.
bool MaterialOverrides::ApplyChangesTo(MaterialOverrides& target) const {
  if (entries_.size() != target.entries_.size()) return false;
  if (path_.compare(target.path_, Qt::CaseInsensitive) != 0) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const MaterialOverrideEntry& from = entries_[i];
    MaterialOverrideEntry& to = target.entries_[i];
    if (from.partNumber != to.partNumber || from.meshIndex != to.meshIndex) return false;
    // An empty texture means "no change" and leaves the target's texture in place.
    if (!from.texture.isEmpty()) to.texture = from.texture;
    if (from.useColour != MaterialOverrideEntry::kLeaveColour) {
      to.useColour = from.useColour;
      // The colour use is taken over even when the colour is 0, but the target then keeps its own
      // colour value.
      if (from.colour != 0) to.colour = from.colour;
    }
  }
  return true;
}

void MaterialOverrides::ToPropertyBlob(BlobList& value, const Point3& size) const {
  // An empty list is stored as the size alone. FromPropertyBlob reads that size back and returns
  // false, as there is no list.
  if (entries_.empty()) {
    uint8_t point[kPoint3Bytes];
    PutPoint(point, size);
    value.Set(point, kPoint3Bytes, kBlobIndex);
    return;
  }
  const size_t count = entries_.size();
  // The layout is path, count, entries, then the size in the last bytes; the one extra kEntryBytes
  // covers everything besides the entries.
  std::vector<uint8_t> bytes(kEntryBytes * count + kEntryBytes, 0);
  PutText(bytes.data(), path_);
  PutInt32(bytes.data() + kPathBytes, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const MaterialOverrideEntry& entry = entries_[i];
    uint8_t* at = bytes.data() + kPathBytes + 4 + kEntryBytes * i;
    // The fields sit at fixed offsets of 0, 4, 8, 12 and 16, which FromPropertyBlob must match.
    // The shader type is not part of the value.
    PutInt32(at, static_cast<uint32_t>(entry.partNumber));
    PutInt32(at + 4, static_cast<uint32_t>(entry.meshIndex));
    PutInt32(at + 8, static_cast<uint32_t>(entry.useColour));
    PutInt32(at + 12, entry.colour);
    PutText(at + 16, entry.texture);
  }
  PutPoint(bytes.data() + bytes.size() - kPoint3Bytes, size);
  value.Set(bytes.data(), static_cast<uint32_t>(bytes.size()), kBlobIndex);
}

bool MaterialOverrides::FromPropertyBlob(const BlobList& value, Point3& size) {
  uint32_t byteCount = 0;
  const uint8_t* data = value.Get(kBlobIndex, &byteCount);
  if (!data || byteCount == 0) return false;
  // The size is taken from the end before the list is checked, so a caller can receive it even
  // when the result is false.
  if (byteCount >= kPoint3Bytes) size = GetPoint(data + byteCount - kPoint3Bytes);
  // The value comes from outside (the property panel, pasted data): the
  // entries are read only when the size is exactly what the count needs.
  if (byteCount < kPathBytes + 4) return false;
  const int32_t count = static_cast<int32_t>(GetInt32(data + kPathBytes));
  if (count < 0) return false;
  // The product is formed in 64 bits, so a huge count cannot wrap round to a matching size. A
  // count of 2 needs exactly 3 x kEntryBytes, and a count of 0 is accepted as an empty list with a
  // path.
  const uint64_t expected = uint64_t{kEntryBytes} * static_cast<uint64_t>(count) + kEntryBytes;
  if (expected != byteCount) return false;

  path_ = GetText(data);
  // Reached after the checks have passed, so a refused value leaves the path and entries
  // untouched. Entries that already existed keep their shader type, as it is not read here.
  entries_.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* at = data + kPathBytes + 4 + size_t{kEntryBytes} * static_cast<size_t>(i);
    MaterialOverrideEntry& entry = entries_[static_cast<size_t>(i)];
    entry.partNumber = static_cast<int32_t>(GetInt32(at));
    entry.meshIndex = static_cast<int32_t>(GetInt32(at + 4));
    entry.useColour = static_cast<int32_t>(GetInt32(at + 8));
    entry.colour = GetInt32(at + 12);
    entry.texture = GetText(at + 16);
  }
  return true;
}

void MaterialOverrides::Load(PersistStream& stream) {
  Clear();
  stream.ReadPath("Path", path_, QString());
  int32_t count = 0;
  stream.ReadInt("Count", count, 0);
  // A negative count reads no entries.
  for (int32_t i = 0; i < count; ++i) {
    MaterialOverrideEntry entry;
    // An entry with none of its keys means the stream holds no more of the
    // list; a count from a damaged file must not make entries from nothing.
    if (!entry.Load(stream)) break;
    entries_.push_back(entry);
  }
}

// Writes the path, the count and the entries in the order in which Load reads them.
void MaterialOverrides::Save(PersistStream& stream) const {
  stream.WritePath("Path", path_);
  stream.WriteInt("Count", static_cast<int32_t>(entries_.size()));
  for (const MaterialOverrideEntry& entry : entries_) entry.Save(stream);
}

// Zero when the list is empty or no entry differs from the model's own materials. Entries are
// paired with the fresh capture by position.
uint64_t MaterialOverrides::Signature() const {
  if (entries_.empty()) return 0;
  // What the model gives by itself, from a fresh instance of it.
  MaterialOverrides modelList;
  if (ModelSource* source = GetModelSource()) {
    // If no model can be had, the fresh list stays empty and each entry is compared with the
    // default one.
    ResRef<Model> model(source->GetModel(path_, QString(), false));
    if (model) modelList.CaptureFromModel(*model);
  }
  // Entries beyond the fresh capture (parts the object's own instance shows
  // and a fresh one hides) are compared with the default entry.
  const MaterialOverrideEntry none;
  constexpr uint64_t kStep = (uint64_t{1} << 40) - 1;
  uint64_t sum = 0;
  uint64_t rank = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const MaterialOverrideEntry& own = i < modelList.entries_.size() ? modelList.entries_[i] : none;
    const uint64_t term = entries_[i].Difference(own);
    if (term == 0) continue;
    // The rank counts differing entries so far, and unchanged ones do not advance it. Three
    // differences a, b and c give a + b + c + (0 + 1 + 2) x kStep, so their number shows in the
    // sum as well as their content. Unsigned overflow simply wraps.
    sum += term + rank * kStep;
    ++rank;
  }
  return sum;
}
