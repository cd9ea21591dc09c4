#pragma once
// Rocks: single boulders placed from the rock model folder. A rock is an
// accessory with its own panel, defaults, add tool and materials-list line
// (its volume under "Landscaping - Other"), and a surface texture that is
// put on every mesh of its model.

#include <QString>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "objects/general/accessory.h"

class Model;
class RockTexture;
template <class T>
class PropTable;

// What a rock needs of the rendering layer for its texture: a counted
// reference to a texture of the texture cache, taken by name, and the
// texture put on every mesh material of a model. Tests register a fake;
// without a maker a rock keeps only the texture's name.
class RockTextureMaker {
 public:
  virtual ~RockTextureMaker();
  // One reference to the cached texture of the file (stored path form), or
  // null when none can be had.
  virtual RockTexture* TakeTexture(const QString& name) = 0;
  virtual void ReleaseTexture(RockTexture* texture) = 0;
  // Every mesh material of the model gets the texture (null: none).
  virtual void ApplyTexture(Model& model, RockTexture* texture) = 0;
};

class Rock : public Accessory {
 public:
  static constexpr int kClassId = kClassRock;
  static constexpr int kPropTexture = 18;
  static constexpr const char* kModelFolder = "data\\rock\\model\\";
  static constexpr const char* kDefaultModel = "data\\rock\\model\\Boulder24.qvm";
  static constexpr const char* kDefaultTexture = "data\\rock\\rock6.jpg";
  static constexpr const char* kTextureFolders = "#material,data\\rock\\";
  static constexpr float kSizeSliderMax = 120.0f;
  // Scale components at or below this are not carried to a new model.
  static constexpr float kMinKeptScale = 0.00001f;

  // Takes the default texture.
  Rock(int id, uint32_t serial);
  ~Rock() override;

  int GetClassId() const override { return kClassId; }

  // The library's records with the texture picker after the model.
  void GetProps(PropRecordList& list) override;
  // 4: keeps the size relative to the model's own size; 18: the texture.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // "RockTex" ahead of the accessory's keys.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  // Width × height × depth, in cubic scene units.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The accessory's, then the rock texture on every mesh.
  void SetModel(const QString& path) override;

  // The rock tool and the rock command: the texture, then the model at its
  // own size, unturned, at the position and elevation.
  void Setup(const QString& path, const Point3& position, float elevation,
             const QString& texture);

  const QString& GetTexture() const { return texture_; }
  // Takes the texture by name (the old reference released).
  void SetTexture(const QString& name);

  static PropRecordList& ClassPropList();

 private:
  // The texture.
  static const PropTable<Rock>& Props();

  QString texture_;
  RockTexture* textureRef_ = nullptr;
  RockTextureMaker* textureMaker_ = nullptr;
};

using CreatorRock = ListedClassCreator<Rock>;

ControlCreator* GetCreatorRock();
