#pragma once
// ObjectMaterial: the texture assignment of one surface of a scene object —
// which texture, how large one repeat of it is in the scene (inches), its
// rotation (degrees) and offset (percent of a repeat), its shininess mode
// and whether its enhanced surface detail (bump) is used.
//
// A material publishes a block of seven property records from a base id
// that its owner chooses (texture picker, size, angle, offset x and y,
// shininess list, bump check box), reads and writes single values by id in
// the records' text formats, saves and loads its own keys and computes the
// two texture matrices.
//
// The texture is kept by name; the name is what is saved. The texture
// itself (a counted resource of the rendering layer), its real-world size,
// its detail and bump companions and the program's lighting options come
// through MaterialServices, which the application registers at start-up.
// Without a registration a material still keeps, edits and saves its name;
// it then holds no texture and counts the texture's own size as 36 inches.
//
// Binding a material into a draw and rewriting a mesh's texture coordinates
// need the rendering layer's types; the material hands those to the
// registered services.

#include <QString>
#include <cstdint>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class BlobList;
struct BoundingBox;
class Mesh;
class Model;
class ObjectMaterial;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;
class RenderMaterial;
class ShaderState;

// What a material needs of the application and the renderer.
class MaterialServices {
 public:
  // Which companion picture GetMaterialTexture returns.
  enum CompanionKind : int { kDetailCompanion = 0, kBumpCompanion = 1 };

  virtual ~MaterialServices();

  // The application's texture of the name from its texture cache; null when
  // there is none. The material takes its own counted reference.
  virtual Resource* GetTexture(const QString& name) = 0;
  // The detail or bump companion of a texture.
  virtual Resource* GetMaterialTexture(Resource* texture, int kind) = 0;
  // The application's stock bump texture (used when bump detail is off).
  virtual Resource* GetStockBumpTexture() = 0;
  // The real-world width and height (inches) of one repeat of a texture.
  virtual float TextureWorldWidth(Resource* texture) = 0;
  virtual float TextureWorldHeight(Resource* texture) = 0;
  // The program options "BumpMapping" and "AdvancedLighting".
  virtual bool IsBumpMappingOn() = 0;
  virtual bool IsAdvancedLightingOn() = 0;
  // The renderer's specular strength for a lighting quality level.
  virtual float SpecularForQuality(int level) = 0;

  // Binds the material into a draw's shader state over the mesh's own
  // material settings: both texture matrices, the texture and the mesh's
  // second texture; unless the state takes no companions, the bump texture
  // (the stock rough-cut bump for settings of render class 42, else
  // ObjectMaterial::GetBumpTexture) and ObjectMaterial::GetDetailTexture;
  // the specular (GetSpecularPower over the strength of the settings' level,
  // or the texture's own level when the settings' is 0); the settings'
  // colour and render kind. Every input is marked changed only when it
  // differs.
  virtual void BindMaterial(ObjectMaterial& material, ShaderState& state,
                            const RenderMaterial& settings) = 0;
  // Binds a plan appearance into a draw's shader state: the plan
  // material's texture, its detail texture and its texture matrices (a
  // gradient texture fitted once over the bounds when they are given), the
  // white colour with the transparency (percent) as alpha, and the plain,
  // see-through or gradient shading as the texture and transparency ask.
  // Every input is marked changed only when it differs.
  virtual void BindPlanMaterial(ObjectMaterial& plan, float transparency,
                                const BoundingBox* bounds, ShaderState& state) {}
  // Sets the mesh's texture and lighting quality from the material and
  // transforms the texture coordinates of its vertices by the texture
  // matrix, when the mesh's material type is the type (0: any type).
  virtual void MapMeshPart(ObjectMaterial& material, Mesh& mesh, int materialType) = 0;
  // The same for every mesh of the model's part tree.
  virtual void MapModel(ObjectMaterial& material, Model& model, int materialType) = 0;
};

MaterialServices* GetMaterialServices();
// Registers the services; returns the previous ones.
MaterialServices* SetMaterialServices(MaterialServices* services);

class ObjectMaterial {
 public:
  static constexpr int32_t kVersion = 201;
  static constexpr int kRecordCount = 7;
  // The records by offset from the base id.
  enum Record : int { kTexture = 0, kSize, kAngle, kOffsetX, kOffsetY, kShininess, kBump };
  // Option bits: which of the optional records are shown.
  enum Option : uint32_t { kShowOffsets = 1, kShowShininess = 2, kShowBump = 4 };
  // The block of a SetProp/GetProp block list that carries the size across
  // a texture choice and its undo.
  static constexpr int kSizeBlock = 10;
  // The own size of a surface without a texture, in inches.
  static constexpr float kDefaultSize = 36.0f;

  // No texture, size, angle and offset 0, identity matrices, bump on,
  // shininess Default.
  ObjectMaterial();
  virtual ~ObjectMaterial();
  ObjectMaterial(const ObjectMaterial&) = default;
  ObjectMaterial& operator=(const ObjectMaterial&) = default;

  // Stores the base id, picker texts and option bits, takes the texture of
  // the name (none for an empty name) and recomputes the matrices.
  void Init(int32_t baseId, const QString& textureName, const QString& folders,
            const QString& caption, const QString& category, intptr_t context,
            int32_t pickerParam, uint32_t options);

  // Adds the seven records to the list.
  void GetProps(PropRecordList& list) const;
  // Applies one value; false when the id is not one of the seven. A texture
  // choice with a block list (an undo) takes the size back from block
  // kSizeBlock; without one (a new choice or a redo), a texture of another
  // file than before brings its own size.
  bool SetProp(int32_t id, const QString& text, const BlobList* blocks = nullptr);
  // Writes one value; false when the id is not one of the seven. The
  // texture's value also stores the size in block kSizeBlock.
  bool GetProp(int32_t id, QString& out, BlobList* blocks = nullptr) const;
  // The texture of the list's record with the base id (none when absent);
  // size, angle and offset back to 0, so the texture's own size applies.
  void ApplyDefaultProps(const PropRecordList& defaults);

  // "Version" 201, "Material" (a path), "MatSize", "MatAngle", "MatOffset",
  // "Shininess", "EnableBump".
  void Save(PersistStream& stream) const;
  // The keys of any version: version 0 keeps the texture (a path, as in
  // later versions) in "Texture" and the size in "MaterialSize"; "MatOffset"
  // came with version 200,
  // "Shininess" and "EnableBump" after it. A value that is not a finite
  // number reads as 0.
  void Load(PersistStream& stream);

  // Replace the texture; the cached companions go when it changes. The
  // matrices are not recomputed.
  void SetTexture(Resource* texture);
  void SetTextureByName(const QString& name);
  const QString& GetTextureName() const { return textureName_; }
  Resource* GetTexture() const { return texture_.Get(); }

  // Texture (by name, letter case ignored), size, angle, offset and
  // shininess mode agree; numbers within 0.00001.
  bool Equals(const ObjectMaterial& other) const;

  // Recomputes the two matrices: a size of 0 becomes the texture's own
  // width; the texture repeats every size inches along u (at least every
  // inch), v runs downwards and follows the texture's aspect ratio.
  void UpdateTransform();

  // The detail companion of the texture, fetched once.
  Resource* GetDetailTexture();
  // The bump companion when bump detail is on here and in the program
  // options, fetched once; otherwise the stock bump texture.
  Resource* GetBumpTexture();
  // 0 with "AdvancedLighting" off; else by shininess mode: Off 0, Low to
  // High the renderer's strength for that level, Default (and any unknown
  // mode) the given default.
  float GetSpecularPower(float def) const;
  // The shininess mode as a lighting quality level: 1 to 4 as they are,
  // anything else 0.
  int32_t GetShininess() const;

  // Through the registered services (nothing without them).
  void Apply(ShaderState& state, const RenderMaterial& settings);
  void ApplyToMeshPart(Mesh& mesh, int materialType);
  void ApplyToMesh(Model& model, int materialType);

  int32_t GetBaseId() const { return baseId_; }
  // What the texture picker carries: the owning type's class id.
  intptr_t GetContext() const { return context_; }
  void SetContext(intptr_t context) { context_ = context; }
  bool OwnsProp(int32_t id) const;
  float GetSize() const { return size_; }
  float GetAngle() const { return angle_; }
  Point2 GetOffset() const { return offset_; }
  int32_t GetShininessMode() const { return shininess_; }
  bool IsBumpEnabled() const { return bump_; }
  uint32_t GetOptions() const { return options_; }
  const Matrix4& GetTextureMatrix() const { return textureMatrix_; }
  const Matrix4& GetSecondMatrix() const { return secondMatrix_; }

  // The material's properties, by offset from the base id.
  static const PropTable<ObjectMaterial>& Props();

 private:
  // The real-world width and height of the held texture (36 without one).
  float OwnWidth() const;
  float OwnHeight() const;
  void DropCompanions();

  int32_t baseId_ = 0;
  intptr_t context_ = 0;
  QString folders_;
  QString textureName_;
  ResRef<Resource> texture_;
  float size_ = 0.0f;
  float angle_ = 0.0f;
  Point2 offset_;
  Matrix4 textureMatrix_;
  Matrix4 secondMatrix_;
  QString caption_;
  QString category_;
  int32_t pickerParam_ = 0;
  uint32_t options_ = 0;
  bool bump_ = true;
  int32_t shininess_ = 0;
  ResRef<Resource> detailTexture_;
  ResRef<Resource> bumpTexture_;
};

// A stand-alone texture picker record for a default-property list.
void AddTexturePropRecord(int32_t id, const QString& textureName, const QString& folders,
                          const QString& caption, const QString& category, PropRecordList& list,
                          intptr_t context, int32_t pickerParam);
