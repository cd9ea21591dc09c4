// Drawing a mesh: the direct draw, transparent meshes deferred to the end of
// the pass, the shadow and pick-id passes, skinning, batching and the
// mesh's side of the lighting preparation.

#include <algorithm>

#include "geometry/color.h"
#include "render/mesh.h"
#include "render/rendercontext.h"

namespace {

// With no device the answer is false, so BuildLightmap still goes ahead when none exists.
bool DeviceIsLowEnd() {
  const Device* device = GetDevice();
  return device && device->IsLowEnd();
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a scale
// of 2 along x multiplies a normal's x by 0.5. The translation is cleared first so that
// Point3::Transform only turns and scales a normal and never shifts it. Lengths are not preserved,
// so a caller that needs unit normals must normalise the result.
Matrix4 NormalMatrix(const Matrix4& matrix) {
  Matrix4 normal = matrix;
  normal.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  normal.Invert();
  normal.Transpose();
  return normal;
}

// Draws under a mirroring matrix with clockwise culling, so that front faces
// stay front faces; the previous cull mode comes back at the end of the
// scope.
class MirrorGuard {
 public:
  explicit MirrorGuard(const Matrix4& matrix) {
    device_ = GetDevice();
    // A null device_ doubles as the sign that nothing was changed, so the destructor restores a
    // cull mode only when this guard set one.
    if (!device_ || !matrix.IsMirrored() || device_->GetCullMode() == kCullClockwise) {
      device_ = nullptr;
      return;
    }
    previous_ = device_->GetCullMode();
    device_->SetCullMode(kCullClockwise);
  }
  ~MirrorGuard() {
    if (device_) device_->SetCullMode(previous_);
  }
  // A copy would restore the cull mode a second time, at the end of its own scope.
  MirrorGuard(const MirrorGuard&) = delete;
  MirrorGuard& operator=(const MirrorGuard&) = delete;

 private:
  Device* device_ = nullptr;
  uint32_t previous_ = kCullCounterClockwise;
};

// PrepareLighting leaves out materials of these two render kinds, in the counting phase as well as
// in the working phase.
constexpr int kGlassKind = 13;
constexpr int kGlassNoEnvironmentKind = 14;

}  // namespace

// The skin test comes first, so a skinned mesh is drawn at once even in mode 1. A mode other than
// the two named ones counts as opaque.
bool Mesh::IsTransparent() const {
  if (IsSkinned()) return false;
  if (transparencyMode_ == kAlwaysTransparent) return true;
  if (transparencyMode_ == kTransparentByMaterial) return material_.IsTransparent();
  return false;
}

// A transparent mesh passes through here twice: the first call only queues it, and
// DeferredRenderMesh::Draw calls again later. The IsFlushing test lets that second call draw
// instead of queueing the mesh once more.
void Mesh::Draw(RenderContext& context, const Matrix4& world) {
  if (indexCount_ == 0) return;
  if (IsSkinned()) {
    // Without a bind pose there is nothing to skin from, and the vertices are drawn as they stand.
    if (bindPose_) Skin(context);
  } else if (!context.IsFlushing() && IsTransparent()) {
    QueueDeferred(context, world);
    return;
  }
  context.SetWorldMatrix(world);
  // The guard lives to the end of the function, so the diagnostic drawing below runs under the
  // same cull mode as the mesh.
  MirrorGuard guard(context.WorldMatrix());
  ShaderState state;
  DrawBuffers(context, state, false);
  if (context.diagnosticFlags & RenderContext::kShowNormals) {
    context.ShowMeshNormals(vertexBuffer_.get(), vertexCount_);
  }
  if (context.diagnosticFlags & RenderContext::kShowBounds) {
    context.DrawBoxEdges(bounds_, 0xFFFFFFFFu);
  }
}

void Mesh::DrawBuffers(RenderContext& context, ShaderState& state, bool beginPass) {
  // Light-map data takes over the whole draw; the colour and tangent streams are passed on only in
  // the plain path below.
  if (lightmap_) {
    lightmap_->Draw(context, state, beginPass);
    return;
  }
  context.DrawMeshBuffers(state, material_, vertexBuffer_.get(), indexBuffer_.get(), vertexCount_,
                          indexCount_ / 3, colourStream_.get(), tangentStream_.get(), nullptr,
                          beginPass, -1);
}

// The first vertex stands for the whole mesh, so the key costs two point transforms whatever the
// mesh size.
float Mesh::DepthKey(const RenderContext& context, const Matrix4& world) const {
  if (indexCount_ == 0 || !vertexBuffer_ || vertexBuffer_->Count() == 0) return 1.0f;
  const Vertex& first = vertexBuffer_->Data()[0];
  const Point3 inWorld = Point3::Transform(Point3(first.x, first.y, first.z), world);
  return Point3::Transform(inWorld, context.ViewMatrix()).z;
}

void Mesh::QueueDeferred(RenderContext& context, const Matrix4& world) {
  const Device* device = GetDevice();
  // The grey flag is recorded now because the device may hold another value by the time the queue
  // is drawn.
  const bool grey = device && device->GetGreyFlag();
  // The entry copies the matrix but only points to the mesh, so the mesh must stay alive until the
  // entry has been drawn.
  context.AddDeferred(new DeferredRenderMesh(*this, world, DepthKey(context, world), grey));
}

DeferredRenderMesh::DeferredRenderMesh(Mesh& drawn, const Matrix4& matrix, float key, bool grey)
    : world(matrix), mesh(&drawn), meshGreyFlag(grey) {
  depthKey = key;
  greyFlag = grey;
}

void DeferredRenderMesh::Draw(RenderContext& context) {
  Device* device = GetDevice();
  const bool saved = device && device->GetGreyFlag();
  if (device) device->SetGreyFlag(meshGreyFlag);
  // This reaches the direct path for a transparent mesh only while the context is flushing.
  mesh->Draw(context, world);
  context.SetWorldMatrix(Matrix4());
  if (device) device->SetGreyFlag(saved);
}

// A skinned mesh with a bind pose draws nothing here, while one without is treated as rigid. A
// transparent mesh is left out unless the context is flushing, and it is not queued from here.
void Mesh::DrawShadow(RenderContext& context, const Matrix4& world) {
  if (indexCount_ == 0) return;
  if (IsSkinned()) {
    if (bindPose_) return;
  } else if (IsTransparent() && !context.IsFlushing()) {
    return;
  }
  // The depth kind replaces the material's own kind for this draw; -1 means that the material has
  // none and the mesh is skipped.
  const int kind = Device::DepthKind(material_.RenderKind());
  if (kind == -1) return;
  context.SetWorldMatrix(world);
  MirrorGuard guard(context.WorldMatrix());
  ShaderState state;
  context.DrawMeshBuffers(state, material_, vertexBuffer_.get(), indexBuffer_.get(), vertexCount_,
                          indexCount_ / 3, nullptr, nullptr, nullptr, false, kind);
}

// No new id is requested here: the triangles go into whichever id is current, so the caller must
// call NextId first when the mesh needs its own.
void Mesh::DrawIds(IdBuffer& buffer, const Matrix4& world, int argument) {
  if (indexCount_ == 0 || IsSkinned()) return;
  MirrorGuard guard(world);
  buffer.DrawMesh(vertexBuffer_.get(), indexBuffer_.get(), vertexCount_, indexCount_ / 3, material_,
                  world, argument);
}

// Each call starts from the bind pose and not from the last result, so poses do not add up from
// frame to frame. The result overwrites the vertex buffer, which sharing meshes draw from too;
// Draw therefore skins again right before drawing.
void Mesh::Skin(RenderContext& context) {
  if (indexCount_ == 0 || !bindPose_ || !skinWeights_ || !vertexBuffer_) return;
  const std::vector<Matrix4>& palette = context.BonePalette();
  const Matrix4 identity;
  // The smallest of the four sizes bounds the loop, and vertices past it keep their old values.
  // The inner max stops a negative count from turning into a huge size_t.
  const size_t count = std::min({static_cast<size_t>(std::max(vertexCount_, 0)),
                                 vertexBuffer_->Count(), bindPose_->size(), skinWeights_->size()});
  Vertex* out = vertexBuffer_->EditData();
  for (size_t i = 0; i < count; ++i) {
    const SkinWeight& weight = (*skinWeights_)[i];
    const Vertex& pose = (*bindPose_)[i];
    // Weights of 0.5, 0.3 and 0.1 leave 0.1 for the fourth bone, so the four sum to 1.
    const float w[4] = {weight.w0, weight.w1, weight.w2, 1.0f - weight.w0 - weight.w1 - weight.w2};
    const Point3 p(pose.x, pose.y, pose.z);
    const Point3 n(pose.nx, pose.ny, pose.nz);
    Point3 position;
    Point3 normal;
    for (int j = 0; j < 4; ++j) {
      // A bone index past the palette (a damaged file) takes the identity.
      const uint8_t bone = weight.bone[j];
      const Matrix4& m = bone < palette.size() ? palette[bone] : identity;
      position = position + Point3::Transform(p, m) * w[j];
      // Only the upper 3x3 part is applied, since a bone's translation must not shift a direction.
      // The blended normal is not normalised: an equal mix of two perpendicular directions has a
      // length of about 0.71.
      const Point3 turned(n.x * m(0, 0) + n.y * m(1, 0) + n.z * m(2, 0),
                          n.x * m(0, 1) + n.y * m(1, 1) + n.z * m(2, 1),
                          n.x * m(0, 2) + n.y * m(1, 2) + n.z * m(2, 2));
      normal = normal + turned * w[j];
    }
    out[i].x = position.x;
    out[i].y = position.y;
    out[i].z = position.z;
    out[i].nx = normal.x;
    out[i].ny = normal.y;
    out[i].nz = normal.z;
  }
  // The tangents no longer fit the vertices.
  tangentStream_.reset();
}

bool Mesh::CanBatchWith(const Mesh& other) const {
  if (!material_.Equals(other.material_)) return false;
  // AppendToBatch extends a stream only for meshes that have it, so both meshes must agree on
  // having one.
  if ((colourStream_ != nullptr) != (other.colourStream_ != nullptr)) return false;
  if (lightingMode_ != other.lightingMode_) return false;
  if ((tangentStream_ != nullptr) != (other.tangentStream_ != nullptr)) return false;
  if (IsTransparent() || other.IsTransparent()) return false;
  if (lightmap_) return other.lightmap_ && lightmap_->IsCompatible(*other.lightmap_);
  return true;
}

// The lists grow in step: base is the vertex count before this mesh, and every optional stream is
// resized to base + count, so entry i of each list belongs to vertex i. The caller must keep the
// batch within 65,536 vertices, because the shifted indices are cut to 16 bits.
void Mesh::AppendToBatch(const Matrix4& world, std::vector<Vertex>& vertices,
                         std::vector<uint16_t>& indices, std::vector<uint32_t>& colours,
                         std::vector<TexCoord2>& lightmapCoordinates,
                         std::vector<uint32_t>& tangents) const {
  const size_t base = vertices.size();
  const size_t count =
      vertexBuffer_ ? std::min(vertexBuffer_->Count(), size_t(std::max(vertexCount_, 0))) : 0;
  const Matrix4 normalMatrix = NormalMatrix(world);
  for (size_t i = 0; i < count; ++i) {
    const Vertex& v = vertexBuffer_->Data()[i];
    const Point3 p = Point3::Transform(Point3(v.x, v.y, v.z), world);
    const Point3 n = Point3::Transform(Point3(v.nx, v.ny, v.nz), normalMatrix);
    vertices.push_back(Vertex{p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v});
  }
  const size_t indexCount =
      indexBuffer_ ? std::min(indexBuffer_->Count(), size_t(std::max(indexCount_, 0))) : 0;
  const bool mirrored = world.IsMirrored();
  const uint16_t* index = indexBuffer_ ? indexBuffer_->Data() : nullptr;
  // An incomplete triangle at the end of the index list is dropped.
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    // With 100 vertices already in the batch, the mesh's index 3 becomes 103.
    const auto at = [&](size_t k) { return static_cast<uint16_t>(base + index[k]); };
    if (mirrored) {
      // The batch is drawn without this mesh's matrix, so the mirroring has to go into the
      // winding: triangle 0, 1, 2 is stored as 0, 2, 1.
      indices.insert(indices.end(), {at(t), at(t + 2), at(t + 1)});
    } else {
      indices.insert(indices.end(), {at(t), at(t + 1), at(t + 2)});
    }
  }
  if (colourStream_) {
    colours.resize(base + count, 0);
    std::copy_n(colourStream_->Data(), std::min(count, colourStream_->Count()),
                colours.begin() + static_cast<std::ptrdiff_t>(base));
  }
  if (tangentStream_) {
    tangents.resize(base + count, 0);
    // The tangents are computed anew from the transformed vertices, as the mesh's own stream
    // belongs to its untransformed ones. The mesh's original indices fit because the vertex
    // pointer already starts at base.
    ComputeTangents(tangents.data() + base, vertices.data() + base, index, static_cast<int>(count),
                    static_cast<int>(indexCount));
  }
  if (lightmap_) {
    lightmapCoordinates.resize(base + count);
    const std::vector<TexCoord2>& own = lightmap_->Coordinates();
    std::copy_n(own.begin(), std::min(count, own.size()),
                lightmapCoordinates.begin() + static_cast<std::ptrdiff_t>(base));
  }
}

// Runs once per phase: phase 0 announces the amount of work and phase 1 does it. The same early
// returns guard both, so a mesh left out of the count is also left out of the work. A light-mapped
// mesh of 300 indices announces 100 triangles, a vertex-lit one its vertices.
void Mesh::PrepareLighting(const Matrix4& world, LMapMgr& manager) {
  if (indexCount_ == 0 || lightingMode_ == kNoLighting || IsSkinned() || bindPose_) return;
  const int kind = material_.RenderKind();
  if (kind == kGlassKind || kind == kGlassNoEnvironmentKind) return;
  const int phase = manager.Phase();
  if (phase == 0) {
    if (lightingMode_ == kVertexLighting) manager.AddExpectedCounts(0, vertexCount_);
    if (lightingMode_ == kLightmapLighting) manager.AddExpectedCounts(indexCount_ / 3, 0);
  } else if (phase == 1) {
    if (lightingMode_ == kVertexLighting) ComputeVertexLighting(world, manager);
    if (lightingMode_ == kLightmapLighting) BuildLightmap(world, manager);
  }
}

void Mesh::BuildLightmap(const Matrix4& world, LMapMgr& manager) {
  // These returns come before the reset, so a stopped run leaves an existing light map in place.
  if (manager.StopRequested() || vertexCount_ == 0 || indexCount_ == 0 || DeviceIsLowEnd()) {
    return;
  }
  lightmap_.reset();
  const LightmapDataFactory factory = GetLightmapDataFactory();
  if (!factory) return;
  lightmap_ = factory(*this);
  // A failed build leaves no light map behind, and DrawBuffers then takes the plain path.
  if (lightmap_ && !lightmap_->Build(manager, world)) lightmap_.reset();
}

void Mesh::ComputeVertexLighting(const Matrix4& world, LMapMgr& manager) {
  if (indexCount_ == 0) return;
  if (!colourStream_ && vertexCount_ > 0) {
    colourStream_ = std::make_shared<StreamBuffer>(static_cast<size_t>(vertexCount_));
  }
  if (!colourStream_ || !vertexBuffer_) return;
  const Matrix4 normalMatrix = NormalMatrix(world);
  BoundingBox box = bounds_;
  box.Transform(world);
  manager.AddBounds(box);
  const int mode = manager.CurrentMode();
  // In these two modes points below the middle of the world box are lit as if they lay at its
  // middle height: with a box from y 0 to 10, a vertex at 2 is lit at 5 and one at 8 stays. Only
  // the sample point moves, not the vertex.
  const bool raised = mode == 4 || mode == 5;
  const float middle = (box.min.y + box.max.y) * 0.5f;
  const size_t count = std::min({vertexBuffer_->Count(), colourStream_->Count(),
                                 static_cast<size_t>(std::max(vertexCount_, 0))});
  // Every vertex is lit in one batch.
  std::vector<Point3> points(count);
  std::vector<Point3> normals(count);
  for (size_t i = 0; i < count; ++i) {
    const Vertex& v = vertexBuffer_->Data()[i];
    Point3 point = Point3::Transform(Point3(v.x, v.y, v.z), world);
    Point3 normal = Point3::Transform(Point3(v.nx, v.ny, v.nz), normalMatrix);
    // The normal matrix changes lengths under scaling, so unit length is restored before lighting.
    normal.Normalize();
    if (raised) point.y = std::max(point.y, middle);
    points[i] = point;
    normals[i] = normal;
  }
  std::vector<Point3> light(count);
  manager.LightAtBatch(points.data(), normals.data(), count, light.data());
  uint32_t* colours = colourStream_->EditData();
  for (size_t i = 0; i < count; ++i) {
    // Light is stored at half strength, so a value of 2.0 still fits as a full channel and 1.0
    // becomes 0.5.
    colours[i] = ColorToArgb(Color4(light[i].x * 0.5f, light[i].y * 0.5f, light[i].z * 0.5f, 1.0f));
  }
  // The material changes to the matching vertex-lit kind along with the new colours;
  // DiscardLightmap changes it back through UnlitKind.
  material_.SetShaderKind(Device::VertexLitKind(material_.RenderKind()), false);
}

void Mesh::DiscardLightmap() {
  // Only in vertex lighting mode does the colour stream hold lighting results; in other modes it
  // is kept. The lighting mode must therefore still be the one used for lighting when this is
  // called.
  if (lightingMode_ == kVertexLighting) colourStream_.reset();
  material_.SetShaderKind(Device::UnlitKind(material_.RenderKind()), false);
  lightmap_.reset();
}

bool Mesh::LightmapReady() const {
  if (IsSkinned()) return false;
  // A mesh without light-map data counts as ready, as it has nothing to complete.
  if (!lightmap_) return true;
  return lightmap_->IsReady();
}
