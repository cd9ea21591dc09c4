#include "render/swrasterizer.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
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
};

// Textures a stage binding holds until every draw that read it is drawn.
struct StageBinding {
  Texture* texture = nullptr;  // whose levels the bind locked
  int lockedLevels = 0;
  uint64_t id = 0;  // of the bound device texture; 0 = none
  std::vector<std::shared_ptr<const void>> keep;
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
  void clear() { size_ = 0; }
  void resize(size_t n) {
    if (n > capacity_) {
      const size_t capacity = std::max(n, std::max<size_t>(capacity_ * 2, 4096));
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

// Converted copies not used for this many resets (two a frame) are let go.
constexpr uint64_t kCacheKeepResets = 240;

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<int> g_rasterizersHoldingTextures{0};

}  // namespace swrasterizer_detail

struct SwRasterizer::Impl {
  explicit Impl(SwRasterState& s);
  ~Impl();

  // ---- Filing.
  bool TargetUsable() const;
  swrasterizer_detail::Target CurrentTarget() const;
  void BeginFiling();
  uint32_t PushDraw(SwSpanRoutine routine, uint32_t interpolants);
  void PopDraw();
  void ProcessVertices(SwVertexProgram program, int count, uint32_t interpolants, uint32_t* codeOr,
                       uint32_t* codeAnd);
  enum class Assembly { kIndexedList, kIndexedStrip, kStrip };
  void DrawTriangles(Assembly assembly);
  bool FileTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t draw);
  bool ClipAndFile(SwVertexProgram program, uint32_t interpolants, const uint32_t index[3],
                   uint32_t codes, bool odd, uint32_t draw);
  void DrawLines(bool strip, bool is3d, bool writeDepth);
  void FileBands(int firstRow, int endRow, uint32_t ref);
  void Clear(int left, int top, int right, int bottom, bool depth, bool stencil);

  // ---- Drawing.
  void Flush();
  void RunBand(int band);
  void RunBands();
  void EnsureWorkers();
  void StopWorkers();
  void WorkerLoop();

  // ---- Textures.
  void Bind(int stage, Texture* texture);
  void Unbind(int stage);
  const swrasterizer_detail::ConvertedLevel* Converted(const DeviceTexturePtr& texture, int level,
                                                       bool sixteen);
  void EvictConverted();
  bool ReadsTexture(uint64_t id) const;

  SwRasterState& state;

  // The frame's filed work, in order, and its bands; reused flush after
  // flush.
  swrasterizer_detail::VertexArena vertices;
  std::vector<swrasterizer_detail::TriangleRecord> triangles;
  std::vector<SwLineRecord> lines;
  std::vector<swrasterizer_detail::ClearRecord> clears;
  std::vector<SwDrawRecord> draws;
  std::vector<std::vector<uint32_t>> bands;
  int bandCount = 0;
  int bandHeight = swrasterizer_detail::kDefaultBandHeight;
  bool haveTarget = false;
  swrasterizer_detail::Target target;
  std::vector<std::shared_ptr<const void>> pendingKeep;
  std::vector<uint64_t> pendingTextures;
  std::atomic<std::thread::id> owner;

  // Per-draw scratch of the calling thread: the outcodes hold the view
  // volume's six bits and those of the user clip planes.
  std::vector<uint16_t> codes = std::vector<uint16_t>(kSwMaxVertices);
  ClipWorkspace clip;

  // Stage bindings and the converted texture copies.
  swrasterizer_detail::StageBinding bindings[3];
  bool stage0Unusable = false;
  std::map<std::tuple<uint64_t, int, bool>, swrasterizer_detail::ConvertedLevel> converted;
  uint64_t resets = 0;

  // The band workers: threadCount - 1 threads besides the caller.
  int threadCount = 1;
  std::vector<std::thread> workers;
  std::mutex poolMutex;
  std::condition_variable wake;
  std::condition_variable finished;
  uint64_t job = 0;
  int active = 0;
  bool quit = false;
  std::atomic<int> nextBand{0};
  int jobBands = 0;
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
  const unsigned cores = std::thread::hardware_concurrency();
  threadCount = cores == 0 ? 1 : static_cast<int>(cores);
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
  owner.store(std::this_thread::get_id());
  if (!haveTarget) {
    target = now;
    haveTarget = true;
    bandCount = (target.height + bandHeight - 1) / bandHeight;
    if (static_cast<int>(bands.size()) < bandCount) bands.resize(static_cast<size_t>(bandCount));
  }
}

uint32_t SwRasterizer::Impl::PushDraw(SwSpanRoutine routine, uint32_t interpolants) {
  SwDrawRecord d;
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
  draws.push_back(d);

  // The textures it reads stay alive, and unchanged, until it is drawn.
  for (swrasterizer_detail::StageBinding& binding : bindings) {
    if (binding.id == 0 || binding.filed) continue;
    binding.filed = true;
    // Texels of one device texture change only after a flush: a texture an
    // earlier draw keeps serves this one as well, unless this binding reads
    // a converted copy of it.
    const bool known = ReadsTexture(binding.id);
    if (known && binding.keep.size() == 1) continue;
    pendingKeep.insert(pendingKeep.end(), binding.keep.begin(), binding.keep.end());
    if (known) continue;
    if (pendingTextures.empty()) swrasterizer_detail::g_rasterizersHoldingTextures.fetch_add(1);
    pendingTextures.push_back(binding.id);
  }
  return static_cast<uint32_t>(draws.size() - 1);
}

void SwRasterizer::Impl::PopDraw() { draws.pop_back(); }

void SwRasterizer::Impl::ProcessVertices(SwVertexProgram program, int count, uint32_t interpolants,
                                         uint32_t* codeOr, uint32_t* codeAnd) {
  const size_t base = vertices.size();
  vertices.resize(base + static_cast<size_t>(count));
  SwVertex* out = vertices.data() + base;
  uint32_t any = 0, all = ~0u;
  for (int i = 0; i < count; ++i) {
    program(state, out[i], i);
    const uint32_t code = ComputeOutcode(out[i]);
    codes[static_cast<size_t>(i)] = static_cast<uint16_t>(code);
    any |= code;
    all &= code;
    if (code == 0) SwProjectVertex(state, interpolants, out[i]);
  }
  *codeOr = any;
  *codeAnd = all;
}

void SwRasterizer::Impl::FileBands(int firstRow, int endRow, uint32_t ref) {
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, target.height);
  if (firstRow >= endRow) return;
  const int last = (endRow - 1) / bandHeight;
  for (int band = firstRow / bandHeight; band <= last; ++band)
    bands[static_cast<size_t>(band)].push_back(ref);
}

bool SwRasterizer::Impl::FileTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t draw) {
  int firstRow = 0, endRow = 0;
  if (!SwTriangleRows(vertices[a], vertices[b], vertices[c], &firstRow, &endRow)) return false;
  const uint32_t index = static_cast<uint32_t>(triangles.size());
  triangles.push_back(swrasterizer_detail::TriangleRecord{{a, b, c}, draw});
  FileBands(firstRow, endRow, swrasterizer_detail::kRefTriangle | index);
  return true;
}

bool SwRasterizer::Impl::ClipAndFile(SwVertexProgram program, uint32_t interpolants,
                                     const uint32_t index[3], uint32_t codes3, bool odd,
                                     uint32_t draw) {
  // The vertices again in clip coordinates. An odd strip triangle is
  // clipped in strip order and its pieces drawn the other way round, so
  // that they face the way the whole triangle does.
  SwVertex input[3] = {};
  const uint32_t order[3] = {index[0], odd ? index[2] : index[1], odd ? index[1] : index[2]};
  for (int i = 0; i < 3; ++i) program(state, input[i], static_cast<int>(order[i]));
  const ClipVertex* polygon[ClipWorkspace::kPool] = {&input[0], &input[1], &input[2]};
  ClipTriangle triangle{polygon};
  clip.attributes = interpolants;
  const int count = ClipPolygonToFrustum(clip, triangle, codes3);
  if (count < 3 || count > ClipWorkspace::kPool) return false;
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.resize(vertices.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SwVertex& v = vertices[base + static_cast<uint32_t>(i)];
    v = *triangle.vertices[i];
    SwProjectVertex(state, interpolants, v);
  }
  bool filed = false;
  for (uint32_t j = 1; j + 1 < static_cast<uint32_t>(count); ++j) {
    if (odd)
      filed |= FileTriangle(base, base + j + 1, base + j, draw);
    else
      filed |= FileTriangle(base, base + j, base + j + 1, draw);
  }
  return filed;
}

void SwRasterizer::Impl::DrawTriangles(Assembly assembly) {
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
  switch (assembly) {
    case Assembly::kIndexedList:
      triangleCount = state.indexCount / 3;
      break;
    case Assembly::kIndexedStrip:
      triangleCount = state.indexCount - 2;
      break;
    case Assembly::kStrip:
      triangleCount = vertexCount - 2;
      break;
  }
  if (vertexCount < 1 || triangleCount <= 0) return;
  if (assembly != Assembly::kStrip && state.indices == nullptr) return;

  const uint32_t interpolants = technique->interpolants;
  state.interpolants = interpolants;
  BeginFiling();
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  uint32_t codeOr = 0, codeAnd = 0;
  ProcessVertices(technique->program, vertexCount, interpolants, &codeOr, &codeAnd);
  if (codeAnd != 0) {
    vertices.resize(base);
    return;
  }
  const uint32_t draw = PushDraw(routine, interpolants);
  const uint32_t limit = static_cast<uint32_t>(vertexCount);
  const uint16_t* indices = state.indices;
  bool filed = false;
  for (int k = 0; k < triangleCount; ++k) {
    uint32_t i[3];
    bool odd = false;
    if (assembly == Assembly::kIndexedList) {
      i[0] = indices[3 * k];
      i[1] = indices[3 * k + 1];
      i[2] = indices[3 * k + 2];
    } else {
      odd = (k & 1) != 0;
      if (assembly == Assembly::kIndexedStrip) {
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
    if (state.cull) std::swap(i[0], i[2]);
    if (codeOr != 0) {
      const uint32_t c0 = codes[i[0]], c1 = codes[i[1]], c2 = codes[i[2]];
      if ((c0 & c1 & c2) != 0) continue;
      if ((c0 | c1 | c2) != 0) {
        filed |= ClipAndFile(technique->program, interpolants, i, c0 | c1 | c2, odd, draw);
        continue;
      }
    }
    filed |= FileTriangle(base + i[0], base + i[1], base + i[2], draw);
  }
  if (!filed) {
    PopDraw();
    vertices.resize(base);
  }
}

void SwRasterizer::Impl::DrawLines(bool strip, bool is3d, bool writeDepth) {
  if (SwTechniqueOf(state.renderKind) == nullptr) return;
  if (!TargetUsable() || state.lineVertices == nullptr) return;
  const int vertexCount = std::min(state.vertexCount, kSwMaxVertices);
  const int lineCount = strip ? vertexCount - 1 : vertexCount / 2;
  if (lineCount <= 0) return;

  const uint32_t interpolants = kSwInterpColour;
  state.interpolants = interpolants;
  BeginFiling();
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  uint32_t codeOr = 0, codeAnd = 0;
  ProcessVertices(VpLine, vertexCount, interpolants, &codeOr, &codeAnd);
  if (codeAnd == 0) {
    const SwLineMode mode = !is3d ? kSwLine2D : writeDepth ? kSwLine3DWriteZ : kSwLine3D;
    const uint32_t draw = PushDraw(nullptr, interpolants);
    bool filed = false;
    for (int k = 0; k < lineCount; ++k) {
      const int ia = strip ? k : 2 * k;
      const int ib = ia + 1;
      const uint32_t ca = codes[static_cast<size_t>(ia)], cb = codes[static_cast<size_t>(ib)];
      if ((ca & cb) != 0) continue;
      SwVertex a, b;
      if ((ca | cb) != 0) {
        a = SwVertex{};
        b = SwVertex{};
        VpLine(state, a, ia);
        VpLine(state, b, ib);
        if (!ClipLineToFrustum(a, b, interpolants)) continue;
        SwProjectVertex(state, interpolants, a);
        SwProjectVertex(state, interpolants, b);
      } else {
        a = vertices[base + static_cast<uint32_t>(ia)];
        b = vertices[base + static_cast<uint32_t>(ib)];
      }
      SwLineRecord line;
      if (!SwMakeLine(a, b, target.width, target.height, mode, &line)) continue;
      line.draw = draw;
      const uint32_t index = static_cast<uint32_t>(lines.size());
      lines.push_back(line);
      FileBands(std::min(line.y0, line.y1), std::max(line.y0, line.y1) + 1,
                swrasterizer_detail::kRefLine | index);
      filed = true;
    }
    if (!filed) PopDraw();
  }
  // Line records keep their own end points.
  vertices.resize(base);
}

void SwRasterizer::Impl::Clear(int left, int top, int right, int bottom, bool depth, bool stencil) {
  if (!depth && !stencil) return;
  if (!TargetUsable()) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, state.width);
  bottom = std::min(bottom, state.height);
  if (left >= right || top >= bottom) return;
  BeginFiling();
  const uint32_t draw = PushDraw(nullptr, 0);
  const uint32_t index = static_cast<uint32_t>(clears.size());
  clears.push_back(
      swrasterizer_detail::ClearRecord{left, top, right, bottom, depth, stencil, draw});
  FileBands(top, bottom, swrasterizer_detail::kRefClear | index);
}

// ---- Drawing the bands.

void SwRasterizer::Impl::RunBand(int band) {
  const int top = band * bandHeight;
  const int bottom = std::min(top + bandHeight, target.height);
  for (const uint32_t ref : bands[static_cast<size_t>(band)]) {
    const uint32_t index = ref & swrasterizer_detail::kRefIndexMask;
    switch (ref & swrasterizer_detail::kRefKindMask) {
      case swrasterizer_detail::kRefTriangle: {
        const swrasterizer_detail::TriangleRecord& t = triangles[index];
        SwSetupTriangle(draws[t.draw], vertices[t.v[0]], vertices[t.v[1]], vertices[t.v[2]], top,
                        bottom);
        break;
      }
      case swrasterizer_detail::kRefLine: {
        const SwLineRecord& line = lines[index];
        SwDrawLine(draws[line.draw], line, top, bottom);
        break;
      }
      default: {
        const swrasterizer_detail::ClearRecord& c = clears[index];
        const SwDrawRecord& d = draws[c.draw];
        const int width = c.right - c.left;
        for (int row = std::max(top, c.top); row < std::min(bottom, c.bottom); ++row) {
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

void SwRasterizer::Impl::RunBands() {
#if defined(__SSE2__)
  // Every thread rounds to nearest, without flushing tiny values to zero,
  // whatever the calling thread was set to: the pixels must not depend on
  // which thread drew them.
  const unsigned int callerControl = _mm_getcsr();
  _mm_setcsr(0x1F80);
#endif
  for (;;) {
    const int band = nextBand.fetch_add(1);
    if (band >= jobBands) break;
    RunBand(band);
  }
#if defined(__SSE2__)
  _mm_setcsr(callerControl);
#endif
}

void SwRasterizer::Impl::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(poolMutex);
      wake.wait(lock, [&] { return quit || job != seen; });
      if (quit) return;
      seen = job;
      ++active;
    }
    RunBands();
    std::lock_guard<std::mutex> lock(poolMutex);
    if (--active == 0) finished.notify_all();
  }
}

void SwRasterizer::Impl::EnsureWorkers() {
  const size_t wanted = static_cast<size_t>(std::max(threadCount - 1, 0));
  while (workers.size() < wanted) workers.emplace_back([this] { WorkerLoop(); });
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

void SwRasterizer::Impl::Flush() {
  if (haveTarget) {
    // Bands with work, in order; the workers take them as they come free.
    int used = 0;
    for (int band = 0; band < bandCount; ++band)
      if (!bands[static_cast<size_t>(band)].empty()) used = band + 1;
    if (used > 0) {
      const bool parallel = threadCount > 1 && used > 1;
      if (parallel) EnsureWorkers();
      {
        // A worker still leaving the last job must not take a band of this
        // one before it is published.
        std::unique_lock<std::mutex> lock(poolMutex);
        finished.wait(lock, [&] { return active == 0; });
        nextBand.store(0);
        jobBands = used;
        if (parallel) ++job;
      }
      if (parallel) wake.notify_all();
      RunBands();
      // Also a worker that woke late for an earlier job may hold a band.
      std::unique_lock<std::mutex> lock(poolMutex);
      finished.wait(lock, [&] { return active == 0; });
    }
  }
  // Everything drawn: empty the arenas, keeping their storage.
  vertices.clear();
  triangles.clear();
  lines.clear();
  clears.clear();
  draws.clear();
  for (std::vector<uint32_t>& band : bands) band.clear();
  haveTarget = false;
  pendingKeep.clear();
  if (!pendingTextures.empty()) swrasterizer_detail::g_rasterizersHoldingTextures.fetch_sub(1);
  pendingTextures.clear();
  for (swrasterizer_detail::StageBinding& binding : bindings) binding.filed = false;
}

// ---- Textures.

bool SwRasterizer::Impl::ReadsTexture(uint64_t id) const {
  return std::find(pendingTextures.begin(), pendingTextures.end(), id) != pendingTextures.end();
}

const swrasterizer_detail::ConvertedLevel* SwRasterizer::Impl::Converted(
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
  binding = swrasterizer_detail::StageBinding{};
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
      const swrasterizer_detail::ConvertedLevel* copy = Converted(device, i, stage == 2);
      if (copy == nullptr) {
        stage0Unusable = stage == 0;
        return;
      }
      binding.keep.push_back(copy->bits);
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
  impl_->DrawTriangles(Impl::Assembly::kIndexedList);
}

void SwRasterizer::SwDrawIndexedTriangleStrip() {
  impl_->DrawTriangles(Impl::Assembly::kIndexedStrip);
}

void SwRasterizer::SwDrawTriangleStrip() { impl_->DrawTriangles(Impl::Assembly::kStrip); }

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

void SwRasterizer::SwBindTexture0(Texture* texture) { impl_->Bind(0, texture); }
void SwRasterizer::SwBindTexture1(Texture* texture) { impl_->Bind(1, texture); }
void SwRasterizer::SwBindTexture2(Texture* texture) { impl_->Bind(2, texture); }
void SwRasterizer::SwUnbindTexture0(Texture*) { impl_->Unbind(0); }
void SwRasterizer::SwUnbindTexture1(Texture*) { impl_->Unbind(1); }
void SwRasterizer::SwUnbindTexture2(Texture*) { impl_->Unbind(2); }

void SwRasterizer::Flush() { impl_->Flush(); }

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
