#pragma once
// The patio: a flat paved slab inside a closed outline (the first curve the
// outer boundary, the others holes). Its top stands at the lowest ground
// under the outline points plus the slab's height plus its elevation. A
// border (the coping) of one of five kinds can run along any segment of the
// outline: parameter 0 of a point turns it on for the segment that starts
// there, parameter 1 gives the corner kind.
//
// All lengths are inches, y is up. The paved body (surface, sides, border)
// is made by the rendering layer through PatioBodyMaker (patiobody.h); the
// patio keeps the model and plan fill as opaque pointers.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/planoutline.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/builders/laidsurface.h"
#include "objects/paving/bodylink.h"
#include "objects/paving/patiobody.h"

// The values a new patio takes from the add tool's options.
struct PatioSettings {
  float elevation = 0.0f;
  float height = 2.0f;
  uint32_t copingType = 1;
  float copingLength = 10.0f;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
};

// What one build of the body is asked to make: the outline's curves
// flattened and oriented (outer boundary up, holes down), one border flag
// and one corner kind per point.
struct PatioBuild {
  std::vector<std::vector<Point3>> paths;
  std::vector<std::vector<uint8_t>> borderFlags;
  std::vector<std::vector<uint8_t>> cornerKinds;
  float top = 0.0f;
  float height = 2.0f;
  uint32_t copingType = 1;
  // The piece length handed to the builder: 2 for seamless borders.
  float copingLength = 10.0f;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
  bool seamless = false;
};

class Patio : public LaidSurface, public LaidSlab {
 public:
  static constexpr int kClassId = kClassPatio;
  static constexpr int32_t kVersion = 301;
  static constexpr uint32_t kUpdatePriority = 0x08000000;
  static constexpr uint32_t kRenderPriority = 0x0C000000;

  // Per-point parameters of the outline.
  static constexpr int kParamBorder = 0;
  static constexpr int kParamCorner = 1;

  // What the panel is doing with the patio.
  enum PanelMode : int32_t { kPanelNormal = 0, kPanelPoints = 1, kPanelBorder = 2 };

  // Part ids of the body's meshes: the paving (surface and sides) takes the
  // paving material, the border (the coping parts) the border material.
  static constexpr int kPavingPart = 27;
  static constexpr int kBorderPart = kCopingPart;
  static constexpr int kRoughBorderPart = kRoughCopingPart;

  // Property ids (the panel's records and the add tool's options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropPavingMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropElevation = 12;
  static constexpr int kPropHeight = 13;
  static constexpr int kPropEditPoints = 14;
  static constexpr int kPropShapeOptions = 15;
  static constexpr int kPropCurveType = 16;
  static constexpr int kPropCornerType = 17;
  static constexpr int kPropBorderGroup = 18;
  static constexpr int kPropBorderMaterial = 19;  // 19 to 25
  static constexpr int kPropBorderDivider = 26;
  static constexpr int kPropCopingType = 27;
  static constexpr int kPropCopingLength = 28;
  static constexpr int kPropCopingHeight = 29;
  static constexpr int kPropCopingOverhang = 30;
  static constexpr int kPropEditBorder = 31;
  static constexpr int kPropInfoGroup = 32;
  static constexpr int kPropArea = 33;
  static constexpr int kPropPerimeter = 34;

  static constexpr const char* kPavingTexture = "data\\region\\paver169.jpg";
  static constexpr const char* kBorderTexture = "data\\region\\paver140.jpg";
  static constexpr const char* kFolders =
      "#material,data\\region\\,data\\retwall\\,data\\deck_fence\\board\\,data\\washes\\,"
      "data\\hatch\\";
  static constexpr const char* kCategory = "Patio Materials";
  static constexpr uint32_t kMaterialFlags = 248;

  Patio(int id, uint32_t serial);
  ~Patio() override;

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Follows ground that changed under the outline, and makes the build the
  // read of an opened design left to it (outside a walkthrough).
  void Update() override;

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  void SetMatrix(const Matrix4& matrix) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = paving_.GetMainMaterial().GetTextureName(); }
  void DrawPlanOutline(RenderContext& context) override;
  // The outline as every object draws it, then the border pieces in the
  // border material's plan line style.
  void DrawFootprint(RenderContext& context) override;

  // ---- The body.

  // The border parts take the border material, every other part the paving.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  Model* GetModel() const override { return body_.GetModel(); }
  FillMesh* GetDraper() const override { return body_.GetFill(); }
  const ViewMaterial* GetViewMaterial() const override { return &paving_; }
  float GetDrapeOffset() const override { return top_; }
  void AddToRenderBatch(RenderBatch& batch) override;
  // Perspective picks: the outline within 8 pixels. Plan picks: inside the
  // outline at the top. Otherwise the model.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // "Patio" and "Patio Border" areas in "Building".
  void AddToMaterialsList() override;
  QString GetModelName() const;
  // What the last full build asked of the maker.
  const PatioBuild& GetLastBuild() const { return lastBuild_; }

  // ---- Accents inset into the paving.

  // A change of an accent over the patio (or of one inset into it) asks
  // for the accents to be gathered again.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  // The late step of a frame: gathers the accents again when asked.
  void ClearTransientFlags() override;
  // Puts the plain paving back when accents were inset, then cuts every
  // shown accent lying on the patio into it (AttachedMeshGatherer).
  void RegatherAccents();
  // The accents inset into the paving.
  const std::vector<ControlRef>& GetAccents() const { return accents_; }
  bool NeedsRegather() const { return regather_; }

  // ---- Set-up.

  // One closed curve through the points (kinds per point), the settings
  // applied, the border on every segment with mitred corners; then a
  // rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PatioSettings& settings);
  // The same with the add tool's options (settings and both textures).
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  static PatioSettings SettingsFromProps(const PropRecordList& defaults);
  // Another object's outline; from another class every segment gets a
  // border and mitred corners. The overhang is not taken from the list.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();

  // ---- Properties.

  static const PropTable<Patio>& Props();

  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  // ---- Rebuild.

  // Sets the outline on the ground (the surface heights of kind 1), takes
  // the top height, and (outside an update) builds the body and the fill.
  // A patio read for an opened design leaves the body to the open's update
  // pass.
  void Rebuild();
  // The flattened, oriented curves and flags the body is built from.
  PatioBuild MakeBuild() const;

  // ---- Values.

  void SetHeight(float value) { height_ = value; }
  float GetTop() const { return top_; }
  void SetCopingType(uint32_t value) { copingType_ = static_cast<int32_t>(value); }
  void SetCopingLength(float value) { copingLength_ = value; }
  void SetCopingHeight(float value) { copingHeight_ = value; }
  void SetCopingOverhang(float value) { copingOverhang_ = value; }
  ViewMaterial& GetPavingMaterial() { return paving_; }
  ViewMaterial& GetBorderMaterial() { return border_; }
  int32_t GetPanelMode() const { return panelMode_; }
  void SetPanelMode(int32_t mode) { panelMode_ = mode; }
  // Outline area and plan length (the information records).
  float GetArea() const;
  float GetPerimeter() const;

  // The border pieces' plan lines of the last build.
  const std::vector<std::vector<Point3>>& GetBorderLines() const { return borderLines_; }

 private:
  void InitOutlineOptions();
  void ApplySettings(const PatioSettings& settings);
  // Border on every point, and corner kind Miter.
  void SetAllBorders();
  void UpdateBounds();

  float top_ = 0.0f;
  ViewMaterial paving_;
  ViewMaterial border_;
  int32_t panelMode_ = kPanelNormal;
  std::vector<std::vector<Point3>> borderLines_;
  uint32_t modelNumber_ = 0;
  BodyLink<PatioBodyMaker> body_;
  PatioBuild lastBuild_;
  std::vector<ControlRef> accents_;
  bool regather_ = false;
  // The solids accents are clipped to, made on demand from the last
  // build's curves: the outer boundary keeps what lies inside it, every
  // hole what lies outside it.
  std::vector<PlanOutline> solids_;
};

class CreatorPatio final : public LaidCreator<Patio> {};

ControlCreator* GetCreatorPatio();
