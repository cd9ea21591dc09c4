/*
 * Carries one drawing pass from set-up to its last deferred draw. Construction fixes the viewport,
 * then hands matrices, eye and lights to the device and measures the pixel size that the length
 * conversions use. Changes to the world matrix go through the stack or SetWorldMatrix, which
 * refresh the products, tell the device and mark the cached inverses stale; the getters rebuild
 * those on demand. Draws either go straight to the device or wait in a queue that FlushDeferred
 * sorts by depth key. Without a device the matrices and projections still work, while the mesh
 * draws return early.
 */
#include "render/rendercontext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/queries.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/timer.h"

namespace {

constexpr int kRenderKindLines = 64;
constexpr uint32_t kNormalColour = 0xFFFFFF00;
constexpr float kWorldTolerance = 0.00001f;
// Screen positions of corners outside the view are kept within this range.
constexpr float kScreenClamp = 8000.0f;

// The device's current viewport, or a one-pixel one without a device.
ScreenRect CurrentDeviceViewport() {
  if (const Device* device = GetDevice()) return device->GetViewportRect();
  return ScreenRect(0, 0, 1, 1);
}

// The key as the sort sees it: a key that is not a number sorts above all.
float SortKey(const DeferredRender* entry) {
  const float key = entry->depthKey;
  // Comparisons with NaN are all false, which would break the ordering std::stable_sort requires;
  // infinity gives such an entry a definite place at the front of the flush.
  return std::isnan(key) ? std::numeric_limits<float>::infinity() : key;
}

// The point of the viewport (x, y in pixels, z in the depth range) back
// through the inverse of world x view x projection.
Point3 Unproject(const Point3& p, const PixelViewport& viewport, const Matrix4& inverse) {
  // At least one pixel, so an empty viewport cannot cause a division by zero.
  const float width = std::max(static_cast<float>(viewport.width), 1.0f);
  const float height = std::max(static_cast<float>(viewport.height), 1.0f);
  const float depth = viewport.maxZ - viewport.minZ;
  // Pixels run down the screen and clip space runs up, hence the reversed y. In an 800 x 600
  // viewport at (0, 0), the pixel (400, 150) becomes x = 0 and y = 0.5.
  const Point3 ndc((p.x - static_cast<float>(viewport.x)) / width * 2.0f - 1.0f,
                   1.0f - (p.y - static_cast<float>(viewport.y)) / height * 2.0f,
                   depth != 0.0f ? (p.z - viewport.minZ) / depth : 0.0f);
  return TransformCoord(ndc, inverse);
}

// The slot of the bump texture in a shader state.
constexpr int kBumpSlot = 2;

// The neutral bump picture that materials without a bump map get.
bool IsNullBumpMap(const Texture* texture) {
  // A null texture does not count as the neutral picture, so an empty slot alone does not switch
  // bump mapping off.
  return texture &&
         texture->GetName().compare(QLatin1String(kNullBumpTexture), Qt::CaseInsensitive) == 0;
}

Matrix4 Inverted(const Matrix4& matrix) {
  Matrix4 result = matrix;
  result.Invert();
  return result;
}

}  // namespace

DeferredRender::~DeferredRender() = default;

// Uses the same SortKey as the flush but answers in ascending terms; the flush puts the larger key
// first.
int CompareDeferredKeys(const DeferredRender* a, const DeferredRender* b) {
  const float ka = SortKey(a);
  const float kb = SortKey(b);
  if (ka < kb) return -1;
  if (ka > kb) return 1;
  return 0;
}

RenderContextSettings& GetRenderContextSettings() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static RenderContextSettings settings;
  return settings;
}

// ---- Construction.

RenderContext::RenderContext(const Camera& camera, const Matrix4& projection,
                             const ScreenRect& viewport, float aspect, int passKind,
                             const std::vector<Plane>* clipPlanes)
    : camera_(camera),
      view_(camera.View()),
      projection_(projection),
      aspect_(aspect),
      passKind_(passKind) {
  if (clipPlanes) clipPlanes_ = *clipPlanes;
  ResetFpuControl();
  matrixStack_.reserve(16);
  // The bottom entry gives PushMatrix something to multiply with and matches the initial world
  // matrix. PopMatrix keeps it in place.
  matrixStack_.push_back(Matrix4());

  viewportRect_ = viewport;
  // Later code divides by this rectangle's width and height. A rectangle with left and right both
  // 10 gets right = 11.
  if (viewportRect_.right == viewportRect_.left) viewportRect_.right = viewportRect_.left + 1;
  if (viewportRect_.bottom == viewportRect_.top) viewportRect_.bottom = viewportRect_.top + 1;
  if (Device* device = GetDevice()) {
    device->SetViewport(viewport);
    // The rectangle is read back, so deviceViewport_ holds what the device reports rather than
    // what was requested. PickOnPlane scales between the two.
    const ScreenRect set = device->GetViewportRect();
    deviceViewport_.x = set.left;
    deviceViewport_.y = set.top;
    deviceViewport_.width = std::max(set.right - set.left, 0);
    deviceViewport_.height = std::max(set.bottom - set.top, 0);
  } else {
    deviceViewport_.x = viewportRect_.left;
    deviceViewport_.y = viewportRect_.top;
    deviceViewport_.width = viewportRect_.Width();
    deviceViewport_.height = viewportRect_.Height();
  }
  if (aspect_ == 0.0f) {
    // A viewport of no height counts as one pixel high.
    aspect_ = static_cast<float>(deviceViewport_.width) /
              static_cast<float>(std::max(deviceViewport_.height, 1));
  }
  // Comes last because measuring the pixel size needs viewportRect_ to be final.
  SetupCameraAndLights();
}

RenderContext::RenderContext() : RenderContext(Matrix4(), Matrix4(), kPassView) {}

// Passes aspect 0 so that the main constructor derives it from the device viewport, which is set
// again to the rectangle it already has.
RenderContext::RenderContext(const Matrix4& view, const Matrix4& projection, int passKind)
    : RenderContext(Camera(view), projection, CurrentDeviceViewport(), 0.0f, passKind, nullptr) {}

RenderContext::~RenderContext() {
  // Entries still queued are deleted without being drawn.
  for (DeferredRender* entry : deferred_) delete entry;
}

// ---- Camera and lights.

void RenderContext::SetupCameraAndLights() {
  Device* device = GetDevice();
  if (device) device->SetDefaultStates();
  // The products are rebuilt here because SetViewAndProjection does not pass its matrices to the
  // device; this call brings the device up to date.
  worldView_ = world_ * view_;
  worldViewProjection_ = worldView_ * projection_;
  if (device) {
    device->SetTransforms(world_, view_, projection_, worldView_, worldViewProjection_);
  }
  // Must precede the light and pixel size steps below, which read cached inverses of these
  // matrices.
  MarkStale();

  // The eye is the origin of view space taken back to the world. A view that only translates by
  // (0, 0, 10) has its eye at (0, 0, -10).
  eye_ = TransformCoord(Point3(0.0f, 0.0f, 0.0f), Inverted(view_));
  if (device) device->SetEyePos(eye_);

  const RenderContextSettings& settings = GetRenderContextSettings();
  const bool walkthrough = device && device->Settings().walkthroughRunning;
  Point3 direction;
  // The sun is a world direction and has to be turned into view space. The fixed light is used as
  // it stands, so it keeps its place relative to the eye when the camera turns.
  if (walkthrough && !settings.runFlag) {
    Point3 sun = settings.sunDirection;
    sun.Normalize();
    direction = TransformNormal(sun, GetInverseTransposeView());
  } else {
    direction = settings.fixedLightDirection;
  }
  // Normalised after the transform too, since a view matrix with scale would change the length.
  direction.Normalize();
  Point3 terrainDirection = direction;
  if (settings.overheadTerrainLighting) {
    // Straight down in the world, turned into view space like the sun, so the terrain light stays
    // overhead however the camera is tilted.
    terrainDirection = TransformNormal(Point3(0.0f, -1.0f, 0.0f), GetInverseTransposeView());
    terrainDirection.Normalize();
  }
  // The colours are chosen independently of the direction: a walkthrough may combine the sun's
  // direction with the fixed colours.
  if (settings.fixedLightColour) {
    SetLights(direction, settings.fixedAmbientColour, settings.fixedDiffuseColour,
              terrainDirection);
  } else {
    SetLights(direction, settings.ambientColour, settings.sunColour, terrainDirection);
  }
  // Calling an empty std::function throws, hence the test.
  if (settings.bindEnvironmentMap) settings.bindEnvironmentMap();

  // The world width of 100 pixels near the far plane, along the top row.
  const Matrix4& inverse = GetInverseWorldViewProjection();
  Point3 left;
  Point3 right;
  UnprojectScreenPoint(left, inverse, ScreenPoint(0, 0), viewportRect_);
  UnprojectScreenPoint(right, inverse, ScreenPoint(100, 0), viewportRect_);
  // If the two points come back with x = 10 and x = 60, one pixel covers 50 / 100 = 0.5 units.
  pixelSize_ = std::fabs(right.x - left.x) / 100.0f;
}

void RenderContext::SetLights(const Point3& direction, const Point3& ambient,
                              const Point3& diffuse, const Point3& terrainDirection) {
  if (Device* device = GetDevice()) {
    device->SetLightDir(direction);
    device->SetLightAmbient(ambient.x, ambient.y, ambient.z);
    device->SetLightDiffuse(diffuse.x, diffuse.y, diffuse.z);
    device->SetTerrainLightDir(terrainDirection);
  }
  // The colours are kept even without a device. The two directions are not stored in the context.
  ambient_ = ambient;
  diffuse_ = diffuse;
}

void RenderContext::SetViewAndProjection(const Matrix4& view, const Matrix4& projection) {
  view_ = view;
  projection_ = projection;
  // The products are refreshed at once, so projections and visibility tests see the new view
  // immediately. The eye, the lights and the pixel size stay as they were until
  // SetupCameraAndLights runs.
  worldView_ = world_ * view_;
  worldViewProjection_ = worldView_ * projection_;
  MarkStale();
}

int RenderContext::ViewMode() const {
  if (const Device* device = GetDevice()) return device->Settings().cameraMode;
  return kViewModePerspective;
}

// ---- World matrix and matrix stack.

void RenderContext::MarkStale() { std::fill(std::begin(stale_), std::end(stale_), true); }

void RenderContext::UpdateTransforms() {
  // worldView_ has to be rebuilt first, as the full product is made from it.
  worldView_ = world_ * view_;
  worldViewProjection_ = worldView_ * projection_;
  if (Device* device = GetDevice()) {
    device->SetTransforms(world_, view_, projection_, worldView_, worldViewProjection_);
  }
  MarkStale();
}

bool RenderContext::SetWorldMatrix(const Matrix4& matrix) {
  // The comparison is with the last matrix accepted, so tiny steps cannot drift unnoticed: with
  // one element moving 0.000004 per call, the third call differs by 0.000012 and is taken.
  // Skipping near-equal matrices saves the device update and keeps the cached inverses.
  if (matrix.NearlyEquals(world_, kWorldTolerance)) return true;
  world_ = matrix;
  UpdateTransforms();
  return true;
}

void RenderContext::PushMatrix(const Matrix4& matrix, bool replace) {
  // Points multiply from the left, so the new matrix acts first and the old top, its parent, after
  // it. With replace the parent is ignored, but the entry still needs its own PopMatrix.
  const Matrix4 top = replace ? matrix : matrix * matrixStack_.back();
  matrixStack_.push_back(top);
  SetWorldMatrix(top);
}

void RenderContext::PopMatrix() {
  // An unbalanced pop keeps the bottom entry rather than leaving the stack
  // without a top.
  if (matrixStack_.size() > 1) matrixStack_.pop_back();
  // Runs even when nothing was popped, which brings back the bottom matrix if SetWorldMatrix was
  // called directly in between.
  SetWorldMatrix(matrixStack_.back());
}

// ---- On-demand matrices.

const Matrix4& RenderContext::GetViewProjection() {
  // This getter and the four below rebuild their matrix only when its flag is set. They return
  // references to members, so a held reference changes its value when the getter next rebuilds
  // after a matrix change; copy it to keep the old one.
  if (stale_[kStaleViewProjection]) {
    viewProjection_ = view_ * projection_;
    stale_[kStaleViewProjection] = false;
  }
  return viewProjection_;
}

const Matrix4& RenderContext::GetInverseTransposeView() {
  if (stale_[kStaleInvTransView]) {
    inverseTransposeView_ = Inverted(view_);
    inverseTransposeView_.Transpose();
    stale_[kStaleInvTransView] = false;
  }
  return inverseTransposeView_;
}

const Matrix4& RenderContext::GetInverseTransposeWorld() {
  if (stale_[kStaleInvTransWorld]) {
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: where the
    // world matrix doubles x, the x of a normal is halved.
    inverseTransposeWorld_ = Inverted(world_);
    inverseTransposeWorld_.Transpose();
    stale_[kStaleInvTransWorld] = false;
  }
  return inverseTransposeWorld_;
}

const Matrix4& RenderContext::GetInverseWorldViewProjection() {
  if (stale_[kStaleInvWvp]) {
    // The world matrix is part of the product, so this leads from clip space back to the space of
    // the current world matrix, which is world space only while that matrix is the identity.
    inverseWorldViewProjection_ = Inverted(worldViewProjection_);
    stale_[kStaleInvWvp] = false;
  }
  return inverseWorldViewProjection_;
}

const Matrix4& RenderContext::GetInverseWorldView() {
  if (stale_[kStaleInvWorldView]) {
    inverseWorldView_ = Inverted(worldView_);
    stale_[kStaleInvWorldView] = false;
  }
  return inverseWorldView_;
}

// ---- Measures, projections and picking.

float RenderContext::ToPixels(float length) const {
  // A context whose pixel size could not be measured answers 0, not infinity.
  if (!(pixelSize_ > 0.0f) || !std::isfinite(pixelSize_)) return 0.0f;
  // With a pixel size of 0.5, a length of 5 is 10 pixels; FromPixels turns 10 back into 5.
  return length / pixelSize_;
}

float RenderContext::FromPixels(float pixels) const { return pixels * pixelSize_; }

Point2 RenderContext::Project(const Point3& point) const {
  // Works in the device viewport, whereas ProjectBoxRect uses viewportRect_; the results differ in
  // scale when the two sizes do. No clip flags are reported to the caller.
  const Point3 p = ProjectPoint(point, deviceViewport_, projection_, view_, world_);
  return Point2(p.x, p.y);
}

ScreenRect RenderContext::ProjectBoxRect(const BoundingBox& box) const {
  ScreenRect rect = kEmptyGrowRect;
  Point3 corners[8];
  box.GetCorners(corners);
  int behind = 0;
  for (const Point3& corner : corners) {
    Point2 screen;
    const uint32_t flags = ProjectPointToScreen(world_, view_, projection_, worldViewProjection_,
                                                corner, screen, viewportRect_);
    // A corner behind the near plane has no usable screen position, so it is only counted.
    if (flags & kClipNear) {
      ++behind;
      continue;
    }
    // Converting a float too large for int32_t is undefined, so far-off corners are limited first:
    // x = 1e12 becomes 8000.
    if (flags != 0) {
      screen.x = std::clamp(screen.x, -kScreenClamp, kScreenClamp);
      screen.y = std::clamp(screen.y, -kScreenClamp, kScreenClamp);
    }
    const ScreenPoint p(static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y));
    ExtendRect(rect, p);
    // The second point gives each corner a whole pixel, so a box seen as a single dot at (10, 20)
    // still yields (10, 20) to (11, 21).
    ExtendRect(rect, ScreenPoint(p.x + 1, p.y + 1));
  }
  // One such corner is enough to discard the rectangle gathered so far, because the box may then
  // reach any part of the view.
  if (behind > 0) return viewportRect_;
  return rect;
}

bool RenderContext::ProjectPointsRect(const Matrix4& world, const Point3* points, int count,
                                      int stride, ScreenRect& out) const {
  ProjectionContext view;
  view.viewport = viewportRect_;
  view.view = view_;
  view.projection = projection_;
  // Multiplied here because this method is const and cannot refresh the cached product through
  // GetViewProjection.
  view.viewProjection = view_ * projection_;
  // The leading colons select the free function; without them the name would find this member.
  return ::ProjectPointsRect(world, points, count, stride, out, &view);
}

bool RenderContext::PickOnPlane(const Point2& screen, const Plane& plane, Point3& out) {
  // Converts from viewportRect_ pixels to device pixels: with a 400 wide rectangle on an 800 wide
  // device viewport, x = 100 becomes 200.
  const float x = screen.x * (static_cast<float>(deviceViewport_.width) /
                              static_cast<float>(viewportRect_.Width()));
  const float y = screen.y * (static_cast<float>(deviceViewport_.height) /
                              static_cast<float>(viewportRect_.Height()));
  // Includes the world matrix, so the plane must be given in that matrix's space and the hit comes
  // back in it.
  const Matrix4 inverse = Inverted(worldViewProjection_);
  // Over a depth range of 0 to 1, the two depths place the ends on the near and far planes. A
  // plane met only outside that stretch gives no hit.
  const Point3 nearEnd = Unproject(Point3(x, y, 0.0f), deviceViewport_, inverse);
  const Point3 farEnd = Unproject(Point3(x, y, 1.0f), deviceViewport_, inverse);
  Point3 hit;
  if (IntersectSegmentPlane(nearEnd, farEnd, plane, &hit)) {
    out = hit;
    return true;
  }
  out = Point3(0.0f, 0.0f, 0.0f);
  return false;
}

bool RenderContext::IsBoxVisible(const BoundingBox& box, bool localSpace) {
  const Matrix4& matrix = localSpace ? worldViewProjection_ : GetViewProjection();
  if (clipPlanes_.empty()) return IsBoxInFrustum(box, matrix);
  Point3 corners[8];
  if (!IsBoxInFrustum(box, matrix, corners)) return false;
  // The clip planes are compared in world space, so the corners of a local box are moved there
  // first.
  if (localSpace) world_.TransformPoints(corners, 8);
  // Planes past the 32nd take no part in the test.
  const size_t planes = std::min<size_t>(clipPlanes_.size(), 32);
  uint32_t common = 0xFFFFFFFFu;
  for (const Point3& corner : corners) {
    uint32_t outside = 0;
    for (size_t i = 0; i < planes; ++i) {
      if (clipPlanes_[i].SignedDistance(corner) < 0.0f) outside |= 1u << i;
    }
    // A bit survives only if every corner so far lies outside that plane. If one corner is outside
    // plane 0 only and the next outside plane 1 only, the masks 01 and 10 leave 0 and the box
    // counts as visible, although it might still lie outside the planes' common region.
    common &= outside;
    if (common == 0) return true;
  }
  // Reached only when some plane has all eight corners outside it, so the answer here is false.
  return common == 0;
}

float RenderContext::LineWidth(const LineStyle& style) const {
  if (style.type == 0) return 0.0f;
  // In the plan and top views a width of 0.25 at a pixel size of 0.5 is raised to 0.5, so the line
  // does not vanish. In perspective the size of a pixel varies with distance, so the style's width
  // is kept.
  if (ViewMode() != kViewModePerspective) return std::max(style.width, pixelSize_);
  return style.width;
}

// ---- Deferred draws.

void RenderContext::AddDeferred(DeferredRender* entry) {
  if (!entry) return;
  // During a flush the depth key no longer matters: the entry draws at this moment, under the grey
  // flag the device has now. In both branches the context owns the entry, and the caller must not
  // delete it.
  if (flushCounter_ != 0) {
    entry->Draw(*this);
    delete entry;
    return;
  }
  deferred_.push_back(entry);
}

void RenderContext::FlushDeferred() {
  if (flushCounter_ != 0) return;
  Device* device = GetDevice();
  const bool grey = device && device->GetGreyFlag();
  // Set before the first Draw, so that an entry calling AddDeferred or FlushDeferred takes their
  // early paths instead of disturbing the queue being walked.
  flushCounter_ = 1;
  std::vector<std::pair<float, DeferredRender*>> order;
  while (!deferred_.empty()) {
    const size_t n = deferred_.size();
    // Farthest first; equal keys keep the order in which they were queued.
    // The keys are sorted beside their entries, not read through them.
    order.clear();
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) order.emplace_back(SortKey(deferred_[i]), deferred_[i]);
    // Keys 5, 9, 5 are drawn as 9, first 5, second 5.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Ownership moves to the sorted list before anything is deleted. The queue then holds no
    // pointer to a deleted entry, which the destructor would delete again.
    std::fill(deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(n), nullptr);
    for (const auto& [key, entry] : order) {
      if (device) device->SetGreyFlag(entry->greyFlag);
      entry->Draw(*this);
      delete entry;
    }
    deferred_.erase(deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  --flushCounter_;
  // Each entry set its own flag, so the caller's value is put back.
  if (device) device->SetGreyFlag(grey);
}

// ---- Mesh drawing.

void RenderContext::BindUntextured(Device& device) const {
  // Where a material is applied, this has to run after the state's Apply, so that the white
  // texture replaces the material's own.
  if (diagnosticFlags & kUntextured) {
    device.SetTexture0(
        GetRenderServices()->GetTexture(QLatin1String(kPlainWhiteTexture), false, true, false));
  }
}

void RenderContext::DrawMeshBuffers(ShaderState& state, const RenderMaterial& material,
                                    const VertexBuffer* vertices, const IndexBuffer* indices,
                                    int vertexCount, int triangleCount, const StreamBuffer* colours,
                                    const StreamBuffer* tangents, const TexCoordBuffer* texCoords2,
                                    bool beginPass, int renderKind) {
  Device* device = GetDevice();
  if (!device) return;
  // Comes first because the choices below read the bump texture and the render kind from the
  // resolved state.
  material.ResolveState(state);
  device->SetStream32(vertices);
  device->SetIndices(indices);
  if (texCoords2) device->SetTexCoordStream(texCoords2);
  // The second texture coordinates move the colour or tangent stream from 1 to 2.
  const int extraStream = texCoords2 ? 2 : 1;
  // Colours take precedence: a mesh with a colour stream is not bump mapped, even if it has
  // tangents.
  if (colours) {
    device->SetColorStream(colours, extraStream);
  } else if (tangents && device->Settings().bumpMapping &&
             ViewMode() == kViewModePerspective && !device->IsOffscreen() &&
             !IsNullBumpMap(state.Texture(kBumpSlot))) {
    // Bump mapping through the tangent stream, for the kinds that have a
    // bump-mapped form.
    int bumpKind = -1;
    // Pairs of kinds share one bump-mapped form; a kind not listed stays as it is and its tangents
    // are not bound.
    switch (state.RenderKind()) {
      case 0:
      case 3:
        bumpKind = 5;
        break;
      case 2:
      case 4:
        bumpKind = 6;
        break;
      case 27:
      case 29:
        bumpKind = 30;
        break;
      case 31:
      case 33:
        bumpKind = 34;
        break;
      default:
        break;
    }
    if (bumpKind >= 0) {
      state.SetRenderKind(bumpKind);
      device->SetColorStream2(tangents, extraStream);
      // Mirroring reverses the handedness of the surface's tangent frame. The second texture
      // matrix therefore gets its y negated after the texture transform, while the first stays
      // unchanged.
      if (worldView_.IsMirrored()) {
        Matrix4 flipped = state.TextureMatrix() * Matrix4::Scaling(1.0f, -1.0f, 1.0f);
        state.SetTextureMatrices(state.TextureMatrix(), flipped);
      }
    }
  }
  // Placed after the bump choice so that an explicit kind overrides it, and before Apply so that
  // it takes effect.
  if (renderKind != -1) state.SetRenderKind(renderKind);
  state.Apply();
  if (beginPass && !device->InPass()) device->BeginPass(0);
  BindUntextured(*device);
  device->DrawIndexedList(0, 0, vertexCount, triangleCount);
}

void RenderContext::DrawIndexedStrip(const VertexBuffer* vertices, const IndexBuffer* indices,
                                     int vertexCount, int triangleCount,
                                     const StreamBuffer* colours) {
  Device* device = GetDevice();
  if (!device) return;
  // Applies no material or state of its own, so the strip is drawn with whatever the caller has
  // set up.
  device->SetStream32(vertices);
  if (colours) device->SetColorStream(colours, 1);
  device->SetIndices(indices);
  device->DrawIndexedStrip(0, vertexCount, triangleCount);
}

void RenderContext::DrawMaterialStrip(const RenderMaterial& material, const VertexBuffer* vertices,
                                      const IndexBuffer* indices, int vertexCount,
                                      int triangleCount, const StreamBuffer* colours) {
  Device* device = GetDevice();
  if (!device) return;
  device->SetStream32(vertices);
  if (colours) device->SetColorStream(colours, 1);
  device->SetIndices(indices);
  // The state is local to the call, so nothing resolved here carries over to the next draw.
  ShaderState state;
  material.ResolveState(state);
  state.Apply();
  device->DrawIndexedStrip(0, vertexCount, triangleCount);
}

void RenderContext::DrawMaterialStrip24(const RenderMaterial& material,
                                        const DeviceBuffer* vertices, const IndexBuffer* indices,
                                        int vertexCount, int triangleCount) {
  Device* device = GetDevice();
  if (!device) return;
  device->SetStream24(vertices);
  device->SetIndices(indices);
  ShaderState state;
  material.ResolveState(state);
  state.Apply();
  device->DrawIndexedStrip(0, vertexCount, triangleCount);
}

void RenderContext::DrawMaterialList24(const RenderMaterial& material,
                                       const DeviceBuffer* vertices, const IndexBuffer* indices,
                                       int vertexCount, int triangleCount) {
  Device* device = GetDevice();
  if (!device) return;
  device->SetStream24(vertices);
  device->SetIndices(indices);
  ShaderState state;
  material.ResolveState(state);
  state.Apply();
  BindUntextured(*device);
  device->DrawIndexedList(0, 0, vertexCount, triangleCount);
}

void RenderContext::DrawList24(const DeviceBuffer* vertices, const IndexBuffer* indices,
                               int vertexCount, int triangleCount) {
  Device* device = GetDevice();
  if (!device) return;
  device->SetStream24(vertices);
  device->SetIndices(indices);
  BindUntextured(*device);
  device->DrawIndexedList(0, 0, vertexCount, triangleCount);
}

void RenderContext::ShowMeshNormals(const VertexBuffer* vertices, int count) {
  if (!vertices) return;
  // Limits the count to the vertices the buffer holds, so the loop cannot read past its end.
  const int n = std::min<int>(count, static_cast<int>(vertices->Count()));
  Matrix4 rotation = world_;
  // Normals are directions and must not be moved: under a world matrix that shifts x by 10, the
  // normal (0, 1, 0) stays as it is instead of becoming (10, 1, 0). Scale remains, so a scaling
  // matrix changes the length of the line.
  rotation.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    const Vertex& v = vertices->Data()[i];
    const Point3 from = Point3::Transform(Point3(v.x, v.y, v.z), world_);
    const Point3 normal = Point3::Transform(Point3(v.nx, v.ny, v.nz), rotation);
    // The lines are only collected here, and repeated calls add to the list.
    markerLines.push_back({from, from + normal, kNormalColour});
  }
}

void RenderContext::DrawBoxEdges(const BoundingBox& box, uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  Point3 c[8];
  box.GetCorners(c);
  // Lower face 0-3, upper face 4-7 in the same order.
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  LineVertex lines[24];
  for (int e = 0; e < 12; ++e) {
    for (int k = 0; k < 2; ++k) {
      const Point3& p = c[kEdges[e][k]];
      // Each edge fills two neighbouring vertices: edge 8, end 1 goes to lines[17] and takes
      // corner 4.
      lines[e * 2 + k] = LineVertex{p.x, p.y, p.z, colour};
    }
  }
  DrawLineList(lines, 24, kRenderKindLines);
}
