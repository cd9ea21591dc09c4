#pragma once
// The walkthrough's run-time effects: particle sprays and smoke, fire,
// lights with their glow, positional sounds and water ripples.
//
// Each effect is a Control made by class id through the control table (it
// owns them), listed in the scene's running EffectList, stepped once per
// frame and drawn through the render context's deferred list. Effects exist
// only while the walkthrough runs (and while its scene is exported); none
// is saved in a design.
//
// An effect is described by a definition file "data\effect\<name>.txt" of
// key=value lines (the KeyValueTable format: leading blanks skipped, "//"
// comments, the key up to the first '=', a line without '=' invalidates the
// whole file). Models mark where effects go with parts named "fx_<name>".
// The EffectLibrary holds the definitions of every data folder and turns a
// definition into a running effect (CreateEffectByType).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "geometry/point.h"
#include "core/resource.h"

class KeyValueTable;
class LWScene;
class Model;
class Texture;
class Water;

// A definition: the file's base name (KeyValueTable::Name, case kept) and
// its key/value pairs in file order.
using EffectDefinition = KeyValueTable;

class Effect : public Control {
 public:
  static constexpr int kClassId = kClassEffect;

  // No owner, active.
  Effect(int id, uint32_t serial) : Control(id, serial) {}
  ~Effect() override;

  int GetClassId() const override { return kClassId; }

  // Effects draw themselves (most queue a deferred entry).
  void Draw(RenderContext* context) override = 0;

  // Takes the placement of a definition: the definition's keys, the
  // placement's position and its direction (the "fx_" part's normal).
  // CreateEffectByType calls it on every effect it makes, after the owner
  // is set; each type reads the keys it uses. Nothing here.
  virtual void Setup(const EffectDefinition& definition, const Point3& position,
                     const Point3& direction);

  // Advances the effect by one frame (global time and frame step of the
  // frame loop). False: the effect has finished and leaves the list.
  virtual bool Step() = 0;

  // The emitting switch: an inactive effect makes nothing new (no new
  // particles, no ripples) and is not exported, but it is still stepped
  // and drawn. SetExport is the same switch under the name water features
  // use.
  virtual void SetActive(bool on) { active_ = on; }
  void SetExport(bool on) { SetActive(on); }
  bool IsActive() const { return active_; }

  // Adds a copy of the effect to a walkthrough scene export when active;
  // nothing here.
  virtual void Export(LWScene& snapshot) {}

  // The water surface this effect stands for, when it stands for one (what
  // Object::GetEffect answers for water-bearing objects); null here.
  virtual Water* GetWater() const { return nullptr; }

  // The object or tool the effect belongs to (none at construction).
  void SetOwner(const Control* owner) { owner_.Set(owner); }
  void SetOwnerRef(const ControlRef& owner) { owner_ = owner; }
  const ControlRef& GetOwner() const { return owner_; }

 private:
  ControlRef owner_;
  bool active_ = true;
};

// The creator of the abstract base: makes nothing.
ControlCreator* GetCreatorEffect();

// ---- The running list.

// The scene's running effects in order. The list does not own them (the
// control table does): an effect that ends goes to the table's deletion
// queue and is deleted at the start of the next frame.
class EffectList {
 public:
  EffectList() = default;
  // Lets go of the effects without touching them: by then the control
  // table may have deleted them (the scene clears its list before it
  // goes).
  ~EffectList();
  EffectList(const EffectList&) = delete;
  EffectList& operator=(const EffectList&) = delete;

  // Appends the effect (null is ignored).
  void Add(Effect* effect);
  // Steps every effect in list order; one whose step answers false is
  // queued for deletion and taken out, and the effect that moves into its
  // place is stepped next.
  void Update();
  // Effect::Draw of every effect in list order.
  void Draw(RenderContext& context);
  // Queues every effect for deletion in list order and empties the list;
  // nothing while the program shuts down (the control table deletes the
  // effects itself then).
  void Clear();
  // Queues every effect whose owner reference names the owner for deletion
  // and takes it out, keeping the order of the others; null clears the
  // whole list.
  void RemoveEffectsOf(const Control* owner);
  // Queues the effect for deletion and takes it out when it is in the list.
  void Remove(Effect* effect);

  int Count() const { return static_cast<int>(effects_.size()); }
  Effect* At(int index) const { return effects_[static_cast<size_t>(index)]; }
  bool Contains(const Effect* effect) const;

 private:
  std::vector<Effect*> effects_;
};

// ---- The definitions.

// What decides whether lights and fire are made: the design's current
// time-of-day preset is a daylight one (morning, noon, afternoon: no light
// effects), and the design setting "FireEnabled".
struct EffectConditions {
  bool daylight = false;
  bool fireEnabled = true;
};
// The application registers where the conditions come from; without a
// source the defaults above hold. Returns the previous source.
using EffectConditionSource = EffectConditions (*)();
EffectConditionSource SetEffectConditionSource(EffectConditionSource source);
EffectConditions CurrentEffectConditions();

class EffectLibrary {
 public:
  EffectLibrary();
  ~EffectLibrary();
  EffectLibrary(const EffectLibrary&) = delete;
  EffectLibrary& operator=(const EffectLibrary&) = delete;

  // Empties the library, then reads every ".txt" file directly in
  // "data\effect\" of every data folder, in search-path order, through the
  // application's file manager. A file with a line without '=' is left out
  // silently. Without a file manager the library stays empty. True.
  bool Load();
  // Reads the listed files (stored or real paths) in order: the part of
  // Load after the listing.
  void LoadFiles(const QStringList& paths);
  // Adds a definition read elsewhere (its name is the table's name).
  void Add(const EffectDefinition& definition);
  void Clear();

  // The first definition whose name equals the name without regard to
  // case, in load order; null, with "Effect %s not found" logged, when
  // none does.
  const EffectDefinition* Find(const QString& name) const;
  // The "Type" of the definition ("" when it has none); empty and logged as
  // Find does when there is no such definition.
  QString FindType(const QString& name) const;

  // The running effect of a definition at the placement, owned by the
  // owner (may be null): "Particle" a ParticleEmitter, "Light" a
  // LightEffect (not in a daylight preset), "Sound" a SoundEffect, "Fire" a
  // FireEffect (only with "FireEnabled" on), each made by class id through
  // the current control table and set up from the definition. Null for a
  // missing definition or any other type. The caller lists it.
  Effect* CreateEffectByType(const QString& name, const Point3& position,
                             const Point3& direction, const Control* owner) const;

  int Count() const { return static_cast<int>(definitions_.size()); }
  const EffectDefinition& At(int index) const { return *definitions_[static_cast<size_t>(index)]; }

 private:
  std::vector<KeyValueTable*> definitions_;  // owned
};

// The walkthrough's one library and running list of the scene (the scene
// reaches them through its environment hooks).
EffectLibrary& GetSceneEffectLibrary();
EffectList& GetSceneEffectList();

// SceneWalkthrough::AddEffect: CreateEffectByType on the scene's library and, when an
// effect results, appended to the scene's list. Returns it or null.
Effect* AddSceneEffect(const QString& name, const Point3& position, const Point3& direction,
                       const Control* owner);
// SceneWalkthrough::AttachEffect: sets the owner and appends the effect to the list.
void AttachSceneEffect(Effect* effect, const Control* owner);

// ---- Placements in models.

// An "fx_" part of a model: the rest of its name, where it is (world
// space) and the unit normal it faces.
struct EffectPart {
  QString name;
  Point3 position;
  Point3 normal;
};

// Appends one placement per "fx_" part (any letter case) of the model that
// has a mesh with a triangle: the mean of its first mesh's vertices under
// the part's world matrix and the normal of its first triangle (turned
// round when the matrix mirrors).
void CollectEffectParts(Model& model, std::vector<EffectPart>& out);

// ---- Texture frames of sprites.

// The textures of a name: a name holding "%02d" is a numbered series
// (0, 1, 2 ... while the file exists; each missing probe logs); a series
// without a first frame gives "default.tga"; any other name is one texture.
// Counted references; the list is emptied first.
void LoadTextureFrames(const QString& name, std::vector<ResRef<Texture>>& frames);
