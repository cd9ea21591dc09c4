/*
 * Keeps an editable triangle model: source meshes are welded into shared vertices and triangles,
 * which are the master copy, and the drawable meshes, polygons, planes and bounds are derived from
 * them. A change of geometry has to end in Rebuild, which regroups the triangles by material for
 * the maker, places the model and then finds the polygons; a change of position, angle or scale
 * needs just UpdateTransform. Scale and turns live in the world matrix, while mirroring is written
 * into the vertices and mirror_ records which axes are in effect. The maker is used only while it
 * is still the registered one, so the object also works as bare geometry.
 */
#include "objects/models/custommodel.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <tuple>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "geometry/pointmap.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kTolerance = 0.00001f;

// The texture of a mesh whose material names none.
constexpr const char* kDefaultTextureName = "data\\default\\default_white.jpg";

// String ids.
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kCustomModelNameId = 7083;  // "Custom Model"
constexpr int kModelGroupId = 6228;    // "Model"
constexpr int kMaterialGroupId = 6227; // "Material"
constexpr int kInfoGroupId = 1928;     // "Information"
constexpr int kElevationId = 6289;     // "Elevation"
constexpr int kScaleXId = 7174;        // "Scale about X", Y, Z follow
constexpr int kRotateXId = 6245;       // "Rotate about X", Y, Z follow
constexpr int kScaleEvenlyId = 6320;   // "Scale evenly"
constexpr int kWidthId = 6373;         // "Width", "Height", "Depth" follow
constexpr int kTrianglesId = 6720;     // "Triangles"

// The scale range in percent.
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 500.0f;

// The surfaces a custom model stands on: raised, secondary and ground.
constexpr uint32_t kStandOnFlags = 0x1C00;

// The material flags value of rough-cut surface detail.
constexpr uint32_t kRoughcutFlags = 42;

// Incremented before use, so the first model gets number 1. Numbers are not given back when a
// model is destroyed, which keeps the names of successive models apart.
uint32_t gModelCounter = 0;

// Indexed by shader number. The rows mirror ShaderFromMaterial: a row's three values, passed as
// material kind, quality level and alpha, give back the row's own index. Row 6, for example, has
// alpha 0.5, which falls below 0.6 and yields 6. A change on one side needs the matching change on
// the other.
const CustomShaderInfo kShaderTable[CustomModel::kShaderCount] = {
    {0, 3, 1.0f},   {0, 1, 1.0f},   {0, 4, 1.0f},   {11, 0, 1.0f},
    {13, 0, 1.0f},  {16, 0, 0.75f}, {16, 0, 0.5f},  {16, 0, 0.25f},
    {36, 0, 1.0f},  {20, 0, 1.0f},  {9, 3, 1.0f},   {9, 4, 1.0f},
};

// A box that no point has extended counts as not filled, and so does one with a NaN bound, because
// comparisons with NaN are false.
bool IsFilled(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

float FiniteOr(float value, float def) { return std::isfinite(value) ? value : def; }

// The replacement is made per axis: a point with a bad x keeps its good y and z.
Point3 FiniteOr(const Point3& value, const Point3& def) {
  return Point3(FiniteOr(value.x, def.x), FiniteOr(value.y, def.y), FiniteOr(value.z, def.z));
}

// The finite test comes first because std::clamp would let a NaN through. A value that is not
// finite becomes 100 percent. The lower limit also keeps the scale off zero, which would leave the
// world matrix without an inverse.
float ClampScale(float value) { return std::clamp(FiniteOr(value, 100.0f), kMinScale, kMaxScale); }

Point3 ClampScale(const Point3& scale) {
  return Point3(ClampScale(scale.x), ClampScale(scale.y), ClampScale(scale.z));
}

Point3 Normalised(const Point3& n) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A vector too short to have a dependable direction is returned as it is, which avoids a
  // division by zero.
  return length > kTolerance ? Point3(n.x / length, n.y / length, n.z / length) : n;
}

// The mirror's axes, one check each.
PropRecord MirrorRecord(const CustomModel* model) {
  return PropRecord::InitIndex(CustomModel::kPropMirror,
                               static_cast<int32_t>(model ? model->GetMirror() : 0), kUITriCheck,
                               QStringLiteral("Mirror,X,Y,Z"), QString(), 0);
}

// The mesh builder's contents as a mesh of the key; the builder is emptied.
void FlushBuilder(MeshBuilder& builder, const CustomModelTri& key,
                  std::vector<CustomModelMesh>& out) {
  if (builder.TriangleCount() == 0) return;
  CustomModelMesh mesh;
  mesh.texture = key.texture;
  mesh.shader = key.shader;
  mesh.enableBump = key.enableBump;
  mesh.roughcut = key.roughcut;
  mesh.vertices = builder.Vertices();
  mesh.indices.reserve(builder.Indices().size());
  // The indices are narrowed to 16 bits. This holds as long as kMaxMeshSize leaves room for one
  // more triangle: BuildMeshes tests the size before adding, and a two-sided triangle can bring
  // six more vertices.
  for (uint32_t index : builder.Indices()) mesh.indices.push_back(static_cast<uint16_t>(index));
  out.push_back(std::move(mesh));
  builder.ClearVertices();
}

Vertex MakeVertex(const Point3& p, const Point3& n, const Point2& uv) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
}

// Texture names compare without regard to case. Triangles of one mesh
// share their name's text, which needs no comparing.
int CompareTextures(const QString& a, const QString& b) {
  if (a.size() == b.size() && a.constData() == b.constData()) return 0;
  return QString::compare(a, b, Qt::CaseInsensitive);
}

// The order of material keys: texture (case ignored), surface detail off
// before on, rough-cut off before on, shader ascending.
bool MaterialKeyLess(const CustomModelTri& p, const CustomModelTri& q) {
  // twoSided is not part of the key, so one-sided and two-sided triangles of the same material end
  // up in the same mesh.
  const int texture = CompareTextures(p.texture, q.texture);
  if (texture != 0) return texture < 0;
  return std::make_tuple(p.enableBump, p.roughcut, p.shader) <
         std::make_tuple(q.enableBump, q.roughcut, q.shader);
}

// A vertex of the mesh being built, remembered for the model vertex it was
// made from: the same 32 bytes weld to the same index until the builder is
// emptied.
struct WeldedCorner {
  Vertex vertex{};
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: nothing remembered
};

// Each model vertex has one slot, holding the corner added last. If its corners come as A, B, A
// with different texture coordinates, the third is handed to the builder again, since B has
// replaced A. Triangles next to each other mostly repeat the same corner, and for those the slot
// saves the call.
uint32_t AddCorner(MeshBuilder& builder, std::vector<WeldedCorner>& cache, size_t vertex,
                   const Vertex& corner, uint32_t generation) {
  WeldedCorner& slot = cache[vertex];
  // The comparison is by bytes, so 0.0 and -0.0 count as different corners.
  if (slot.generation == generation && std::memcmp(&slot.vertex, &corner, sizeof(Vertex)) == 0) {
    return slot.index;
  }
  slot.vertex = corner;
  slot.index = builder.AddVertex(corner);
  slot.generation = generation;
  return slot.index;
}

}  // namespace

// ---- The maker.

CustomModelMaker::~CustomModelMaker() = default;

// ---- Shaders.

CustomShaderInfo CustomModel::ShaderInfo(int shader) {
  // An unknown number gets a neutral entry, so the table is not read out of bounds.
  if (shader < 0 || shader >= kShaderCount) return CustomShaderInfo{0, 0, 1.0f};
  return kShaderTable[shader];
}

// Five material kinds decide the shader alone, and for them alpha is ignored. For the rest the
// quality level picks 0, 1 or 2, and an alpha below 0.9 then overrides that choice. Quality 5 with
// alpha 0.5 first gives 2 and ends as 6; with alpha 1 it stays 2. The limits are exclusive: alpha
// 0.9 is still treated as opaque.
int CustomModel::ShaderFromMaterial(int materialKind, int qualityLevel, float alpha) {
  switch (materialKind) {
    case 9: return qualityLevel > 3 ? 11 : 10;
    case 11: return 3;
    case 13: return 4;
    case 20: return 9;
    case 36: return 8;
    default: break;
  }
  int shader = 0;
  if (qualityLevel == 1 || qualityLevel == 2) {
    shader = 1;
  } else if (qualityLevel >= 4 && qualityLevel <= 6) {
    shader = 2;
  }
  if (alpha < 0.3f) {
    shader = 7;
  } else if (alpha < 0.6f) {
    shader = 6;
  } else if (alpha < 0.9f) {
    shader = 5;
  }
  return shader;
}

// ---- Construction.

CustomModel::CustomModel(int id, uint32_t serial)
    : Object(id, serial), modelNumber_(++gModelCounter) {
  // A custom model takes no part in the materials list.
  SetFlags(kObjectCanListMaterials, false);
  // The maker is remembered along with the model so that later calls can tell whether it is still
  // the registered one. With none registered no model is taken, and the object just holds its own
  // geometry.
  modelMaker_ = GetMaker<CustomModelMaker>();
  if (modelMaker_ != nullptr) model_ = modelMaker_->TakeModel(ModelName(modelNumber_));
}

CustomModel::~CustomModel() {
  // The stored maker is compared by address and not called unless it is still registered;
  // otherwise the model is left alone.
  if (model_ != nullptr && modelMaker_ != nullptr && modelMaker_ == GetMaker<CustomModelMaker>()) {
    modelMaker_->ReleaseModel(model_);
  }
}

QString CustomModel::ModelName(uint32_t number) {
  return platform::CFormat("CustomModel%u", number);
}

// A model whose maker's registration was taken back is not used any more.
static bool ModelUsable(Model* model, CustomModelMaker* maker) {
  // The maker pointer stored at construction may be out of date, so its address is compared with
  // the present registration before anything is called through it.
  return model != nullptr && maker != nullptr && maker == GetMaker<CustomModelMaker>();
}

// ---- Set-up.

void CustomModel::PlaceAt(const Point3& point, float elevation,
                          const std::vector<CustomModelSourcePart>& parts) {
  // Position, elevation and angles are set before SetupFromParts, because that ends in Rebuild,
  // which places the model from them.
  pos_ = FiniteOr(point, Point3());
  elevation_ = FiniteOr(elevation, 0.0f);
  angles_ = Point3();
  editMode_ = kEditNone;
  scaleEvenly_ = true;
  // The parts arrive unmirrored. A leftover axis bit would make the next mirror change undo a
  // reflection that was never applied to these vertices.
  mirror_ = 0;
  SetupFromParts(parts, true);
}

void CustomModel::SetupFromModel(bool resetPivot) {
  std::vector<CustomModelSourcePart> parts;
  // When the model cannot be used, parts stays empty and the object is emptied as well.
  if (ModelUsable(model_, modelMaker_)) modelMaker_->ReadParts(*model_, parts);
  SetupFromParts(parts, resetPivot);
}

// Replaces the whole geometry. Positions are welded into vertices_, while normals, texture
// coordinates and material stay with the triangles. A box stored as 24 mesh vertices at 8
// positions becomes 8 model vertices and 12 triangles, whose corners keep their own normals, so
// hard edges survive the welding.
void CustomModel::SetupFromParts(const std::vector<CustomModelSourcePart>& parts,
                                 bool resetPivot) {
  editMode_ = kEditNone;
  triangles_.clear();
  vertices_.clear();
  // The selections refer to the old geometry and would point at unrelated elements of the new one.
  selectedTriangles_.clear();
  selectedVertices_.clear();

  // An upper bound for the reservation: it also counts parts and triangles that are dropped below.
  size_t expected = 0;
  for (const CustomModelSourcePart& part : parts) {
    for (const CustomModelSourceMesh& mesh : part.meshes) expected += mesh.indices.size() / 3;
  }
  triangles_.reserve(expected);

  // One map serves all parts and meshes, so surfaces that meet across a mesh border share
  // vertices. The polygon fill depends on this, since it moves from triangle to triangle through
  // shared vertices.
  PointMap welded;
  for (const CustomModelSourcePart& part : parts) {
    // Parts named "fx_..." mark effects of library models: dropped.
    if (part.name.startsWith(QStringLiteral("fx_"), Qt::CaseInsensitive)) continue;
    for (const CustomModelSourceMesh& mesh : part.meshes) {
      const QString texture =
          mesh.texture.isEmpty() ? QString::fromLatin1(kDefaultTextureName) : mesh.texture;
      const int shader = ShaderFromMaterial(mesh.materialKind, mesh.qualityLevel, mesh.alpha);
      const bool roughcut = mesh.materialFlags == kRoughcutFlags;
      const size_t vertexCount = mesh.vertices.size();
      // A mesh vertex welds to the same model vertex every time it is
      // used (the map keeps the earliest equal key): looked up once.
      std::vector<int32_t> weldedOf(vertexCount, -1);
      // The bound i + 2 leaves out one or two surplus indices at the end of a list whose length is
      // not a multiple of three.
      for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // A triangle naming a vertex the mesh does not hold is damaged: it
        // is left out rather than read from beyond the list.
        if (mesh.indices[i] >= vertexCount || mesh.indices[i + 1] >= vertexCount ||
            mesh.indices[i + 2] >= vertexCount) {
          continue;
        }
        CustomModelTri tri;
        for (int c = 0; c < 3; ++c) {
          const uint16_t source = mesh.indices[i + static_cast<size_t>(c)];
          const Vertex& v = mesh.vertices[source];
          int32_t& index = weldedOf[source];
          // index refers into weldedOf, so the assignment below stores the result for later uses
          // of the same mesh vertex.
          if (index < 0) {
            const Point3 position(v.x, v.y, v.z);
            const auto [found, added] =
                welded.Insert(position, static_cast<int32_t>(vertices_.size()));
            // The map was offered the current size of vertices_ as the new index, so the position
            // has to be appended exactly when the map took it; otherwise the indices and the list
            // would drift apart.
            if (added) vertices_.push_back(position);
            index = found;
          }
          tri.v[static_cast<size_t>(c)] = index;
          tri.uv[static_cast<size_t>(c)] = Point2(v.u, v.v);
          tri.normal[static_cast<size_t>(c)] = Normalised(Point3(v.nx, v.ny, v.nz));
        }
        // Assigning a QString shares its text, which is what lets CompareTextures recognise
        // triangles of one mesh by the data pointer.
        tri.texture = texture;
        tri.shader = shader;
        tri.roughcut = roughcut;
        triangles_.push_back(std::move(tri));
      }
    }
  }

  // The pivot is put at half the model's height on the vertical axis: vertices between y 0 and 80
  // give a pivot of (0, 40, 0). Load passes false here so that the saved pivot is kept. Without
  // vertices the height is 0.
  if (resetPivot) {
    float low = 0.0f;
    float high = 0.0f;
    for (size_t i = 0; i < vertices_.size(); ++i) {
      const float y = vertices_[i].y;
      if (i == 0 || y < low) low = y;
      if (i == 0 || y > high) high = y;
    }
    rotOrigin_ = Point3(0.0f, (high - low) * 0.5f, 0.0f);
  }
  Rebuild();
}

// ---- Rebuilding.

void CustomModel::BuildMeshes(std::vector<CustomModelMesh>& out) const {
  // The work runs in two stages: a stable ordering of the triangles by material, then one pass
  // that fills a builder and flushes it whenever the material changes or the mesh grows too large.
  // The triangles themselves are not reordered, so triangle indices held elsewhere stay valid.
  out.clear();
  // Triangles ordered by material key (MaterialKeyLess), equal keys in
  // their own order: each triangle is given the rank of its key among the
  // distinct keys (usually a handful), and the triangles are counted out by
  // rank.
  const size_t triangleCount = triangles_.size();
  std::vector<uint32_t> keyOf(triangleCount, 0);
  {
    const auto less = [](const CustomModelTri* a, const CustomModelTri* b) {
      return MaterialKeyLess(*a, *b);
    };
    // The keys are pointers into triangles_, which does not change during this method.
    std::map<const CustomModelTri*, uint32_t, decltype(less)> keys(less);
    const CustomModelTri* previous = nullptr;
    uint32_t previousKey = 0;
    for (size_t i = 0; i < triangleCount; ++i) {
      const CustomModelTri& tri = triangles_[i];
      // Neither key is less than the other, so they are equal. A run of one material is settled
      // here without searching the map.
      if (previous != nullptr && !MaterialKeyLess(*previous, tri) &&
          !MaterialKeyLess(tri, *previous)) {
        keyOf[i] = previousKey;
        continue;
      }
      // The number offered is the map's size before insertion, so new keys are numbered in the
      // order they are first seen. For a known key emplace changes nothing and returns the earlier
      // entry.
      const auto [at, added] = keys.emplace(&tri, static_cast<uint32_t>(keys.size()));
      keyOf[i] = at->second;
      previous = &tri;
      previousKey = at->second;
    }
    std::vector<uint32_t> rankOf(keys.size(), 0);
    uint32_t rank = 0;
    // The map is walked in key order, which turns first-seen numbers into ranks. With textures
    // wood, brick, wood the numbers 0, 1, 0 become 1, 0, 1, because brick sorts first.
    for (const auto& entry : keys) rankOf[entry.second] = rank++;
    for (uint32_t& key : keyOf) key = rankOf[key];
  }
  std::vector<int> order(triangleCount);
  {
    uint32_t ranks = 0;
    for (uint32_t key : keyOf) ranks = std::max(ranks, key + 1);
    // A counting sort. Counts go one place up, so the running sum leaves in start[r] the first
    // position of rank r. For the ranks 1, 0, 1 start becomes 0, 1, 3 and order becomes 1, 0, 2:
    // the brick triangle first, then both wood triangles in their original order.
    std::vector<size_t> start(static_cast<size_t>(ranks) + 1, 0);
    for (uint32_t key : keyOf) ++start[key + 1];
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    for (size_t i = 0; i < triangleCount; ++i) order[start[keyOf[i]]++] = static_cast<int>(i);
  }

  MeshBuilder builder(true);
  const CustomModelTri* key = nullptr;
  uint32_t keyRank = 0;
  const size_t vertexCount = vertices_.size();
  // The corners welded so far, per model vertex, front and back faces
  // (the back ones only once a two-sided triangle comes).
  std::vector<WeldedCorner> front(vertexCount);
  std::vector<WeldedCorner> back;
  // Starts at 1 because 0 marks a slot that has never been filled.
  uint32_t generation = 1;
  for (int index : order) {
    const CustomModelTri& tri = triangles_[static_cast<size_t>(index)];
    // A triangle that names a vertex outside the list is skipped, as it could not be given corner
    // positions.
    if (static_cast<size_t>(tri.v[0]) >= vertexCount || static_cast<size_t>(tri.v[1]) >= vertexCount ||
        static_cast<size_t>(tri.v[2]) >= vertexCount || tri.v[0] < 0 || tri.v[1] < 0 ||
        tri.v[2] < 0) {
      continue;
    }
    const uint32_t rank = keyOf[static_cast<size_t>(index)];
    // The size is tested before the triangle is added, so a mesh may exceed kMaxMeshSize by the
    // corners of one triangle. The rest of the material continues in a further mesh with the same
    // key.
    if (key == nullptr || rank != keyRank ||
        builder.VertexCount() > static_cast<size_t>(kMaxMeshSize) ||
        builder.TriangleCount() > static_cast<size_t>(kMaxMeshSize)) {
      if (key != nullptr) {
        FlushBuilder(builder, *key, out);
        // The remembered indices belong to the mesh just flushed. Raising the generation makes
        // every slot stale at once, without clearing the arrays.
        ++generation;
      }
      key = &tri;
      keyRank = rank;
    }
    Vertex corners[3];
    uint32_t at[3];
    for (int c = 0; c < 3; ++c) {
      const size_t k = static_cast<size_t>(c);
      const size_t vertex = static_cast<size_t>(tri.v[k]);
      corners[c] = MakeVertex(vertices_[vertex], tri.normal[k], tri.uv[k]);
      at[c] = AddCorner(builder, front, vertex, corners[c], generation);
    }
    builder.AddIndices(at[0], at[1], at[2]);
    // The back face is a second triangle with negated normals and reversed corner order. Its
    // corners have a cache of their own, because front and back differ in their normals and would
    // keep pushing each other out of a shared slot.
    if (tri.twoSided) {
      if (back.empty()) back.resize(vertexCount);
      for (int c = 0; c < 3; ++c) {
        Vertex& v = corners[c];
        v.nx = -v.nx;
        v.ny = -v.ny;
        v.nz = -v.nz;
      }
      for (int c = 2; c >= 0; --c) {
        at[c] = AddCorner(builder, back, static_cast<size_t>(tri.v[static_cast<size_t>(c)]),
                          corners[c], generation);
      }
      builder.AddIndices(at[2], at[1], at[0]);
    }
  }
  // The last mesh has no following triangle to trigger its flush. key is still null if no triangle
  // was usable, and out then stays empty.
  if (key != nullptr) FlushBuilder(builder, *key, out);
}

// The order matters: the transform is brought up to date before the polygons are looked for,
// because the plane test works on world positions. Anything that changes vertices_ or triangles_
// has to come through here before the maker's model or the polygons are used again.
void CustomModel::Rebuild() {
  if (ModelUsable(model_, modelMaker_)) {
    std::vector<CustomModelMesh> meshes;
    BuildMeshes(meshes);
    // An empty mesh list is passed on too, so that an emptied object does not go on showing its
    // earlier geometry.
    modelMaker_->BuildModel(*model_, meshes);
  }
  UpdateTransform();

  // Polygons: flood fills over shared vertices, coplanar and of one
  // texture.
  VertexTriangleMap map;
  BuildVertexTriangleMap(map);
  polygons_.clear();
  // Marks triangles that already belong to a polygon. It serves as the exclusion list of later
  // fills, so a triangle lands in one polygon at most.
  std::vector<char> assigned(triangles_.size(), 0);
  // Each fill starts with no triangle visited. The flags are shared and
  // cleared after each fill where it went: the seed and the neighbours of
  // the triangles it took (every triangle it looked at is one of them).
  std::vector<char> visited(triangles_.size(), 0);
  // Every fill compares planes and textures with its seed's and follows
  // corners: each triangle's are worked out once.
  std::vector<TriangleFacts> facts;
  GetTriangleFacts(facts);
  for (size_t i = 0; i < triangles_.size(); ++i) {
    if (assigned[i]) continue;
    std::vector<int> polygon;
    CollectPolygon(visited, map, static_cast<int>(i), polygon, true, &assigned, &facts);
    visited[i] = 0;
    for (int t : polygon) {
      for (int32_t v : facts[static_cast<size_t>(t)].v) {
        if (v < 0 || static_cast<size_t>(v) >= map.VertexCount()) continue;
        for (int n : map.Of(static_cast<size_t>(v))) visited[static_cast<size_t>(n)] = 0;
      }
    }
    // A seed can fail its own plane test: a triangle without area may have a normal of length
    // zero, whose dot product with itself is 0. It then forms no polygon.
    if (polygon.empty()) continue;
    // The number is the polygon's index in polygons_, so it has to be taken before the list is
    // appended.
    const int number = static_cast<int>(polygons_.size());
    for (int t : polygon) {
      assigned[static_cast<size_t>(t)] = 1;
      triangles_[static_cast<size_t>(t)].polygon = number;
    }
    polygons_.push_back(std::move(polygon));
  }
  UpdateIndex();
}

void CustomModel::UpdateTransform() {
  // The ground: a vertical pick through the scene that leaves this model
  // out and stands only on surfaces that are not being edited.
  const PickFilter filter = [](const PickContext&, Object* object) {
    return object != nullptr && !object->IsUpdating() && object->HasFlags(kStandOnFlags);
  };
  // The model is passed as the object to leave out; otherwise the pick could find its own surface
  // and the model would climb on itself.
  float ground = GetSurfaceHeight(pos_, nullptr, nullptr, nullptr, this, kSurfaceAny, nullptr, 0,
                                  0, filter);
  ground = FiniteOr(ground, 0.0f);

  // The scale is kept in percent, the matrix needs factors.
  const Point3 s(scale_.x / 100.0f, scale_.y / 100.0f, scale_.z / 100.0f);
  // The pivot is scaled as well, because the matrix scales first and turns afterwards. With a
  // pivot height of 40 and 50 percent in Y the turn centre is at 20, which is where that point of
  // the model lies after scaling.
  const Point3 pivot(rotOrigin_.x * s.x, rotOrigin_.y * s.y, rotOrigin_.z * s.z);
  Matrix4 m;
  // The steps apply in the order written: scale, move the pivot to the origin, turn about Z, X and
  // Y, move the pivot back, then go to the place in the scene. BakeTransform uses the same order
  // and signs for its turns and has to change along with this.
  m.Scale(s.x, s.y, s.z);
  m.AddTranslationXYZ(-pivot.x, -pivot.y, -pivot.z);
  m.RotateZ(angles_.z * kRadiansPerDegree);
  m.RotateX(-angles_.x * kRadiansPerDegree);
  m.RotateY(-angles_.y * kRadiansPerDegree);
  m.AddTranslationXYZ(pivot.x, pivot.y, pivot.z);
  m.AddTranslationXYZ(pos_.x, ground + elevation_, pos_.z);
  // While an update is open the stored ground height is left alone, although the matrix already
  // uses the new one.
  if (!IsUpdating()) pos_.y = ground;
  world_ = m;
  if (ModelUsable(model_, modelMaker_)) modelMaker_->PlaceModel(*model_, world_);

  // GetBounds transforms the vertices with world_, so it has to follow the assignment above.
  const BoundingBox bounds = GetBounds();
  // The elevation at which the model's lowest point touches the ground; Move snaps to it. With
  // ground 0, elevation 30 and a lowest point at 25 this gives 5, since the model has to come down
  // by 25.
  restElevation_ = IsFilled(bounds) ? ground + elevation_ - bounds.min.y : 0.0f;
  inverseWorld_ = world_;
  inverseWorld_.Invert();
  UpdateIndex();
}

// Reflects the stored geometry about the centre of its own box, which stays where it is. Mirroring
// the same axes twice therefore restores the shape, apart from rounding, and callers change a
// mirror by applying the old axes, then the new ones. The caller has to run Rebuild afterwards.
void CustomModel::ApplyMirror(bool x, bool y, bool z) {
  if (!x && !y && !z) return;
  BoundingBox box;
  for (const Point3& p : vertices_) box.Extend(p);
  // Without vertices the box has no centre, and the origin stands in for it.
  const Point3 c = IsFilled(box) ? box.Center() : Point3();
  Matrix4 f = Matrix4::Translation(-c.x, -c.y, -c.z);
  f.Scale(x ? -1.0f : 1.0f, y ? -1.0f : 1.0f, z ? -1.0f : 1.0f);
  f.AddTranslationXYZ(c.x, c.y, c.z);
  for (Point3& p : vertices_) p = TransformCoord(p, f);
  // An odd number of reflections turns the triangles inside out, so their corner order is
  // reversed. Two reflections equal a half turn and keep it: X alone reverses, X with Y does not.
  const bool reverse = ((x ? 1 : 0) + (y ? 1 : 0) + (z ? 1 : 0)) % 2 == 1;
  for (CustomModelTri& tri : triangles_) {
    for (Point3& n : tri.normal) n = Normalised(TransformNormal(n, f));
    if (reverse) {
      // Corners 0 and 2 change places together with their normals and texture coordinates, so that
      // a vertex keeps its own data.
      std::swap(tri.v[0], tri.v[2]);
      std::swap(tri.normal[0], tri.normal[2]);
      std::swap(tri.uv[0], tri.uv[2]);
    }
  }
}

// ---- Polygons.

void CustomModel::BuildVertexTriangleMap(VertexTriangleMap& out) const {
  // Each triangle's distinct valid corners (-1 for none; a triangle naming
  // one vertex twice is listed once), counted per vertex, then each
  // vertex's run filled in triangle order.
  const size_t vertexCount = vertices_.size();
  std::vector<std::array<int32_t, 3>> corners(triangles_.size());
  // Triangles (0,1,2) and (2,1,3) show the layout: the vertices have 1, 2, 2 and 1 triangles,
  // start becomes 0, 1, 3, 5, 6, and vertex 1 finds its triangles 0 and 1 at places 1 and 2. The
  // extra last entry gives the end of the last run.
  out.start.assign(vertexCount + 1, 0);
  for (size_t t = 0; t < triangles_.size(); ++t) {
    std::array<int32_t, 3>& distinct = corners[t];
    distinct.fill(-1);
    int count = 0;
    for (int32_t index : triangles_[t].v) {
      if (index < 0 || static_cast<size_t>(index) >= vertexCount) continue;
      const auto taken = distinct.begin() + count;
      if (std::find(distinct.begin(), taken, index) != taken) continue;
      distinct[static_cast<size_t>(count++)] = index;
      ++out.start[static_cast<size_t>(index) + 1];
    }
  }
  for (size_t i = 1; i <= vertexCount; ++i) out.start[i] += out.start[i - 1];
  out.triangles.resize(static_cast<size_t>(out.start[vertexCount]));
  // A working copy of the run starts that advances as the runs fill; start itself has to stay
  // intact for look-ups.
  std::vector<int> next(out.start.begin(), out.start.end() - 1);
  for (size_t t = 0; t < corners.size(); ++t) {
    for (int32_t index : corners[t]) {
      // Valid corners were packed to the front, so the first -1 ends the triangle.
      if (index < 0) break;
      out.triangles[static_cast<size_t>(next[static_cast<size_t>(index)]++)] = static_cast<int>(t);
    }
  }
}

void CustomModel::GetTriangleFacts(std::vector<TriangleFacts>& out) const {
  out.resize(triangles_.size());
  // Texture numbers by name, case ignored; a run of triangles sharing one
  // name's text needs no look-up.
  const auto less = [](const QString* a, const QString* b) {
    return CompareTextures(*a, *b) < 0;
  };
  // The keys point at the names inside triangles_, which is sound because the map does not outlive
  // this call. Numbers are given in the order names are first seen and have no meaning beyond one
  // set of facts.
  std::map<const QString*, int, decltype(less)> textures(less);
  const QString* previous = nullptr;
  int previousNumber = 0;
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const CustomModelTri& tri = triangles_[i];
    TriangleFacts& facts = out[i];
    // The plane is taken in world space, so the facts hold just for the present world_ and have to
    // be worked out again after a move.
    GetTrianglePlane(static_cast<int>(i), facts.normal, facts.d);
    facts.v = tri.v;
    if (previous == nullptr || CompareTextures(*previous, tri.texture) != 0) {
      previous = &tri.texture;
      previousNumber =
          textures.emplace(previous, static_cast<int>(textures.size())).first->second;
    }
    facts.texture = previousNumber;
  }
}

// Gives the plane in the form normal · p + d = 0, in world space. A level triangle at height 5
// that faces up has the normal (0, 1, 0) and d = -5. A triangle number out of range gives zeros.
void CustomModel::GetTrianglePlane(int triangle, Point3& normal, float& d) const {
  normal = Point3();
  d = 0.0f;
  if (triangle < 0 || static_cast<size_t>(triangle) >= triangles_.size()) return;
  Point3 c[3];
  for (int k = 0; k < 3; ++k) c[k] = WorldVertex(triangles_[static_cast<size_t>(triangle)].v[static_cast<size_t>(k)]);
  TriangleNormal(normal, c[0], c[1], c[2]);
  d = -(normal.x * c[0].x + normal.y * c[0].y + normal.z * c[0].z);
}

// A fill with an explicit stack, which avoids deep recursion on large models. Triangles are
// compared with the seed and not with their neighbour, so a gently curved surface cannot creep
// into one polygon. Results are appended to out, which is not cleared, and the visited flags
// remain set for the caller to reset.
void CustomModel::CollectPolygon(std::vector<char>& visited, const VertexTriangleMap& map,
                                 int seed, std::vector<int>& out, bool coplanar,
                                 const std::vector<char>* excluded,
                                 const std::vector<TriangleFacts>* facts) const {
  const size_t count = triangles_.size();
  if (seed < 0 || static_cast<size_t>(seed) >= count) return;
  if (visited.size() < count) visited.resize(count, 0);
  // Facts that do not match the number of triangles are out of date and are ignored; the planes
  // are then computed one by one.
  if (facts != nullptr && facts->size() != count) facts = nullptr;
  const auto planeOf = [this, facts](int t, Point3& normal, float& d) {
    if (facts != nullptr) {
      const TriangleFacts& known = (*facts)[static_cast<size_t>(t)];
      normal = known.normal;
      d = known.d;
    } else {
      GetTrianglePlane(t, normal, d);
    }
  };
  Point3 seedNormal;
  float seedD = 0.0f;
  planeOf(seed, seedNormal, seedD);
  const QString& seedTexture = triangles_[static_cast<size_t>(seed)].texture;
  const int seedTextureNumber = facts != nullptr ? (*facts)[static_cast<size_t>(seed)].texture : 0;
  const auto isExcluded = [excluded](int t) {
    return excluded != nullptr && static_cast<size_t>(t) < excluded->size() &&
           (*excluded)[static_cast<size_t>(t)] != 0;
  };

  std::vector<int> stack{seed};
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    const size_t ti = static_cast<size_t>(t);
    // The seed is let through even if the caller's flags already mark it as visited.
    if ((visited[ti] && t != seed) || isExcluded(t)) continue;
    // The seed is taken once however often it is reached again.
    if (t == seed && visited[ti] && std::find(out.begin(), out.end(), seed) != out.end()) continue;
    // Set before the tests, so a rejected triangle is not examined a second time. It also acts as
    // a border, because its neighbours are not followed from it.
    visited[ti] = 1;
    // With the facts given, the triangle's record is not read.
    if (coplanar) {
      Point3 normal;
      float d = 0.0f;
      planeOf(t, normal, d);
      const float dot = seedNormal.x * normal.x + seedNormal.y * normal.y + seedNormal.z * normal.z;
      // A dot product above 0.96 allows about 16 degrees between the normals. The offsets must
      // differ by less than 1: level faces at heights 5 and 6 have d of -5 and -6 and stay apart.
      // Written as a negation so that NaN values are rejected too.
      if (!(dot > 0.96f && std::fabs(d - seedD) < 1.0f)) continue;
    }
    const bool sameTexture =
        facts != nullptr ? (*facts)[ti].texture == seedTextureNumber
                         : CompareTextures(triangles_[ti].texture, seedTexture) == 0;
    // The texture has to match the seed's even when coplanar is false.
    if (!sameTexture) continue;
    out.push_back(t);
    for (int32_t v : facts != nullptr ? (*facts)[ti].v : triangles_[ti].v) {
      if (v < 0 || static_cast<size_t>(v) >= map.VertexCount()) continue;
      for (int next : map.Of(static_cast<size_t>(v))) {
        // One shared vertex is enough to make two triangles neighbours; a common edge is not
        // required.
        if (!visited[static_cast<size_t>(next)] && !isExcluded(next)) stack.push_back(next);
      }
    }
  }
}

// ---- Queries.

Point3 CustomModel::WorldVertex(int index) const {
  // An index out of range yields the origin, so callers may pass a damaged triangle's corners
  // without testing them.
  if (index < 0 || static_cast<size_t>(index) >= vertices_.size()) return Point3();
  return TransformCoord(vertices_[static_cast<size_t>(index)], world_);
}

int CustomModel::TriangleCount() const {
  int count = 0;
  // A two-sided triangle counts twice, in line with the back face that BuildMeshes adds for it.
  for (const CustomModelTri& tri : triangles_) count += tri.twoSided ? 2 : 1;
  return count;
}

// Each vertex is transformed before the box is extended, which keeps the box tight for a turned
// model. Without vertices the result is a box of no size at the matrix's translation, so callers
// still get a place.
BoundingBox CustomModel::GetBounds() const {
  BoundingBox box;
  for (const Point3& p : vertices_) box.Extend(TransformCoord(p, world_));
  if (IsFilled(box)) return box;
  const Point3 base = world_.GetTranslation();
  return BoundingBox(base, base);
}

bool CustomModel::GetScreenRect(ScreenRect& out, int) {
  if (!ModelUsable(model_, modelMaker_)) return false;
  return modelMaker_->GetScreenRect(*model_, out, nullptr);
}

void CustomModel::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !ModelUsable(model_, modelMaker_)) return;
  // The maker reports its hit through the context's best distance. This object is named as the hit
  // only if that distance became smaller, so a nearer object found earlier keeps its claim.
  const float before = context.bestDistance;
  modelMaker_->Pick(*model_, context, *this);
  if (context.bestDistance < before) context.ReportObject(this);
}

void CustomModel::AddToLightmap(LMapMgr& builder) {
  if (ModelUsable(model_, modelMaker_)) modelMaker_->AddToLightmap(*model_, builder);
}

void CustomModel::ClearLightmaps() {
  if (ModelUsable(model_, modelMaker_)) modelMaker_->ClearLightmaps(*model_);
}

void CustomModel::CollectResources(std::vector<Resource*>& list) {
  if (!ModelUsable(model_, modelMaker_)) return;
  Resource* resource = modelMaker_->AsResource(*model_);
  // A resource already in the list is not added twice.
  if (resource != nullptr && std::find(list.begin(), list.end(), resource) == list.end()) {
    list.push_back(resource);
  }
}

void CustomModel::GetAssetName(QString& out) const {
  out.clear();
  // World areas summed per texture name (case ignored); the largest sum
  // wins, the first name in case-insensitive order on equal sums.
  std::map<QString, double> areas;
  for (const CustomModelTri& tri : triangles_) {
    const Point3 a = WorldVertex(tri.v[0]);
    const Point3 b = WorldVertex(tri.v[1]);
    const Point3 c = WorldVertex(tri.v[2]);
    // Half the length of the cross product of two edges is the triangle's area. World positions
    // are used, so the scale counts. A two-sided triangle adds its area once.
    const Point3 cross = (b - a).Cross(c - a);
    const double area =
        0.5 * std::sqrt(static_cast<double>(cross.x) * cross.x +
                        static_cast<double>(cross.y) * cross.y +
                        static_cast<double>(cross.z) * cross.z);
    areas[tri.texture.toLower()] += area;
  }
  double best = 0.0;
  QString bestKey;
  for (const auto& [key, area] : areas) {
    if (area > best) {
      best = area;
      bestKey = key;
    }
  }
  // Without any area there is no leading texture, and the name stays empty.
  if (best <= 0.0) return;
  // The name as a triangle spells it.
  for (const CustomModelTri& tri : triangles_) {
    if (tri.texture.toLower() == bestKey) {
      out = tri.texture;
      return;
    }
  }
}

void CustomModel::GetCenter(Point3& out) const {
  // pos_.y holds the ground height, so this is a height in the scene.
  out = Point3(pos_.x, pos_.y + elevation_, pos_.z);
}

// The height here is the elevation alone, without the ground, because Move reads anchor.y +
// offset.y back as the new elevation.
void CustomModel::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

float CustomModel::GetAngle() const { return angles_.y * kRadiansPerDegree; }

// ---- Transforms.

void CustomModel::Update() {
  // The surface below may have changed, and the ground height is picked anew in UpdateTransform.
  if (HasFlags(kObjectSurfaceChanged)) UpdateTransform();
}

int CustomModel::EndUpdate() {
  // The base call comes first, so that Rebuild runs with the updated state and UpdateTransform can
  // store the ground height once no update is open.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void CustomModel::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool vertical,
                       bool snap) {
  // A vertical move changes the elevation and leaves x and z alone; a level move does the reverse.
  // Both start from the anchor given and not from the present position, so repeated calls during
  // one drag do not add up.
  if (vertical) {
    elevation_ = FiniteOr(anchor.y + offset.y, elevation_);
    // Close to the resting height the model is set exactly onto it. Both the height and the
    // tolerance come from the placement before this move.
    if (snap && std::fabs(elevation_ - restElevation_) < GetBounds().SnapTolerance()) {
      elevation_ = restElevation_;
    }
  } else {
    pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
    pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);
  }
  UpdateTransform();
}

void CustomModel::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                         float startAngle, float angle) {
  // The starting position is turned about the centre, so a model away from the centre travels on
  // an arc while it also turns itself.
  Matrix4 r = Matrix4::Translation(-centre.x, -centre.y, -centre.z);
  r.RotateY(angle);
  r.AddTranslationXYZ(centre.x, centre.y, centre.z);
  const Point3 turned = TransformCoord(startPosition, r);
  pos_.x = FiniteOr(turned.x, pos_.x);
  pos_.z = FiniteOr(turned.z, pos_.z);
  // The sign is reversed because UpdateTransform turns by -angles_.y. From 90 degrees, a turn of
  // 30 stores 60; the matrix then turns by -60 instead of -90, which is 30 further.
  angles_.y = FiniteOr(WrapAngle(startAngle - angle) * kDegreesPerRadian, angles_.y);
  UpdateTransform();
}

void CustomModel::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                        const Point3& startScale, const Point3& added) {
  // added is the change relative to the starting size: 0.5 means one and a half times, 0 means
  // unchanged.
  const Point3 f(1.0f + added.x, 1.0f + added.y, 1.0f + added.z);
  Matrix4 m = Matrix4::Translation(-centre.x, -centre.y, -centre.z);
  m.Scale(f.x, f.y, f.z);
  m.AddTranslationXYZ(centre.x, centre.y, centre.z);
  const Point3 moved = TransformCoord(startPosition, m);
  pos_.x = FiniteOr(moved.x, pos_.x);
  pos_.z = FiniteOr(moved.z, pos_.z);
  Point3 scale(startScale.x * f.x, startScale.y * f.y, startScale.z * f.z);
  if (scaleEvenly_) {
    // With even scaling the largest axis decides. Starting at 100 percent with 0.5 added in X, the
    // axes would be 150, 100 and 100; all three become 150.
    const float largest = std::max({scale.x, scale.y, scale.z});
    scale = Point3(largest, largest, largest);
  }
  scale_ = ClampScale(scale);
  UpdateTransform();
}

// Carries a mirroring matrix over into position, angles and geometry. The matrix is taken to be a
// reflection; this is not tested, and the Z mirror is toggled on every call.
void CustomModel::BakeTransform(const Matrix4& matrix) {
  Matrix4 b;
  b.RotateZ(angles_.z * kRadiansPerDegree);
  b.RotateX(-angles_.x * kRadiansPerDegree);
  b.RotateY(-angles_.y * kRadiansPerDegree);
  b.AddTranslation(pos_);
  const Matrix4 c = b * matrix;
  Point3 turns;
  Point3 translation;
  c.Decompose(turns, &translation);
  pos_ = FiniteOr(translation, pos_);
  // X and Y were negated on the way into the matrix, so they are negated again on the way out,
  // while Z keeps its sign. This has to agree with UpdateTransform.
  angles_ = FiniteOr(Point3(WrapDegrees(-turns.x * kDegreesPerRadian),
                            WrapDegrees(-turns.y * kDegreesPerRadian),
                            WrapDegrees(turns.z * kDegreesPerRadian)),
                     angles_);
  // The reflection goes into the geometry as a toggled Z mirror.
  ApplyMirror((mirror_ & kMirrorX) != 0, (mirror_ & kMirrorY) != 0, (mirror_ & kMirrorZ) != 0);
  // The old axes have just been undone, so the new set can be applied as a whole. Toggling means
  // that a second reflection removes the Z mirror again.
  mirror_ ^= kMirrorZ;
  ApplyMirror((mirror_ & kMirrorX) != 0, (mirror_ & kMirrorY) != 0, (mirror_ & kMirrorZ) != 0);
  Rebuild();
}

PanelRequest CustomModel::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassCustomModel, selection);
}

// ---- Persistence.

void CustomModel::Save(PersistStream& stream) {
  // Load reads in this same order: the base object, the table's fields, then the model's bytes.
  Object::Save(stream);
  Props().Save(*this, stream);

  // The model's bytes in the program's model format. Without them the
  // design still saves; the log says why the model is missing.
  std::vector<uint8_t> bytes;
  if (!ModelUsable(model_, modelMaker_) || !modelMaker_->WriteModel(*model_, bytes) ||
      bytes.empty()) {
    AppLog("Error writing %s", ModelName(modelNumber_).toUtf8().constData());
    return;
  }
  stream.WriteBlob(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CustomModel::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  // A damaged design must not place the model at an infinite point or
  // scale it beyond what the panel offers.
  pos_ = FiniteOr(pos_, Point3());
  rotOrigin_ = FiniteOr(rotOrigin_, Point3());
  angles_ = FiniteOr(angles_, Point3());
  scale_ = ClampScale(scale_);
  // The mirror is not applied here. The saved model was built from vertices that already carry it,
  // so mirror_ just records the axes for the next change.
  mirror_ &= kMirrorX | kMirrorY | kMirrorZ;

  std::vector<uint8_t> bytes;
  const uint32_t size = stream.ReadBlob(bytes);
  if (size == 0) {
    AppLog("Error reading custom model from stream");
    // The object ends up empty but rebuilt, with its placement intact. The same is done when the
    // bytes cannot be read.
    SetupFromParts({}, false);
    return;
  }
  if (!ModelUsable(model_, modelMaker_) || !modelMaker_->ReadModel(*model_, bytes)) {
    // Bytes that do not read as a model leave the object empty.
    AppLog("Error reading custom model from stream");
    SetupFromParts({}, false);
    return;
  }
  // The triangles are regained from the maker's model. The pivot was loaded above and must not be
  // replaced by a computed one.
  SetupFromModel(false);
}

// ---- Properties.

const PropTable<CustomModel>& CustomModel::Props() {
  using Row = PropRow<CustomModel>;
  // Placement values do not touch the geometry, so the transform alone is renewed and the meshes
  // are left as they are.
  static constexpr auto kPlace = [](CustomModel& model) { model.UpdateTransform(); };
  // The scale is set and read by hand (its byte block, the even scaling);
  // the rows give its records.
  static constexpr auto kScale = [](int32_t id, int labelId, float (*get)(const CustomModel&)) {
    return Row::Number(id, get)
        .Limits(PropShown(kMinScale, kMaxScale))
        .Panel(PropPanel::Number(labelId, ValueKind::Number, 1).Sliders(kMinScale, kMaxScale));
  };
  static constexpr auto kAngle = [](int32_t id, int labelId, float (*get)(const CustomModel&),
                                    void (*set)(CustomModel&, float)) {
    return Row::Number(id, get, set)
        .Limits(PropFinite(-359.0f, 359.0f))
        .Panel(PropPanel::Number(labelId, ValueKind::Angle))
        .Changed(kPlace);
  };
  // A number that is not finite keeps the model's value; one loaded is 0.
  // The placement's points are saved first; a missing scale keeps the
  // model's.
  static const PropTable<CustomModel> table({
      Row::Field(kPropFileOnly, "Pos", &CustomModel::pos_).Missing(PropMissing::kZero),
      Row::Field(kPropFileOnly, "RotOrigin", &CustomModel::rotOrigin_)
          .Missing(PropMissing::kZero),
      Row::Field(kPropFileOnly, "Scale", &CustomModel::scale_),
      Row::Field(kPropFileOnly, "Angles", &CustomModel::angles_).Missing(PropMissing::kZero),
      Row::Group<kPropModelGroup, kModelGroupId>(),
      Row::Field(kPropElevation, "Elevation", &CustomModel::elevation_)
          .Limits(PropFinite(-1800.0f, 1800.0f))
          .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, 600.0f))
          .Missing(PropMissing::kZero)
          .Changed(kPlace),
      kScale(kPropScaleX, kScaleXId, [](const CustomModel& m) { return m.scale_.x; }),
      kScale(kPropScaleY, kScaleXId + 1, [](const CustomModel& m) { return m.scale_.y; }),
      kScale(kPropScaleZ, kScaleXId + 2, [](const CustomModel& m) { return m.scale_.z; }),
      kAngle(
          kPropAngleX, kRotateXId, [](const CustomModel& m) { return m.angles_.x; },
          [](CustomModel& m, float value) { m.angles_.x = value; }),
      kAngle(
          kPropAngleY, kRotateXId + 1, [](const CustomModel& m) { return m.angles_.y; },
          [](CustomModel& m, float value) { m.angles_.y = value; }),
      kAngle(
          kPropAngleZ, kRotateXId + 2, [](const CustomModel& m) { return m.angles_.z; },
          [](CustomModel& m, float value) { m.angles_.z = value; }),
      Row::Record(kPropMirror, MirrorRecord),
      Row::Field(kPropScaleEvenly, "ScaleEvenly", &CustomModel::scaleEvenly_, 1.0)
          .Panel(PropPanel::Check(kScaleEvenlyId)),
      Row::Group<kPropMaterialGroup, kMaterialGroupId>(),
      // The mirror's axis bits, saved unsigned; its record and setting by
      // hand.
      Row::Field(kPropFileOnly, "Mirror", &CustomModel::mirror_).Missing(PropMissing::kZero),
      Row::Group<kPropInfoGroup, kInfoGroupId>(),
  });
  return table;
}

void CustomModel::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kCustomModelNameId),
                        kUITitle, QString(), QString()));
  }
  // The records are taken by range, between group headings. The material heading comes last in
  // this range so that the surface records follow directly under it.
  Props().AddRecords(*this, list, kPropModelGroup, kPropMaterialGroup);
  AddSurfaceRecords(list);

  // The sizes shown are those of the world box, so they include scale and turns: a model 10 wide
  // at 200 percent shows 20, and a quarter turn about Y exchanges width and depth. Without
  // vertices they are 0.
  BoundingBox box;
  for (const Point3& p : vertices_) box.Extend(TransformCoord(p, world_));
  const Point3 size = IsFilled(box) ? box.max - box.min : Point3();
  Props().AddRecords(*this, list, kPropInfoGroup, kPropInfoGroup);
  const float sizes[3] = {size.x, size.y, size.z};
  for (int i = 0; i < 3; ++i) {
    // Property ids and label ids both count on from the width, so the three of each have to stay
    // consecutive.
    list.Add(PropRecord(kPropWidth + i, FormatValue(ValueKind::Length, sizes[i], 1), kUIStatic,
                        platform::LoadString(kWidthId + i), QString()));
  }
  list.Add(PropRecord(kPropTriangles, platform::CFormat("%d", TriangleCount()), kUIStatic,
                      platform::LoadString(kTrianglesId), QString()));
}

void CustomModel::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  uint32_t blobSize = 0;
  // Block 0 may carry the complete scale as three floats, as GetProp writes it. It lets an undo
  // restore all the axes although a single property is being set.
  const uint8_t* blob = blocks != nullptr ? blocks->Get(0, &blobSize) : nullptr;
  const auto scaleFromBlob = [&]() {
    // A missing block, or one of another size, is turned down, and the text is used instead.
    if (blob == nullptr || blobSize != sizeof(float) * 3) return false;
    float v[3];
    std::memcpy(v, blob, sizeof v);
    scale_ = ClampScale(Point3(v[0], v[1], v[2]));
    return true;
  };
  switch (propertyId) {
    case kPropScaleX:
    case kPropScaleY:
    case kPropScaleZ:
      if (!scaleFromBlob()) {
        // Text that yields no finite number counts as 100 percent, by way of ClampScale.
        const float s = ClampScale(ParsePropFloat(text));
        if (scaleEvenly_) {
          scale_ = Point3(s, s, s);
        } else if (propertyId == kPropScaleX) {
          scale_.x = s;
        } else if (propertyId == kPropScaleY) {
          scale_.y = s;
        } else {
          scale_.z = s;
        }
      }
      break;
    case kPropMirror:
      // The old axes are undone before the new ones are applied. Going from X to X and Y mirrors X
      // back first, then both; applying the new set straight away would cancel X.
      ApplyMirror((mirror_ & kMirrorX) != 0, (mirror_ & kMirrorY) != 0, (mirror_ & kMirrorZ) != 0);
      mirror_ = static_cast<uint32_t>(ParsePropInt(text)) & (kMirrorX | kMirrorY | kMirrorZ);
      ApplyMirror((mirror_ & kMirrorX) != 0, (mirror_ & kMirrorY) != 0, (mirror_ & kMirrorZ) != 0);
      Rebuild();
      // Rebuild has already renewed the transform.
      return;
    case kPropScaleEvenly:
      scaleEvenly_ = ParsePropInt(text) > 0;
      // The block is tried first in either case, so turning the option off can bring back uneven
      // values. From 100, 50, 200, turning it on gives 100 throughout; undoing that with the
      // stored block gives 100, 50, 200 again. Without a block Y and Z take X's value.
      if (!scaleFromBlob() && scaleEvenly_) scale_ = Point3(scale_.x, scale_.x, scale_.x);
      break;
    default:
      if (!Props().Set(*this, propertyId, text)) SetSurfaceProp(propertyId, text, blocks);
      // Rows of the table run their own Changed action, so no common update follows here.
      return;
  }
  UpdateTransform();
}

void CustomModel::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Answered before the table is asked, because the mirror's row supplies a record and no value.
  if (propertyId == kPropMirror) {
    out = platform::CFormat("%u", mirror_);
  } else if (!Props().Get(*this, propertyId, out)) {
    GetSurfaceProp(propertyId, out, blocks);
  } else if (blocks && ((propertyId >= kPropScaleX && propertyId <= kPropScaleZ) ||
                        propertyId == kPropScaleEvenly)) {
    // The whole scale goes along, for the undo.
    const float v[3] = {scale_.x, scale_.y, scale_.z};
    // Written to block 0, where SetProp looks for it.
    blocks->Set(v, sizeof v, 0);
  }
}

PropRecordList& CustomModel::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    // The title is the sole entry: adding a custom model offers no options beforehand.
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kCustomModelNameId),
                        kUITitle, QString(), QString()));
  }
  return list;
}

// ---- The creator.

Control* CreatorCustomModel::Create(int id, uint32_t serial) const {
  return new CustomModel(id, serial);
}

void CreatorCustomModel::BuildPropList() {
  // A reference to the static list is registered, which stays valid for the whole run of the
  // program.
  RegisterDefaultProps(kClassCustomModel, &CustomModel::ClassPropList());
}

ControlCreator* GetCreatorCustomModel() {
  static CreatorCustomModel creator;
  return &creator;
}
