#pragma once
// A node of a model's tree: a name, a matrix relative to the parent, meshes
// and child parts, flags, and (for a skinned part) bindings to other parts
// of the same tree used as bones.
//
// Matrices are row-vector transforms: a part's world matrix is its local
// matrix times its parent's world matrix. The recursive walks carry the
// composed world matrix down; nothing stores world matrices. A walk whose
// parent matrix is omitted (null) takes the part's own matrix as its world
// matrix, which is how a model starts its root.
//
// Names carry meaning (compared without regard to case): "fx_..." parts are
// effect placeholders and invisible; parts whose names begin "fx_",
// "nocol_", "glass", "trim", "preview", "nozzle", "placement", "gate_l" or
// "gate_r", parts with bone bindings and bones stay separate parts through
// the collapse; "wind0", "wind1", "wind2" at the start of a name or after
// '_' mark a wind-animated plant whose meshes (except those of the part
// named "trunk") take the plant kind.
//
// Bindings point at their bones, but a bone may be taken out of the tree or
// deleted later (bones are hidden, and hidden parts get deleted): a bone is
// only followed while it is still in the part's model (LiveBone).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"

class DataStream;
class IdBuffer;
class LMapMgr;
class Mesh;
class MeshBuilder;
class Model;
class Object;
class PersistStream;
class RenderContext;
class RenderMaterial;
struct MaterialsListEntry;
struct PickContext;
struct ProjectionContext;

class Part {
 public:
  enum Flags : uint32_t {
    kVisible = 0x001,
    kUnpickable = 0x002,
    kCastsShadows = 0x004,
    kLightmapped = 0x008,
    kBone = 0x010,
    kInMaterialsList = 0x020,
    kGlowTransparent = 0x040,
    kUnpickableInPlan = 0x080,
    kOwnId = 0x400,
    kInstance = 0x800,
  };
  // A new part: visible, casts shadows, light-mapped, in the materials list.
  static constexpr uint32_t kNewPartFlags = 0x2D;

  // The pick kinds the walks look at (PickContext::viewKind).
  static constexpr int kPickShadowCasters = 3;
  static constexpr int kPickGlowOcclusion = 5;

  // The render kind of wind-animated plant meshes.
  static constexpr int kPlantKind = 36;
  // The collapse merges meshes while both counts stay below this.
  static constexpr int kCollapseLimit = 32000;

  // One bone binding: the bone (a part of the same tree, not owned; null
  // when not bound), the matrix from the skinned part's space into the
  // bone's, the bone-palette slot (from 1) and the rank of the bone in the
  // tree (-1 until ranked). `boneName` is the name the binding was made
  // with; it is written for a binding whose bone was never found or is no
  // longer in the tree. The bone pointer is only followed after checking
  // that the part is still in the model (LiveBone).
  struct BoneBinding {
    Part* bone = nullptr;
    Matrix4 matrix;
    int32_t paletteIndex = 0;
    int32_t treeRank = -1;
    QString boneName;
  };

  // A part whose bindings are to be bound by name, with the names in
  // binding order.
  struct RebindEntry {
    Part* part = nullptr;
    QStringList names;
  };
  using RebindList = std::vector<RebindEntry>;

  // A part found by prefix with its parent's world matrix.
  struct FoundPart {
    Part* part = nullptr;
    Matrix4 parentWorld;
  };

  // Identity matrix, no meshes or children, flags kNewPartFlags; a name
  // beginning "fx_" makes it invisible.
  Part(const QString& name, Model* owner);
  virtual ~Part();
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  // ---- Identity and flags.

  const QString& Name() const { return name_; }
  // A name beginning "fx_" clears visible; other names change no flag.
  void SetName(const QString& name);
  Model* GetModel() const { return model_; }
  void SetModel(Model* model) { model_ = model; }

  const Matrix4& GetMatrix() const { return matrix_; }
  void SetMatrix(const Matrix4& matrix);

  uint32_t Flags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  // Sets or clears flags without further effect.
  void SetFlag(uint32_t flag, bool on);
  void SetFlags(uint32_t flags) { flags_ = flags; }
  bool IsVisible() const { return HasFlag(kVisible); }
  // Marks the model changed only when the flag changes.
  void SetVisible(bool on);
  void SetCastsShadows(bool on, bool subtree);
  void SetLightmapped(bool on, bool subtree);
  bool IsInstance() const { return HasFlag(kInstance); }
  // The transparency mode of every mesh of the subtree.
  void SetTransparencyMode(int mode);

  // ---- Children and meshes.

  const std::vector<Part*>& Children() const { return children_; }
  const std::vector<Mesh*>& Meshes() const { return meshes_; }
  // The child takes this part's model and is appended (owned from now on).
  void AddChild(Part* child);
  // Appended when not null (owned from now on).
  void AddMesh(Mesh* mesh);
  void AddMeshes(const std::vector<Mesh*>& meshes);
  // When the builder holds any vertex, its meshes (MakeMeshes) are appended.
  void AddBuiltMesh(MeshBuilder& builder, const RenderMaterial& material, bool clear);
  void DeleteMeshes();
  void DeleteChildren();
  // Deletes every invisible child, then repeats in the remaining children;
  // the number deleted.
  int DeleteHiddenChildren();
  // Takes the part out of the children of this part or of a descendant
  // (depth first); it is not deleted. False when not found.
  bool RemoveChild(Part* part);
  // Takes the meshes out (ownership to the caller).
  std::vector<Mesh*> TakeMeshes();

  // ---- Searches.

  // Pre-order, without regard to case.
  Part* FindByName(const QString& name);
  // Pre-order: every part whose name begins with the prefix (without regard
  // to case), with its parent's world matrix (null: the identity for this
  // part's parent).
  void FindByPrefix(const QString& prefix, std::vector<FoundPart>& out,
                    const Matrix4* parentWorld);
  // The part whose children hold the part: this part's own children first,
  // then the children's subtrees in order.
  Part* FindParent(const Part* part);
  // The part's world matrix, searched pre-order from here; with no parent
  // matrix this part's own matrix is its world.
  bool GetWorldMatrix(const Part* part, Matrix4& out, const Matrix4* parentWorld) const;
  // All children as a block, then each child's descendants in order.
  void CollectDescendants(std::vector<Part*>& out);
  // This part's meshes, then (when asked) the descendants' in pre-order.
  void CollectMeshes(std::vector<Mesh*>& out, bool withDescendants);

  // Over the whole subtree, visible or not.
  int MeshCount() const;
  int VertexCount() const;
  int TriangleCount() const;
  // Whether the part is this one or one of its descendants.
  bool Contains(const Part* part) const;
  // The binding's bone while it is still a part of this part's model (a
  // bone taken out of the tree or deleted is not followed); null otherwise.
  const Part* LiveBone(const BoneBinding& binding) const;
  // Parts in the subtree (this one included) and the subtree's height (1 for
  // a part without children).
  int SubtreePartCount() const;
  int SubtreeHeight() const;

  // ---- Walks.

  void AccumulateBounds(BoundingBox& box, bool exact, const Matrix4* parentWorld) const;
  bool AddScreenRect(ScreenRect* rectangle, const ProjectionContext* view,
                     const Matrix4* parentWorld) const;
  void Draw(RenderContext& context, const Matrix4* parentWorld);
  void DrawShadow(RenderContext& context, const Matrix4* parentWorld);
  void DrawIds(IdBuffer& buffer, const Matrix4* parentWorld);
  void Pick(PickContext& context, Object* object, const Matrix4* parentWorld);
  void AddToLightmap(LMapMgr& manager, const Matrix4* parentWorld);
  // The surfaces of the visible parts counted in the materials list.
  void AddToMaterialsList(std::vector<MaterialsListEntry>& entries, const Matrix4* parentWorld);
  void ClearLightmaps();
  bool LightmapsReady() const;

  // ---- Transforms and sharing.

  // Every non-instance part pushes its world matrix into its meshes and
  // children and becomes the identity; instance subtrees are left alone.
  void BakeTransforms(const Matrix4* parentWorld);
  // Every mesh of the subtree gets buffers of its own; instance flags go.
  void Unshare();
  // This part becomes a shared copy of the source: matrix and flags (plus
  // the instance flag with markInstances), new child parts cloned the same
  // way, meshes sharing the source meshes' buffers. With a rebind list the
  // bindings are copied, unbound, and listed for binding by name.
  void CloneShared(const Part& source, RebindList* rebind, bool markInstances);

  // ---- Skinning.

  const std::vector<BoneBinding>& Bindings() const { return bindings_; }
  std::vector<BoneBinding>& EditBindings() { return bindings_; }
  bool IsSkinned() const { return !bindings_.empty(); }
  // Binding i is bound to the part of the model named names[i]; that part
  // becomes an invisible, unpickable bone. Names not found are logged.
  void BindBones(const QStringList& names);
  // Ranks the bindings by their bones' pre-order position in the model's
  // tree and sorts them by rank (unbound first).
  void SortBoneBindings();
  // Fills palette[binding.paletteIndex] for the bones of this subtree in
  // tree order, starting at binding number `counter`; stops when every
  // binding has been used.
  void ComputeBonePalette(std::vector<Matrix4>& palette,
                          const std::vector<BoneBinding>& bindings, size_t& counter,
                          const Matrix4& parentWorld) const;

  // ---- Collapse.

  // Merges the subtree into as few parts and meshes as its names, bindings
  // and materials allow; false when this part must stay separate.
  bool Collapse();
  // Whether the name keeps the part separate through the collapse.
  static bool IsKeptName(const QString& name);
  // Whether the name marks a wind-animated plant.
  static bool IsWindName(const QString& name);

  // ---- The model file (one part record group; see modelfile.h).

  // The parts read below the root are appended here; the rebind list
  // collects the bone names; `depth` is this part's depth in the tree.
  bool Read(const Matrix4& parentWorld, DataStream& stream, uint32_t version,
            RebindList& rebind, PersistStream* persist, int depth = 0);
  bool Write(const Matrix4& parentWorld, DataStream& stream, PersistStream* persist) const;

 private:
  // Sets the model's changed flags (bounds dirty, screen rectangle stale).
  void MarkModelChanged();
  void MergeMeshes();

  QString name_;
  Matrix4 matrix_;
  std::vector<Part*> children_;
  std::vector<Mesh*> meshes_;
  uint32_t flags_ = kNewPartFlags;
  Model* model_ = nullptr;
  std::vector<BoneBinding> bindings_;
};
