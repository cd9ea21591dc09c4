#pragma once
// Fountains: library fountain models (from "data\fountain\") placed like any
// other accessory. The model's "fx_" parts say where water comes out: the
// fountain turns bell and trumpet parts into water sheets around the part
// (shown while designing too), curtain parts into a film running out over
// the surfaces below (walkthrough only), and, while the walkthrough runs,
// ripples the sheets in time with a droplet stream. Its water meshes draw
// with the fountain's own material inputs (transparency, break-up
// textures).
//
// Flow rate, transparency, spray size and density and the sound volume are
// kept in the design file only; the panel shows the accessory's rows with
// the fountain library's model picker.

#include <QString>
#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

class FountainBody;
class FountainBodyMaker;
template <class T>
class PropTable;
class ShaderState;
class RenderMaterial;

// True for a non-empty name that begins "fx_waterfall", or begins
// "fx_wfall" with no "_" from its ninth character on (without regard to
// case): a curtain part. "fx_wfall<n>_<corner>" marks a waterfall's corner
// instead.
bool IsFountainCurtainPartName(const QString& name);

class Fountain : public Accessory {
 public:
  static constexpr int kClassId = kClassFountain;
  static constexpr int kPropTitle = 17;
  static constexpr const char* kModelFolder = "data\\fountain\\";
  static constexpr const char* kDefaultModel = "data\\fountain\\Fountain5.qvm";

  // Stream kinds.
  static constexpr int kBell = 0;
  static constexpr int kTrumpet = 1;
  static constexpr int kCurtain = 2;

  static constexpr float kDefaultFlowRate = 20.0f;
  static constexpr float kDefaultTransparency = 10.0f;
  static constexpr float kDefaultSpraySize = 50.0f;
  static constexpr float kDefaultSprayDensity = 50.0f;
  static constexpr int kDefaultSoundVolume = 100;

  // Takes its textures through the registered body maker; effects dirty.
  Fountain(int id, uint32_t serial);
  // Deletes the streams and gives the textures back.
  ~Fountain() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // The accessory's update; effects rebuilt after a re-filing or when
  // dirty outside an update; the streams animated in the walkthrough.
  void Update() override;
  // The fountain's water meshes: their textures, the break-up textures,
  // the specular, and the kind and colour with the fountain's
  // transparency.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // The accessory's keys, then "FlowRate", "Transparency", "SpraySize",
  // "SprayDensity", "SoundVolume"; missing keys read 0.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Water glow 1, then the accessory's drawing.
  void DrawModel(RenderContext& context) override;
  void AddToIndex() override;
  void RemoveFromIndex() override;
  // The accessory's share of the walkthrough snapshot, then a flowing
  // copy of each stream of water.
  void CollectAllResources(LWScene& record) override;
  // Walkthrough start and end: rebuilt with or without the streams.
  void CreateEffects() override;
  void OnLivewalkEnd() override;
  // A drag has no streams; the first update after it rebuilds them.
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  // The accessory's rows under "Edit Fountain", the model row a picker
  // over the fountain folder.
  void GetProps(PropRecordList& list) override;
  // "Water Features" / "Fountain", one.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // ---- Accessory operations.

  // The accessory's placement, then the effects are dirty.
  void Rebuild() override;
  // The streams go first: their water meshes belong to the old model.
  void SetModel(const QString& path) override;

  // ---- The fountain's own.

  // A new fountain: the model at its own size, unturned, not aligned to the
  // terrain, scaled evenly, at the position and elevation; then its
  // effects.
  void SetupAt(const QString& path, const Point3& position, float elevation);
  // Rebuilds the water from the current model (see the class comment).
  void RebuildEffects();
  void ClearStreams();
  int StreamCount() const;
  // The model has water of its own (sheets, curtains, ripple points or
  // walkthrough effects) after the last rebuild.
  bool HasWater() const { return hasWater_; }
  bool EffectsDirty() const { return effectsDirty_; }

  float GetFlowRate() const { return flowRate_; }
  float GetTransparency() const { return transparency_; }
  float GetSpraySize() const { return spraySize_; }
  float GetSprayDensity() const { return sprayDensity_; }
  int GetSoundVolume() const { return soundVolume_; }
  // The fraction clamp((FlowRate - 10) / 90, 0, 1) that picks the stream
  // animation.
  float FlowFraction() const;

  static PropRecordList& ClassPropList();
  // The fountain's own keys (the file's only: the panel has no rows for
  // them).
  static const PropTable<Fountain>& Props();

 private:
  FountainBodyMaker* LiveMaker() const;
  bool WalkthroughRunning() const;

  float flowRate_ = kDefaultFlowRate;
  float transparency_ = kDefaultTransparency;
  float spraySize_ = kDefaultSpraySize;
  float sprayDensity_ = kDefaultSprayDensity;
  int soundVolume_ = kDefaultSoundVolume;
  bool effectsDirty_ = true;
  bool hasWater_ = false;
  FountainBody* body_ = nullptr;
  FountainBodyMaker* bodyMaker_ = nullptr;
};

using CreatorFountain = ListedClassCreator<Fountain>;

ControlCreator* GetCreatorFountain();
