#pragma once
// Per-mesh material overrides of a placed library model: another texture, a
// plain colour or chrome for each mesh of the model's visible parts.
//
// An object keeps one MaterialOverrides list for its model. The list names
// the model file it was made for and holds one entry per mesh, in the order
// of the walk below. It is captured from the model, edited through the
// property panel (as a block of bytes, see ToPropertyBlob), applied to the
// object's own model instance after every model change, saved with the
// object, and summarised in a 64-bit signature that keys cached plan-symbol
// pictures.
//
// The walk: the model's tree in pre-order from the root, counting every
// part entered (the root is 1). A visible part's meshes are taken in order,
// then its children are entered; an invisible part is counted, but neither
// its meshes nor its subtree are taken.

#include <QString>
#include <cstdint>
#include <vector>

struct Point3;
class BlobList;
class Model;
class PersistStream;
class RenderMaterial;

struct MaterialOverrideEntry {
  // Use-colour values.
  static constexpr int32_t kLeaveColour = -1;
  static constexpr int32_t kNoColour = 0;
  // Shader types: keep the mesh's render kind, or set chrome or plain by
  // the texture (captured from a chrome mesh / a plain mesh).
  static constexpr int32_t kKeepKind = 0;
  static constexpr int32_t kChromeKind = 1;
  static constexpr int32_t kPlainKind = 2;

  // The default entry {-1, -1, 0, 0, empty, 0}.
  MaterialOverrideEntry() = default;
  // A colour entry (use colour neither 0 nor -1) becomes a texture entry:
  // the texture is the one-colour texture key of the colour, use colour 0,
  // colour 0xFFFFFFFF.
  MaterialOverrideEntry(int32_t partNumber, int32_t meshIndex, int32_t useColour, uint32_t colour,
                        const QString& texture, int32_t shaderType);

  // Shader type first (chrome when the texture name holds "chrome.tga"),
  // then the texture with the colour white, or else the colour.
  void ApplyToMaterial(RenderMaterial& material) const;

  // The per-entry keys; Load reads them in order (a missing key keeps its
  // default: 0, or empty) and then turns a colour entry into a texture
  // entry. Load's result: whether any of the keys was there.
  bool Load(PersistStream& stream);
  void Save(PersistStream& stream) const;

  // The signature term of this entry against the entry the model itself
  // gives (0 when they agree).
  uint64_t Difference(const MaterialOverrideEntry& modelEntry) const;

  int32_t partNumber = -1;
  int32_t meshIndex = -1;
  int32_t useColour = kNoColour;
  uint32_t colour = 0;
  QString texture;
  int32_t shaderType = kKeepKind;

 private:
  void ConvertColourToTexture();
};

class MaterialOverrides {
 public:
  // The property value's fixed parts.
  static constexpr uint32_t kPathBytes = 520;
  static constexpr uint32_t kEntryBytes = 536;
  static constexpr uint32_t kTextBytes = 520;
  static constexpr uint32_t kPoint3Bytes = 12;
  // Texts of the property value hold at most this many characters.
  static constexpr int kMaxTextLength = 259;
  // The block of the property value's blob list that carries the list.
  static constexpr int kBlobIndex = 0;

  const QString& Path() const { return path_; }
  void SetPath(const QString& path) { path_ = path; }
  const std::vector<MaterialOverrideEntry>& Entries() const { return entries_; }
  std::vector<MaterialOverrideEntry>& EditEntries() { return entries_; }
  bool IsEmpty() const { return entries_.empty(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear();

  // Path := the model's file name; one entry per mesh of the visible parts.
  void CaptureFromModel(Model& model);
  // The path equals the model's file name (without regard to case) and the
  // entries match the walk's meshes one for one, with none left over.
  bool MatchesModel(Model& model) const;
  // Applies every entry to its mesh's material in walk order; stops with
  // false at the first mesh whose entry is missing or does not match
  // (what was applied stays applied).
  bool ApplyToModel(Model& model) const;
  // Copies this list's set values (non-empty textures, use colours other
  // than -1 and colours other than 0) into the target list of the same
  // model. False when the counts or paths differ, or at the first entry
  // whose part number or mesh index differs (earlier entries stay copied).
  bool ApplyChangesTo(MaterialOverrides& target) const;

  // Writes the property value into block 0 of the blob list: the path, the
  // count, the entries (texts cut to 259 characters) and the point; a list
  // without entries writes the 12-byte point alone.
  void ToPropertyBlob(BlobList& value, const Point3& size) const;
  // Reads the property value back. The point is the value's last 12 bytes
  // (left as it is for a value shorter than that). The path and entries
  // are read only from a value whose size is exactly 536 x n + 536 bytes
  // for its own count n; other values read no entries. Entries keep their
  // shader type when they exist already; new ones start as the default
  // entry. True when the path and the entries were read.
  bool FromPropertyBlob(const BlobList& value, Point3& size);

  // "Path", "Count" and the entries' keys. Load empties the list first; it
  // stops early when an entry finds none of its keys (the rest of the list
  // is not in the stream).
  void Load(PersistStream& stream);
  void Save(PersistStream& stream) const;

  // 0 for an empty list; otherwise the sum of the entries' differences from
  // a fresh capture of the list's model, each difference after the first
  // raised by its rank times 2^40 - 1.
  uint64_t Signature() const;

 private:
  QString path_;
  std::vector<MaterialOverrideEntry> entries_;
};
