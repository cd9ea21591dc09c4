#pragma once
// Actors: the animated creatures of the walkthrough (birds, butterflies,
// fish, flakes of fish food). Actor is their common base: a scene object
// that holds a model and its animation, draws the model as it stands and
// advances the animation every frame. The creature types derive from it
// and set their model up once through SetModel.
//
// Actors live only while the walkthrough runs: they are not user objects
// (never written to a design, no part in layers), cast and receive no
// shadows and are not listed in the materials list; the scene deletes
// them all when the walkthrough stops or a design is cleared.
//
// The model comes from the application's model cache through the
// accessories' model maker (AccessoryModelMaker) and is given back to it;
// what only actors need of the rendering layer (the software device's
// second pass, the animation controller) goes through ActorModelHooks.
// Without a model maker an actor has no model and draws nothing.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"

class AccessoryModelMaker;
class Model;
class PersistStream;
class RenderContext;

// A model's animation controller: plays the current animation and moves on
// to the queued one when it has finished (cross-fading into it). The
// rendering layer makes it; animations are named by their stored paths
// ("data\wildlife\fish\fish_idle.qva").
class ActorAnimation {
 public:
  virtual ~ActorAnimation();
  // Advances the animation and poses the model; false when nothing plays
  // (any more).
  virtual bool Update() = 0;
  // Starts the animation, looping or once, cross-fading from the current
  // one over at most blendTime seconds (below 0.00001: at once). One that
  // does not fit the model leaves the controller as it was.
  virtual void Play(const QString& path, bool loop, float blendTime) = 0;
  // Nothing plays any more; the model keeps its last pose.
  virtual void Stop() = 0;
  // Seconds until the last animation started ends: 9999999 when it loops,
  // 0 when it has ended or nothing plays.
  virtual float GetRemainingTime() const = 0;
  // The current or the queued animation is the one of this path (compared
  // without regard to case).
  virtual bool IsPlaying(const QString& path) const = 0;
};

// What an actor needs of the rendering layer besides the model cache.
class ActorModelHooks {
 public:
  virtual ~ActorModelHooks();
  // The model is drawn in the software device's second pass.
  virtual void MarkSecondPass(Model& model) = 0;
  // The model's animation controller; null when it has none.
  virtual std::unique_ptr<ActorAnimation> CreateAnimation(Model& model) = 0;
};

ActorModelHooks* GetActorModelHooks();
ActorModelHooks* SetActorModelHooks(ActorModelHooks* hooks);

class Actor : public Object {
 public:
  static constexpr int kClassId = kClassActor;

  // No model and no animation; the flags of a walkthrough-only object.
  Actor(int id, uint32_t serial);
  // The animation goes, then the model is given back to the maker it came
  // from while that maker is still registered.
  ~Actor() override;

  int GetClassId() const override { return kClassId; }
  // Advances the animation.
  void Update() override;
  // Actors are never saved or read.
  void Load(PersistStream&) override {}
  void Save(PersistStream&) override {}
  // The model as it stands, no level of detail or effects.
  void DrawModel(RenderContext& context) override;
  Model* GetModel() const override { return model_; }
  // The model's bounds; the empty box without a model.
  BoundingBox GetBounds() const override;
  // The model's root matrix; identity without a model.
  Matrix4 GetMatrix() const override;
  // A creature moves its own model.
  void SetMatrix(const Matrix4&) override {}

  // Takes the creature's model file (stored path form) from the model
  // cache without an instance name or collapse, marks it for the second
  // pass and makes its animation. A second call replaces both.
  void SetModel(const QString& path);
  ActorAnimation* GetAnimation() const { return animation_.get(); }

 private:
  void DropModel();

  Model* model_ = nullptr;
  AccessoryModelMaker* maker_ = nullptr;
  std::unique_ptr<ActorAnimation> animation_;
};

// Actors have no property list: the creator builds none.
class CreatorActor final : public ClassCreator<Actor> {};

ControlCreator* GetCreatorActor();
