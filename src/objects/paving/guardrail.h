#pragma once
// The guardrail: a road-side barrier along a drawn open line. A rail of the
// shared cross-section (guardrailgeometry.h) runs along the line, carried
// by square posts with spacer blocks and bolts; everything follows the
// ground. The posts stand on one side of the rail, the other side with
// SwitchSides.
//
// The geometry is made here; its model belongs to the rendering layer and
// is reached through GuardrailBodyMaker (guardrailbody.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/pathstrip.h"
#include "objects/paving/guardrailbody.h"
#include "objects/paving/guardrailgeometry.h"

class Guardrail : public PathStrip<Guardrail, GuardrailBodyMaker> {
 public:
  static constexpr int kClassId = kClassGuardrail;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropRailGroup = 3;
  static constexpr int kPropRailMaterial = 4;  // 4 to 10
  static constexpr int kPropPostGroup = 11;
  static constexpr int kPropPostMaterial = 12;  // 12 to 18
  static constexpr int kPropOptionsGroup = 19;
  static constexpr int kPropSwitchSides = 20;
  static constexpr int kPropHeight = 21;
  static constexpr int kPropPostSpacing = 22;
  static constexpr int kPropEditPoints = 23;
  static constexpr int kPropShapeOptions = 24;
  static constexpr int kPropCurveType = 25;
  static constexpr int kPropInfoGroup = 26;
  static constexpr int kPropLength = 27;
  static constexpr PathKeys kPathKeys{kNoKey, kPropEditPoints, kPropShapeOptions, kPropCurveType};

  static constexpr float kDefaultHeight = 29.0f;
  static constexpr float kDefaultPostSpacing = 75.0f;

  static constexpr const char* kRailTexture = "data\\road\\accessory\\texture\\Guardrail.jpg";
  static constexpr const char* kRailFolders = "#material,data\\road\\accessory\\texture\\";
  static constexpr const char* kPostTexture = "data\\deck_fence\\wood12.jpg";
  static constexpr const char* kPostFolders = "#material,data\\deck_fence\\";
  static constexpr const char* kProfilePath = "data\\road\\data\\guardrail.shp";

  Guardrail(int id, uint32_t serial);

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // Mirroring keeps the posts on the same side as seen after the mirror.
  void BakeTransform(const Matrix4& matrix) override;

  // Posts and blocks take the post material, everything else the rail's.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // Perspective (kind 1) and kind 5 picks only: the line within 8 pixels,
  // then the model.
  void HitTest(PickContext& context) override;
  // "Guardrail" under "Road", as long as the line.
  void AddToMaterialsList() override;

  // One open curve through the points, the add tool's options applied;
  // then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The rail's own properties.
  static const PropTable<Guardrail>& Props();

  void GetProps(PropRecordList& list) override;

  // Sets the line on the ground and, outside an update, builds the model.
  void Rebuild() override;
  // The rail path as built: the line on the ground, reversed with
  // SwitchSides.
  std::vector<Point3> BuildPath() const;
  // The posts of the last build.
  const std::vector<GuardrailPost>& GetPosts() const { return posts_; }

  float GetHeight() const { return height_; }
  float GetPostSpacing() const { return postSpacing_; }
  bool GetSwitchSides() const { return switchSides_; }
  ObjectMaterial& GetRailMaterial() { return rail_; }
  ObjectMaterial& GetPostMaterial() { return post_; }
  // How many times the geometry was built (material edits build nothing).
  int GetBuildCount() const { return buildCount_; }

 protected:
  // The rail's and the post's materials.
  bool SetPartProp(int propertyId, const QString& text, const BlobList* blocks) override;
  bool GetPartProp(int propertyId, QString& out, BlobList* blocks) const override;

 private:
  void BuildModel();

  float height_ = kDefaultHeight;
  float postSpacing_ = kDefaultPostSpacing;
  bool switchSides_ = false;
  ObjectMaterial rail_;
  ObjectMaterial post_;
  std::vector<GuardrailPost> posts_;
  int buildCount_ = 0;
};

using CreatorGuardrail = ListedClassCreator<Guardrail>;

ControlCreator* GetCreatorGuardrail();
