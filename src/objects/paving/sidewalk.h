#pragma once
// The sidewalk: a concrete walk laid along a drawn path. A band of a given
// width and thickness follows the path on one side (the other with
// SwitchSides), cut into slabs by joints, with a curb along the path side
// when it has a curb type, draped onto the terrain (which it leaves alone).
// A Curb (curb.h) is a sidewalk that builds only its curb.
//
// The band is built by the sidewalk mesh builder (sidewalkmesh.h) from the
// shared piece library; the model that holds it belongs to the rendering
// layer and is reached through SidewalkBodyMaker (sidewalkbody.h).
// Property edits only mark the sidewalk dirty: the next update rebuilds it.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/viewmaterial.h"
#include "geometry/point.h"
#include "objects/paving/curbrampmgr.h"
#include "objects/paving/pathbodyobject.h"
#include "objects/paving/sidewalkbody.h"
#include "objects/paving/sidewalkmesh.h"
#include "objects/paving/streetband.h"

class Curve;

template <class T>
class PropTable;

class Sidewalk
    : public StreetBandHost<PathBodyObject<Sidewalk, SidewalkBodyMaker>> {
 public:
  static constexpr int kClassId = kClassSidewalk;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropWalkGroup = 3;
  static constexpr int kPropWalkMaterial = 4;  // 4 to 10
  static constexpr int kPropJointLineStyle = 11;
  static constexpr int kPropCurbGroup = 12;
  static constexpr int kPropCurbMaterial = 13;  // 13 to 19
  static constexpr int kPropOptionsGroup = 20;
  static constexpr int kPropWidth = 21;
  static constexpr int kPropHeight = 22;
  static constexpr int kPropSlabLength = 23;
  static constexpr int kPropJointType = 24;
  static constexpr int kPropCurbType = 25;
  static constexpr int kPropCurbWidth = 26;
  static constexpr int kPropClosed = 27;
  static constexpr int kPropSwitchSides = 28;
  static constexpr int kPropEditPoints = 29;
  static constexpr int kPropShapeOptions = 30;
  static constexpr int kPropCurveType = 31;
  static constexpr int kPropInfoGroup = 32;
  static constexpr int kPropLength = 33;
  static constexpr PathKeys kPathKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                      kPropCurveType};

  static constexpr float kDefaultWidth = 60.0f;
  static constexpr float kDefaultHeight = 6.0f;
  static constexpr float kDefaultSlabLength = 120.0f;
  static constexpr int kDefaultJointType = 2;
  static constexpr int kDefaultCurbType = 3;
  static constexpr float kDefaultCurbWidth = 12.0f;

  static constexpr const char* kWalkTexture = "data\\road\\sidewalk\\Sidewalk1.jpg";
  static constexpr const char* kWalkFolders =
      "#material,data\\road\\sidewalk\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kCurbTexture = "data\\road\\curb\\Curb1.jpg";
  static constexpr const char* kCurbFolders =
      "#material,data\\road\\curb\\,data\\retwall\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kPiecesPath = "data\\road\\data\\Sidewalk.qvm";
  static constexpr const char* kDefaultWalkJoint =
      "data\\road\\sidewalk\\joint\\Default Sidewalk Joint.tga";
  static constexpr const char* kDefaultWalkFalseJoint =
      "data\\road\\sidewalk\\joint\\Default Sidewalk False Joint.tga";
  static constexpr const char* kDefaultCurbJoint = "data\\road\\curb\\joint\\Default Curb Joint.tga";
  // Plan custom view, plan transparency and plan line style.
  static constexpr uint32_t kMaterialOptions = 248;

  Sidewalk(int id, uint32_t serial);
  ~Sidewalk() override;

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Nothing while the walkthrough runs; rebuilds when dirty or when the
  // terrain under it changed.
  void Update() override;
  uint32_t GetUpdatePriority() const override { return 0x10000000u; }
  // A mirror: the sides switch so that the band is the mirror image.
  void BakeTransform(const Matrix4& matrix) override;
  // The update ended: dirty, so the next update builds.
  int EndUpdate() override;
  void GetAssetName(QString& out) const override {
    out = walk_.GetMainMaterial().GetTextureName();
  }

  // Meshes of part id 16 take the curb material, of part id 17 the walk
  // material.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // In plan with the walk's custom view the joint decals are hidden (the
  // joint lines are drawn instead).
  void DrawModel(RenderContext& context) override;
  void DrawFootprint(RenderContext& context) override;
  const ViewMaterial* GetViewMaterial() const override { return &walk_; }
  float GetDrapeOffset() const override { return topHeight_; }
  void HitTest(PickContext& context) override;
  void AddToMaterialsList() override;

  // One curve through the points with the add tool's options; the curb
  // type of the options is a list index for a curb (one less than the
  // type). Then the rebuild steps.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // A sidewalk along a road's edge, inside an update the road opened: the
  // curve as the road turned it, the road's materials and values as they are (the curb type is
  // the type itself), the road's base elevation.
  void InitFromRoad(const Curve& curve, bool closed, const ViewMaterial& walk,
                    const ViewMaterial& curb, float width, float height, float slabLength,
                    int jointType, const ViewMaterial::LineStyle& jointLineStyle, int curbType,
                    float curbWidth, float baseElevation);
  // The title "Add Sidewalk" and the options a new sidewalk is drawn with.
  static PropRecordList& ClassPropList();
  // The sidewalk's own properties.
  static const PropTable<Sidewalk>& Props();
  // The photo edition's outline and joint style buttons, after the
  // sidewalk material's records (nothing in Hortane Pro).
  // A road does the same for its sidewalk's block and joint style.
  static void AddPhotoLineStyleRecords(PropRecordList& list, const QString& jointStyle,
                                       int blockStart = kPropWalkMaterial,
                                       int jointId = kPropJointLineStyle);
  static constexpr int kOutlineStyleCaptionId = 7245;  // "Outline Style..."
  static constexpr int kJointStyleCaptionId = 7246;    // "Joint Style..."

  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  virtual bool IsCurb() const { return false; }

  // The path's outline refreshed and, outside an update, the band built.
  void Rebuild() override;
  // What a build of the path as it stands is asked to make.
  SidewalkBuildInput MakeBuildInput() const;
  // Looks the joint textures up again from the materials' textures.
  void LoadJointTextures();

  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetSlabLength() const { return slabLength_; }
  bool GetSwitchSides() const { return switchSides_; }
  int GetJointType() const { return jointType_; }
  int GetCurbType() const { return curbType_; }
  float GetCurbWidth() const { return curbWidth_; }
  float GetTopHeight() const { return topHeight_; }
  float GetTotalWidth() const { return totalWidth_; }
  float GetBaseElevation() const { return baseElevation_; }
  bool IsDirty() const { return dirty_; }
  // The band is built again at the next update.
  void MarkDirty() { dirty_ = true; }
  const ViewMaterial::LineStyle& GetJointLineStyle() const { return jointLineStyle_; }
  const std::vector<SidewalkJoint>& GetJoints() const { return joints_; }
  const std::vector<Point3>& GetOutline() const { return outline_; }
  const std::vector<Point3>& GetCurbLine() const { return curbLine_; }
  ViewMaterial& GetWalkMaterial() { return walk_; }
  ViewMaterial& GetCurbMaterial() { return curb_; }
  const QString& GetWalkJointTexture() const { return walkJoint_; }
  const QString& GetWalkFalseJointTexture() const { return walkFalseJoint_; }
  const QString& GetCurbJointTexture() const { return curbJoint_; }
  CurbRampMgr& GetRampManager() { return ramps_; }
  // How many times the band was built.
  int GetBuildCount() const { return buildCount_; }

 protected:
  CurbRampMgrBase& BandRamps() override { return ramps_; }
  // The sidewalk's own records (title, materials, options, information).
  void AddSidewalkProps(PropRecordList& list);

  int curbType_ = kDefaultCurbType;

 private:
  void ApplyDefaults(const PropRecordList& defaults);
  void BuildMesh();

  ViewMaterial walk_;
  ViewMaterial curb_;
  QString walkJoint_;
  QString walkFalseJoint_;
  QString curbJoint_;
  float width_ = kDefaultWidth;
  float height_ = kDefaultHeight;
  float slabLength_ = kDefaultSlabLength;
  bool switchSides_ = false;
  int jointType_ = kDefaultJointType;
  float curbWidth_ = kDefaultCurbWidth;
  ViewMaterial::LineStyle jointLineStyle_;
  std::vector<Point3> outline_;
  std::vector<Point3> curbLine_;
  float topHeight_ = 0.0f;
  float totalWidth_ = 0.0f;
  std::vector<SidewalkJoint> joints_;
  float baseElevation_ = 0.0f;
  bool dirty_ = false;
  // Listing the ramps for a build resolves their references.
  mutable CurbRampMgr ramps_;
  int buildCount_ = 0;
};

using CreatorSidewalk = ListedClassCreator<Sidewalk>;

ControlCreator* GetCreatorSidewalk();

// Fills the shared piece library through the registered body maker when
// it is still empty; false when it stays empty.
bool LoadSidewalkPieces();
// The width of the straight curb piece of the curb type (0 for none).
float GetDefaultCurbWidth(int curbType);
