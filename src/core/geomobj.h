#pragma once
// Geometric primitives: scene objects whose whole appearance is one
// generated mesh (a box, cylinder, extrusion, lathe or ramp) that the user
// places, turns, raises and textures.
//
// GeomObj is their common base. It keeps the placement (plan position with
// the ground height found under it, elevation above that ground, three
// rotation angles in degrees, mirror), one texture assignment and the
// generated geometry, and places, measures and picks that geometry. Each
// primitive generates its geometry in BuildMesh.
//
// The geometry is kept as plain data: one part named after the class,
// holding one mesh of 32-byte vertices and 16-bit indices in the
// primitive's own frame, and the root matrix that places it. Bounds and
// picks are computed from that data. The drawable model is made from it by
// the rendering layer (GeomModelMaker) under the primitive's model name,
// rebuilt when the mesh changes and placed with the root matrix; without a
// maker the primitive has no model and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

class BlobList;
class LMapMgr;
template <class T>
class PropTable;
class Model;
class PersistStream;
class PropRecordList;
class RenderBatch;
class Resource;

// Keeps a float read from a file finite: anything else becomes the default.
float FiniteOr(float value, float def);
Point3 FiniteOr(const Point3& value, const Point3& def);

// A generated mesh in the primitive's own frame: 32-byte vertices and
// 16-bit indices, three per triangle, in the part named by the class.
struct GeomMesh {
  QString partName;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  void Clear() {
    partName.clear();
    vertices.clear();
    indices.clear();
  }
};

// What a primitive needs of the rendering layer for its drawable model.
// The rendering layer registers one at start-up; tests register a fake.
class GeomModelMaker {
 public:
  virtual ~GeomModelMaker();
  // A model of the name, empty, held for the caller until ReleaseModel;
  // null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // The model's parts made anew: an unnamed root with one child part named
  // after the mesh, holding the mesh drawn white with the owner binding its
  // material (Control::BindPartMaterial).
  virtual void BuildModel(Model& model, const GeomMesh& mesh, Control& owner) = 0;
  // The root part's matrix.
  virtual void PlaceModel(Model& model, const Matrix4& root) = 0;
  // The model's rectangle on the main view's screen (Model::GetScreenRect
  // without a view of its own): false when the model shows nowhere in the
  // view. A maker that cannot project gives no rectangle.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) { return false; }
  // The walkthrough's own copy of the model, listed once per listing pass
  // (named after the model and the pass): the copy when it was made now,
  // null when the list holds it already or none can be made.
  virtual Model* CollectCopy(Model& model, std::vector<Resource*>& list) { return nullptr; }
  // The model's part of the walkthrough's lightmaps.
  virtual void AddToLightmap(Model& model, LMapMgr& builder) {}
  virtual void ClearLightmaps(Model& model) {}
};

class GeomObj : public Object {
 public:
  static constexpr int kClassId = kClassGeomObj;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // the material's seven records, 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropElevation = 12;
  static constexpr int kPropAngleX = 13;
  static constexpr int kPropAngleY = 14;
  static constexpr int kPropAngleZ = 15;

  static constexpr const char* kDefaultTexture = "data\\region\\Patio96.jpg";

  // Position, elevation, rest elevation and angles zero, no mirror, the
  // material set up with the default texture; the next model number.
  GeomObj(int id, uint32_t serial);
  // Gives the model back to the maker it came from while that maker is
  // still registered.
  ~GeomObj() override;

  int GetClassId() const override { return kClassId; }
  // Regenerates the geometry when a surface under the object changed
  // (mark 0x8000).
  void Update() override;
  // The Object keys, the material's keys, "Elevation", "Pos", "Angles",
  // "Mirror"; loading ends with BuildMesh.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // The generated triangles as placed.
  void HitTest(PickContext& context) override;
  // The placed geometry's box (the placement point alone before the first
  // build).
  BoundingBox GetBounds() const override;
  // The model's screen rectangle in the main view (what selection frames,
  // the move tool's handles and the rubber band go by); false without a
  // model.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // A primitive can be converted into a custom model.
  int CountConvertible() const override { return 1; }
  // The model, for the batched drawing of the walkthrough.
  void AddToRenderBatch(RenderBatch& batch) override;
  // The walkthrough's copy of the model, carrying the material on its
  // meshes when the copy is made.
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // The base decrement, then BuildMesh whatever the count.
  int EndUpdate() override;
  // The material's texture name.
  void GetAssetName(QString& out) const override { out = material_.GetTextureName(); }
  // (Pos.x, Pos.y + Elevation, Pos.z).
  void GetCenter(Point3& out) const override;
  // (Pos.x, Elevation, Pos.z): the start of a move.
  void GetAnchor(Point3& out) const override;
  // The heading Angles.y in radians.
  float GetAngle() const override;
  // Vertical: Elevation = anchor height + rise, snapping onto the ground
  // (the rest elevation) within the bounds' snap tolerance when asked.
  // Horizontal: Pos.x and Pos.z = anchor + offset. Then Rebuild.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  // The start position turned by the angle about the vertical line through
  // the centre; the heading becomes the start angle less the turn. Then
  // Rebuild.
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // The root matrix.
  Matrix4 GetMatrix() const override { return root_; }
  // The drawable model of the placed mesh (null without a model maker).
  Model* GetModel() const override { return model_; }
  // The model's surface is drawn with the primitive's material.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // Primitives take transforms only through Move, Rotate, Scale and
  // BakeTransform.
  void SetMatrix(const Matrix4&) override {}
  bool CanLift() const override { return true; }
  // Folds the matrix into Pos, Angles and Mirror, then Rebuild (outline
  // primitives: the outline takes it).
  void BakeTransform(const Matrix4& matrix) override;
  // The material's records (a texture choice carries its size in the
  // blocks), then 12 Elevation and 13-15 the angles.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Places the geometry: the ground height under Pos, the mirror, the three
  // turns about the vertical line through the geometry's centre height,
  // the elevation; keeps the rest elevation; re-files the object.
  virtual void Rebuild();
  // Rebuild on a ground height already known.
  void PlaceOnGround(float ground);
  // Undoing a move puts the primitive back on the height it stood on then,
  // not on whatever has come under it since.
  void ApplyTranslatorMatrix(TransformObj& record) override;
  // Each primitive regenerates its geometry, then calls Rebuild and
  // UpdateIndex.
  virtual void BuildMesh() = 0;

  // A new primitive at the position: the texture and elevation (12) from
  // the default list (none: the built-in defaults), angles zero, then
  // BuildMesh.
  void InitAt(const Point3& position, const PropRecordList* defaults);

  const Point3& GetPos() const { return pos_; }
  float GetElevation() const { return elevation_; }
  const Point3& GetAngles() const { return angles_; }
  bool IsMirrored() const { return mirror_; }
  // The elevation at which the lowest point touches the ground.
  float GetRestElevation() const { return restElevation_; }
  const ObjectMaterial& GetMaterial() const { return material_; }
  ObjectMaterial& GetMaterial() { return material_; }
  const GeomMesh& GetMesh() const { return mesh_; }
  // The unique name of the primitive's model, "GeomObj%d".
  QString GetModelName() const;

  // The class's default-property list (title 2, group 3, texture 4, group
  // 11, elevation 12), built on first use.
  static PropRecordList& ClassPropList();
  // The placement's properties: the elevation, the three angles and the
  // mirror (saved, never shown).
  static const PropTable<GeomObj>& Props();

 protected:
  // The mesh to regenerate; the model is made anew at the next placement.
  GeomMesh& Mesh() {
    meshChanged_ = true;
    return mesh_;
  }
  // Sets Pos.x and Pos.z without placing the geometry again.
  void SetPlanPosition(float x, float z) {
    pos_.x = FiniteOr(x, pos_.x);
    pos_.z = FiniteOr(z, pos_.z);
  }
  // The title record: "Edit %s" with the primitive's name.
  virtual void AddTitleRecord(PropRecordList& list);

 private:
  Point3 pos_;
  // Loading: placed on the stored ground height instead of a pick.
  bool placingStored_ = false;
  float elevation_ = 0.0f;
  float restElevation_ = 0.0f;
  Point3 angles_;
  uint32_t modelNumber_;
  ObjectMaterial material_;
  bool mirror_ = false;
  GeomMesh mesh_;
  Matrix4 root_;
  BoundingBox bounds_;  // placed
  // The drawable model and the maker it came from; the mesh changed since
  // the model was built.
  Model* model_ = nullptr;
  GeomModelMaker* modelMaker_ = nullptr;
  bool meshChanged_ = true;

  // Takes, rebuilds and places the model as the mesh and root matrix stand.
  void SyncModel();
  // The maker the model came from while it is still registered (and there
  // is a model), else null.
  GeomModelMaker* LiveMaker() const;
};

// The creator of GeomObj: it makes nothing (each primitive has its own),
// and registers the class's default properties.
class CreatorGeomObj final : public ControlCreator {
 public:
  Control* Create(int, uint32_t) const override { return nullptr; }
  int GetClassId() const override { return kClassGeomObj; }
  QString GetClassName() const override { return ClassNameOf(kClassGeomObj); }
  void BuildPropList() override;
};

ControlCreator* GetCreatorGeomObj();
