/*
 * Supplies the shared behaviour of objects laid over a photograph: the light and shadow
 * arithmetic, access to the registered environment, and the drawing of a 3-D model with its
 * shadow. DrawModelWithShadow asks the environment for the lighting preset at each call, turns it
 * into a direction and then a matrix, and passes that to the renderer. The environment pointer is
 * shared by all photo objects and isn't owned here.
 */
#include "objects/photo/photoobject.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/scenequeries.h"
#include "objects/photo/photorenderer.h"
#include "objects/terrain/terrain.h"

namespace {

PhotoEnvironment* gEnvironment = nullptr;

// The Object flags that photo objects clear: shadows both ways and the
// type capability.
constexpr uint32_t kClearedFlags =
    kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectTypeCapability;

// A light must point down by at least this much.
constexpr float kMinLightDown = -0.1f;

}  // namespace

// ---- Lighting.

Point3 PhotoLightDirection(const PhotoLighting& lighting) {
  // The default preset gives theta 1.134 and phi -0.611, hence a light of about (-0.242, -0.906,
  // 0.346).
  const float theta = lighting.shadowAngles[1] + 0.7853982f;
  const float phi = lighting.shadowAngles[0];
  Point3 light(std::cos(theta) * std::sin(phi), -std::sin(theta), std::cos(theta) * std::cos(phi));
  // PhotoShadowMatrix divides by light.y, so it must stay off zero; the negated test also catches
  // a NaN.
  if (!(light.y <= kMinLightDown)) light.y = kMinLightDown;
  return light;
}

Matrix4 PhotoShadowMatrix(const Point3& light, const Point3& anchor, bool flatten) {
  Matrix4 project;
  // Height above the anchor becomes a shift along the light. With the default preset, a point 10
  // above the anchor line moves by about -2.7 in x and 3.8 in z.
  project.m[4] = -light.x / light.y;
  project.m[5] = 0.0f;
  project.m[6] = -light.z / light.y;
  project.m[7] = 0.0f;
  project.m[13] = 1.0f;
  Matrix4 matrix = Matrix4::Translation(-anchor.x, -anchor.y, -anchor.z) *
                   Matrix4::RotationX(-1.5707964f) *
                   Matrix4::Translation(anchor.x, anchor.y, anchor.z) * project;
  // Flattening has to come first in the product: after the quarter turn the model's y extent would
  // lie along z and smear the shadow.
  if (flatten) matrix = Matrix4::Scaling(1.0f, 0.0f, 1.0f) * matrix;
  return matrix;
}

// ---- The environment.

PhotoEnvironment::~PhotoEnvironment() = default;

PhotoLighting PhotoEnvironment::GetLighting() const { return PhotoLighting(); }

Point2 PhotoEnvironment::GetLotSize() const {
  Scene* scene = GetScene();
  if (scene == nullptr) return Point2();
  const auto* terrain = dynamic_cast<const Terrain*>(scene->GetTerrain());
  if (terrain == nullptr) return Point2();
  return Point2(terrain->LotSize().x, terrain->LotSize().z);
}

PhotoEnvironment& GetPhotoEnvironment() {
  // The fallback is static, so the returned reference stays valid with nothing registered.
  static PhotoEnvironment base;
  return gEnvironment ? *gEnvironment : base;
}

PhotoEnvironment* SetPhotoEnvironment(PhotoEnvironment* environment) {
  PhotoEnvironment* previous = gEnvironment;
  gEnvironment = environment;
  return previous;
}

// ---- The object.

PhotoObject::PhotoObject(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kClearedFlags, false);
}

PhotoObject::~PhotoObject() = default;

PanelRequest PhotoObject::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

void PhotoObject::AssignTopRenderPriority() {
  renderPriority_ = NextScenePriority(kRenderGroup, PriorityKind::kRender);
}

void PhotoObject::DrawModelWithShadow(RenderContext& context, Model& model, bool castShadow) {
  PhotoRenderer* renderer = GetPhotoRenderer();
  if (renderer == nullptr) return;
  // Any non-zero pass kind counts, and skips both the shadow and the depth clearing.
  const bool reflection = renderer->GetPassKind(context) != 0;
  const BoundingBox bounds = renderer->GetModelBounds(model);

  const PhotoLighting lighting = GetPhotoEnvironment().GetLighting();
  if (castShadow && lighting.shadows && !reflection &&
      lighting.shadowIntensity > kPhotoMinShadowIntensity) {
    const Point3 anchor((bounds.min.x + bounds.max.x) * 0.5f, 0.0f, bounds.min.z);
    const Matrix4 shadow = PhotoShadowMatrix(PhotoLightDirection(lighting), anchor, true);
    // Drawn before the model, which then covers it, and before the screen test, since a shadow can
    // show while its model is off screen.
    renderer->DrawModelShadow(context, model, shadow,
                              std::clamp(lighting.shadowIntensity, 0.0f, 1.0f));
  }

  ScreenRect rect = renderer->ProjectBoxRect(context, bounds);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;

  renderer->DrawModel(context, model);
  DrawExtras(context);
  // The deferred list must be flushed while the model's depth is still there to test against, so
  // before the clearing below.
  renderer->FlushDeferred(context);

  if (!reflection) {
    const ScreenRect viewport = renderer->GetViewport(context);
    if (rect.left < 0 || rect.top < 0 || rect.right > viewport.Width() ||
        rect.bottom > viewport.Height()) {
      // A rectangle crossing any edge becomes the whole viewport instead of being clipped: 700 to
      // 850 in an 800 wide view clears 0 to 800.
      rect = ScreenRect(0, 0, viewport.Width(), viewport.Height());
    }
    renderer->ClearDepthRect(context, rect);
  }

  if (IsSelected()) {
    if (Scene* scene = GetScene()) {
      scene->Overlays().AddSelectionCounts(renderer->GetTriangleCount(model),
                                           renderer->GetVertexCount(model));
    }
  }
}

PropRecordList& PhotoObject::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only, so repeated calls don't add a second title record.
  if (list.IsEmpty()) list.Add(PropRecord(kPropTitle, QString(), kUITitle, QString(), QString()));
  return list;
}

void CreatorPhotoObject::BuildPropList() {
  RegisterDefaultProps(kClassPhotoObject, &PhotoObject::ClassPropList());
}

ControlCreator* GetCreatorPhotoObject() {
  static CreatorPhotoObject creator;
  return &creator;
}
