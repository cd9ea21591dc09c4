#pragma once
// 3-D library models composed into the photograph.
//
// PhotoAccessory keeps a real model (a bench, a bird bath, a planter) that
// it turns, scales and draws through a camera of its own, so that the user
// matches the model to the photo's perspective by hand: three rotation
// angles (degrees), a size, a field of view ("Persp") and a viewpoint
// offset ("PerspOffset", percent of half the photo's height). The anchor
// ("Pos") lies on the photo plane (y = 0). The model is stood up by a final
// quarter turn about x: its up axis becomes the photo's z.
//
// PhotoLight is an accessory whose model is a light fixture, with a glow:
// one textured quad laid over the photo where the fixture's lamp is (a
// square halo, or a beam for spot fixtures), shown only while the current
// photo lighting preset has its lights on.
//
// The model comes from the accessories' model cache (AccessoryModelMaker);
// the cameras and the lamp from PhotoModelServices (photomodels.h).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photomodels.h"
#include "objects/photo/photorenderer.h"
#include "objects/photo/photostrips.h"

class AccessoryMaterials;
template <class T>
class PropTable;
template <class T>
struct PropRow;

// The shader kind of the light glows.
inline constexpr int kPhotoGlowShader = 78;

// Fits a size into minimum .. maximum: when the largest side exceeds the
// maximum all three shrink together; then each side is clamped.
Point3 FitSizeToRange(const Point3& size, float minimum, float maximum);

class PhotoAccessory : public PhotoObject {
 public:
  static constexpr int kClassId = kClassPhotoAccessory;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropModelGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropOptionsGroup = 6;
  static constexpr int kPropShadow = 7;
  static constexpr int kPropWidth = 8;
  static constexpr int kPropHeight = 9;
  static constexpr int kPropDepth = 10;
  static constexpr int kPropAngleX = 11;
  static constexpr int kPropAngleY = 12;
  static constexpr int kPropAngleZ = 13;
  static constexpr int kPropAspect = 14;
  static constexpr int kPropAdvancedGroup = 15;
  static constexpr int kPropPersp = 16;
  static constexpr int kPropOffsetX = 17;
  static constexpr int kPropOffsetY = 18;

  static constexpr int32_t kVersion = 101;
  // Files before this version turned the other way about y.
  static constexpr int32_t kHeadingVersion = 100;
  static constexpr float kDefaultPersp = 45.0f;
  static constexpr float kMinPersp = 10.0f;
  static constexpr float kMaxPersp = 90.0f;
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMinBaseSize = 0.01f;
  // A new model's largest side.
  static constexpr float kDefaultSide = 50.0f;
  static constexpr const char* kModelFolders =
      "data\\accessory\\,data\\road\\accessory\\,data\\column\\,data\\rock\\,"
      "data\\pool\\accessory\\";
  static constexpr const char* kDefaultModel = "data\\accessory\\bridge13.qvm";

  PhotoAccessory(int id, uint32_t serial);
  ~PhotoAccessory() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // Through the accessory camera of the context.
  void Draw(RenderContext* context) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Through the accessory camera of the current view.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override;
  Model* GetModel() const override { return model_.Get(); }
  void CollectResources(std::vector<Resource*>& list) override;
  // When the model is the source of this accessory's: the new file at its
  // default size.
  void ReplaceModel(Model* model, const QString& newPath) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = GetModelName(); }
  void GetCenter(Point3& out) const override { out = position_; }
  // Size / base size.
  void GetScale(Point3& out) const override;
  // The heading (angles.y) in radians.
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& factor) override;
  Matrix4 GetMatrix() const override { return root_; }
  // Accessories take transforms only through Move, Rotate and Scale.
  void SetMatrix(const Matrix4&) override {}
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;
  void AddToMaterialsList() override;

  // ---- Added operations, in slot order.

  // The model's root matrix from position, angles and size (a zero size
  // first becomes the default size), then the spatial index.
  virtual void UpdateMatrix();
  // Makes the model the drawn one (null: none); with adjust and "Scale
  // evenly", the sizes follow x.
  virtual void SetModel(Model* model, AccessoryModelMaker* maker, bool adjust);
  // A fresh instance of the model file.
  virtual void SetModelPath(const QString& path, bool adjust);

  // ---- Other operations.

  // The add tools' set-up (a field of view of 0 becomes 45); the object
  // goes on top of the photo objects.
  void Setup(const QString& path, const Point3& position, const Point3& size,
             const Point3& angles, bool keepAspect, bool castShadow, float fieldOfView,
             const Point2& offset);
  void SetSize(const Point3& size, bool update);
  // With "Scale evenly": y and z follow x, fitted into 1 .. the maximum.
  void KeepAspect();
  // The accessory camera of the context (null: the current view); false
  // without a view camera.
  bool BuildPhotoCamera(PhotoCamera& out, RenderContext* context) const;
  // The model file, or the one last asked for when no model could be had.
  QString GetModelName() const;

  const Point3& GetPosition() const { return position_; }
  const Point3& GetAngles() const { return angles_; }
  const Point3& GetSize() const { return size_; }
  const Point3& GetBaseSize() const { return baseSize_; }
  float GetPersp() const { return persp_; }
  const Point2& GetPerspOffset() const { return perspOffset_; }
  bool KeepsAspect() const { return keepAspect_; }
  bool CastsShadow() const { return castShadow_; }
  bool UsesOldMethod() const { return oldMethod_; }
  float GetMaxSize() const { return maxSize_; }
  float GetSliderMaxSize() const { return sliderMaxSize_; }

  static PropRecordList& ClassPropList();

 protected:
  // The accessory's properties that are plain values and its panel,
  // declared once.
  static const PropTable<PhotoAccessory>& Props();
  // The row of a side of the size.
  template <int32_t kId, float Point3::*kSide, int kLabelId>
  static PropRow<PhotoAccessory> SizeRow();
  // The records of the accessory after the title.
  void AddAccessoryRecords(PropRecordList& list) const;
  AccessoryModelMaker* Maker() const { return model_.Maker(); }

  float maxSize_ = 400.0f;
  float sliderMaxSize_ = 200.0f;
  Point3 size_;
  Point3 baseSize_{kMinBaseSize, kMinBaseSize, kMinBaseSize};

 private:
  void ApplyMaterials();
  AccessoryMaterials* EditMaterials();

  PhotoModelHold model_;
  QString modelFile_;
  Point3 position_;
  Point3 angles_;
  float persp_ = kDefaultPersp;
  Point2 perspOffset_;
  bool keepAspect_ = true;
  std::unique_ptr<AccessoryMaterials> materials_;
  bool castShadow_ = true;
  bool oldMethod_ = false;
  Matrix4 root_;
};

class PhotoLight : public PhotoAccessory {
 public:
  static constexpr int kClassId = kClassPhotoLight;

  static constexpr int kPropTitle = 19;
  static constexpr int kPropLightingGroup = 20;
  static constexpr int kPropShowFixture = 21;
  static constexpr int kPropEnableLight = 22;
  static constexpr int kPropLightSize = 23;
  static constexpr int kPropSpotWidth = 24;
  static constexpr int kPropColor = 25;
  static constexpr int kPropWattage = 26;

  static constexpr const char* kModelFolder = "data\\light\\";
  static constexpr const char* kDefaultModel = "data\\light\\Garden Light18.qvm";
  static constexpr const char* kSpotTexture = "data\\effect\\spotlight.bmp";
  static constexpr const char* kPointTexture = "data\\effect\\pointlight.bmp";
  static constexpr float kMinWattage = 4.0f;
  static constexpr float kMaxWattage = 120.0f;
  static constexpr float kMinGlow = 1.0f;
  static constexpr float kMaxGlow = 100.0f;

  PhotoLight(int id, uint32_t serial);
  ~PhotoLight() override;

  int GetClassId() const override { return kClassId; }

  // The light's keys first, then the accessory's.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void ReplaceModel(Model* model, const QString& newPath) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;

  // The light's default size, the accessory's matrix, then the glow.
  void UpdateMatrix() override;
  // A spot's beam lies under its fixture, a halo over it.
  void DrawModelWithShadow(RenderContext& context, Model& model, bool castShadow) override;

  // The add tool's set-up from the class's list, seen with a 10 degree
  // field of view.
  void Setup(const Point3& position);
  // The glow, when enabled, the preset has its lights on and the glow
  // was built with its texture.
  void DrawGlow(RenderContext& context);
  // The glow's colour: the light's colour scaled by min(wattage / 120, 1),
  // alpha 1.
  Color4 GlowColour() const;

  bool IsSpot() const { return isSpot_; }
  bool ShowsFixture() const { return showFixture_; }
  bool IsLightEnabled() const { return enableLight_; }
  float GetSpotWidth() const { return spotWidth_; }
  float GetLightSize() const { return lightSize_; }
  uint32_t GetLightColor() const { return lightColor_; }
  float GetWattage() const { return wattage_; }
  // The glow quad as built (empty before).
  const std::vector<PhotoVertex>& GetGlowVertices() const { return glowVertices_; }
  const QString& GetGlowTexture() const { return glowTexture_; }

  static PropRecordList& ClassPropList();

 private:
  // The light's properties, declared once.
  static const PropTable<PhotoLight>& Props();
  void BuildGlow();

  std::vector<PhotoVertex> glowVertices_;
  std::vector<uint16_t> glowIndices_;
  bool isSpot_ = false;
  bool showFixture_ = true;
  bool enableLight_ = true;
  float spotWidth_ = 25.0f;
  float lightSize_ = 50.0f;
  uint32_t lightColor_ = 0xFFFFFFFFu;
  float wattage_ = 60.0f;
  QString glowTexture_;
  bool glowTextureLoaded_ = false;
};

using CreatorPhotoAccessory = ListedClassCreator<PhotoAccessory>;
using CreatorPhotoLight = ListedClassCreator<PhotoLight>;
ControlCreator* GetCreatorPhotoAccessory();
ControlCreator* GetCreatorPhotoLight();

// The creators of the 3-D photo objects and strips (accessories, lights,
// edging, retaining walls, plants), handed to the class registration.
std::vector<ControlCreator*> PhotoModelObjectCreators();
