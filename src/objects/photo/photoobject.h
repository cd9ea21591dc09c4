#pragma once
// PhotoObject: the base of every scene object composed over a photograph
// (textured outlines, pictures, regions, plants, 3-D models placed in the
// photograph's perspective, swept strips).
//
// Photo space: the photograph lies in the ground plane (y = 0) and is seen
// from above through the plan camera. It spans x from 0 to 200 x a and z
// from 0 to 200 (a = the picture's width / height); +z is up in the
// picture, so its bottom edge is the line z = 0. A photo object keeps its
// geometry in that plane; its "height" in the picture is its extent in z.
//
// Draw order: photo objects keep their render priorities in the group
// 0x13000000, above ordinary objects (0x0F000000), so they are drawn after
// them; within the group a larger key is drawn later, on top. A new photo
// object takes the largest key of the group plus one.
//
// Shadows: an object's silhouette is stood upright on its own bottom edge
// (its smallest z) and projected back onto the photograph along the light
// of the current photo lighting preset, one unit above the picture.
//
// What photo objects need of the program goes through two narrow
// interfaces registered at start-up: PhotoEnvironment here (the current
// photo lighting preset, the lot, the photograph) and PhotoRenderer
// (objects/photo/photorenderer.h: textures and drawing).

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Model;
class PhotoBackdrop;
class PropRecordList;
class RenderContext;

// ---- The photo lighting preset.

// The current photo lighting preset of the design's settings ("PhotoTimeOfDay"
// picks one of two presets stored under "PhotoAmbientColor0/1",
// "PhotoLights0/1", "PhotoShadows0/1", "PhotoShadowAngles0/1" and
// "PhotoShadowIntensity0/1"). Photo objects only read it.
struct PhotoLighting {
  uint32_t ambientColor = 0xFFFFFFFFu;  // ARGB: the tint of masks
  bool lights = false;                   // light glows
  bool shadows = true;                   // shadows are drawn only when set
  // Radians: the first (phi) turns the light about the vertical, the
  // second (theta0) sets its elevation.
  float shadowAngles[2] = {-0.61086524f, 0.34906584f};
  float shadowIntensity = 0.25f;         // shadow opacity, used within 0..1
};

// Shadows are drawn only above this intensity.
inline constexpr float kPhotoMinShadowIntensity = 0.00001f;

// The light direction of the preset: theta = second angle + pi/4,
// phi = first angle, L = (cos theta sin phi, -sin theta, cos theta cos phi).
// A light that does not point down by at least 0.1 gets L.y = -0.1 (not
// renormalised), so that shadows stay long but finite.
Point3 PhotoLightDirection(const PhotoLighting& lighting);

// The shadow matrix (row vectors) that stands a silhouette upright on the
// line z = anchor.z and projects it along the light onto the plane y = 1:
// a point p of the photo plane goes to
//   (p.x - (p.z - h.z) L.x / L.y, 1, h.z - (p.z - h.z) L.z / L.y).
// flatten first flattens a 3-D model into the photo plane (Scale(1, 0, 1)).
Matrix4 PhotoShadowMatrix(const Point3& light, const Point3& anchor, bool flatten);

// What photo objects need of the program. The application registers one
// at start-up; tests register a fake. The base answers as a program
// without photograph: the default preset, no backdrop, the lot of the
// scene's terrain (or none).
class PhotoEnvironment {
 public:
  virtual ~PhotoEnvironment();

  // The current photo lighting preset (Settings::GetPhotoLightPreset with
  // index -1).
  virtual PhotoLighting GetLighting() const;
  // The terrain's lot size (x, z); (0, 0) when there is no terrain.
  virtual Point2 GetLotSize() const;
  // The photograph, or null while none is loaded.
  virtual const PhotoBackdrop* GetBackdrop() const { return nullptr; }
};

// The registered environment, or the base's answers.
PhotoEnvironment& GetPhotoEnvironment();
// Returns the previous registration; null: none.
PhotoEnvironment* SetPhotoEnvironment(PhotoEnvironment* environment);

// ---- The object.

class PhotoObject : public Object {
 public:
  static constexpr int kClassId = kClassPhotoObject;

  // The photo group of render priorities and the default key (the middle
  // of the group).
  static constexpr uint32_t kRenderGroup = 0x13000000u;
  static constexpr uint32_t kDefaultRenderPriority = 0x137FFFFFu;
  // The title record of the class's default properties.
  static constexpr int kPropTitle = 2;

  // Clears the Object flags 0x2, 0x4 and 0x40000 that the base sets, and
  // takes the default render priority.
  PhotoObject(int id, uint32_t serial);
  ~PhotoObject() override;

  int GetClassId() const override { return kClassId; }
  uint32_t GetRenderPriority() const override { return renderPriority_; }
  // Stores the key; re-filing in the scene's draw list is the caller's.
  void SetRenderPriority(uint32_t value) override { renderPriority_ = value; }
  // Every photo kind is shown by the panel of its own class.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // ---- Added operations, in slot order.

  // Draws a 3-D model as a photo object: its cast shadow first (when
  // castShadow is set, the preset has shadows on, the pass is not a
  // reflection and the intensity is above 0.00001), then, when the
  // model's bounds show on the screen, the model, DrawExtras and the
  // deferred list; outside a reflection pass the depth and stencil under
  // the model's screen rectangle are cleared, so that later objects are
  // never hidden by its depth. A selected object adds the model's counts
  // to the scene's selection statistics.
  virtual void DrawModelWithShadow(RenderContext& context, Model& model, bool castShadow);
  // Drawn after the model and before the deferred list is flushed;
  // nothing here.
  virtual void DrawExtras(RenderContext& context) {}

  // ---- Non-virtual.

  // The group's largest render priority plus one (0x13000001 when there is
  // none): every add tool's set-up calls it, so that a new object lies on
  // top.
  void AssignTopRenderPriority();

  // The loading rule of every derived loader: a stored key of another group
  // is pulled into the photo group; its low 24 bits stay.
  static uint32_t IntoPhotoGroup(uint32_t stored) {
    return kRenderGroup | (stored & ~kPriorityGroupMask);
  }

  // The class's default properties: the title record (id 2, empty texts).
  static PropRecordList& ClassPropList();

 private:
  uint32_t renderPriority_ = kDefaultRenderPriority;
};

// The abstract class's creator: it makes nothing.
class CreatorPhotoObject final : public AbstractClassCreator<kClassPhotoObject> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorPhotoObject();

// The family's creators (the photo object bases, masks, pictures, regions
// and texts), handed to the class registration.
std::vector<ControlCreator*> PhotoObjectCreators();
