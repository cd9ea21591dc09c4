/*
 * Draws a jumping jet's arc of water as a thin tube inside the jet's model. TakeNozzle measures
 * the "fx_jet" part and empties it, then BuildJet makes the tube and hangs a second mesh on that
 * part. The body owns the tube and the part's mesh shares its buffers, so Displace works on the
 * body's tube while ColourArc recolours the mesh in the model. QueueJet defers the drawing to
 * DeferredRenderJumpingJet. The droplet stream refers to the body's tube, so it is detached before
 * the tube is freed.
 */
#include "render/bodies/jumpingjet_maker.h"

#include <utility>

#include "geometry/color.h"
#include "geometry/queries.h"
#include "geometry/tubemesh.h"
#include "objects/water/jumpingjet.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "render/water.h"

namespace {

constexpr int kJetShaderKind = 54;
constexpr int kWaterRenderClass = 5;
constexpr int kTubeSides = 4;
// Vertices per arc point: the sides and the seam.
constexpr int kRingVertices = kTubeSides + 1;
constexpr float kNozzleOffset = -0.5f;
// The still-frame pass in which QueueJet leaves the jet out.
constexpr int kSoftwareFirstPass = 1;

bool StartsWith(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// Picks one byte of a packed colour and scales it to 0..1: shift 24 on 0x80FF4000 gives 128 / 255,
// about 0.5.
float Channel(uint32_t colour, int shift) {
  return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

// The centroid of the mesh's vertices under the matrix and the normal of
// its first triangle (turned round under a mirroring matrix).
bool NozzleOf(const Mesh& mesh, const Matrix4& world, Point3& point, Point3& direction) {
  if (!mesh.Vertices() || !mesh.Indices()) return false;
  const std::vector<Vertex>& vertices = mesh.Vertices()->Items();
  const std::vector<uint16_t>& indices = mesh.Indices()->Items();
  if (vertices.empty() || indices.size() < 3) return false;
  Point3 sum(0, 0, 0);
  for (const Vertex& v : vertices) sum = sum + TransformCoord(PositionOf(v), world);
  point = sum * (1.0f / static_cast<float>(vertices.size()));
  // By now the point has been written, so a false result can leave it changed; callers may use the
  // outputs only after true.
  for (int i = 0; i < 3; ++i)
    if (indices[static_cast<size_t>(i)] >= vertices.size()) return false;
  Point3 a = TransformCoord(PositionOf(vertices[indices[0]]), world);
  const Point3 b = TransformCoord(PositionOf(vertices[indices[1]]), world);
  Point3 c = TransformCoord(PositionOf(vertices[indices[2]]), world);
  // Mirroring reverses the corner order, so the first and last are exchanged to keep the normal on
  // the same side.
  if (world.IsMirrored()) std::swap(a, c);
  TriangleNormal(direction, a, b, c);
  direction.Normalize();
  return true;
}

JumpingJetBodyBuilder& TheJumpingJetBodyMaker() {
  static JumpingJetBodyBuilder builder;
  return builder;
}

}  // namespace

JumpingJetBody::JumpingJetBody() = default;

// The stream lets go of the tube while the jet member still owns it.
JumpingJetBody::~JumpingJetBody() { stream.SetNozzleMesh(nullptr, kNozzleOffset); }

// The model is held by reference, so it has to outlive the queued draw.
DeferredRenderJumpingJet::DeferredRenderJumpingJet(Model& model, float key) : model_(model) {
  depthKey = key;
}

void DeferredRenderJumpingJet::Draw(RenderContext& context) {
  if (Device* device = GetDevice()) device->SetWaterGlow(1.0f);
  model_.Draw(context);
  // The matrix set for this model is replaced by the default one, so later drawing does not
  // inherit it.
  context.SetWorldMatrix(Matrix4());
}

JumpingJetBody* JumpingJetBodyBuilder::CreateBody() {
  auto* body = new JumpingJetBody();
  if (RenderServices* services = GetRenderServices())
    body->bump = services->GetTexture(QString::fromLatin1(JumpingJet::kBumpTexture));
  return body;
}

void JumpingJetBodyBuilder::DeleteBody(JumpingJetBody* body) { delete body; }

// The order counts: the stream drops its pointer first, then the tube is freed. It works just as
// well on a body that has no jet.
void JumpingJetBodyBuilder::ClearJet(JumpingJetBody& body) {
  body.stream.SetNozzleMesh(nullptr, kNozzleOffset);
  body.jet.reset();
}

bool JumpingJetBodyBuilder::HasJet(const JumpingJetBody& body) const {
  return body.jet != nullptr;
}

// Takes the first "fx_jet" part whose mesh gives a point and a direction. The output is written
// only on success, and other effect parts are left as they are.
bool JumpingJetBodyBuilder::TakeNozzle(Model& model, JetNozzle& out) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  for (const Part::FoundPart& entry : found) {
    Part& part = *entry.part;
    std::vector<Mesh*> meshes;
    part.CollectMeshes(meshes, true);
    if (meshes.empty() || !meshes.front()) continue;
    Point3 point, direction;
    if (!NozzleOf(*meshes.front(), part.GetMatrix() * entry.parentWorld, point, direction))
      continue;
    if (!StartsWith(part.Name(), "fx_jet")) continue;
    // Measuring had to come first, since the mesh may belong to a child deleted here. The emptied
    // part stays in the model as the holder for BuildJet's mesh.
    part.DeleteChildren();
    part.SetLightmapped(false, false);
    part.SetCastsShadows(false, false);
    part.SetVisible(true);
    part.DeleteMeshes();
    out.point = point;
    out.direction = direction;
    // Kept so that BuildJet can cancel the parent's placement.
    out.parentWorld = entry.parentWorld;
    return true;
  }
  return false;
}

void JumpingJetBodyBuilder::BuildJet(JumpingJetBody& body, Model& model, const JetNozzle& nozzle,
                                     const std::vector<Point3>& points,
                                     const std::vector<float>& radii, uint32_t colour) {
  // Clearing first means that a failed tube leaves the body without a jet, which HasJet reports.
  ClearJet(body);
  std::vector<TubeMeshPiece> pieces;
  if (!BuildTubeMesh(points, kTubeSides, radii, pieces) || pieces.empty()) return;
  // An arc of at most 2400 points fits one piece.
  const TubeMeshPiece& piece = pieces.front();
  // The colour is packed with alpha in the top byte, then red, green and blue, while Color4 takes
  // alpha last.
  const RenderMaterial material(
      Color4(Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), Channel(colour, 24)),
      WaterPictureName(), kJetShaderKind, kWaterRenderClass, false);
  body.jet = std::make_unique<Mesh>(piece.vertices.data(), piece.indices.data(), 0,
                                    static_cast<int>(piece.vertices.size()),
                                    static_cast<int>(piece.indices.size()), material, nullptr);
  body.jet->SetLightingMode(Mesh::kNoLighting);
  Part* part = nullptr;
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_jet"), found);
  if (!found.empty()) part = found.front().part;
  // Without an "fx_jet" part the body still gets its tube, but the model has nothing to show it
  // with.
  if (part) {
    auto* shown = new Mesh(*body.jet, ShareBuffers::kShare);
    // Gives the mesh the colour stream by which ColourArc recognises it.
    shown->CreateVertexLightBuffer(true);
    shown->SetLightingMode(Mesh::kNoLighting);
    part->AddMesh(shown);
    Matrix4 inverse;
    if (!InvertMatrix(nozzle.parentWorld, &inverse)) inverse = Matrix4();
    // The arc points are already in world space. The part's matrix times its parent's world matrix
    // comes to identity, so the tube is drawn exactly where its points lie.
    part->SetMatrix(inverse);
  }
  body.stream.SetNozzleMesh(body.jet.get(), kNozzleOffset);
}

void JumpingJetBodyBuilder::FinishModel(Model& model) {
  model.SetSecondPass(true);
  model.SetTransparencyMode(0);
  model.SetPickByRect(true);
}

// Recolours the arc in place without rebuilding the tube. It returns false if the part is gone or
// none of its meshes has a colour stream.
bool JumpingJetBodyBuilder::ColourArc(Model& model, uint32_t colour,
                                      const std::vector<uint8_t>* alphas) {
  Part* part = model.FindPart(QStringLiteral("fx_jet"));
  if (!part) return false;
  Mesh* mesh = nullptr;
  for (Mesh* candidate : part->Meshes()) {
    if (candidate && candidate->ColourStream()) {
      mesh = candidate;
      break;
    }
  }
  if (!mesh) return false;
  std::vector<uint32_t>& colours = mesh->EditColourStream()->Edit();
  // The colour's own alpha is dropped; opacity comes from the list of alphas, or is full without
  // one.
  const uint32_t rgb = colour & 0x00FFFFFFu;
  for (size_t i = 0; i < colours.size(); ++i) {
    // Each arc point owns five consecutive vertices, so vertices 0 to 4 take alpha 0 of the list
    // and vertex 12 takes alpha 2.
    const size_t point = i / kRingVertices;
    uint32_t alpha = 255;
    // A list shorter than the arc makes the remaining points fully transparent.
    if (alphas) alpha = point < alphas->size() ? (*alphas)[point] : 0;
    colours[i] = (alpha << 24) | rgb;
  }
  return true;
}

void JumpingJetBodyBuilder::Displace(JumpingJetBody& body, const Params& a, const Params& b,
                                     float x) {
  body.stream.Displace(body.bump.Get(), a, b, x, 0);
}

// Queues the jet for deferred drawing unless its box is out of view, the still-frame pass excludes
// it or a reflection is being rendered.
void JumpingJetBodyBuilder::QueueJet(JumpingJet& jet, Model& model, RenderContext& context) {
  const BoundingBox bounds = jet.GetBounds();
  if (!context.IsBoxVisible(bounds, false)) return;
  const Device* device = GetDevice();
  if (device && device->GetStillFramePass() == kSoftwareFirstPass) return;
  if (context.PassKind() == RenderContext::kPassReflection) return;
  // The distance from the eye to the middle of the box becomes the depth key of the deferred
  // entry.
  const float key = context.EyePosition().Distance(bounds.Center());
  context.AddDeferred(new DeferredRenderJumpingJet(model, key));
}

template <>
JumpingJetBodyMaker& RenderBodyMaker<JumpingJetBodyMaker>() {
  return TheJumpingJetBodyMaker();
}
