#pragma once
// Landscape lights: library light fixtures placed like any accessory (a
// model from the light folder with position, elevation, size and angles)
// that are also light sources. The model's effect parts name walkthrough
// effect definitions; each that is a light becomes one lamp of the light
// (a LightRecord), lit in the walkthrough at night with the light's own
// colour, reach, beam, shadows and glow. A selected light shows the volume
// it lights in the plan ("Show area of influence").
//
// Reading the effect definitions, making the walkthrough's light effects
// and drawing the area of influence belong to the rendering side and the
// walkthrough: the light hands them to the registered LightEffectsService
// (objects/general/lighteffects.h), as the house light does. Without one the
// light keeps its settings and draws its fixture only.
//
// The light is also the base of the street light (streetlight.h), which
// keeps everything here and changes its class, picker, panel, materials
// line and the size of its glow.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/builders/lightparams.h"
#include "objects/builders/modellibrary.h"
#include "objects/general/accessory.h"
#include "objects/general/lighteffects.h"

template <class T>
class PropTable;

class Light : public Accessory, public LightParams {
 public:
  static constexpr int kClassId = kClassLight;

  // Property ids of the light's own records.
  static constexpr int kPropLightTitle = 17;
  static constexpr int kPropRange = 18;
  static constexpr int kPropBeamAngle = 19;
  static constexpr int kPropColour = 20;
  static constexpr int kPropCorona = 21;
  static constexpr int kPropShowCone = 22;
  static constexpr int kPropShadows = 23;

  // The value written as "Version"; files below it hold only "Color" and
  // an unused "Wattage".
  static constexpr int32_t kVersion = 100;
  // Fixtures are small: the size sliders end at 10 feet (the typed limits
  // stay the accessory's).
  static constexpr float kSizeSliderMax = 120.0f;

  static constexpr const char* kModelFolder = "data\\light\\";
  static constexpr const char* kDefaultModel = "data\\light\\Light174.qvm";

  // An accessory with a white light reaching 36 inches in a 90 degree
  // beam, with corona and the area of influence shown, without ray-traced
  // shadows; its lamps are read at the first update.
  Light(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // The accessory's update, then the lamps and effects when they are due.
  void Update() override;
  // The fixture; a selected light with its area of influence on adds the
  // area in its colour at alpha 100.
  void DrawPlanOutline(RenderContext& context) override;
  void AddToIndex() override;
  // The accessory's rebuild; the lamps are due again (they moved).
  void Rebuild() override;
  // Walkthrough start and end: the accessory's part effects (or their
  // reset), then the lamps and effects at once.
  void CreateEffects() override;
  void OnLivewalkEnd() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // One "Landscaping - Other" / "Landscape Light" line naming the model.
  void AddToMaterialsList() override;
  // The accessory's keys, then "Version" (100), "Color", "Range",
  // "BeamAngle", "CastShadows", "ShowCone", "AddCorona".
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  // 18 range, 19 beam angle, 20 colour and 23 shadows change the lamps'
  // effects; 21 corona and 22 the area of influence are only stored; the
  // others are the accessory's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // "Edit Landscape Light", the accessory's rows without "Align to
  // terrain", the light library's picker, and range, beam angle, colour,
  // corona, area of influence and shadows before the "Advanced" group.
  void GetProps(PropRecordList& list) override;

  // ---- The operations lights add, in slot order.

  // Sets a new light up at the position from a default list: model (4),
  // elevation (6), colour (20), range (18), beam angle (19), shadows (23),
  // area of influence (22) and corona (21); the model at its own size,
  // upright, not aligned to the terrain.
  virtual void SetupAt(const Point3& position, const PropRecordList& defaults);
  // Factors on each light effect's corona and intensity.
  virtual float GetCoronaScale() const { return 1.0f; }
  virtual float GetIntensityScale() const { return 1.0f; }

  // ---- Non-virtual operations.

  // Reads the lamps from the model again and, while the walkthrough runs,
  // makes their effects with the light's settings; the model taken again
  // once the walkthrough is over, so that what the effects changed on it
  // is undone.
  void RebuildLightEffects();
  LightSettings GetLightSettings() const;

  bool EffectsDirty() const { return effectsDirty_; }
  const std::vector<LightRecord>& GetLightRecords() const { return lightRecords_; }

  // The class's default-property list (the add tool's options): "Add
  // Landscape Light", the accessory's options without "Align to terrain",
  // the light library's picker on the path light, then range 36, beam
  // angle 90, white, corona on and shadows off.
  static PropRecordList& ClassPropList();
  // The lamp settings' properties.
  static const PropTable<Light>& Props();

  // A light with a model library of its own (street lights, pool lights):
  // its title record, the library's model picker and the class it belongs
  // to.
  using Library = modellibrary::Library;

 protected:
  // The panel: the kind's "Edit %s" title, then the light's rows with the
  // library's picker in place of the model row.
  void GetLibraryProps(PropRecordList& list, const Library& library);
  // The default list: the kind's "Add %s" title, then the light's defaults
  // after their title with the library's picker on the default model.
  static void BuildLibraryDefaults(PropRecordList& list, const Library& library,
                                   const char* defaultModel);

 private:
  bool effectsDirty_ = true;
  // The walkthrough's effects were made on the current model.
  bool effectsMade_ = false;
  std::vector<LightRecord> lightRecords_;
};

using CreatorLight = ListedClassCreator<Light>;

ControlCreator* GetCreatorLight();
