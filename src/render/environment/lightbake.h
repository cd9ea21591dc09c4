#pragma once
// The walkthrough's light bake. When a walkthrough starts with shadows on
// (and before scene and model previews) a lightmap manager is made, given
// the sun and the time of day's colours (SetLighting), lights every
// lightmapped mesh and the terrain once (Build) and is destroyed again. The
// results stay with the meshes: a colour per vertex, or lightmap
// coordinates into shared lightmap sheets.
//
// A build visits its participants three times: pass 0 counts what will be
// lit, pass 1 lights it, pass 2 finishes. Objects push a lighting mode
// around their own geometry; the mode on top of the stack decides how the
// sun reaches what is lit while it is there.
//
// A light sample is four floats: red, green and blue are the summed local
// light, alpha is the sun factor (0 no sun, 1 full sun). Only the vertex
// result (LightAt) folds in the sun and ambient colours.
//
// Local lights are the spot-light effects of the scene's effect list; the
// sun is the manager's own directional light. Shadows come from the shadow
// map cache of the build, lightmapped meshes are lit into lightmap sheets
// (chartraster.h), and the progress dialog is the application's
// (BakeProgress).
//
// Threads: the bake runs on the user-interface thread; batches of lit
// points (SampleLights, LightPoints) are split over a pool of worker
// threads with the same results as one thread (batches too small to be
// worth handing over stay on the calling thread); the sheets' finishing
// and the shadow maps' read-back share the same pool. Progress, message
// pumping and all drawing stay on the calling thread.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/environment/chartraster.h"
#include "render/environment/lighteffect.h"
#include "render/mesh.h"

class BakeThreads;
class LightmapSheet;
class Model;
class ShadowMapCache;
class Texture;
struct Vertex;

// The lighting modes objects push around their own geometry.
struct LightingMode {
  static constexpr int Standard = 0;         // directional sun with the surface's cosine
  static constexpr int Overhead = 1;         // the sun from straight above
  static constexpr int OverheadSunOnly = 2;  // the same without local lights
  static constexpr int Foliage = 3;          // jittered, back faces a quarter, two-sided
  static constexpr int Billboard = 4;        // shadow only, jittered
  static constexpr int Picture = 5;          // shadow only, two-sided
};

// The dialog of a running build: caption, range, position, message pump
// and the Cancel button's state.
class BakeProgress {
 public:
  virtual ~BakeProgress();
  virtual void SetCaption(const QString& caption) = 0;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPos(int position) = 0;
  virtual void PumpMessages() = 0;
  virtual bool IsCancelled() const = 0;
};

// The application's progress dialog for builds (empty: none, as in tools
// and tests).
using BakeProgressFactory = std::function<std::unique_ptr<BakeProgress>(const QString& title)>;
void SetBakeProgressFactory(BakeProgressFactory factory);

// What SetLighting takes.
struct LightingSetup {
  int shadowQuality = 2;
  Point3 sunDirection{0.0f, -1.0f, 0.0f};
  Point3 sunColour{1.0f, 1.0f, 1.0f};
  Point3 ambientColour{0.0f, 0.0f, 0.0f};
};

// The manager: the class "LMapMgr" of the class table.
class LightmapManager final : public Control, public LMapMgr, public ChartLightSource {
 public:
  static constexpr int kClassId = kClassLMapMgr;
  // Passes of a build.
  static constexpr int kPrepare = 0;
  static constexpr int kLight = 1;
  static constexpr int kFinish = 2;
  // LMapMgr::LightPoint's flag: the standard mode's sun factor includes
  // the surface's cosine to the sun (vertex colours; lightmap texels leave
  // the cosine to their shader).
  static constexpr int kFacing = 0x1;
  // The radius of the super-sampling pattern, inches.
  static constexpr float kSampleRadius = 0.75f;

  LightmapManager(int id, uint32_t serial);
  ~LightmapManager() override;
  int GetClassId() const override { return kClassId; }
  void OnDeviceLost() override;

  // Stores the lighting and pushes the standard mode as the stack's bottom;
  // call once, before Build.
  void SetLighting(const LightingSetup& setup);
  // Lights the model, or the whole scene with none. False when cancelled.
  bool Build(const QString& title, Model* model = nullptr);

  // ---- What participants use (LMapMgr).
  int Phase() const override { return pass_; }
  bool StopRequested() const override { return IsCancelled(); }
  int CurrentMode() const override;
  void AddExpectedCounts(int triangles, int points) override;
  void AddBounds(const BoundingBox& box) override;
  Point3 LightAt(const Point3& point, const Point3& normal) override;
  void PushMode(int mode) override;
  void PopMode() override;
  Color4 LightPoint(const Point3& point, const Point3& normal, bool shadowTest,
                    int flags = 0) override;
  // LightAt and LightPoint over the worker threads (LightPoints).
  void LightAtBatch(const Point3* points, const Point3* normals, size_t count,
                    Point3* out) override;
  void LightPointBatch(const Point3* points, const Point3* normals, size_t count,
                       bool shadowTest, int flags, Color4* out) override;

  int GetPass() const { return pass_; }
  bool IsCancelled() const override { return cancelled_.load(std::memory_order_relaxed); }
  // Sets the cancelled state (the progress dialog's Cancel does it too).
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  int ModeDepth() const { return static_cast<int>(modes_.size()); }
  const std::vector<LightEffect*>& GetActiveLights() const { return active_; }
  const std::vector<LightEffect*>& AllLights() const { return all_; }
  LightEffect* SunLight() const { return sun_.get(); }
  LightEffect* ChartLight() const { return chartLight_; }
  void SetReceivesShadows(bool on) { receives_ = on; }
  // The light at one point, counted and with the progress check; a
  // cancelled build gives (0, 0, 0, 1).
  Color4 LightPointAt(const Point3& point, const Point3& normal, bool shadows, bool facing);
  // The light at one point without counting (super-sampled where the
  // mode and quality ask for it).
  Color4 SampleLight(const Point3& point, const Point3& normal, bool shadows, bool facing);
  // Batches: the same for every point, split over the worker threads.
  // LightPoints counts the points and reports progress as they are lit (on
  // the calling thread, between its own chunks); both give (0, 0, 0, 1)
  // for the points left once cancelled.
  void SampleLights(const LitPoint* points, size_t count, Color4* out);
  void LightPoints(const LitPoint* points, size_t count, Color4* out);
  // Lights one lightmapped mesh into the sheets; the sheet texture, or null
  // on the software device and when cancelled.
  Texture* LightMesh(const Matrix4& world, const Vertex* vertices, int vertexCount,
                     const uint16_t* indices, int indexCount, std::vector<LightmapChart>& charts);
  // ---- What the chart rasterizing uses (ChartLightSource).
  bool CountTriangle() override;
  Color4 SampleTexel(const Point3& point, const Point3& normal) override;
  void SampleTexels(const LitPoint* points, size_t count, Color4* out) override;
  void SetChartLight(LightEffect* light) override { chartLight_ = light; }
  const Matrix4& SunView() const override { return sunView_; }
  float TexelSize() const override { return texelSize_; }

  // The progress check; true to go on.
  bool ReportProgress();

  // ---- Settings and counts.
  int ShadowQuality() const { return quality_; }
  int SampleCount() const;
  const Point3& SunDirection() const { return sunDirection_; }
  const Point3& SunColour() const { return sunColour_; }
  const Point3& AmbientColour() const { return ambientColour_; }
  int ExpectedTriangles() const { return expectedTriangles_; }
  int ExpectedPoints() const { return expectedPoints_; }
  int LitTriangles() const { return litTriangles_; }
  int LitPoints() const { return litPoints_; }
  int SheetCount() const;

  // Worker threads for batches (0: one per core, the default).
  void SetThreadCount(int count);
  int ThreadCount() const;
  // Where shadows come from instead of the build's shadow maps (not owned;
  // null: the maps). Its answers must not depend on the calling thread.
  void SetShadowSource(LightShadowSource* source) { shadowSource_ = source; }
  ShadowMapCache* ShadowMaps() const { return shadows_.get(); }
  LightmapSheet& Sheet() { return *sheet_; }
  // The dialog of the next build (instead of the registered factory's).
  void SetProgress(std::unique_ptr<BakeProgress> progress);

 private:
  struct Sample;
  void VisitParticipants(Model* model);
  void EndBuild();
  Sample LightSample(const Point3& point, const Point3& normal, bool shadows, bool facing) const;
  Sample SampleLightRaw(const Point3& point, const Point3& normal, bool shadows,
                        bool facing) const;
  float ShadowAt(const Point3& point, float cosine) const;
  LightShadowSource* LocalShadows() const;
  float SunStandard(const Point3& p, const Point3& n, bool shadows, bool facing) const;
  float SunOverhead(const Point3& p, const Point3& n, bool shadows) const;
  Sample SunFoliage(const Point3& p, const Point3& n, bool shadows) const;
  Sample SunFlat(const Point3& p, bool shadows, bool jitter) const;
  void Batch(const LitPoint* points, size_t count, Color4* out, bool counted);
  void KeepAlive();
  bool LowEnd() const;
  // The pool for ThreadCount() threads, made as needed; null for one thread.
  BakeThreads* Workers();
  // body(0) .. body(count - 1) over the pool, back when all are done (the
  // sheets' finishing and the shadow maps' read-back use it).
  void ParallelFor(size_t count, const std::function<void(size_t)>& body);

  class CacheReader;
  void PrepareShadows(const BoundingBox& box);

  std::unique_ptr<ShadowMapCache> shadows_;
  std::unique_ptr<CacheReader> reader_;
  LightShadowSource* shadowSource_ = nullptr;
  std::unique_ptr<LightmapSheet> sheet_;
  std::unique_ptr<BakeProgress> progress_;
  std::unique_ptr<BakeThreads> threads_;
  std::unique_ptr<LightEffect> sun_;
  int pass_ = kPrepare;
  int expectedTriangles_ = 0;
  int expectedPoints_ = 0;
  int litTriangles_ = 0;
  int litPoints_ = 0;
  int lastPosition_ = 0;
  int64_t progressScale_ = 1;
  uint32_t lastReport_ = 0;
  uint32_t lastPump_ = 0;
  std::atomic<bool> cancelled_{false};
  Point3 sunDirection_{0.0f, -1.0f, 0.0f};
  Point3 sunColour_{1.0f, 1.0f, 1.0f};
  Point3 ambientColour_{0.0f, 0.0f, 0.0f};
  Matrix4 sunView_;
  int quality_ = 2;
  float texelSize_ = 4.0f;
  std::vector<int> modes_;
  std::vector<LightEffect*> all_;
  std::vector<LightEffect*> active_;
  LightEffect* chartLight_ = nullptr;
  bool receives_ = true;
  int threadCount_ = 0;
};

// The creator of the class "LMapMgr", for the registration.
ControlCreator* GetCreatorLMapMgr();

// Registers the lightmap data of meshes (the factory of render/mesh.h).
void RegisterLightmapData();
