#include "render/deckrailing.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/filemgr.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"

namespace {

// The placeholder model of the post-cap or post-trim list (when made).
bool IsListPlaceholder(const Model* model);

constexpr float kTextureScale = 0.08f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kMinCosine = 0.00001f;
// The most balusters or support blocks one run takes: far beyond any real
// railing, it keeps a damaged design (a spacing of nearly nothing, a run of
// endless length) from building millions of them.
constexpr int kMostItemsPerRun = 4096;

// How many whole pitches fit the length, within the bound; 0 for a pitch
// or length that is not a positive finite number.
int WholePitches(float length, float pitch) {
  if (!(pitch > 0.0f) || !(length > 0.0f) || !std::isfinite(length)) return 0;
  const float whole = std::floor(length / pitch);
  return whole >= kMostItemsPerRun ? kMostItemsPerRun : static_cast<int>(whole);
}

Plane PlaneThrough(const Point3& normal, const Point3& at) {
  return Plane(normal.x, normal.y, normal.z, -normal.Dot(at));
}

// Moves the point vertically onto the plane; a plane standing upright
// leaves it where it is.
void DropOntoPlane(Point3& p, const Plane& plane) {
  Point3 hit;
  if (IntersectLinePlane(p, p + Point3(0.0f, 100.0f, 0.0f), plane, hit)) p = hit;
}

// The six faces of a box given by its corners in the order of
// MeshBuilder::AddBox (bottom: -x-z, -x+z, +x+z, +x-z, then the top the same).
// `widthUp`, when given, is the texture up vector of the two faces that
// span the width.
void AddCornerBox(MeshBuilder& builder, const Point3 (&c)[8], const Point3* widthUp) {
  auto quad = [&](int i0, int i1, int i2, int i3, const Point3* up) {
    builder.AddQuad(c[i0], c[i1], c[i2], c[i3], kTextureScale, 0.0f, up);
  };
  quad(4, 7, 3, 0, widthUp);  // the minimum-z side
  quad(6, 5, 1, 2, widthUp);  // the maximum-z side
  quad(5, 4, 0, 1, nullptr);  // the minimum-x side
  quad(7, 6, 2, 3, nullptr);  // the maximum-x side
  quad(5, 6, 7, 4, nullptr);  // top
  quad(2, 1, 0, 3, nullptr);  // bottom
}

// The meshes' own bounds, without any part or root matrix: the frame their
// vertices are in.
BoundingBox MeshBounds(const std::vector<Mesh*>& meshes) {
  BoundingBox box;
  box.Clear();
  const Matrix4 identity;
  for (const Mesh* mesh : meshes)
    if (mesh) mesh->AddTransformedBounds(identity, box, true);
  return box;
}

bool IsValid(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// A new unnamed child of the target part placed by the matrix, holding
// copies of the meshes that share their buffers.
Part* AddSharedCopies(Part& target, const std::vector<Mesh*>& meshes, const Matrix4& matrix) {
  auto* child = new Part(QString(), target.GetModel());
  child->SetMatrix(matrix);
  for (const Mesh* mesh : meshes)
    if (mesh) child->AddMesh(new Mesh(*mesh, ShareBuffers::kShare));
  target.AddChild(child);
  return child;
}

bool Near(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) <= 0.01f && std::fabs(a.y - b.y) <= 0.01f &&
         std::fabs(a.z - b.z) <= 0.01f;
}

}  // namespace

void AddClippedBox(MeshBuilder& builder, const BoundingBox& box, const Matrix4& matrix,
                   const Plane& bottom, const Plane& top) {
  const Point3& a = box.min;
  const Point3& b = box.max;
  Point3 c[8] = {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z},
                 {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}};
  matrix.TransformPoints(c, 8);
  for (int k = 0; k < 4; ++k) DropOntoPlane(c[k], bottom);
  for (int k = 4; k < 8; ++k) DropOntoPlane(c[k], top);
  const Point3 width = TransformNormal(Point3(1.0f, 0.0f, 0.0f), matrix);
  AddCornerBox(builder, c, &width);
}

RailingBuilder::RailingBuilder()
    : top_(&GetTopProfileSet()),
      bottom_(&GetBottomProfileSet()),
      postBuilder_(true),
      balusterBuilder_(true),
      blockBuilder_(true) {}

RailingBuilder::RailingBuilder(ProfileSet* top, ProfileSet* bottom)
    : top_(top), bottom_(bottom), postBuilder_(true), balusterBuilder_(true), blockBuilder_(true) {}

RailingBuilder::~RailingBuilder() = default;

float RailingBuilder::BuildRun(const DeckRailingSection& s, Part& target) {
  posts_.clear();
  balusters_.clear();
  const size_t n = s.points.size();
  // The sweeps need a side vector and a scale for every point.
  if (n < 2 || s.normals.size() != n || s.mitres.size() != n) return 0.0f;
  target_ = &target;
  capMeshes_.clear();
  postModelMeshes_.clear();
  for (MeshBuilder* builder : {&postBuilder_, &balusterBuilder_, &blockBuilder_})
    builder->ClearVertices();

  const Profile* topProfile = top_ ? top_->Get(s.topRailIndex) : nullptr;
  const Profile* bottomProfile = bottom_ ? bottom_->Get(s.bottomRailIndex) : nullptr;
  const float topWidth = topProfile ? topProfile->width : 0.0f;
  const float topHeight = topProfile ? topProfile->height : 0.0f;
  const float bottomHeight = bottomProfile ? bottomProfile->height : 0.0f;
  const float postSize = std::max(s.postSize, 0.1f);

  // A top rail laid flush, or one as wide as the post, covers the post: it
  // then ends under the rail and takes no cap.
  const bool withoutCap = topProfile && (s.flush || topWidth - 0.1f >= postSize);
  // The lists' placeholder entries ("Flush with railing", "None") stand for
  // no cap and no trim.
  if (s.capModel && !withoutCap && !IsListPlaceholder(s.capModel))
    s.capModel->CollectMeshes(capMeshes_);
  if (s.trimModel && !IsListPlaceholder(s.trimModel)) s.trimModel->CollectMeshes(postModelMeshes_);

  const float clearance = postSize + kPostClearance;
  float capOverhang = 0.0f;
  if (!capMeshes_.empty()) {
    const BoundingBox caps = MeshBounds(capMeshes_);
    if (IsValid(caps)) capOverhang = std::max(0.0f, (caps.max.x - caps.min.x - clearance) * 0.5f);
  }

  // Levels above the path.
  const float bottomLevel = bottomHeight + kBottomRailGap;
  const float topUnderside = s.topRailHeight - topHeight;
  const float balusterTop = std::max(topUnderside, bottomLevel + 0.1f);
  const float postHeight = withoutCap ? topUnderside : s.topRailHeight + kPostAboveRail;

  // The posts: `inward` runs from the post into the run.
  auto post = [&](const Point3& at, const Point3& inward, const Point3& side, bool joined) {
    const float heading = joined ? AngleInGroundPlanePlus90(inward) : AngleInGroundPlane(side);
    const float slope = ElevationAngle(inward);
    float offset = postHeight;
    if (!capMeshes_.empty() && slope < 0.0f) offset += std::tan(-slope) * capOverhang;
    const float tilt = capMeshes_.empty() ? slope : 0.0f;
    const Point3 foot(at.x, s.postBottom, at.z);
    const Point3 top(at.x, at.y + offset, at.z);
    if (top.y <= foot.y) return;
    AddPost(s.postMaterial, foot, top, clearance, heading, tilt, inward);
    Point3 along(inward.x, 0.0f, inward.z);
    along.Normalize();
    posts_.push_back(PostInfo{top, along});
  };
  if (s.startPost)
    post(s.points[0], s.points[1] - s.points[0], s.normals[0] * -1.0f, s.continuesAtStart);
  if (s.endPost)
    post(s.points[n - 1], s.points[n - 2] - s.points[n - 1], s.normals[n - 1], s.continuesAtEnd);

  AnalyseBalusterModel(s.balusterModel);

  // The rails: the path raised to the rail's line, run on at the ends by
  // the extensions (measured in plan).
  auto rail = [&](ProfileSet* set, int index, float lift, float startExtension,
                  float endExtension, const RenderMaterial* material) {
    if (!set || !material || !set->Get(index)) return;
    std::vector<Point3> path = s.points;
    for (Point3& p : path) p.y += lift;
    auto extend = [](Point3& end, const Point3& neighbour, float extension) {
      if (extension == 0.0f) return;
      Point3 d = end - neighbour;
      d.Normalize();
      const float c = std::max(std::cos(ElevationAngle(d)), kMinCosine);
      end = end + d * (extension / c);
    };
    extend(path[0], path[1], startExtension);
    extend(path[n - 1], path[n - 2], endExtension);
    std::vector<Mesh*> meshes;
    set->Sweep(meshes, index, path, s.normals, s.mitres, *material, !s.continuesAtStart,
               !s.continuesAtEnd, false);
    target.AddMeshes(meshes);
  };
  rail(top_, s.topRailIndex, topUnderside, s.topExtensionStart, s.topExtensionEnd,
       s.topRailMaterial);
  rail(bottom_, s.bottomRailIndex, bottomLevel, s.bottomExtensionStart, s.bottomExtensionEnd,
       s.bottomRailMaterial);

  const float length = PolylineLengthOf(s.points, false);

  // The infill between the rails.
  if (panelMode_) {
    Point3 first = s.points.front();
    Point3 last = s.points.back();
    Point3 d = last - first;
    d.Normalize();
    const float c = std::max(std::cos(ElevationAngle(d)), kMinCosine);
    const Point3 inset = d * (clearance * 0.5f / c);
    AddPanel(first + inset, last - inset, bottomLevel, balusterTop);
  } else {
    const float pitch = s.balusterWidth + s.balusterSpacing;
    const int count = WholePitches(length, pitch);
    if (count > 0)
      AddBalusters(s.points, length, count, Point3(s.balusterWidth, 0.0f, s.balusterDepth),
                   bottomLevel, balusterTop);
  }

  if (s.supportBlocks) {
    const int whole = WholePitches(length, kSupportBlockSpacing);
    int count = whole;
    if (length > kNoSupportBlockLength && whole <= 1) count = 1;
    if (count > 0) AddSupportBlocks(s.points, length, count, 0.0f, kSupportBlockHeight);
  }

  if (s.postMaterial) target.AddBuiltMesh(postBuilder_, *s.postMaterial, true);
  if (s.balusterMaterial) target.AddBuiltMesh(balusterBuilder_, *s.balusterMaterial, true);
  if (s.bottomRailMaterial) target.AddBuiltMesh(blockBuilder_, *s.bottomRailMaterial, true);
  target_ = nullptr;
  return length;
}

void RailingBuilder::AddPost(const RenderMaterial* material, const Point3& foot, const Point3& top,
                             float clearance, float heading, float tilt, const Point3& inward) {
  const float h = clearance * 0.5f;
  // The corners about the foot, turned by the heading, then moved there.
  const Point3 low(-h, 0.0f, -h);
  const Point3 high(h, top.y - foot.y, h);
  Point3 c[8] = {{low.x, low.y, low.z},   {low.x, low.y, high.z},  {high.x, low.y, high.z},
                 {high.x, low.y, low.z},  {low.x, high.y, low.z},  {low.x, high.y, high.z},
                 {high.x, high.y, high.z}, {high.x, high.y, low.z}};
  const Matrix4 place = Matrix4::RotationY(heading) * Matrix4::Translation(foot.x, foot.y, foot.z);
  place.TransformPoints(c, 8);
  // A post without a cap on a slope: its top is cut along the run, in the
  // plane that holds the run's direction (whichever way the heading turned
  // the post).
  if (tilt != 0.0f) {
    Point3 side = inward.Cross(Point3(0.0f, -1.0f, 0.0f));
    side.Normalize();
    Point3 normal = inward.Cross(side);
    if (normal.Normalize() > 0.00001f) {
      const Plane plane = PlaneThrough(normal, top);
      for (int k = 4; k < 8; ++k) DropOntoPlane(c[k], plane);
    }
  }
  AddCornerBox(postBuilder_, c, nullptr);

  const Matrix4 turn = Matrix4::RotationY(heading);
  if (!capMeshes_.empty()) {
    Part* caps = AddSharedCopies(*target_, capMeshes_, turn * Matrix4::Translation(top.x, top.y, top.z));
    // The wooden parts of a cap are of the posts' wood.
    for (Mesh* mesh : caps->Meshes())
      if (material &&
          mesh->Material().Name().compare(QLatin1String("wood"), Qt::CaseInsensitive) == 0)
        mesh->SetMaterial(*material);
  }
  if (!postModelMeshes_.empty()) {
    Part* trims = AddSharedCopies(*target_, postModelMeshes_,
                                  turn * Matrix4::Translation(foot.x, foot.y, foot.z));
    if (material)
      for (Mesh* mesh : trims->Meshes()) mesh->SetMaterial(*material);
  }
}

void RailingBuilder::AnalyseBalusterModel(Model* model) {
  balusterMeshes_.clear();
  balusterBounds_.Clear();
  pivot_ = Point3(0.0f, 0.0f, 0.0f);
  panelMode_ = false;
  if (!model) return;
  model->CollectMeshes(balusterMeshes_);
  balusterBounds_ = MeshBounds(balusterMeshes_);
  if (!IsValid(balusterBounds_)) {
    balusterMeshes_.clear();
    return;
  }
  // The pivot: centred in x, on the bottom, and centred in z on the top of
  // the model (a baluster's top is what meets the rail).
  float lowZ = 9999999.0f;
  float highZ = -9999999.0f;
  for (const Mesh* mesh : balusterMeshes_) {
    if (!mesh || !mesh->Vertices()) continue;
    for (const Vertex& v : mesh->Vertices()->Items()) {
      if (v.y <= balusterBounds_.max.y - 2.0f) continue;
      lowZ = std::min(lowZ, v.z);
      highZ = std::max(highZ, v.z);
    }
  }
  if (lowZ > highZ) lowZ = highZ = (balusterBounds_.min.z + balusterBounds_.max.z) * 0.5f;
  pivot_ = Point3((balusterBounds_.min.x + balusterBounds_.max.x) * 0.5f, balusterBounds_.min.y,
                  (lowZ + highZ) * 0.5f);
  panelMode_ = balusterBounds_.max.y - balusterBounds_.min.y <
               balusterBounds_.max.x - balusterBounds_.min.x;
}

void RailingBuilder::PlaceAlong(const std::vector<Point3>& path, float length, int count,
                                float bottom, float top,
                                const std::function<void(const Matrix4&, const Point3&,
                                                         const Plane&, const Plane&)>& add) {
  if (count <= 0 || path.size() < 2) return;
  // Spread evenly along the path's own (sloped) length.
  std::vector<Point3> positions;
  int segment = 0;
  float walked = 0.0f;
  for (int k = 1; k <= count; ++k) {
    Point3 at;
    AdvanceAlongPolyline(path, static_cast<float>(k) * length / static_cast<float>(count + 1), at,
                         segment, walked, false);
    positions.push_back(at);
  }
  std::vector<Point3> line;
  line.push_back(path.front());
  line.insert(line.end(), positions.begin(), positions.end());
  line.push_back(path.back());
  std::vector<Point3> normals;
  ComputePolylineNormals(line, nullptr, normals, nullptr, nullptr, false);

  const size_t m = positions.size();
  for (size_t k = 0; k < m; ++k) {
    const Point3& p = positions[k];
    const Matrix4 place = Matrix4::RotationY(AngleInGroundPlane(normals[k + 1]) + kQuarterTurn) *
                          Matrix4::Translation(p.x, p.y, p.z);
    Point3 chord;
    if (m == 1)
      chord = path.back() - path.front();
    else if (k + 1 < m)
      chord = p - positions[k + 1];
    else
      chord = positions[k - 1] - p;
    Point3 side = chord.Cross(Point3(0.0f, -1.0f, 0.0f));
    side.Normalize();
    Point3 up = chord.Cross(side);
    if (up.Normalize() < 0.00001f) up = Point3(0.0f, 1.0f, 0.0f);
    const Plane bottomPlane = PlaneThrough(up, Point3(p.x, p.y + bottom, p.z));
    const Plane topPlane = PlaneThrough(up * -1.0f, Point3(p.x, p.y + top, p.z));
    add(place, p, bottomPlane, topPlane);
  }
}

void RailingBuilder::AddBalusters(const std::vector<Point3>& path, float length, int count,
                                  const Point3& size, float bottom, float top) {
  PlaceAlong(path, length, count, bottom, top,
             [&](const Matrix4& place, const Point3& at, const Plane& low, const Plane& high) {
               BoundingBox box;
               box.min = Point3(-size.x * 0.5f, bottom, -size.z * 0.5f);
               box.max = Point3(size.x * 0.5f, top, size.z * 0.5f);
               AddBaluster(box, place, size, low, high);
               balusters_.push_back(Point3(at.x, at.y + bottom, at.z));
             });
}

void RailingBuilder::AddSupportBlocks(const std::vector<Point3>& path, float length, int count,
                                      float bottom, float top) {
  PlaceAlong(path, length, count, bottom, top,
             [&](const Matrix4& place, const Point3&, const Plane& low, const Plane& high) {
               const BoundingBox box(Point3(-0.5f, 0.0f, -0.5f),
                                     Point3(0.5f, kSupportBlockHeight, 0.5f));
               AddClippedBox(blockBuilder_, box, place, low, high);
             });
}

void RailingBuilder::AddBaluster(const BoundingBox& box, const Matrix4& place, const Point3& size,
                                 const Plane& bottom, const Plane& top) {
  if (balusterMeshes_.empty()) {
    AddClippedBox(balusterBuilder_, box, place, bottom, top);
    return;
  }
  const Point3 extent(std::max(balusterBounds_.max.x - balusterBounds_.min.x, 0.1f),
                      std::max(balusterBounds_.max.y - balusterBounds_.min.y, 0.1f),
                      std::max(balusterBounds_.max.z - balusterBounds_.min.z, 0.1f));
  const Point3 want(box.max.x - box.min.x, box.max.y - box.min.y, size.z);
  const Matrix4 matrix = Matrix4::Translation(-pivot_.x, -pivot_.y, -pivot_.z) *
                         Matrix4::Scaling(want.x / extent.x, want.y / extent.y, want.z / extent.z) *
                         Matrix4::Translation(0.0f, box.min.y, 0.0f) * place;
  const bool level = Near(top.Normal(), Point3(0.0f, -1.0f, 0.0f)) &&
                     Near(bottom.Normal(), Point3(0.0f, 1.0f, 0.0f));
  if (level) {
    AddSharedCopies(*target_, balusterMeshes_, matrix);
    return;
  }
  // On a slope every baluster is its own copy, its ends stretched to the
  // rails and cut along them.
  const std::vector<Plane> planes = {bottom, top};
  for (const Mesh* source : balusterMeshes_) {
    if (!source || !source->Vertices()) continue;
    std::unique_ptr<Mesh> mesh = source->Clone();
    mesh->TransformVertices(matrix);
    mesh->ComputeBounds();
    const BoundingBox bounds = mesh->Bounds();
    if (VertexBuffer* vertices = mesh->EditVertices()) {
      for (Vertex& v : vertices->Edit()) {
        Point3 p(v.x, v.y, v.z);
        if (p.y < bounds.min.y + 0.1f) {
          Point3 q = p;
          DropOntoPlane(q, bottom);
          if (q.y < p.y) v.y = q.y;
        } else if (p.y > bounds.max.y - 0.1f) {
          Point3 q = p;
          DropOntoPlane(q, top);
          if (q.y > p.y) v.y = q.y;
        }
      }
    }
    mesh->ClipToPlanes(planes);
    mesh->ComputeBounds();
    if (mesh->VertexCount() > 0) target_->AddMesh(mesh.release());
  }
}

void RailingBuilder::AddPanel(const Point3& start, const Point3& end, float bottom, float top) {
  const BoundingBox& box = balusterBounds_;
  const float extentX = std::max(box.max.x - box.min.x, 0.00001f);
  const float extentY = std::max(box.max.y - box.min.y, 0.00001f);
  const Point3 run = end - start;
  const float planLength = std::max(Point3(run.x, 0.0f, run.z).Length(), 0.00001f);
  const float scaleX = planLength / extentX;
  const float scaleY = (top - bottom) / extentY;
  // Row vectors: the shear raises y by x times the run's rise.
  const float rise = std::tan(-ElevationAngle(run));
  const Matrix4 shear(1.0f, rise, 0.0f, 0.0f,  //
                      0.0f, 1.0f, 0.0f, 0.0f,  //
                      0.0f, 0.0f, 1.0f, 0.0f,  //
                      0.0f, 0.0f, 0.0f, 1.0f);
  const Matrix4 matrix =
      Matrix4::Translation(-box.min.x, -box.min.y, -(box.min.z + box.max.z) * 0.5f) *
      Matrix4::Scaling(scaleX, scaleY, 1.0f) * shear * Matrix4::RotationY(AngleInGroundPlane(run)) *
      Matrix4::Translation(start.x, start.y + bottom, start.z);
  for (const Mesh* source : balusterMeshes_) {
    if (!source || !source->Vertices()) continue;
    std::unique_ptr<Mesh> mesh = source->Clone();
    if (VertexBuffer* vertices = mesh->EditVertices()) {
      std::vector<Vertex>& items = vertices->Edit();
      if (!items.empty()) {
        // The texture keeps its size: its coordinates grow with the stretch.
        float minU = items[0].u, minV = items[0].v;
        for (const Vertex& v : items) {
          minU = std::min(minU, v.u);
          minV = std::min(minV, v.v);
        }
        for (Vertex& v : items) {
          v.u = minU + (v.u - minU) * scaleX;
          v.v = minV + (v.v - minV) * scaleY;
        }
      }
    }
    mesh->TransformVertices(matrix);
    mesh->ComputeBounds();
    target_->AddMesh(mesh.release());
  }
}

// ---- The model lists.

PostCapMgr::PostCapMgr() : ModelListMgr(QString::fromLatin1(kFolder)) {}

void PostCapMgr::Load() {
  if (IsLoaded()) return;
  ModelListMgr::Load();
  // "Flush with railing" in front of "None": the placeholder model once
  // more, with an empty name.
  const ResRef<Model> placeholder = Models().front();
  Models().insert(Models().begin(), placeholder);
  Names().prepend(QString());
  NamesText() = QStringLiteral("Flush with railing,") + NamesText();
}

namespace {

std::unique_ptr<PostCapMgr>& CapList() {
  static std::unique_ptr<PostCapMgr> list;
  return list;
}
std::unique_ptr<ModelListMgr>& TrimList() {
  static std::unique_ptr<ModelListMgr> list;
  return list;
}
bool IsListPlaceholder(const Model* model) {
  for (ModelListMgr* list : {static_cast<ModelListMgr*>(CapList().get()), TrimList().get()}) {
    if (list && list->IsLoaded() && list->GetModel(0) == model) return true;
  }
  return false;
}

std::unique_ptr<ProfileSet>& TopSet() {
  static std::unique_ptr<ProfileSet> set;
  return set;
}
std::unique_ptr<ProfileSet>& BottomSet() {
  static std::unique_ptr<ProfileSet> set;
  return set;
}

}  // namespace

PostCapMgr& GetPostCapMgr() {
  if (!CapList()) CapList() = std::make_unique<PostCapMgr>();
  return *CapList();
}

ModelListMgr& GetPostTrimList() {
  if (!TrimList())
    TrimList() = std::make_unique<ModelListMgr>(QStringLiteral("data\\deck_fence\\posttrim\\"));
  return *TrimList();
}

ProfileSet& GetTopProfileSet() {
  if (!TopSet()) TopSet() = std::make_unique<ProfileSet>(true);
  return *TopSet();
}

ProfileSet& GetBottomProfileSet() {
  if (!BottomSet()) BottomSet() = std::make_unique<ProfileSet>(false);
  return *BottomSet();
}

void ReleaseDeckLibraries() {
  TopSet().reset();
  BottomSet().reset();
  CapList().reset();
  TrimList().reset();
}
