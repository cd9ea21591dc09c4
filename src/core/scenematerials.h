#pragma once
// The scene's materials list: gathering every listed object's items, priced
// from the design's price list. The scene owns one (Scene::Materials);
// objects add their items through it while a list is gathered.

#include <QString>

class MaterialsList;
class Scene;

class SceneMaterials {
 public:
  explicit SceneMaterials(Scene& scene) : scene_(scene) {}
  SceneMaterials(const SceneMaterials&) = delete;
  SceneMaterials& operator=(const SceneMaterials&) = delete;

  // Gathers the design's materials into the list (emptied first): every
  // object with the materials-list capability and advanced flag adds its
  // items (Object::AddToMaterialsList; objects on hidden layers only with
  // includeHiddenLayers), then the same objects' late pass
  // (Object::AddToMaterialsListLate with the flag); the items are sorted
  // and totalled. The list is the scene's current list only meanwhile.
  void BuildMaterialsList(MaterialsList& list, bool flag, bool includeHiddenLayers);
  // The list being gathered, or null.
  MaterialsList* GatheringMaterialsList() const { return gathering_; }
  // While a list is gathered, one item on it priced from the price list
  // (MaterialsList::AddItem); nothing otherwise. The texture form names the
  // item's source by the texture's name; its quantity label (when given)
  // keeps an object's several measures of one texture (area, perimeter,
  // volume) apart as items of their own.
  void AddToMaterialsList(int categoryId, int descriptionId, const QString& source, float quantity,
                          int kind, int unitNameId);
  void AddTextureToMaterialsList(const QString& category, const QString& item,
                                 const QString& texture, float quantity, int kind,
                                 const QString& quantityLabel = QString());

 private:
  Scene& scene_;
  MaterialsList* gathering_ = nullptr;
};
