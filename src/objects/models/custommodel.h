#pragma once
// CustomModel: the scene object that owns an editable copy of mesh
// geometry, made from the models of selected objects by "Convert to Custom
// Model" or read back from a design.
//
// The master data are plain lists: the vertex positions and the triangles,
// each triangle with its own surface settings (texture, shader, two sides,
// surface detail, planar texture mapping). The object places that geometry
// (plan position on the surface under it, elevation, pivot, three angles,
// scale in percent, mirror), groups the triangles by material into the
// meshes of its own drawable model, and keeps the bytes of that model in
// the design file.
//
// The drawable model belongs to the rendering layer. The custom model holds
// it as an opaque pointer and reaches it only through CustomModelMaker,
// which the rendering layer registers at start-up; tests register the real
// one or a fake. Without a maker the object keeps, edits, measures and
// picks its triangles but has no model: it draws nothing and its design
// keys carry no model bytes.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

class BlobList;
class LMapMgr;
class Model;
class PersistStream;
class PropRecordList;
class Resource;
struct PickContext;
struct ProjectionContext;
struct ScreenRect;
struct SubObjectInfo;
template <class T>
class PropTable;

// ---- Plain data exchanged with the rendering layer.

// One mesh of a model as read for conversion: its 32-byte vertices and
// 16-bit indices as stored (part matrices not applied) and what its
// material says.
struct CustomModelSourceMesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  QString texture;            // the texture's name; empty: none
  int materialKind = 0;       // the material's shader kind
  int qualityLevel = 0;       // its lighting level
  float alpha = 1.0f;         // the alpha of its colour
  uint32_t materialFlags = 0; // 42: rough-cut surface detail
};

// One part of such a model, in the order of the model's part walk (the
// root, then its descendants).
struct CustomModelSourcePart {
  QString name;
  std::vector<CustomModelSourceMesh> meshes;
};

// One mesh of the rebuilt model: its material key and its geometry.
struct CustomModelMesh {
  QString texture;
  int shader = 0;
  bool enableBump = true;
  bool roughcut = false;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

// What a custom model needs of the rendering layer.
class CustomModelMaker {
 public:
  virtual ~CustomModelMaker();
  // An empty model registered under the unique name, held for the caller
  // until ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // The model's parts and meshes as plain data (loads the model first).
  virtual void ReadParts(Model& model, std::vector<CustomModelSourcePart>& out) = 0;
  // The model's parts made anew: an unnamed root with one child part
  // "CustomModel" holding the meshes, each with the material of its key.
  virtual void BuildModel(Model& model, const std::vector<CustomModelMesh>& meshes) = 0;
  // The root part's matrix.
  virtual void PlaceModel(Model& model, const Matrix4& root) = 0;
  // The model in the program's model format; false when it cannot be
  // written.
  virtual bool WriteModel(Model& model, std::vector<uint8_t>& out) = 0;
  // The model read from bytes in that format; false (the model left empty)
  // when they do not read as a model.
  virtual bool ReadModel(Model& model, const std::vector<uint8_t>& bytes) = 0;
  // The model's rectangle in the view (null: the main view); false when it
  // shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out, const ProjectionContext* view) = 0;
  // Model::Pick for the object.
  virtual void Pick(Model& model, PickContext& context, Object& owner) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The model as the resource it is.
  virtual Resource* AsResource(Model& model) = 0;
};

// ---- The triangle record.

struct CustomModelTri {
  std::array<int32_t, 3> v{};     // vertex indices of corners 0, 1, 2
  std::array<Point2, 3> uv{};     // corner texture coordinates
  std::array<Point3, 3> normal{}; // corner unit normals, model coordinates
  bool twoSided = false;          // "Draw both sides"
  bool enableBump = true;         // "Enable enhanced surface detail"
  bool roughcut = false;          // rough-cut detail (only with enableBump)
  QString texture;                // the texture's name; empty: none
  int shader = 0;                 // index into the shader table
  bool setMapping = false;        // UVs computed from uvParms
  int polygon = 0;                // index into Polygons; derived
  // Angle (degrees), width, height (inches), offset x, offset y (percent),
  // flip horizontal, flip vertical (0 or 1).
  std::array<float, 7> uvParms{0.0f, 36.0f, 36.0f, 0.0f, 0.0f, 0.0f, 0.0f};

  // The triangle record text ("Index" written only when index >= 0; read
  // into *index only when index is given). Load reads into a fresh record.
  void Save(PersistStream& stream, int index = -1) const;
  void Load(PersistStream& stream, int* index = nullptr);
};

// What a shader index stands for in a material.
struct CustomShaderInfo {
  int materialKind = 0;
  int qualityLevel = 0;
  float alpha = 1.0f;
};

// ---- The object.

class CustomModel : public Object {
 public:
  static constexpr int kClassId = kClassCustomModel;

  // A triangle's sub-object id carries this bit.
  static constexpr int32_t kTriangleFlag = 0x40000000;
  // The number of shader indices (0 to 11).
  static constexpr int kShaderCount = 12;
  // Meshes of the rebuilt model are cut after this many vertices or
  // triangles.
  static constexpr int kMaxMeshSize = 8000;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropModelGroup = 3;
  static constexpr int kPropElevation = 4;
  static constexpr int kPropScaleX = 5;
  static constexpr int kPropScaleY = 6;
  static constexpr int kPropScaleZ = 7;
  static constexpr int kPropAngleX = 8;
  static constexpr int kPropAngleY = 9;
  static constexpr int kPropAngleZ = 10;
  static constexpr int kPropMirror = 11;
  static constexpr int kPropScaleEvenly = 12;
  static constexpr int kPropMaterialGroup = 13;
  static constexpr int kPropTexture = 14;
  static constexpr int kPropShader = 15;
  static constexpr int kPropSetMapping = 16;
  static constexpr int kPropEnableBump = 17;
  static constexpr int kPropMapWidth = 18;
  static constexpr int kPropMapHeight = 19;
  static constexpr int kPropMapAngle = 20;
  static constexpr int kPropMapOffsetX = 21;
  static constexpr int kPropMapOffsetY = 22;
  static constexpr int kPropFlipHorizontal = 23;
  static constexpr int kPropFlipVertical = 24;
  static constexpr int kPropAdvancedGroup = 25;
  static constexpr int kPropEditPoints = 26;
  static constexpr int kPropEditPolygons = 27;
  static constexpr int kPropSelectConnected = 28;
  static constexpr int kPropSelectSameMaterial = 29;
  static constexpr int kPropTwoSided = 30;
  static constexpr int kPropFlip = 31;
  static constexpr int kPropSmoothness = 32;
  static constexpr int kPropVertexElevation = 33;
  static constexpr int kPropInfoGroup = 34;
  static constexpr int kPropWidth = 35;
  static constexpr int kPropHeight = 36;
  static constexpr int kPropDepth = 37;
  static constexpr int kPropTriangles = 38;

  // Mirror bits.
  static constexpr uint32_t kMirrorX = 1;
  static constexpr uint32_t kMirrorY = 2;
  static constexpr uint32_t kMirrorZ = 4;

  // Edit modes.
  static constexpr int kEditNone = 0;
  static constexpr int kEditPoints = 1;
  static constexpr int kEditPolygons = 2;

  // Defaults: placement zero, scale 100 %, no edit mode, empty lists,
  // scale evenly, no mirror; takes the next "CustomModel%d" model from the
  // maker; takes no part in the materials list.
  CustomModel(int id, uint32_t serial);
  // Gives the model back to the maker it came from while that maker is
  // still registered.
  ~CustomModel() override;

  int GetClassId() const override { return kClassId; }
  // UpdateTransform while the object carries the mark 0x8000.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  Model* GetModel() const override { return model_; }
  Matrix4 GetMatrix() const override { return world_; }
  void SetMatrix(const Matrix4&) override {}
  // The placed triangles' box.
  BoundingBox GetBounds() const override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void HitTest(PickContext& context) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void CollectResources(std::vector<Resource*>& list) override;
  // The texture name covering the largest world area.
  void GetAssetName(QString& out) const override;
  void GetCenter(Point3& out) const override;
  void GetAnchor(Point3& out) const override;
  void GetScale(Point3& out) const override { out = scale_; }
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& added) override;
  void BakeTransform(const Matrix4& matrix) override;
  bool CanLift() const override { return true; }
  // The base decrement, then Rebuild.
  int EndUpdate() override;
  uint32_t GetUpdatePriority() const override { return 0x15000000; }
  uint32_t GetRenderPriority() const override { return 0x0F000000; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // Every record of the object, the editing records 26 to 33 included
  // (custommodel_surfaces.cpp lists records 14 to 33).
  void GetProps(PropRecordList& list) override;

  // ---- Set-up and rebuilding.

  // The hand-over from the conversion: Pos, Elevation, angles zero, no
  // edit mode, scale evenly, no mirror, then the geometry from the parts
  // (already in the custom model's frame) with the pivot reset.
  void PlaceAt(const Point3& point, float elevation,
               const std::vector<CustomModelSourcePart>& parts);
  // Vertices and triangles from the model's parts (the model read through
  // the maker), then Rebuild.
  void SetupFromModel(bool resetPivot);
  void SetupFromParts(const std::vector<CustomModelSourcePart>& parts, bool resetPivot);
  // The model's meshes from the triangles, the world matrix, the polygons.
  void Rebuild();
  void UpdateTransform();
  // Mirrors the vertices about their box centre on the given axes.
  void ApplyMirror(bool x, bool y, bool z);

  // The meshes Rebuild hands to the maker (grouped by material key).
  void BuildMeshes(std::vector<CustomModelMesh>& out) const;

  // ---- Polygons.

  // For every vertex, the triangles that use it, ascending, in one list:
  // vertex v's run is triangles[start[v], start[v + 1]).
  struct VertexTriangleMap {
    std::vector<int> start;
    std::vector<int> triangles;

    size_t VertexCount() const { return start.empty() ? 0 : start.size() - 1; }
    std::span<const int> Of(size_t vertex) const {
      return {triangles.data() + start[vertex], triangles.data() + start[vertex + 1]};
    }
  };
  void BuildVertexTriangleMap(VertexTriangleMap& out) const;
  // What a polygon fill reads of a triangle, worked out once for many
  // fills: its plane in world space (GetTrianglePlane), a number that
  // triangles share when their textures compare equal, and its corners.
  struct TriangleFacts {
    Point3 normal;
    float d = 0.0f;
    int texture = 0;
    std::array<int32_t, 3> v{};
  };
  // The facts of every triangle.
  void GetTriangleFacts(std::vector<TriangleFacts>& out) const;
  // The flood fill of a polygon from the seed (see the .cpp). facts, when
  // given, holds GetTriangleFacts.
  void CollectPolygon(std::vector<char>& visited, const VertexTriangleMap& map,
                      int seed, std::vector<int>& out, bool coplanar,
                      const std::vector<char>* excluded,
                      const std::vector<TriangleFacts>* facts = nullptr) const;
  void GetTrianglePlane(int triangle, Point3& normal, float& d) const;

  // ---- Shaders and materials.

  static CustomShaderInfo ShaderInfo(int shader);
  static int ShaderFromMaterial(int materialKind, int qualityLevel, float alpha);

  // ---- Surfaces.

  // The triangles an edit works on: the selected triangles while the
  // scene's sub-object mode is on, else every triangle.
  void GetEditTriangles(std::vector<int>& out) const;

  QString GetTextureName() const;
  int GetShader() const;
  int GetTwoSided() const;
  int GetEnableBump() const;
  int GetSetMapping() const;
  float GetMappingValue(int index) const;
  int GetMappingFlag(int index) const;
  float GetVertexElevation() const;

  bool SetTexture(const QString& name);
  bool SetShader(int shader);
  bool SetTwoSided(bool on);
  bool SetEnableBump(bool on);
  bool SetSetMapping(bool on);
  bool SetMappingValue(int index, float value);
  bool SetVertexElevation(float height);

  // Planar texture mapping of the listed triangles.
  void ComputeMapping(const std::vector<int>& triangles);

  // Undo records.
  void WriteTriangleSet(const std::vector<int>& triangles, PersistStream& stream) const;
  void ReadTriangleSet(PersistStream& stream, bool resize);
  void SaveVertexPositions(const std::vector<int>& vertices, PersistStream& stream) const;
  std::vector<uint8_t> SaveMappingValues(int index, const std::vector<int>& triangles) const;
  void RestoreTriangleSet(const std::vector<uint8_t>& blob);
  void RestoreMappingValues(const std::vector<uint8_t>& blob);
  void RestoreVertexPositions(const std::vector<uint8_t>& blob);

  // ---- Fields.

  const Point3& GetPos() const { return pos_; }
  const Point3& GetRotOrigin() const { return rotOrigin_; }
  float GetElevation() const { return elevation_; }
  float GetRestElevation() const { return restElevation_; }
  const Point3& GetAngles() const { return angles_; }
  const Point3& GetScalePercent() const { return scale_; }
  int GetEditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode; }
  bool GetScaleEvenly() const { return scaleEvenly_; }
  uint32_t GetMirror() const { return mirror_; }
  const Matrix4& GetInverseWorld() const { return inverseWorld_; }
  const std::vector<CustomModelTri>& Triangles() const { return triangles_; }
  std::vector<CustomModelTri>& Triangles() { return triangles_; }
  const std::vector<Point3>& Vertices() const { return vertices_; }
  std::vector<Point3>& Vertices() { return vertices_; }
  const std::vector<int>& SelectedTriangles() const { return selectedTriangles_; }
  std::vector<int>& SelectedTriangles() { return selectedTriangles_; }
  const std::vector<int>& SelectedVertices() const { return selectedVertices_; }
  std::vector<int>& SelectedVertices() { return selectedVertices_; }
  const std::vector<std::vector<int>>& Polygons() const { return polygons_; }
  // The vertex in world space.
  Point3 WorldVertex(int index) const;
  // Triangles of the rebuilt model (two for a two-sided triangle).
  int TriangleCount() const;

  // The model name of a number, "CustomModel%d".
  static QString ModelName(uint32_t number);
  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The model's own properties.
  static const PropTable<CustomModel>& Props();

  // ==== Sub-object editing (points and polygons) ====
  // Defined in custommodel_edit.cpp.

  bool CanEditSubObjects() const override;
  void SelectSubObject(int32_t id, bool on) override;
  bool IsSubObjectSelected(int32_t id) const override;
  int GetSubObjectCount() const override;
  void ListSubObjects(std::vector<int32_t>& out) const override;
  int GetSubObjectKind() const override;
  bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>& items) const override;
  void ClearSubSelection() override;
  bool CanTransformSubObjects() const override;
  bool HasSubObjectHeights() const override;
  void GetSubObjectPosition(Point3& out, int32_t id) const override;
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override;
  bool SetSubObjectInfo(const SubObjectInfo& info) override;
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;
  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                              const ProjectionContext* view) override;
  void PickPoints(PickContext& context) override;
  void PickShape(PickContext& context) override;
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  int MapCommandString(int toolClassId, int stringId) const override;
  void DrawPlanOutline(RenderContext& context) override;

  void PickVertex(PickContext& context);
  void PickTriangles(PickContext& context);
  void DeleteVertex(int index, std::vector<uint8_t>* saved);
  void DeleteTriangle(int index, std::vector<uint8_t>* saved);
  void RestoreVertex(PersistStream& stream);
  void RestoreTriangle(PersistStream& stream);
  void FlipTriangles(const std::vector<int>& triangles);
  void SelectConnected();
  void SelectSameMaterial();
  void GetPolygonTriangles(int triangle, std::vector<int>& out, bool coplanar) const;

  // ==== End of sub-object editing ====

 private:
  Model* model_ = nullptr;
  CustomModelMaker* modelMaker_ = nullptr;
  uint32_t modelNumber_ = 0;
  Matrix4 inverseWorld_;
  Matrix4 world_;
  Point3 pos_;
  Point3 rotOrigin_;
  float elevation_ = 0.0f;
  float restElevation_ = 0.0f;
  Point3 angles_;
  Point3 scale_{100.0f, 100.0f, 100.0f};
  int editMode_ = kEditNone;
  std::vector<CustomModelTri> triangles_;
  std::vector<Point3> vertices_;
  std::vector<int> selectedTriangles_;
  std::vector<int> selectedVertices_;
  bool scaleEvenly_ = true;
  uint32_t mirror_ = 0;
  std::vector<std::vector<int>> polygons_;

  // Rebuilds after a surface setter reported a change.
  void SetSurfaceProp(int propertyId, const QString& text, const BlobList* blocks);
  void GetSurfaceProp(int propertyId, QString& out, BlobList* blocks) const;
  void AddSurfaceRecords(PropRecordList& list);
};

class CreatorCustomModel final : public ControlCreator {
 public:
  Control* Create(int id, uint32_t serial) const override;
  int GetClassId() const override { return kClassCustomModel; }
  QString GetClassName() const override { return ClassNameOf(kClassCustomModel); }
  void BuildPropList() override;
};

ControlCreator* GetCreatorCustomModel();
