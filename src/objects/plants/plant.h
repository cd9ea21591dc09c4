#pragma once
// Plant: one placed plant. A plant is an accessory whose model is either a
// 3-D plant model of the plant library (".qvm" in the plant, tree and shrub
// folders) or a flat picture plant (a ".tga" picture turned into a picture
// card). What a plant adds to an accessory:
//  - an age in months, grown by the design's plant growth and turned into a
//    size through the plant's mature age and mature height;
//  - a plan symbol, a CadSymbol that the plant owns and that the plan-symbol
//    renderer draws in plan views;
//  - facing, tilt and flips for picture plants;
//  - custom common and botanical names, the plant key and the plant size
//    text, most of them kept per model in the plant defaults table
//    (plantdefaults.h);
//  - its materials-list line and its property panel.
//
// Every plant that is indexed is announced to the scene's plant registry
// (ScenePlantLegends::AddPlantSymbol / RemovePlantSymbol / UpdatePlantSymbol), also the
// plants that plant rows and plant fills own; the scene hands it to the
// plan-symbol renderer and refreshes the plant legends.
//
// Ages are months, lengths inches. Design files whose objects carry the old
// class name "Tree" are read as plants.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/general/accessory.h"

class CadSymbol;
class RenderPlantSymbols;
class PlantBlendPicture;  // the plan symbol's blend picture (rendering layer)
class PropRecordList;
class RenderContext;
struct PickContext;
template <class T>
class PropTable;

class Plant : public Accessory {
 public:
  static constexpr int kClassId = kClassPlant;

  // Property ids (the accessory's 4 and 6 are kept, its 5 and 7 to 15
  // removed).
  static constexpr int kPropTitle = 17;
  static constexpr int kPropTilt = 18;
  static constexpr int kPropFacing = 19;
  static constexpr int kPropFlipHoriz = 20;
  static constexpr int kPropFlipVert = 21;
  static constexpr int kPropStartingAge = 22;
  static constexpr int kPropInfoGroup = 23;
  static constexpr int kPropNames = 24;
  static constexpr int kPropZones = 25;
  static constexpr int kPropCurrentWidth = 26;
  static constexpr int kPropMatureHeight = 27;
  static constexpr int kPropCurrentHeight = 28;
  static constexpr int kPropMatureAge = 29;
  static constexpr int kPropGrowth = 30;
  static constexpr int kPropCurrentAge = 31;
  static constexpr int kPropNoLimits = 32;
  static constexpr int kPropCreateCustom = 33;
  // Hortane Photo's own records: the legend's key and size and the plan
  // symbol's settings. There the custom-plant button moves to 41.
  static constexpr int kPropKey = 33;
  static constexpr int kPropSize = 34;
  static constexpr int kPropSymbolTabs = 35;
  static constexpr int kPropSymbol = 36;
  static constexpr int kPropSymbolScale = 37;
  static constexpr int kPropSymbolTransparency = 38;
  static constexpr int kPropSymbolWidth = 39;
  static constexpr int kPropUseDefaultSymbol = 40;
  static constexpr int kPhotoPropCreateCustom = 41;
  // Where Hortane Photo lists a plant's symbol and legend records: the
  // plant's own ids, or those under which a row or fill shows its current
  // kind's plant.
  struct PhotoRecordIds {
    int tabs, useDefaultSymbol, symbol, scale, transparency, width, key, size;
  };
  static constexpr PhotoRecordIds kPhotoRecordIds{kPropSymbolTabs, kPropUseDefaultSymbol,
                                                  kPropSymbol, kPropSymbolScale,
                                                  kPropSymbolTransparency, kPropSymbolWidth,
                                                  kPropKey, kPropSize};
  // The symbol's records (tabs, switch, symbol, scale, transparency, width)
  // with the symbol path shown, and the legend's (key, size), under the ids.
  void AddPhotoSymbolRecords(PropRecordList& list, const PhotoRecordIds& ids,
                             const QString& symbolPath, intptr_t ownerClassId) const;
  void AddPhotoLegendRecords(PropRecordList& list, const PhotoRecordIds& ids) const;
  // The plant's id of a record listed under the ids; 0 for none.
  static int PhotoRecordPlantId(const PhotoRecordIds& ids, int id);
  // The generic plant symbol.
  static constexpr const char* kGenericSymbol = "data\\symbol\\plant\\PlantSymbol61_C.tga";

  // The value written as "Version".
  static constexpr int kVersion = 100;

  // The size limits of a plant (an accessory's are 0.25 and 6000).
  static constexpr float kMinPlantSize = 0.5f;
  static constexpr float kMaxPlantSize = 1200.0f;

  // Growth: a plant is never younger than kMinAge months; without the
  // growth-limit flag it stops at kAgeCapFactor × its mature age, with it
  // at kUnlimitedAge. A model without plant information grows as a plant
  // of kMissingInfoAge months and kMissingInfoHeight inches at maturity.
  static constexpr float kMinAge = 3.0f;
  static constexpr float kAgeCapFactor = 1.5f;
  static constexpr float kUnlimitedAge = 9999999.0f;
  static constexpr float kMissingInfoAge = 240.0f;
  static constexpr float kMissingInfoHeight = 240.0f;
  // The scale tool scales the starting age within kMinAge … kMaxScaledAge.
  static constexpr float kMaxScaledAge = 1200.0f;
  // A picture plant's default starting age is this share of its mature
  // age, within kMinAge … kMaxPictureStartAge.
  static constexpr float kPictureStartShare = 0.75f;
  static constexpr float kMaxPictureStartAge = 120.0f;
  // The meshes of a plant's model are lit per vertex in the light bake.
  static constexpr int kPlantMeshLighting = 1;
  // The bake's lighting modes of a plant's geometry: a 3-D model's leaves
  // (two-sided, jittered) and a picture card (its shadow only).
  static constexpr int kModelPlantLightingMode = 3;
  static constexpr int kPicturePlantLightingMode = 4;
  // Under a sun whose direction falls steeper than this (y), a picture
  // plant is laid flat for the bake with the plant-shadow picture, so that
  // it casts the round shadow of a crown instead of a line.
  static constexpr float kHighSunY = -0.8f;
  // Pictures tilted this far (degrees) are lit as they stand.
  static constexpr float kPoseMaxTilt = 5.0f;
  static constexpr const char* kPlantShadowPicture = "data\\default\\plantshadow.tga";
  // The smallest height: kSmallHeight below a mature height of
  // kTallMatureHeight, kTallSmallestHeight from it on.
  static constexpr float kSmallHeight = 0.5f;
  static constexpr float kTallMatureHeight = 60.0f;
  static constexpr float kTallSmallestHeight = 12.0f;
  // The pick flags of the plant's ground-height queries.
  static constexpr uint32_t kGroundQueryFilter = 0x40008;
  // Object flag set at walkthrough start for plants of 16 inches or more.
  static constexpr uint32_t kTallPlantFlag = 4;
  static constexpr float kTallPlantHeight = 16.0f;

  // The model picker's folders and category, and the default model of the
  // add tool.
  static constexpr const char* kModelFolders =
      "data\\plant\\,data\\plant2\\,data\\plant3\\,data\\tree\\,data\\tree2\\,data\\shrub\\,"
      "data\\shrub2\\";
  static constexpr const char* kDefaultModel = "data\\plant_picture\\Bottle Palm.tga";
  // The materials-list category and unit.
  static constexpr const char* kMaterialsCategory = "Landscaping - Plants";
  static constexpr const char* kMaterialsUnit = "Plant";

  // Creates the plan symbol and listens to the scene (growth changes).
  Plant(int id, uint32_t serial);
  // Unless the program is shutting down: leaves the plant registry when
  // indexed and queues the symbol for deletion; releases the blend picture.
  ~Plant() override;

  int GetClassId() const override { return kClassId; }

  // ---- Control and object operations.

  // The scene's growth-changed notification: Rebuild, then RefreshPanel.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Perspective view only: FaceViewer, then the accessory's drawing. In
  // plan views the plan-symbol renderer draws the plant.
  void DrawModel(RenderContext& context) override;
  // The symbol's fill at the symbol elevation.
  void DrawIds(IdBuffer& buffer) override;
  // Perspective: the accessory's pick. Plan views (pick modes 1 and 5):
  // the symbol's outline on the plane at the base plus elevation.
  void HitTest(PickContext& context) override;
  // Perspective: the model's; plan views: the symbol's.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // Model and symbol, squared about their centre; cached until a change.
  BoundingBox GetBounds() const override;
  void AddToIndex() override;
  void RemoveFromIndex() override;
  void UpdateIndex() override;
  void OnLivewalkStart() override;
  // The accessory's effects; under a high sun a picture plant's own
  // picture is bound to its card again.
  void CreateEffects() override;
  // The model's geometry in the plant's lighting mode; a picture plant is
  // posed for the bake first (see PoseForLighting).
  void AddToLightmap(LMapMgr& builder) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // (startingAge, startingAge, startingAge): the scale tool scales the age.
  void GetScale(Point3& out) const override;
  // Scaling changes the position and the starting age, never the
  // proportions.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& factor) override;
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The accessory's; then the default symbol again when it is used (the
  // default symbol of a 3-D model depends on its material overrides).
  void SetPartMaterials(const MaterialOverrides& list) override;
  void AddToMaterialsList() override;

  // ---- Accessory operations.

  // Age and size from the growth, then the accessory's rebuild. A plant
  // read for an opened design (and not aligned to the ground) leaves it to
  // the open's update pass.
  void Rebuild() override;
  // Makes a build left by the read, then the accessory's update.
  void Update() override;
  // True while a build left by the read of an opened design waits.
  bool BuildPending() const { return buildPending_; }
  void SetModel(const QString& path) override;
  // A facing picture plant is filed as a billboard.
  bool IsOneSidedPicture() const override { return facing_ != 0; }
  // The library's picture card of a model plant ("data\plant_picture\"
  // and the model's name, ".tga"), when there is one.
  QString FarCard() const override;
  uint32_t GetSurfacePickFlags() const override { return kGroundQueryFilter; }
  // The accessory's step, then the symbol placed under the plant.
  void ApplyRootMatrix(const Matrix4& matrix) override;

  // ---- Plant operations.

  // Every new plant: the add tool's remembered facing, tilt and flips, the
  // model at its own size, then the model's growth-limit flag and starting
  // age from the plant defaults.
  void Setup(const QString& path, const Point3& position, float elevation);
  // The plant's information; outputs may be null. True when the model has
  // an information entry.
  bool GetPlantInfo(QString* common, QString* botanical, QString* zones, float* matureAge,
                    float* matureHeight, QString* category, QString* defaultCommon,
                    QString* defaultBotanical) const;
  // min(max(startingAge + growth, kMinAge), cap).
  float GetCurrentAge() const;
  // max(size x, size z).
  float GetWidth() const;
  // The height of the model's current bounds, at least kMinPlantSize.
  float GetModelHeight() const;
  // Mirrors a picture plant's picture.
  void SetFlipHoriz(bool on);
  // The current age, height, width and the growth in the open plant panel.
  void RefreshPanel();
  // Turns a facing picture plant towards the camera of the perspective view.
  void FaceViewer(RenderContext& context);
  // The move tool's second handle: not for a facing picture plant in the
  // perspective view.
  bool OffersSecondMoveHandle(int viewKind) const;
  // A picture plant (not a 3-D model).
  bool IsPicturePlant() const { return !GetPath().isEmpty(); }
  // Copies the plant's defaults to a new model made from it (the plant
  // creation wizard).
  static void CopyDefaultsToModel(const Plant& plant, const QString& newModelPath);

  // ---- Fields.

  float GetStartingAge() const { return startingAge_; }
  void SetStartingAge(float months) { startingAge_ = months; }
  float GetMatureAge() const { return matureAge_; }
  float GetMatureHeight() const { return matureHeight_; }
  bool GetFacing() const { return facing_ != 0; }
  float GetTilt() const { return tilt_; }
  bool GetFlipHoriz() const { return flipHoriz_ != 0; }
  bool GetFlipVert() const { return flipVert_ != 0; }
  bool GetNoLimits() const { return noLimits_ != 0; }
  void SetNoLimits(bool on) { noLimits_ = on ? 1 : 0; }
  const QString& GetPlantKey() const { return plantKey_; }
  const QString& GetPlantSize() const { return plantSize_; }
  const QString& GetCustomCommon() const { return customCommon_; }
  const QString& GetCustomBotanical() const { return customBotanical_; }
  // The plan symbol, null when it is gone.
  CadSymbol* GetSymbol() const;
  bool GetUseDefaultSymbol() const { return useDefaultSymbol_ != 0; }
  void SetUseDefaultSymbol(bool on) { useDefaultSymbol_ = on ? 1 : 0; }
  // Percent of the plant's width.
  float GetSymbolScale() const { return symbolScale_; }
  // Percent, handed to the symbol.
  float GetSymbolTransparency() const { return symbolTransparency_; }
  void SetSymbolTransparency(float percent);
  // The symbol's width: the larger of the size's x and z, times the scale.
  float GetSymbolWidth() const;
  void SetSymbolScale(float percent) { symbolScale_ = percent; }
  // Position y + elevation + size y.
  float GetSymbolElevation() const { return symbolElevation_; }
  // The plan-symbol renderer's list links.
  Plant* GetNextSymbol() const { return nextSymbol_; }
  Plant* GetPrevSymbol() const { return prevSymbol_; }
  // The symbol list the plant is linked into (set by the list), told when
  // the symbol elevation changes.
  void SetSymbolList(RenderPlantSymbols* list) { symbolList_ = list; }
  void SetNextSymbol(Plant* plant) { nextSymbol_ = plant; }
  void SetPrevSymbol(Plant* plant) { prevSymbol_ = plant; }
  // Filed in the scene's index, and so in the plant registry.
  bool IsIndexed() const { return HasFlags(kObjectIndexed); }
  void MarkBoundsDirty() { boundsDirty_ = true; }

  // The class's default-property list (the add tool's settings), built on
  // first use.
  static PropRecordList& ClassPropList();
  // The plant's own properties.
  static const PropTable<Plant>& Props();

  // ---- Plan symbol
  // Implemented with the plan-symbol renderer in plant_symbol.cpp
  // (SetSymbol, GetDefaultSymbolPath, FindModelSymbolPicture,
  // RenderSymbolPicture, UpdateBlendPicture, ReleaseBlendPicture). Members
  // the plan symbol needs are added inside this block. SetSymbol marks the
  // bounds dirty (MarkBoundsDirty).

  // Sets the symbol picture (empty: the default one); with remember, and
  // the default symbol not in use, the path becomes the model's symbol in
  // the plant defaults.
  void SetSymbol(const QString& path, bool remember);
  // The symbol path the plant uses when useDefaultSymbol is set or no other
  // is known.
  QString GetDefaultSymbolPath();
  // The installed or rendered symbol picture of the plant's 3-D model,
  // rendering it when needed.
  QString FindModelSymbolPicture();
  // While one is alive, the symbol picture found for a model with its
  // materials is remembered: rows and fills placing hundreds of copies of a
  // few kinds look each one up on disk once. Scopes nest.
  class SymbolLookupScope {
   public:
    SymbolLookupScope();
    ~SymbolLookupScope();
    SymbolLookupScope(const SymbolLookupScope&) = delete;
    SymbolLookupScope& operator=(const SymbolLookupScope&) = delete;
  };
  // FindModelSymbolPicture's search on disk.
  QString LookUpModelSymbolPicture(const QString& modelFile, uint64_t key);
  // Renders the model from above into a picture file.
  bool RenderSymbolPicture(const QString& targetPath, const QString& displayName);
  // Makes or reuses the plant's blend picture.
  void UpdateBlendPicture(bool force);
  // Gives the blend picture back (the destructor and a symbol without a
  // picture).
  void ReleaseBlendPicture();

  PlantBlendPicture* GetBlendPicture() const { return blendTexture_; }
  void SetBlendPicture(PlantBlendPicture* picture) { blendTexture_ = picture; }

  // ---- End of plan symbol

 private:
  // The plan symbol's size and placement from the plant's.
  void PlaceSymbol();
  // Sets the symbol elevation and tells the symbol list.
  void SetSymbolElevation(float elevation);
  // Rebuilds a picture plant's card with the current tilt and flips.
  void RebuildPicture();
  // Hortane Photo's own properties; false for the shared ids.
  bool GetPhotoProp(int propertyId, QString& out, BlobList* blocks) const;
  bool SetPhotoProp(int propertyId, const QString& text, const BlobList* blocks);
  // A facing picture plant, or one standing upright under a high sun, is
  // posed while the bake prepares (phase 0): laid flat with the
  // plant-shadow picture under a high sun, else turned broadside to the
  // sun (facing) or to its own heading. When the bake finishes (phase 2)
  // under a high sun, its picture comes back and the plant is rebuilt.
  void PoseForLighting(int phase);
  // The size from the height through the model's proportions, capped.
  void SizeFromHeight(float height);
  // The model's file base name (empty without a model).
  QString ModelBaseName() const;

  float startingAge_ = -1.0f;
  float matureAge_ = 0.0f;
  float matureHeight_ = 0.0f;
  uint8_t facing_ = 1;
  float tilt_ = 0.0f;
  uint8_t flipHoriz_ = 0;
  uint8_t flipVert_ = 0;
  ControlRef symbol_;
  uint8_t useDefaultSymbol_ = 1;
  PlantBlendPicture* blendTexture_ = nullptr;
  float symbolElevation_ = 0.0f;
  Plant* nextSymbol_ = nullptr;
  Plant* prevSymbol_ = nullptr;
  RenderPlantSymbols* symbolList_ = nullptr;
  QString plantKey_;
  QString plantSize_;
  QString customCommon_;
  QString customBotanical_;
  uint8_t noLimits_ = 0;
  float symbolScale_ = 100.0f;
  float symbolTransparency_ = 0.0f;
  Point3 lastEye_;
  Point3 lastTarget_;
  mutable bool boundsDirty_ = true;
  mutable BoundingBox bounds_;
  bool buildPending_ = false;
};

class CreatorPlant final : public ClassCreator<Plant> {
 public:
  // Registers the add tool's default properties.
  void BuildPropList() override;
};

ControlCreator* GetCreatorPlant();
