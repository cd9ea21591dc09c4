#include "render/profileset.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "core/resource.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

// String ids of the generated names.
constexpr int kTopString = 8390;
constexpr int kBottomString = 8391;
constexpr int kChromeString = 8457;

// Texture coordinates: one unit of u or v per 12.5 inches of length.
constexpr float kTextureLength = 12.5f;
// Tile size of the caps' planar mapping.
constexpr float kCapTextureScale = 0.08f;
// Outline points closer than this on every axis are the same position.
constexpr float kMatchTolerance = 0.01f;
// Characters of a part's name after the prefix that count.
constexpr int kMaxNameRest = 259;

// ---- Thumbnail handles.

// Never destroyed: profiles held by other statics (the deck railings' sets)
// leave it in their destructors at exit, in whatever order statics go.
std::map<uint32_t, const QImage*>& ThumbnailRegistry() {
  static auto* registry = new std::map<uint32_t, const QImage*>;
  return *registry;
}

uint32_t RegisterThumbnail(const QImage* image) {
  static uint32_t last = 0;
  std::map<uint32_t, const QImage*>& registry = ThumbnailRegistry();
  do {
    ++last;
  } while (last == 0 || registry.count(last) != 0);
  registry[last] = image;
  return last;
}

// ---- Geometry.

Point3 PerpendicularXZ(const Point3& v) {
  Point3 out;
  v.PerpendicularXZ(out);
  return out;
}

Point3 Normalised(Point3 v) {
  v.Normalize();
  return v;
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// Scale along the section line, the optional tilt, the turn into the
// section direction and the move to the path point: points are row
// vectors, so the scale applies first.
Matrix4 SectionMatrix(float scale, const Point3* tilt, float heading, const Point3& at) {
  Matrix4 m;
  m.Scale(scale, 1.0f, 1.0f);
  if (tilt) m.RotateX(ElevationAngle(*tilt));
  m.RotateY(heading);
  m.AddTranslation(at);
  return m;
}

// One cap: the outline under the matrix (reversed for the end cap, so that
// both caps face outwards), mapped from the section's origin towards its
// point (width, 0, 0).
void AddCap(MeshBuilder& builder, const std::vector<Vertex>& outline, const Matrix4& matrix,
            const Point3& normal, float width, bool reverse) {
  std::vector<Point3> contour;
  contour.reserve(outline.size());
  for (const Vertex& v : outline) contour.push_back(Point3::Transform(PositionOf(v), matrix));
  if (reverse) std::reverse(contour.begin(), contour.end());
  Matrix4 texture;
  MakeDirectionalTextureMatrix(texture, Point3::Transform(Point3(), matrix),
                               Point3::Transform(Point3(width, 0.0f, 0.0f), matrix), normal,
                               kCapTextureScale);
  builder.AddPolygon(&contour, 1, normal, texture);
}

// The triangles of a mesh as index triples, those with an index beyond the
// vertices left out.
struct MeshTriangles {
  std::vector<Vertex> vertices;
  std::vector<std::array<uint16_t, 3>> triangles;
};

MeshTriangles ReadTriangles(const Mesh& mesh) {
  MeshTriangles out;
  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!vertexBuffer || !indexBuffer) return out;
  const size_t vertexCount =
      std::min(vertexBuffer->Count(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
  const size_t indexCount =
      std::min(indexBuffer->Count(), static_cast<size_t>(std::max(mesh.IndexCount(), 0)));
  out.vertices.assign(vertexBuffer->Data(), vertexBuffer->Data() + vertexCount);
  const uint16_t* indices = indexBuffer->Data();
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount ||
        indices[t + 2] >= vertexCount) {
      continue;
    }
    out.triangles.push_back({indices[t], indices[t + 1], indices[t + 2]});
  }
  return out;
}

// The section at the low end of an extruded piece, read off its side
// triangles (see ProfileSet::AddProfile). Empty when there is no closed
// section.
std::vector<Vertex> TraceOutline(const MeshTriangles& mesh, float cut) {
  const std::vector<Vertex>& v = mesh.vertices;
  auto match = [](const Vertex& a, const Vertex& b) {
    return PositionOf(a).IsNear(PositionOf(b), kMatchTolerance);
  };
  auto low = [&](uint16_t i) { return v[i].z < cut; };
  auto high = [&](uint16_t i) { return v[i].z > cut; };

  std::vector<bool> used(mesh.triangles.size(), false);
  std::vector<Vertex> outline;
  // Finds the next unused side triangle with two low vertices and one high
  // one; its low edge is appended against the winding. With `last`, the
  // appended edge must start at the last point.
  auto step = [&](const Vertex* last) {
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
      if (used[t]) continue;
      const auto& tri = mesh.triangles[t];
      const Vertex& a = v[tri[0]];
      const Vertex& b = v[tri[1]];
      const Vertex& c = v[tri[2]];
      if (match(a, b) || match(b, c) || match(c, a)) {
        used[t] = true;
        continue;
      }
      const Vertex* first = nullptr;
      const Vertex* second = nullptr;
      if (low(tri[0]) && low(tri[1]) && high(tri[2]) && (!last || match(b, *last))) {
        first = &b;
        second = &a;
      } else if (low(tri[1]) && low(tri[2]) && high(tri[0]) && (!last || match(c, *last))) {
        first = &c;
        second = &b;
      } else if (low(tri[2]) && low(tri[0]) && high(tri[1]) && (!last || match(a, *last))) {
        first = &a;
        second = &c;
      } else {
        continue;
      }
      used[t] = true;
      outline.push_back(*first);
      outline.push_back(*second);
      return true;
    }
    return false;
  };

  if (!step(nullptr)) return {};
  while (!match(outline.back(), outline.front())) {
    const Vertex last = outline.back();
    if (!step(&last)) return {};
  }
  return outline;
}

}  // namespace

const QImage* FindThumbnailBitmap(uint32_t handle) {
  const std::map<uint32_t, const QImage*>& registry = ThumbnailRegistry();
  const auto found = registry.find(handle);
  return found == registry.end() ? nullptr : found->second;
}

// ---- Profile.

Profile::~Profile() {
  if (handle_ != 0) ThumbnailRegistry().erase(handle_);
}

void Profile::MakeThumbnail() {
  // The section lies flat as (x, 0, -y): its picture point is (x, -y).
  QPolygonF polygon;
  float minX = kFarValue, maxX = -kFarValue, minZ = kFarValue, maxZ = -kFarValue;
  for (const Vertex& v : outline) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minZ = std::min(minZ, -v.y);
    maxZ = std::max(maxZ, -v.y);
  }
  const float w = std::max(maxX - minX, 0.01f);
  const float d = std::max(maxZ - minZ, 0.01f);
  const float s = std::min(18.0f / w, 14.0f / d);
  const float centreX = (minX + maxX) * 0.5f;
  const float centreZ = (minZ + maxZ) * 0.5f;
  for (const Vertex& v : outline) {
    polygon << QPointF((v.x - centreX) * s + 9.5f, (-v.y - centreZ) * s + 7.5f);
  }

  thumbnail_ = QImage(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB888);
  thumbnail_.fill(Qt::white);
  if (!polygon.isEmpty()) {
    QPainter painter(&thumbnail_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The picture coordinates put pixel centres on whole numbers; the
    // painter puts them half a pixel further.
    painter.translate(0.5, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
  }
  if (handle_ == 0) handle_ = RegisterThumbnail(&thumbnail_);
}

// ---- ProfileSet.

const QString& ProfileSet::ModelPath() {
  static const QString path = QStringLiteral("data\\deck_fence\\deck_model\\railing.qvm");
  return path;
}

ProfileSet::ProfileSet(bool top) : top_(top) {}

ProfileSet::~ProfileSet() = default;

const QString& ProfileSet::Prefix() const {
  static const QString top = QStringLiteral("nocol_top");
  static const QString bottom = QStringLiteral("nocol_bot");
  return top_ ? top : bottom;
}

void ProfileSet::Load() {
  if (!profiles_.empty()) return;
  ModelSource* source = GetModelSource();
  if (!source) return;
  // A fresh instance of our own: unsharing and baking leave the shared
  // model alone.
  ResRef<Model> model(source->GetModel(ModelPath(), QString(), false));
  if (!model) return;
  model->Unshare();
  model->BakeTransforms(false);
  std::vector<Part::FoundPart> found;
  model->FindPartsByPrefix(Prefix(), found);
  for (const Part::FoundPart& entry : found) {
    if (entry.part) AddProfile(*entry.part, Prefix());
  }
  std::stable_sort(profiles_.begin(), profiles_.end(),
                   [](const std::unique_ptr<Profile>& a, const std::unique_ptr<Profile>& b) {
                     return a->number < b->number;
                   });
  BuildChoiceText();
}

void ProfileSet::BuildChoiceText() {
  choiceText_.clear();
  for (size_t i = 0; i < profiles_.size(); ++i) {
    if (i > 0) choiceText_ += QLatin1Char(',');
    choiceText_ += MakeGdiHandleName(profiles_[i]->ThumbnailHandle());
    choiceText_ += profiles_[i]->displayName;
  }
}

const QString& ProfileSet::GetChoiceText() {
  Load();
  return choiceText_;
}

const Profile* ProfileSet::Get(int index) {
  Load();
  if (index < 0 || index >= static_cast<int>(profiles_.size())) return nullptr;
  return profiles_[static_cast<size_t>(index)].get();
}

void ProfileSet::AddProfile(Part& part, const QString& prefix) {
  std::vector<Mesh*> meshes;
  part.CollectMeshes(meshes, true);
  if (meshes.empty() || !meshes.front()) return;
  const Mesh& mesh = *meshes.front();
  BoundingBox box;
  mesh.AddTransformedBounds(Matrix4(), box, true);
  if (box.min.z > box.max.z) return;

  const MeshTriangles triangles = ReadTriangles(mesh);
  std::vector<Vertex> outline = TraceOutline(triangles, box.min.z + 1.0f);
  if (outline.empty()) return;

  float length = 0.0f;
  for (Vertex& v : outline) v.z -= box.min.z;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (i > 0) length += Point3::Distance(PositionOf(outline[i - 1]), PositionOf(outline[i]));
    outline[i].u = length / kTextureLength;
  }

  auto profile = std::make_unique<Profile>();
  // The name after the prefix: the number, then the display name.
  const QString rest = part.Name().mid(prefix.size()).left(kMaxNameRest);
  qsizetype digits = 0;
  int64_t number = 0;
  while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9') {
    number = std::min<int64_t>(number * 10 + (rest[digits].unicode() - u'0'),
                               std::numeric_limits<int32_t>::max());
    ++digits;
  }
  profile->number = static_cast<int32_t>(number);
  QString name = rest.mid(digits);
  if (name.compare(QLatin1String("_chrome"), Qt::CaseInsensitive) == 0) {
    profile->chrome = true;
    name.clear();
  }
  if (name.isEmpty()) {
    const Point3 size = box.Size();
    const QString sizeX = FormatValue(ValueKind::SmallLength, std::round(size.x + 0.1f), 0);
    const QString sizeY = FormatValue(ValueKind::SmallLength, std::round(size.y + 0.1f), 0);
    QString sizeText = QStringLiteral("(%1 x %2)").arg(sizeX, sizeY);
    if (profile->chrome) {
      sizeText = platform::LoadString(kChromeString) + QLatin1Char(' ') + sizeText;
    }
    profile->sizeText = sizeText;
    profile->displayName = QStringLiteral("%1 %2 %3")
                               .arg(platform::LoadString(top_ ? kTopString : kBottomString))
                               .arg(static_cast<int64_t>(profile->number) + 1)
                               .arg(sizeText);
  } else {
    profile->sizeText = name;
    profile->displayName = name;
  }

  profile->outline = std::move(outline);
  profile->width = 2.0f * std::max(std::fabs(box.min.x), std::fabs(box.max.x));
  const float height = top_ ? box.max.y : -box.min.y;
  profile->height = height > 0.25f ? height : 0.25f;
  profile->bounds = box;
  profile->MakeThumbnail();
  profiles_.push_back(std::move(profile));
}

void ProfileSet::Sweep(std::vector<Mesh*>& meshes, int profileIndex,
                       const std::vector<Point3>& path, const std::vector<Point3>& directions,
                       const std::vector<float>& scales, const RenderMaterial& material,
                       bool capStart, bool capEnd, bool tiltStart) {
  const Profile* profile = Get(profileIndex);
  if (!profile || profile->outline.empty()) return;
  const size_t pointCount = path.size();
  // The scales are checked like the directions: a short list would be read
  // past its end.
  if (pointCount < 2 || directions.size() != pointCount || scales.size() != pointCount) return;
  const std::vector<Vertex>& outline = profile->outline;
  const size_t n = outline.size();

  // The running length starts skewed at a mitred start, so that the
  // texture runs on continuously from the piece before.
  const Point3 firstSegment = Normalised(path[1] - path[0]);
  const float h = std::clamp(directions[0].Dot(PerpendicularXZ(firstSegment)), -1.0f, 1.0f);
  const float skew = std::tan(std::acos(h));
  std::vector<float> running(n);
  for (size_t i = 0; i < n; ++i) running[i] = outline[i].x * skew;

  std::vector<Vertex> grid(pointCount * n);
  Matrix4 firstSection;
  for (size_t k = 0; k < pointCount; ++k) {
    const Matrix4 section =
        SectionMatrix(scales[k], (k == 0 && tiltStart) ? &directions[0] : nullptr,
                      AngleInGroundPlane(directions[k]) + kPi, path[k]);
    if (k == 0) firstSection = section;
    const Point3 along = k == 0 ? firstSegment : Normalised(path[k] - path[k - 1]);
    const Matrix4 turn = Matrix4::RotationY(AngleInGroundPlane(PerpendicularXZ(along)) + kPi);
    for (size_t i = 0; i < n; ++i) {
      const Vertex& source = outline[i];
      const Point3 position = Point3::Transform(PositionOf(source), section);
      Point3 normal = Point3::Transform(Point3(source.nx, source.ny, source.nz), turn);
      normal.Normalize();
      if (k > 0) running[i] += Point3::Distance(position, PositionOf(grid[(k - 1) * n + i]));
      grid[k * n + i] = Vertex{position.x, position.y, position.z, normal.x,
                               normal.y,   normal.z,   source.u,   running[i] / kTextureLength};
    }
  }

  MeshBuilder builder(true);
  for (size_t k = 0; k + 1 < pointCount; ++k) {
    for (size_t i = 1; i <= n; ++i) {
      builder.AddQuadVertices(grid[k * n + i - 1], grid[(k + 1) * n + i - 1],
                              grid[(k + 1) * n + i % n], grid[k * n + i % n]);
    }
  }
  if (capStart) {
    AddCap(builder, outline, firstSection, PerpendicularXZ(directions[0]), profile->width, false);
  }
  if (capEnd) {
    const size_t last = pointCount - 1;
    const Point3 back = directions[last].Negate();
    const Matrix4 section =
        SectionMatrix(scales[last], nullptr, AngleInGroundPlane(back), path[last]);
    AddCap(builder, outline, section, PerpendicularXZ(back), profile->width, true);
  }

  if (profile->chrome) {
    RenderMaterial chrome;
    chrome.SetTexture(QLatin1String(kChromeTexture), true);
    chrome.SetShaderKind(kChromeRenderKind, false);
    builder.MakeMeshes(meshes, chrome, true);
  } else {
    builder.MakeMeshes(meshes, material, true);
  }
}
