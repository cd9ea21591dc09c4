#pragma once
// What plant rows and plant fills share: up to eight plant kinds, each a
// template Plant with an enabled flag, and the plants placed from them.
//
// The templates and the placed plants are controls of the control table
// that the owner keeps out of the scene's object list; the placed plants
// reach the plan symbols and the plant legends through the scene's plant
// registry only (Register / Unregister). The owner decides where the
// plants go; this class makes, keeps, announces, forwards to and drops
// them, and answers the template's properties that both panels show.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/plants/plant.h"

class BlobList;
class LMapMgr;
class Object;
class ObjectCopier;
class PersistStream;
class Plant;
class PropRecordList;
class RenderBatch;
class RenderContext;
class Resource;
struct PickContext;

class PlantKinds {
 public:
  static constexpr int kKindCount = 8;
  // The most plants a row or fill places. Their panels offer up to 200
  // and 300; a count read from a design file is honoured up to this, so
  // that a damaged file cannot ask for millions of plants.
  static constexpr int kMaxPlacedPlants = 1000;

  // The main window's wait cursor for the life of the object.
  class WaitCursor {
   public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
  };

  // The property ids of the template's records in the owner's panel; every
  // one is also the owner's property id (the row and the fill number them
  // differently).
  struct TemplateProps {
    int model = 0;
    int noLimits = 0;
    int facing = 0;      // 0: not shown
    int angle = 0;       // 0: not shown
    int infoGroup = 0;
    int names = 0;
    int startingAge = 0;
    int growth = 0;
    int currentAge = 0;
    int matureAge = 0;
    int width = 0;
    int height = 0;
    int matureHeight = 0;
    int zones = 0;
  };

  // Eight templates made through the control table by class name "Plant"
  // and set up with the model at the origin; kind 1 enabled. Without a
  // control table (or a "Plant" creator) the slots stay empty.
  explicit PlantKinds(const QString& model);
  // Unless the program shuts down: the placed plants and the templates go
  // to the deletion queue (the scene is not told: see the body).
  ~PlantKinds();
  PlantKinds(const PlantKinds&) = delete;
  PlantKinds& operator=(const PlantKinds&) = delete;

  // ---- Kinds.

  // The template of the kind (0 to 7), null when it could not be made or is
  // gone.
  Plant* GetTemplate(int kind) const;
  bool IsEnabled(int kind) const;
  void SetEnabled(int kind, bool on);
  int GetCurrent() const { return current_; }
  // Clamped to 0 to 7.
  void SetCurrent(int kind);
  Plant* GetCurrentTemplate() const { return GetTemplate(current_); }
  // The live templates of the enabled kinds, in kind order.
  std::vector<Plant*> EnabledTemplates() const;
  // The items of the "Current plant" list: "%d" for an enabled kind, "%d
  // (disabled)" for another, kinds 1 to 8.
  QStringList KindListItems() const;
  // The file names of the enabled templates' models, each followed by ":".
  QString AssetNames() const;

  // ---- The placed plants.

  const std::vector<Plant*>& GetPlants() const { return plants_; }
  // A copy of the template (CloneObject); the caller places it and hands it
  // to Append. Null when it cannot be made.
  static Plant* CloneTemplate(const Plant& source);
  // Copies of templates for one placement: the same plants CloneTemplate
  // makes, but each template's text is written once, at its first copy,
  // and read again for the others. The templates must not change while it
  // is in use.
  class TemplateCopies {
   public:
    TemplateCopies();
    ~TemplateCopies();
    TemplateCopies(const TemplateCopies&) = delete;
    TemplateCopies& operator=(const TemplateCopies&) = delete;
    Plant* Copy(const Plant& source);

   private:
    std::vector<std::pair<const Plant*, std::unique_ptr<ObjectCopier>>> texts_;
  };
  void Append(Plant* plant);
  // Deletes the plant at the index at once (the list keeps its order).
  void DestroyAt(int index);
  // Unregisters when registered, queues every placed plant for deletion
  // and empties the list; nothing but forgetting them while the program
  // shuts down (the control table deletes them then).
  void Clear();
  // The layer of every enabled template and every placed plant.
  void SetLayer(int layer, bool placedToo);

  // ---- The plant registry.

  bool IsRegistered() const { return registered_; }
  // Nothing when the owner is hidden or the plants are registered already;
  // else announces every placed plant as added.
  void Register(const Object& owner);
  // Nothing when not registered; else announces every placed plant as
  // removed.
  void Unregister();
  // Announces every placed plant as changed (while registered).
  void NotifyChanged();

  // ---- Forwarded to every placed plant in order.

  void Draw(RenderContext* context);
  void AddToRenderBatch(RenderBatch& batch);
  void OnLivewalkStart();
  void CreateEffects();
  void CollectResources(std::vector<Resource*>& list);
  void AddToLightmap(LMapMgr& builder);
  void ClearLightmaps();
  void AddToMaterialsList();
  int CountConvertible() const;
  // Every plant's Rebuild (they follow the ground again).
  void RebuildAll();
  // `box` grown by every placed plant's bounds.
  BoundingBox GrowBounds(const BoundingBox& box) const;

  // ---- Persistence: for each kind "Enabled" and then the template's keys.

  void Save(PersistStream& stream);
  void Load(PersistStream& stream);

  // ---- The current template's records.

  // Appends the current template's records under the owner's ids: the
  // model picker (for the owner's class), the growth-limit box, for rows
  // the facing box and the angle, the "Plant Information" group, the
  // names, the starting age and the template's read-only values, each
  // taken from the template's own records.
  void AddTemplateRecords(PropRecordList& list, const TemplateProps& ids, int ownerClassId) const;
  // Hortane Photo: the current kind's symbol records (after the kind's
  // "Enabled") and legend records (last) under the owner's ids; reading and
  // editing them goes to the kind's plant. SetPhotoProp is true when the id
  // was one of them and the plant took the edit.
  static constexpr Plant::PhotoRecordIds kPhotoRecordIds{29, 34, 30, 31, 32, 33, 35, 36};
  void AddPhotoSymbolRecords(PropRecordList& list, int ownerClassId) const;
  void AddPhotoLegendRecords(PropRecordList& list) const;
  bool GetPhotoProp(int propertyId, QString& out, BlobList* blocks) const;
  bool SetPhotoProp(int propertyId, const QString& text, const BlobList* blocks);
  // The value of a template record id; false for another id.
  bool GetTemplateProp(const TemplateProps& ids, int propertyId, QString& out,
                       BlobList* blocks) const;
  // Sets the template's property; true when the id was one of the
  // editable ones (the owner then replaces its plants).
  bool SetTemplateProp(const TemplateProps& ids, int propertyId, const QString& text,
                       const BlobList* blocks);

 private:
  struct Kind {
    Plant* plant = nullptr;
    ControlRef ref;
    bool enabled = false;
  };
  std::array<Kind, kKindCount> kinds_;
  std::vector<Plant*> plants_;
  std::vector<ControlRef> plantRefs_;
  int current_ = 0;
  bool registered_ = false;
};

// ---- What rows and fills share of placing and picking.

// Puts a placed plant at the plan point turned to the heading (degrees)
// and re-places it on the ground under the point.
void PlacePlantAt(Plant& plant, const Point3& point, float headingDegrees);

// The pick kinds that rows and fills answer (1 and 5).
bool IsPlantPickKind(int kind);

// The pick ray meets the box stretched from 3600 below to 3600 above the
// zero level.
bool RayMeetsTallBounds(const PickContext& context, const BoundingBox& box);

// Picks the placed plants with a copy of the context; a hit on any of them
// is reported for the owner with its point and distance.
void PickPlacedPlants(PickContext& context, Object& owner, const std::vector<Plant*>& plants);

