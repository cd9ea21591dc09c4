// The scene's materials list: gathering every listed object's items.

#include "core/scenematerials.h"

#include "core/object.h"
#include "core/scene.h"

void SceneMaterials::BuildMaterialsList(MaterialsList& list, bool flag, bool includeHiddenLayers) {
  list.Clear();
  // Objects added while the list is gathered are not asked.
  const std::vector<Object*> objects = scene_.GetObjectList().UpdateOrder();
  // The objects are filtered once, so both passes below visit the same ones even if an item call
  // changes a flag or a layer.
  std::vector<Object*> listed;
  for (Object* object : objects) {
    if (!object || !object->HasFlags(kObjectCanListMaterials)) continue;
    if (!(object->GetAdvFlags() & kAdvMaterialList)) continue;
    if (!includeHiddenLayers && object->TakesPartInLayers() &&
        scene_.IsLayerHidden(object->GetLayer()))
      continue;
    listed.push_back(object);
  }
  // The previous list is put back at the end rather than null, so a gathering started inside
  // another one leaves the outer one working.
  MaterialsList* previous = gathering_;
  gathering_ = &list;
  for (Object* object : listed) object->AddToMaterialsList();
  // The late pass starts after the first has finished for all listed objects, so it can count on
  // their ordinary items being in the list.
  for (Object* object : listed) object->AddToMaterialsListLate(flag);
  gathering_ = previous;
  list.SortItems();
  list.ComputeTotals();
}

// Called back by the objects during the two passes above; gathering_ is what links such a call to
// the list being built.
void SceneMaterials::AddToMaterialsList(int categoryId, int descriptionId, const QString& source,
                                        float quantity, int kind, int unitNameId) {
  if (gathering_)
    gathering_->AddItem(&scene_.Document().GetPriceList(), categoryId, descriptionId, source,
                        quantity, kind, unitNameId);
}

void SceneMaterials::AddTextureToMaterialsList(const QString& category, const QString& item,
                                               const QString& texture, float quantity, int kind,
                                               const QString& quantityLabel) {
  if (gathering_)
    gathering_->AddItem(&scene_.Document().GetPriceList(), category, item, texture, quantity, kind,
                        quantityLabel);
}
