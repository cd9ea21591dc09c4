#pragma once
// PlantSet: what plant rows and plant fills share. Both keep up to eight
// plant kinds (PlantKinds: a template Plant per kind and the placed copies)
// along or inside a drawn outline shown with a line style. The set draws,
// registers, indexes and layers the placed plants, follows the ground when
// a surface under it changes and places the plants again when its matrix
// changes or an update ends. It lays out both panels and their default
// lists (the head, the outline's and the kinds' records, their edits and
// values), with the ids its class gives (IdsOf); how the plants are placed,
// and the records between head and outline, are the row's or the fill's
// own.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/object.h"
#include "core/proptable.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "objects/plants/plantkinds.h"

class Plant;
class Shape;

class PlantSet : public Object {
 public:
  static constexpr uint32_t kLineColour = 0xFF285A28u;
  static constexpr int kKindCount = PlantKinds::kKindCount;
  // The ids of the records that head a row's and a fill's panels.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;

  ~PlantSet() override;

  // ---- Control and Object.

  // The placed plants when the bounds are in view; the outline (not during
  // a walkthrough) after the opaque pass.
  void Draw(RenderContext* context) override;
  // While a surface under the set changed (0x8000): the plants follow the
  // ground again.
  void Update() override;
  void AddToRenderBatch(RenderBatch& batch) override;
  void OnLivewalkStart() override;
  void CreateEffects() override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void AddToMaterialsList() override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override { return bounds_; }
  void AddToIndex() override;
  void RemoveFromIndex() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The "Edit" title and the options group, the row's or the fill's own
  // records (AddOwnRecords), then the outline's and the kinds'.
  void GetProps(PropRecordList& list) override;
  // The row's or the fill's own edits and values first (SetOwnProp,
  // GetOwnProp), then the curve type's and the kinds' (for any other id the
  // current kind's template's). A line style edit is read at the next
  // draw; the plants stay.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  int CountConvertible() const override;
  void SetLayer(int layer) override;
  void OnVisibilityChanged(bool wasHidden) override;
  // Ends the update and places the plants again.
  int EndUpdate() override;
  bool ShowsSelectionOutline() const override;
  void GetAssetName(QString& out) const override;
  void UpdateIndex() override;
  Matrix4 GetMatrix() const override;
  // Moves the outline and places the plants again.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }

  // ---- The placed plants.

  void ClearPlants();
  void RegisterPlants();
  void UnregisterPlants();
  // The outline's bounds grown by the placed plants'.
  void RecomputeBounds();

  // The placed plants, in placement order.
  const std::vector<Plant*>& GetPlants() const { return kinds_.GetPlants(); }
  // The template of a kind (0 to 7), null when it could not be made.
  Plant* GetTemplate(int kind) const { return kinds_.GetTemplate(kind); }
  bool IsKindEnabled(int kind) const { return kinds_.IsEnabled(kind); }
  int GetCurrentKind() const { return kinds_.GetCurrent(); }
  QStringList GetKindListItems() const { return kinds_.KindListItems(); }
  PlantKinds& Kinds() { return kinds_; }
  const PlantKinds& Kinds() const { return kinds_; }
  // The distance between neighbouring plants of the last placement.
  float GetSpacing() const { return spacing_; }
  bool IsRegistered() const { return kinds_.IsRegistered(); }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

  // The outline, drawn after the opaque pass (the deferred entry's body).
  void DrawFootprint(RenderContext& context) override;
  void DrawOutline(RenderContext& context);

 protected:
  // The ids of the records a row and a fill both show, and of the kind.
  struct SetIds {
    int32_t classId;
    int32_t nameId;  // the kind's name in the string table
    int32_t title;
    int32_t optionsGroup;
    int32_t lineStyle;
    int32_t explode;
    int32_t editPoints;
    int32_t shapeOptions;
    int32_t curveType;
    int32_t plantsGroup;
    int32_t currentPlant;
    int32_t enabled;
    PlantKinds::TemplateProps templates;
  };

  // The ids of a set class's records, from its constants (kClassId,
  // kNameId, kPropTitle to kPropEnabled, kTemplateProps).
  template <class T>
  static constexpr SetIds IdsOf() {
    return {.classId = T::kClassId,
            .nameId = T::kNameId,
            .title = T::kPropTitle,
            .optionsGroup = T::kPropOptionsGroup,
            .lineStyle = T::kPropLineStyle,
            .explode = T::kPropExplode,
            .editPoints = T::kPropEditPoints,
            .shapeOptions = T::kPropShapeOptions,
            .curveType = T::kPropCurveType,
            .plantsGroup = T::kPropPlantsGroup,
            .currentPlant = T::kPropCurrentPlant,
            .enabled = T::kPropEnabled,
            .templates = T::kTemplateProps};
  }

  // The class's default-property list of a set class, built on first use:
  // the head, the table's defaults and the add tool's outline records.
  template <class T>
  static PropRecordList& DefaultList() {
    static PropRecordList list;
    if (list.IsEmpty()) {
      constexpr SetIds kIds = IdsOf<T>();
      AddHeadRecords(list, true, kIds);
      T::Props().AddDefaultRecords(list);
      AddClassOutlineRecords(list, kIds);
    }
    return list;
  }

  // A plant count held to 0 to the most a set places: a negative count
  // places nothing.
  static int32_t KeptCount(int64_t count);

  // The property rows both kinds of set declare. The line style: its
  // records are the set's (AddOutlineAndKindRecords, AddClassOutlineRecords).
  template <class T>
  static PropRow<T> LineStyleRow(int32_t id) {
    return PropRow<T>::Field(id, "LineStyle", &T::lineStyle_);
  }
  // A plant count, shown from 2 to `most`; an edit or a stored count is
  // held by KeptCount (the defaults' count is the set's to hold), and an
  // edit places the plants again.
  template <class T, int32_t T::*Count>
  static PropRow<T> CountRow(int32_t id, const char* key, int32_t def, int32_t most,
                             PropText label) {
    const float shownMost = static_cast<float>(most);
    return PropRow<T>::Field(id, key, Count, def)
        .Limits(PropShown(2.0f, shownMost))
        .Panel(PropPanel::Number(label).Sliders(2.0f, shownMost))
        .LoadedBy(&PlantSet::KeptCount)
        .Changed([](T& set) {
          set.*Count = KeptCount(set.*Count);
          static_cast<PlantSet&>(set).PlaceAgain();
        });
  }

  // The set starts with one enabled kind made from the template model and
  // a thin solid line in the plant colour; `ids` are its class's.
  PlantSet(int id, uint32_t serial, const QString& templateModel, const SetIds& ids);

  // The row's or the fill's own records, between the head and the outline's.
  virtual void AddOwnRecords(PropRecordList& list) = 0;
  // The row's or the fill's own edits and values: true when the id is one.
  virtual bool SetOwnProp(int propertyId, const QString& text) = 0;
  virtual bool GetOwnProp(int propertyId, QString& out) const = 0;

  // The title ("Add" or "Edit" the kind; an object's only into an empty
  // list) and the options group.
  static void AddHeadRecords(PropRecordList& list, bool add, const SetIds& ids);
  // The outline's records (line style to curve type), then the kinds'
  // (their group, the current kind, whether it is enabled, Hortane
  // Photo's symbol records, the current kind's template, Hortane Photo's
  // legend records).
  void AddOutlineAndKindRecords(PropRecordList& list, const SetIds& ids) const;
  // The default list's outline records: the add tool's line style, the
  // point editing and the curve type.
  static void AddClassOutlineRecords(PropRecordList& list, const SetIds& ids);
  // The last placement's spacing, shown.
  PropRecord SpacingRecord(int32_t id, int32_t labelId) const;

  // "CurPlant": the current kind.
  void SaveCurrentKind(PersistStream& stream) const;
  void LoadCurrentKind(PersistStream& stream);
  // The outline and the kinds' templates, after the set's own keys. A
  // damaged outline is refused whole; the set keeps the one it had.
  void SaveOutlineAndKinds(PersistStream& stream);
  void LoadOutlineAndKinds(PersistStream& stream, bool multiCurve);

  // Re-evaluates the outline and places the plants again (the row's
  // Replant, the fill's Refill).
  virtual void PlaceAgain() = 0;
  // Lays the outline on the ground.
  void EvaluateOutline();

  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  ViewMaterial::LineStyle lineStyle_;
  PlantKinds kinds_;
  float spacing_ = 0.0f;

 private:
  const SetIds ids_;
};
