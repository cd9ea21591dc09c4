#pragma once
// The hedge: a clipped hedge along a drawn open line. Its body is a box
// with rounded top edges that follows the ground under the line (its top
// at each point's Height above the ground, parameter 0), closed by rounded
// caps, covered in the hedge picture, overlaid at the rounded edges by a
// soft blend of the top picture, and scattered with leaf cards cut from
// the leaf picture beside the hedge picture ("leaf\<name>_leaf.tga").
//
// The geometry is made here (hedgegeometry.h); its model, plan footprint
// and leaf picture belong to the rendering layer and are reached through
// HedgeBodyMaker (hedgebody.h). Its material and its panel's head are the
// textured strips' (pathstrip.h).

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/resource.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/pathstrip.h"
#include "objects/plants/hedgebody.h"
#include "objects/plants/hedgegeometry.h"

class Hedge : public TexturedStrip<Hedge, HedgeBodyMaker> {
 public:
  static constexpr int kClassId = kClassHedge;
  static constexpr int32_t kVersion = 300;
  // Files before this version kept a width per point (parameter 0) and the
  // height in parameter 1.
  static constexpr int32_t kPerPointWidthVersion = 100;
  static constexpr int kParamHeight = 0;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropRoundness = 12;
  static constexpr int kPropLeafDensity = 13;
  static constexpr int kPropWidth = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropHeight = 18;
  static constexpr int kPropInfoGroup = 19;
  static constexpr int kPropLength = 20;
  static constexpr PathKeys kPathKeys{kNoKey, kPropEditPoints, kPropShapeOptions, kPropCurveType};

  static constexpr float kDefaultWidth = 36.0f;
  static constexpr float kDefaultRoundness = 25.0f;
  static constexpr float kDefaultLeafDensity = 50.0f;
  static constexpr float kDefaultHeight = 48.0f;
  static constexpr float kMinHeight = 12.0f;
  static constexpr float kMaxHeight = 120.0f;
  static constexpr float kMinWidth = 12.0f;
  static constexpr float kMaxWidth = 72.0f;
  // Edits of Roundness and LeafDensity closer than this change nothing.
  static constexpr float kSameValue = 0.00001f;

  static constexpr const char* kTexture = "data\\hedge\\Juniper.jpg";
  static constexpr const char* kFolders = "data\\hedge\\";
  static constexpr uint32_t kMaterialFlags = 248;

  Hedge(int id, uint32_t serial);

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // The material on the body's parts only.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  FillMesh* GetDraper() const override { return body_.GetFill(); }
  float GetDrapeOffset() const override { return drapeOffset_; }
  void HitTest(PickContext& context) override;
  int CountConvertible() const override { return 1; }
  // "Hedge" in "Landscaping - Other", as long as the line.
  void AddToMaterialsList() override;

  // The add tool's set-up: one open curve through the points with their
  // curve types, the material, leaf density, roundness, width and height
  // of the class defaults; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // The shape's first curve, opened. With defaults, or from another kind
  // of object, the width of the defaults and every point 48 inches high;
  // with defaults also their material. Then a rebuild.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The hedge's own properties.
  static const PropTable<Hedge>& Props();

  void GetProps(PropRecordList& list) override;

  // Sets the line on the ground and, outside an update, builds the body.
  void Rebuild() override;

  // The strip the body is built on, from the line as it stands (heights
  // from the ground under it), at most kHedgeMostPoints points.
  HedgeStrip MakeStrip();
  // The whole geometry of the hedge as it stands: body, blend layer and,
  // with a leaf picture, the leaves. The shared random seed is the same
  // afterwards as before.
  void MakeGeometry(const HedgeStrip& strip, HedgeGeometry& out) const;
  // The seed the leaves are scattered with: the same for the same line,
  // so a hedge keeps its leaves across rebuilds, copies and reopening.
  uint32_t LeafSeed() const;

  // Looks the leaf picture up beside the material's picture again.
  void LoadLeafTexture();
  // "<folder>leaf\<name>_leaf.tga" beside a hedge picture.
  static QString LeafPicturePath(const QString& textureName);

  float GetWidth() const { return width_; }
  float GetRoundness() const { return roundness_; }
  float GetLeafDensity() const { return leafDensity_; }
  float GetCornerRadius() const { return cornerRadius_; }
  Resource* GetLeafTexture() const { return leafTexture_.Get(); }
  // The leaf cards and the rings of the last build.
  int GetLeafCount() const { return leafCount_; }
  int GetRingCount() const { return ringCount_; }
  // How many times the body was built.
  int GetBuildCount() const { return buildCount_; }

 protected:
  // The material (another picture brings its own leaves), every point's
  // height, and the edits of Roundness and LeafDensity too close to the
  // value to change it; the line's length.
  bool SetPartProp(int propertyId, const QString& text, const BlobList* blocks) override;
  bool GetPartProp(int propertyId, QString& out, BlobList* blocks) const override;

 private:
  void ApplyDefaults(const PropRecordList& defaults);
  void BuildBody();

  float width_ = kDefaultWidth;
  ResRef<Resource> leafTexture_;
  float leafDensity_ = kDefaultLeafDensity;
  float roundness_ = kDefaultRoundness;
  float cornerRadius_ = 0.0f;
  float drapeOffset_ = 0.0f;
  int leafCount_ = 0;
  int ringCount_ = 0;
  int buildCount_ = 0;
};

using CreatorHedge = ListedClassCreator<Hedge>;

ControlCreator* GetCreatorHedge();
