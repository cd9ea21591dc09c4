#pragma once
// Strips drawn on the photograph: the edging (PhotoEdging) and the
// retaining wall (PhotoRetWall). The user clicks an outline over the
// photo; the object reads it as the image of a ground outline seen from
// the elevation theta = Persp / 100 x 90 degrees (a photo point (x, z) is
// the ground point (x, z / cos theta)), sweeps a strip of its width and
// per-point heights (parameter 0) along that ground, and tilts the result
// back by theta, so that a height h shows h x sin theta higher on the
// photo. The strip is drawn with the view's own camera, without a shadow.
//
// The model comes from the accessories' model cache (AccessoryModelMaker)
// and is swept by the rendering layer (PhotoModelServices::BuildStrip).
// PhotoStrip holds what both kinds share; it is no class of the registry.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "core/objectmaterial.h"
#include "geometry/shape.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photomodels.h"

class AccessoryModelMaker;
template <class T>
class PropTable;

// A model taken from the accessories' model cache, given back to the maker
// it came from while that maker is still the registered one.
class PhotoModelHold {
 public:
  PhotoModelHold() = default;
  ~PhotoModelHold() { Reset(nullptr, nullptr); }
  PhotoModelHold(const PhotoModelHold&) = delete;
  PhotoModelHold& operator=(const PhotoModelHold&) = delete;

  // Releases the held model and holds the given one (null: none).
  void Reset(Model* model, AccessoryModelMaker* maker);
  // The model, while its maker is still registered; else null.
  Model* Get() const;
  AccessoryModelMaker* Maker() const;

 private:
  Model* model_ = nullptr;
  AccessoryModelMaker* maker_ = nullptr;
};

// The ground model of a photo strip: the outline points (y their heights)
// read as seen from the elevation theta (radians) become ground points
// (x, height, z / cos theta).
std::vector<Point3> PhotoStripGround(const std::vector<Point3>& outline, float theta);
// Theta of a "Persp" value: persp / 100 x 90 degrees, in radians.
float PhotoStripTheta(float persp);

class PhotoStrip : public PhotoObject {
 public:
  // Property ids both kinds share.
  static constexpr int kPropTitle = 3;
  static constexpr int kPropOptionsGroup = 12;
  static constexpr int kPropWidth = 13;
  static constexpr int kPropPersp = 14;
  static constexpr int kPropClosed = 15;
  static constexpr int kPropEditPoints = 16;
  static constexpr int kPropCurveType = 18;
  static constexpr int kPropHeight = 19;

  static constexpr int32_t kVersion = 101;
  static constexpr float kMinPersp = 10.0f;
  static constexpr float kMaxPersp = 90.0f;
  static constexpr float kMinWidth = 1.0f;
  static constexpr float kMaxWidth = 60.0f;

  PhotoStrip(int id, uint32_t serial, float width, float persp, float maxHeight,
             const char* modelName);
  ~PhotoStrip() override;

  // Drawn with the view's own camera, without a shadow.
  void Draw(RenderContext* context) override;
  // Object picks (kind 1) only.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override;
  Model* GetModel() const override { return model_.Get(); }
  void CollectResources(std::vector<Resource*>& list) override;
  // The photo object's, then a rebuild.
  int EndUpdate() override;
  Matrix4 GetMatrix() const override { return shape_->xform; }
  // Copies the matrix into the outline's transform and rebuilds.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }

  // The add tool's set-up: one curve through the points, the defaults of
  // the class's list, the top render priority, a rebuild.
  virtual void InitFromPoints(const std::vector<Point3>& points,
                              const std::vector<int32_t>& kinds, bool closed);
  // Re-sweeps the strip.
  void Rebuild();

  float GetWidth() const { return width_; }
  float GetPersp() const { return persp_; }
  // The last sweep asked of the rendering layer (also kept without one).
  const PhotoStripBuild& GetLastBuild() const { return build_; }

 protected:
  // What the kind sweeps: profile flags, profile kind and height.
  virtual void FillBuild(PhotoStripBuild& build) const = 0;
  virtual const ObjectMaterial& BodyMaterial() const = 0;
  virtual const ObjectMaterial* CapMaterial() const = 0;
  // The kind's defaults for a new strip from its class list.
  virtual void ApplyDefaults() = 0;

  // Ids 15, 18, 19, which follow the outline; false for others. The
  // width and the elevation are in each kind's table.
  bool SetStripProp(int id, const QString& text, const BlobList* blocks);
  bool GetStripProp(int id, QString& out, BlobList* blocks) const;
  // Records 15 to 19 of the strip, or of the defaults (no strip: no
  // "Closed", a spline of the default height).
  static void AddStripRecords(const PhotoStrip* strip, PropRecordList& list, float maxHeight,
                              float sliderMaxHeight, float defaultHeight);
  // The shared reading after "Width" and "Persp": the outline and the
  // priority; then the legacy fix for files before version 101.
  void LoadStripBody(PersistStream& stream, int32_t version);
  void SaveStripBody(PersistStream& stream) const;
  // The priority key read last and pulled into the photo group.
  void LoadPriority(PersistStream& stream);

  std::unique_ptr<Shape> shape_;
  float width_;
  float persp_;

 private:
  PhotoModelHold model_;
  PhotoStripBuild build_;
};

class PhotoEdging : public PhotoStrip {
 public:
  static constexpr int kClassId = kClassPhotoEdging;
  static constexpr int kPropMaterialGroup = 4;
  static constexpr int kPropMaterial = 5;  // 5 to 11
  static constexpr float kDefaultWidth = 2.0f;
  static constexpr float kDefaultPersp = 70.0f;
  static constexpr float kDefaultHeight = 6.0f;
  static constexpr float kMaxHeight = 120.0f;
  static constexpr const char* kTexture = "data\\retwall\\stone486.jpg";
  static constexpr const char* kFolders = "#material,data\\retwall\\";

  PhotoEdging(int id, uint32_t serial);
  ~PhotoEdging() override;

  int GetClassId() const override { return kClassId; }
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void GetAssetName(QString& out) const override { out = material_.GetTextureName(); }
  void AddToMaterialsList() override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  const ObjectMaterial& GetMaterial() const { return material_; }

  static PropRecordList& ClassPropList();

 protected:
  void FillBuild(PhotoStripBuild& build) const override;
  const ObjectMaterial& BodyMaterial() const override { return material_; }
  const ObjectMaterial* CapMaterial() const override { return nullptr; }
  void ApplyDefaults() override;

 private:
  // The edging's properties that are plain values, declared once.
  static const PropTable<PhotoEdging>& Props();

  ObjectMaterial material_;
};

class PhotoRetWall : public PhotoStrip {
 public:
  static constexpr int kClassId = kClassPhotoRetWall;
  static constexpr int kPropWallGroup = 4;
  static constexpr int kPropWallMaterial = 5;  // 5 to 11
  static constexpr int kPropCapGroup = 20;
  static constexpr int kPropUseCap = 21;
  static constexpr int kPropCapMaterial = 22;  // 22 to 28
  static constexpr float kDefaultWidth = 6.0f;
  static constexpr float kDefaultPersp = 90.0f;
  static constexpr float kDefaultHeight = 30.0f;
  static constexpr float kMaxHeight = 200.0f;
  static constexpr const char* kWallTexture = "data\\retwall\\stone486.jpg";
  static constexpr const char* kCapTexture = "data\\retwall\\stone504.jpg";
  static constexpr const char* kWallFolders = "#material,data\\retwall\\";
  static constexpr const char* kCapFolders =
      "#material,data\\pool\\tile\\,data\\pool\\coping\\,data\\retwall\\";

  PhotoRetWall(int id, uint32_t serial);
  ~PhotoRetWall() override;

  int GetClassId() const override { return kClassId; }
  // Cap parts (1, 42) take the cap material, body parts (10) the wall's.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void GetAssetName(QString& out) const override { out = wallMaterial_.GetTextureName(); }
  void AddToMaterialsList() override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  bool UsesCap() const { return useCap_; }
  const ObjectMaterial& GetWallMaterial() const { return wallMaterial_; }
  const ObjectMaterial& GetCapMaterial() const { return capMaterial_; }

  static PropRecordList& ClassPropList();

 protected:
  void FillBuild(PhotoStripBuild& build) const override;
  const ObjectMaterial& BodyMaterial() const override { return wallMaterial_; }
  const ObjectMaterial* CapMaterial() const override { return &capMaterial_; }
  void ApplyDefaults() override;

 private:
  // The wall's properties that are plain values, declared once.
  static const PropTable<PhotoRetWall>& Props();

  bool useCap_ = true;
  ObjectMaterial wallMaterial_;
  ObjectMaterial capMaterial_;
};

using CreatorPhotoEdging = ListedClassCreator<PhotoEdging>;
using CreatorPhotoRetWall = ListedClassCreator<PhotoRetWall>;
ControlCreator* GetCreatorPhotoEdging();
ControlCreator* GetCreatorPhotoRetWall();
