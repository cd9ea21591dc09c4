#pragma once
// The tree and shrub designers: scene objects that grow a tree (or shrub)
// model from parameters. A curved, tapering trunk; branches up the trunk,
// each a scaled and turned copy of a variant of a branch model; foliage at
// the points the branch model marks. Three seeded random streams make
// every shape decision, so the same parameters give the same tree.
//
// The model belongs to the rendering layer, whose generator
// (render/treegen.h) is reached through TreeBodyMaker, registered at
// start-up; tests register a fake. Without a maker a designer keeps its
// parameters, position and keys and draws nothing.
//
// Property edits only mark the tree; the next update grows it once however
// many properties changed. Moving, turning and scaling only place it again.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/general/placing.h"
#include "objects/plants/treeparams.h"

class BlobList;
class LMapMgr;
class Model;
class PersistStream;
class PropRecordList;
class Resource;
template <class T>
class PropTable;
struct PickContext;
struct ScreenRect;

class TreeBodyMaker {
 public:
  virtual ~TreeBodyMaker();
  // A new empty model of the name, held for the caller until ReleaseModel;
  // null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Grows the tree into the model from the parameters (fresh baked copies
  // of the branch and foliage models named there); the rings laid go to
  // the two lists.
  virtual void Generate(Model& model, const TreeParams& params, std::vector<Point3>& ringCentres,
                        std::vector<float>& ringRadii) = 0;
  virtual void Place(Model& model, const Matrix4& root) = 0;
  // The model's box; false when it holds no mesh.
  virtual bool GetBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void Pick(Model& model, PickContext& context, Object& owner) = 0;
  virtual void CollectResources(Model& model, std::vector<Resource*>& list) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual int TriangleCount(Model& model) = 0;
  virtual int VertexCount(Model& model) = 0;
};

class TreeEditor : public Object {
 public:
  static constexpr int kClassId = kClassTreeEditor;

  // Property ids (the parameter records are 4 to 50, see treeeditor.cpp).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropTrunkGroup = 3;
  static constexpr int kPropTrunkTex = 4;
  static constexpr int kPropTrunkHeight = 5;
  static constexpr int kPropTrunkCurveFactor = 8;
  static constexpr int kPropTrunkNumSegs = 9;
  static constexpr int kPropTrunkSeed = 11;
  static constexpr int kPropBranchGroup = 12;
  static constexpr int kPropBranchModel = 13;
  static constexpr int kPropNumBranches = 14;
  static constexpr int kPropBranchStartHeight = 15;
  static constexpr int kPropBranchEndHeight = 16;
  static constexpr int kPropBranchSeed = 31;
  static constexpr int kPropFoliageGroup = 32;
  static constexpr int kPropFoliageModel = 33;
  static constexpr int kPropFoliageMinTop = 34;
  static constexpr int kPropFoliageSeed = 50;
  static constexpr int kPropShrubTitle = 56;

  static constexpr int kFileVersion = 100;
  // Trees come before most objects in an update.
  static constexpr uint32_t kUpdatePriority = 0x0C000000u;

  static constexpr const char* kDefaultTrunkTex = "data\\tree2\\bark\\maple.jpg";
  static constexpr const char* kDefaultBranchModel = "data\\tree2\\branch\\dogwood_branch.qvm";
  static constexpr const char* kDefaultFoliageModel = "data\\tree2\\foliage\\cork_foliage.qvm";
  static constexpr const char* kTrunkTexFolders = "data\\tree\\bark\\,data\\tree2\\bark\\";
  static constexpr const char* kBranchFolders = "data\\tree\\branch\\,data\\tree2\\branch\\";
  static constexpr const char* kFoliageFolders = "data\\tree\\foliage\\,data\\tree2\\foliage\\";

  TreeEditor(int id, uint32_t serial);
  ~TreeEditor() override;

  int GetClassId() const override { return kClassId; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // Grows the tree when a property changed since the last growth; places
  // it again when a rebuild is pending.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  Model* GetModel() const override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void GetCenter(Point3& out) const override { out = pos_; }
  float GetAngle() const override { return angle_; }
  Matrix4 GetMatrix() const override { return root_; }
  void SetMatrix(const Matrix4&) override {}
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // The position moves away from the centre; the tree keeps its size.
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& addedScale) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Stores the whole point and grows the tree there at once.
  void SetPosition(const Point3& point);
  // Grows the tree from the parameters and places it; the random
  // generator's state is left as it was.
  void Generate();
  // Places the grown model: turned by -Angle about the vertical, on the
  // surface under the plan position.
  void UpdateTransform();

  // Takes every parameter of the default list (the add tool's settings).
  void ApplyDefaults(const PropRecordList& defaults);

  const TreeParams& GetParams() const { return params_; }
  TreeParams& EditParams() { return params_; }
  const Point3& GetPos() const { return pos_; }
  bool NeedsRebuild() const { return needsRebuild_; }
  const std::vector<Point3>& GetRingCentres() const { return ringCentres_; }
  const std::vector<float>& GetRingRadii() const { return ringRadii_; }
  // How many times the tree was grown.
  int GetGenerateCount() const { return generateCount_; }
  QString GetModelName() const;

  static PropRecordList& ClassPropList();
  // The parameters: the resources (saved as paths, shown by their
  // pickers) and the numbers.
  static const PropTable<TreeParams>& Props();

 protected:
  // The picker folders, class name and title of the kind.
  virtual const char* TrunkTexFolders() const { return kTrunkTexFolders; }
  virtual const char* BranchFolders() const { return kBranchFolders; }
  virtual const char* FoliageFolders() const { return kFoliageFolders; }
  virtual const char* ModelPrefix() const { return "Tree"; }
  virtual void AddTitle(PropRecordList& list) const;

  // The records of the parameters with the given values and pickers.
  static void AddParamRecords(PropRecordList& list, const TreeParams& params,
                              const char* texFolders, const char* branchFolders,
                              const char* foliageFolders, int classId);

  TreeParams params_;

 private:
  TreeBodyMaker* CurrentMaker();

  bool needsRebuild_ = true;
  Point3 pos_;
  float angle_ = 0.0f;  // radians
  std::vector<Point3> ringCentres_;
  std::vector<float> ringRadii_;
  Matrix4 root_;
  uint32_t modelNumber_;
  int generateCount_ = 0;
  HeldModel<TreeBodyMaker> held_;
};

class ShrubEditor : public TreeEditor {
 public:
  static constexpr int kClassId = kClassShrubEditor;

  static constexpr const char* kDefaultTrunkTex = "data\\shrub2\\bark\\maple.jpg";
  static constexpr const char* kDefaultBranchModel = "data\\shrub2\\branch\\azalea_branch.qvm";
  static constexpr const char* kDefaultFoliageModel =
      "data\\shrub2\\foliage\\azalea_korean_foliage.qvm";
  static constexpr const char* kTrunkTexFolders = "data\\shrub\\bark\\,data\\shrub2\\bark\\";
  static constexpr const char* kBranchFolders = "data\\shrub\\branch\\,data\\shrub2\\branch\\";
  static constexpr const char* kFoliageFolders = "data\\shrub\\foliage\\,data\\shrub2\\foliage\\";

  ShrubEditor(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  static PropRecordList& ClassPropList();

 protected:
  const char* TrunkTexFolders() const override { return kTrunkTexFolders; }
  const char* BranchFolders() const override { return kBranchFolders; }
  const char* FoliageFolders() const override { return kFoliageFolders; }
  const char* ModelPrefix() const override { return "Shrub"; }
  void AddTitle(PropRecordList& list) const override;
};

using CreatorTreeEditor = ListedClassCreator<TreeEditor>;

using CreatorShrubEditor = ListedClassCreator<ShrubEditor>;

ControlCreator* GetCreatorTreeEditor();
ControlCreator* GetCreatorShrubEditor();
