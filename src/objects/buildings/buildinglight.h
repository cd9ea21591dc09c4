#pragma once
// BuildingLight: a light fixture model set into a house wall (a porch or
// wall lamp). It is a wall object (objects/general/wallobject.h): attached
// to one wall segment of its house at an elevation above the wall's foot,
// following the house on every rebuild. On top of that it carries a light:
// colour, reach, beam angle, and the shadow and corona options.
//
// The light itself comes from the fixture model: each of its effect parts
// whose effect definition is a light gives one light record (the place and
// direction of the lamp). What reads the effect definitions, makes the
// walkthrough's light effects and draws a light's area of influence in the
// plan belongs to the rendering side and the walkthrough, which register a
// LightEffectsService. Without one the light keeps no records, makes no
// effects and draws only its fixture.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "objects/builders/lightparams.h"
#include "objects/general/lighteffects.h"
#include "objects/general/wallobject.h"

class Model;
class RenderContext;

template <class T>
class PropTable;

class BuildingLight : public WallObject, public LightParams {
 public:
  static constexpr int kClassId = kClassBuildingLight;

  // Property ids of the light's own records.
  static constexpr int kPropLightTitle = 11;
  static constexpr int kPropRange = 12;
  static constexpr int kPropBeamAngle = 13;
  static constexpr int kPropColour = 14;
  static constexpr int kPropCorona = 15;
  static constexpr int kPropShowCone = 16;
  static constexpr int kPropShadows = 17;

  static constexpr int32_t kVersion = 100;
  static constexpr float kMinLightSize = 4.0f;
  static constexpr float kMaxLightSize = 48.0f;
  static constexpr float kDefaultElevation = 70.0f;
  static constexpr const char* kDefaultModel = "data\\building\\light\\House Light5.qvm";
  static constexpr const char* kSymbolName = "data\\symbol\\other\\Light1.sym";

  // The wall object with the size limits 4 and 48, a white light reaching
  // 36 inches in a 90 degree beam, with corona and the area of influence
  // shown, without ray-traced shadows.
  BuildingLight(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  // "Version" (100), "LightColor", "Range", "BeamAngle", "CastShadows",
  // "ShowCone", "AddCorona", then the wall object's keys. Files before
  // version 100 hold only "LightColor" and an unused "Wattage"; a file
  // without "LightColor" gives a black light.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The fixture; a selected light with its area of influence on adds the
  // area in its colour at alpha 100.
  void DrawPlanOutline(RenderContext& context) override;
  // The walkthrough starts: the model is taken again so that its light
  // effects are made.
  void OnLivewalkStart() override { Rebuild(); }
  // The wall object's placement; then the lamps are read from the model.
  void SetMatrix(const Matrix4& matrix) override;
  // 12 range, 13 beam angle, 14 colour and 17 shadows change the light
  // effects and rebuild; 15 corona and 16 the area of influence are only
  // stored; the others are the wall object's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // "Edit House Light", the wall object's records with the light library's
  // model picker, then range, beam angle, colour, corona, area of
  // influence and shadows.
  void GetProps(PropRecordList& list) override;
  // One "Building" / "House Light" line named by the model, quantity 1.
  void AddToMaterialsList() override;
  // The light's settings from the defaults (colour 14, range 12, beam 13,
  // shadows 17, area of influence 16, corona 15), then the wall object's
  // set-up with the model of record 4 and the elevation of record 7, and
  // in Hortane Photo the symbol of record 9.
  void InitAt(const Point3& position, const PropRecordList& defaults) override;
  // The wall object's model change, then the model's light effects.
  void SetModel(const QString& path, const Matrix4& matrix) override;

  // Takes the current model again at its current placement.
  void Rebuild();
  // The requested plan symbol, or the light symbol when none is asked for.
  static QString GetSymbolName(const QString& requested);
  QString GetDefaultSymbol(const QString& current) const override {
    return GetSymbolName(current);
  }

  uint32_t GetLightColour() const { return colour_; }
  const std::vector<LightRecord>& GetLightRecords() const { return lightRecords_; }
  LightSettings GetLightSettings() const;

  // The add tool's options: "Add House Light", the wall object's options
  // group, the light library's picker with the default fixture, the
  // elevation 70, range 36, beam angle 90, white, corona on and shadows
  // off; in Hortane Photo the light symbol.
  static PropRecordList& ClassPropList();
  // The lamp settings' properties.
  static const PropTable<BuildingLight>& Props();

 private:
  void RefreshLightRecords();

  std::vector<LightRecord> lightRecords_;
};

class CreatorBuildingLight final : public ClassCreator<BuildingLight> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorBuildingLight();
