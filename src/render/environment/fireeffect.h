#pragma once
// A flame of the walkthrough: a flip-book of texture frames played at a
// fixed rate on an upright quad whose foot stands on the effect's position,
// turned towards the camera or fixed to its owner object. A fire can bring
// a light effect whose intensity flickers with two sine waves; that light
// is an entry of the effect list of its own, without an owner.

#include <QString>
#include <vector>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/environment/effect.h"
#include "render/rendercontext.h"

class LightEffect;
class Texture;

class FireEffect : public Effect {
 public:
  static constexpr int kClassId = kClassFireEffect;
  // The render kind of the flame (sprite3d.fx).
  static constexpr int kRenderKind = 63;

  // One corner of the flame quad as drawn: position, ARGB colour, u, v.
  using Vertex = RenderContext::ColouredVertex;

  // At the origin, 1 x 1, opaque, facing, no frames and no light, with a
  // random flicker phase in [0, 1] from the shared generator.
  FireEffect(int id, uint32_t serial);
  ~FireEffect() override;

  int GetClassId() const override { return kClassId; }

  // "Pos" (added to the placement position), "Size" (width, height),
  // "TexAnimFps" (below 1 plays one frame a second), "Texture" (one
  // picture, or a numbered series with "%02d"), "Alpha", "Facing" and
  // "LightEffect": the name of a light definition made with the fire at
  // its position, shining down the owner's -z, reaching twice the flame's
  // larger side, without shadows. The direction is not used.
  void Setup(const EffectDefinition& definition, const Point3& position,
             const Point3& direction) override;
  // When active: an LWFireEffect copy into the snapshot's fires, then the
  // export of the fire's light when it still lives.
  void Export(LWScene& snapshot) override;
  // Flickers the light between 0.66 and 0.99 of its first effective
  // intensity. Always true.
  bool Step() override;
  // Queues the flame on the context's deferred list by its distance from
  // the eye; nothing while the device draws grey (inactive layers).
  void Draw(RenderContext* context) override;
  // Advances the flip-book when its frame time has come and draws the
  // quad with the current frame.
  void Render(RenderContext& context);

  // Whether the fire's light shows a glow; false, and nothing set, when
  // the fire has no living light.
  bool GetLightCorona() const;
  void SetLightCorona(bool on);

  // The quad's transform (local quad: x from -0.5 to 0.5, y from 0 to 1)
  // for a camera looking along cameraDirection, on an owner with the
  // matrix (null: no owner object). mirrored tells whether the owner's
  // matrix mirrors.
  Matrix4 QuadMatrix(const Point3& cameraDirection, const Matrix4* ownerMatrix,
                     bool* mirrored) const;
  // The four corners under the quad matrix, in fan order (reversed when
  // reverse is set).
  void BuildQuad(const Matrix4& quad, bool reverse, Vertex out[4]) const;
  // The flicker factor at a time: (sin 28t + 1) / 2 + (sin 32t + 1) / 2,
  // at most 1.
  static float Flicker(float time);

  const Point3& GetPosition() const { return position_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetAlpha() const { return alpha_; }
  bool IsFacing() const { return facing_; }
  float GetFrameInterval() const { return frameInterval_; }
  int GetFrameCount() const { return static_cast<int>(frames_.size()); }
  int GetCurrentFrame() const { return currentFrame_; }
  const QString& GetTextureName() const { return textureName_; }
  float GetPhase() const { return phase_; }
  float GetBaseLightIntensity() const { return baseLightIntensity_; }
  // The fire's light while it lives, else null.
  LightEffect* GetLight() const;

 private:
  friend class LWFireEffect;  // the snapshot's copy fills these fields

  Point3 position_;
  float width_ = 1.0f;
  float height_ = 1.0f;
  float alpha_ = 1.0f;
  std::vector<ResRef<Texture>> frames_;
  int currentFrame_ = 0;
  float lastFrameTime_ = 0.0f;
  float frameInterval_ = 0.0f;
  ControlRef light_;
  float baseLightIntensity_ = 0.0f;
  bool facing_ = true;
  float phase_ = 0.0f;
  QString textureName_;
};

using CreatorFireEffect = ClassCreator<FireEffect>;
ControlCreator* GetCreatorFireEffect();

// The queued flame, drawn under the world matrix of its queueing with the
// device's grey flag of then.
class DeferredRenderFireEffect : public DeferredRender {
 public:
  DeferredRenderFireEffect(FireEffect& fire, const Matrix4& world, float depth, bool grey);
  void Draw(RenderContext& context) override;

 private:
  FireEffect& fire_;
  Matrix4 world_;
};
