#pragma once
// The edging: a low strip laid along a drawn path (open or closed). The
// path is one face of the strip, which is `Width` thick towards one side
// (the other with SwitchSides). Its top follows the ground (and the paving)
// under the path plus each point's height (parameter 0); its bottom is
// level with the lowest ground under the path.
//
// The strip's model and plan fill are made by the rendering layer through
// EdgingBodyMaker (edgingbody.h); its material and its panel's head are
// the textured strips' (pathstrip.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/pathstrip.h"
#include "objects/paving/edgingbody.h"

// What one build of the strip is asked to make.
struct EdgingBuild {
  // The path's outline points (top of the strip), reversed with
  // SwitchSides; 1 where a point is one of the path's own points.
  std::vector<Point3> points;
  std::vector<uint8_t> curvePoints;
  float width = 4.0f;
  float bottom = 0.0f;
  bool closed = false;
};

class Edging : public TexturedStrip<Edging, EdgingBodyMaker> {
 public:
  static constexpr int kClassId = kClassEdging;
  static constexpr int32_t kVersion = 101;
  static constexpr int kParamHeight = 0;
  static constexpr float kDefaultHeight = 8.0f;
  static constexpr float kMinHeight = 1.0f;
  static constexpr float kMaxHeight = 120.0f;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropWidth = 12;
  static constexpr int kPropSwitchSides = 13;
  static constexpr int kPropClosed = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropHeight = 18;
  static constexpr int kPropInfoGroup = 19;
  static constexpr int kPropLength = 20;
  static constexpr PathKeys kPathKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                      kPropCurveType};

  static constexpr const char* kTexture = "data\\retwall\\stone486.jpg";
  static constexpr const char* kFolders = "#material,data\\retwall\\,data\\washes\\,data\\hatch\\";
  static constexpr uint32_t kMaterialFlags = 248;

  Edging(int id, uint32_t serial);

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // A mirrored open strip keeps its body on the same side of the path.
  void BakeTransform(const Matrix4& matrix) override;
  FillMesh* GetDraper() const override { return body_.GetFill(); }
  float GetDrapeOffset() const override { return drapeOffset_; }
  // Perspective (kind 1) and kind 5 picks only: the path within 8 pixels,
  // then the model.
  void HitTest(PickContext& context) override;
  // "Edging" in "Landscaping - Other", as long as the path.
  void AddToMaterialsList() override;

  // One curve through the points, the add tool's options applied, every
  // point at the options' height; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The strip's own properties.
  static const PropTable<Edging>& Props();

  void GetProps(PropRecordList& list) override;

  // Sets the path on the ground (surface kind 2) plus each point's height
  // and, outside an update, builds the strip.
  void Rebuild() override;
  EdgingBuild MakeBuild() const;

  float GetWidth() const { return width_; }
  bool GetSwitchSides() const { return switchSides_; }

 protected:
  // The material, then every point's height.
  bool SetPartProp(int propertyId, const QString& text, const BlobList* blocks) override;
  bool GetPartProp(int propertyId, QString& out, BlobList* blocks) const override;

 private:
  void ApplyDefaults(const PropRecordList& defaults);
  // The strip built from the path as it stands, the bounds and the
  // scene index refreshed.
  void BuildBody();

  float width_ = 4.0f;
  bool switchSides_ = false;
  float drapeOffset_ = 0.0f;
};

using CreatorEdging = ListedClassCreator<Edging>;

ControlCreator* GetCreatorEdging();
