/*
 * Computes the light that falls on the points of a scene or of a single model. Build visits the
 * participants three times, to prepare, to light and to finish, and they call back for light by
 * point, batch or mesh. A result keeps the local lights as a colour and the sun as a separate
 * factor. Batch draws the shadow maps it needs on the calling thread and then shares the points
 * with BakeThreads, whose workers only read the maps. Counting, progress, cancelling by the dialog
 * and random jitter stay on the calling thread.
 */
#include "render/environment/lightbake.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/object.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/random.h"
#include "objects/terrain/terrainlighting.h"
#include "render/device.h"
#include "render/environment/effect.h"
#include "render/environment/lightmapdata.h"
#include "render/environment/lightmapsheet.h"
#include "render/environment/shadowmap.h"
#include "render/model.h"
#include "render/terrainlightbake.h"
#include "util/appservices.h"
#include "util/timer.h"

BakeProgress::~BakeProgress() = default;

namespace {

BakeProgressFactory& ProgressFactory() {
  // Built at the first call, so it is ready even when another static initialiser sets the factory.
  static BakeProgressFactory factory;
  return factory;
}

constexpr uint32_t kReportPeriodMs = 250;
constexpr int kReportStep = 10;
// Points a thread takes at a time: 130 points make chunks of 64, 64 and 2.
constexpr size_t kChunk = 64;
// Batches of fewer light samples than this are lit on the calling thread.
constexpr size_t kParallelSamples = 4096;
// Half the width of the random change: a factor of 0.5 ends between 0.3 and 0.7.
constexpr float kJitter = 0.2f;

// The super-sampling offsets, in units of the sample radius.
constexpr float kOffsets[17][2] = {
    {0.0f, 0.0f},
    {-0.94201624f, -0.39906216f},
    {0.94558609f, -0.76890725f},
    {-0.094184101f, -0.9293887f},
    {0.34495938f, 0.2938776f},
    {-0.91588581f, 0.45771432f},
    {-0.81544232f, -0.87912464f},
    {-0.38277543f, 0.27676845f},
    {0.97484398f, 0.75648379f},
    {0.44323325f, -0.97511554f},
    {0.53742981f, -0.4737342f},
    {-0.26496911f, -0.41893023f},
    {0.79197514f, 0.19090188f},
    {-0.2418884f, 0.99706507f},
    {-0.81409955f, 0.9143759f},
    {0.19984126f, 0.78641367f},
    {0.14383161f, -0.1410079f},
};

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

}  // namespace

void SetBakeProgressFactory(BakeProgressFactory factory) {
  ProgressFactory() = std::move(factory);
}

// ---- The worker threads.

// A fixed set of workers that share the chunks of one batch with the
// calling thread. Between its own chunks the caller runs `between` (the
// progress dialog's message pump).
//
// Batches come in quick succession (rows of the ground, mesh after mesh),
// so a worker that ran out of chunks looks for the next batch for a short
// while before it sleeps, and the caller waits only for the workers that
// joined its batch; one that wakes late joins whatever batch is running
// then, or none.
class BakeThreads {
 public:
  // The threads start in the body, after all members below are constructed, because Loop uses them
  // at once.
  explicit BakeThreads(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~BakeThreads() {
    {
      // Under the mutex, so that a worker cannot test stop_ and then fall asleep after the
      // notification has passed.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  BakeThreads(const BakeThreads&) = delete;
  BakeThreads& operator=(const BakeThreads&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()); }

  // Returns when every chunk is done, so body may refer to the caller's locals. Chunks run in no
  // fixed order and at the same time, so body must write only what belongs to its chunk. One batch
  // runs at a time: body_, chunks_ and next_ have room for just one.
  void Run(size_t chunks, const std::function<void(size_t)>& body,
           const std::function<void()>& between) {
    if (threads_.empty() || chunks < 2) {
      for (size_t i = 0; i < chunks; ++i) {
        body(i);
        if (between) between();
      }
      return;
    }
    bool sleepers = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      chunks_ = chunks;
      // No worker of the batch before is still drawing from next_, since its Run waited until
      // joined_ was 0.
      next_.store(0, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
      // Read under the mutex: a worker not yet counted here will see the new generation before it
      // would sleep, so it needs no wake-up.
      sleepers = sleeping_ > 0;
    }
    if (sleepers) wake_.notify_all();
    for (;;) {
      // Hands each index to one thread. The counter runs past chunks, as every thread draws one
      // number too many before it stops.
      const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= chunks) break;
      body(i);
      if (between) between();
    }
    // Every chunk is taken: what is left are the last chunks of the
    // workers, which end soon.
    Poll([this] { return joined_.load(std::memory_order_acquire) == 0; });
    // A late worker can still join between the poll and this lock. Joining needs the mutex, so
    // once joined_ is 0 here and body_ is cleared under the same lock, no worker can enter this
    // batch and call a body that is gone.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return joined_.load(std::memory_order_acquire) == 0; });
    body_ = nullptr;
    chunks_ = 0;
  }

 private:
  // How long a thread polls before it sleeps; the polls yield the core.
  static constexpr std::chrono::microseconds kPoll{200};

  // Polls until `ready` holds or the poll time is up.
  template <typename Ready>
  static void Poll(Ready&& ready) {
    // Ends early when ready holds; the caller has to test the condition again, since the time may
    // simply have run out.
    const auto until = std::chrono::steady_clock::now() + kPoll;
    while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  }

  void Loop() {
    // The generation this worker last dealt with; a different value in generation_ means a newer
    // batch.
    uint64_t seen = 0;
    for (;;) {
      Poll([&] {
        return generation_.load(std::memory_order_acquire) != seen ||
               stop_.load(std::memory_order_relaxed);
      });
      const std::function<void(size_t)>* body = nullptr;
      size_t chunks = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Tested again under the mutex, because the poll may have timed out and a batch may have
        // started since.
        if (generation_.load(std::memory_order_relaxed) == seen && !stop_.load()) {
          ++sleeping_;
          wake_.wait(lock, [&] {
            return stop_.load() || generation_.load(std::memory_order_relaxed) != seen;
          });
          --sleeping_;
        }
        if (stop_.load()) return;
        seen = generation_.load(std::memory_order_relaxed);
        // The batch may be over already; its caller has left it then.
        if (body_ == nullptr) continue;
        body = body_;
        chunks = chunks_;
        // Joined while the mutex is held and body_ is known to be set; from here Run cannot return
        // before this worker leaves.
        joined_.fetch_add(1, std::memory_order_relaxed);
      }
      for (;;) {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= chunks) break;
        (*body)(i);
      }
      // The last worker out wakes the caller. Its release, paired with the caller's acquire, makes
      // the results written by body visible there. The mutex is taken so that the notification
      // cannot fall between the caller's test and its sleep.
      if (joined_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // Set under the mutex; read by the workers that joined.
  const std::function<void(size_t)>* body_ = nullptr;
  size_t chunks_ = 0;
  // Guarded by the mutex, like body_ and chunks_.
  int sleeping_ = 0;
  // The next chunk to hand out, shared by the caller and the workers.
  std::atomic<size_t> next_{0};
  // Workers inside the current batch.
  std::atomic<int> joined_{0};
  // Goes up by one for each shared batch.
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stop_{false};
};

// ---- The manager.

// One light sample; `jitter` marks a sun factor that still takes the
// random jitter of the foliage and billboard modes.
struct LightmapManager::Sample {
  // The local lights, already multiplied by their colours.
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  // The sun's factor, 0 for none and 1 for full sun; its colour is applied later, as in LightAt.
  float a = 0.0f;
  bool jitter = false;
};

// The shadow maps as the local lights ask them. While a batch runs on the
// worker threads the maps are only read (the batch drew what it needs
// first); otherwise a query draws a missing map as the cache does.
class LightmapManager::CacheReader final : public LightShadowSource {
 public:
  explicit CacheReader(ShadowMapCache& cache) : cache_(cache) {}

  // 0 means lit and 1 fully shadowed; a null light asks for the sun. In read-only mode a map that
  // is absent counts as lit, because drawing it would change the cache under the other threads.
  float Shadow(const Point3& point, float cosine, const LightEffect* light) override {
    if (!readOnly) return cache_.Shadow(point, cosine, light);
    if (cache_.Failed()) return 0.0f;
    if (!light) {
      const Point3 q = Point3::Transform(point, cache_.SunGridView());
      const int column = static_cast<int>(q.x / ShadowMapCache::kTileStep);
      const int row = static_cast<int>(q.y / ShadowMapCache::kTileStep);
      if (column < 0 || row < 0 || column >= ShadowMapCache::kGridSide ||
          row >= ShadowMapCache::kGridSide) {
        return 0.0f;
      }
      const SunSMap& tile = cache_.Tile(column, row);
      return tile.HasDepth() ? tile.Lookup(point, cosine) : 0.0f;
    }
    for (size_t i = 0; i < cache_.LocalMapCount(); ++i) {
      const LocalSMap& map = cache_.LocalMap(i);
      if (map.owner == light) return map.HasDepth() ? map.Lookup(point, cosine) : 0.0f;
    }
    return 0.0f;
  }

  // Switched by the guard in Batch, before the workers start and after they have finished.
  bool readOnly = false;

 private:
  ShadowMapCache& cache_;
};

LightmapManager::LightmapManager(int id, uint32_t serial)
    : Control(id, serial),
      sheet_(std::make_unique<LightmapSheet>()),
      sun_(std::make_unique<LightEffect>(-1, 0)) {
  // The sheet borrows this manager's threads, so it must not use the callback once the manager is
  // gone.
  sheet_->SetParallelFor(
      [this](size_t count, const std::function<void(size_t)>& body) { ParallelFor(count, body); });
  sheet_->Begin();
  sun_->Init(LightEffect::kDirectional, Point3(), sunDirection_, sunColour_, 6.2831855f,
             6.2831855f, 0.0f, 0.0f, false, true);
}

LightmapManager::~LightmapManager() = default;

void LightmapManager::OnDeviceLost() {
  // The cache lives only during a build; at other times there is nothing to release.
  if (shadows_) shadows_->ReleaseSurfaces();
}

bool LightmapManager::LowEnd() const {
  const Device* device = GetDevice();
  return device && device->IsLowEnd();
}

void LightmapManager::SetLighting(const LightingSetup& setup) {
  quality_ = setup.shadowQuality;
  sunDirection_ = setup.sunDirection;
  sunColour_ = setup.sunColour;
  ambientColour_ = setup.ambientColour;
  switch (quality_) {
    case 0:
    case 1: texelSize_ = 8.0f; break;
    case 2: texelSize_ = 4.0f; break;
    case 3: texelSize_ = 1.0f; break;
    case 4: texelSize_ = 0.25f; break;
    default: break;  // the previous size stays
  }
  MakeLookAtMatrix(sunView_, Point3(), sunDirection_, Point3(0.0f, 1.0f, 0.0f));
  // Restarts the mode stack with the one entry that PopMode leaves in place.
  modes_.assign(1, LightingMode::Standard);
  // The sun is set up again because the light was given the former direction and colour.
  sun_->Init(LightEffect::kDirectional, Point3(), sunDirection_, sunColour_, 6.2831855f,
             6.2831855f, 0.0f, 0.0f, false, true);
}

int LightmapManager::SampleCount() const {
  // The count indexes kOffsets, so it must not exceed that table's 17 entries; quality 2 uses the
  // first four.
  switch (quality_) {
    case 0:
    case 1: return 1;
    case 2: return 4;
    default: return 17;
  }
}

int LightmapManager::SheetCount() const { return sheet_->SheetCount(); }

void LightmapManager::SetThreadCount(int count) {
  // Zero or less means one thread per core. The workers are dropped here and made again at the
  // next use.
  threadCount_ = std::max(count, 0);
  threads_.reset();
}

int LightmapManager::ThreadCount() const {
  // hardware_concurrency may answer 0 when the number is unknown; at least one thread is assumed.
  if (threadCount_ > 0) return threadCount_;
  // Asked once: the answer is read from the system's files.
  static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return cores;
}

BakeThreads* LightmapManager::Workers() {
  // The calling thread works too: 8 threads need 7 workers, and a count of 1 needs none, which
  // gives null.
  const int workers = ThreadCount() - 1;
  if (workers <= 0) {
    threads_.reset();
  } else if (!threads_ || threads_->Workers() != workers) {
    threads_ = std::make_unique<BakeThreads>(workers);
  }
  return threads_.get();
}

void LightmapManager::ParallelFor(size_t count, const std::function<void(size_t)>& body) {
  // A single item is not worth waking anybody. No progress is reported from here, so the dialog
  // rests until the call returns.
  BakeThreads* workers = count > 1 ? Workers() : nullptr;
  if (workers) {
    workers->Run(count, body, nullptr);
  } else {
    for (size_t i = 0; i < count; ++i) body(i);
  }
}

void LightmapManager::SetProgress(std::unique_ptr<BakeProgress> progress) {
  progress_ = std::move(progress);
}

// ---- The build.

bool LightmapManager::Build(const QString& title, Model* model) {
  // A low-end device gets no lightmaps, and that counts as success.
  if (LowEnd()) return true;
  // The cursor may be changed only on the GUI thread. Each exit from here on has to restore it,
  // since override cursors stack.
  const bool cursor = qGuiApp != nullptr && QThread::currentThread() == qGuiApp->thread();
  if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

  // With a shadow source set from outside no cache is made, and shadows_ and reader_ stay null.
  if (!shadowSource_) {
    shadows_ = std::make_unique<ShadowMapCache>(sunDirection_, model);
    shadows_->SetParallelFor([this](size_t count, const std::function<void(size_t)>& body) {
      ParallelFor(count, body);
    });
    reader_ = std::make_unique<CacheReader>(*shadows_);
  }
  if (progress_) {
    progress_->SetCaption(title);
  } else if (ProgressFactory()) {
    progress_ = ProgressFactory()(title);
  }
  const uint32_t t0 = GetTimeMs();
  lastReport_ = lastPump_ = t0;

  // Entry 0 is the sun in all_ and active_; loops over the local lights start at 1 for that
  // reason.
  all_.assign(1, sun_.get());
  const EffectList& effects = GetSceneEffectList();
  for (int i = 0; i < effects.Count(); ++i) {
    Effect* effect = effects.At(i);
    if (!effect || !effect->IsKindOf(kClassLightEffect)) continue;
    auto* light = static_cast<LightEffect*>(effect);
    // Of the scene's light effects only the spots take part.
    if (light->GetType() == LightEffect::kSpot) all_.push_back(light);
  }
  active_ = all_;

  // The ground lights its own map through the same points; its map is
  // sized by the quality of this build.
  if (!model) {
    GetTerrainLightingSettings().shadowQuality = quality_;
    if (!GetTerrainLighter()) RegisterTerrainLighting();
  }

  // The range below is made from the counts given to AddExpectedCounts, so this visit has to come
  // before it.
  pass_ = kPrepare;
  VisitParticipants(model);
  if (progress_) {
    // Triangles weigh 500 points. A range beyond what the dialog counts is
    // scaled down with every position.
    const int64_t range = int64_t(expectedTriangles_) * 500 + expectedPoints_;
    // Rounded up so that the scaled range fits an int: 6,000,000 triangles make 3,000,000,000, the
    // scale becomes 2 and the dialog counts to 1,500,000,000.
    progressScale_ = std::max<int64_t>(1, (range + INT_MAX - 1) / INT_MAX);
    progress_->SetRange(0, static_cast<int>(range / progressScale_));
    if (progress_->IsCancelled()) Cancel();
  }
  if (IsCancelled()) {
    EndBuild();
    if (cursor) QGuiApplication::restoreOverrideCursor();
    return false;
  }

  const uint32_t t1 = GetTimeMs();
  pass_ = kLight;
  VisitParticipants(model);
  if (IsCancelled()) {
    EndBuild();
    if (cursor) QGuiApplication::restoreOverrideCursor();
    return false;
  }
  // The sheets are finished after the last mesh is lit and before the participants are visited for
  // the finish pass.
  if (!sheet_->IsEmpty()) sheet_->Finish();

  pass_ = kFinish;
  VisitParticipants(model);
  // The reader holds a reference to the cache, so it goes first.
  reader_.reset();
  shadows_.reset();
  const uint32_t t2 = GetTimeMs();
  // Each figure is cut to whole seconds by itself: 1600 ms of preparation and 1700 ms of lighting
  // are logged as 3, 1 and 1.
  AppLog("Lightmap build time: %d seconds (prep = %d, lighting = %d), %d sheets",
         static_cast<int>((t2 - t0) / 1000), static_cast<int>((t1 - t0) / 1000),
         static_cast<int>((t2 - t1) / 1000), SheetCount());
  AppLog("%d lit tris (expected=%d), %d lit verts (expected=%d)", litTriangles_,
         expectedTriangles_, litPoints_, expectedPoints_);
  EndBuild();
  if (cursor) QGuiApplication::restoreOverrideCursor();
  return true;
}

// Reached by finished and cancelled builds alike. Clearing chartLight_ and setting receives_ lets
// later point queries see all active lights with shadows again.
void LightmapManager::EndBuild() {
  reader_.reset();
  shadows_.reset();
  // The dialog closes with the build.
  progress_.reset();
  chartLight_ = nullptr;
  receives_ = true;
}

void LightmapManager::VisitParticipants(Model* model) {
  // A single model is visited directly, without the scene's filters, and receives_ keeps its
  // value.
  if (model) {
    model->AddToLightmap(*this);
    return;
  }
  Scene* scene = GetScene();
  if (!scene) return;
  SceneObjectList& list = scene->GetObjectList();
  // Held during the visits as well, since entries keeps plain pointers to the objects.
  SceneObjectList::Lock lock(list);
  struct Entry {
    Object* object;
    float x;
    float z;
  };
  std::vector<Entry> entries;
  for (Object* object : list.RenderOrder()) {
    if (!object || object->IsHidden()) continue;
    if (!object->HasFlags(kObjectCanCastShadows | kObjectCanReceiveShadows)) continue;
    // One of the two is enough: an object that only casts shadows is visited too, with receives_
    // false.
    if ((object->GetAdvFlags() & (kAdvCastShadows | kAdvReceiveShadows)) == 0) continue;
    entries.push_back({object, 0.0f, 0.0f});
  }
  if (pass_ == kLight) {
    // Neighbours are lit one after another: they share sheets and the
    // sun's shadow tiles.
    for (Entry& entry : entries) {
      const BoundingBox bounds = entry.object->GetBounds();
      entry.x = bounds.min.x;
      entry.z = bounds.min.z;
    }
    // Ordered by x, then z; objects with the same corner keep their render order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.x != b.x) return a.x < b.x;
      return a.z < b.z;
    });
  }
  for (const Entry& entry : entries) {
    // Read by LightSample, which lights an object that takes no shadows as if nothing stood in the
    // way.
    receives_ = entry.object->HasFlags(kObjectCanReceiveShadows) &&
                (entry.object->GetAdvFlags() & kAdvReceiveShadows) != 0;
    entry.object->AddToLightmap(*this);
    if (IsCancelled()) break;
  }
  receives_ = true;
}

// ---- Participants.

int LightmapManager::CurrentMode() const {
  return modes_.empty() ? LightingMode::Standard : modes_.back();
}

void LightmapManager::PushMode(int mode) { modes_.push_back(mode); }

void LightmapManager::PopMode() {
  // The base entry stays, so one PopMode too many has no effect.
  if (modes_.size() > 1) modes_.pop_back();
}

void LightmapManager::AddExpectedCounts(int triangles, int points) {
  // Negative counts are taken as 0, so the progress range cannot shrink.
  expectedTriangles_ += std::max(triangles, 0);
  expectedPoints_ += std::max(points, 0);
}

void LightmapManager::AddBounds(const BoundingBox& box) {
  // Later points are lit only by the sun and the spots that reach this box, until the next call. A
  // box that is too small would therefore leave lights out.
  active_.assign(1, sun_.get());
  for (size_t i = 1; i < all_.size(); ++i) {
    if (all_[i]->IntersectsBox(box)) active_.push_back(all_[i]);
  }
  chartLight_ = nullptr;
}

Point3 LightmapManager::LightAt(const Point3& point, const Point3& normal) {
  const Color4 c = LightPointAt(point, normal, true, true);
  // A sun factor of 0.5 adds half the sun's colour; the ambient light is added in full, in shadow
  // too.
  return Point3(c.r, c.g, c.b) + sunColour_ * c.a + ambientColour_;
}

Color4 LightmapManager::LightPoint(const Point3& point, const Point3& normal, bool shadowTest,
                                   int flags) {
  return LightPointAt(point, normal, shadowTest, (flags & kFacing) != 0);
}

Color4 LightmapManager::LightPointAt(const Point3& point, const Point3& normal, bool shadows,
                                     bool facing) {
  ++litPoints_;
  // Once cancelled, points get no local light and full sun without any shadow being looked up.
  if (!ReportProgress()) return Color4(0.0f, 0.0f, 0.0f, 1.0f);
  return SampleLight(point, normal, shadows, facing);
}

bool LightmapManager::CountTriangle() {
  ++litTriangles_;
  // False tells the caller to stop.
  return ReportProgress();
}

bool LightmapManager::ReportProgress() {
  if (!IsCancelled() && progress_) {
    // Triangles weigh the same here as in the range set by Build: 10 triangles and 250 points
    // stand at 5250 with a scale of 1.
    const int64_t position = (int64_t(litTriangles_) * 500 + litPoints_) / progressScale_;
    const uint32_t now = GetTimeMs();
    // Both must hold, more than 10 steps and more than 250 ms, so a fast build does not spend its
    // time redrawing the dialog. The unsigned difference stays right when the clock wraps.
    if (position - lastPosition_ > kReportStep && now - lastReport_ > kReportPeriodMs) {
      progress_->SetPos(static_cast<int>(position));
      lastPosition_ = static_cast<int>(position);
      lastReport_ = lastPump_ = now;
      progress_->PumpMessages();
      if (progress_->IsCancelled()) Cancel();
    }
  }
  return !IsCancelled();
}

// Keeps the dialog responsive during work that does not move the position. It shares lastPump_
// with ReportProgress, so messages just handled there are not pumped again at once.
void LightmapManager::KeepAlive() {
  if (!progress_ || IsCancelled()) return;
  const uint32_t now = GetTimeMs();
  if (now - lastPump_ <= kReportPeriodMs) return;
  lastPump_ = now;
  progress_->PumpMessages();
  if (progress_->IsCancelled()) Cancel();
}

Texture* LightmapManager::LightMesh(const Matrix4& world, const Vertex* vertices,
                                    int vertexCount, const uint16_t* indices, int indexCount,
                                    std::vector<LightmapChart>& charts) {
  // Null means that no lightmap was made: low-end device, build cancelled, or the charts failed.
  if (LowEnd() || IsCancelled()) return nullptr;
  if (!LightMeshCharts(*sheet_, *this, world, vertices, vertexCount, indices, indexCount, charts)) {
    return nullptr;
  }
  return sheet_->CurrentTexture();
}

Color4 LightmapManager::SampleTexel(const Point3& point, const Point3& normal) {
  // Texels do not count as points, and the sun's angle to the surface stays out of the standard
  // factor.
  return SampleLight(point, normal, true, false);
}

void LightmapManager::SampleTexels(const LitPoint* points, size_t count, Color4* out) {
  SampleLights(points, count, out);
}

void LightmapManager::LightAtBatch(const Point3* points, const Point3* normals, size_t count,
                                   Point3* out) {
  std::vector<LitPoint> batch(count);
  // Shadows and facing are both on, as in LightAt, so both ways give the same light.
  for (size_t i = 0; i < count; ++i) batch[i] = LitPoint{points[i], normals[i], true, true};
  std::vector<Color4> light(count);
  LightPoints(batch.data(), count, light.data());
  for (size_t i = 0; i < count; ++i) {
    const Color4& c = light[i];
    out[i] = Point3(c.r, c.g, c.b) + sunColour_ * c.a + ambientColour_;
  }
}

void LightmapManager::LightPointBatch(const Point3* points, const Point3* normals, size_t count,
                                      bool shadowTest, int flags, Color4* out) {
  std::vector<LitPoint> batch(count);
  const bool facing = (flags & kFacing) != 0;
  for (size_t i = 0; i < count; ++i) batch[i] = LitPoint{points[i], normals[i], shadowTest, facing};
  LightPoints(batch.data(), count, out);
}

// ---- The light at a point.

Color4 LightmapManager::SampleLight(const Point3& point, const Point3& normal, bool shadows,
                                    bool facing) {
  if (LowEnd()) return Color4(1.0f, 1.0f, 1.0f, 1.0f);
  Sample s = SampleLightRaw(point, normal, shadows, facing);
  // Draws from the shared random generator, so this path belongs to the calling thread; workers
  // use SampleLightRaw.
  if (s.jitter) s.a = Clamp(s.a + Random(-kJitter, kJitter), 0.1f, 1.0f);
  return Color4(s.r, s.g, s.b, s.a);
}

LightmapManager::Sample LightmapManager::SampleLightRaw(const Point3& point, const Point3& normal,
                                                        bool shadows, bool facing) const {
  // Uses no random numbers and changes no members, so several threads can run it at once. The
  // jitter flag is only passed on by the single-sample path.
  const int n = SampleCount();
  const int mode = CurrentMode();
  if ((mode >= 1 && mode <= 5) || n < 2) return LightSample(point, normal, shadows, facing);
  Matrix4 frame;
  // The frame is turned to the normal, so u and v lie in the surface and the offsets spread along
  // it instead of into it.
  MakeFacingMatrix(frame, Point3(), normal, Point3(-1.0f, 0.0f, 0.0f));
  const Point3 u = TransformNormal(Point3(kSampleRadius, 0.0f, 0.0f), frame);
  const Point3 v = TransformNormal(Point3(0.0f, kSampleRadius, 0.0f), frame);
  Sample sum;
  for (int i = 0; i < n; ++i) {
    const Sample s =
        LightSample(point + u * kOffsets[i][0] + v * kOffsets[i][1], normal, shadows, facing);
    sum.r += s.r;
    sum.g += s.g;
    sum.b += s.b;
    sum.a += s.a;
  }
  const float k = 1.0f / static_cast<float>(n);
  sum.r *= k;
  sum.g *= k;
  sum.b *= k;
  sum.a *= k;
  return sum;
}

LightShadowSource* LightmapManager::LocalShadows() const {
  // A source set from outside goes before the build's own cache.
  if (shadowSource_) return shadowSource_;
  return reader_.get();
}

float LightmapManager::ShadowAt(const Point3& point, float cosine) const {
  LightShadowSource* source = LocalShadows();
  // With neither source nothing is shadowed.
  return source ? source->Shadow(point, cosine, nullptr) : 0.0f;
}

LightmapManager::Sample LightmapManager::LightSample(const Point3& point, const Point3& normal,
                                                     bool shadows, bool facing) const {
  Sample s;
  const int mode = CurrentMode();
  // Shadows need both the caller's wish and an object that receives them.
  shadows = shadows && receives_;
  // Lifted off the surface so that it does not shadow itself.
  const bool overhead = mode == LightingMode::Overhead || mode == LightingMode::OverheadSunOnly;
  const Point3 p = point + normal * (overhead ? 1.0f : 0.5f);
  // A null chartLight_ means all lights. If it is the sun, the loop below skips every local light;
  // if it is a local light, the sun's factor stays 0.
  if (!chartLight_ || chartLight_ == sun_.get()) {
    switch (mode) {
      case LightingMode::Overhead:
      case LightingMode::OverheadSunOnly: s.a = SunOverhead(p, normal, shadows); break;
      case LightingMode::Foliage: {
        const Sample f = SunFoliage(p, normal, shadows);
        s.a = f.a;
        s.jitter = f.jitter;
        break;
      }
      case LightingMode::Billboard:
      case LightingMode::Picture: {
        const Sample f = SunFlat(p, shadows, mode == LightingMode::Billboard);
        s.a = f.a;
        s.jitter = f.jitter;
        break;
      }
      default: s.a = SunStandard(p, normal, shadows, facing); break;
    }
  }
  if (mode == LightingMode::OverheadSunOnly) return s;
  const bool twoSided = mode == LightingMode::Foliage || mode == LightingMode::Picture;
  for (size_t i = 1; i < active_.size(); ++i) {
    const LightEffect* light = active_[i];
    if (chartLight_ && light != chartLight_) continue;
    const float c = light->GetLightAt(p, normal, chartLight_ == nullptr,
                                      shadows ? LocalShadows() : nullptr, twoSided);
    const Point3& colour = light->GetColour();
    s.r += colour.x * c;
    s.g += colour.y * c;
    s.b += colour.z * c;
  }
  return s;
}

float LightmapManager::SunStandard(const Point3& p, const Point3& n, bool shadows,
                                   bool facing) const {
  if (!shadows) return 1.0f;
  // The cosine between the normal and the way to the sun. In full shadow h = 0.2 gives r = 0.8 *
  // 0.35 = 0.28, which facing turns into 0.056; h = 1 gives 0.
  const float h = (sunDirection_ * -1.0f).Dot(n);
  if (h <= 0.0f) return facing ? 0.0f : 1.0f;
  // Shadows fade where the sun grazes the surface.
  const float r = std::min(1.0f, (1.0f - h) * 0.35f + (1.0f - ShadowAt(p, h)));
  return facing ? h * r : r;
}

float LightmapManager::SunOverhead(const Point3& p, const Point3& n, bool shadows) const {
  // Takes the light as falling straight down: only the normal's y counts, and walls and undersides
  // get 0.
  const float y = n.y;
  if (y <= 0.0f) return 0.0f;
  float e = shadows ? 1.0f - ShadowAt(p, y) : 1.0f;
  // Keeps shadowed ground from going black: in full shadow a level surface gets 0.25, and y = 0.5
  // gives 0.125 + 0.175 = 0.3.
  if (e < 0.5f) e += 0.25f * y;
  return std::min(1.0f, e + (1.0f - y) * 0.35f);
}

LightmapManager::Sample LightmapManager::SunFoliage(const Point3& p, const Point3& n,
                                                    bool shadows) const {
  Sample s;
  const float h = (sunDirection_ * -1.0f).Dot(n);
  if (shadows) {
    const float a = 1.0f - ShadowAt(p, std::max(h, 0.0f));
    // Only full shadow darkens a leaf, and it stays at 0 without jitter. A partial shadow is not
    // used any further.
    if (a <= 0.0f) {
      s.a = a;
      return s;
    }
  }
  // Leaves turned away from the sun let a quarter through: h = -0.8 gives 0.2.
  s.a = h >= 0.0f ? h : -h * 0.25f;
  s.jitter = true;
  return s;
}

LightmapManager::Sample LightmapManager::SunFlat(const Point3& p, bool shadows,
                                                 bool jitter) const {
  Sample s;
  // No normal is asked for, so the surface counts as facing the sun squarely.
  s.a = shadows ? 1.0f - ShadowAt(p, 1.0f) : 1.0f;
  // Leaves before the clamp, which would lift full shadow to 0.1.
  if (shadows && s.a <= 0.0f) return s;
  if (jitter) {
    s.jitter = true;
  } else {
    s.a = Clamp(s.a, 0.1f, 1.0f);
  }
  return s;
}

// ---- Batches.

void LightmapManager::SampleLights(const LitPoint* points, size_t count, Color4* out) {
  // Not counted as points; only the dialog's messages are kept going.
  Batch(points, count, out, false);
}

void LightmapManager::LightPoints(const LitPoint* points, size_t count, Color4* out) {
  Batch(points, count, out, true);
}

void LightmapManager::Batch(const LitPoint* points, size_t count, Color4* out, bool counted) {
  if (count == 0) return;
  const auto addPoints = [this](size_t n) {
    // Stops at INT_MAX instead of overflowing.
    litPoints_ += static_cast<int>(std::min<size_t>(n, size_t(INT_MAX - litPoints_)));
  };
  const Color4 stopped(0.0f, 0.0f, 0.0f, 1.0f);
  if (counted && IsCancelled()) {
    addPoints(count);
    std::fill(out, out + count, stopped);
    return;
  }
  if (LowEnd()) {
    if (counted) addPoints(count);
    std::fill(out, out + count, Color4(1.0f, 1.0f, 1.0f, 1.0f));
    return;
  }
  // The maps these points read are drawn here, on this thread; the workers
  // only read them.
  if (shadows_) {
    BoundingBox box;
    for (size_t i = 0; i < count; ++i) box.Extend(points[i].point);
    // A sample lies up to 1 unit off its point along the normal and less than 1.3 radii to the
    // side, so this margin covers each place the workers may look up.
    const float grow = 1.0f + 2.0f * kSampleRadius;
    box.min = box.min - Point3(grow, grow, grow);
    box.max = box.max + Point3(grow, grow, grow);
    PrepareShadows(box);
  }
  struct ReadOnly {
    CacheReader* reader;
    explicit ReadOnly(CacheReader* r) : reader(r) {
      // The destructor switches this back on leaving the function, so later single queries can
      // draw missing maps again.
      if (reader) reader->readOnly = true;
    }
    ~ReadOnly() {
      if (reader) reader->readOnly = false;
    }
  } readOnly(reader_.get());
  // A small batch stays on this thread: handing it to the workers would
  // cost more than it saves.
  const int mode = CurrentMode();
  // Must follow the same rule as SampleLightRaw. With 17 samples 300 points make 5100 and go to
  // the workers, while 200 make 3400 and stay here.
  const size_t samples = (mode >= 1 && mode <= 5) ? 1 : static_cast<size_t>(SampleCount());
  BakeThreads* workers = count * samples >= kParallelSamples ? Workers() : nullptr;
  // Bytes, not vector<bool>: threads write neighbouring entries at the same time, and packed bits
  // would share memory.
  std::vector<uint8_t> jitter(count, 0);
  const size_t chunks = (count + kChunk - 1) / kChunk;
  // Points finished by every thread; the calling thread turns them into
  // progress between its own chunks.
  std::atomic<size_t> done{0};
  size_t reported = 0;
  const std::function<void(size_t)> body = [&](size_t chunk) {
    const size_t begin = chunk * kChunk;
    const size_t end = std::min(count, begin + kChunk);
    for (size_t i = begin; i < end; ++i) {
      // The remaining points are still filled in, so out is complete even after a cancel.
      if (IsCancelled()) {
        out[i] = stopped;
        continue;
      }
      const LitPoint& q = points[i];
      const Sample s = SampleLightRaw(q.point, q.normal, q.shadows, q.facing);
      out[i] = Color4(s.r, s.g, s.b, s.a);
      jitter[i] = s.jitter ? 1 : 0;
    }
    done.fetch_add(end - begin, std::memory_order_relaxed);
  };
  // Run calls this on the calling thread only, so it may touch the counters and the dialog.
  const std::function<void()> between = [&] {
    if (!counted) {
      KeepAlive();
      return;
    }
    const size_t now = done.load(std::memory_order_relaxed);
    // Adds just what was finished since the last report, by whichever thread.
    addPoints(now - reported);
    reported = now;
    ReportProgress();
    KeepAlive();
  };
  if (workers) {
    workers->Run(chunks, body, between);
  } else {
    for (size_t i = 0; i < chunks; ++i) {
      body(i);
      between();
    }
  }
  // Chunks that ended after the last report are added here, which brings the total to count.
  if (counted) addPoints(count - reported);
  // The jitter is drawn here, in the points' order, so that the shared
  // generator's sequence is that of one thread.
  for (size_t i = 0; i < count; ++i) {
    if (jitter[i]) out[i].a = Clamp(out[i].a + Random(-kJitter, kJitter), 0.1f, 1.0f);
  }
}

// Draws the maps that the box can need, because in read-only mode an absent map would pass for no
// shadow. Must run before readOnly is set.
void LightmapManager::PrepareShadows(const BoundingBox& box) {
  ShadowMapCache& cache = *shadows_;
  if (cache.Failed()) return;
  // The sun tiles under the box.
  Point3 corners[8];
  BoundingBox grid;
  BoundingBox copy = box;
  // The box is turned into the sun's grid space, where the tiles are squares of kTileStep; its new
  // bounds tell which rows and columns it covers.
  copy.Transform(cache.SunGridView(), corners);
  for (const Point3& corner : corners) grid.Extend(corner);
  Matrix4 toWorld;
  // The inverse takes tile centres back to the world, which is what SunTileAt expects.
  if (InvertMatrix(cache.SunGridView(), &toWorld)) {
    const int last = ShadowMapCache::kGridSide - 1;
    const auto cell = [&](float value) {
      return std::clamp(static_cast<int>(value / ShadowMapCache::kTileStep), 0, last);
    };
    // A box wholly before the grid is left out; the clamp in cell would otherwise give it the
    // first tiles.
    if (grid.max.x >= 0.0f && grid.max.y >= 0.0f) {
      for (int row = cell(grid.min.y); row <= cell(grid.max.y); ++row) {
        for (int column = cell(grid.min.x); column <= cell(grid.max.x); ++column) {
          // Drawn for an earlier batch.
          if (cache.Tile(column, row).HasDepth()) continue;
          // The middle of the tile, 2.5 steps for column 2, keeps rounding in the two transforms
          // from picking a neighbour.
          const Point3 centre((column + 0.5f) * ShadowMapCache::kTileStep,
                              (row + 0.5f) * ShadowMapCache::kTileStep, grid.min.z);
          cache.SunTileAt(Point3::Transform(centre, toWorld));
        }
      }
    }
  }
  // The maps of the shadow-casting local lights.
  for (size_t i = 1; i < active_.size(); ++i) {
    // Called for its side effect: the query makes the cache draw the light's map if it is missing,
    // and the answer is not used.
    if (active_[i]->CastsShadows()) cache.Shadow(active_[i]->GetPosition(), 1.0f, active_[i]);
  }
}

// ---- Registration.

ControlCreator* GetCreatorLMapMgr() {
  static ClassCreator<LightmapManager> creator;
  return &creator;
}
