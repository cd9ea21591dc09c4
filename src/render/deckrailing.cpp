#include "render/deckrailing.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/filemgr.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"

namespace {

constexpr float kTextureScale = 0.08f;
// Balusters never stand closer than this from centre to centre, whatever
// width and spacing a style gives.
constexpr float kMinimumBalusterPitch = 0.5f;
// Support blocks: their size in plan.
constexpr float kBlockLength = 3.5f;
constexpr float kBlockDepth = 1.5f;

Point3 PlanUnit(const Point3& d) {
  Point3 u(d.x, 0.0f, d.z);
  const float length = u.Length();
  return length > 0.00001f ? u * (1.0f / length) : Point3(1.0f, 0.0f, 0.0f);
}

Point3 Sideways(const Point3& d) { return {-d.z, 0.0f, d.x}; }

// Turns the piece so that its x axis runs along the direction (in plan),
// then moves it to the point.
Matrix4 PlaceAlong(const Point3& along, const Point3& at, float scaleX, float scaleY,
                   float scaleZ) {
  const Point3 u = PlanUnit(along);
  const Point3 side = Sideways(u);
  // Row vectors: the rows are where x, y and z go.
  Matrix4 m(u.x * scaleX, 0.0f, u.z * scaleX, 0.0f,  //
            0.0f, scaleY, 0.0f, 0.0f,               //
            side.x * scaleZ, 0.0f, side.z * scaleZ, 0.0f,  //
            at.x, at.y, at.z, 1.0f);
  return m;
}

// The model's meshes placed at each of the matrices, gathered per source
// mesh so that a railing of many balusters makes few meshes.
// With `wood` given, a mesh whose material is named "wood" (in any letter
// case) takes that material instead: the post caps' wooden parts take the
// posts' material.
void AddModelInstances(Model& model, const std::vector<Matrix4>& places, Part& target,
                       const RenderMaterial* wood = nullptr) {
  if (places.empty()) return;
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  for (Mesh* mesh : meshes) {
    if (!mesh) continue;
    MeshBuilder builder(true);
    for (const Matrix4& place : places) builder.AddMesh(*mesh, &place, 0.0f);
    const bool isWood =
        wood && mesh->Material().Name().compare(QLatin1String("wood"), Qt::CaseInsensitive) == 0;
    target.AddBuiltMesh(builder, isWood ? *wood : mesh->Material(), true);
  }
}

// A baluster model wider than it is tall (a lattice or a glass sheet) is
// one panel stretched between the posts rather than a repeated baluster.
bool IsPanelModel(Model& model) {
  const BoundingBox box = model.GetBounds(true);
  if (!(box.min.x <= box.max.x && box.min.y <= box.max.y)) return false;
  return box.max.y - box.min.y < box.max.x - box.min.x;
}

// The panel model stretched once from `start` to `end` (plan length and
// rise) and from `bottom` to `top` above them. Its texture keeps its size:
// the texture coordinates grow with the stretch.
void AddStretchedPanel(Model& model, const Point3& start, const Point3& end, float bottom,
                       float top, Part& target) {
  const BoundingBox box = model.GetBounds(true);
  const float extentX = std::max(box.max.x - box.min.x, 0.00001f);
  const float extentY = std::max(box.max.y - box.min.y, 0.00001f);
  const Point3 run(end.x - start.x, 0.0f, end.z - start.z);
  const float planLength = std::max(run.Length(), 0.00001f);
  const float scaleX = planLength / extentX;
  const float scaleY = (top - bottom) / extentY;
  const float rise = (end.y - start.y) / planLength;
  const Point3 u = PlanUnit(run);
  const Point3 side = Sideways(u);
  // Row vectors: the panel's x runs along the run and climbs with it, its
  // y stands up, its z lies across.
  const Matrix4 place(u.x * scaleX, rise * scaleX, u.z * scaleX, 0.0f,  //
                      0.0f, scaleY, 0.0f, 0.0f,                         //
                      side.x, 0.0f, side.z, 0.0f,                       //
                      start.x, start.y + bottom, start.z, 1.0f);
  const Matrix4 matrix = Matrix4::Translation(-box.min.x, -box.min.y,
                                              -(box.min.z + box.max.z) * 0.5f) *
                         place;
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  for (Mesh* source : meshes) {
    if (!source || !source->Vertices()) continue;
    std::unique_ptr<Mesh> mesh = source->Clone();
    if (VertexBuffer* vertices = mesh->EditVertices()) {
      std::vector<Vertex>& items = vertices->Edit();
      if (!items.empty()) {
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
    target.AddMesh(mesh.release());
  }
}

// A rail path: the points lifted to the rail's line, run past (or short
// of) the post centre at a free end by the extension, with the section
// direction and stretch at every point.
struct RailPath {
  std::vector<Point3> points;
  std::vector<Point3> directions;
  std::vector<float> scales;
};

RailPath MakeRailPath(const DeckRailingSection& s, float lift, float startExtension,
                      float endExtension) {
  RailPath path;
  const size_t n = s.points.size();
  for (size_t i = 0; i < n; ++i) {
    Point3 p = s.points[i];
    p.y += lift;
    path.points.push_back(p);
    path.directions.push_back(s.normals[i]);
    path.scales.push_back(s.mitres[i]);
  }
  if (!s.continuesAtStart) {
    const Point3 along = PlanUnit(s.points[1] - s.points[0]);
    path.points[0] = path.points[0] - along * startExtension;
    path.directions[0] = Sideways(along);
    path.scales[0] = 1.0f;
  }
  if (!s.continuesAtEnd) {
    const Point3 along = PlanUnit(s.points[n - 1] - s.points[n - 2]);
    path.points[n - 1] = path.points[n - 1] + along * endExtension;
    path.directions[n - 1] = Sideways(along);
    path.scales[n - 1] = 1.0f;
  }
  return path;
}

}  // namespace

DeckRailingBuilder::DeckRailingBuilder()
    : top_(&GetTopProfileSet()), bottom_(&GetBottomProfileSet()) {}

DeckRailingBuilder::DeckRailingBuilder(ProfileSet* top, ProfileSet* bottom)
    : top_(top), bottom_(bottom) {}

float DeckRailingBuilder::Build(const DeckRailingSection& s, Part& target) {
  posts_.clear();
  balusters_.clear();
  const size_t n = s.points.size();
  if (n < 2 || s.normals.size() != n || s.mitres.size() != n) return 0.0f;
  const float length = PlanPolylineLengthOf(s.points, false);
  if (length < 0.00001f) return 0.0f;

  const Profile* topProfile = top_ ? top_->Get(s.topRailIndex) : nullptr;
  const Profile* bottomProfile = bottom_ ? bottom_->Get(s.bottomRailIndex) : nullptr;
  const float topWidth = topProfile ? topProfile->width : 0.0f;
  const float topHeight = topProfile ? topProfile->height : 0.0f;
  const float bottomHeight = bottomProfile ? bottomProfile->height : 0.0f;
  const float post = std::max(s.postSize, 0.1f);

  // Heights above each point: the top rail's underside, the bottom rail's
  // top (bottom profiles hang below their line).
  const float topLift = s.topRailHeight - topHeight;
  const float bottomLift = kBottomRailGap + bottomHeight;
  // A top rail as wide as the post, or one laid flush, covers the post;
  // otherwise the post rises past the rail and takes the cap.
  const bool covered = topProfile && (s.flush || topWidth - 0.1f >= post);
  const float postRise = covered ? topLift : s.topRailHeight + kPostAboveRail;

  // Posts.
  MeshBuilder postBuilder(true);
  std::vector<Matrix4> caps;
  std::vector<Matrix4> trims;
  auto addPost = [&](const Point3& at, const Point3& along) {
    const float top = at.y + postRise;
    if (top <= s.postBottom) return;
    BoundingBox box;
    box.min = Point3(-post * 0.5f, s.postBottom - at.y, -post * 0.5f);
    box.max = Point3(post * 0.5f, postRise, post * 0.5f);
    postBuilder.AddBox(box, PlaceAlong(along, at, 1.0f, 1.0f, 1.0f), kTextureScale, true, false,
                       0.0f);
    const float scale = post / kModelPostSize;
    if (s.capModel && !covered)
      caps.push_back(PlaceAlong(along, Point3(at.x, top, at.z), scale, 1.0f, scale));
    if (s.trimModel) trims.push_back(PlaceAlong(along, at, scale, 1.0f, scale));
    posts_.push_back(PostInfo{Point3(at.x, top, at.z), PlanUnit(along)});
  };
  if (s.startPost) addPost(s.points[0], s.points[1] - s.points[0]);
  if (s.endPost) addPost(s.points[n - 1], s.points[n - 1] - s.points[n - 2]);
  if (s.postMaterial) target.AddBuiltMesh(postBuilder, *s.postMaterial, true);
  if (s.capModel) AddModelInstances(*s.capModel, caps, target, s.postMaterial);
  if (s.trimModel) AddModelInstances(*s.trimModel, trims, target);

  // Rails.
  if (topProfile && s.topRailMaterial) {
    const RailPath path = MakeRailPath(s, topLift, s.topExtensionStart, s.topExtensionEnd);
    std::vector<Mesh*> meshes;
    top_->Sweep(meshes, s.topRailIndex, path.points, path.directions, path.scales,
                *s.topRailMaterial, !s.continuesAtStart, !s.continuesAtEnd, false);
    target.AddMeshes(meshes);
  }
  if (bottomProfile && s.bottomRailMaterial) {
    const RailPath path =
        MakeRailPath(s, bottomLift, s.bottomExtensionStart, s.bottomExtensionEnd);
    std::vector<Mesh*> meshes;
    bottom_->Sweep(meshes, s.bottomRailIndex, path.points, path.directions, path.scales,
                   *s.bottomRailMaterial, !s.continuesAtStart, !s.continuesAtEnd, false);
    target.AddMeshes(meshes);
  }

  // Balusters: spread evenly between the post faces, no gap wider than the
  // spacing.
  const float width = std::max(s.balusterWidth, 0.0f);
  const float gap = std::max(s.balusterSpacing, 0.0f);
  const float clear = length - post;
  const float infill = topLift - bottomLift;
  if (s.balusterModel && infill > 0.0f && IsPanelModel(*s.balusterModel)) {
    // One panel from post face to post face.
    const Point3 first = s.points.front();
    const Point3 last = s.points.back();
    Point3 d = last - first;
    if (d.Normalize() > 0.00001f) {
      const float c = std::max(std::sqrt(d.x * d.x + d.z * d.z), 0.00001f);
      const Point3 inset = d * (post * 0.5f / c);
      AddStretchedPanel(*s.balusterModel, first + inset, last - inset, bottomLift, topLift,
                        target);
    }
  } else if (clear > gap && infill > 0.0f) {
    const float pitch = std::max(width + gap, kMinimumBalusterPitch);
    const int count = std::max(0, static_cast<int>(std::ceil((clear - gap) / pitch - 0.0001f)));
    if (count > 0) {
      const float spare = (clear - width * static_cast<float>(count)) /
                          static_cast<float>(count + 1);
      MeshBuilder bars(true);
      std::vector<Matrix4> placed;
      BoundingBox modelBox;
      float modelHeight = 0.0f;
      if (s.balusterModel) {
        modelBox = s.balusterModel->GetBounds(true);
        modelHeight = modelBox.max.y - modelBox.min.y;
      }
      int segment = 0;
      float walked = 0.0f;
      for (int k = 0; k < count; ++k) {
        const float at = post * 0.5f + spare * static_cast<float>(k + 1) +
                         width * (static_cast<float>(k) + 0.5f);
        Point3 centre;
        AdvanceAlongPolylineEx(s.points, at, centre, segment, walked, false);
        const size_t i = static_cast<size_t>(std::clamp(segment, 0, static_cast<int>(n) - 2));
        const Point3 along = s.points[i + 1] - s.points[i];
        const Point3 base(centre.x, centre.y + bottomLift, centre.z);
        balusters_.push_back(base);
        if (s.balusterModel && modelHeight > 0.01f) {
          Matrix4 place = Matrix4::Translation(-(modelBox.min.x + modelBox.max.x) * 0.5f,
                                               -modelBox.min.y,
                                               -(modelBox.min.z + modelBox.max.z) * 0.5f);
          place = place * PlaceAlong(along, base, 1.0f, infill / modelHeight, 1.0f);
          placed.push_back(place);
        } else {
          BoundingBox box;
          box.min = Point3(-width * 0.5f, 0.0f, -s.balusterDepth * 0.5f);
          box.max = Point3(width * 0.5f, infill, s.balusterDepth * 0.5f);
          bars.AddBox(box, PlaceAlong(along, base, 1.0f, 1.0f, 1.0f), kTextureScale, false,
                      false, 0.0f);
        }
      }
      if (s.balusterModel && modelHeight > 0.01f)
        AddModelInstances(*s.balusterModel, placed, target);
      else if (s.balusterMaterial)
        target.AddBuiltMesh(bars, *s.balusterMaterial, true);
    }
  }

  // A support block under the bottom rail at the middle of a long piece.
  if (s.supportBlocks && bottomProfile && length > kSupportBlockSpan && s.deckingMaterial) {
    Point3 middle;
    int segment = 0;
    float walked = 0.0f;
    AdvanceAlongPolylineEx(s.points, length * 0.5f, middle, segment, walked, false);
    const size_t i = static_cast<size_t>(std::clamp(segment, 0, static_cast<int>(n) - 2));
    BoundingBox box;
    box.min = Point3(-kBlockLength * 0.5f, 0.0f, -kBlockDepth * 0.5f);
    box.max = Point3(kBlockLength * 0.5f, kBottomRailGap, kBlockDepth * 0.5f);
    MeshBuilder block(true);
    block.AddBox(box, PlaceAlong(s.points[i + 1] - s.points[i], middle, 1.0f, 1.0f, 1.0f),
                 kTextureScale, true, false, 0.0f);
    target.AddBuiltMesh(block, *s.deckingMaterial, true);
  }
  return length;
}

// ---- The model lists.

DeckModelList::DeckModelList(const QString& folder, bool flushEntry)
    : folder_(folder), flushEntry_(flushEntry) {}

DeckModelList::~DeckModelList() = default;

void DeckModelList::Load() {
  if (loaded_) return;
  loaded_ = true;
  names_.clear();
  models_.clear();
  if (flushEntry_) {
    names_.push_back(QString());
    models_.emplace_back();
  }
  names_.push_back(QStringLiteral("None"));
  models_.emplace_back();

  QStringList files;
  if (SuperFileMgr* manager = GetSuperFileMgr())
    manager->ListFilesContaining(QStringLiteral(".qvm"), folder_, files);
  std::vector<std::pair<QString, QString>> entries;
  for (const QString& path : files) {
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("qvm"), Qt::CaseInsensitive) != 0) continue;
    entries.emplace_back(info.completeBaseName(), path);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });
  ModelSource* source = GetModelSource();
  for (const auto& [name, path] : entries) {
    ResRef<Model> model;
    if (source) model = ResRef<Model>(source->GetModel(path, QStringLiteral("decklist"), false));
    if (!model) continue;
    // Centred on the axis, standing on y = 0.
    const BoundingBox box = model->GetBounds(true);
    if (box.min.x <= box.max.x) {
      model->SetRootMatrix(Matrix4::Translation(-(box.min.x + box.max.x) * 0.5f, -box.min.y,
                                                -(box.min.z + box.max.z) * 0.5f));
    }
    names_.push_back(name);
    models_.push_back(std::move(model));
  }
}

int DeckModelList::Count() {
  Load();
  return static_cast<int>(names_.size());
}

QString DeckModelList::GetName(int index) {
  Load();
  if (index < 0 || index >= names_.size()) return QString();
  return names_[index];
}

int DeckModelList::FindByName(const QString& name) {
  Load();
  for (int i = 0; i < names_.size(); ++i)
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return 0;
}

Model* DeckModelList::GetModel(int index) {
  Load();
  if (index < 0 || static_cast<size_t>(index) >= models_.size()) return nullptr;
  return models_[static_cast<size_t>(index)].Get();
}

QString DeckModelList::GetNamesText() {
  Load();
  QStringList items = names_;
  if (flushEntry_ && !items.isEmpty()) items[0] = QStringLiteral("Flush with railing");
  return items.join(QLatin1Char(','));
}

namespace {

std::unique_ptr<DeckModelList>& CapList() {
  static std::unique_ptr<DeckModelList> list;
  return list;
}
std::unique_ptr<DeckModelList>& TrimList() {
  static std::unique_ptr<DeckModelList> list;
  return list;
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

DeckModelList& GetPostCapMgr() {
  if (!CapList())
    CapList() = std::make_unique<DeckModelList>(QStringLiteral("data\\deck_fence\\postcap\\"), true);
  return *CapList();
}

DeckModelList& GetPostTrimList() {
  if (!TrimList())
    TrimList() =
        std::make_unique<DeckModelList>(QStringLiteral("data\\deck_fence\\posttrim\\"), false);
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
