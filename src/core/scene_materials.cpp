// The scene's materials list: gathering every listed object's items.

#include "core/object.h"
#include "core/scene.h"

// Gathers in two passes over one fixed set of objects, then sorts the items before the totals are
// computed.
void Scene::BuildMaterialsList(MaterialsList& list, bool flag, bool includeHiddenLayers) {
  list.Clear();
  // Objects added while the list is gathered are not asked.
  const std::vector<Object*> objects = GetObjectList().UpdateOrder();
  std::vector<Object*> listed;
  for (Object* object : objects) {
    if (!object || !object->HasFlags(kObjectCanListMaterials)) continue;
    if (!(object->GetAdvFlags() & kAdvMaterialList)) continue;
    // Layer visibility counts only for objects that take part in layers; the others are listed
    // even when includeHiddenLayers is false.
    if (!includeHiddenLayers && object->TakesPartInLayers() && IsLayerHidden(object->GetLayer()))
      continue;
    listed.push_back(object);
  }
  // The two add methods below write to gathering_, so it points at this list only during the
  // passes. Putting back the earlier value instead of null lets a nested build return to the outer
  // list.
  MaterialsList* previous = gathering_;
  gathering_ = &list;
  for (Object* object : listed) object->AddToMaterialsList();
  for (Object* object : listed) object->AddToMaterialsListLate(flag);
  gathering_ = previous;
  list.SortItems();
  list.ComputeTotals();
}

void Scene::AddToMaterialsList(int categoryId, int descriptionId, const QString& source,
                               float quantity, int kind, int unitNameId) {
  // With gathering_ null the item is silently dropped.
  if (gathering_)
    gathering_->AddItem(&priceList_, categoryId, descriptionId, source, quantity, kind,
                        unitNameId);
}

void Scene::AddTextureToMaterialsList(const QString& category, const QString& item,
                                      const QString& texture, float quantity, int kind,
                                      const QString& quantityLabel) {
  if (gathering_)
    gathering_->AddItem(&priceList_, category, item, texture, quantity, kind, quantityLabel);
}
