#pragma once
// PathStrip: what the objects built as one body along a drawn path (the
// edging, patio stairs, road stripe and guardrail of the paving, the hedge
// of the plants) repeat on top of PathBodyObject. A property edit goes to
// the object's parts first (its materials, a height kept by the path's
// points: SetPartProp), then to its property table (Owner::Props()), then
// to the path's records; a value is read from the parts, the path and the
// table, in that order. The ids of the three never meet.
//
// TexturedStrip adds the one view material that covers the body (edging,
// hedge, patio stairs): its records at the head of the panel and of the
// class's defaults, its texture as the asset's name, its binding and the
// model drawn on the terrain. The material's ids and texture are the
// class's own (Owner::kPropMaterial, kTexture, kFolders, kMaterialFlags),
// as are the records' (kPropTitle, kPropMaterialGroup, kPropOptionsGroup).
//
// The height kept by every point of the path (edging, hedge) is parameter
// Owner::kParamHeight, held within Owner::kMinHeight to kMaxHeight.

#include <QString>
#include <cstdint>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "objects/paving/pathbodyobject.h"
#include "objects/paving/pavingprops.h"

template <class Owner, class Maker>
class PathStrip : public PathBodyObject<Owner, Maker> {
 public:
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override {
    if (SetPartProp(propertyId, text, blocks)) return;
    if (!Owner::Props().Set(static_cast<Owner&>(*this), propertyId, text))
      this->SetPathProp(propertyId, text, blocks);
  }
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override {
    if (GetPartProp(propertyId, out, blocks) || this->GetPathProp(propertyId, out, blocks)) return;
    Owner::Props().Get(static_cast<const Owner&>(*this), propertyId, out);
  }

 protected:
  using PathBodyObject<Owner, Maker>::PathBodyObject;

  // The edits and values that neither the table nor the path holds: true
  // when the id is one of them.
  virtual bool SetPartProp(int, const QString&, const BlobList*) { return false; }
  virtual bool GetPartProp(int, QString&, BlobList*) const { return false; }

  // Dragging a point's tangent handle up or down changes its height.
  void InitHeightOptions() {
    this->path_->SetHeightOptions(Owner::kParamHeight, Owner::kParamHeight + 1,
                                  Owner::kParamHeight + 2, Owner::kMinHeight, Owner::kMaxHeight,
                                  false);
  }
  // Every point's height as the panel edits it, with the point-edit undo
  // block; an accepted edit rebuilds.
  void SetHeightProp(const QString& text, const BlobList* blocks) {
    ShapeUndoData undo;
    if (this->path_->SetPointParamText(Owner::kParamHeight, text, paving::UndoOf(blocks, undo)))
      this->Rebuild();
  }
  void GetHeightProp(QString& out, BlobList* blocks) const {
    ShapeUndoData undo;
    this->path_->GetPointParamText(Owner::kParamHeight, out, undo);
    paving::StoreUndo(blocks, undo);
  }
};

template <class Owner, class Maker>
class TexturedStrip : public PathStrip<Owner, Maker> {
 public:
  void GetAssetName(QString& out) const override {
    out = material_.GetMainMaterial().GetTextureName();
  }
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override {
    if (state && material) material_.Apply(*state, *material);
  }
  void DrawOnTerrain(RenderContext& context, bool) override { this->DrawModel(context); }
  const ViewMaterial* GetViewMaterial() const override { return &material_; }

  ViewMaterial& GetMaterial() { return material_; }
  const ViewMaterial& GetMaterial() const { return material_; }

 protected:
  // The material is listed under `category` in the materials list.
  TexturedStrip(int id, uint32_t serial, const char* modelKind, uint32_t groundMark,
                const PathObject::PathKeys& keys, const QString& category)
      : PathStrip<Owner, Maker>(id, serial, modelKind, groundMark, keys) {
    material_.Init(Owner::kPropMaterial, QString::fromLatin1(Owner::kTexture),
                   QString::fromLatin1(Owner::kFolders), QStringLiteral("Material"), category,
                   Owner::kClassId, Owner::kMaterialFlags);
  }

  bool SetPartProp(int propertyId, const QString& text, const BlobList* blocks) override {
    return material_.SetProp(propertyId, text, blocks);
  }
  bool GetPartProp(int propertyId, QString& out, BlobList* blocks) const override {
    return material_.GetProp(propertyId, out, blocks);
  }

  // The head of the class's defaults: the "Add" title of the kind (its
  // display name), the open "Material" group with the class's texture and
  // the open "Options" group.
  static void AddClassHeadRecords(PropRecordList& list, const QString& name,
                                  const QString& category) {
    list.Add(PropRecord(Owner::kPropTitle, paving::TitleText(true, name), kUITitle, QString(),
                        QString()));
    list.Add(paving::Group(Owner::kPropMaterialGroup, QStringLiteral("Material"), true, name));
    AddViewTexturePropRecord(Owner::kPropMaterial, QString::fromLatin1(Owner::kTexture),
                             QString::fromLatin1(Owner::kFolders), QStringLiteral("Material"),
                             category, list, Owner::kClassId, Owner::kMaterialFlags);
    list.Add(paving::Group(Owner::kPropOptionsGroup, QStringLiteral("Options"), true, name));
  }
  // The head of the panel: the "Edit" title (into an empty list only), the
  // material's group and records and the "Options" group.
  void AddHeadRecords(PropRecordList& list, const QString& name) {
    if (list.IsEmpty())
      list.Add(PropRecord(Owner::kPropTitle, paving::TitleText(false, name), kUITitle, QString(),
                          QString()));
    list.Add(paving::Group(Owner::kPropMaterialGroup, QStringLiteral("Material"), true, name));
    material_.GetProps(list);
    list.Add(paving::Group(Owner::kPropOptionsGroup, QStringLiteral("Options"), true, name));
  }

  // The object's keys, "Version" (Owner::kVersion), the material's and the
  // table's keys, then the path.
  void SaveVersioned(PersistStream& stream) {
    Object::Save(stream);
    stream.WriteInt("Version", Owner::kVersion);
    material_.Save(stream);
    Owner::Props().Save(static_cast<Owner&>(*this), stream);
    this->path_->Save(stream);
  }
  // The object's keys and the version; unless it is 0 (the oldest files,
  // whose keys are the caller's to read) the material's and the table's
  // keys. The path is the caller's to read.
  int32_t LoadVersioned(PersistStream& stream) {
    Object::Load(stream);
    int32_t version = 0;
    stream.ReadInt("Version", version, 0);
    if (version != 0) {
      material_.Load(stream);
      Owner::Props().Load(static_cast<Owner&>(*this), stream);
    }
    return version;
  }

  ViewMaterial material_;
};
