/*
 * Serves the photo objects with cameras, drawing, picking, strip models and lamps through one
 * shared object that keeps no state between calls. A PhotoCamera filled by GetViewCamera can be
 * handed back to the draw, pick and rectangle methods, which rebuild from it the context or
 * projection the renderer works with. Strips and lamps need no camera: one builds a model's root,
 * the other searches a finished model for a named part.
 */
#include "render/photomodels_render.h"

#include <QString>
#include <cmath>
#include <vector>

#include "core/objectmaterial.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "objects/photo/photomodels.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "render/wallsweepmesh.h"

namespace {

// A null resource, or one that is not a texture, gives null.
Texture* StripTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// The combined matrix is copied, not multiplied again, so whoever changes a camera's view or
// projection must bring viewProjection up to date as well.
ProjectionContext PhotoProjection(const PhotoCamera& camera) {
  ProjectionContext view;
  view.viewport = camera.viewport;
  view.view = camera.view;
  view.projection = camera.projection;
  view.viewProjection = camera.viewProjection;
  return view;
}

bool LampNameStarts(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool LampNameIs(const QString& name, const char* other) {
  return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// The lamp of one examined part: the mean of its first mesh's vertices in
// scene coordinates and the normal of that mesh's first triangle. False
// when the part (with its descendants) holds no mesh with vertices.
bool LampOfPart(Part& part, const Matrix4& parentWorld, PhotoLamp& lamp) {
  std::vector<Mesh*> meshes;
  part.CollectMeshes(meshes, true);
  if (meshes.empty() || meshes[0] == nullptr) return false;
  const Mesh& mesh = *meshes[0];
  const VertexBuffer* buffer = mesh.Vertices();
  if (buffer == nullptr) return false;
  // The buffer may hold fewer records than the mesh claims (a damaged
  // model): only what both agree on is read.
  const size_t count = std::min(static_cast<size_t>(std::max(mesh.VertexCount(), 0)),
                                buffer->Count());
  if (count == 0) return false;

  // Own matrix first, then the parents': points are row vectors here, so the left factor applies
  // first.
  const Matrix4 world = part.GetMatrix() * parentWorld;
  const std::vector<Vertex>& vertices = buffer->Items();
  std::vector<Point3> placed;
  placed.reserve(count);
  // Summed in double so that large scene coordinates and many vertices do not wear away the mean's
  // precision.
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const Point3 p = TransformCoord(Point3(vertices[i].x, vertices[i].y, vertices[i].z), world);
    placed.push_back(p);
    sx += p.x;
    sy += p.y;
    sz += p.z;
  }
  const double n = static_cast<double>(count);
  lamp.position = Point3(static_cast<float>(sx / n), static_cast<float>(sy / n),
                         static_cast<float>(sz / n));

  const IndexBuffer* indices = mesh.Indices();
  if (indices && indices->Count() >= 3 && mesh.IndexCount() >= 3) {
    const uint16_t* i = indices->Data();
    // Checked against the agreed count, because the indices come from the model and could point
    // past the placed vertices.
    if (i[0] < count && i[1] < count && i[2] < count) {
      Point3 normal;
      // A mirroring matrix reverses the triangle's winding; taking the corners backwards keeps the
      // normal on the side the model gave it.
      if (world.IsMirrored()) {
        TriangleNormal(normal, placed[i[2]], placed[i[1]], placed[i[0]]);
      } else {
        TriangleNormal(normal, placed[i[0]], placed[i[1]], placed[i[2]]);
      }
      // A triangle without area may yield no usable normal. The lamp then keeps its default one
      // and still counts as found, since its position is known.
      if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z))
        lamp.normal = normal;
    }
  }
  lamp.found = true;
  return true;
}

class RenderPhotoModelServices final : public PhotoModelServices {
 public:
  // Takes the camera of the given context or, for null, that of the main view. `out` is written as
  // a whole on success and left alone when there is no main view.
  bool GetViewCamera(RenderContext* context, PhotoCamera& out) override {
    PhotoCamera camera;
    if (context) {
      camera.viewport = context->ViewportRect();
      camera.view = context->ViewMatrix();
      camera.projection = context->ProjectionMatrix();
      camera.passKind = context->PassKind();
    } else {
      MainViewSource* main = GetMainView();
      if (main == nullptr) return false;
      const ProjectionContext& view = main->Projection();
      camera.viewport = view.viewport;
      camera.view = view.view;
      camera.projection = view.projection;
      camera.passKind = RenderContext::kPassView;
    }
    camera.viewProjection = camera.view * camera.projection;
    // The result is ignored on purpose: with an orthographic projection the two distances keep the
    // values a new PhotoCamera starts with.
    PerspectiveDepthRange(camera.projection, camera.nearZ, camera.farZ);
    out = camera;
    return true;
  }

  void DrawWithCamera(RenderContext& context, const PhotoCamera& camera,
                      const std::function<void(RenderContext&)>& draw) override {
    {
      // The inner block ends the temporary context before the caller's camera is set up again, so
      // nothing it does on its way out can undo that.
      RenderContext own(Camera(camera.view), camera.projection, camera.viewport, 0.0f,
                        context.PassKind(), nullptr);
      own.diagnosticFlags = context.diagnosticFlags;
      if (draw) draw(own);
    }
    // The temporary context set its own camera and lights on the device:
    // the caller's are set up again.
    context.SetupCameraAndLights();
  }

  void PickWithCamera(Model& model, PickContext& context, Object& owner,
                      const PhotoCamera& camera) override {
    // A smaller best distance after the pick shows that this model was hit nearer than anything
    // before. With 100 on entry, a hit at 80 reports the owner and one at 120 does not.
    const float before = context.bestDistance;
    const ProjectionContext view = PhotoProjection(camera);
    model.Pick(context, &view, &owner);
    if (context.bestDistance < before) context.ReportObject(&owner);
  }

  bool GetScreenRectWithCamera(Model& model, const PhotoCamera& camera,
                               ScreenRect& out) override {
    const ProjectionContext view = PhotoProjection(camera);
    ScreenRect rect;
    if (!model.GetScreenRect(&rect, &view)) return false;
    out = rect;
    return true;
  }

  void BuildStrip(Object& owner, const PhotoStripBuild& build, const ObjectMaterial& body,
                  const ObjectMaterial* cap, Model& model) override {
    // The root is set even for a path of fewer than two points, so such a strip replaces the old
    // model with an empty one.
    auto* root = new Part(QString(), &model);
    if (build.path.size() >= 2) {
      // The per-point lists follow the path, whatever the caller gave.
      std::vector<uint8_t> profileFlags = build.profileFlags;
      // Short lists are filled up with 0 and long ones cut, so the sweep finds one entry for each
      // path point.
      profileFlags.resize(build.path.size(), 0);
      std::vector<uint8_t> zeroMarks = build.zeroMarks;
      zeroMarks.resize(build.path.size(), 0);
      std::vector<Mesh*> profile;
      std::vector<Mesh*> extra;
      std::vector<Mesh*> faces;
      std::vector<std::vector<Point3>> footprint;
      Texture* capTexture = cap ? StripTexture(cap->GetTexture()) : nullptr;
      WallSweepMesh sweeper;
      sweeper.Build(&owner, capTexture, build.width, nullptr, 0.0f, StripTexture(body.GetTexture()),
                    profile, extra, faces, false, build.profileKind, build.path, profileFlags,
                    build.height, build.depth, &footprint, 0.0f, build.closed, false, zeroMarks,
                    false);
      // These meshes are not handed to the root, so they have to be deleted here; the faces and
      // the profile go into it.
      for (Mesh* mesh : extra) delete mesh;
      root->AddMeshes(faces);
      root->AddMeshes(profile);
    }
    model.SetRootPart(root);
  }

  int PartIdOf(const RenderMaterial& material) override { return material.RenderClass(); }

  PhotoLamp FindLamp(Model& model) override {
    PhotoLamp lamp;
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QStringLiteral("fx_"), found);
    for (const Part::FoundPart& entry : found) {
      if (entry.part == nullptr) continue;
      const QString& name = entry.part->Name();
      if (!LampNameStarts(name, "fx_lt_") && !LampNameStarts(name, "fx_f_trch")) continue;
      // Set before the part is examined, so a candidate without vertices may leave it behind:
      // `spot` has a meaning only when `found` is true. "fx_lt_sw" makes a spot, while a name
      // starting with "fx_f_trch" does not.
      lamp.spot = LampNameIs(name, "fx_lt_sw") || LampNameIs(name, "fx_lt_sn");
      // The first candidate with a usable mesh wins; the others are not looked at.
      if (LampOfPart(*entry.part, entry.parentWorld, lamp)) break;
    }
    return lamp;
  }
};

RenderPhotoModelServices& ThePhotoModelServices() {
  static RenderPhotoModelServices services;
  return services;
}

}  // namespace

bool PerspectiveDepthRange(const Matrix4& projection, float& nearZ, float& farZ) {
  const float a = projection.m[10];
  const float b = projection.m[14];
  // A perspective projection carries the view depth into w.
  if (projection.m[11] == 0.0f || a == 0.0f || a == 1.0f) return false;
  // For near n and far f, a is f / (f - n) and b is -n * a, which these two lines solve. With a =
  // 1.01 and b = -1.01, n is 1 and f is 1.01 / 0.01 = 101. The test above keeps both divisors from
  // being 0.
  const float n = -b / a;
  const float f = a * n / (a - 1.0f);
  if (!std::isfinite(n) || !std::isfinite(f) || !(n > 0.0f) || !(f > n)) return false;
  nearZ = n;
  farZ = f;
  return true;
}

void RegisterPhotoModelServices() { SetPhotoModelServices(&ThePhotoModelServices()); }

void UnregisterPhotoModelServices() {
  // Compared by address, so services that someone else has set in the meantime stay in place.
  if (GetPhotoModelServices() == &ThePhotoModelServices()) SetPhotoModelServices(nullptr);
}
