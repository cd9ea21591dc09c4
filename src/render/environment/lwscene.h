#pragma once
// The walkthrough scene snapshot: one file that carries a whole 3-D design
// from the full edition to the photo edition. It holds the design's models
// merged into one, copies of its moving water (surfaces, falling sheets,
// flowing meshes), its drip sources, particle emitters, fires and light
// glows, and the design file itself.
//
// File layout (little-endian): the merged model in the model-file format
// from offset 0; a 52-byte header (magic 0x90387594, version 100, header
// size 52, the seven record counts, the design's offset and size, and the
// offset just after it); the records in the order waters, water flows,
// water sheets, drippers, particle emitters, fires, glows; then the design
// file byte for byte. Everything is moved horizontally so that the merged
// model's box stands centred on the origin at its true height.
//
// The full edition fills a snapshot from the running walkthrough and
// writes it (ExportLWScene); the photo edition reads it (LWScene::Read).
// The reader takes nothing on trust: every magic, version, count, offset
// and size is checked against the bytes left, and a damaged file ends the
// reading with false (what was read until then stays).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/datastream.h"
#include "geometry/point.h"

class LWCorona;
class LWFireEffect;
class LWParticleEmitter;
class LWWater;
class LWWaterFlow;
class LWWaterSheet;
class Mesh;
class Model;
class PlanOutline;
class RenderContext;
class Scene;
class PondSnapshotSink;
class SnapshotWaterSink;
class Water;
struct BoundingBox;
struct WaterDripper;

class LWScene {
 public:
  static constexpr uint32_t kMagic = 0x90387594u;
  static constexpr uint32_t kVersion = 100;
  static constexpr uint32_t kHeaderSize = 52;

  // The header's fields in file order.
  struct Header {
    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    uint32_t size = kHeaderSize;
    uint32_t waters = 0;
    uint32_t flows = 0;
    uint32_t sheets = 0;
    uint32_t drippers = 0;
    uint32_t particles = 0;
    uint32_t fires = 0;
    uint32_t coronas = 0;
    uint32_t designOffset = 0;
    uint32_t designSize = 0;
    uint32_t end = 0;
  };

  LWScene();
  // Destroys the flow, particle and fire controls at once (not through
  // the deletion queue) and deletes every copy it owns.
  ~LWScene();
  LWScene(const LWScene&) = delete;
  LWScene& operator=(const LWScene&) = delete;

  // ---- Filling during the export. Each ignores null and takes what it
  // is given (controls by reference: the snapshot destroys them).
  void AddModel(Model* model);
  void AddWater(LWWater* copy);
  // A copy of the live water unless one was made from it already; the
  // copy (new or found).
  LWWater* AddWaterOf(const Water& live);
  void AddWaterSheet(LWWaterSheet* copy);
  void AddWaterFlow(LWWaterFlow* flow);
  void AddParticleEmitter(LWParticleEmitter* emitter);
  void AddFireEffect(LWFireEffect* fire);
  void AddCorona(LWCorona* corona);
  // A drip source on the copy made from the live water; nothing when that
  // water was not copied.
  void AddDripper(const Water* live, int cell, float amount, float interval);
  // A live mesh that a flow copy stands for: the merged model leaves it
  // out, so that the water is not there twice.
  void LeaveOutOfModel(const Mesh* live);
  // A solid that a water feature cuts out of the ground (not owned; it
  // must live until the snapshot is written). With any, the merged model
  // gets its clipping part.
  void AddCutSolid(const PlanOutline* solid);

  // ---- Writing.

  // Every record, in file order, each moved by the offset; false when the
  // stream took fewer bytes than written.
  bool WriteRecords(DataStream& stream, const Point3& offset);
  // The header of the current counts with the design's place.
  Header MakeHeader(uint32_t designOffset, uint32_t designSize, uint32_t end) const;
  static bool WriteHeader(DataStream& stream, const Header& header);
  // The whole file after the merged model was prepared (moved by the
  // offset): the model, the header's room, the records, the design copied
  // from `design` (read from its start), then the header. False when the
  // model or anything after it could not be written; without a model
  // write no header is written.
  bool WriteFile(DataStream& out, Model& merged, const Point3& offset, DataStream& design);
  // The export's writing: the models merged and centred (the offset
  // stored), then WriteFile. False, with nothing written, for an empty
  // design (no model, or a box shorter than 0.00001 on every side).
  bool WriteSnapshot(DataStream& out, DataStream& design);
  const Point3& Offset() const { return offset_; }

  // ---- Reading.

  // Reads a snapshot from the stream's position (its start). False when
  // the model, the header or a record cannot be read, or the design does
  // not end where the header says (logged).
  bool Read(DataStream& stream);
  // Writes the design copy to a new file; true when every byte was
  // written. The copy is rewound either way.
  bool SaveDesignCopy(const QString& path);

  // Switches the water copies' wave animation; nothing when unchanged.
  void SetWaterEffects(bool on);
  bool WaterEffects() const { return waterEffects_; }

  // ---- Over the photograph.

  // One frame of the snapshot's effects: with the water effects on, every
  // drip source disturbs its water when due, then every particle emitter
  // and every fire steps, and the scene is marked for redrawing so that
  // they keep moving. Nothing with the water effects off.
  void Update();
  // Under the merged model's root matrix (multiplied into the context's):
  // every water surface; with the water effects on, then the flows, the
  // falling sheets, the fires, the particle emitters and, at night only,
  // the glows.
  void DrawExtras(RenderContext& context, bool night);

  // ---- Contents.
  const QString& Folder() const { return folder_; }
  void SetFolder(const QString& folder) { folder_ = folder; }
  const std::vector<Model*>& Models() const { return models_; }
  const std::vector<LWWater*>& Waters() const { return waterList_; }
  const std::vector<LWWaterSheet*>& Sheets() const { return sheetList_; }
  const std::vector<WaterDripper*>& Drippers() const { return dripperList_; }
  const std::vector<LWCorona*>& Coronas() const { return coronaList_; }
  const std::vector<const Mesh*>& LeftOutMeshes() const { return leftOut_; }
  const std::vector<const PlanOutline*>& CutSolids() const { return cutSolids_; }
  // The live controls (destroyed ones are left out).
  std::vector<LWWaterFlow*> Flows() const;
  std::vector<LWParticleEmitter*> Particles() const;
  std::vector<LWFireEffect*> Fires() const;
  // The merged model read from a file (null before).
  Model* GetModel() const { return model_.get(); }
  MemStream& DesignCopy() { return designCopy_; }

 private:
  QString folder_;
  std::vector<Model*> models_;  // not owned
  // Owned copies; the plain lists mirror them for the callers.
  std::vector<std::unique_ptr<LWWater>> waters_;
  std::vector<LWWater*> waterList_;
  std::vector<ControlRef> flows_;
  std::vector<std::unique_ptr<LWWaterSheet>> sheets_;
  std::vector<LWWaterSheet*> sheetList_;
  std::vector<std::unique_ptr<WaterDripper>> drippers_;
  std::vector<WaterDripper*> dripperList_;
  std::vector<ControlRef> particles_;
  std::vector<ControlRef> fires_;
  std::vector<std::unique_ptr<LWCorona>> coronas_;
  std::vector<LWCorona*> coronaList_;
  std::vector<const Mesh*> leftOut_;
  std::vector<const PlanOutline*> cutSolids_;
  std::unique_ptr<Model> model_;
  MemStream designCopy_;
  Point3 offset_;
  bool waterEffects_ = true;
};

// What the export changes of the program's settings for its walkthrough
// start and puts back afterwards: the time-of-day preset (evening, so that
// lights and glows exist), the shadow quality (0: no lightmaps) and the
// full-screen walkthrough (off). The application registers where they
// live; without a registration they stay as they are.
struct LWSceneExportSettings {
  int timeOfDay = 5;
  int shadowQuality = 0;
  bool fullScreen = false;
};
class LWSceneExportHost {
 public:
  virtual ~LWSceneExportHost();
  virtual LWSceneExportSettings GetSettings() const = 0;
  virtual void SetSettings(const LWSceneExportSettings& settings) = 0;
};
LWSceneExportHost* SetLWSceneExportHost(LWSceneExportHost* host);

// The evening preset the export runs under.
inline constexpr int kLWSceneExportTimeOfDay = 5;

// Merges the models into one named "temp": each cloned without the meshes
// of `leftOut`, its transforms baked, its root a child of the merged root;
// the result owns its meshes and has no second pass. Null without any
// model.
std::unique_ptr<Model> MergeLWSceneModels(const std::vector<Model*>& models,
                                          const std::vector<const Mesh*>& leftOut = {});

// The name of the merged model's clipping part.
inline constexpr const char* kLWSceneClipPart = "fx_clipmesh";
// Adds the clipping part as the first child of the merged model's root: a
// box 48 beyond the model's bounds on the four sides, from min(bottom -
// 12, -0.1) up to the ground (0), plain white (shader kind 25), with what
// lies inside the cut solids taken out. Nothing without a solid.
void AddLWSceneClipPart(Model& merged, const BoundingBox& bounds,
                        const std::vector<const PlanOutline*>& solids);

// While it lives, the rendering layer's moving water (the falling sheets
// of pools, the streams of fountains) and the pools' cut solids reach the
// snapshots that objects add themselves to. The export holds one while it
// collects.
class LWSceneWaterHandover {
 public:
  LWSceneWaterHandover();
  ~LWSceneWaterHandover();
  LWSceneWaterHandover(const LWSceneWaterHandover&) = delete;
  LWSceneWaterHandover& operator=(const LWSceneWaterHandover&) = delete;

 private:
  SnapshotWaterSink* previous_ = nullptr;
  PondSnapshotSink* previousPond_ = nullptr;
};

// Full edition: writes the walkthrough snapshot of the scene to the path
// (the design saved to a temporary file, a prepare-only walkthrough start
// with its settling rounds, every placed object's model and water, every
// running effect's copy, then the file). False when the design cannot be
// saved, the walkthrough cannot start, the file cannot be written or the
// design is empty.
bool ExportLWScene(Scene& scene, const QString& path);
// What the export collects: the models and water of every shown object the
// user placed, then the copies of the running effects.
void CollectLWSceneObjects(Scene& scene, LWScene& snapshot);
