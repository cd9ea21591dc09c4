#pragma once
// What the 3-D photo objects (accessories, lights, edging strips and
// retaining walls over the photograph) need of the rendering layer beyond
// the model cache of the accessories (AccessoryModelMaker, accessory.h) and
// the photo renderer (photorenderer.h): cameras of their own, the sweep of
// a strip into a model, and the lamp of a light fixture.
//
// The rendering layer registers one PhotoModelServices at start-up; tests
// register a fake. Without one, the objects keep their keys, properties
// and geometry rules, and draw and pick nothing.
//
// The accessory camera is computed here, in the model layer, from the view
// camera that the services describe: it is plain arithmetic and the same
// for drawing, picking and the screen rectangle.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Model;
class Object;
class ObjectMaterial;
class RenderContext;
class RenderMaterial;
struct PickContext;

// A camera record: viewport, view and projection, their product, and the
// view's near and far distances.
struct PhotoCamera {
  ScreenRect viewport;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 viewProjection;
  float nearZ = 1.0f;
  float farZ = 100000.0f;
  // The pass the camera serves (0 the view, 1 refraction, 2 reflection).
  int passKind = 0;
};

// One sweep of a photo strip (edging or retaining wall) on its ground.
struct PhotoStripBuild {
  // The ground path: x and z on the ground, y the height at the point.
  std::vector<Point3> path;
  // Per point: 1 where the segment that starts there carries the profile.
  std::vector<uint8_t> profileFlags;
  // Per point: 1 where the outline's height is exactly 0.
  std::vector<uint8_t> zeroMarks;
  float width = 0.0f;
  // 0 the body alone; 2 the capped cross-section along the top.
  int profileKind = 0;
  float height = 0.0f;
  float depth = 0.0f;
  bool closed = false;
};

// The part ids the strip's meshes carry: the profile (cap) material, its
// second face set, and the body material.
inline constexpr int kPhotoStripCapPart = 1;
inline constexpr int kPhotoStripRoughCapPart = 42;
inline constexpr int kPhotoStripBodyPart = 10;

// The lamp of a light fixture: the first part named "fx_lt_..." or
// "fx_f_trch..." (any case) whose meshes hold vertices.
struct PhotoLamp {
  // A part with vertices was found: position and normal are its.
  bool found = false;
  // The last examined part was a spot ("fx_lt_sw" or "fx_lt_sn"), whether
  // or not it held vertices.
  bool spot = false;
  // The mean of the first mesh's vertices in scene coordinates.
  Point3 position;
  // The normal of that mesh's first triangle (turned for a mirrored part).
  Point3 normal{0.0f, 1.0f, 0.0f};
};

class PhotoModelServices {
 public:
  virtual ~PhotoModelServices();

  // The camera of the context; of the current main view when the context
  // is null. False when there is none.
  virtual bool GetViewCamera(RenderContext* context, PhotoCamera& out) = 0;
  // Runs the drawing inside a temporary render context made from the
  // camera (aspect factor 0, the given context's pass kind); afterwards the
  // given context's camera and lights are set up again.
  virtual void DrawWithCamera(RenderContext& context, const PhotoCamera& camera,
                              const std::function<void(RenderContext&)>& draw) = 0;
  // The model's hit under the camera goes into the pick context for the
  // owner, when nearer than its best so far.
  virtual void PickWithCamera(Model& model, PickContext& context, Object& owner,
                              const PhotoCamera& camera) = 0;
  // The model's rectangle under the camera; false when it shows nowhere.
  virtual bool GetScreenRectWithCamera(Model& model, const PhotoCamera& camera,
                                       ScreenRect& out) = 0;
  // Sweeps the strip into a new root part of the model (the body meshes,
  // then the profile meshes; the old root goes). The body takes the body
  // material's texture, the profile the cap's (none: no profile texture).
  // A path of fewer than two points leaves an empty root part.
  virtual void BuildStrip(Object& owner, const PhotoStripBuild& build,
                          const ObjectMaterial& body, const ObjectMaterial* cap,
                          Model& model) = 0;
  // The part id of one of a strip model's materials (kPhotoStripCapPart,
  // ...); -1 when unknown.
  virtual int PartIdOf(const RenderMaterial& material) = 0;
  // The model's lamp (see PhotoLamp).
  virtual PhotoLamp FindLamp(Model& model) = 0;
};

// The registered services, or null. SetPhotoModelServices returns the
// previous registration.
PhotoModelServices* GetPhotoModelServices();
PhotoModelServices* SetPhotoModelServices(PhotoModelServices* services);

// The camera through which an accessory over the photograph is seen:
// from straight in front of its anchor (position on the photo plane) at
// the distance where 100 units fill half the image height under the field
// of view (degrees), shifted by the offset (percent, 100 = half the
// photo's height), and projected so that the anchor lands where the view
// puts the photo point (position.x, position.z). A refraction or
// reflection pass keeps the view's own camera.
PhotoCamera BuildAccessoryCamera(const PhotoCamera& view, const Point3& position,
                                 float fieldOfView, const Point2& offset);
