#pragma once
// Sprinkler heads: the pop-up irrigation head placed on the site with the
// area it waters. A head is an accessory that always shows the model
// "data\sprinkler\sprinkler head.qvm" and adds its coverage: a full circle,
// or a wedge of the sweep angle, of the throw radius around the head, drawn
// as a translucent filled area with an outline in the plan and 3-D views.
// The head is picked anywhere on its coverage, and scaling it changes its
// radius.
//
// The model carries nozzle marker parts "fx_sprn1" to "fx_sprn8", one per
// 45 degrees of sweep, and a ripple marker "fx_rip". They are taken out of
// the model whenever the coverage is rebuilt; only the nozzles within the
// sweep spray (NozzleSprays).

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/viewmaterial.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/general/accessory.h"
#include "objects/water/sprinklerbody.h"

template <class T>
class PropTable;

class SprinklerHead : public Accessory {
 public:
  static constexpr int kClassId = kClassSprinklerHead;

  // Property ids of the head's own records (17 is its title).
  static constexpr int kPropHeadTitle = 17;
  static constexpr int kPropOnDuringLivewalk = 18;
  static constexpr int kPropAngle = 19;
  static constexpr int kPropRadius = 20;
  static constexpr int kPropTransp = 22;
  static constexpr int kPropLineStyle = 23;

  // "Version" of the head's own keys. Files below kTranspVersion stored the
  // fill's opacity; files below kLineStyleVersion have neither the line
  // style nor the fill value.
  static constexpr int32_t kVersion = 200;
  static constexpr int32_t kTranspVersion = 200;
  static constexpr int32_t kLineStyleVersion = 100;

  static constexpr float kDefaultAngle = 360.0f;
  static constexpr float kDefaultRadius = 120.0f;
  static constexpr float kDefaultTransp = 50.0f;
  static constexpr float kMinAngle = 10.0f;
  static constexpr float kMaxAngle = 360.0f;
  static constexpr float kMinRadius = 12.0f;
  static constexpr float kMaxRadius = 600.0f;
  // The coverage lies this far above the head's placement point.
  static constexpr float kCoverageLift = 2.0f;
  // The depth key of the deferred coverage: drawn before nearer entries.
  static constexpr float kCoverageDepthKey = 9999999.0f;

  static constexpr const char* kModelPath = "data\\sprinkler\\sprinkler head.qvm";
  // The name of the invisible bounds part.
  static constexpr const char* kBoundsPartName = "dummy";

  SprinklerHead(int id, uint32_t serial);
  ~SprinklerHead() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // The accessory's update, then the coverage when it is due (dirty, or
  // re-filed by the scene's index).
  void Update() override;
  // The model without its bounds part; outside the walkthrough the coverage
  // after the scene.
  void Draw(RenderContext* context) override;
  // Heads draw only through Draw.
  void DrawModel(RenderContext&) override {}
  void AddToRenderBatch(RenderBatch&) override {}
  // The coverage outline; with automatic dimensions on, its first leg.
  void DrawPlanOutline(RenderContext& context) override;
  // Anywhere on the coverage, at the head's placement height.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // The model's bounds (its bounds part covers the coverage square).
  BoundingBox GetBounds() const override;
  // (Radius, Radius, Radius).
  void GetScale(Point3& out) const override;
  // The radius becomes the start scale's largest component times the
  // largest factor, kept within 12 to 600; the head does not move.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& factor) override;
  void AddToIndex() override;
  int EndUpdate() override;
  // Walkthrough start and end: the coverage is rebuilt at once.
  void CreateEffects() override;
  void OnLivewalkEnd() override;
  // One "Sprinkler Head" under "Water Features".
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The accessory's keys, then the head's block.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;

  // ---- Accessory.

  // The placement, then the coverage is due.
  void Rebuild() override;
  // The accessory's; a head casts no shadow.
  void SetModel(const QString& path) override;

  // ---- The head's own.

  // A new head at the position from the class's defaults.
  void SetupAt(const Point3& position);
  // The model again at its own size without its marker parts, the coverage
  // outline and fill, the bounds part; clears the dirty flag. At the
  // walkthrough's start (`walkthroughStart`, while the walkthrough runs and
  // the head is on during it) the "fx_bird" markers give perches before
  // they leave the model.
  void RebuildSpray(bool walkthroughStart = false);
  // The fill fan, then the outline with its line style (the deferred
  // coverage entry).
  void DrawCoverage(RenderContext& context);

  bool IsOnDuringLivewalk() const { return onDuringLivewalk_; }
  float GetSweepAngle() const { return angle_; }
  float GetRadius() const { return radius_; }
  float GetTransp() const { return transp_; }
  bool IsDirty() const { return dirty_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }
  const Polyline& GetCoverageOutline() const { return outline_; }
  const std::vector<Point3>& GetFillPoints() const { return fillPoints_; }
  uint32_t GetFillColour() const { return fillColour_; }
  // The marker parts taken out by the last RebuildSpray.
  const std::vector<SprinklerEffectPart>& GetEffectParts() const { return effectParts_; }

  // The number of nozzles that spray for the sweep: the angle / 45 rounded
  // half away from zero.
  static int NozzleCount(float angle);
  // Whether the marker part of that name sprays: "fx_sprn" followed by a
  // number n (none: 0) sprays while n is within the nozzle count.
  static bool NozzleSprays(const QString& partName, float angle);
  // The coverage outline in the head's own frame: an arc about (0, 2, 0) of
  // the radius from angle 0 over the sweep; below a full turn the centre
  // comes first and last, closing a wedge.
  static std::vector<Point3> CoverageOutline(float angle, float radius);
  // The fill's alpha for the transparency: (100 - transparency) * 255 / 100
  // truncated, transparency kept within 0 to 100.
  static uint32_t FillAlpha(float transparency);

  static PropRecordList& ClassPropList();
  // The head's own properties.
  static const PropTable<SprinklerHead>& Props();

 private:
  bool onDuringLivewalk_ = true;
  float angle_ = kDefaultAngle;
  float radius_ = kDefaultRadius;
  bool dirty_ = true;
  Polyline outline_;
  std::vector<Point3> fillPoints_;
  uint32_t fillColour_ = 0;
  ViewMaterial::LineStyle lineStyle_;
  float transp_ = kDefaultTransp;
  std::vector<SprinklerEffectPart> effectParts_;
};

using CreatorSprinklerHead = ListedClassCreator<SprinklerHead>;

ControlCreator* GetCreatorSprinklerHead();
