#pragma once
// Pool seats and pool stairs: a bench built into a pool's wall and a
// flight of steps leading down into a pool, each drawn as an outline inside
// the pool. The two are twins: the same values, keys and rebuild, the
// stairs adding the step rise, run and count and their own nosing and tile
// materials.
//
// The model is built by the rendering layer (through PoolSeatBodyMaker,
// poolseatbody.h): the builder finds the pool whose outline holds the
// object's outline, hangs the seat or steps from the pool's top, clips them
// against the pool's shell and hands back the reference height (the pool's
// top, or a ground-based height outside every pool), the plan lines and
// the solid with which the pool's shell build cuts its walls and floor.
//
// Scene units (inches), y up.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class Model;
class PoolSeatBodyMaker;
class PoolSeatSolid;
template <class T>
class PropTable;

// What PoolSeat and PoolStairs share. Not a class of its own in the class
// table: each derived class answers its own class id.
class PoolSeatBase : public Object {
 public:
  static constexpr uint32_t kUpdatePriority = 0x15000000;
  static constexpr uint32_t kRenderPriority = 0x0F000000;
  // Added to the base object's flags; 0x1000 puts seats and stairs into the
  // pick class that the pick flag 0x40000 admits.
  static constexpr uint32_t kOwnFlags = 0x1006;
  // Set by the spatial index whenever it re-files the object; the next
  // frame's update rebuilds on it.
  static constexpr uint32_t kRefiledFlag = 0x8000;
  // The plan lines' colour without a custom pool plan line style.
  static constexpr uint32_t kPlanLineColor = 0xFF404040;

  // Part-material ids of the built model.
  static constexpr int kNosingPart = 2;
  static constexpr int kTilePart = 3;
  static constexpr int kFinishPart = 4;

  // Record ids both classes share.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropFinishGroup = 3;
  static constexpr int kPropUsePoolMaterial = 4;
  static constexpr int kPropFinishMaterial = 5;  // 5 to 11
  static constexpr int kPropOptionsGroup = 12;

  static constexpr int32_t kVersion = 100;
  // The most steps a flight is built with, whatever count it holds.
  static constexpr int32_t kMaxBuiltSteps = 100;
  static constexpr const char* kFinishTexture =
      "data\\pool\\finish\\Pebble Sheen(R)-Arctic White.bmp";
  static constexpr const char* kFinishFolders =
      "#material,data\\pool\\finish\\,data\\pool\\tile\\,data\\retwall\\,data\\region\\,"
      "data\\washes\\,data\\hatch\\";
  static constexpr const char* kBandFolders = "#material,data\\pool\\tile\\";
  static constexpr uint32_t kHideFlags = 7;

  PoolSeatBase(int id, uint32_t serial, bool stairs);
  ~PoolSeatBase() override;
  PoolSeatBase(const PoolSeatBase&) = delete;
  PoolSeatBase& operator=(const PoolSeatBase&) = delete;

  bool IsStairs() const { return stairs_; }

  // ---- The pool it belongs to (the one its last build found; none
  // outside every pool).
  ControlRef PoolRef() const { return pool_; }
  // The pool when the reference resolves to a live pool in the scene.
  Object* GetLivePool() const;

  // ---- Fixed answers.
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  Shape* GetShape() const override { return outline_.get(); }
  Matrix4 GetMatrix() const override;
  // Copies the matrix into the outline's transform, then rebuilds.
  void SetMatrix(const Matrix4& matrix) override;
  BoundingBox GetBounds() const override { return bounds_; }
  bool GetScreenRect(ScreenRect& out, int flag) override;
  Model* GetModel() const override { return model_; }
  void GetAssetName(QString& out) const override { out.clear(); }
  void AddToRenderBatch(RenderBatch& batch) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  int CountConvertible() const override { return 1; }
  bool CanTransformSubObjects() const override { return true; }
  bool CanLift() const override { return false; }
  int EndUpdate() override;
  // Rebuilds when the object was re-filed since the last frame (outside
  // the walkthrough).
  void Update() override;

  // ---- Drawing, picking, materials.
  // The model; in the plan views (the top views too for stairs) the plan
  // lines are queued for the deferred pass.
  void DrawModel(RenderContext& context) override;
  // The plan lines, when the pool they stand in is alive (the deferred
  // entry's drawing).
  void DrawPlanLines(RenderContext& context);
  // The deferred entry's outline pass: the plan lines.
  void DrawFootprint(RenderContext& context) override;
  void HitTest(PickContext& context) override;
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToMaterialsList() override;
  // After the list (its late pass, which follows the pools' own): rebuilt
  // against the pool as the design shows it.
  void AddToMaterialsListLate(bool keep) override { AfterMaterialsList(); }
  void AfterMaterialsList();

  // ---- Properties and keys.
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // ---- Set-up.
  // The outline from the points (closed, identity transform), the values
  // and the finish texture from the class's default list; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- Rebuild.
  void Rebuild();

  // ---- Values.
  float GetDepth() const { return depth_; }
  void SetDepth(float value) { depth_ = value; }
  float GetRise() const { return rise_; }
  void SetRise(float value) { rise_ = value; }
  float GetRun() const { return run_; }
  void SetRun(float value) { run_ = value; }
  int32_t GetNumSteps() const { return numSteps_; }
  void SetNumSteps(int32_t value) { numSteps_ = value; }
  bool GetUsePoolMaterial() const { return usePoolMaterial_; }
  void SetUsePoolMaterial(bool on) { usePoolMaterial_ = on; }
  float GetNosingSize() const { return nosingSize_; }
  bool GetAddNosing() const { return addNosing_; }
  bool GetAddTile() const { return addTile_; }
  float GetTileSize() const { return tileSize_; }
  // The height the builder returned: the pool's top, or the ground-based
  // height outside every pool.
  float GetReferenceHeight() const { return referenceHeight_; }
  // Reference height less the depth as of the last rebuild (the seat's
  // top, the stairs' first top).
  float GetDrawnHeight() const { return drawnHeight_; }
  const std::vector<std::vector<Point3>>& GetPlanLines() const { return planLines_; }
  ObjectMaterial& GetFinishMaterial() { return finishMaterial_; }
  const ObjectMaterial& GetFinishMaterial() const { return finishMaterial_; }
  ObjectMaterial& GetNosingMaterial() { return nosingMaterial_; }
  const ObjectMaterial& GetNosingMaterial() const { return nosingMaterial_; }
  ObjectMaterial& GetTileMaterial() { return tileMaterial_; }
  const ObjectMaterial& GetTileMaterial() const { return tileMaterial_; }
  // The solid of the last build (render-side), or null.
  PoolSeatSolid* GetSolid() const { return solid_; }
  // The maker the model and solid came from, or null.
  PoolSeatBodyMaker* BodyMaker() const { return bodyMaker_; }
  // The name the model is registered under ("PoolSeat<n>", "PoolStairs<n>").
  QString GetModelName() const;
  // How many rebuilds ran the builder (for tests of the rebuild triggers).
  uint32_t GetBuildCount() const { return buildCount_; }

 protected:
  // The class's record ids (they differ between seat and stairs).
  struct PropIds {
    int depth;
    int rise;
    int run;
    int numSteps;
    int editPoints;
    int shapeOptions;
    int curveType;
    int addNosing;
    int nosingSize;
    int addTile;
    int tileSize;
  };
  virtual const PropIds& Ids() const = 0;
  // "Pool Seat" / "Pool Stairs".
  virtual QString DisplayName() const = 0;
  virtual PropRecordList& DefaultList() const = 0;
  // The values of the stairs, or of the seat.
  static const PropTable<PoolSeatBase>& PropsOf(bool stairs);

 private:
  void EvaluateOutline(float height);
  void TakeValuesFrom(const PropRecordList& defaults);
  bool SyncBodyMaker();
  void ReleaseBody();
  // Whether the pool reference names a live pool and the view shows its
  // plan look (plan view, custom view on, plan texture not the main one).
  bool HasPoolPlanLook(Object* pool, int viewKind) const;

  std::unique_ptr<Shape> outline_;
  Model* model_ = nullptr;
  float rise_ = 0.0f;
  float run_ = 0.0f;
  int32_t numSteps_ = 0;
  float depth_ = 0.0f;
  float referenceHeight_ = 0.0f;
  ControlRef pool_;
  std::vector<std::vector<Point3>> planLines_;
  float drawnHeight_ = 0.0f;
  BoundingBox bounds_;
  PoolSeatSolid* solid_ = nullptr;
  ObjectMaterial finishMaterial_;
  ObjectMaterial nosingMaterial_;
  ObjectMaterial tileMaterial_;
  float nosingSize_ = 6.0f;
  bool addNosing_ = false;
  bool addTile_ = false;
  float tileSize_ = 6.0f;
  bool usePoolMaterial_ = true;
  bool stairs_ = false;
  uint32_t modelNumber_ = 0;
  uint32_t buildCount_ = 0;
  PoolSeatBodyMaker* bodyMaker_ = nullptr;
};

class PoolSeat final : public PoolSeatBase {
 public:
  static constexpr int kClassId = kClassPoolSeat;
  static constexpr int kPropDepth = 13;
  static constexpr int kPropEditPoints = 14;
  static constexpr int kPropShapeOptions = 15;
  static constexpr int kPropCurveType = 16;
  static constexpr int kPropAddNosing = 18;
  static constexpr int kPropNosingSize = 26;
  static constexpr int kPropAddTile = 28;
  static constexpr int kPropTileSize = 36;

  PoolSeat(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  // The add tool's options (built once).
  static PropRecordList& ClassPropList();

 protected:
  const PropIds& Ids() const override;
  QString DisplayName() const override;
  PropRecordList& DefaultList() const override { return ClassPropList(); }
};

class PoolStairs final : public PoolSeatBase {
 public:
  static constexpr int kClassId = kClassPoolStairs;
  static constexpr int kPropRise = 13;
  static constexpr int kPropRun = 14;
  static constexpr int kPropNumSteps = 15;
  static constexpr int kPropDepth = 16;
  static constexpr int kPropEditPoints = 17;
  static constexpr int kPropShapeOptions = 18;
  static constexpr int kPropCurveType = 19;
  static constexpr int kPropAddNosing = 21;
  static constexpr int kPropNosingMaterial = 22;  // 22 to 28
  static constexpr int kPropNosingSize = 29;
  static constexpr int kPropAddTile = 31;
  static constexpr int kPropTileMaterial = 32;  // 32 to 38
  static constexpr int kPropTileSize = 39;
  static constexpr const char* kNosingTexture = "data\\pool\\tile\\Tile549.jpg";
  static constexpr const char* kTileTexture = "data\\pool\\tile\\Tile692.jpg";

  PoolStairs(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  static PropRecordList& ClassPropList();

 protected:
  const PropIds& Ids() const override;
  QString DisplayName() const override;
  PropRecordList& DefaultList() const override { return ClassPropList(); }
};

using CreatorPoolSeat = ListedClassCreator<PoolSeat>;

using CreatorPoolStairs = ListedClassCreator<PoolStairs>;

ControlCreator* GetCreatorPoolSeat();
ControlCreator* GetCreatorPoolStairs();
