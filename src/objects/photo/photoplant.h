#pragma once
// PhotoPlant: a cut-out picture of a plant (from the plant-picture library)
// standing in the photograph. It is placed by a point, stands on its
// bottom edge, can be moved, turned and scaled in the photo plane, and
// grows: its drawn size follows the plant's age (its starting age plus the
// design's plant growth) up to its mature age. Names, planting zones and
// mature age come from the picture's resource information; the user may
// override the names. It hears the scene's plant-growth event and rebuilds.
//
// The stored size (x the half-width scale, y the half-height) is the size
// at the starting age; -1 means "not chosen yet" and is replaced by a
// default from the mature age at the next rebuild.

#include <QString>
#include <cstdint>
#include <vector>

#include "objects/photo/photoshape.h"

class PhotoPlant : public PhotoShape {
 public:
  static constexpr int kClassId = kClassPhotoPlant;

  // Property ids after the shape's.
  static constexpr int kPropStartingAge = 12;
  static constexpr int kPropInfoGroup = 13;
  static constexpr int kPropNames = 14;
  static constexpr int kPropZones = 15;
  static constexpr int kPropMatureAge = 16;
  static constexpr int kPropGrowth = 17;
  static constexpr int kPropCurrentAge = 18;
  static constexpr int kPropCreateCustom = 19;

  static constexpr int32_t kVersion = 100;
  static constexpr const char* kDefaultPicture =
      "data\\plant_picture\\Orange Profusion Zinnia.tga";
  static constexpr const char* kPictureFolders =
      "data\\plant_picture\\,data\\plant_picture2\\,data\\plant_picture3\\";
  // Ages in months: the youngest age growth counts from, the mature age
  // of a picture without information, the least mature age.
  static constexpr float kMinAge = 3.0f;
  static constexpr float kMissingInfoMatureAge = 360.0f;
  static constexpr float kMinMatureAge = 12.0f;
  static constexpr float kDefaultStartingAge = 12.0f;
  // The "not chosen yet" size.
  static constexpr float kUnsetSize = -1.0f;

  // Listens to the scene for its plant-growth event.
  PhotoPlant(int id, uint32_t serial);
  ~PhotoPlant() override;

  int GetClassId() const override { return kClassId; }
  // The scene's plant-growth event: rebuild and refresh the panel.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  // The plant's keys, then everything PhotoShape writes.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void PickShape(PickContext& context) override {}
  // An edited picture of this plant is taken again.
  void ReloadModel(const QString& path) override;
  void GetCenter(Point3& out) const override { out = position_; }
  // The middle of the bottom edge of the bounds.
  void GetAnchorPoint(Point3& out) const override;
  // (size x, 1, size y).
  void GetScale(Point3& out) const override;
  float GetAngle() const override { return angle_; }
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& change) override;
  // The plant is transformed only by Move, Rotate and Scale.
  void SetMatrix(const Matrix4&) override {}
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override {
    return -1;
  }
  void RestoreSubObject(const std::vector<uint8_t>& saved) override {}
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override {}
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // One line: the common name (with " - " and the botanical name when the
  // option asks for it), quantity 1.
  void AddToMaterialsList() override;

  // A new picture forgets the mature age, so that its own is looked up.
  void SetTexture(const QString& path) override;
  bool PicksByRectangle() const override { return true; }
  uint32_t GetTextureLoadFlags() const override { return kPhotoTexturePadded; }
  // The growth rule: the picture's quad at the size of the current age.
  void Rebuild() override;
  void DrawShape(RenderContext& context) override;

  // ---- Added operation.

  // The add tool's set-up: the clicked point becomes the middle of the
  // picture, with the picture, flips and shadow of the class's defaults
  // (or the given list).
  virtual void InitAt(const Point3& point, const PropRecordList* defaults = nullptr);

  // ---- Other operations.

  // The design's plant growth plus the starting age, at least 3 months.
  float GetCurrentAge() const;
  // The plant's names and information (outputs may be null). The file
  // title is always given; without a usable information entry every other
  // output is empty. True when the entry was usable.
  bool GetPlantInfo(QString* common, QString* botanical, QString* zones, QString* category,
                    QString* fileTitle, QString* libraryBotanical) const;
  // Refreshes the open panel's growth read-outs while this plant is shown.
  void RefreshGrowthFields();

  const Point3& GetPosition() const { return position_; }
  float GetSizeX() const { return sizeX_; }
  float GetSizeY() const { return sizeY_; }
  float GetStartingAge() const { return startingAge_; }
  // 0 until the next rebuild looked it up.
  float GetMatureAge() const { return matureAge_; }
  const QString& GetCustomCommon() const { return customCommon_; }
  const QString& GetCustomBotanical() const { return customBotanical_; }
  // The drawn quad: bottom-left, bottom-right, top-left, top-right.
  const std::vector<PhotoVertex>& GetVertices() const { return vertices_; }
  const std::vector<uint16_t>& GetIndices() const { return indices_; }

  static PropRecordList& ClassPropList();

 private:
  // The four name lines: common, botanical, file title, library botanical.
  QString NameLines() const;

  Point3 position_;
  float angle_ = 0.0f;
  float sizeX_ = kUnsetSize;
  float sizeY_ = kUnsetSize;
  float startingAge_ = kDefaultStartingAge;
  float matureAge_ = 0.0f;
  QString customCommon_;
  QString customBotanical_;
  std::vector<PhotoVertex> vertices_;
  std::vector<uint16_t> indices_;
};

using CreatorPhotoPlant = ListedClassCreator<PhotoPlant>;
ControlCreator* GetCreatorPhotoPlant();

// The growth factor of a plant: the ratio of the current age to the
// starting age, both taken no older than the mature age and no younger
// than 3 months (months throughout).
float PhotoPlantGrowthFactor(float startingAge, float matureAge, float growth);
