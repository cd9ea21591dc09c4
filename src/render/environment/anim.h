#pragma once
// Part animation of the walkthrough's creatures (birds, butterflies, fish,
// fish food).
//
// Ready to use: Anim (a .qva file as a shared resource, read through
// GetAnim), AnimInst (one animation playing on one model), AnimCtrl (the
// controller of one model instance: Play with looping and cross-fade into
// a queued animation, Update, Stop, GetRemainingTime, IsPlaying), the
// quaternion helpers SlerpQuaternion and MatrixFromQuaternion; the actors'
// controllers (RegisterActorAnimations once at start-up, then every
// Actor::SetModel makes an AnimCtrl over the actor's model, reached with
// GetAnimCtrl).
//
// The .qva file, little-endian and packed:
//   header (20 bytes): magic 0xAAAAAAAA, version 101, duration (ms),
//     a second time (ms, kept, not used in playback), track count;
//   per track: a 265-byte header - magic 0xBBBBBBBB, the part name in 256
//     bytes (Windows-1252, 0-terminated within them), key count, a mirror
//     byte (non-zero: mirrored) - then the keys;
//   per key (32 bytes): time (ms), position x, y, z (inches, in the parent
//     part's space), rotation quaternion x, y, z, w (floats).
// Keys run in increasing time from time 0.
//
// Times are the frame clock's elapsed seconds (GetElapsedTime). Everything
// runs on the user-interface thread.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Actor;
class DataStream;
class Model;
class Part;

// The animation loaded in place of one that is missing or cannot be read.
// When it cannot be read either, the program takes the fatal-error path.
extern const char16_t kDefaultAnimPath[];  // data\default\default.qva

// A rotation as a unit quaternion; the identity is (0, 0, 0, 1).
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

// Spherical linear interpolation from a (t = 0) to b (t = 1) along the
// shorter arc; nearly equal rotations are blended linearly.
Quaternion SlerpQuaternion(const Quaternion& a, const Quaternion& b, float t);
// The rotation matrix of a unit quaternion (row vectors, as Matrix4), with
// no translation.
Matrix4 MatrixFromQuaternion(const Quaternion& q);

struct AnimKey {
  float time = 0.0f;  // seconds
  Point3 position;
  Quaternion rotation;
};

struct AnimTrack {
  QString partName;
  std::vector<AnimKey> keys;
  bool mirror = false;
};

class Anim : public Resource {
 public:
  static constexpr uint32_t kMagic = 0xAAAAAAAAu;
  static constexpr uint32_t kTrackMagic = 0xBBBBBBBBu;
  static constexpr uint32_t kVersion = 101;
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr uint32_t kTrackHeaderSize = 265;
  static constexpr uint32_t kNameSize = 256;
  static constexpr uint32_t kKeySize = 32;

  // Empty; the name is the stored path. Made and loaded by the registry
  // (GetAnim).
  explicit Anim(const QString& path);
  ~Anim() override;

  // Reads the file; a missing or invalid one is logged and the default
  // animation read instead (fatal when that fails too).
  void Load() override;
  // Drops the tracks when loaded and clears the use stamp. Always false:
  // the registry keeps the animation, which loads again at its next use.
  bool Unload() override;

  // The reader, from the stream's position. False (logged) for a damaged
  // or foreign file: every count is checked against the bytes left before
  // anything is allocated for it.
  bool Parse(DataStream& stream);
  bool ReadTrack(DataStream& stream, AnimTrack& track);

  float GetDuration() const { return duration_; }
  float GetSecondTime() const { return secondTime_; }
  const std::vector<AnimTrack>& Tracks() const { return tracks_; }

 private:
  float duration_ = 0.0f;
  float secondTime_ = 0.0f;
  std::vector<AnimTrack> tracks_;
};

// The registry of animations, one per stored path (compared as resources
// are).
class AnimMgr : public ResMgr {
 public:
  // The animation of the path, found or made, loaded and registered. Never
  // null.
  Anim* GetAnim(const QString& path);
};

// The application's registry (registered), else one of the process's own.
AnimMgr& GetAnimMgr();
// Registers the application's (null returns to the process's own); returns
// the previous registration.
AnimMgr* SetAnimMgr(AnimMgr* manager);
// GetAnimMgr().GetAnim.
Anim* GetAnim(const QString& path);

// The sampled pose of one track on its bound part.
struct AnimTrackState {
  Part* part = nullptr;
  int key = 0;  // where the last sample's segment began
  Quaternion rotation;
  Point3 position;
  bool mirror = false;
  // The track has keys; a track without any leaves its part alone.
  bool keyed = false;
};

// One animation playing on one model from the moment it is made.
class AnimInst {
 public:
  // Holds the animation (loading it when needed) and binds its tracks to
  // the model's parts of the same names. When a track names a part the
  // model lacks, the mismatch is logged and the instance has no tracks.
  AnimInst(Model& model, Anim* anim, bool loop);
  virtual ~AnimInst();
  AnimInst(const AnimInst&) = delete;
  AnimInst& operator=(const AnimInst&) = delete;

  // Samples every track at the time elapsed since the start (wrapped into
  // the duration when looping). True while looping or before the end;
  // false at and after the end, and always without tracks.
  bool Sample();
  // Samples track i at the animation time t (seconds) into its state.
  void SampleTrack(int i, float t);
  // 9999999 when looping; else the time left to the end, at least 0.
  float GetRemainingTime() const;

  Anim* GetAnim() const { return anim_.Get(); }
  int TrackCount() const { return static_cast<int>(states_.size()); }
  const AnimTrackState& State(int i) const { return states_[static_cast<size_t>(i)]; }
  float GetStartTime() const { return start_; }
  float GetDuration() const { return duration_; }
  bool IsLooping() const { return loop_; }

 private:
  void BindParts(Model& model);

  ResRef<Anim> anim_;
  std::vector<AnimTrackState> states_;
  float start_ = 0.0f;
  float duration_ = 0.0f;
  bool loop_ = false;
};

// The animation controller of one model instance: the current animation,
// and a queued one that the current cross-fades into.
class AnimCtrl {
 public:
  static constexpr float kLoopingRemaining = 9999999.0f;

  // Holds the model; idle.
  explicit AnimCtrl(Model& model);
  virtual ~AnimCtrl();
  AnimCtrl(const AnimCtrl&) = delete;
  AnimCtrl& operator=(const AnimCtrl&) = delete;

  // Starts the animation, cross-fading from the current one over
  // min(blendTime, the current one's remaining time); a blend below
  // 0.00001 s, or a current animation with another track count, is
  // replaced at once. An animation that does not fit the model (or null)
  // leaves the controller as it was. A new current animation shows its
  // first pose at once.
  void Play(Anim* anim, bool loop, float blendTime);
  // Advances the animations and writes the pose into the model's part
  // matrices; a finished current one gives way to the queued one. False
  // when nothing plays (any more).
  bool Update();
  // Both animations go; the model keeps its last pose.
  void Stop();
  // Of the queued animation when there is one, else of the current one,
  // else 0 (9999999 for a looping one).
  float GetRemainingTime() const;
  // The current or the queued animation has this name (its stored path),
  // compared without regard to case.
  bool IsPlaying(const QString& name) const;
  bool IsPlaying(const Anim* anim) const;

  Model* GetModel() const;
  AnimInst* Current() const { return current_.get(); }
  AnimInst* Queued() const { return queued_.get(); }
  float GetBlendStart() const { return blendStart_; }
  float GetBlendDuration() const { return blendDuration_; }

 private:
  void ApplyPose();
  // The current animation goes; the queued one (if any) takes its place.
  void PromoteQueued();

  ResRef<Model> model_;
  std::unique_ptr<AnimInst> current_;
  std::unique_ptr<AnimInst> queued_;
  float blendStart_ = 0.0f;
  float blendDuration_ = 0.0f;
};

// Makes every actor's animation an AnimCtrl over its model (through the
// actors' hooks, render/actorhooks.h); Remove takes that back while it is
// still ours.
void RegisterActorAnimations();
void RemoveActorAnimations();
// The actor's controller; null when it has no model or its animation is
// not one of ours.
AnimCtrl* GetAnimCtrl(const Actor& actor);
