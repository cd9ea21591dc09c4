#pragma once
// The glow of a light source in the walkthrough: the flare of garden and
// building lights (through their light effects), the sun of the sky box and
// the lights of photo designs. One camera-facing textured quad, drawn late
// in the frame through the render context's deferred list (key 0.5, so
// after nearly everything else), fading in and out as something comes
// between it and the eye, with the distance, and outside its beam cone.
//
// The owner (light effect, sky box, photo design) makes it, draws it from
// its own draw and deletes it.

#include <QString>

#include "core/control.h"
#include "core/resource.h"
#include "geometry/point.h"
#include "render/rendercontext.h"

class Texture;

// What the glows read of the program's options; the application keeps it
// up to date.
struct GlowSettings {
  // "Coronas" (program option, default on): off hides every glow at once
  // and keeps the light effects from making new ones.
  bool coronas = true;
};
GlowSettings& GetGlowSettings();

// Whether the glow at `corona` (world space) can be seen from `eye`: true
// when nothing lies between them, or when what is hit lies within
// sqrt(tolerance) of the glow (the light's own fitting does not hide it).
// The owner's own geometry is left out of the test.
using CoronaOcclusionTest = bool (*)(const Point3& eye, const Point3& corona,
                                     const ControlRef& owner, float tolerance);
// The scene's ray pick (the default: a glow-occlusion pick, kind 5, of
// the objects the filter accepts and the ground, in the photo edition of
// the filtered objects only); tests register their own. Returns the
// previous one; null restores the default.
CoronaOcclusionTest SetCoronaOcclusionTest(CoronaOcclusionTest test);

class Corona {
 public:
  // "No far distance": neither distance fade nor cone test (the sun).
  static constexpr float kNoFarDistance = 9999999.0f;
  static constexpr float kDepthKey = 0.5f;
  static constexpr float kOcclusionTolerance = 16.0f;
  // The glow fades fully in or out in 1/8 s.
  static constexpr float kFadeRate = 8.0f;
  // The render kind of the glow sprite (corona.fx).
  static constexpr int kRenderKind = 72;

  // Empty: no texture, direction (0, 1, 0), white, every distance 0, for
  // copies that fill in their fields afterwards.
  Corona();
  // A glow of the picture (from the texture cache; a missing picture gives
  // the cache's default) at the position, shining along the direction
  // within the angles (radians; an outer angle of 0 means no cone), of the
  // sprite size, seen up to the far distance (the fade starts at a tenth of
  // it), in the colour (red, green, blue), fitted to the owner (none: no
  // owner).
  Corona(const QString& textureName, const Point3& position, const Point3& direction,
         float innerAngle, float outerAngle, float size, float farDistance,
         const Point3& colour, const ControlRef& owner);
  virtual ~Corona();
  Corona(const Corona&) = delete;
  Corona& operator=(const Corona&) = delete;

  // Updates the fade and, while the glow shows, queues its sprite on the
  // context's deferred list. Nothing in a water reflection pass or a
  // shadow pass, nor while "Coronas" is off.
  void Draw(RenderContext& context);
  // Draws the sprite at the intensity under the context's world matrix.
  void Render(RenderContext& context, float intensity);

  // The fade: when the last occlusion test is older than 0.1 s and the
  // eye moved more than 1 unit since then (in the photo edition whether or
  // not it moved), tests again towards the position; then the intensity
  // moves towards maxIntensity (visible) or 0 by 8 per second.
  void UpdateFade(const Point3& eye, const Point3& worldPosition);
  // The position the occlusion test aims at: the glow's world position; in
  // the photo edition the point of the main view's world that lies where
  // the glow shows on screen (its position through the context's
  // world-view-projection and the inverse of the main view's
  // view-projection, divided by w), so that only what covers it on screen
  // hides it.
  Point3 OcclusionTarget(RenderContext& context, const Point3& worldPosition) const;

  // The factor of the distance fade and the cone for an eye, with the
  // glow's position and beam axis in world space: 0 when it is not seen.
  float ViewFactor(const Point3& eye, const Point3& worldPosition,
                   const Point3& worldDirection) const;

  const Point3& GetPosition() const { return position_; }
  void SetPosition(const Point3& position) { position_ = position; }
  const Point3& GetDirection() const { return direction_; }
  void SetDirection(const Point3& direction) { direction_ = direction; }
  float GetInnerAngle() const { return innerAngle_; }
  float GetOuterAngle() const { return outerAngle_; }
  void SetAngles(float inner, float outer) {
    innerAngle_ = inner;
    outerAngle_ = outer;
  }
  float GetSize() const { return size_; }
  void SetSize(float size) { size_ = size; }
  float GetFadeStart() const { return fadeStart_; }
  float GetFarDistance() const { return farDistance_; }
  // Sets the far distance and the fade start with it.
  void SetFarDistance(float farDistance);
  const Point3& GetColour() const { return colour_; }
  void SetColour(const Point3& colour) { colour_ = colour; }
  bool IsVisible() const { return visible_; }
  float GetIntensity() const { return intensity_; }
  void SetIntensity(float intensity) { intensity_ = intensity; }
  float GetMaxIntensity() const { return maxIntensity_; }
  void SetMaxIntensity(float value) { maxIntensity_ = value; }
  const ControlRef& GetOwner() const { return owner_; }
  void SetOwner(const ControlRef& owner) { owner_ = owner; }
  Texture* GetTexture() const { return texture_.Get(); }
  void SetTexture(const QString& name);

 protected:
  friend class LWCorona;  // the snapshot's copy reads these fields

  ResRef<Texture> texture_;
  Point3 position_;
  Point3 direction_{0.0f, 1.0f, 0.0f};
  float innerAngle_ = 0.0f;
  float outerAngle_ = 0.0f;
  float size_ = 0.0f;
  float fadeStart_ = kNoFarDistance;
  float farDistance_ = kNoFarDistance;
  float occlusionTolerance_ = kOcclusionTolerance;
  Point3 colour_{1.0f, 1.0f, 1.0f};
  bool visible_ = false;
  float intensity_ = 0.0f;
  float maxIntensity_ = 1.0f;
  float nextTestTime_ = 0.0f;
  Point3 lastTestEye_{kNoFarDistance, kNoFarDistance, kNoFarDistance};
  ControlRef owner_;

 private:
  bool OcclusionTestDue(const Point3& eye, float now) const;
};

// The queued glow: drawn under the world matrix of its queueing at the
// intensity found then.
class DeferredRenderCorona : public DeferredRender {
 public:
  DeferredRenderCorona(Corona& corona, const Matrix4& world, float intensity);
  void Draw(RenderContext& context) override;

 private:
  Corona& corona_;
  Matrix4 world_;
  float intensity_;
};
