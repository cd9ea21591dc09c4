#pragma once
// The rock edging of a pond or a stream: the optional border of rocks laid
// along the outline edges whose point parameter 0 is on, with its rock
// material, size and smoother-rocks choice, and the length and volume the
// last laying gave.
//
// The rocks go into a model of the rendering layer that the edging holds
// as an opaque pointer and reaches only through the RockLayingMaker that
// was registered when the model was taken. A model from a maker that is no
// longer registered is neither drawn nor given back. Without a maker the
// edging keeps its values and keys and lays nothing.
//
// The edging answers the rock records of the owner's panel (ids 36 to 48,
// the same for ponds and streams); what a change sets off (the rocks
// alone, the bounds too) is the owner's choice.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/objectmaterial.h"
#include "geometry/point.h"

class IdBuffer;
class LMapMgr;
class Model;
class Object;
class ObjectRenderer;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;
class RenderContext;
class RenderMaterial;
class Resource;
class RockLayingMaker;
class Scene;
class Shape;
class ShaderState;
struct PickContext;

class RockEdging {
 public:
  // Property ids of the rock records.
  static constexpr int kPropGroup = 36;
  static constexpr int kPropBorder = 37;
  static constexpr int kPropMaterial = 38;  // its seven records: 38 to 44
  static constexpr int kPropDivider = 45;
  static constexpr int kPropSize = 46;
  static constexpr int kPropSmooth = 47;
  static constexpr int kPropEditBorder = 48;
  // Outline point parameter 0: rocks along the edge that starts there.
  static constexpr int kParamRocks = 0;

  static constexpr const char* kTexture = "data\\rock\\rock30.jpg";
  static constexpr const char* kFolders = "#material,data\\rock\\";
  static constexpr uint32_t kMaterialOptions = 7;

  // What a panel or undo value did to the edging.
  enum class PropChange {
    kNotRock,    // not one of the rock records
    kKept,       // a rock record whose value was refused or changes nothing
    kRocks,      // the rocks are to be laid again
  };

  explicit RockEdging(float size) : size_(size) {}
  // Gives the model back.
  ~RockEdging();
  RockEdging(const RockEdging&) = delete;
  RockEdging& operator=(const RockEdging&) = delete;

  // Sets the rock material up for the owner's class and takes a model from
  // the registered maker.
  void Init(int classId);

  // ---- Values.

  bool GetBorder() const { return border_; }
  void SetBorder(bool on) { border_ = on; }
  float GetSize() const { return size_; }
  bool GetSmooth() const { return smooth_; }
  const ObjectMaterial& GetMaterial() const { return material_; }
  ObjectMaterial& GetMaterial() { return material_; }
  float GetLength() const { return length_; }
  float GetVolume() const { return volume_; }
  Model* GetModel() const { return model_; }

  // The size (a size that lays no rocks keeps the current one; a missing
  // record reads as `missingSize`) and the smoother-rocks choice (off when
  // missing) from a default list.
  void ApplySizeAndSmooth(const PropRecordList& list, float missingSize);

  // ---- Keys.

  // The material's keys, "RockSize" and "RockSmooth".
  void SaveMaterialSizeSmooth(PersistStream& stream) const;
  void SaveBorder(PersistStream& stream) const;
  // The texture of files from before the rock material had keys of its own.
  void SetOldTexture(const QString& texture);
  // "RockSize" (a damaged number or a size that lays no rocks keeps the
  // current one) and "RockSmooth".
  void LoadSizeAndSmooth(PersistStream& stream);
  void LoadBorder(PersistStream& stream, bool missing);

  // ---- Properties.

  // The "Rock Border" group (open, its extra text as given), the border
  // check, the material's records, the divider, the smoother check, the
  // size and the edit-border toggle with its label string id.
  void AddProps(PropRecordList& list, const QString& groupExtra, int editBorderTextId) const;
  // The add tool's defaults: the closed group, border and smoother on, the
  // rock texture and the size.
  static void AddClassProps(PropRecordList& list, int classId, float size);
  bool GetProp(int propertyId, QString& out, BlobList* blocks) const;
  // The border, smoother, size (refused when it is not a finite number
  // above 0) and material records; the edit-border toggle is kept (the
  // panel switches tools itself).
  PropChange SetProp(int propertyId, const QString& text, const BlobList* blocks);
  // The border, smoother and size records and keys.
  static const PropTable<RockEdging>& Props();

  // ---- Laying.

  // The rock flag of every sample of the shape's outline: a sample standing
  // for no outline point carries none.
  static std::vector<bool> EdgeFlags(const Shape& shape);
  // Every point of every curve with the rock flag as given and a mitred
  // corner.
  static void FlagEveryEdge(Shape& shape, bool rocks);
  // A closed outline from points and their curve types, as one multi-curve
  // shape with segment data, the rock flag on every edge as given.
  static void SetUpOutline(Shape& shape, const std::vector<Point3>& points,
                           const std::vector<int32_t>& kinds, bool rocks);
  // An outline taken over from another object, closed; rocks along every
  // edge when `flagEdges` (an outline of another kind carries no rock flags
  // of ours).
  static void TakeOverOutline(Shape& shape, const Shape& source, bool flagEdges);
  // Empties the model and, with the border on, lays the rocks along the
  // flagged edges of the outline; a model is taken again when the
  // registered maker changed. Length and volume go to 0 first.
  void Build(Object* owner, const std::vector<Point3>& outline, const std::vector<bool>& flags);

  // ---- Drawing, picking and lists.

  // The maker of the model while it is still the registered one, else null.
  RockLayingMaker* LiveMaker() const;
  void Draw(RenderContext& context) const;
  void DrawIds(ObjectRenderer* renderer, IdBuffer& buffer) const;
  void DrawShadow(RenderContext& context) const;
  void AddToLightmap(LMapMgr& builder) const;
  void ClearLightmaps() const;
  void CollectResources(std::vector<Resource*>& list) const;
  // The rocks' nearest hit into the pick context; true when it was the
  // nearest so far.
  bool Pick(PickContext& context, Object& owner) const;
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material);
  // The border's length and volume under "Landscaping - Other" when rocks
  // were laid.
  void AddToMaterialsList(Scene& scene) const;

 private:
  void ReleaseModel();

  Model* model_ = nullptr;
  RockLayingMaker* maker_ = nullptr;
  bool border_ = true;
  float size_ = 0.0f;
  bool smooth_ = false;
  ObjectMaterial material_;
  float length_ = 0.0f;
  float volume_ = 0.0f;
};
