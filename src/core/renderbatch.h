#pragma once
// RenderBatch: the scene's one render batch, an internal object that makes
// the walkthrough fast.
//
// When the walkthrough is ready (its lighting computed), the batch asks
// every shown object of the scene to hand over its static geometry
// (Object::AddToRenderBatch). Objects answer with AddModel (every mesh of
// their model's visible parts), AddMesh (one mesh under a world matrix) or
// AddBillboard (a flat picture model that is to face the viewer). The
// geometry is filed into spatial groups, meshes that draw alike are merged,
// and from then on the batch draws the groups itself with frustum culling,
// while the objects that handed geometry over carry kObjectNoWalkthroughDraw
// and are no longer drawn one by one. When the walkthrough ends everything
// is thrown away and every object draws itself again.
//
// The groups, their meshes and their drawing belong to the rendering layer:
// it registers a RenderBatchMaker at start-up, which makes the groups of a
// build. Without a maker, or when the maker declines (the software
// renderer), the batch stays empty and every object draws itself.
//
// The batch is unique (one per scene, made by Scene::Init), is not a user
// object (it is never saved), has no properties and cannot be selected.

#include <QString>
#include <memory>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"

class Mesh;
class Model;

// The geometry of a built batch, made and drawn by the rendering layer.
// The Add operations return true when they filed anything.
class RenderBatchGroups {
 public:
  virtual ~RenderBatchGroups();

  // Every mesh of the model's visible parts with the part's world matrix;
  // nothing when the model's light maps are not ready.
  virtual bool AddModel(Model& model) = 0;
  // One mesh under the world matrix, filed into the nearest group.
  virtual bool AddMesh(Mesh& mesh, const Matrix4& world) = 0;
  // The model's first single-quad part as a camera-facing billboard.
  virtual bool AddBillboard(Model& model) = 0;
  // A model that far away may stand in for itself with a picture card of
  // it (a data path): as AddModel where the groups know no cards.
  virtual bool AddModelWithCard(Model& model, const QString& card) {
    (void)card;
    return AddModel(model);
  }
  // Called once after every object was asked: the collected billboards
  // become meshes, entries are sorted and those that draw alike merged.
  virtual void Finish() = 0;
  // Draws the groups that may be visible in the context's view.
  virtual void Draw(RenderContext& context) = 0;
  // Whether nothing at all was filed.
  virtual bool IsEmpty() const = 0;
};

// Registered by the rendering layer.
class RenderBatchMaker {
 public:
  virtual ~RenderBatchMaker();
  // The empty groups of a new build, or null when the batch is to stay
  // empty (no device, or the software renderer).
  virtual std::unique_ptr<RenderBatchGroups> MakeGroups() = 0;
};

class RenderBatch final : public Object {
 public:
  static constexpr int kClassId = kClassRenderBatch;
  static constexpr uint32_t kUpdatePriority = 0x1A000000;
  static constexpr uint32_t kRenderPriority = 0x11000000;
  // The object flags the batch clears at construction: shadows both ways,
  // user object, material list and 0x40000.
  static constexpr uint32_t kClearedFlags = kObjectCanReceiveShadows | kObjectCanCastShadows |
                                            kObjectUser | kObjectCanListMaterials |
                                            kObjectTypeCapability;
  // The advanced flag the batch clears.
  static constexpr uint32_t kClearedAdvFlags = 0x20;

  // Empty; its bounds are the lot of the scene's terrain at height 0
  // (nothing without a terrain).
  RenderBatch(int id, uint32_t serial);
  ~RenderBatch() override;

  int GetClassId() const override { return kClassId; }
  // The groups, only while the walkthrough runs.
  void Draw(RenderContext* context) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Builds the batch.
  void OnLivewalkReady() override;
  // Throws the groups away; every object of the scene draws itself again.
  void OnLivewalkEnd() override;
  void Select(bool) override {}
  bool IsSelected() const override { return false; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}

  // What objects call from Object::AddToRenderBatch while the batch is
  // built. Outside a build they do nothing.
  void AddModel(Model& model);
  void AddMesh(Mesh& mesh, const Matrix4& world);
  void AddBillboard(Model& model);
  void AddModelWithCard(Model& model, const QString& card);

  // Whether a build holds groups (the software renderer leaves none).
  bool IsBuilt() const { return groups_ != nullptr; }
  // The groups of the current build, or null.
  RenderBatchGroups* Groups() const { return groups_.get(); }

 private:
  // Drops the groups and takes kObjectNoWalkthroughDraw off every object of
  // the scene.
  void Release();

  BoundingBox bounds_;
  bool added_ = false;
  std::unique_ptr<RenderBatchGroups> groups_;
};

using CreatorRenderBatch = ClassCreator<RenderBatch>;
ControlCreator* GetCreatorRenderBatch();
