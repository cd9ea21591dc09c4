/*
 * Grows a tree model from a set of design values: a tapered trunk along a randomly curved centre
 * line, then branches copied from a source model, each carrying leaves copied from a second one.
 * GenerateTree does the work in that order, because branches are set on the trunk's centre line
 * and leaves on the branches' attachment points. Its randomness comes from the global generator,
 * reseeded per stage, so the order of the draws is part of the result. The body maker at the end
 * gives the tree designer access to this and supplies the source models as private copies.
 */
#include "render/treegen.h"

#include <algorithm>
#include <cmath>

#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/random.h"
#include "objects/plants/treeeditor.h"
#include "platform/cformat.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kPi = 3.14159265358979f;
// Vectors no longer than this are treated as having no direction and are not normalised.
constexpr float kTiny = 0.00001f;
// Samples per span of the trunk's centre line.
constexpr int kSplineSamples = 32;
// The part flag of the foliage part.
constexpr uint32_t kFoliagePartFlag = 0x40;

// Limits that keep a damaged design from asking for unbounded geometry;
// the panel's own ranges lie well inside them.
constexpr int kMaxSegments = 240;
// With kMaxSegments this bounds the trunk at 241 rings of 65 vertices, 15665 in all, which fits
// the 16-bit indices of BuildTrunkMesh. Raising either limit needs that product checked again.
constexpr int kMaxSides = 64;
constexpr int kMaxBranches = 1000;
constexpr int kMaxFoliageCount = 999;

// Turns NaN and both infinities into 0, so that one damaged value does not spread through the sums
// that follow.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Gives 0 for an empty list or a single point.
float PolylineLength(const std::vector<Point3>& points) {
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).Length();
  return length;
}

// The two limits of a ranged pair at t, from the bottom values towards the
// top values, in order.
void Limits(float t, float minBottom, float minTop, float maxBottom, float maxTop, float& low,
            float& high) {
  low = minBottom + t * (minTop - minBottom);
  high = maxBottom + t * (maxTop - maxBottom);
  // The two lines can cross or be entered the wrong way round: a minimum of 80 and a maximum of 60
  // at the bottom come out as 60 to 80.
  if (high < low) std::swap(low, high);
}

// The generator's current stream kept while the other one draws.
class Streams {
 public:
  // Takes the seed of the waiting stream; the active stream is whatever state the global generator
  // holds.
  explicit Streams(uint32_t other) : other_(other) {}
  // Continues the other stream where it stopped, keeping this one's state.
  void Switch() {
    // A plain exchange with the global state, so two calls in a row bring the first stream back
    // where it stopped.
    const uint32_t current = GetRandomSeed();
    SetRandomSeed(other_);
    other_ = current;
  }

 private:
  uint32_t other_;
};

// The new part is made for the parent's model, so a whole subtree built through here stays in one
// model.
Part* AddChild(Part* parent, const QString& name) {
  auto* part = new Part(name, parent->GetModel());
  parent->AddChild(part);
  return part;
}

int NearestWhole(float value) {
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int>(value < 0.0f ? std::ceil(value - 0.5f) : std::floor(value + 0.5f));
}

}  // namespace

float TrunkTextureRepeats(float bottomDiameter) {
  // Three repeats per 12 units of diameter, at least 2: a diameter of 24 gives 6, one of 4 gives 1
  // and is raised to 2. The result is whole so that the texture meets itself where the ring
  // closes.
  return static_cast<float>(std::max(2, NearestWhole(Finite(bottomDiameter) / 12.0f * 3.0f)));
}

// Joins horizontal rings of vertices, one per centre, into an open tube without caps. The caller
// must keep the vertex count within 65536, since the indices are 16-bit.
std::unique_ptr<Mesh> BuildTrunkMesh(const std::vector<Point3>& centres, int sides,
                                     const std::vector<float>& radii, float bottomDiameter,
                                     const RenderMaterial& material) {
  // Lists of different length are cut to the shorter one; fewer than two rings or three sides
  // enclose nothing and give null.
  const int n = static_cast<int>(std::min(centres.size(), radii.size()));
  const int s = sides;
  if (n < 2 || s < 3) return nullptr;
  // Each ring repeats its first vertex at the end, because the seam needs two texture coordinates
  // at one position. Eight sides and two rings make 18 vertices and 16 triangles.
  const int ring = s + 1;
  auto mesh = std::make_unique<Mesh>();
  mesh->CreateBuffers(n * ring, 2 * s * (n - 1), material);

  const float repeats = TrunkTextureRepeats(bottomDiameter);
  // Along the trunk the texture advances by one per 12 units of length. It is shared out by ring
  // number, not by measured distance, so it suits evenly spaced rings: length 120 over five rings
  // gives v of 0, 2.5, 5, 7.5 and 10.
  const float feet = PolylineLength(centres) / 12.0f;
  std::vector<Vertex>& vertices = mesh->EditVertices()->Edit();
  for (int j = 0; j < n; ++j) {
    const float r = radii[static_cast<size_t>(j)];
    const Point3& c = centres[static_cast<size_t>(j)];
    const float v = static_cast<float>(j) * feet / static_cast<float>(n - 1);
    for (int k = 0; k < ring; ++k) {
      // The remainder gives the closing vertex angle 0 again, so it matches the first one exactly
      // instead of differing by rounding.
      const float theta = static_cast<float>(k % s) * 2.0f * kPi / static_cast<float>(s);
      Vertex& out = vertices[static_cast<size_t>(j * ring + k)];
      out.x = -std::cos(theta) * r + c.x;
      // The ring stays level even where the centre line leans; only its centre moves sideways.
      out.y = c.y;
      out.z = -std::sin(theta) * r + c.z;
      out.nx = out.ny = out.nz = 0.0f;
      // Here k is used without the remainder, so the closing vertex gets the full repeat count
      // where the first has 0.
      out.u = static_cast<float>(k) * repeats / static_cast<float>(s);
      out.v = v;
    }
  }
  std::vector<uint16_t>& indices = mesh->EditIndices()->Edit();
  size_t at = 0;
  for (int j = 0; j < n - 1; ++j) {
    for (int k = 0; k < s; ++k) {
      const int a = j * ring + k;
      // Two triangles per side, sharing the diagonal from a + 1 to a + ring. With eight sides the
      // first pair is 0, 9, 1 and 1, 9, 10.
      const uint16_t tri[6] = {
          static_cast<uint16_t>(a),         static_cast<uint16_t>(a + ring),
          static_cast<uint16_t>(a + 1),     static_cast<uint16_t>(a + 1),
          static_cast<uint16_t>(a + ring),  static_cast<uint16_t>(a + ring + 1)};
      for (uint16_t index : tri) indices[at++] = index;
    }
  }
  mesh->ComputeBounds();
  mesh->RecomputeNormals(true);
  // Close the seam: the first and last vertex of each ring share a normal.
  std::vector<Vertex>& smoothed = mesh->EditVertices()->Edit();
  for (int j = 0; j < n; ++j) {
    Vertex& first = smoothed[static_cast<size_t>(j * ring)];
    Vertex& last = smoothed[static_cast<size_t>(j * ring + s)];
    // The two seam vertices share a position but belong to faces on opposite sides of it. Left
    // with separate normals they would show as a shading edge along the trunk.
    Point3 sum(first.nx + last.nx, first.ny + last.ny, first.nz + last.nz);
    if (sum.Length() > kTiny) {
      sum.Normalize();
      first.nx = last.nx = sum.x;
      first.ny = last.ny = sum.y;
      first.nz = last.nz = sum.z;
    }
  }
  return mesh;
}

// Fills two lists that run in parallel: upright[i] belongs to meshes[i]. A part without a mesh is
// left out of both. The meshes still belong to the foliage model, which must outlive the list.
void CollectFoliageMeshes(Model& foliage, std::vector<Mesh*>& meshes, std::vector<bool>& upright) {
  std::vector<Part::FoundPart> found;
  foliage.FindPartsByPrefix(QStringLiteral("foliage"), found);
  for (const Part::FoundPart& entry : found) {
    std::vector<Mesh*> own;
    entry.part->CollectMeshes(own, true);
    if (own.empty()) continue;
    // Only the first mesh of a part is used, however many it has.
    meshes.push_back(own.front());
    // A name containing "_v" in either case marks leaves that stay vertical whatever the branch's
    // slope.
    upright.push_back(entry.part->Name().contains(QLatin1String("_v"), Qt::CaseInsensitive));
  }
}

// Reads raw vertex positions of branches and markers without their part matrices, so the model
// must have its transforms baked in first, as BakedCopy does. The variants keep pointers to the
// model's own meshes.
void CollectBranchVariants(Model& branches, std::vector<BranchVariant>& out) {
  for (int a = 0;; ++a) {
    Part* part = branches.FindPart(platform::CFormat("branch%d", a));
    // Numbering must run without gaps from 0: with branch0, branch1 and branch3 present, only the
    // first two are found.
    if (part == nullptr || part->Meshes().empty()) break;
    BranchVariant variant;
    variant.mesh = part->Meshes().front();
    for (int k = 0;; ++k) {
      Part* marker = branches.FindPart(platform::CFormat("branch%d_attach%d", a, k));
      if (marker == nullptr) break;
      // A marker that exists but has no mesh is passed over, while a missing number ends the
      // search.
      if (marker->Meshes().empty()) continue;
      const Mesh* mesh = marker->Meshes().front();
      const VertexBuffer* vertices = mesh->Vertices();
      const IndexBuffer* indices = mesh->Indices();
      if (vertices == nullptr || vertices->Count() == 0) continue;
      AttachmentPoint point;
      Point3 sum;
      for (const Vertex& vertex : vertices->Items()) sum = sum + Point3(vertex.x, vertex.y, vertex.z);
      // The attachment point is the average of the marker's vertices, so a small triangle marks
      // its own middle.
      point.position = sum * (1.0f / static_cast<float>(vertices->Count()));
      if (indices != nullptr && indices->Count() >= 3) {
        const auto& items = indices->Items();
        auto at = [&](size_t i) {
          // An index beyond the vertex list is held to the last vertex, so a damaged marker cannot
          // read outside it.
          const size_t index = std::min<size_t>(items[i], vertices->Count() - 1);
          const Vertex& vertex = vertices->Items()[index];
          return Point3(vertex.x, vertex.y, vertex.z);
        };
        // The marker's first triangle alone sets the direction; its winding decides which side the
        // leaf faces.
        TriangleNormal(point.normal, at(0), at(1), at(2));
      } else {
        // A marker without a full triangle has no direction of its own and points straight up.
        point.normal = Point3(0.0f, 1.0f, 0.0f);
      }
      variant.attachments.push_back(point);
    }
    out.push_back(std::move(variant));
  }
}

// Moves the vertices themselves, and the attachment points with them when a list is given, so that
// both stay in the same space. Normals are brought back to unit length because the matrix may
// scale.
void TransformMeshAndAttachments(Mesh& mesh, const Matrix4& matrix,
                                 std::vector<AttachmentPoint>* attachments) {
  if (VertexBuffer* buffer = mesh.EditVertices()) {
    for (Vertex& vertex : buffer->Edit()) {
      const Point3 position = TransformCoord(Point3(vertex.x, vertex.y, vertex.z), matrix);
      Point3 normal = TransformNormal(Point3(vertex.nx, vertex.ny, vertex.nz), matrix);
      if (normal.Length() > kTiny) normal.Normalize();
      vertex.x = position.x;
      vertex.y = position.y;
      vertex.z = position.z;
      vertex.nx = normal.x;
      vertex.ny = normal.y;
      vertex.nz = normal.z;
    }
    mesh.ComputeBounds();
  }
  if (attachments == nullptr) return;
  for (AttachmentPoint& point : *attachments) {
    point.position = TransformCoord(point.position, matrix);
    point.normal = TransformNormal(point.normal, matrix);
    if (point.normal.Length() > kTiny) point.normal.Normalize();
  }
}

std::unique_ptr<Model> BakedCopy(Model& source, const QString& name) {
  auto copy = std::make_unique<Model>(name);
  copy->CloneFrom(source);
  // Unsharing comes before the baking, which rewrites geometry; in the other order the source
  // model's meshes could be changed too.
  copy->Unshare();
  copy->BakeTransforms(false);
  return copy;
}

void GenerateTree(Model& target, const TreeParams& params, Model* branches, Model* foliage,
                  TreeRings* rings) {
  // The generator's state is global and other code draws from it as well. It is put back in the
  // last line, so an early return added in between would have to restore it too.
  const uint32_t saved = GetRandomSeed();
  SetRandomSeed(static_cast<uint32_t>(params.trunkSeed));

  // The part tree.
  auto* top = new Part(QString(), &target);
  // Sets a new root part, so a matrix held by the old one has to be kept by the caller, as
  // RenderTreeBody::Generate does.
  target.SetRootPart(top);
  Part* root = AddChild(top, QStringLiteral("Root"));
  Part* trunkPart = AddChild(root, QStringLiteral("Trunk"));
  Part* foliagePart = AddChild(root, QStringLiteral("Foliage"));
  foliagePart->SetFlag(kFoliagePartFlag, true);

  // The trunk's control points: the base on the axis, the sideways
  // offsets growing towards the top.
  const float height = Finite(params.trunkHeight);
  // The curve factor is a percentage of a fifth of the height: factor 50 at height 240 gives 24,
  // the furthest the top may move along either axis.
  const float curve = Finite(params.trunkCurveFactor) / 100.0f * height * 0.2f;
  std::vector<Point3> control;
  for (int k = 0; k < 5; ++k) {
    Point3 point;
    point.y = static_cast<float>(k) * height / 4.0f;
    // The weight rises from 0 at the base to 1 at the fifth point, so with a curve of 24 the
    // second point moves by at most 6. The base still uses up its two draws; skipping them would
    // change every tree grown from a given seed.
    point.x = Random(-curve, curve) * 0.25f * static_cast<float>(k);
    point.z = Random(-curve, curve) * 0.25f * static_cast<float>(k);
    control.push_back(point);
  }
  std::vector<Point3> spline;
  SplineThroughPoints(control, nullptr, spline, false, nullptr, nullptr, kSplineSamples);
  // Measured along the straight lines between the control points, not along the spline. Rings and
  // branches both use this length, so they must be changed together.
  const float length = PolylineLength(control);

  // The rings, walking up the centre line.
  const int segments = std::clamp(params.trunkNumSegs, 1, kMaxSegments);
  const float botDiam = Finite(params.trunkBotDiam);
  const float topDiam = Finite(params.trunkTopDiam);
  std::vector<Point3> centres;
  std::vector<float> radii;
  {
    // Position on the spline is carried from ring to ring, which works because the distances asked
    // for never decrease.
    int segment = 0;
    float walked = 0.0f;
    for (int i = 0; i <= segments; ++i) {
      Point3 centre;
      AdvanceAlongPolyline(spline, static_cast<float>(i) * length / static_cast<float>(segments),
                           centre, segment, walked, false);
      centres.push_back(centre);
      // Half the diameter, changing evenly from bottom to top: diameters 12 and 4 over four
      // segments give radii 6, 5, 4, 3 and 2.
      radii.push_back(botDiam / 2.0f +
                      static_cast<float>(i) * (topDiam - botDiam) / (2.0f * segments));
    }
  }
  const RenderMaterial bark(Color4(1, 1, 1, 1), params.trunkTexture, 0, 0, true);
  const int sides = std::clamp(params.trunkNumSides, 3, kMaxSides);
  if (std::unique_ptr<Mesh> trunk = BuildTrunkMesh(centres, sides, radii, botDiam, bark)) {
    // The part takes over the mesh.
    trunkPart->AddMesh(trunk.release());
  }

  std::vector<Mesh*> leafMeshes;
  std::vector<bool> upright;
  if (foliage) CollectFoliageMeshes(*foliage, leafMeshes, upright);
  std::vector<BranchVariant> variants;
  if (branches) CollectBranchVariants(*branches, variants);

  // Leaves hang on branches only, so without a usable branch model the tree is a bare trunk,
  // whatever the foliage model holds.
  if (!variants.empty()) {
    SetRandomSeed(static_cast<uint32_t>(params.branchSeed));
    // The branch stream is active and the foliage stream waits. A new foliage seed therefore
    // changes the leaves but leaves the branches where they are.
    Streams streams(static_cast<uint32_t>(params.foliageSeed));
    float end = std::min(Finite(params.branchEndHeight), height);
    float start = std::min(Finite(params.branchStartHeight), height);
    // An empty or reversed range becomes one unit high, so that t below does not divide by zero:
    // start 100 and end 80 become 80 and 81.
    if (end <= start) {
      start = end;
      end = start + 1.0f;
    }
    float h = start;
    float heading = 0.0f;
    const int count = std::clamp(params.numBranches, 0, kMaxBranches);
    const int variantCount = static_cast<int>(variants.size());
    const int leafKinds = static_cast<int>(leafMeshes.size());
    std::vector<uint8_t> used;
    for (int n = 0; n < count; ++n) {
      const BranchVariant& variant = variants[static_cast<size_t>(RandomInt(0, variantCount - 1))];
      // The spacing is added before the first branch, and heights stop at the end: from 40 to 100
      // with spacing 25 the branches sit at 65, 90, 100, 100 and so on, still turning by the
      // spacing angle.
      h = std::min(h + Finite(params.branchSpacingDist), end);
      heading += Finite(params.branchSpacingAngle) * kDegToRad;
      // Share of the way up the branch range, 0 at its start and 1 at its end; it blends each
      // bottom and top setting below.
      const float t = (h - start) / (end - start);

      float low = 0.0f;
      float high = 0.0f;
      Limits(t, params.branchMinScaleBottom, params.branchMinScaleTop,
             params.branchMaxScaleBottom, params.branchMaxScaleTop, low, high);
      low *= 0.01f;
      high *= 0.01f;
      // Each draw has its own statement because C++ does not fix the order in which function
      // arguments are evaluated, and the order decides which axis gets which number.
      const float sx = Random(low, high);
      const float sy = Random(low, high);
      const float sz = Random(low, high);
      Limits(t, params.branchMinTiltBottom, params.branchMinTiltTop, params.branchMaxTiltBottom,
             params.branchMaxTiltTop, low, high);
      const float tilt = Random(low, high) * kDegToRad;
      Limits(t, params.branchMinRollBottom, params.branchMinRollTop, params.branchMaxRollBottom,
             params.branchMaxRollTop, low, high);
      const float roll = Random(low, high) * kDegToRad;

      Point3 base;
      {
        int segment = 0;
        float walked = 0.0f;
        // Converts a height into a distance along the curved trunk: with height 200 and length
        // 210, a branch at 100 sits 105 along the line. A trunk without height puts it at the
        // base.
        const float along = height > 0.0f ? length / height * h : 0.0f;
        AdvanceAlongPolyline(spline, along, base, segment, walked, false);
      }

      // The branch: the variant scaled, with its attachment points.
      std::unique_ptr<Mesh> scaled = variant.mesh->Clone();
      // Copied, since the same variant may be picked again and must be unscaled then.
      std::vector<AttachmentPoint> attachments = variant.attachments;
      // The scale goes into the vertices, while rotation and position go into the part's matrix.
      // Leaves added to the same part are thus turned with the branch but not stretched by it.
      TransformMeshAndAttachments(*scaled, Matrix4::Scaling(sx, sy, sz), &attachments);

      // The leftmost matrix acts first: roll about the branch's own X axis, then tilt, then the
      // turn around the trunk, and last the move to the centre line.
      Matrix4 placement = Matrix4::RotationX(roll);
      placement = placement * Matrix4::RotationZ(tilt);
      placement = placement * Matrix4::RotationY(heading);
      placement.AddTranslation(base);

      Part* branchPart = AddChild(foliagePart, platform::CFormat("Branch%d_Wind1", n));
      {
        MeshBuilder builder(false);
        builder.AddMesh(*scaled, nullptr, 0.0f);
        std::vector<Mesh*> made;
        builder.MakeMeshes(made, variant.mesh->Material(), true);
        branchPart->AddMeshes(made);
      }
      branchPart->SetMatrix(placement);

      if (leafKinds == 0) continue;
      // Fractions are cut off: 2 at the bottom and 5 at the top give 3 halfway up.
      int minCount = static_cast<int>(params.foliageMinBottom +
                                      t * (params.foliageMinTop - params.foliageMinBottom));
      int maxCount = static_cast<int>(params.foliageMaxBottom +
                                      t * (params.foliageMaxTop - params.foliageMaxBottom));
      if (maxCount < minCount) std::swap(minCount, maxCount);
      // Negative counts are allowed and make bare branches likelier: with a range of -2 to 2, a
      // draw of 0 or less leaves the branch without leaves.
      minCount = std::clamp(minCount, -kMaxFoliageCount, kMaxFoliageCount);
      maxCount = std::clamp(maxCount, -kMaxFoliageCount, kMaxFoliageCount);
      int items = RandomInt(minCount, maxCount);
      const int points = static_cast<int>(attachments.size());
      // Each attachment point holds one item at most. This limit also guarantees that the search
      // for a free point below can end.
      items = std::min(items, points);
      if (items <= 0) continue;

      // The item count above still comes from the branch stream. The two switches must stay
      // paired: a way out of the loop body between them would leave the streams exchanged for the
      // next branch.
      streams.Switch();  // to the foliage stream
      used.assign(static_cast<size_t>(points), 0);
      // One builder per leaf kind gathers all items of that kind, so the branch gets merged meshes
      // instead of one for each leaf.
      std::vector<std::unique_ptr<MeshBuilder>> builders(static_cast<size_t>(leafKinds));
      for (int item = 0; item < items; ++item) {
        int which = RandomInt(0, points - 1);
        while (used[static_cast<size_t>(which)]) which = RandomInt(0, points - 1);
        used[static_cast<size_t>(which)] = 1;
        const int kind = RandomInt(0, leafKinds - 1);
        Limits(t, params.foliageMinTiltBottom, params.foliageMinTiltTop,
               params.foliageMaxTiltBottom, params.foliageMaxTiltTop, low, high);
        // Tilt and roll are drawn for upright leaves too, which ignore them, so both sorts take
        // the same draws.
        const float leafTilt = Random(low, high) * kDegToRad;
        Limits(t, params.foliageMinRollBottom, params.foliageMinRollTop,
               params.foliageMaxRollBottom, params.foliageMaxRollTop, low, high);
        const float leafRoll = Random(low, high) * kDegToRad;
        Limits(t, params.foliageMinScaleBottom, params.foliageMinScaleTop,
               params.foliageMaxScaleBottom, params.foliageMaxScaleTop, low, high);
        const float scale = Random(low * 0.01f, high * 0.01f);

        const AttachmentPoint& at = attachments[static_cast<size_t>(which)];
        Matrix4 itemMatrix;
        // An upright leaf is placed by its position in the tree and then multiplied by the inverse
        // of the branch's matrix. When the part's matrix is applied later the two cancel, leaving
        // the leaf vertical at the attachment point.
        if (upright[static_cast<size_t>(kind)]) {
          Matrix4 inverse = placement;
          inverse.Invert();
          itemMatrix = Matrix4::Scaling(scale, scale, scale);
          itemMatrix.AddTranslation(TransformCoord(at.position, placement));
          itemMatrix = itemMatrix * inverse;
        } else {
          Point3 normal = at.normal;
          if (normal.Length() > kTiny) normal.Normalize();
          Matrix4 facing;
          MakeFacingMatrix(facing, at.position, at.position + normal, Point3(0.0f, 1.0f, 0.0f));
          // Quarter turns first bring the leaf mesh into the facing matrix's axes; scale, roll and
          // tilt follow while it is still at the origin. The facing matrix comes last and carries
          // it to the attachment point, along the normal.
          itemMatrix = Matrix4::RotationZ(kPi / 2.0f);
          itemMatrix = itemMatrix * Matrix4::RotationX(kPi / 2.0f);
          itemMatrix = itemMatrix * Matrix4::Scaling(scale, scale, scale);
          itemMatrix = itemMatrix * Matrix4::RotationZ(leafRoll);
          itemMatrix = itemMatrix * Matrix4::RotationX(leafTilt);
          itemMatrix = itemMatrix * facing;
        }
        std::unique_ptr<Mesh> copy = leafMeshes[static_cast<size_t>(kind)]->Clone();
        TransformMeshAndAttachments(*copy, itemMatrix, nullptr);
        auto& builder = builders[static_cast<size_t>(kind)];
        if (!builder) builder = std::make_unique<MeshBuilder>(false);
        builder->AddMesh(*copy, nullptr, 0.0f);
      }
      for (int kind = 0; kind < leafKinds; ++kind) {
        auto& builder = builders[static_cast<size_t>(kind)];
        // Kinds that were not picked for this branch have no builder.
        if (!builder || builder->VertexCount() == 0) continue;
        std::vector<Mesh*> made;
        builder->MakeMeshes(made, leafMeshes[static_cast<size_t>(kind)]->Material(), true);
        branchPart->AddMeshes(made);
      }
      streams.Switch();  // back to the branch stream
    }
  }

  if (rings) {
    // Moved out, not copied; nothing after this point may read the two lists.
    rings->centres = std::move(centres);
    rings->radii = std::move(radii);
  }
  target.MarkChanged();
  SetRandomSeed(saved);
}

// ---- The tree designer's body maker.

namespace {

// Lets the tree designer work with models through an interface, without depending on the render
// code. Apart from the named models it holds no state: each call acts on the model passed in.
class RenderTreeBody final : public TreeBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return named_.Take(name); }
  void ReleaseModel(Model* model) override { named_.Release(model); }

  void Generate(Model& model, const TreeParams& params, std::vector<Point3>& ringCentres,
                std::vector<float>& ringRadii) override {
    // Each growth reads fresh baked copies of the two source models, so
    // the shared instances stay as the files have them.
    std::unique_ptr<Model> branches = Baked(params.branchModel);
    std::unique_ptr<Model> foliage = Baked(params.foliageModel);
    // Read before GenerateTree replaces the root part and set again afterwards, so a regrown tree
    // stays where it was placed.
    const Matrix4 root = model.RootPart() ? model.RootPart()->GetMatrix() : Matrix4();
    TreeRings rings;
    GenerateTree(model, params, branches.get(), foliage.get(), &rings);
    model.SetRootMatrix(root);
    ringCentres = std::move(rings.centres);
    ringRadii = std::move(rings.radii);
  }

  void Place(Model& model, const Matrix4& root) override { model.SetRootMatrix(root); }

  bool GetBounds(Model& model, BoundingBox& out) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    // A model without meshes has no extent, so this reports failure before asking for bounds.
    if (meshes.empty()) return false;
    out = model.GetBounds(false);
    return out.IsValid();
  }
  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }
  void Pick(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }
  void CollectResources(Model& model, std::vector<Resource*>& list) override {
    // The list may already hold this model, and it is entered only once.
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }
  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }
  int TriangleCount(Model& model) override { return model.TriangleCount(); }
  int VertexCount(Model& model) override { return model.VertexCount(); }

 private:
  // Gives null for an empty path, a missing model source or a model that cannot be had;
  // GenerateTree accepts null and leaves out what would come from it.
  static std::unique_ptr<Model> Baked(const QString& path) {
    ModelSource* source = GetModelSource();
    if (source == nullptr || path.isEmpty()) return nullptr;
    Model* shared = source->GetModel(path, QStringLiteral("TreeSource"), false);
    if (shared == nullptr) return nullptr;
    return BakedCopy(*shared, QStringLiteral("TreeSourceCopy"));
  }

  NamedModels named_;
};

// Built on first use, so it does not depend on the order in which static objects of different
// source files are set up.
RenderTreeBody& TheTreeBodyMaker() {
  static RenderTreeBody maker;
  return maker;
}

}  // namespace

// The way in from outside: the class itself is hidden in the unnamed namespace, and callers see
// only the interface.
template <>
TreeBodyMaker& RenderBodyMaker<TreeBodyMaker>() {
  return TheTreeBodyMaker();
}
