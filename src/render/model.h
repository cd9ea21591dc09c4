#pragma once
// The shared model resource that model-based scene objects draw: one tree of
// parts read from a model file (modelfile.h) or built in code.
//
// A base model is registered under its file path; an object that needs its
// own copy gets an instance ("path|instance") that shares the base model's
// mesh buffers and may change parts, matrices and materials without touching
// the base. Every operation that needs the tree loads the model first when
// it is not loaded and stamps it with the frame time (Resource::Use); the
// writers, the flag setters and Unload neither load nor stamp.
//
// The model caches its bounding box (recomputed after a change to the tree,
// or when the other exactness is asked for) and its screen rectangle in the
// main view (recomputed after a change or a camera change).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/part.h"

class DataStream;
class IdBuffer;
class LMapMgr;
class Mesh;
class Object;
class PersistStream;
struct MaterialsListEntry;
class RenderContext;
struct PickContext;
struct ProjectionContext;

// What the model needs of the main view beyond its projection (clipflags.h
// gives that): the count of its camera changes. The application frame
// registers it; without one the count is 0.
class ModelViewInfo {
 public:
  virtual ~ModelViewInfo() = default;
  virtual uint32_t CameraChangeCount() const = 0;
};
ModelViewInfo* GetModelViewInfo();
ModelViewInfo* SetModelViewInfo(ModelViewInfo* info);

class Model : public Resource {
 public:
  enum Flags : uint32_t {
    kOwnFile = 0x01,
    kBoundsDirty = 0x02,
    kSecondPass = 0x04,
    kPickByRect = 0x10,
    kCollapseRequest = 0x40,
    kChanged = 0x80,
    kExactBounds = 0x100,
  };
  // Bounds dirty and screen rectangle stale: what a change to the tree sets.
  static constexpr uint32_t kTreeChanged = kBoundsDirty | kChanged;

  // Model flags of the file header: keep the parts as they are (no collapse).
  static constexpr uint32_t kFileKeepParts = 2;

  // The model shown for a missing or unreadable file.
  static const QString& DefaultModelPath();

  explicit Model(const QString& name);
  ~Model() override;

  // ---- Resource.

  // Reads the file the name stands for, or the default model (modelfile.cpp).
  void Load() override;
  // Nothing when not loaded; otherwise a new empty root, the source model
  // released, the stamp cleared. True when the model had a source on entry.
  bool Unload() override;

  // ---- Life cycle.

  // Unloads when loaded, then marks the model loaded with its empty root.
  void MakeEmpty();
  // Sets or clears the collapse request; only while not loaded.
  void SetLoadOption(bool collapse);
  // Makes this model a shared copy of the source (loaded first).
  void CloneFrom(Model& source);
  // Every mesh gets buffers of its own; the source model is released.
  void Unshare();
  // Makes this model, loaded, what reading the file of the other one made
  // of it: the same tree (names, matrices, flags, bone bindings, meshes) in
  // copies of its own, the meshes owning copies of the buffers, the parts
  // resolved as instances sharing the copied buffers again, and the load's
  // flags. The other model is neither changed nor referenced afterwards.
  void CopyLoadedFrom(const Model& loaded);
  // The source model's name when there is one, else this model's, cut at
  // its first '*' and first '|'.
  QString GetFileName() const;
  Model* SourceModel() const { return source_.Get(); }

  // ---- The model file (modelfile.cpp).

  // Reads a header and a root part group from the stream's position.
  bool ReadFile(DataStream& stream, PersistStream* persist);
  // Writes the file (version 104, the model flags given); false when the
  // file cannot be made or a write is short.
  bool Save(const QString& path, PersistStream* persist, uint32_t modelFlags);
  bool WriteTo(DataStream& stream, PersistStream* persist, uint32_t modelFlags);

  // ---- Tree access.

  // Deletes the old root (when any), takes the new one, marks the tree
  // changed.
  Part* SetRootPart(Part* part);
  // Hands the root to the caller; the model has none until SetRootPart.
  Part* DetachRootPart();
  // The root (loads and stamps; null only between DetachRootPart and
  // SetRootPart).
  Part* RootPart();
  void SetRootMatrix(const Matrix4& matrix);
  Part* FindPart(const QString& name);
  void FindPartsByPrefix(const QString& prefix, std::vector<Part::FoundPart>& out);
  Part* FindParent(const Part* part);
  bool GetPartWorldMatrix(const Part* part, Matrix4& out);
  // False for the root itself.
  bool RemovePart(Part* part);
  // The root, then its descendants (Part::CollectDescendants).
  void CollectParts(std::vector<Part*>& out);
  void CollectMeshes(std::vector<Mesh*>& out);
  int TriangleCount();
  int VertexCount();
  void SetLightmapped(bool on);
  void SetTransparencyMode(int mode);
  // rootOnly: the root's matrix goes into its children's matrices and its
  // own meshes. Otherwise every part pushes its world matrix down.
  void BakeTransforms(bool rootOnly);
  bool LightmapsReady();
  void AddToLightmap(LMapMgr& manager);
  void ClearLightmaps();
  // The visible parts' surfaces counted in the materials list.
  void AddToMaterialsList(std::vector<MaterialsListEntry>& entries);

  // ---- Flags.

  uint32_t Flags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint32_t flag, bool on);
  void SetSecondPass(bool on) { SetFlag(kSecondPass, on); }
  void SetPickByRect(bool on) { SetFlag(kPickByRect, on); }
  bool IsPickByRect() const { return HasFlag(kPickByRect); }
  // The pick kind of a screen-point pick (PickContext::viewKind).
  static constexpr int kScreenPointPick = 1;

  // Called by the parts when the tree changes.
  void MarkChanged() { flags_ |= kTreeChanged; }

  // ---- Bounds, screen rectangle, drawing and picking.

  BoundingBox GetBounds(bool exact);
  // The screen rectangle of the model in the view (null: the main view,
  // whose result is cached). False when the model is not in view.
  bool GetScreenRect(ScreenRect* out, const ProjectionContext* view);
  void Draw(RenderContext& context);
  void DrawScaledXZ(RenderContext& context, float factor);
  void DrawShadow(RenderContext& context);
  void DrawIds(IdBuffer& buffer);
  // The view is the camera the model is drawn through (null: the main
  // view). In the photo edition a rectangle pick (kind 1) of a model picked
  // by its rectangle hits at the pick's own point, and a glow's occlusion
  // pick (kind 5) finds the model only where its own camera shows it on
  // the main view's screen: never without a camera of its own.
  void Pick(PickContext& context, const ProjectionContext* view, Object* object);

  // The still-frame pass the current device reports (0: none, draw all).
  // The software device sets it while it captures a still frame.
  static int StillFramePass();
  static void SetStillFramePass(int pass);

 private:
  friend class Part;
  // Loads when needed and stamps; false without a root part.
  bool UseTree();
  void ReplaceRoot();
  // The photo edition's picks of kinds 1 and 5 (see Pick); false for the
  // picks it leaves to the shared ones.
  bool PickWhereSeen(PickContext& context, const ProjectionContext* view, Object* object);
  // Draws the tree unless the box is out of view or the still-frame pass
  // excludes the model.
  void DrawCulled(RenderContext& context, const BoundingBox& box);
  // The steps after the tree of a file was read: bones bound, instances
  // resolved, the large-model rule. False when the instances would grow the
  // tree past the limits.
  bool FinishRead(Part::RebindList& rebind);

  uint32_t flags_ = kBoundsDirty;
  ResRef<Model> source_;
  std::unique_ptr<Part> root_;
  BoundingBox bounds_;
  ScreenRect screenRect_;
  uint32_t cameraChangeCount_ = 0;
};
