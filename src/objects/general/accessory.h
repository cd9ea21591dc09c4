#pragma once
// Accessories: scene objects that place one library model in the design (a
// bench, a lamp, a rock, a pot, a fountain). The user drops the model on the
// ground, a deck or another object, then moves, turns, tilts, resizes and
// recolours it.
//
// Accessory keeps the placement (Pos, Elevation, three Angles in degrees,
// Size, Mirror), the counted reference to its own instance of the model,
// the per-part material overrides and, while the walkthrough runs, the
// water surfaces made from the model's pool parts. It turns the placement
// into the model's root matrix, picks and draws the model, lists it in the
// materials list, saves and loads it and publishes its properties.
// Accessory is also the base of the model-based objects of other themes
// (plants, rocks, lights, fountains ...): they override the virtual
// operations it adds below.
//
// Models, materials and drawing belong to the rendering layer. The
// accessory holds its model as an opaque pointer and reaches it only
// through AccessoryModelMaker, which the rendering layer registers at
// start-up; tests register a fake. Picture cards and the walkthrough
// effects of the model's parts are built through AccessoryEffectsMaker,
// registered by the module that makes them. Without a model maker an
// accessory has no model: it keeps its placement and keys and draws
// nothing.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Accessory;
class BlobList;
class Effect;
class LMapMgr;
class LWScene;
class MaterialOverrides;
class Model;
class PersistStream;
class PropRecordList;
class RenderBatch;
class RenderContext;
class Resource;
struct PickContext;
template <class T>
class PropTable;
template <class T>
struct PropRow;

// The per-part material overrides of an accessory's model, kept in the
// rendering layer's own form. The list names the model file it was made
// for (its label) and holds one entry per mesh.
class AccessoryMaterials {
 public:
  virtual ~AccessoryMaterials();
  // No entries (the label may still be set).
  virtual bool IsEmpty() const = 0;
  // Drops the entries; the label stays.
  virtual void ClearEntries() = 0;
  // Label = the model's file name; one entry per mesh of its visible parts.
  virtual void CaptureFrom(Model& model) = 0;
  // The label names the model's file and the entries match its meshes.
  virtual bool Matches(Model& model) const = 0;
  // Applies the entries to the model's meshes; false at the first mesh
  // that does not match.
  virtual bool ApplyTo(Model& model) const = 0;
  // The keys after "CustMats".
  virtual void Load(PersistStream& stream) = 0;
  virtual void Save(PersistStream& stream) const = 0;
  // The property value of the model picker's byte block: the list with
  // the size; FromBlob reads it back (size starts as the caller's value)
  // and answers whether the list was read.
  virtual void ToBlob(BlobList& blocks, const Point3& size) const = 0;
  virtual bool FromBlob(const BlobList& blocks, Point3& size) = 0;
  // The part-materials dialog's list: copied out whole, or its set values
  // copied in (false when it was made for another model).
  virtual void CopyTo(MaterialOverrides& out) const = 0;
  virtual bool TakeChangesFrom(const MaterialOverrides& list) = 0;
};

// The water surfaces made from the model's "fx_pool" parts while the
// walkthrough runs; owned by the accessory and made by the effects maker.
class AccessoryWater {
 public:
  virtual ~AccessoryWater();
  virtual int Count() const = 0;
  // The surface at the index, or null.
  virtual Effect* Get(int index) const = 0;
  // Every frame.
  virtual void Update() = 0;
  // Drawn after the model with the opacity value (10: 0.9).
  virtual void Draw(RenderContext& context, int value) = 0;
  virtual void Pick(PickContext& context, Object& owner) = 0;
  // A walkthrough copy of every surface into the export.
  virtual void AddToExport(LWScene& record) = 0;
  // A ripple emitter on the water under the point.
  virtual void PlaceAt(const Point3& point, float strength, float rate, Object* tool,
                       Accessory& owner) = 0;
  // Stirs the water at the point.
  virtual void DisturbAt(const Point3& point, float amount) = 0;
};

// What an accessory needs of the rendering layer for its model.
class AccessoryModelMaker {
 public:
  virtual ~AccessoryModelMaker();

  // A new instance of the cached model of the file (stored path form),
  // sharing the cached model's meshes and held for the accessory (one use
  // count) until ReleaseModel. The collapse option is handed to the cache
  // for a file loaded the first time. Null when no model can be had.
  virtual Model* TakeModel(const QString& path, bool collapse) = 0;
  // An empty model registered under the unique name (picture cards), held
  // as TakeModel's.
  virtual Model* TakeNamedModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;

  // The model's file name without any "*" or "|" suffix.
  virtual QString GetFileName(Model& model) = 0;
  // Readies a model just taken: root matrix identity, picked by its screen
  // rectangle, every mesh's texture mode 0, marked for the software
  // device's second pass when a mesh is transparent.
  virtual void PrepareModel(Model& model) = 0;
  // The root part's matrix and every mesh's enhanced-surface-detail switch.
  virtual void PlaceModel(Model& model, const Matrix4& root, bool enableBump) = 0;
  virtual Matrix4 GetRootMatrix(Model& model) = 0;
  // The model's bounds as placed: box corners of the meshes' boxes, or
  // (exact) their transformed vertices. A model without meshes gives the
  // point of its root (a flat model: natural size 0.01 on every side).
  virtual BoundingBox GetBounds(Model& model, bool exact) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;

  // Drawing: plainly, or shrunk in x and z about its origin by the factor.
  virtual void Draw(Model& model, RenderContext& context) = 0;
  virtual void DrawScaledXZ(Model& model, RenderContext& context, float factor) = 0;
  // The distance level of detail applies: not recording a movie, not
  // rendering a high-resolution picture, "AccessoryLOD" on.
  virtual bool UsesDistanceDetail(RenderContext& context) = 0;
  // The camera position of the view being drawn.
  virtual Point3 GetCameraPosition(RenderContext& context) = 0;

  // The model's nearest hit goes into the pick context; by its screen
  // rectangle unless byTriangles.
  virtual void Pick(Model& model, PickContext& context, Object& owner, bool byTriangles) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // Appends the model to the list unless it is there already.
  virtual void CollectResource(Model& model, std::vector<Resource*>& list) = 0;
  // The model is the source (cached) model of the instance.
  virtual bool IsSourceOf(Model& source, Model& instance) = 0;
  // Every mesh of the model is lit the given way in the light bake (the
  // meshes' lighting mode; 1: a colour per vertex).
  virtual void SetMeshLighting(Model& model, int mode) {
    (void)model;
    (void)mode;
  }

  // A new empty material-override list, owned by the caller.
  virtual std::unique_ptr<AccessoryMaterials> CreateMaterials() = 0;
};

// Picture cards and the walkthrough effects of the model's parts.
class AccessoryEffectsMaker {
 public:
  virtual ~AccessoryEffectsMaker();
  // The picture card's model: fetches the picture (stored path form) from
  // the texture cache, builds the card's faces into the model's root part
  // turned about x by the tilt (radians), and gives the name under which
  // the cache holds the picture and the picture's width/height aspect.
  // False when nothing was built.
  virtual bool BuildPictureCard(Model& model, const QString& path, float tilt, bool flipH,
                                bool flipV, bool oneSided, QString& textureName,
                                float& aspect) = 0;
  // At walkthrough start: hides the model's "placement" parts and brings
  // its "fx_" parts to life; the water surfaces made go back to the
  // accessory (null when none).
  virtual std::unique_ptr<AccessoryWater> CreatePartEffects(Accessory& accessory,
                                                            Model& model) = 0;
  // At walkthrough end: shows the "placement" parts again.
  virtual void ResetPlacementParts(Accessory& accessory, Model& model) = 0;
  // Binds the texture cache's picture of the key to the first mesh of the
  // card's part (the root); false when that part has no mesh.
  virtual bool BindCardTexture(Model& model, const QString& key) {
    (void)model;
    (void)key;
    return false;
  }
};

class Accessory : public Object {
 public:
  static constexpr int kClassId = kClassAccessory;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropAlign = 5;
  static constexpr int kPropElevation = 6;
  static constexpr int kPropAdvancedGroup = 7;
  static constexpr int kPropWidth = 8;
  static constexpr int kPropHeight = 9;
  static constexpr int kPropDepth = 10;
  static constexpr int kPropAngleX = 11;
  static constexpr int kPropAngleY = 12;
  static constexpr int kPropAngleZ = 13;
  static constexpr int kPropAspect = 14;
  static constexpr int kPropEnableBump = 15;

  // The value written as "Version"; files below kHeadingVersion stored the
  // heading with the opposite sign.
  static constexpr int kVersion = 101;
  static constexpr int kHeadingVersion = 100;

  static constexpr float kMinSize = 0.25f;
  static constexpr float kMaxSize = 6000.0f;
  static constexpr float kSliderMax = 600.0f;
  static constexpr float kMinNaturalSize = 0.01f;
  static constexpr uint32_t kUpdatePriority = 0x14000000;

  // The model picker's folders and the model of the class's default list.
  static constexpr const char* kModelFolders = "data\\accessory\\,data\\road\\accessory\\";
  static constexpr const char* kDefaultModel = "data\\accessory\\bridge13.qvm";

  // No model; placement zero, natural size (1, 1, 1); Aspect and EnableBump
  // on; may receive and cast shadows.
  Accessory(int id, uint32_t serial);
  // Empties the water, then gives the model back to the maker it came from
  // while that maker is still registered.
  ~Accessory() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // The water surfaces; then, while a surface under it changed (0x8000),
  // Rebuild.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void CollectAllResources(LWScene& record) override;
  // The distance level of detail, then the water surfaces.
  void DrawModel(RenderContext& context) override;
  Model* GetModel() const override { return model_; }
  // Nothing with water surfaces; a one-sided picture as a billboard;
  // otherwise the model.
  void AddToRenderBatch(RenderBatch& batch) override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  // The model's bounds (box corners); the base point alone without one.
  BoundingBox GetBounds() const override;
  void CreateEffects() override { CreatePartEffects(); }
  void OnLivewalkEnd() override { ResetPlacementParts(); }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // A model file (not a picture card) can become a custom model.
  int CountConvertible() const override { return path_.isEmpty() ? 1 : 0; }
  void CollectResources(std::vector<Resource*>& list) override;
  Effect* GetEffect(int index) const override;
  // When the model is the source of this accessory's instance: the new
  // file at its natural size.
  void ReplaceModel(Model* model, const QString& newPath) override;
  // SetModel again when the stored path names this accessory's file.
  void ReloadModel(const QString& path) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // The base decrement, then Rebuild in every case.
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = GetModelName(); }
  TranslateObj* CreateTranslator() override;
  // Restores the placement recorded in a TranslateAccessory.
  void ApplyTranslatorMatrix(TransformObj& record) override;
  // (Pos.x, Pos.y + Elevation, Pos.z).
  void GetCenter(Point3& out) const override;
  // (Pos.x, Elevation, Pos.z).
  void GetAnchor(Point3& out) const override;
  // Size / natural size.
  void GetScale(Point3& out) const override;
  // The heading in radians.
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& factor) override;
  // The root matrix of the model (as last placed).
  Matrix4 GetMatrix() const override { return root_; }
  // Accessories take transforms only through Move, Rotate, Scale and
  // BakeTransform.
  void SetMatrix(const Matrix4&) override {}
  bool CanLift() const override { return true; }
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;
  void AddToMaterialsList() override;

  // ---- The operations accessories add, in slot order.

  // Places the model after any change of placement.
  virtual void Rebuild();
  // Takes a model file (any path form).
  virtual void SetModel(const QString& path);
  // Builds a picture card from the picture file.
  virtual void BuildMesh(const QString& picture, float tilt, bool flipH, bool flipV,
                         bool oneSided);
  virtual bool IsOneSidedPicture() const { return false; }
  // A picture (data path) that may stand in for the model far away in the
  // walkthrough's render batch; none by default.
  virtual QString FarCard() const { return QString(); }
  // The model cache's load option for a file loaded the first time.
  virtual bool CollapseModelOnLoad() const { return true; }
  // The pick flags of every surface-height query the accessory makes.
  virtual uint32_t GetSurfacePickFlags() const { return 0; }
  virtual void ApplyRootMatrix(const Matrix4& matrix);
  // Tilts the accessory to the slope of the surface under it.
  virtual void AlignToGround();
  // Appends scale, mirror and the rotations about the centre offset.
  virtual void BuildLocalMatrix(Matrix4& matrix) const;

  // ---- Non-virtual operations.

  // Sets the placement, then SetModel with the path (through the table,
  // so that a subclass's own SetModel applies).
  void Setup(const QString& path, const Point3& position, const Point3& size,
             const Point3& angles, float elevation, bool alignToTerrain, bool scaleEvenly);
  // Path when not empty, else the model's file name; without a model the
  // file last asked for (so that a design whose model cannot be had keeps
  // it when saved), else empty.
  QString GetModelName() const;
  // The height of the placement surfaces under the point (a vertical pick
  // through the whole scene, leaving this accessory out); the object hit
  // goes to hitObject when given.
  float GroundHeightAt(const Point3& point, Object** hitObject = nullptr) const;
  void CreatePartEffects();
  void ResetPlacementParts();
  void PlaceRippleAt(const Point3& point, float strength, float rate, Object* tool);
  void DisturbWaterAt(const Point3& point, float amount);
  // Scales Size evenly to the natural proportions, capping every side at
  // the maximum size.
  void KeepProportions();
  void DrawByDistance(RenderContext& context);

  // The factor the distance level of detail draws a model with: 1 near,
  // 0 (not drawn) at 50 times the model's largest side (at least 36) and
  // beyond, shrinking over the last fifth.
  static float DistanceDetailFactor(float largestSide, float distanceSquared);

  // ---- Fields.

  const QString& GetPath() const { return path_; }
  const Point3& GetPos() const { return pos_; }
  float GetElevation() const { return elevation_; }
  float GetRestingElevation() const { return restingElevation_; }
  // Degrees: x tilt forward, y heading, z tilt sideways.
  const Point3& GetAngles() const { return angles_; }
  const Point3& GetSize() const { return size_; }
  const Point3& GetNaturalSize() const { return naturalSize_; }
  const Point3& GetCentreOffset() const { return centreOffset_; }
  bool GetAlignToTerrain() const { return alignToTerrain_; }
  bool GetAspect() const { return aspect_; }
  bool IsMirrored() const { return mirror_; }
  bool GetEnableBump() const { return enableBump_; }
  // The material overrides, null until a model maker made them.
  const AccessoryMaterials* GetMaterials() const { return materials_.get(); }
  AccessoryWater* GetWater() const { return water_.get(); }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The accessory's own properties.
  static const PropTable<Accessory>& Props();
  // The row of a side of the size.
  template <int32_t kId, float Point3::*kSide, int kLabelId>
  static PropRow<Accessory> SizeRow();

 protected:
  // Subclasses and loading set fields directly, then Rebuild.
  void SetPos(const Point3& pos) { pos_ = pos; }
  void SetElevationValue(float value) { elevation_ = value; }
  void SetAngles(const Point3& angles) { angles_ = angles; }
  void SetSize(const Point3& size) { size_ = size; }
  void SetMirror(bool on) { mirror_ = on; }
  void SetNaturalSize(const Point3& size);
  void SetCentreOffset(const Point3& offset) { centreOffset_ = offset; }
  // Replaces the model (null: none); the old one is released.
  void ReplaceModelInstance(Model* model);
  AccessoryMaterials* EditMaterials();
  // The model is there and its maker is still the registered one.
  bool HasLiveModel() const;
  // AccessoryModelMaker::SetMeshLighting of the live model.
  void SetMeshLighting(int mode);
  // The accessory's line of the materials list, named by its model's file
  // (no name without a model); nothing outside a scene. By string ids, or by
  // the texts given with a quantity and its kind (a ValueKind).
  void AddModelLine(int categoryId, int itemId);
  void AddModelLine(const QString& category, const QString& item, float quantity = 1.0f,
                    int valueKind = 0);
  // AccessoryEffectsMaker::BindCardTexture of the live model.
  bool BindCardTexture(const QString& key);
  void ClearWater() { water_.reset(); }

 private:
  QString path_;
  // The stored form of the model file last asked for.
  QString modelFile_;
  float elevation_ = 0.0f;
  float restingElevation_ = 0.0f;
  Point3 pos_;
  Point3 angles_;
  Point3 size_;
  Point3 naturalSize_{1.0f, 1.0f, 1.0f};
  Point3 centreOffset_;
  bool alignToTerrain_ = false;
  bool aspect_ = true;
  bool mirror_ = false;
  bool enableBump_ = true;
  Model* model_ = nullptr;
  AccessoryModelMaker* modelMaker_ = nullptr;
  std::unique_ptr<AccessoryMaterials> materials_;
  std::unique_ptr<AccessoryWater> water_;
  Matrix4 root_;
};

// An accessory's model as placement snapping reads it (the scene
// environment's GetAccessoryModel): the model's file name, its bounds and
// its root matrix. False for an object that is no accessory or has no
// model, and for the accessory whose move is asking (it never snaps onto
// itself).
bool GetAccessorySnapModel(Object& object, QString& fileName, BoundingBox& bounds,
                           Matrix4& transform);

using CreatorAccessory = ListedClassCreator<Accessory>;

ControlCreator* GetCreatorAccessory();
