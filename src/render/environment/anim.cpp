/*
 * Reads keyframed part animations and plays them on models, with looping and a cross-fade between
 * two of them. An Anim holds the tracks and is shared through the registry; an AnimInst binds
 * those tracks to one model's parts and keeps the sampled poses; an AnimCtrl owns a current and a
 * queued instance and writes their blended pose into the part matrices. Data goes from the stream
 * to the tracks in Load, to the track states in Sample and to the model in ApplyPose, so sampling
 * has to come before applying, which Update arranges. Actors get their controllers through the
 * maker that RegisterActorAnimations installs.
 */
#include "render/environment/anim.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "objects/general/actor.h"
#include "render/actorhooks.h"
#include "render/cp1252.h"
#include "render/model.h"
#include "render/part.h"
#include "util/appservices.h"
#include "util/framevalues.h"

const char16_t kDefaultAnimPath[] = u"data\\default\\default.qva";

namespace {

// Not owned: whoever registers a manager keeps it alive until SetAnimMgr puts another in its
// place. Null selects the process's own.
AnimMgr* gRegisteredMgr = nullptr;

// Below this a blend is no blend: the new animation replaces the old one.
constexpr float kMinBlendTime = 0.00001f;

// The file through the application's file managers (the file system
// within the data folders before they exist); null when missing.
std::unique_ptr<MemStream> OpenAnimFile(const QString& path) {
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    stream = files->Open(path, kTextBinary);
  } else {
    const QString real = NormalizeConfinedPath(path);
    if (real.isEmpty()) return nullptr;
    stream = StdFileMgr().Open(real, kTextBinary);
  }
  // A stream that did not open becomes null too, so callers need to test just the pointer.
  if (!stream || !stream->IsOpen()) return nullptr;
  return stream;
}

// Works at any alignment and on any host byte order, which the packed records need.
uint32_t ReadU32(const uint8_t* bytes) { return qFromLittleEndian<uint32_t>(bytes); }
float ReadF32(const uint8_t* bytes) { return std::bit_cast<float>(ReadU32(bytes)); }

// What is left of the stream after its position.
uint32_t BytesLeft(DataStream& stream) {
  const uint32_t size = stream.GetSize();
  const uint32_t position = stream.Tell();
  // A position at or past the end gives 0. The plain unsigned difference would wrap to a huge
  // number and let damaged counts through the checks in Parse and ReadTrack.
  return position < size ? size - position : 0;
}

QByteArray NameOf(const Resource& resource) { return resource.GetName().toUtf8(); }

}  // namespace

// ---- Quaternions

Quaternion SlerpQuaternion(const Quaternion& a, const Quaternion& b, float t) {
  // For unit quaternions the dot product is the cosine of half the angle between the two
  // rotations.
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation: go the shorter way.
  float sign = 1.0f;
  if (cosine < 0.0f) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Close to a cosine of 1 the sine nears 0 and the divisions below break down, so the linear
  // weights stay. Otherwise, with a cosine of 0.5 and t = 0.5, the angle is 1.047 and both weights
  // are 0.5 / 0.866 = 0.577.
  if (1.0f - cosine > 0.001f) {
    const float angle = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(angle);
    wa = std::sin(angle * (1.0f - t)) / sine;
    wb = std::sin(angle * t) / sine;
  }
  // The sign goes to b's weight alone, which amounts to blending towards -b when the dot product
  // was negative.
  wb *= sign;
  Quaternion out;
  out.x = a.x * wa + b.x * wb;
  out.y = a.y * wa + b.y * wb;
  out.z = a.z * wa + b.z * wb;
  out.w = a.w * wa + b.w * wb;
  return out;
}

// Nothing is normalized here, so a quaternion that is not of unit length would also scale the
// part. Example: a quarter turn about Y, (0, 0.707, 0, 0.707), has yy = wy = 0.5, and the first
// row becomes (0, 0, -1): the x axis goes to -z.
Matrix4 MatrixFromQuaternion(const Quaternion& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Row vectors: the rows are the images of the axes.
  return Matrix4(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f,  //
                 2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f,  //
                 2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f,  //
                 0.0f, 0.0f, 0.0f, 1.0f);
}

// ---- Anim

Anim::Anim(const QString& path) : Resource(path) {}

Anim::~Anim() = default;

void Anim::Load() {
  std::unique_ptr<MemStream> stream = OpenAnimFile(GetName());
  if (stream && Parse(*stream)) return;
  const QString fallback = QString::fromUtf16(kDefaultAnimPath);
  // Also reached when the file was there but would not parse; Parse has then logged the cause
  // already.
  AppLog("Animation %s not found, loading %s", NameOf(*this).constData(),
         fallback.toUtf8().constData());
  stream = OpenAnimFile(fallback);
  // The default's tracks are read into this same object, which keeps its own name, so lookups and
  // IsPlaying still go by the path that was asked for.
  if (stream && Parse(*stream)) return;
  GetAppServices()->FatalError(QStringLiteral("Error opening %1").arg(fallback));
  // Only while a fatal error is already being reported does the program go
  // on: then with an animation that fits no model, stamped so that it is
  // not read again at every use.
  tracks_.clear();
  // With no tracks an instance gets a track count of 0, and AnimCtrl::Play then leaves its
  // controller unchanged.
  duration_ = 0.0f;
  secondTime_ = 0.0f;
  MarkUsed(true);
}

bool Anim::Unload() {
  if (IsLoaded()) {
    tracks_.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back.
    tracks_.shrink_to_fit();
    MarkUsed(false);
  }
  return false;
}

// The duration and the use stamp are set after the last track has been read. On failure tracks_
// may be left partly filled; Load copes by parsing again, which clears first, or by clearing
// itself.
bool Anim::Parse(DataStream& stream) {
  tracks_.clear();
  uint8_t header[kHeaderSize];
  // The length is tested first, since a short read leaves part of the header unset.
  if (stream.Read(header, kHeaderSize) != kHeaderSize || ReadU32(header) != kMagic) {
    AppLog("%s is not a valid animation", NameOf(*this).constData());
    return false;
  }
  const uint32_t version = ReadU32(header + 4);
  if (version != kVersion) {
    AppLog("%s: old version number (expected=%u, actual=%u)", NameOf(*this).constData(),
           kVersion, version);
    return false;
  }
  // The check divides the bytes left rather than multiplying the count, which could overflow 32
  // bits. With 530 bytes left, 2 tracks can fit (530 / 265) and a count of 3 is refused.
  const uint32_t trackCount = ReadU32(header + 16);
  // Every track takes its header at least: a larger count is damage, and
  // is refused before anything is made for it.
  if (trackCount > BytesLeft(stream) / kTrackHeaderSize) {
    AppLog("%s is not a valid animation", NameOf(*this).constData());
    return false;
  }
  tracks_.resize(trackCount);
  for (AnimTrack& track : tracks_) {
    if (!ReadTrack(stream, track)) {
      AppLog("%s is not a valid animation", NameOf(*this).constData());
      return false;
    }
  }
  duration_ = static_cast<float>(ReadU32(header + 8)) / 1000.0f;
  secondTime_ = static_cast<float>(ReadU32(header + 12)) / 1000.0f;
  MarkUsed(true);
  return true;
}

// Offsets within the track header: magic at 0, name at 4, key count at 260 (4 + 256), mirror byte
// at 264, which makes 265 bytes in all.
bool Anim::ReadTrack(DataStream& stream, AnimTrack& track) {
  uint8_t header[kTrackHeaderSize];
  if (stream.Read(header, kTrackHeaderSize) != kTrackHeaderSize) return false;
  if (ReadU32(header) != kTrackMagic) return false;
  const char* name = reinterpret_cast<const char*>(header + 4);
  // The name ends within its 256 bytes.
  if (!std::memchr(name, 0, kNameSize)) return false;
  track.partName = DecodeCp1252(name, kNameSize);
  track.mirror = header[264] != 0;
  const uint32_t keyCount = ReadU32(header + 260);
  // A count of 0 passes: the track is kept without keys, and BindParts marks its state as not
  // keyed.
  if (keyCount > BytesLeft(stream) / kKeySize) return false;
  track.keys.resize(keyCount);
  for (AnimKey& key : track.keys) {
    uint8_t bytes[kKeySize];
    if (stream.Read(bytes, kKeySize) != kKeySize) return false;
    // SampleTrack counts on the times rising from one key to the next, as the format lays down.
    key.time = static_cast<float>(ReadU32(bytes)) / 1000.0f;
    key.position = Point3(ReadF32(bytes + 4), ReadF32(bytes + 8), ReadF32(bytes + 12));
    key.rotation = Quaternion{ReadF32(bytes + 16), ReadF32(bytes + 20), ReadF32(bytes + 24),
                              ReadF32(bytes + 28)};
  }
  return true;
}

// ---- The registry

Anim* AnimMgr::GetAnim(const QString& path) {
  // The cast relies on the registry holding nothing but Anim objects.
  if (auto* anim = static_cast<Anim*>(Find(path))) return anim;
  auto* anim = new Anim(path);
  // Load falls back to the default by itself, so the object is registered even when its file is
  // bad, and a later request finds it instead of trying the file again.
  anim->Load();
  Add(anim);
  return anim;
}

AnimMgr& GetAnimMgr() {
  if (gRegisteredMgr) return *gRegisteredMgr;
  // Left to the end of the process, so that no controller outlives it.
  static AnimMgr* own = new AnimMgr;
  return *own;
}

// Only the pointer changes hands: the previous manager is not deleted, and its animations are not
// carried over. The caller can restore it from the return value.
AnimMgr* SetAnimMgr(AnimMgr* manager) { return std::exchange(gRegisteredMgr, manager); }

Anim* GetAnim(const QString& path) { return GetAnimMgr().GetAnim(path); }

// ---- AnimInst

AnimInst::AnimInst(Model& model, Anim* anim, bool loop)
    : anim_(anim), start_(GetElapsedTime()), loop_(loop) {
  // Without an animation the instance has no states, so Sample returns false at once.
  if (!anim) return;
  // Has to come before the duration and the tracks are read, because it loads an animation that
  // has been unloaded.
  anim->Use();
  duration_ = anim->GetDuration();
  BindParts(model);
}

AnimInst::~AnimInst() = default;

// All or nothing: state i belongs to track i, and a single missing part empties the whole list,
// which Play reads as a misfit.
void AnimInst::BindParts(Model& model) {
  const std::vector<AnimTrack>& tracks = anim_->Tracks();
  states_.resize(tracks.size());
  for (size_t i = 0; i < tracks.size(); ++i) {
    const AnimTrack& track = tracks[i];
    Part* part = model.FindPart(track.partName);
    if (!part) {
      AppLog("Error: Animation %s is not compatible with model %s", NameOf(*anim_).constData(),
             model.GetFileName().toUtf8().constData());
      states_.clear();
      return;
    }
    AnimTrackState& state = states_[i];
    // A plain pointer into the model, good for as long as the model is held; AnimCtrl does that
    // through model_.
    state.part = part;
    state.key = 0;
    state.mirror = track.mirror;
    state.keyed = !track.keys.empty();
    if (state.keyed) {
      state.position = track.keys[0].position;
      state.rotation = track.keys[0].rotation;
    }
  }
}

// Looks for the segment with key j at or before t and key j + 1 after it, starting at the cached
// key and wrapping round. With keys at 0, 0.5 and 1.0, key 1 cached and t = 0.2 after a loop, keys
// 1 and 2 are passed over, key 0 matches and d = 0.2 / 0.5 = 0.4.
void AnimInst::SampleTrack(int i, float t) {
  const std::vector<AnimTrack>& tracks = anim_->Tracks();
  // The lists have separate sizes: Unload empties the tracks without touching states_, so the
  // index is checked against both.
  if (i < 0 || static_cast<size_t>(i) >= states_.size() || static_cast<size_t>(i) >= tracks.size())
    return;
  const std::vector<AnimKey>& keys = tracks[static_cast<size_t>(i)].keys;
  AnimTrackState& state = states_[static_cast<size_t>(i)];
  const int n = static_cast<int>(keys.size());
  if (n == 0) return;

  // From the key where the last sample began, so that forward playback
  // finds its segment at once.
  const int cached = state.key >= 0 && state.key < n ? state.key : 0;
  int found = -1;
  int end = 0;
  float endTime = 0.0f;
  for (int step = 0; step < n; ++step) {
    const int j = (cached + step) % n;
    // Written negated so that a time that is not a number matches no key and ends in the first
    // key's pose.
    if (!(t >= keys[static_cast<size_t>(j)].time)) continue;
    if (j == n - 1) {
      found = j;
      end = j;
      // Past the last key both ends are the same key, so its pose is held; the extra second just
      // keeps the divisor below from being 0.
      endTime = keys[static_cast<size_t>(j)].time + 1.0f;
      break;
    }
    if (t < keys[static_cast<size_t>(j) + 1].time) {
      found = j;
      end = j + 1;
      endTime = keys[static_cast<size_t>(j) + 1].time;
      break;
    }
  }
  // Earlier than every key (a track whose first key is not at 0): the first
  // key's pose.
  if (found < 0) {
    state.key = 0;
    state.position = keys[0].position;
    state.rotation = keys[0].rotation;
    return;
  }
  state.key = found;
  const AnimKey& from = keys[static_cast<size_t>(found)];
  const AnimKey& to = keys[static_cast<size_t>(end)];
  float d = (t - from.time) / (endTime - from.time);
  if (!(d > 0.0f)) d = 0.0f;
  if (d > 1.0f) d = 1.0f;
  state.position = from.position * (1.0f - d) + to.position * d;
  state.rotation = SlerpQuaternion(from.rotation, to.rotation, d);
}

bool AnimInst::Sample() {
  if (states_.empty()) return false;
  const float elapsed = GetElapsedTime() - start_;
  float t = elapsed;
  // A looping animation of no length stays at its start.
  if (loop_) t = duration_ > 0.0f ? std::fmod(elapsed, duration_) : 0.0f;
  for (int i = 0; i < TrackCount(); ++i) SampleTrack(i, t);
  // The states are sampled even on the call that returns false, so the end pose can still be
  // shown.
  return loop_ || elapsed < duration_;
}

float AnimInst::GetRemainingTime() const {
  if (loop_) return AnimCtrl::kLoopingRemaining;
  return std::max(duration_ - (GetElapsedTime() - start_), 0.0f);
}

// ---- AnimCtrl

AnimCtrl::AnimCtrl(Model& model) : model_(&model) {}

AnimCtrl::~AnimCtrl() {
  // Both instances go while model_ is still held, since their states point at its parts.
  queued_.reset();
  current_.reset();
}

Model* AnimCtrl::GetModel() const { return model_.Get(); }

// Moving out leaves queued_ null. With nothing queued, current_ becomes null as well, which Play
// uses to start an animation at once.
void AnimCtrl::PromoteQueued() { current_ = std::move(queued_); }

void AnimCtrl::Play(Anim* anim, bool loop, float blendTime) {
  if (!anim || !model_) return;
  auto inst = std::make_unique<AnimInst>(*model_, anim, loop);
  // The animation does not fit the model: nothing changes.
  if (inst->TrackCount() == 0) return;

  // Track counts that differ cannot be blended; a negligible (or
  // meaningless) blend is none: the new animation follows at once.
  if (current_ && current_->TrackCount() != inst->TrackCount()) {
    blendTime = 0.0f;
    // If one was queued it becomes current, and the new animation is queued behind it with a blend
    // of 0, which the next Update completes. If none was, the new one starts directly below.
    PromoteQueued();
  } else if (!(blendTime >= kMinBlendTime)) {
    blendTime = 0.0f;
    PromoteQueued();
  }

  if (!current_) {
    current_ = std::move(inst);
    // Writes the first pose now. An animation of no length that does not loop finishes within this
    // call, leaving its pose on the model and the controller idle.
    Update();
    return;
  }
  // A fade still under way is cut short: the animation fading in becomes the one to fade from. Its
  // track count has not been compared with the new one's, hence the test in ApplyPose.
  if (queued_) PromoteQueued();
  queued_ = std::move(inst);
  blendStart_ = GetElapsedTime();
  // Measured after the promotion above, so it is the new current animation's remaining time. A
  // blend of 0.5 s with 0.2 s left lasts 0.2 s; a looping animation leaves the wish as it is.
  blendDuration_ = std::min(blendTime, current_->GetRemainingTime());
}

// Track i of one animation is blended with track i of the other and written to the current one's
// part, so a sensible fade needs both to list their parts in the same order.
void AnimCtrl::ApplyPose() {
  if (!current_) return;
  const AnimInst* queued =
      queued_ && queued_->TrackCount() == current_->TrackCount() ? queued_.get() : nullptr;
  float b = 0.0f;
  if (queued_) {
    // A blend of no length is complete.
    b = blendDuration_ > 0.0f ? (GetElapsedTime() - blendStart_) / blendDuration_ : 1.0f;
    if (!(b > 0.0f)) b = 0.0f;
    if (b > 1.0f) b = 1.0f;
  }
  for (int i = 0; i < current_->TrackCount(); ++i) {
    const AnimTrackState& state = current_->State(i);
    if (!state.part || !state.keyed) continue;
    Point3 p = state.position;
    Quaternion q = state.rotation;
    if (queued && queued->State(i).keyed) {
      const AnimTrackState& next = queued->State(i);
      p = p * (1.0f - b) + next.position * b;
      q = SlerpQuaternion(q, next.rotation, b);
    }
    Matrix4 matrix = MatrixFromQuaternion(q);
    if (state.mirror) matrix = matrix * Matrix4::Scaling(-1.0f, -1.0f, -1.0f);
    // Set after the mirroring, which would otherwise negate the position too.
    matrix.SetTranslation(p);
    state.part->SetMatrix(matrix);
  }
}

// Order matters: sample both, write the pose, then drop what has finished, so that the last pose
// of an animation or a blend still reaches the model.
bool AnimCtrl::Update() {
  if (!current_) return false;
  bool currentFinished = !current_->Sample();
  const bool queuedFinished = !queued_ || !queued_->Sample();
  // The end of the blend retires the current animation, even a looping one that would not finish
  // by itself.
  if (queued_ && blendStart_ + blendDuration_ <= GetElapsedTime()) currentFinished = true;
  ApplyPose();
  // Dropped before the promotion: when both have finished, current_ ends up null and the
  // controller reports that nothing plays.
  if (queuedFinished) queued_.reset();
  if (currentFinished) {
    blendStart_ = 0.0f;
    PromoteQueued();
  }
  return current_ != nullptr;
}

void AnimCtrl::Stop() {
  queued_.reset();
  current_.reset();
  blendStart_ = 0.0f;
  blendDuration_ = 0.0f;
}

float AnimCtrl::GetRemainingTime() const {
  if (queued_) return queued_->GetRemainingTime();
  if (current_) return current_->GetRemainingTime();
  return 0.0f;
}

bool AnimCtrl::IsPlaying(const QString& name) const {
  for (const AnimInst* inst : {current_.get(), queued_.get()}) {
    if (inst && inst->GetAnim() &&
        inst->GetAnim()->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

bool AnimCtrl::IsPlaying(const Anim* anim) const {
  // Compared by name, so another Anim object of the same path counts as well.
  return anim && IsPlaying(anim->GetName());
}

// ---- The actors' controllers

namespace {

// An actor's animation: a controller over its model, its animations named
// by their stored paths.
class ActorAnimCtrl final : public ActorAnimation {
 public:
  explicit ActorAnimCtrl(Model& model) : ctrl(model) {}
  bool Update() override { return ctrl.Update(); }
  void Play(const QString& path, bool loop, float blendTime) override {
    // Goes through the registry, so a path that cannot be read plays the default animation if that
    // fits the model.
    ctrl.Play(GetAnim(path), loop, blendTime);
  }
  void Stop() override { ctrl.Stop(); }
  float GetRemainingTime() const override { return ctrl.GetRemainingTime(); }
  bool IsPlaying(const QString& path) const override { return ctrl.IsPlaying(path); }

  AnimCtrl ctrl;
};

std::unique_ptr<ActorAnimation> MakeActorAnimCtrl(Model& model) {
  return std::make_unique<ActorAnimCtrl>(model);
}

}  // namespace

void RegisterActorAnimations() { SetActorAnimationMaker(&MakeActorAnimCtrl); }

void RemoveActorAnimations() {
  // Another maker installed since then is left in place.
  if (GetActorAnimationMaker() == &MakeActorAnimCtrl) SetActorAnimationMaker(nullptr);
}

AnimCtrl* GetAnimCtrl(const Actor& actor) {
  // The cast gives null both for an actor without an animation and for an animation of another
  // class.
  auto* animation = dynamic_cast<ActorAnimCtrl*>(actor.GetAnimation());
  return animation ? &animation->ctrl : nullptr;
}
