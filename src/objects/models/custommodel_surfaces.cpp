// The surfaces of a custom model's triangles: texture, shader, two sides,
// surface detail and planar texture mapping, read and changed over the
// edit triangles, with the records that let every change be undone.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datastream.h"
#include "core/objectmaterial.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pointmap.h"
#include "geometry/queries.h"
#include "objects/models/custommodel.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

// One tolerance serves mapping parameters, elevations and axis lengths. Neighbouring floats from
// 128 upwards lie more than 0.00001 apart, so for a width of 360 the test amounts to exact
// equality, while small values such as flags and offsets get real slack.
constexpr float kTolerance = 0.00001f;
// In radians this is 90 degrees. ComputeMapping relies on that to turn its first projection frame
// into two others at right angles to it.
constexpr float kHalfTurn = 1.5707964f;
constexpr float kRadiansPerDegree = 0.017453292f;

// The answers of the value queries for no edit triangle and for values
// that differ.
constexpr int kIntNone = static_cast<int>(0x80000001u);
constexpr int kIntMixed = 0x7FFFFFFF;
// Both float answers are whole numbers below 2 to the 24th, so a float holds them exactly and
// callers can test for them with ==. They lie far outside the limits that AddSurfaceRecords gives
// its float properties.
constexpr float kFloatNone = -9999999.0f;
constexpr float kFloatMixed = 9999999.0f;

// The triangle-set record's version.
constexpr int kTriangleSetVersion = 200;

// Flags of a triangle line.
constexpr uint32_t kFlagTwoSided = 1;
// The bits are stored in the last integer of a triangle line, so changing a value changes the
// meaning of records already written. A two-sided triangle with surface detail and neither of the
// other flags is stored as 1 + 4 = 5.
constexpr uint32_t kFlagSetMapping = 2;
constexpr uint32_t kFlagEnableBump = 4;
constexpr uint32_t kFlagRoughcut = 8;

// Triangle lines of a record read with resizing; larger counts are damage.
constexpr int32_t kMaxRecordTriangles = 4000000;

// String ids of the surface records.
constexpr int kMaterialLabelId = 6321;      // "Material"
constexpr int kMaterialsCategoryId = 5336;  // "Materials"
constexpr int kShaderLabelId = 7119;        // "Shader"
constexpr int kShaderItemsId = 7120;        // the shader names
constexpr int kSetMappingId = 7118;         // "Set mapping"
constexpr int kWidthId = 6373;              // "Width"
constexpr int kHeightId = 6374;             // "Height"
constexpr int kAngleId = 6244;              // "Angle"
constexpr int kOffsetXId = 6332;            // "Offset X"
constexpr int kOffsetYId = 6333;            // "Offset Y"
constexpr int kFlipHorizontalId = 6542;     // "Flip horizontal"
constexpr int kFlipVerticalId = 6543;       // "Flip vertical"
constexpr int kEnableBumpId = 9198;         // "Enable enhanced surface detail"
constexpr int kTwoSidedId = 7125;           // "Draw both sides"
constexpr int kAdvancedGroupId = 6214;      // "Advanced"
constexpr int kElevationId = 6289;          // "Elevation"
constexpr int kEditPointsId = 6286;         // "Edit Points"
constexpr int kEditPolygonsId = 7121;       // "Edit Polygons"
constexpr int kSelectConnectedId = 7123;    // "Select connected"
constexpr int kSelectSameMaterialId = 7124; // "Select same material"
constexpr int kFlipId = 7126;               // "Flip front/back"
constexpr int kSmoothnessId = 7122;         // "Set smoothness..."

// Adjacent literals join into one string, so the comma before each line break is needed: without
// it two folders would run together into a single path.
constexpr const char* kTextureFolders =
    "data\\accessory\\texture\\,data\\building\\door\\,data\\building\\light\\,"
    "data\\building\\roof\\,data\\building\\wall\\,data\\building\\window\\,data\\deck_fence\\,"
    "data\\deck_fence\\board\\,data\\retwall\\,data\\region\\,data\\terrain\\,data\\rock\\,"
    "data\\washes\\,data\\hatch\\,data\\road\\sidewalk\\,data\\road\\curb\\,"
    "data\\road\\surface\\,data\\pool\\accessory\\texture\\,data\\pool\\coping\\,"
    "data\\pool\\finish\\,data\\pool\\tile\\";

constexpr int kKindNumber = 0;
constexpr int kKindLength = 1;
constexpr int kKindAngle = 3;

// The blob slot of the undo records.
constexpr int kUndoBlob = 0;

// Differences of case alone count as the same texture, both when the common name is looked for and
// when SetTexture decides whether there is anything to change. WriteTriangleSet compares exactly
// instead, so its records keep each spelling.
bool SameTexture(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The common value of a flag over the triangles.
template <typename Get>
int CommonFlag(const std::vector<CustomModelTri>& triangles, const std::vector<int>& list,
               Get get) {
  // The list must hold valid indices, as GetEditTriangles delivers them, because the triangles are
  // read here without a range check. Flags 1, 1, 0 answer kIntMixed at the third triangle; 1, 1, 1
  // answers 1.
  if (list.empty()) return kIntNone;
  const int first = get(triangles[static_cast<size_t>(list.front())]) ? 1 : 0;
  for (int t : list) {
    if ((get(triangles[static_cast<size_t>(t)]) ? 1 : 0) != first) return kIntMixed;
  }
  return first;
}

// Integer text, or empty when the values differ.
QString FlagText(int value) {
  return value == kIntMixed ? QString() : PropIntText(value);
}

// A mapping parameter's index of a property id, or -1.
int MappingIndexOf(int propertyId) {
  // These indices are the layout of uvParms: angle in degrees, width, height, two offsets in
  // hundredths of a texture, then two flips. ComputeMapping reads the slots by number, and the
  // undo records store the index or the order, so the numbering must stay the same in all of them.
  switch (propertyId) {
    case CustomModel::kPropMapAngle: return 0;
    case CustomModel::kPropMapWidth: return 1;
    case CustomModel::kPropMapHeight: return 2;
    case CustomModel::kPropMapOffsetX: return 3;
    case CustomModel::kPropMapOffsetY: return 4;
    case CustomModel::kPropFlipHorizontal: return 5;
    case CustomModel::kPropFlipVertical: return 6;
    default: return -1;
  }
}

// The low byte goes first whatever the machine's own byte order, and GetWord reads it back the
// same way: 0x12345678 becomes 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

uint32_t GetWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The numbers of a comma-separated line (as far as they parse).
QStringList SplitValues(const QString& text) {
  return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// The fields of a line of integers: false when fewer than count parse as
// non-negative numbers.
bool ParseUInts(const QStringList& fields, int count, std::vector<uint32_t>& out) {
  // Fields beyond count are ignored here, which lets a triangle line carry its seven mapping
  // parameters after the integers. When a field fails, out may already be partly filled, so it
  // must not be used after a false answer.
  if (fields.size() < count) return false;
  out.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    const qulonglong value = fields[i].trimmed().toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull) return false;
    out[static_cast<size_t>(i)] = static_cast<uint32_t>(value);
  }
  return true;
}

}  // namespace

// ---- Edit triangles and value queries.

void CustomModel::GetEditTriangles(std::vector<int>& out) const {
  // Inside sub-object mode the edit set is the selection alone, so an empty selection gives an
  // empty list and the setters then change nothing. Outside it, or without a scene, it is the
  // whole model. Selected indices that no longer name a triangle are dropped, which is what allows
  // callers to index triangles_ without checking again.
  out.clear();
  const ObjectScene* scene = GetObjectScene();
  if (scene != nullptr && scene->IsSubObjectMode()) {
    for (int t : selectedTriangles_) {
      if (t >= 0 && static_cast<size_t>(t) < triangles_.size()) out.push_back(t);
    }
    return;
  }
  out.reserve(triangles_.size());
  for (size_t i = 0; i < triangles_.size(); ++i) out.push_back(static_cast<int>(i));
}

QString CustomModel::GetTextureName() const {
  std::vector<int> list;
  GetEditTriangles(list);
  // An empty answer stands both for no edit triangles and for textures that differ, so a caller
  // cannot tell the two apart from it.
  if (list.empty()) return QString();
  const QString& first = triangles_[static_cast<size_t>(list.front())].texture;
  for (int t : list) {
    if (!SameTexture(triangles_[static_cast<size_t>(t)].texture, first)) return QString();
  }
  return first;
}

// Unlike the flag queries, this one answers -1 for no edit triangles and -2 for shaders that
// differ.
int CustomModel::GetShader() const {
  std::vector<int> list;
  GetEditTriangles(list);
  if (list.empty()) return -1;
  const int first = triangles_[static_cast<size_t>(list.front())].shader;
  for (int t : list) {
    if (triangles_[static_cast<size_t>(t)].shader != first) return -2;
  }
  return first;
}

int CustomModel::GetTwoSided() const {
  std::vector<int> list;
  GetEditTriangles(list);
  return CommonFlag(triangles_, list, [](const CustomModelTri& t) { return t.twoSided; });
}

int CustomModel::GetEnableBump() const {
  std::vector<int> list;
  GetEditTriangles(list);
  return CommonFlag(triangles_, list, [](const CustomModelTri& t) { return t.enableBump; });
}

int CustomModel::GetSetMapping() const {
  std::vector<int> list;
  GetEditTriangles(list);
  return CommonFlag(triangles_, list, [](const CustomModelTri& t) { return t.setMapping; });
}

// Each value is compared with the one before it in the list rather than with the first, and the
// first value is the answer. Widths of 12, 12, 24 give kFloatMixed at the third triangle. An index
// outside 0 to 6 is answered like an empty edit set.
float CustomModel::GetMappingValue(int index) const {
  if (index < 0 || index >= 7) return kFloatNone;
  std::vector<int> list;
  GetEditTriangles(list);
  if (list.empty()) return kFloatNone;
  const size_t i = static_cast<size_t>(index);
  float previous = triangles_[static_cast<size_t>(list.front())].uvParms[i];
  for (int t : list) {
    const float value = triangles_[static_cast<size_t>(t)].uvParms[i];
    if (std::fabs(value - previous) >= kTolerance) return kFloatMixed;
    previous = value;
  }
  return triangles_[static_cast<size_t>(list.front())].uvParms[i];
}

int CustomModel::GetMappingFlag(int index) const {
  const float value = GetMappingValue(index);
  if (value == kFloatNone) return static_cast<int>(kFloatNone);
  if (value == kFloatMixed) return kIntNone;
  return static_cast<int>(value);
}

// The height is the world-space y, not the stored object-space one, so it follows the placing of
// the object. It exists only in sub-object mode; a selection without a valid vertex gives
// kFloatNone, the same answer as being outside that mode.
float CustomModel::GetVertexElevation() const {
  const ObjectScene* scene = GetObjectScene();
  if (scene == nullptr || !scene->IsSubObjectMode()) return kFloatNone;
  bool any = false;
  float previous = 0.0f;
  float first = 0.0f;
  for (int v : selectedVertices_) {
    if (v < 0 || static_cast<size_t>(v) >= vertices_.size()) continue;
    const float height = WorldVertex(v).y;
    if (!any) {
      first = height;
    } else if (std::fabs(height - previous) >= kTolerance) {
      return kFloatMixed;
    }
    previous = height;
    any = true;
  }
  return any ? first : kFloatNone;
}

// ---- Setters.

bool CustomModel::SetTexture(const QString& name) {
  // The answer is true only when at least one triangle really took a new value, and SetSurfaceProp
  // rebuilds the model on that answer. SetShader, SetTwoSided and SetEnableBump follow the same
  // pattern.
  std::vector<int> list;
  GetEditTriangles(list);
  bool changed = false;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    if (SameTexture(tri.texture, name)) continue;
    tri.texture = name;
    changed = true;
  }
  return changed;
}

bool CustomModel::SetShader(int shader) {
  std::vector<int> list;
  GetEditTriangles(list);
  bool changed = false;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    if (tri.shader == shader) continue;
    tri.shader = shader;
    changed = true;
  }
  return changed;
}

bool CustomModel::SetTwoSided(bool on) {
  std::vector<int> list;
  GetEditTriangles(list);
  bool changed = false;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    if (tri.twoSided == on) continue;
    tri.twoSided = on;
    changed = true;
  }
  return changed;
}

bool CustomModel::SetEnableBump(bool on) {
  std::vector<int> list;
  GetEditTriangles(list);
  bool changed = false;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    if (tri.enableBump == on) continue;
    tri.enableBump = on;
    changed = true;
  }
  return changed;
}

bool CustomModel::SetSetMapping(bool on) {
  std::vector<int> list;
  GetEditTriangles(list);
  std::vector<int> switchedOn;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    if (tri.setMapping == on) continue;
    tri.setMapping = on;
    // Only triangles that go from off to on are projected; those already mapped keep their UVs.
    // Switching off leaves the last computed UVs in place, so nothing is collected and the answer
    // is false.
    if (on) switchedOn.push_back(t);
  }
  ComputeMapping(switchedOn);
  return !switchedOn.empty();
}

bool CustomModel::SetMappingValue(int index, float value) {
  // A value that is not finite is refused before it can reach uvParms, since ComputeMapping would
  // carry it into the UVs of every triangle that uses it.
  if (index < 0 || index >= 7 || !std::isfinite(value)) return false;
  std::vector<int> list;
  GetEditTriangles(list);
  std::vector<int> mapped;
  for (int t : list) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    float& parm = tri.uvParms[static_cast<size_t>(index)];
    if (std::fabs(parm - value) < kTolerance) continue;
    parm = value;
    // The parameter is stored on unmapped triangles too, where it waits until mapping is switched
    // on. Only mapped ones have UVs that depend on it, so only they are recomputed, and they alone
    // decide the answer.
    if (tri.setMapping) mapped.push_back(t);
  }
  ComputeMapping(mapped);
  return !mapped.empty();
}

bool CustomModel::SetVertexElevation(float height) {
  const ObjectScene* scene = GetObjectScene();
  if (scene == nullptr || !scene->IsSubObjectMode() || !std::isfinite(height)) return false;
  bool changed = false;
  for (int v : selectedVertices_) {
    if (v < 0 || static_cast<size_t>(v) >= vertices_.size()) continue;
    Point3 world = WorldVertex(v);
    if (std::fabs(world.y - height) < kTolerance) continue;
    world.y = height;
    // The vertex is moved in world space and taken back through the inverse world matrix, so its
    // world x and z stay as they were. On a tilted object this can change all three stored
    // coordinates, and writing the height straight into the stored y would move the vertex along
    // the wrong axis.
    vertices_[static_cast<size_t>(v)] = TransformCoord(world, inverseWorld_);
    changed = true;
  }
  return changed;
}

// ---- Planar mapping.

void CustomModel::ComputeMapping(const std::vector<int>& triangles) {
  // UVs come from projecting each triangle flat along one of three perpendicular axes. The axes
  // are chosen once from the whole list, so triangles mapped in one call line up with each other,
  // and the same triangle can get a different projection when it is mapped in other company. The
  // triangle indices must be valid.
  if (triangles.empty()) return;
  const Matrix4& w = world_;
  std::vector<Point3> normals;
  normals.reserve(triangles.size());
  Point3 sum;
  for (int t : triangles) {
    const CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    Point3 n;
    TriangleNormal(n, WorldVertex(tri.v[0]), WorldVertex(tri.v[1]), WorldVertex(tri.v[2]));
    normals.push_back(n);
    sum = sum + n;
  }
  // Normals that point opposite ways cancel: an upward and an equal downward one sum to zero, as
  // do the sides of a closed box. Such a sum has no usable direction and normalizing it would be
  // meaningless, so the world z axis takes its place.
  Point3 direction(0.0f, 0.0f, 1.0f);
  if (sum.Length() >= 0.01f) {
    direction = sum;
    direction.Normalize();
  }

  Matrix4 frames[3];
  MakeLookAtMatrix(frames[0], Point3(), direction, Point3(0.0f, 1.0f, 0.0f));
  // The second and third frames are the first one turned by 90 degrees, which gives faces that
  // stand edge-on to the main direction a projection of their own. In the main frame alone they
  // would collapse to a line in the texture.
  frames[1] = frames[0] * Matrix4::RotationX(kHalfTurn);
  frames[2] = frames[0] * Matrix4::RotationY(kHalfTurn);
  Point3 axes[3];
  Matrix4 projections[3];
  for (int k = 0; k < 3; ++k) {
    Matrix4 inverse = frames[k];
    inverse.Invert();
    // Each frame turns world directions into view directions, so its inverse takes the view's z
    // axis back to the world direction that the frame looks along. The face normals are in world
    // space and can then be compared with it.
    axes[k] = TransformNormal(Point3(0.0f, 0.0f, 1.0f), inverse);
    if (axes[k].Length() > kTolerance) axes[k].Normalize();
    // The world matrix comes first in the product, then the frame, so one matrix takes a stored
    // vertex directly to the projection plane. Measuring in world space keeps width and height in
    // world units even when the object is scaled.
    projections[k] = w * frames[k];
  }

  for (size_t i = 0; i < triangles.size(); ++i) {
    CustomModelTri& tri = triangles_[static_cast<size_t>(triangles[i])];
    const Point3& n = normals[i];
    int frame = 0;
    // The absolute value lets a face and its reverse share a frame. With 0.6 against the first
    // axis, -0.8 against the second and 0 against the third, the second frame wins at 0.8. On a
    // tie the earlier frame stays, because a later one must be strictly better.
    float best = std::fabs(n.Dot(axes[0]));
    for (int k = 1; k < 3; ++k) {
      const float value = std::fabs(n.Dot(axes[k]));
      if (value > best) {
        best = value;
        frame = k;
      }
    }
    const std::array<float, 7>& p = tri.uvParms;
    Matrix4 m = projections[frame];
    m.RotateZ(p[0] * kRadiansPerDegree);
    // Width and height are the world size of one texture repeat: at a width of 72, two points 36
    // apart across the texture differ by 0.5 in u. The floor of 1 keeps a zero or negative size
    // from dividing by zero or mirroring the picture.
    float sx = 1.0f / std::max(p[1], 1.0f);
    float sy = 1.0f / std::max(p[2], 1.0f);
    if (p[5] > kTolerance) sx = -sx;
    if (p[6] > kTolerance) sy = -sy;
    // The y scale is negated because v runs down the texture while the view's y runs up. A height
    // of 36 therefore gives -1/36, and +1/36 with the vertical flip set.
    m.Scale(sx, -sy, 1.0f);
    // The offsets are added to the finished matrix's translation row, so neither the angle nor the
    // size affects them. An offset of 25 moves the texture by 0.25, a quarter of a repeat,
    // whatever the width.
    m(3, 0) += p[3] / 100.0f;
    m(3, 1) += p[4] / 100.0f;
    for (int c = 0; c < 3; ++c) {
      const int v = tri.v[static_cast<size_t>(c)];
      // A corner without a valid vertex keeps the UV it had; the other corners are still mapped.
      if (v < 0 || static_cast<size_t>(v) >= vertices_.size()) continue;
      const Point3 uv = TransformCoord(vertices_[static_cast<size_t>(v)], m);
      tri.uv[static_cast<size_t>(c)] = Point2(uv.x, uv.y);
    }
  }
}

// ---- Undo records.

void CustomModel::WriteTriangleSet(const std::vector<int>& triangles,
                                   PersistStream& stream) const {
  // Corners that share a normal or a UV refer to one table entry. Insert is offered the next free
  // table position and gives back the position to use, with a flag telling whether the entry is
  // new; only then is it appended, which keeps the map and the vector in step.
  PointMap normalMap;
  std::vector<Point3> normals;
  PointMap uvMap;
  std::vector<Point2> uvs;
  std::vector<QString> textures;
  std::vector<std::array<uint32_t, 13>> lines;
  std::vector<int> listed;
  for (int t : triangles) {
    if (t < 0 || static_cast<size_t>(t) >= triangles_.size()) continue;
    const CustomModelTri& tri = triangles_[static_cast<size_t>(t)];
    // The integer fields are the triangle index, three vertices, three normals, three UVs, the
    // texture, the shader and the flags, at positions 0, 1, 4, 7, 10, 11 and 12. ReadTriangleSet
    // relies on the same positions. The line's own number is only its place in the record: T0 can
    // describe triangle 17.
    std::array<uint32_t, 13> line{};
    line[0] = static_cast<uint32_t>(t);
    for (int c = 0; c < 3; ++c) {
      const size_t k = static_cast<size_t>(c);
      line[1 + k] = static_cast<uint32_t>(tri.v[k]);
      const auto normal = normalMap.Insert(tri.normal[k], static_cast<int32_t>(normals.size()));
      if (normal.second) normals.push_back(tri.normal[k]);
      line[4 + k] = static_cast<uint32_t>(normal.first);
      // UVs go through the same kind of point map as normals, with z fixed at zero so that only u
      // and v tell them apart.
      const Point3 uvKey(tri.uv[k].x, tri.uv[k].y, 0.0f);
      const auto uv = uvMap.Insert(uvKey, static_cast<int32_t>(uvs.size()));
      if (uv.second) uvs.push_back(tri.uv[k]);
      line[7 + k] = static_cast<uint32_t>(uv.first);
    }
    size_t texture = 0;
    while (texture < textures.size() && textures[texture] != tri.texture) ++texture;
    if (texture == textures.size()) textures.push_back(tri.texture);
    line[10] = static_cast<uint32_t>(texture);
    line[11] = static_cast<uint32_t>(tri.shader) & 0xFFu;
    line[12] = (tri.twoSided ? kFlagTwoSided : 0) | (tri.setMapping ? kFlagSetMapping : 0) |
               (tri.enableBump ? kFlagEnableBump : 0) | (tri.roughcut ? kFlagRoughcut : 0);
    lines.push_back(line);
    listed.push_back(t);
  }

  // Normals and UVs are written with every digit a float holds, so that an
  // undo brings back exactly the values it replaced.
  stream.WriteInt("FileVersion", kTriangleSetVersion);
  // The count is taken from the lines built, not from the list passed in, because indices out of
  // range were skipped on the way.
  stream.WriteInt("NumTris", static_cast<int32_t>(lines.size()));
  stream.WriteInt("NumNormals", static_cast<int32_t>(normals.size()));
  stream.WriteInt("NumUV", static_cast<int32_t>(uvs.size()));
  stream.WriteInt("NumTex", static_cast<int32_t>(textures.size()));
  for (size_t i = 0; i < normals.size(); ++i) {
    stream.WriteString(platform::CFormat("N%d", static_cast<int>(i)),
                       platform::CFormat("%.9g,%.9g,%.9g", normals[i].x, normals[i].y,
                                         normals[i].z));
  }
  for (size_t i = 0; i < uvs.size(); ++i) {
    stream.WriteString(platform::CFormat("U%d", static_cast<int>(i)),
                       platform::CFormat("%.9g,%.9g", uvs[i].x, uvs[i].y));
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    stream.WritePath(platform::CFormat("M%d", static_cast<int>(i)), textures[i]);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    QString text;
    for (size_t k = 0; k < 13; ++k) {
      if (k > 0) text += QLatin1Char(',');
      text += platform::CFormat("%u", lines[i][k]);
    }
    const CustomModelTri& tri = triangles_[static_cast<size_t>(listed[i])];
    // Mapped triangles have 20 fields, the 13 integers plus seven parameters, and the others stop
    // at 13. The reader tells the two apart by the number of fields.
    if (tri.setMapping) {
      for (float value : tri.uvParms) text += platform::CFormat(",%.9g", value);
    }
    stream.WriteString(platform::CFormat("T%d", static_cast<int>(i)), text);
  }
}

// With resize the record sets the number of triangles; without it, as in undo, the lines overwrite
// triangles of the existing model by index and the others stay untouched. The vertices must
// already be in place, since each corner is checked against them.
void CustomModel::ReadTriangleSet(PersistStream& stream, bool resize) {
  int32_t version = 0;
  int32_t count = 0;
  int32_t normalCount = 0;
  int32_t uvCount = 0;
  int32_t textureCount = 0;
  stream.ReadInt("FileVersion", version, 0);
  stream.ReadInt("NumTris", count, 0);
  stream.ReadInt("NumNormals", normalCount, 0);
  stream.ReadInt("NumUV", uvCount, 0);
  stream.ReadInt("NumTex", textureCount, 0);
  // The counts are checked against what the lines can name: a damaged
  // record reads nothing rather than allocate without bound.
  if (resize) {
    if (count < 0 || count > kMaxRecordTriangles) return;
    triangles_.resize(static_cast<size_t>(count));
  }
  const int64_t limit = static_cast<int64_t>(triangles_.size());
  // A triangle has three corners and one texture, so a record for 10 triangles can need at most 30
  // normals, 30 UVs and 10 textures. The limit is computed in 64 bits, so tripling it cannot
  // overflow.
  if (count < 0 || count > limit || normalCount < 0 || normalCount > 3 * limit || uvCount < 0 ||
      uvCount > 3 * limit || textureCount < 0 || textureCount > limit) {
    return;
  }

  std::vector<Point3> normals(static_cast<size_t>(normalCount));
  for (int32_t i = 0; i < normalCount; ++i) {
    stream.ReadPoint3(platform::CFormat("N%d", i), normals[static_cast<size_t>(i)], Point3());
  }
  std::vector<Point2> uvs(static_cast<size_t>(uvCount));
  for (int32_t i = 0; i < uvCount; ++i) {
    stream.ReadPoint2(platform::CFormat("U%d", i), uvs[static_cast<size_t>(i)], Point2());
  }
  std::vector<QString> textures(static_cast<size_t>(textureCount));
  for (int32_t i = 0; i < textureCount; ++i) {
    stream.ReadPath(platform::CFormat("M%d", i), textures[static_cast<size_t>(i)], QString());
  }

  const size_t vertexCount = vertices_.size();
  for (int32_t i = 0; i < count; ++i) {
    QString text;
    // A line that is missing, does not parse or names an entry that does not exist is skipped by
    // itself; the lines around it still take effect.
    if (!stream.ReadString(platform::CFormat("T%d", i), text, QString())) continue;
    const QStringList fields = SplitValues(text);
    std::vector<uint32_t> values;
    if (!ParseUInts(fields, 13, values)) continue;
    // Every number must name an entry that exists.
    if (values[0] >= triangles_.size() || values[10] >= textures.size()) continue;
    bool valid = true;
    for (int k = 0; k < 3 && valid; ++k) {
      valid = values[1 + static_cast<size_t>(k)] < vertexCount &&
              values[4 + static_cast<size_t>(k)] < normals.size() &&
              values[7 + static_cast<size_t>(k)] < uvs.size();
    }
    if (!valid) continue;
    CustomModelTri tri;
    for (size_t k = 0; k < 3; ++k) {
      tri.v[k] = static_cast<int32_t>(values[1 + k]);
      tri.normal[k] = normals[values[4 + k]];
      tri.uv[k] = uvs[values[7 + k]];
    }
    tri.texture = textures[values[10]];
    tri.shader = static_cast<int>(values[11]);
    const uint32_t flags = values[12];
    tri.twoSided = (flags & kFlagTwoSided) != 0;
    tri.setMapping = (flags & kFlagSetMapping) != 0;
    tri.roughcut = (flags & kFlagRoughcut) != 0;
    // Records before version 200 are read with surface detail on, whatever their flag bit says.
    tri.enableBump = version > 199 ? (flags & kFlagEnableBump) != 0 : true;
    if (fields.size() >= 20) {
      std::array<float, 7> parms{};
      bool ok = true;
      for (size_t k = 0; k < 7 && ok; ++k) {
        parms[k] = fields[13 + static_cast<int>(k)].trimmed().toFloat(&ok);
        ok = ok && std::isfinite(parms[k]);
      }
      // The seven parameters are taken together or not at all: one that fails to parse or is not
      // finite leaves the set that a new CustomModelTri starts with, as does a line without them.
      if (ok) tri.uvParms = parms;
    }
    // The polygon stays until the next rebuild recomputes it.
    tri.polygon = triangles_[values[0]].polygon;
    triangles_[values[0]] = std::move(tri);
  }
}

void CustomModel::SaveVertexPositions(const std::vector<int>& vertices,
                                      PersistStream& stream) const {
  std::vector<int> listed;
  for (int v : vertices) {
    if (v >= 0 && static_cast<size_t>(v) < vertices_.size()) listed.push_back(v);
  }
  stream.WriteInt("NumPoints", static_cast<int32_t>(listed.size()));
  for (size_t i = 0; i < listed.size(); ++i) {
    // The stored object-space position is written, not the world one, so RestoreVertexPositions
    // can put it back without any matrix. Each line carries the vertex index first, since the
    // selection need not be a continuous run.
    const Point3& p = vertices_[static_cast<size_t>(listed[i])];
    stream.WriteString(platform::CFormat("P%d", static_cast<int>(i)),
                       platform::CFormat("%d,%.9g,%.9g,%.9g", listed[i], p.x, p.y, p.z));
  }
}

// The record is a run of 32-bit words: the parameter index, the number of pairs, then a triangle
// index and a value for each pair. Three triangles take 8 + 3 * 8 = 32 bytes. The float is stored
// as its bits, so no digits are lost.
std::vector<uint8_t> CustomModel::SaveMappingValues(int index,
                                                    const std::vector<int>& triangles) const {
  std::vector<uint8_t> out;
  if (index < 0 || index >= 7) return out;
  std::vector<int> listed;
  for (int t : triangles) {
    if (t >= 0 && static_cast<size_t>(t) < triangles_.size()) listed.push_back(t);
  }
  PutWord(out, static_cast<uint32_t>(index));
  PutWord(out, static_cast<uint32_t>(listed.size()));
  for (int t : listed) {
    PutWord(out, static_cast<uint32_t>(t));
    uint32_t bits = 0;
    const float value = triangles_[static_cast<size_t>(t)].uvParms[static_cast<size_t>(index)];
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(out, bits);
  }
  return out;
}

void CustomModel::RestoreTriangleSet(const std::vector<uint8_t>& blob) {
  if (blob.empty()) return;
  MemStream memory;
  if (!memory.LoadBytes(blob.data(), static_cast<uint32_t>(blob.size()), kOpenRead, kTextBinary)) {
    return;
  }
  PersistStream reader(&memory, true, false);
  // Resizing is off because the record may cover only a selection; its count must not become the
  // size of the model.
  ReadTriangleSet(reader, false);
}

void CustomModel::RestoreMappingValues(const std::vector<uint8_t>& blob) {
  // i, count, then count pairs: the size must match exactly.
  if (blob.size() < 8) return;
  const uint32_t index = GetWord(blob.data());
  const uint32_t count = GetWord(blob.data() + 4);
  // For 32 bytes, (32 - 8) / 8 = 3 must equal the stored count. Dividing the size instead of
  // multiplying the count means that a huge count cannot overflow and pass, and the pair reads
  // below stay inside the blob.
  if (index >= 7 || (blob.size() - 8) / 8 != count || (blob.size() - 8) % 8 != 0) return;
  std::vector<int> mapped;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* pair = blob.data() + 8 + 8 * static_cast<size_t>(i);
    const uint32_t t = GetWord(pair);
    const uint32_t bits = GetWord(pair + 4);
    if (t >= triangles_.size()) continue;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    CustomModelTri& tri = triangles_[t];
    tri.uvParms[index] = value;
    if (tri.setMapping) mapped.push_back(static_cast<int>(t));
  }
  // This record holds parameters, not UVs, so the UVs of mapped triangles are projected anew. It
  // must follow the loop, because the projection axes come from all the listed triangles together.
  ComputeMapping(mapped);
}

void CustomModel::RestoreVertexPositions(const std::vector<uint8_t>& blob) {
  if (blob.empty()) return;
  MemStream memory;
  if (!memory.LoadBytes(blob.data(), static_cast<uint32_t>(blob.size()), kOpenRead, kTextBinary)) {
    return;
  }
  PersistStream reader(&memory, true, false);
  int32_t count = 0;
  reader.ReadInt("NumPoints", count, 0);
  // The count bounds the loop before any line is read, so a record cannot claim more points than
  // the model has vertices.
  if (count < 0 || static_cast<size_t>(count) > vertices_.size()) return;
  for (int32_t i = 0; i < count; ++i) {
    QString text;
    reader.ReadString(platform::CFormat("P%d", i), text, QStringLiteral("0,0,0,0"));
    const QStringList fields = SplitValues(text);
    if (fields.size() < 4) continue;
    bool ok = false;
    const int index = fields[0].trimmed().toInt(&ok);
    if (!ok || index < 0 || static_cast<size_t>(index) >= vertices_.size()) continue;
    Point3 p;
    bool okX = false;
    bool okY = false;
    bool okZ = false;
    p.x = fields[1].trimmed().toFloat(&okX);
    p.y = fields[2].trimmed().toFloat(&okY);
    p.z = fields[3].trimmed().toFloat(&okZ);
    if (!okX || !okY || !okZ || !std::isfinite(p.x) || !std::isfinite(p.y) ||
        !std::isfinite(p.z)) {
      // A point is taken only when all three coordinates are finite numbers; otherwise the vertex
      // keeps its present position and the next line is tried.
      continue;
    }
    vertices_[static_cast<size_t>(index)] = p;
  }
}

// ---- Surface properties.

void CustomModel::SetSurfaceProp(int propertyId, const QString& text, const BlobList* blocks) {
  // A blob with content means undo or redo: the old state is read from it and the text is ignored.
  // Without one, the text is a new value for the edit triangles or the selected vertices. A null
  // block list counts as no blob.
  uint32_t size = 0;
  const uint8_t* bytes = blocks != nullptr ? blocks->Get(kUndoBlob, &size) : nullptr;
  const std::vector<uint8_t> blob =
      bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
  const bool restoring = !blob.empty();
  bool changed = false;
  switch (propertyId) {
    case kPropTexture:
      if (restoring) RestoreTriangleSet(blob);
      else changed = SetTexture(text);
      break;
    case kPropShader:
      if (restoring) RestoreTriangleSet(blob);
      else changed = SetShader(ParsePropInt(text));
      break;
    case kPropSetMapping:
      // Switching mapping on overwrites UVs, which the flag alone could not bring back. Undo
      // therefore restores whole triangle lines, including their UVs.
      if (restoring) RestoreTriangleSet(blob);
      else changed = SetSetMapping(ParsePropInt(text) > 0);
      break;
    case kPropEnableBump:
      if (restoring) RestoreTriangleSet(blob);
      else changed = SetEnableBump(ParsePropInt(text) > 0);
      break;
    case kPropTwoSided:
      if (restoring) RestoreTriangleSet(blob);
      else changed = SetTwoSided(ParsePropInt(text) > 0);
      break;
    case kPropVertexElevation:
      if (restoring) RestoreVertexPositions(blob);
      else changed = SetVertexElevation(ParsePropFloat(text));
      break;
    default: {
      const int index = MappingIndexOf(propertyId);
      // An id that is no surface property leaves here, before the rebuild below.
      if (index < 0) return;
      if (restoring) RestoreMappingValues(blob);
      else changed = SetMappingValue(index, ParsePropFloat(text));
      break;
    }
  }
  // A restore always rebuilds, since the restoring methods do not report what they changed. A new
  // value does so only when its setter answered true.
  if (restoring || changed) Rebuild();
}

// Besides the current value as text, this fills the blob that SetSurfaceProp later restores from,
// so it has to be called before the change it is to undo. With null blocks only the text is
// produced.
void CustomModel::GetSurfaceProp(int propertyId, QString& out, BlobList* blocks) const {
  std::vector<int> edit;
  GetEditTriangles(edit);
  const auto storeTriangleSet = [&]() {
    if (blocks == nullptr || edit.empty()) return;
    DynMemStream memory;
    {
      // The inner scope ends the writer's life before the stream's bytes are taken, so anything it
      // does on destruction is finished by then. The elevation case below uses the same order.
      PersistStream writer(&memory, false, false);
      WriteTriangleSet(edit, writer);
    }
    blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kUndoBlob);
  };
  switch (propertyId) {
    case kPropTexture:
      out = GetTextureName();
      storeTriangleSet();
      return;
    case kPropShader:
      out = PropIntText(GetShader());
      storeTriangleSet();
      return;
    case kPropSetMapping:
      out = FlagText(GetSetMapping());
      storeTriangleSet();
      return;
    case kPropEnableBump:
      out = FlagText(GetEnableBump());
      storeTriangleSet();
      return;
    case kPropTwoSided:
      out = FlagText(GetTwoSided());
      storeTriangleSet();
      return;
    case kPropVertexElevation: {
      const float value = GetVertexElevation();
      // Differing heights become empty text, while the answer for no vertex is still written as a
      // number.
      out = value == kFloatMixed ? QString() : PropFloatText(value);
      if (blocks != nullptr && !selectedVertices_.empty()) {
        DynMemStream memory;
        {
          PersistStream writer(&memory, false, false);
          SaveVertexPositions(selectedVertices_, writer);
        }
        blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kUndoBlob);
      }
      return;
    }
    default:
      break;
  }
  const int index = MappingIndexOf(propertyId);
  if (index < 0) return;
  // Indices 5 and 6 are the flips, written as integers; the angle, sizes and offsets below them
  // are written as floats.
  if (index >= 5) {
    out = PropIntText(GetMappingFlag(index));
  } else {
    const float value = GetMappingValue(index);
    out = value == kFloatMixed ? QString() : PropFloatText(value);
  }
  if (blocks != nullptr && !edit.empty()) {
    // A single parameter needs only index and value pairs, far less than the full triangle lines
    // used for the other surface properties.
    const std::vector<uint8_t> record = SaveMappingValues(index, edit);
    blocks->Set(record.data(), static_cast<uint32_t>(record.size()), kUndoBlob);
  }
}

// The values shown come from the same queries as GetSurfaceProp, but the answers for none and for
// differing values are passed on here as they are, without being turned into text.
void CustomModel::AddSurfaceRecords(PropRecordList& list) {
  const QString className = GetClassName();
  AddTexturePropRecord(kPropTexture, GetTextureName(), QString::fromLatin1(kTextureFolders),
                       platform::LoadString(kMaterialLabelId),
                       platform::LoadString(kMaterialsCategoryId), list, kClassCustomModel, 0);
  // The label and the shader names travel as one string, with the label before the first comma.
  list.Add(PropRecord::InitIndex(kPropShader, GetShader(), kUIListBox,
                                 platform::LoadString(kShaderLabelId) + QLatin1Char(',') +
                                     platform::LoadString(kShaderItemsId),
                                 QString(), 0));
  list.Add(PropRecord::InitInt(kPropSetMapping, GetSetMapping(),
                               platform::LoadString(kSetMappingId), kUICheckbox, QString(), 0));
  // The lower limit of 1 for width and height agrees with the floor that ComputeMapping applies
  // when it divides by them.
  list.Add(PropRecord::InitFloat(kPropMapWidth, kKindLength, GetMappingValue(1), 0, 1.0f, 18000.0f,
                                 platform::LoadString(kWidthId), 6.0f, 360.0f, 1, 0));
  list.Add(PropRecord::InitFloat(kPropMapHeight, kKindLength, GetMappingValue(2), 0, 1.0f,
                                 18000.0f, platform::LoadString(kHeightId), 6.0f, 360.0f, 1, 0));
  list.Add(PropRecord::InitFloat(kPropMapAngle, kKindAngle, GetMappingValue(0), 0, -180.0f, 180.0f,
                                 platform::LoadString(kAngleId), kPropNoSelection, kPropNoValue, 1,
                                 0));
  // The offsets run from 0 to 100 because ComputeMapping divides them by 100: the whole range is
  // one repeat of the texture.
  list.Add(PropRecord::InitFloat(kPropMapOffsetX, kKindNumber, GetMappingValue(3), 0, 0.0f, 100.0f,
                                 platform::LoadString(kOffsetXId), kPropNoSelection, kPropNoValue,
                                 1, 0));
  list.Add(PropRecord::InitFloat(kPropMapOffsetY, kKindNumber, GetMappingValue(4), 0, 0.0f, 100.0f,
                                 platform::LoadString(kOffsetYId), kPropNoSelection, kPropNoValue,
                                 1, 0));
  list.Add(PropRecord::InitInt(kPropFlipHorizontal, GetMappingFlag(5),
                               platform::LoadString(kFlipHorizontalId), kUICheckbox,
                               QStringLiteral("0,2"), 0));
  list.Add(PropRecord::InitInt(kPropFlipVertical, GetMappingFlag(6),
                               platform::LoadString(kFlipVerticalId), kUICheckbox,
                               QStringLiteral("1,2"), 0));
  list.Add(PropRecord::InitInt(kPropEnableBump, GetEnableBump(), platform::LoadString(kEnableBumpId),
                               kUICheckbox, QString(), 0));

  // The editing records.
  list.Add(PropRecord(kPropAdvancedGroup, platform::LoadString(kAdvancedGroupId), kUIGroup,
                      QStringLiteral("1"), className));
  list.Add(PropRecord(kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle, QString(),
                      QString()));
  list.Add(PropRecord(kPropEditPolygons, platform::LoadString(kEditPolygonsId), kUIToggle,
                      QStringLiteral("1,2"), QString()));
  list.Add(PropRecord(kPropSelectConnected, platform::LoadString(kSelectConnectedId), kUIButton,
                      QStringLiteral("0,2"), QString()));
  list.Add(PropRecord(kPropSelectSameMaterial, platform::LoadString(kSelectSameMaterialId),
                      kUIButton, QStringLiteral("1,2"), QString()));
  list.Add(PropRecord(kPropFlip, platform::LoadString(kFlipId), kUIButton, QStringLiteral("0,2"),
                      QString()));
  list.Add(PropRecord(kPropSmoothness, platform::LoadString(kSmoothnessId), kUIButton,
                      QStringLiteral("1,2"), QString()));
  list.Add(PropRecord::InitInt(kPropTwoSided, GetTwoSided(), platform::LoadString(kTwoSidedId),
                               kUICheckbox, QString(), 0));
  // Elevations may be negative, since the value is a world height and not a size.
  list.Add(PropRecord::InitFloat(kPropVertexElevation, kKindLength, GetVertexElevation(), 0,
                                 -1800.0f, 1800.0f, platform::LoadString(kElevationId), 0.0f,
                                 600.0f, 1, 0));
}
