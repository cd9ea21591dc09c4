#include "render/swrasterizer.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "render/devicetexture.h"
#include "render/swclip.h"
#include "render/swraster_setup.h"
#include "render/swvertexprograms.h"
#include "render/texture.h"

namespace swrasterizer_detail {

constexpr int kDefaultBandHeight = 16;

// What a band list entry names: the kind in the top two bits, the record's
// index below.
constexpr uint32_t kRefTriangle = 0u << 30;
constexpr uint32_t kRefLine = 1u << 30;
constexpr uint32_t kRefClear = 2u << 30;
constexpr uint32_t kRefKindMask = 3u << 30;
constexpr uint32_t kRefIndexMask = (1u << 30) - 1;

struct TriangleRecord {
  uint32_t v[3];  // into the frame's vertex arena
  uint32_t draw;
};

struct ClearRecord {
  int32_t left, top, right, bottom;
  bool depth, stencil;
  uint32_t draw;
  bool colour = false;
  uint32_t colourValue = 0;
};

// The buffers and size a filed primitive draws into; a change of any of
// them draws what was filed for the old ones first.
struct Target {
  uint32_t* colour = nullptr;
  int32_t colourPitch = 0;
  uint32_t* depth = nullptr;
  int32_t depthPitch = 0;
  uint8_t* stencil = nullptr;
  int32_t stencilPitch = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const Target& o) const {
    return colour == o.colour && colourPitch == o.colourPitch && depth == o.depth &&
           depthPitch == o.depthPitch && stencil == o.stencil && stencilPitch == o.stencilPitch &&
           width == o.width && height == o.height;
  }
  bool operator!=(const Target& o) const { return !(*this == o); }
};

inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

inline int Log2(uint32_t v) {
  int shift = 0;
  while ((1u << shift) < v && shift < 31) ++shift;
  return shift;
}

// A texture level made readable for a stage: block-compressed levels
// decoded to 32-bit texels, stage-2 levels as 16-bit A4R4G4B4.
struct ConvertedLevel {
  uint64_t generation = 0;
  std::shared_ptr<std::vector<uint8_t>> bits;
  int32_t pitch = 0;
  uint64_t lastUse = 0;
  // The flush period whose pending draws hold these bits already (0: none).
  uint64_t keptFor = 0;
};

// Textures a stage binding holds until every draw that read it is drawn.
// (Unbind empties every field by hand, keeping the keep list's storage.)
struct StageBinding {
  Texture* texture = nullptr;  // whose levels the bind locked
  int lockedLevels = 0;
  uint64_t id = 0;  // of the bound device texture; 0 = none
  std::vector<std::shared_ptr<const void>> keep;
  // The converted copies among keep (keep[1] on), in order.
  std::vector<ConvertedLevel*> copies;
  bool filed = false;  // keep already handed to the pending draws
};

// The frame's vertices. Growing it zeroes the new storage once; reuse after
// a flush does not, since every program writes what its kind reads (and
// unread fields only hold values of earlier draws).
class VertexArena {
 public:
  size_t size() const { return size_; }
  SwVertex* data() { return data_.get(); }
  SwVertex& operator[](size_t i) { return data_[i]; }
  const SwVertex& operator[](size_t i) const { return data_[i]; }
  size_t capacityBytes() const { return capacity_ * sizeof(SwVertex); }
  void clear() { size_ = 0; }
  void resize(size_t n) {
    if (n > capacity_) {
      const size_t capacity = std::max(n, std::max<size_t>(capacity_ * 2, 64));
      std::unique_ptr<SwVertex[]> grown(new SwVertex[capacity]());
      if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_ * sizeof(SwVertex));
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    size_ = n;
  }

 private:
  std::unique_ptr<SwVertex[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Where a processed job's primitives are, for the bands: the bands it
// draws on [first, end) and its records (kept apart from the jobs, so that
// a band reaches them without going through the job).
struct JobBands {
  int32_t first = 0, end = 0;
  const uint32_t* binned = nullptr;
  const SwVertex* vertices = nullptr;
  const TriangleRecord* triangles = nullptr;
  const SwLineRecord* lines = nullptr;
  const ClearRecord* clear = nullptr;
  const SwDrawRecord* record = nullptr;  // what the job's primitives draw with
};

// What filing made of one draw operation (a triangle draw, a line draw or a
// clear): the state it was made with, copies of the vertices and indices it
// reads (the caller's memory may change or go before the flush), and, once
// processed, its projected primitives, filed by band. Draws are processed
// independently of each other, so the workers can take them in any order;
// the bands then draw them in the order they were filed.
enum class JobKind : uint8_t { kIndexedList, kIndexedStrip, kStrip, kLines, kClear };

// A primitive as processing produced it: its reference and its rows.
struct FiledPrimitive {
  uint32_t ref;
  int32_t firstRow, endRow;
};

struct Job {
  JobKind kind = JobKind::kClear;
  bool strip = false, is3d = false, writeDepth = false;  // lines
  uint32_t draw = 0;  // the job's own index in the frame
  SwDrawRecord record;
  // Processed and binned: the bands may draw it (set with release order by
  // the thread that processed it).
  std::atomic<bool> done{false};
  SwVertexProgram program = nullptr;
  uint32_t interpolants = 0;
  int vertexCount = 0;
  // The state the draw was made with: the caller fills the part from the
  // streams on; the rest is in the snapshot, which the thread processing
  // the job copies in first (snapshots never move while the frame lasts).
  const SwRasterState* snapshot = nullptr;
  SwRasterState state;
  // With one thread a draw is processed as it is filed, from the caller's
  // own state and sources: no copies.
  const SwRasterState* live = nullptr;
  const SwRasterState& State() const { return live != nullptr ? *live : state; }
  UserClipPlanes planes;
  std::vector<uint8_t> sources;  // only grows: a reused job does not zero it again
  ClearRecord clear{};

  // What processing produced: the vertices the triangles name, the
  // records, and the primitives by band: `binned` holds the offsets of
  // the bands [firstBand, endBand] first, then the references, those of
  // band b from binned[b - firstBand] to binned[b - firstBand + 1]
  // (counted from the first reference).
  VertexArena vertices;
  std::vector<TriangleRecord> triangles;
  std::vector<SwLineRecord> lines;
  std::vector<FiledPrimitive> filed;
  std::vector<uint32_t> binned;
  size_t sourceBytes = 0;  // of sources, used by this draw
  size_t binnedSize = 0;   // of binned, likewise
  JobBands bands;          // where the above are, for the bands

  // Flushes in a row after which this job's storage was much larger than
  // its draw used.
  int oversizedFlushes = 0;

  // Storage much larger than the draws used goes, so that a job reused for
  // small draws after a large one does not keep the large one's; but only
  // once it has been too large for many flushes in a row. From frame to
  // frame a job is reused for other draws (the draws the frame leaves out
  // move the later ones), and storage let go and made again each time
  // would be allocated, zeroed and faulted in anew, frame after frame.
  void Trim() {
    constexpr size_t kSmall = size_t{64} << 10;
    constexpr int kTrimAfterFlushes = 64;
    auto oversized = [](size_t capacityBytes, size_t usedBytes) {
      return capacityBytes > kSmall && usedBytes < capacityBytes / 4;
    };
    const bool trim[6] = {
        oversized(sources.capacity(), sourceBytes),
        oversized(vertices.capacityBytes(), vertices.size() * sizeof(SwVertex)),
        oversized(triangles.capacity() * sizeof(TriangleRecord),
                  triangles.size() * sizeof(TriangleRecord)),
        oversized(lines.capacity() * sizeof(SwLineRecord), lines.size() * sizeof(SwLineRecord)),
        oversized(filed.capacity() * sizeof(FiledPrimitive), filed.size() * sizeof(FiledPrimitive)),
        oversized(binned.capacity() * sizeof(uint32_t), binnedSize * sizeof(uint32_t))};
    if (std::find(std::begin(trim), std::end(trim), true) == std::end(trim)) {
      oversizedFlushes = 0;
      return;
    }
    if (++oversizedFlushes < kTrimAfterFlushes) return;
    oversizedFlushes = 0;
    if (trim[0]) std::vector<uint8_t>().swap(sources);
    if (trim[1]) vertices = VertexArena();
    if (trim[2]) std::vector<TriangleRecord>().swap(triangles);
    if (trim[3]) std::vector<SwLineRecord>().swap(lines);
    if (trim[4]) std::vector<FiledPrimitive>().swap(filed);
    if (trim[5]) std::vector<uint32_t>().swap(binned);
  }
};

// The bands [first, end) a processed job draws on. The bands drawn while
// the caller files scan these for every job, band after band: kept apart
// from the jobs, whose records lie kilobytes apart, they are read a cache
// line for eight jobs.
struct BandSpan {
  int32_t first = 0, end = 0;
};

// The work space of one thread processing jobs: the outcodes of a draw's
// vertices (the view volume's six bits and those of the user clip planes)
// and the clipper's vertices; and the primitives the thread filed under
// each band this frame, counted apart from the other threads, whose counts
// the flush adds up.
struct Scratch {
  std::vector<uint16_t> codes = std::vector<uint16_t>(kSwMaxVertices);
  ClipWorkspace clip;
  std::vector<uint32_t> bandWeights;
};

// What a dispatch to the workers runs.
// kStream: the jobs filed so far, while the caller goes on filing.
// kRows: a caller's work on rows of the frame (SwRasterizer::ForRows).
enum class Phase { kStream, kJobs, kBands, kRows };

// The frame's jobs, in chunks that never move, so that the workers can
// process filed jobs while the caller files more.
constexpr int kChunkJobs = 256;
constexpr int kMaxChunks = 1024;
// The states the frame's draws were made with, as chunks of snapshots.
constexpr int kChunkSnapshots = 64;

// The parts of the state a snapshot holds: everything before the stage-0
// levels, and from stage 1 to the draw's own streams. The stage-0 levels
// go to the draw record (no vertex program or projection reads them); the
// streams, indices and counts are the job's.
static_assert(std::is_trivially_copyable_v<SwRasterState> &&
              std::is_standard_layout_v<SwRasterState>);
constexpr size_t kSnapshotHead = offsetof(SwRasterState, stage0);
constexpr size_t kSnapshotMiddle = offsetof(SwRasterState, stage1);
constexpr size_t kSnapshotTail = offsetof(SwRasterState, streamA);

inline bool SameSnapshot(const SwRasterState& a, const SwRasterState& b) {
  const auto* x = reinterpret_cast<const uint8_t*>(&a);
  const auto* y = reinterpret_cast<const uint8_t*>(&b);
  return std::memcmp(x, y, kSnapshotHead) == 0 &&
         std::memcmp(x + kSnapshotMiddle, y + kSnapshotMiddle, kSnapshotTail - kSnapshotMiddle) ==
             0;
}

inline void CopySnapshot(SwRasterState& to, const SwRasterState& from) {
  auto* x = reinterpret_cast<uint8_t*>(&to);
  const auto* y = reinterpret_cast<const uint8_t*>(&from);
  std::memcpy(x, y, kSnapshotHead);
  std::memcpy(x + kSnapshotMiddle, y + kSnapshotMiddle, kSnapshotTail - kSnapshotMiddle);
}

// A copied range of a source buffer: the bytes as one generation of one
// buffer held them. Draws of a frame that read the same range share the
// copy the first of them made.
struct SourceKey {
  uint64_t id = 0;
  uint64_t generation = 0;
  const void* bytes = nullptr;
  size_t size = 0;
  bool operator==(const SourceKey& o) const {
    return id == o.id && generation == o.generation && bytes == o.bytes && size == o.size;
  }
};

struct SourceKeyHash {
  size_t operator()(const SourceKey& k) const {
    uint64_t h = k.id * 0x9E3779B97F4A7C15ull;
    h ^= k.generation + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= reinterpret_cast<uintptr_t>(k.bytes) + (h << 6) + (h >> 2);
    h ^= k.size + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
};

// The frame's copies of identified sources, remembered in a direct-mapped
// table: a key whose slot another key took is copied again (as if never
// seen), so a look-up is one slot and the table stays small. A slot
// belongs to the frame whose stamp it carries; a flush moves the stamp on.
class SourceCopies {
 public:
  const uint8_t* Find(const SourceKey& key) const {
    const Slot& slot = slots_[SourceKeyHash()(key) & (kSlots - 1)];
    return slot.stamp == stamp_ && slot.key == key ? slot.copy : nullptr;
  }
  void Insert(const SourceKey& key, const uint8_t* copy) {
    slots_[SourceKeyHash()(key) & (kSlots - 1)] = Slot{key, copy, stamp_};
  }
  void Clear() {
    if (++stamp_ == 0) {  // wrapped: every slot empty again
      for (Slot& slot : slots_) slot.stamp = 0;
      stamp_ = 1;
    }
  }

 private:
  static constexpr size_t kSlots = 8192;
  struct Slot {
    SourceKey key;
    const uint8_t* copy = nullptr;
    uint32_t stamp = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  uint32_t stamp_ = 1;
};

// Sources: the eight streams and the indices.
constexpr int kSourceCount = 9;

// Filed jobs waiting that wake the workers during filing.
constexpr int kWakeBacklog = 32;


// Converted copies not used for this many resets (two a frame) are let go.
constexpr uint64_t kCacheKeepResets = 240;

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<int> g_rasterizersHoldingTextures{0};

// The cores this process may run on (its affinity, which taskset and
// container limits narrow), else the machine's.
int UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace swrasterizer_detail

struct SwRasterizer::Impl {
  explicit Impl(SwRasterState& s);
  ~Impl();

  // ---- Filing.
  bool TargetUsable() const;
  swrasterizer_detail::Target CurrentTarget() const;
  void BeginFiling();
  uint32_t PushDraw(SwSpanRoutine routine, uint32_t interpolants);
  swrasterizer_detail::Job& NewJob(swrasterizer_detail::JobKind kind, uint32_t draw);
  void ProcessAtOnce(swrasterizer_detail::Job& job);
  void PublishJob();
  void ProcessFiledJobs(int slot);
  void CopySources(swrasterizer_detail::Job& job, uint32_t streams, int indexCount);
  void DrawTriangles(swrasterizer_detail::JobKind kind);
  void DrawLines(bool strip, bool is3d, bool writeDepth);
  void Clear(int left, int top, int right, int bottom, bool depth, bool stencil, bool colour = false,
             uint32_t colourValue = 0);

  // ---- Processing a filed job (on any thread).
  void ProcessJob(swrasterizer_detail::Job& job, swrasterizer_detail::Scratch& scratch);
  void ProcessTriangles(swrasterizer_detail::Job& job, swrasterizer_detail::Scratch& scratch);
  void ProcessLines(swrasterizer_detail::Job& job, swrasterizer_detail::Scratch& scratch);
  void ProcessVertices(swrasterizer_detail::Job& job, swrasterizer_detail::Scratch& scratch,
                       int count, uint32_t* codeOr, uint32_t* codeAnd);
  bool FileTriangle(swrasterizer_detail::Job& job, uint32_t a, uint32_t b, uint32_t c);
  bool ClipAndFile(swrasterizer_detail::Job& job, swrasterizer_detail::Scratch& scratch,
                   const uint32_t index[3], uint32_t codes, bool odd);
  void BinJob(swrasterizer_detail::Job& job, swrasterizer_detail::JobBands& summary,
              swrasterizer_detail::Scratch& scratch);

  // ---- Drawing.
  void Flush();
  void Dispatch(swrasterizer_detail::Phase phase, int count);
  void RunWork(swrasterizer_detail::Phase phase, int slot);
  void RunBand(int band);
  void EnsureWorkers();
  void StopWorkers();
  void WorkerLoop(int slot);

  // ---- Textures.
  void Bind(int stage, Texture* texture);
  void Unbind(int stage);
  swrasterizer_detail::ConvertedLevel* Converted(const DeviceTexturePtr& texture, int level,
                                                       bool sixteen);
  void EvictConverted();
  bool ReadsTexture(uint64_t id) const;

  SwRasterState& state;

  // The frame's filed work, in order, and its draw records; the jobs are
  // reused flush after flush.
  std::unique_ptr<swrasterizer_detail::Job[]> chunks[swrasterizer_detail::kMaxChunks];
  // The band spans of the jobs of each chunk, set with the job's done flag.
  std::unique_ptr<swrasterizer_detail::BandSpan[]> spanChunks[swrasterizer_detail::kMaxChunks];
  int jobCount = 0;
  // The frame's state snapshots, in chunks that never move; the last one
  // serves the next draw as long as the state stays the same.
  std::vector<std::unique_ptr<SwRasterState[]>> snapshotChunks;
  int snapshotCount = 0;
  const SwRasterState& SnapshotAt(int i) const {
    return snapshotChunks[static_cast<size_t>(i / swrasterizer_detail::kChunkSnapshots)]
                         [i % swrasterizer_detail::kChunkSnapshots];
  }
  swrasterizer_detail::Job& JobAt(int j) {
    return chunks[j / swrasterizer_detail::kChunkJobs][j % swrasterizer_detail::kChunkJobs];
  }
  swrasterizer_detail::BandSpan& SpanAt(int j) {
    return spanChunks[j / swrasterizer_detail::kChunkJobs][j % swrasterizer_detail::kChunkJobs];
  }
  // Makes the chunk that holds job j, if not made yet.
  void EnsureChunk(int j) {
    const int chunk = j / swrasterizer_detail::kChunkJobs;
    if (chunks[chunk]) return;
    chunks[chunk] = std::make_unique<swrasterizer_detail::Job[]>(swrasterizer_detail::kChunkJobs);
    spanChunks[chunk] =
        std::make_unique<swrasterizer_detail::BandSpan[]>(swrasterizer_detail::kChunkJobs);
  }
  // A job is processed and binned: its band span goes beside it.
  void NoteBands(int j) {
    const swrasterizer_detail::JobBands& bands = JobAt(j).bands;
    SpanAt(j) = swrasterizer_detail::BandSpan{bands.first, bands.end};
  }
  // Jobs complete for the workers ([0, filedJobs)) and the next one a
  // thread takes.
  // Each on a cache line of its own: the caller writes filedJobs at every
  // draw while the workers take jobs through nextJob.
  alignas(64) std::atomic<int> filedJobs{0};
  alignas(64) std::atomic<int> nextJob{0};
  alignas(64) std::atomic<int> streamers{0};  // workers processing while filing goes on
  bool streamed = false;          // workers were woken during this filing
  std::vector<swrasterizer_detail::JobBands> jobBands;
  // The jobs each band draws: those of band b are bandJobs[bandJobStart[b]
  // .. bandJobStart[b + 1]).
  std::vector<uint32_t> bandJobs;
  std::vector<size_t> bandJobStart;
  // The primitives filed under each band (the threads' counts added up at
  // the flush), and the bands in the order the workers take them: the
  // busiest first, so that no large band is left for the end.
  std::vector<uint32_t> bandWeight;
  std::vector<int> bandOrder;
  int bandProgressCount = 0;
  // The jobs processed without a gap from the first ([0, processedJobs)),
  // which the bands may draw while the caller goes on filing.
  alignas(64) std::atomic<int> processedJobs{0};
  std::mutex processedMutex;
  // Per band: the jobs it has drawn ([0, drawnJobs)), and whether a thread
  // is drawing it now. Each on a cache line of its own: threads drawing
  // neighbouring bands write them at once.
  struct alignas(64) BandProgress {
    std::atomic<int> drawnJobs{0};
    std::atomic<bool> busy{false};
  };
  std::unique_ptr<BandProgress[]> bandProgress;
  // Set while a flush waits: the threads drawing bands during filing stop
  // at the next band, so that the flush spreads the rest over every thread.
  std::atomic<bool> flushing{false};
  void AdvanceProcessed();
  void DrawBandsSoFar(int slot);
  void DrawJobInBand(const swrasterizer_detail::JobBands& job, int band, int top, int bottom);
  // The identities of the next draw's sources (0: none), and the copies
  // this frame's draws made of identified sources, which later draws of the
  // frame reading the same bytes use as well.
  uint64_t sourceIds[swrasterizer_detail::kSourceCount] = {};
  uint64_t sourceGenerations[swrasterizer_detail::kSourceCount] = {};
  swrasterizer_detail::SourceCopies sharedSources;
  void ForgetSourceIdentities() {
    std::fill(std::begin(sourceIds), std::end(sourceIds), 0);
    std::fill(std::begin(sourceGenerations), std::end(sourceGenerations), 0);
  }
  int bandCount = 0;
  int bandHeight = swrasterizer_detail::kDefaultBandHeight;
  bool haveTarget = false;
  swrasterizer_detail::Target target;
  std::vector<std::shared_ptr<const void>> pendingKeep;
  uint64_t flushPeriod = 1;  // counts the flushes, from 1
  std::vector<uint64_t> pendingTextures;
  std::atomic<std::thread::id> owner;

  // One work space a thread: the caller's first, then one for each worker.
  std::vector<std::unique_ptr<swrasterizer_detail::Scratch>> scratch;

  // Stage bindings and the converted texture copies.
  swrasterizer_detail::StageBinding bindings[3];
  bool stage0Unusable = false;
  std::map<std::tuple<uint64_t, int, bool>, swrasterizer_detail::ConvertedLevel> converted;
  uint64_t resets = 0;

  // The workers: threadCount - 1 threads besides the caller. A dispatch
  // hands them a phase and a count of items, which every thread takes one
  // by one until none is left.
  int threadCount = 1;
  std::vector<std::thread> workers;
  std::mutex poolMutex;
  std::condition_variable wake;
  std::condition_variable finished;
  uint64_t job = 0;
  int active = 0;
  bool quit = false;
  swrasterizer_detail::Phase workPhase = swrasterizer_detail::Phase::kJobs;
  int workCount = 0;
  alignas(64) std::atomic<int> nextItem{0};
  // A ForRows call's work and its rows, in pieces of rowPiece.
  const std::function<void(int, int)>* rowWork = nullptr;
  int rowCount = 0;
  int rowPiece = 1;
};

namespace swrasterizer_detail {

std::vector<SwRasterizer::Impl*>& Registry() {
  static std::vector<SwRasterizer::Impl*> registry;
  return registry;
}

// Texels are about to change: draw what was filed from them first.
void OnTexelsChanging(const DeviceTexture& texture) {
  if (g_rasterizersHoldingTextures.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (SwRasterizer::Impl* impl : Registry()) {
    // Only the thread that filed the draws may draw them.
    if (impl->owner.load() != std::this_thread::get_id()) continue;
    if (impl->ReadsTexture(texture.Id())) impl->Flush();
  }
}

}  // namespace swrasterizer_detail

// ---- Set-up and shutdown.

SwRasterizer::Impl::Impl(SwRasterState& s) : state(s), owner(std::this_thread::get_id()) {
  threadCount = swrasterizer_detail::UsableCores();
  static std::once_flag observerInstalled;
  std::call_once(observerInstalled,
                 [] { SetDeviceTextureObserver(swrasterizer_detail::OnTexelsChanging); });
  std::lock_guard<std::mutex> lock(swrasterizer_detail::RegistryMutex());
  swrasterizer_detail::Registry().push_back(this);
}

SwRasterizer::Impl::~Impl() {
  {
    std::lock_guard<std::mutex> lock(swrasterizer_detail::RegistryMutex());
    auto& registry = swrasterizer_detail::Registry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  }
  StopWorkers();
}

SwRasterizer::SwRasterizer() : impl_(std::make_unique<Impl>(state_)) {}

SwRasterizer::~SwRasterizer() {
  Flush();
  for (int stage = 0; stage < 3; ++stage) impl_->Unbind(stage);
}

void SwRasterizer::Reset() {
  Flush();
  for (int stage = 0; stage < 3; ++stage) impl_->Unbind(stage);
  state_ = SwRasterState{};
  impl_->stage0Unusable = false;
  ++impl_->resets;
  impl_->EvictConverted();
}

// ---- Filing.

swrasterizer_detail::Target SwRasterizer::Impl::CurrentTarget() const {
  swrasterizer_detail::Target t;
  t.colour = state.colourBits;
  t.colourPitch = state.colourPitch;
  t.depth = state.depthBits;
  t.depthPitch = state.depthPitch;
  t.stencil = state.stencilBits;
  t.stencilPitch = state.stencilPitch;
  t.width = state.width;
  t.height = state.height;
  return t;
}

bool SwRasterizer::Impl::TargetUsable() const {
  return state.colourBits != nullptr && state.depthBits != nullptr &&
         state.stencilBits != nullptr && state.width > 0 && state.height > 0 &&
         state.colourPitch >= state.width && state.depthPitch >= state.width &&
         state.stencilPitch >= state.width;
}

void SwRasterizer::Impl::BeginFiling() {
  const swrasterizer_detail::Target now = CurrentTarget();
  if (haveTarget && now != target) Flush();
  // A frame of more draws than the job chunks hold goes in parts.
  if (jobCount >= swrasterizer_detail::kMaxChunks * swrasterizer_detail::kChunkJobs) Flush();
  owner.store(std::this_thread::get_id());
  if (!haveTarget) {
    target = now;
    haveTarget = true;
    bandCount = (target.height + bandHeight - 1) / bandHeight;
    // No worker runs between frames' filings: the counts may be remade.
    if (bandProgressCount < bandCount) {
      bandProgress = std::make_unique<BandProgress[]>(static_cast<size_t>(bandCount));
      bandProgressCount = bandCount;
    }
    for (const std::unique_ptr<swrasterizer_detail::Scratch>& own : scratch)
      own->bandWeights.assign(static_cast<size_t>(bandCount), 0);
    for (int band = 0; band < bandCount; ++band) {
      bandProgress[band].drawnJobs.store(0);
      bandProgress[band].busy.store(false);
    }
  }
}

uint32_t SwRasterizer::Impl::PushDraw(SwSpanRoutine routine, uint32_t interpolants) {
  // The record goes with the job filed next, whose chunk may not be made yet.
  EnsureChunk(jobCount);
  SwDrawRecord& d = JobAt(jobCount).record;
  d = SwDrawRecord{};
  d.routine = routine;
  d.interpolants = interpolants;
  if (!stage0Unusable) d.stage0 = state.stage0;
  d.stage0.levelCount = std::clamp(d.stage0.levelCount, 0, kSwMaxLevels);
  d.stage1 = state.stage1.level;
  d.stage2 = state.stage2.level;
  d.stencilRef = state.stencilRef;
  d.objectId = state.objectId;
  d.shadowColour = state.diffusePacked;
  d.colourBits = target.colour;
  d.colourPitch = target.colourPitch;
  d.depthBits = target.depth;
  d.depthPitch = target.depthPitch;
  d.stencilBits = target.stencil;
  d.stencilPitch = target.stencilPitch;
  d.width = target.width;
  d.height = target.height;

  // The textures it reads stay alive, and unchanged, until it is drawn.
  for (swrasterizer_detail::StageBinding& binding : bindings) {
    if (binding.id == 0 || binding.filed) continue;
    binding.filed = true;
    // Texels of one device texture change only after a flush: a texture an
    // earlier draw keeps serves this one as well, unless this binding reads
    // a converted copy of it.
    const bool known = ReadsTexture(binding.id);
    if (known) {
      // Its converted copies, once a flush period each.
      for (swrasterizer_detail::ConvertedLevel* copy : binding.copies) {
        if (copy->keptFor == flushPeriod) continue;
        copy->keptFor = flushPeriod;
        pendingKeep.push_back(copy->bits);
      }
      continue;
    }
    pendingKeep.insert(pendingKeep.end(), binding.keep.begin(), binding.keep.end());
    for (swrasterizer_detail::ConvertedLevel* copy : binding.copies) copy->keptFor = flushPeriod;
    if (pendingTextures.empty()) swrasterizer_detail::g_rasterizersHoldingTextures.fetch_add(1);
    pendingTextures.push_back(binding.id);
  }
  return static_cast<uint32_t>(jobCount);
}

namespace swrasterizer_detail {

inline size_t Aligned16(size_t n) { return (n + 15) & ~size_t{15}; }

}  // namespace swrasterizer_detail

swrasterizer_detail::Job& SwRasterizer::Impl::NewJob(swrasterizer_detail::JobKind kind,
                                                     uint32_t draw) {
  EnsureChunk(jobCount);
  swrasterizer_detail::Job& job = JobAt(jobCount++);
  job.kind = kind;
  job.draw = draw;
  job.done.store(false, std::memory_order_relaxed);
  return job;
}

// One thread: the job is processed now, from the caller's state, sources
// and clip planes, as the workers would process its copies (in the same
// rounding), and counted as taken.
void SwRasterizer::Impl::ProcessAtOnce(swrasterizer_detail::Job& job) {
  if (scratch.empty()) scratch.push_back(std::make_unique<swrasterizer_detail::Scratch>());
#if defined(__SSE2__)
  const unsigned int callerControl = _mm_getcsr();
  _mm_setcsr(0x1F80);
#endif
  job.live = &state;
  job.vertices.clear();
  job.triangles.clear();
  job.lines.clear();
  job.filed.clear();
  job.sourceBytes = 0;
  if (job.kind == swrasterizer_detail::JobKind::kClear)
    job.filed.push_back({swrasterizer_detail::kRefClear, job.clear.top, job.clear.bottom});
  else if (job.kind == swrasterizer_detail::JobKind::kLines)
    ProcessLines(job, *scratch[0]);
  else
    ProcessTriangles(job, *scratch[0]);
  job.live = nullptr;
  BinJob(job, job.bands, *scratch[0]);
  NoteBands(jobCount - 1);
#if defined(__SSE2__)
  _mm_setcsr(callerControl);
#endif
  filedJobs.store(jobCount, std::memory_order_release);
  nextJob.store(jobCount, std::memory_order_release);
}

// The job is complete: the workers may take it. With enough waiting and
// no worker at them, the workers are woken to process them while the
// caller goes on filing.
void SwRasterizer::Impl::PublishJob() {
  filedJobs.store(jobCount, std::memory_order_release);
  if (threadCount <= 1) return;
  if (jobCount - nextJob.load(std::memory_order_relaxed) < swrasterizer_detail::kWakeBacklog)
    return;
  if (streamers.load(std::memory_order_relaxed) != 0) return;
  EnsureWorkers();
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    // Not while an earlier dispatch's workers may still be leaving it.
    if (active != 0) return;
    workPhase = swrasterizer_detail::Phase::kStream;
    ++job;
  }
  streamed = true;
  wake.notify_all();
}

// Takes filed jobs one by one until none is left; a job is processed and
// binned by the thread that takes it.
void SwRasterizer::Impl::ProcessFiledJobs(int slot) {
  swrasterizer_detail::Scratch& own = *scratch[static_cast<size_t>(slot)];
  // nextJob before filedJobs, both acquiring: a worker that sees the
  // counts the flush resets sees both reset (the flush resets filedJobs
  // first), and never takes a job of a finished frame.
  int j = nextJob.load(std::memory_order_acquire);
  for (;;) {
    if (j >= filedJobs.load(std::memory_order_acquire)) break;
    if (!nextJob.compare_exchange_weak(j, j + 1, std::memory_order_acquire)) continue;
    swrasterizer_detail::Job& filedJob = JobAt(j);
    ProcessJob(filedJob, own);
    BinJob(filedJob, filedJob.bands, own);
    NoteBands(j);
    filedJob.done.store(true, std::memory_order_release);
    j = nextJob.load(std::memory_order_acquire);
  }
}

// The job's own copy of the state, its sources pointing at copies of the
// draw's vertices (the sources its program reads) and indices.
void SwRasterizer::Impl::CopySources(swrasterizer_detail::Job& job, uint32_t streams,
                                     int indexCount) {
  using swrasterizer_detail::Aligned16;
  using swrasterizer_detail::kChunkSnapshots;
  using swrasterizer_detail::kSnapshotTail;
  // A new snapshot only when the state changed since the last draw.
  if (snapshotCount == 0 ||
      !swrasterizer_detail::SameSnapshot(SnapshotAt(snapshotCount - 1), state)) {
    // The chunk table may grow while workers process jobs: they reach a
    // snapshot through its job, never through the table.
    const size_t chunk = static_cast<size_t>(snapshotCount / kChunkSnapshots);
    if (chunk == snapshotChunks.size())
      snapshotChunks.push_back(std::make_unique<SwRasterState[]>(kChunkSnapshots));
    swrasterizer_detail::CopySnapshot(snapshotChunks[chunk][snapshotCount % kChunkSnapshots],
                                      state);
    ++snapshotCount;
  }
  job.snapshot = &SnapshotAt(snapshotCount - 1);
  // The draw's own part of the state.
  std::memcpy(reinterpret_cast<uint8_t*>(&job.state) + kSnapshotTail,
              reinterpret_cast<const uint8_t*>(&state) + kSnapshotTail,
              sizeof(SwRasterState) - kSnapshotTail);
  job.planes = GetUserClipPlanes();
  const uint8_t** sources[8] = {&job.state.streamA,        &job.state.streamB,
                                &job.state.streamC,        &job.state.streamD,
                                &job.state.streamE,        &job.state.colourStream,
                                &job.state.texCoordStream, &job.state.lineVertices};
  const size_t count = static_cast<size_t>(job.vertexCount);
  const bool indexed = indexCount > 0 && state.indices != nullptr;
  // What each source reads (the indices last), and whether an earlier
  // draw of the frame copied the same bytes of the same buffer already.
  const uint8_t* from[swrasterizer_detail::kSourceCount] = {};
  size_t sizes[swrasterizer_detail::kSourceCount] = {};
  const uint8_t* shared[swrasterizer_detail::kSourceCount] = {};
  for (int i = 0; i < 8; ++i) {
    if ((streams & (1u << i)) == 0 || *sources[i] == nullptr) continue;
    from[i] = *sources[i];
    sizes[i] = count * static_cast<size_t>(kSwStreamStrides[i]);
  }
  if (indexed) {
    from[8] = reinterpret_cast<const uint8_t*>(state.indices);
    sizes[8] = static_cast<size_t>(indexCount) * sizeof(uint16_t);
  }
  size_t bytes = 0;
  for (int i = 0; i < swrasterizer_detail::kSourceCount; ++i) {
    if (from[i] == nullptr) continue;
    if (sourceIds[i] != 0 && sizes[i] != 0) {
      shared[i] = sharedSources.Find(
          swrasterizer_detail::SourceKey{sourceIds[i], sourceGenerations[i], from[i], sizes[i]});
      if (shared[i] != nullptr) continue;
    }
    bytes += Aligned16(sizes[i]);
  }
  job.sourceBytes = bytes;
  // Copies made for earlier draws stay where they are: a job's storage
  // changes only when it is filed, once a frame.
  if (job.sources.size() < bytes) job.sources.resize(bytes);
  uint8_t* at = job.sources.data();
  const uint8_t* copies[swrasterizer_detail::kSourceCount] = {};
  for (int i = 0; i < swrasterizer_detail::kSourceCount; ++i) {
    if (from[i] == nullptr) continue;
    if (shared[i] != nullptr) {
      copies[i] = shared[i];
      continue;
    }
    if (sizes[i] != 0) std::memcpy(at, from[i], sizes[i]);
    copies[i] = at;
    if (sourceIds[i] != 0 && sizes[i] != 0)
      sharedSources.Insert(
          swrasterizer_detail::SourceKey{sourceIds[i], sourceGenerations[i], from[i], sizes[i]},
          at);
    at += Aligned16(sizes[i]);
  }
  for (int i = 0; i < 8; ++i) *sources[i] = copies[i];
  job.state.indices = reinterpret_cast<const uint16_t*>(copies[8]);
}

namespace swrasterizer_detail {

// The source identities hold for one draw operation, drawn or not.
struct ForgetIdentitiesOnExit {
  SwRasterizer::Impl& impl;
  ~ForgetIdentitiesOnExit() { impl.ForgetSourceIdentities(); }
};

}  // namespace swrasterizer_detail

void SwRasterizer::Impl::DrawTriangles(swrasterizer_detail::JobKind kind) {
  using swrasterizer_detail::JobKind;
  const swrasterizer_detail::ForgetIdentitiesOnExit forget{*this};
  const SwTechnique* technique = SwTechniqueOf(state.renderKind);
  if (technique == nullptr || technique->program == nullptr) return;
  const SwSpanRoutine routine = SwChooseSpanRoutine(
      *technique, state.stage0.levelCount > 0 || stage0Unusable, state.stage0.hasAlpha,
      state.stencilEnable, state.stage2.level.bits != nullptr);
  if (routine == nullptr) return;
  // A texture that cannot be addressed draws nothing from it.
  if (stage0Unusable && SwRoutineReadsStage0(routine)) return;
  if (!TargetUsable()) return;

  const int vertexCount = std::min(state.vertexCount, kSwMaxVertices);
  int triangleCount = 0;
  switch (kind) {
    case JobKind::kIndexedList:
      triangleCount = state.indexCount / 3;
      break;
    case JobKind::kIndexedStrip:
      triangleCount = state.indexCount - 2;
      break;
    default:
      triangleCount = vertexCount - 2;
      break;
  }
  if (vertexCount < 1 || triangleCount <= 0) return;
  if (kind != JobKind::kStrip && state.indices == nullptr) return;

  const uint32_t interpolants = technique->interpolants;
  state.interpolants = interpolants;
  BeginFiling();
  const uint32_t draw = PushDraw(routine, interpolants);
  swrasterizer_detail::Job& job = NewJob(kind, draw);
  job.program = technique->program;
  job.interpolants = interpolants;
  job.vertexCount = vertexCount;
  if (threadCount <= 1) {
    ProcessAtOnce(job);
    return;
  }
  CopySources(job, SwProgramStreams(technique->program),
              kind == JobKind::kStrip ? 0 : state.indexCount);
  PublishJob();
}

void SwRasterizer::Impl::DrawLines(bool strip, bool is3d, bool writeDepth) {
  const swrasterizer_detail::ForgetIdentitiesOnExit forget{*this};
  if (SwTechniqueOf(state.renderKind) == nullptr) return;
  if (!TargetUsable() || state.lineVertices == nullptr) return;
  const int vertexCount = std::min(state.vertexCount, kSwMaxVertices);
  const int lineCount = strip ? vertexCount - 1 : vertexCount / 2;
  if (lineCount <= 0) return;

  const uint32_t interpolants = kSwInterpColour;
  state.interpolants = interpolants;
  BeginFiling();
  const uint32_t draw = PushDraw(nullptr, interpolants);
  swrasterizer_detail::Job& job = NewJob(swrasterizer_detail::JobKind::kLines, draw);
  job.strip = strip;
  job.is3d = is3d;
  job.writeDepth = writeDepth;
  job.program = VpLine;
  job.interpolants = interpolants;
  job.vertexCount = vertexCount;
  if (threadCount <= 1) {
    ProcessAtOnce(job);
    return;
  }
  CopySources(job, kSwStreamLine, 0);
  PublishJob();
}

void SwRasterizer::Impl::Clear(int left, int top, int right, int bottom, bool depth, bool stencil,
                               bool colour, uint32_t colourValue) {
  if (!depth && !stencil && !colour) return;
  if (!TargetUsable()) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, state.width);
  bottom = std::min(bottom, state.height);
  if (left >= right || top >= bottom) return;
  BeginFiling();
  const uint32_t draw = PushDraw(nullptr, 0);
  swrasterizer_detail::Job& job = NewJob(swrasterizer_detail::JobKind::kClear, draw);
  job.clear = swrasterizer_detail::ClearRecord{left,  top,  right,  bottom, depth,
                                               stencil, draw, colour, colourValue};
  if (threadCount <= 1) {
    ProcessAtOnce(job);
    return;
  }
  PublishJob();
}

// ---- Processing.

void SwRasterizer::Impl::ProcessVertices(swrasterizer_detail::Job& job,
                                         swrasterizer_detail::Scratch& scratch, int count,
                                         uint32_t* codeOr, uint32_t* codeAnd) {
  const SwRasterState& s = job.State();
  const SwVertexProgram program = job.program;
  const uint32_t interpolants = job.interpolants;
  const size_t base = job.vertices.size();
  job.vertices.resize(base + static_cast<size_t>(count));
  SwVertex* out = job.vertices.data() + base;
  uint16_t* codes = scratch.codes.data();
  uint32_t any = 0, all = ~0u;
  for (int i = 0; i < count; ++i) {
    program(s, out[i], i);
    const uint32_t code = ComputeOutcode(out[i]);
    codes[i] = static_cast<uint16_t>(code);
    any |= code;
    all &= code;
    if (code == 0) SwProjectVertex(s, interpolants, out[i]);
  }
  *codeOr = any;
  *codeAnd = all;
}

bool SwRasterizer::Impl::FileTriangle(swrasterizer_detail::Job& job, uint32_t a, uint32_t b,
                                      uint32_t c) {
  int firstRow = 0, endRow = 0;
  if (!SwTriangleRows(job.vertices[a], job.vertices[b], job.vertices[c], &firstRow, &endRow))
    return false;
  const uint32_t index = static_cast<uint32_t>(job.triangles.size());
  job.triangles.push_back(swrasterizer_detail::TriangleRecord{{a, b, c}, job.draw});
  job.filed.push_back({swrasterizer_detail::kRefTriangle | index, firstRow, endRow});
  return true;
}

bool SwRasterizer::Impl::ClipAndFile(swrasterizer_detail::Job& job,
                                     swrasterizer_detail::Scratch& scratch,
                                     const uint32_t index[3], uint32_t codes3, bool odd) {
  // The vertices again in clip coordinates. An odd strip triangle is
  // clipped in strip order and its pieces drawn the other way round, so
  // that they face the way the whole triangle does.
  const SwRasterState& s = job.State();
  SwVertex input[3] = {};
  const uint32_t order[3] = {index[0], odd ? index[2] : index[1], odd ? index[1] : index[2]};
  for (int i = 0; i < 3; ++i) job.program(s, input[i], static_cast<int>(order[i]));
  const ClipVertex* polygon[ClipWorkspace::kPool] = {&input[0], &input[1], &input[2]};
  ClipTriangle triangle{polygon};
  ClipWorkspace& clip = scratch.clip;
  clip.attributes = job.interpolants;
  const int count = ClipPolygonToFrustum(clip, triangle, codes3);
  if (count < 3 || count > ClipWorkspace::kPool) return false;
  const uint32_t base = static_cast<uint32_t>(job.vertices.size());
  job.vertices.resize(job.vertices.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SwVertex& v = job.vertices[base + static_cast<uint32_t>(i)];
    v = *triangle.vertices[i];
    SwProjectVertex(s, job.interpolants, v);
  }
  bool filed = false;
  for (uint32_t j = 1; j + 1 < static_cast<uint32_t>(count); ++j) {
    if (odd)
      filed |= FileTriangle(job, base, base + j + 1, base + j);
    else
      filed |= FileTriangle(job, base, base + j, base + j + 1);
  }
  return filed;
}

void SwRasterizer::Impl::ProcessTriangles(swrasterizer_detail::Job& job,
                                          swrasterizer_detail::Scratch& scratch) {
  using swrasterizer_detail::JobKind;
  const SwRasterState& s = job.State();
  const int vertexCount = job.vertexCount;
  int triangleCount = 0;
  switch (job.kind) {
    case JobKind::kIndexedList:
      triangleCount = s.indexCount / 3;
      break;
    case JobKind::kIndexedStrip:
      triangleCount = s.indexCount - 2;
      break;
    default:
      triangleCount = vertexCount - 2;
      break;
  }
  uint32_t codeOr = 0, codeAnd = 0;
  ProcessVertices(job, scratch, vertexCount, &codeOr, &codeAnd);
  if (codeAnd != 0) return;
  const uint16_t* codes = scratch.codes.data();
  const uint32_t limit = static_cast<uint32_t>(vertexCount);
  const uint16_t* indices = s.indices;
  for (int k = 0; k < triangleCount; ++k) {
    uint32_t i[3];
    bool odd = false;
    if (job.kind == JobKind::kIndexedList) {
      i[0] = indices[3 * k];
      i[1] = indices[3 * k + 1];
      i[2] = indices[3 * k + 2];
    } else {
      odd = (k & 1) != 0;
      if (job.kind == JobKind::kIndexedStrip) {
        i[0] = indices[k];
        i[1] = indices[k + 1];
        i[2] = indices[k + 2];
      } else {
        i[0] = static_cast<uint32_t>(k);
        i[1] = static_cast<uint32_t>(k + 1);
        i[2] = static_cast<uint32_t>(k + 2);
      }
      if (odd) std::swap(i[1], i[2]);
    }
    // An index past the draw's vertices (a damaged mesh) names no vertex.
    if (i[0] >= limit || i[1] >= limit || i[2] >= limit) continue;
    if (s.cull) std::swap(i[0], i[2]);
    if (codeOr != 0) {
      const uint32_t c0 = codes[i[0]], c1 = codes[i[1]], c2 = codes[i[2]];
      if ((c0 & c1 & c2) != 0) continue;
      if ((c0 | c1 | c2) != 0) {
        ClipAndFile(job, scratch, i, c0 | c1 | c2, odd);
        continue;
      }
    }
    FileTriangle(job, i[0], i[1], i[2]);
  }
}

void SwRasterizer::Impl::ProcessLines(swrasterizer_detail::Job& job,
                                      swrasterizer_detail::Scratch& scratch) {
  const SwRasterState& s = job.State();
  const bool strip = job.strip;
  const int vertexCount = job.vertexCount;
  const int lineCount = strip ? vertexCount - 1 : vertexCount / 2;
  const uint32_t interpolants = job.interpolants;
  uint32_t codeOr = 0, codeAnd = 0;
  ProcessVertices(job, scratch, vertexCount, &codeOr, &codeAnd);
  if (codeAnd != 0) return;
  const uint16_t* codes = scratch.codes.data();
  const SwLineMode mode = !job.is3d ? kSwLine2D : job.writeDepth ? kSwLine3DWriteZ : kSwLine3D;
  for (int k = 0; k < lineCount; ++k) {
    const int ia = strip ? k : 2 * k;
    const int ib = ia + 1;
    const uint32_t ca = codes[ia], cb = codes[ib];
    if ((ca & cb) != 0) continue;
    SwVertex a, b;
    if ((ca | cb) != 0) {
      a = SwVertex{};
      b = SwVertex{};
      VpLine(s, a, ia);
      VpLine(s, b, ib);
      if (!ClipLineToFrustum(a, b, interpolants)) continue;
      SwProjectVertex(s, interpolants, a);
      SwProjectVertex(s, interpolants, b);
    } else {
      a = job.vertices[static_cast<size_t>(ia)];
      b = job.vertices[static_cast<size_t>(ib)];
    }
    SwLineRecord line;
    if (!SwMakeLine(a, b, target.width, target.height, mode, &line)) continue;
    line.draw = job.draw;
    const uint32_t index = static_cast<uint32_t>(job.lines.size());
    job.lines.push_back(line);
    job.filed.push_back({swrasterizer_detail::kRefLine | index, std::min(line.y0, line.y1),
                         std::max(line.y0, line.y1) + 1});
  }
}

// The job's primitives by band, each band's in the order they were made.
void SwRasterizer::Impl::BinJob(swrasterizer_detail::Job& job,
                                swrasterizer_detail::JobBands& summary,
                                swrasterizer_detail::Scratch& scratch) {
  summary = swrasterizer_detail::JobBands{};
  summary.record = &job.record;
  job.binnedSize = 0;
  int first = bandCount, end = 0;
  for (swrasterizer_detail::FiledPrimitive& p : job.filed) {
    p.firstRow = std::max(p.firstRow, 0);
    p.endRow = std::min(p.endRow, target.height);
    if (p.firstRow >= p.endRow) continue;
    first = std::min(first, p.firstRow / bandHeight);
    end = std::max(end, (p.endRow - 1) / bandHeight + 1);
  }
  if (first >= end) return;
  const size_t spans = static_cast<size_t>(end - first);
  size_t total = 0;
  for (const swrasterizer_detail::FiledPrimitive& p : job.filed)
    if (p.firstRow < p.endRow)
      total += static_cast<size_t>((p.endRow - 1) / bandHeight - p.firstRow / bandHeight + 1);
  job.binnedSize = spans + 1 + total;
  if (job.binned.size() < job.binnedSize) job.binned.resize(job.binnedSize);
  uint32_t* offsets = job.binned.data();
  uint32_t* refs = offsets + spans + 1;
  std::fill(offsets, offsets + spans + 1, 0u);
  for (const swrasterizer_detail::FiledPrimitive& p : job.filed) {
    if (p.firstRow >= p.endRow) continue;
    const int from = p.firstRow / bandHeight, last = (p.endRow - 1) / bandHeight;
    for (int band = from; band <= last; ++band) ++offsets[band - first + 1];
  }
  for (size_t i = 1; i <= spans; ++i) offsets[i] += offsets[i - 1];
  // Filled from each band's start, which runs on to the band's end and is
  // set back afterwards.
  for (const swrasterizer_detail::FiledPrimitive& p : job.filed) {
    if (p.firstRow >= p.endRow) continue;
    const int from = p.firstRow / bandHeight, last = (p.endRow - 1) / bandHeight;
    for (int band = from; band <= last; ++band) refs[offsets[band - first]++] = p.ref;
  }
  // A work space made during this frame counts from nothing.
  std::vector<uint32_t>& weights = scratch.bandWeights;
  if (weights.size() < static_cast<size_t>(bandCount))
    weights.resize(static_cast<size_t>(bandCount), 0);
  for (size_t i = spans; i > 0; --i) {
    weights[static_cast<size_t>(first) + i - 1] += offsets[i] - offsets[i - 1];
    offsets[i] = offsets[i - 1];
  }
  offsets[0] = 0;
  summary.first = first;
  summary.end = end;
  summary.binned = offsets;
  summary.vertices = job.vertices.data();
  summary.triangles = job.triangles.data();
  summary.lines = job.lines.data();
  summary.clear = &job.clear;
}

void SwRasterizer::Impl::ProcessJob(swrasterizer_detail::Job& job,
                                    swrasterizer_detail::Scratch& scratch) {
  using swrasterizer_detail::JobKind;
  job.vertices.clear();
  job.triangles.clear();
  job.lines.clear();
  job.filed.clear();
  switch (job.kind) {
    case JobKind::kClear:
      job.filed.push_back({swrasterizer_detail::kRefClear, job.clear.top, job.clear.bottom});
      break;
    case JobKind::kLines:
      swrasterizer_detail::CopySnapshot(job.state, *job.snapshot);
      SetUserClipPlanes(job.planes);
      ProcessLines(job, scratch);
      break;
    default:
      swrasterizer_detail::CopySnapshot(job.state, *job.snapshot);
      SetUserClipPlanes(job.planes);
      ProcessTriangles(job, scratch);
      break;
  }
}

// ---- Drawing the bands.

void SwRasterizer::Impl::DrawJobInBand(const swrasterizer_detail::JobBands& job, int band,
                                       int top, int bottom) {
  if (band < job.first || band >= job.end) return;
  const SwDrawRecord& d = *job.record;
  const uint32_t* offsets = job.binned;
  const uint32_t* refs = offsets + (job.end - job.first + 1);
  const int at = band - job.first;
  const uint32_t* ref = refs + offsets[at];
  const uint32_t* refEnd = refs + offsets[at + 1];
  for (; ref != refEnd; ++ref) {
    const uint32_t index = *ref & swrasterizer_detail::kRefIndexMask;
    switch (*ref & swrasterizer_detail::kRefKindMask) {
      case swrasterizer_detail::kRefTriangle: {
        const swrasterizer_detail::TriangleRecord& t = job.triangles[index];
        SwSetupTriangle(d, job.vertices[t.v[0]], job.vertices[t.v[1]], job.vertices[t.v[2]], top,
                        bottom);
        break;
      }
      case swrasterizer_detail::kRefLine:
        SwDrawLine(d, job.lines[index], top, bottom);
        break;
      default: {
        const swrasterizer_detail::ClearRecord& c = *job.clear;
        const int width = c.right - c.left;
        for (int row = std::max(top, c.top); row < std::min(bottom, c.bottom); ++row) {
          if (c.colour) {
            uint32_t* pixel = d.colourBits + static_cast<ptrdiff_t>(row) * d.colourPitch + c.left;
            std::fill(pixel, pixel + width, c.colourValue);
          }
          if (c.depth) {
            uint32_t* z = d.depthBits + static_cast<ptrdiff_t>(row) * d.depthPitch + c.left;
            std::fill(z, z + width, 0xFFFFFFFFu);
          }
          if (c.stencil)
            std::memset(d.stencilBits + static_cast<ptrdiff_t>(row) * d.stencilPitch + c.left, 0,
                        static_cast<size_t>(width));
        }
        break;
      }
    }
  }
}

// The jobs a band has not drawn yet, in filing order (the flush lists
// them, from where the drawing during filing left the band).
void SwRasterizer::Impl::RunBand(int band) {
  const int top = band * bandHeight;
  const int bottom = std::min(top + bandHeight, target.height);
  const uint32_t* listed = bandJobs.data() + bandJobStart[static_cast<size_t>(band)];
  const uint32_t* listedEnd = bandJobs.data() + bandJobStart[static_cast<size_t>(band) + 1];
  for (; listed != listedEnd; ++listed) {
    // The jobs' records lie apart in memory: ask for the next ones ahead.
    if (listedEnd - listed > 2) __builtin_prefetch(&jobBands[listed[2]]);
    if (listedEnd - listed > 1) {
      const swrasterizer_detail::JobBands& next = jobBands[listed[1]];
      __builtin_prefetch(next.binned + (band - next.first));
      __builtin_prefetch(next.triangles);
    }
    DrawJobInBand(jobBands[*listed], band, top, bottom);
  }
}

// Moves the processed count over the jobs processed since, up to the first
// still being processed.
void SwRasterizer::Impl::AdvanceProcessed() {
  std::lock_guard<std::mutex> lock(processedMutex);
  int p = processedJobs.load(std::memory_order_relaxed);
  const int filed = filedJobs.load(std::memory_order_acquire);
  while (p < filed && JobAt(p).done.load(std::memory_order_acquire)) ++p;
  processedJobs.store(p, std::memory_order_release);
}

// While the caller files: every band no other thread is drawing draws the
// processed jobs it has not drawn, in filing order, so that the flush is
// left with the rest. The pixels are those of drawing each band at once.
void SwRasterizer::Impl::DrawBandsSoFar(int slot) {
  // Not worth a visit to a band for fewer jobs than this.
  constexpr int kBandBatch = 32;
  AdvanceProcessed();
  const int processed = processedJobs.load(std::memory_order_acquire);
  if (processed == 0) return;
  // The threads start at different bands, so that they seldom meet.
  const int start = static_cast<int>((static_cast<int64_t>(slot) * bandCount) /
                                     std::max(threadCount, 1));
  for (int k = 0; k < bandCount; ++k) {
    const int band = (start + k) % bandCount;
    BandProgress& progress = bandProgress[band];
    if (flushing.load(std::memory_order_relaxed)) return;
    if (processed - progress.drawnJobs.load(std::memory_order_relaxed) < kBandBatch) continue;
    if (progress.busy.exchange(true, std::memory_order_acquire)) continue;
    const int from = progress.drawnJobs.load(std::memory_order_relaxed);
    const int top = band * bandHeight;
    const int bottom = std::min(top + bandHeight, target.height);
    for (int j = from; j < processed; ++j) {
      const swrasterizer_detail::BandSpan& span = SpanAt(j);
      if (band >= span.first && band < span.end) DrawJobInBand(JobAt(j).bands, band, top, bottom);
    }
    progress.drawnJobs.store(std::max(from, processed), std::memory_order_relaxed);
    progress.busy.store(false, std::memory_order_release);
  }
}

void SwRasterizer::Impl::RunWork(swrasterizer_detail::Phase phase, int slot) {
#if defined(__SSE2__)
  // Every thread rounds to nearest, without flushing tiny values to zero,
  // whatever the calling thread was set to: the pixels must not depend on
  // which thread drew them.
  const unsigned int callerControl = _mm_getcsr();
  _mm_setcsr(0x1F80);
#endif
  if (phase == swrasterizer_detail::Phase::kStream) {
    streamers.fetch_add(1);
    // The filed jobs, then the bands as far as the jobs are processed,
    // while either finds work.
    for (;;) {
      ProcessFiledJobs(slot);
      const int drawnBefore = processedJobs.load(std::memory_order_relaxed);
      DrawBandsSoFar(slot);
      if (flushing.load(std::memory_order_relaxed)) break;
      if (nextJob.load(std::memory_order_acquire) >= filedJobs.load(std::memory_order_acquire) &&
          processedJobs.load(std::memory_order_relaxed) == drawnBefore)
        break;
    }
    streamers.fetch_sub(1);
  } else if (phase == swrasterizer_detail::Phase::kJobs) {
    ProcessFiledJobs(slot);
  } else if (phase == swrasterizer_detail::Phase::kBands) {
    for (;;) {
      const int i = nextItem.fetch_add(1);
      if (i >= workCount) break;
      RunBand(bandOrder[static_cast<size_t>(i)]);
    }
  } else {
    for (;;) {
      const int i = nextItem.fetch_add(1);
      if (i >= workCount) break;
      const int first = i * rowPiece;
      (*rowWork)(first, std::min(first + rowPiece, rowCount));
    }
  }
#if defined(__SSE2__)
  _mm_setcsr(callerControl);
#endif
}

void SwRasterizer::Impl::WorkerLoop(int slot) {
  uint64_t seen = 0;
  for (;;) {
    swrasterizer_detail::Phase phase;
    {
      std::unique_lock<std::mutex> lock(poolMutex);
      wake.wait(lock, [&] { return quit || job != seen; });
      if (quit) return;
      seen = job;
      phase = workPhase;
      ++active;
    }
    RunWork(phase, slot);
    std::lock_guard<std::mutex> lock(poolMutex);
    if (--active == 0) finished.notify_all();
  }
}

void SwRasterizer::Impl::EnsureWorkers() {
  const size_t wanted = static_cast<size_t>(std::max(threadCount - 1, 0));
  while (scratch.size() < wanted + 1)
    scratch.push_back(std::make_unique<swrasterizer_detail::Scratch>());
  while (workers.size() < wanted) {
    const int slot = static_cast<int>(workers.size()) + 1;
    workers.emplace_back([this, slot] { WorkerLoop(slot); });
  }
}

void SwRasterizer::Impl::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    quit = true;
  }
  wake.notify_all();
  for (std::thread& worker : workers) worker.join();
  workers.clear();
  quit = false;
}

// Runs `count` items of the phase on the caller and the workers and
// returns when all are done.
void SwRasterizer::Impl::Dispatch(swrasterizer_detail::Phase phase, int count) {
  const bool parallel = threadCount > 1 && count > 1;
  if (parallel) EnsureWorkers();
  if (scratch.empty()) scratch.push_back(std::make_unique<swrasterizer_detail::Scratch>());
  {
    // A worker still leaving the last dispatch must not take an item of
    // this one before it is published.
    std::unique_lock<std::mutex> lock(poolMutex);
    finished.wait(lock, [&] { return active == 0; });
    nextItem.store(0);
    workCount = count;
    workPhase = phase;
    if (parallel) ++job;
  }
  if (parallel) wake.notify_all();
  RunWork(phase, 0);
  // Also a worker that woke late for an earlier dispatch may hold an item.
  std::unique_lock<std::mutex> lock(poolMutex);
  finished.wait(lock, [&] { return active == 0; });
}

void SwRasterizer::Impl::Flush() {
  if (haveTarget && jobCount > 0) {
    // Every job processed (vertices, clipping, projection, binning), then
    // every band with work drawn, the jobs' primitives in filing order.
    const UserClipPlanes callerPlanes = GetUserClipPlanes();
    flushing.store(true, std::memory_order_relaxed);
    if (streamed) {
      // Alongside the workers still at the filed jobs.
      RunWork(swrasterizer_detail::Phase::kJobs, 0);
    }
    Dispatch(swrasterizer_detail::Phase::kJobs, jobCount - nextJob.load());
    flushing.store(false, std::memory_order_relaxed);
    SetUserClipPlanes(callerPlanes);
    if (jobBands.size() < static_cast<size_t>(jobCount))
      jobBands.resize(static_cast<size_t>(jobCount));
    for (int j = 0; j < jobCount; ++j) jobBands[static_cast<size_t>(j)] = JobAt(j).bands;
    // The jobs of each band, in filing order.
    bandJobStart.assign(static_cast<size_t>(bandCount) + 1, 0);
    int used = 0;
    // Bands drew the jobs before their drawn count during filing.
    auto drawn = [&](int band) { return bandProgress[band].drawnJobs.load(); };
    for (int j = 0; j < jobCount; ++j) {
      const swrasterizer_detail::JobBands& span = jobBands[static_cast<size_t>(j)];
      for (int band = span.first; band < span.end; ++band)
        if (j >= drawn(band)) ++bandJobStart[static_cast<size_t>(band) + 1];
      used = std::max(used, span.end);
    }
    for (size_t b = 1; b < bandJobStart.size(); ++b) bandJobStart[b] += bandJobStart[b - 1];
    if (bandJobs.size() < bandJobStart.back()) bandJobs.resize(bandJobStart.back());
    for (int j = 0; j < jobCount; ++j) {
      const swrasterizer_detail::JobBands& span = jobBands[static_cast<size_t>(j)];
      for (int band = span.first; band < span.end; ++band)
        if (j >= drawn(band))
          bandJobs[bandJobStart[static_cast<size_t>(band)]++] = static_cast<uint32_t>(j);
    }
    for (size_t b = bandJobStart.size() - 1; b > 0; --b) bandJobStart[b] = bandJobStart[b - 1];
    bandJobStart[0] = 0;
    bandOrder.resize(static_cast<size_t>(used));
    for (int band = 0; band < used; ++band) bandOrder[static_cast<size_t>(band)] = band;
    bandWeight.assign(static_cast<size_t>(bandCount), 0);
    for (const std::unique_ptr<swrasterizer_detail::Scratch>& own : scratch)
      for (size_t band = 0; band < bandWeight.size() && band < own->bandWeights.size(); ++band)
        bandWeight[band] += own->bandWeights[band];
    std::stable_sort(bandOrder.begin(), bandOrder.end(), [&](int a, int b) {
      return bandWeight[static_cast<size_t>(a)] > bandWeight[static_cast<size_t>(b)];
    });
    if (used > 0) Dispatch(swrasterizer_detail::Phase::kBands, used);
  }
  // Everything drawn: let the jobs go, keeping their storage.
  for (int j = 0; j < jobCount; ++j) JobAt(j).Trim();
  jobCount = 0;
  filedJobs.store(0);  // before nextJob: see ProcessFiledJobs
  nextJob.store(0);
  snapshotCount = 0;
  streamed = false;
  processedJobs.store(0);
  sharedSources.Clear();
  haveTarget = false;
  pendingKeep.clear();
  ++flushPeriod;
  if (!pendingTextures.empty()) swrasterizer_detail::g_rasterizersHoldingTextures.fetch_sub(1);
  pendingTextures.clear();
  for (swrasterizer_detail::StageBinding& binding : bindings) binding.filed = false;
}

// ---- Textures.

bool SwRasterizer::Impl::ReadsTexture(uint64_t id) const {
  return std::find(pendingTextures.begin(), pendingTextures.end(), id) != pendingTextures.end();
}

swrasterizer_detail::ConvertedLevel* SwRasterizer::Impl::Converted(
    const DeviceTexturePtr& texture, int level, bool sixteen) {
  swrasterizer_detail::ConvertedLevel& entry =
      converted[std::make_tuple(texture->Id(), level, sixteen)];
  entry.lastUse = resets;
  if (entry.bits && entry.generation == texture->Generation()) return &entry;
  const QImage picture = texture->LevelImage(level);
  if (picture.isNull()) return nullptr;
  const int width = picture.width(), height = picture.height();
  const int pitch = width * (sixteen ? 2 : 4);
  auto bits = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(pitch) * height);
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    uint8_t* row = bits->data() + static_cast<size_t>(y) * pitch;
    if (!sixteen) {
      std::memcpy(row, src, static_cast<size_t>(width) * 4);
      continue;
    }
    auto* dst = reinterpret_cast<uint16_t*>(row);
    for (int x = 0; x < width; ++x) {
      const uint32_t t = src[x];  // top four bits of each channel, alpha on top
      dst[x] = static_cast<uint16_t>(((t >> 16) & 0xF000) | ((t >> 12) & 0x0F00) |
                                     ((t >> 8) & 0x00F0) | ((t >> 4) & 0x000F));
    }
  }
  entry.generation = texture->Generation();
  entry.bits = std::move(bits);
  entry.keptFor = 0;
  entry.pitch = pitch;
  return &entry;
}

void SwRasterizer::Impl::EvictConverted() {
  for (auto it = converted.begin(); it != converted.end();) {
    if (resets - it->second.lastUse > swrasterizer_detail::kCacheKeepResets)
      it = converted.erase(it);
    else
      ++it;
  }
}

void SwRasterizer::Impl::Unbind(int stage) {
  swrasterizer_detail::StageBinding& binding = bindings[stage];
  if (binding.texture != nullptr)
    for (int level = 0; level < binding.lockedLevels; ++level) binding.texture->UnlockLevel(level);
  // Emptied, keeping the keep list's storage for the next bind.
  binding.texture = nullptr;
  binding.lockedLevels = 0;
  binding.id = 0;
  binding.keep.clear();
  binding.copies.clear();
  binding.filed = false;
  switch (stage) {
    case 0:
      state.stage0.levelCount = 0;
      for (SwTextureLevel& level : state.stage0.levels) level.bits = nullptr;
      stage0Unusable = false;
      break;
    case 1:
      state.stage1.level.bits = nullptr;
      break;
    default:
      state.stage2.level.bits = nullptr;
      break;
  }
}

void SwRasterizer::Impl::Bind(int stage, Texture* texture) {
  using swrasterizer_detail::IsPowerOfTwo;
  using swrasterizer_detail::Log2;
  Unbind(stage);
  switch (stage) {
    case 0:
      state.stage0 = SwStage0{};
      break;
    case 1:
      state.stage1 = SwStage{};
      break;
    default:
      state.stage2 = SwStage{};
      break;
  }
  if (texture == nullptr) return;
  texture->Use();
  const DeviceTexturePtr device = texture->GetD3DTexturePtr();
  if (!device) return;
  const bool hasAlpha = (texture->Flags() & Texture::kHasAlpha) != 0;
  swrasterizer_detail::StageBinding& binding = bindings[stage];
  binding.id = device->Id();
  binding.keep.push_back(device);
  // Wrapping and clamping go through masks: a side that is not a power of
  // two cannot be addressed, and nothing is drawn from the texture.
  if (!IsPowerOfTwo(device->Width(0)) || !IsPowerOfTwo(device->Height(0))) {
    if (stage == 0) stage0Unusable = true;
    return;
  }
  const bool compressed = IsBlockCompressed(device->Format());
  const int levels = stage == 0 ? std::min(device->LevelCount(), kSwMaxLevels) : 1;
  binding.texture = texture;
  SwTextureLevel filled[kSwMaxLevels];
  for (int i = 0; i < levels; ++i) {
    int pitch = 0;
    const uint8_t* bits = texture->LockLevel(1, &pitch, i);
    binding.lockedLevels = i + 1;
    if (compressed || stage == 2) {
      swrasterizer_detail::ConvertedLevel* copy = Converted(device, i, stage == 2);
      if (copy == nullptr) {
        stage0Unusable = stage == 0;
        return;
      }
      binding.keep.push_back(copy->bits);
      binding.copies.push_back(copy);
      bits = copy->bits->data();
      pitch = copy->pitch;
    }
    const int texelBytes = stage == 2 ? 2 : 4;
    SwTextureLevel& level = filled[i];
    const int width = device->Width(i), height = device->Height(i);
    if (bits == nullptr || pitch < width * texelBytes || !IsPowerOfTwo(pitch / texelBytes)) {
      stage0Unusable = stage == 0;
      return;
    }
    level.bits = bits;
    level.width = static_cast<float>(width);
    level.height = static_cast<float>(height);
    level.pitch = pitch;
    level.widthMask = static_cast<uint32_t>(width - 1);
    level.heightMask = static_cast<uint32_t>(height - 1);
    level.rowShift = Log2(static_cast<uint32_t>(pitch / texelBytes));
  }
  switch (stage) {
    case 0:
      state.stage0.levelCount = levels;
      state.stage0.hasAlpha = hasAlpha;
      state.stage0.format = device->Format();
      std::copy(filled, filled + levels, state.stage0.levels);
      break;
    case 1:
      state.stage1.level = filled[0];
      state.stage1.hasAlpha = hasAlpha;
      break;
    default:
      state.stage2.level = filled[0];
      state.stage2.hasAlpha = hasAlpha;
      break;
  }
}

// ---- The operations.

void SwRasterizer::SwDrawIndexedTriangleList() {
  impl_->DrawTriangles(swrasterizer_detail::JobKind::kIndexedList);
}

void SwRasterizer::SwDrawIndexedTriangleStrip() {
  impl_->DrawTriangles(swrasterizer_detail::JobKind::kIndexedStrip);
}

void SwRasterizer::SwDrawTriangleStrip() {
  impl_->DrawTriangles(swrasterizer_detail::JobKind::kStrip);
}

void SwRasterizer::SwDrawLineList(bool is3d, bool writeDepth) {
  impl_->DrawLines(false, is3d, writeDepth);
}

void SwRasterizer::SwDrawLineStrip(bool is3d, bool writeDepth) {
  impl_->DrawLines(true, is3d, writeDepth);
}

void SwRasterizer::ClearDepthStencil(int left, int top, int right, int bottom, bool depth,
                                     bool stencil) {
  impl_->Clear(left, top, right, bottom, depth, stencil);
}

void SwRasterizer::ClearTarget(bool colour, uint32_t colourValue, bool depth, bool stencil) {
  impl_->Clear(0, 0, state_.width, state_.height, depth, stencil, colour, colourValue);
}

void SwRasterizer::SwBindTexture0(Texture* texture) { impl_->Bind(0, texture); }
void SwRasterizer::SwBindTexture1(Texture* texture) { impl_->Bind(1, texture); }
void SwRasterizer::SwBindTexture2(Texture* texture) { impl_->Bind(2, texture); }
void SwRasterizer::SwUnbindTexture0(Texture*) { impl_->Unbind(0); }
void SwRasterizer::SwUnbindTexture1(Texture*) { impl_->Unbind(1); }
void SwRasterizer::SwUnbindTexture2(Texture*) { impl_->Unbind(2); }

void SwRasterizer::Flush() { impl_->Flush(); }

void SwRasterizer::SetSourceIdentity(int source, uint64_t bufferId, uint64_t generation) {
  if (source < 0 || source >= swrasterizer_detail::kSourceCount) return;
  impl_->sourceIds[source] = bufferId;
  impl_->sourceGenerations[source] = generation;
}

void SwRasterizer::ForRows(int rows, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  impl_->Flush();
  constexpr int kPieceRows = 16;
  impl_->rowWork = &work;
  impl_->rowCount = rows;
  impl_->rowPiece = kPieceRows;
  impl_->Dispatch(swrasterizer_detail::Phase::kRows, (rows + kPieceRows - 1) / kPieceRows);
  impl_->rowWork = nullptr;
}

void SwRasterizer::SetThreadCount(int threads) {
  impl_->Flush();
  impl_->StopWorkers();
  impl_->threadCount = std::max(threads, 1);
}

int SwRasterizer::ThreadCount() const { return impl_->threadCount; }

void SwRasterizer::SetBandHeight(int rows) {
  impl_->Flush();
  impl_->bandHeight = std::max(rows, 1);
}

int SwRasterizer::BandHeight() const { return impl_->bandHeight; }
