#pragma once
// A free rock border: rocks laid side by side along a line the user draws,
// open or closed, in a rock material of their own. The rocks are built
// into the border's own model by the rendering layer's rock laying
// (rockborderbody.h), which ponds and streams use for their edges too.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/objectmaterial.h"
#include "core/panelrequest.h"
#include "geometry/point.h"
#include "objects/paving/pathbodyobject.h"

class Model;
class RockLayingMaker;
template <class T>
class PropTable;

class RockBorder : public PathObject {
 public:
  static constexpr int kClassId = kClassRockBorder;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropSize = 12;
  static constexpr int kPropSmooth = 13;
  static constexpr int kPropClosed = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropInfoGroup = 18;
  static constexpr int kPropLength = 19;
  static constexpr PathKeys kPathKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                      kPropCurveType};

  static constexpr int kFileVersion = 100;
  static constexpr float kDefaultSize = 21.0f;
  static constexpr float kMinSize = 6.0f;
  static constexpr float kMaxSize = 60.0f;
  static constexpr const char* kDefaultTexture = "data\\rock\\rock30.jpg";
  static constexpr const char* kTextureFolders = "#material,data\\rock\\";

  RockBorder(int id, uint32_t serial);
  ~RockBorder() override;

  int GetClassId() const override { return kClassId; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // The add tool's set-up: one curve through the points with their curve
  // values, open or closed; the material, size and smoothness of the class
  // defaults; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  // The shape's first curve; with a list, its material, size and
  // smoothness; then a rebuild.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  void GetProps(PropRecordList& list) override;
  // A material edit changes only what is bound at draw time; size,
  // smoothness, closing and the curve type lay the rocks again.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  static PropRecordList& ClassPropList();
  // The border's size and smoothness.
  static const PropTable<RockBorder>& Props();

  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;

  // The path's outline (closed back to its first point when the curve is
  // closed) and, outside an update, the rocks laid along it.
  void Rebuild() override;

  Model* GetModel() const override { return model_; }
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void HitTest(PickContext& context) override;
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void GetAssetName(QString& out) const override { out = material_.GetTextureName(); }
  // "Rock Border" under "Landscaping - Other": the path's length and the
  // laid rocks' volume.
  void AddToMaterialsList() override;

  float GetSize() const { return size_; }
  bool GetSmooth() const { return smooth_; }
  float GetRockVolume() const { return volume_; }
  ObjectMaterial& GetMaterial() { return material_; }
  // The points the rocks were last laid along.
  const std::vector<Point3>& GetLaidPath() const { return laidPath_; }
  // How many times the rocks were laid (material edits lay none).
  int GetBuildCount() const { return buildCount_; }

  // A rock size fit to lay rocks with: one that is not above 0 (a file
  // without "Size", a list without the record) or not a number takes the
  // default size.
  static float UsableSize(float size);

 private:
  void LayRocks();
  void FaceUpWhenClosed();
  RockLayingMaker* LiveMaker() const;

  float size_ = kDefaultSize;
  bool smooth_ = false;
  ObjectMaterial material_;
  float volume_ = 0.0f;
  std::vector<Point3> laidPath_;
  Model* model_ = nullptr;
  RockLayingMaker* modelMaker_ = nullptr;  // the maker that gave the model
  int buildCount_ = 0;
};

using CreatorRockBorder = ListedClassCreator<RockBorder>;

ControlCreator* GetCreatorRockBorder();
