/*
 * Turns one vertex of a draw into the clip-space position, texture coordinates and colour of an
 * SwVertex. A program finds its vertex by index in one of the byte streams the state points to,
 * multiplies the position by a matrix, and then fills coordinates and colour through small shared
 * steps. Those steps write straight into the same output vertex, so a later step replaces what an
 * earlier one left, and several programs rely on that to override alpha or depth. The programs
 * keep no data between calls and only read the state. A closing table tells which streams each
 * program reads and must agree with the program bodies.
 */
#include "render/swvertexprograms.h"

#include <cmath>
#include <cstring>

#include "objects/terrain/terrain.h"

// Every step is written out in single precision with a fixed order of
// operations, so that a vertex comes out the same on every machine.

namespace swvertexprograms_detail {

// Vertex layouts of the streams, in bytes.
constexpr int kStrideA = 32;     // position, normal, u, v
// The 24 bytes are 12 of position, 4 of colour and 8 of coordinates. The header's kSwStreamStrides
// repeats these sizes, so a layout change has to be made in both places.
constexpr int kStrideB = 24;     // position, colour, u, v
constexpr int kStrideC = 28;     // screen x, y, z, rhw, colour, u, v
constexpr int kStrideD = 16;     // position, packed normal
constexpr int kStrideLine = 16;  // position, colour
constexpr int kStrideColour = 4;

// Copies the bytes because a stream is a plain byte pointer, which may not be aligned for a float
// and may not be read through a float pointer.
inline float LoadFloat(const uint8_t* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline Point3 LoadPoint(const uint8_t* at) {
  return Point3(LoadFloat(at), LoadFloat(at + 4), LoadFloat(at + 8));
}

// Limits only from above: a negative value passes through, and a NaN fails the comparison and
// comes out as 255.
inline float LimitTo255(float value) { return value < 255.0f ? value : 255.0f; }

// The vector divided by its length when that length exceeds `minimum`;
// otherwise unchanged.
inline Point3 NormalisedAbove(const Point3& v, float minimum) {
  // The comparison below is strict, so even with a minimum of 0 a zero vector is returned as it is
  // and nothing is divided by zero.
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > minimum) return Point3(v.x / length, v.y / length, v.z / length);
  return v;
}

// (p, 1) x M without the fourth column.
inline Point3 TransformAffine(const Point3& p, const Matrix4& m) {
  // Vectors are rows, so the translation sits in elements 12 to 14 and each result component takes
  // every fourth element.
  return Point3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

// (q, 1) x M into the clip coordinates of the vertex.
inline void ToClip(const Point3& q, const Matrix4& m, SwVertex& out) {
  out.x = q.x * m.m[0] + q.y * m.m[4] + q.z * m.m[8] + m.m[12];
  out.y = q.x * m.m[1] + q.y * m.m[5] + q.z * m.m[9] + m.m[13];
  out.z = q.x * m.m[2] + q.y * m.m[6] + q.z * m.m[10] + m.m[14];
  // The fourth column gives w, which Flatten later divides by; TransformAffine leaves it out
  // because its results are still plain points.
  out.w = q.x * m.m[3] + q.y * m.m[7] + q.z * m.m[11] + m.m[15];
}

// The vertex's own coordinates through the model-UV matrix, whose third row
// is the translation.
inline void ModelUv(const SwRasterState& state, float u, float v, SwVertex& out) {
  // Treats the coordinates as (u, v, 1). With m[0] = 2, m[4] = 0 and m[8] = 0.5, a u of 0.25
  // becomes 1.0.
  const float* m = state.modelUV.m;
  out.s0 = u * m[0] + v * m[4] + m[8];
  out.t0 = u * m[1] + v * m[5] + m[9];
}

// A planar projection of a position to texture coordinates.
inline void ProjectUv(const Point3& p, const Matrix4& matrix, float& s, float& t) {
  const float* m = matrix.m;
  s = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  t = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
}

inline void DiffuseColour(const SwRasterState& state, SwVertex& out) {
  // Scales fractions to the 0 to 255 range without a limit, so a diffuse channel above 1 gives
  // more than 255.
  out.r = state.diffuse[0] * 255.0f;
  out.g = state.diffuse[1] * 255.0f;
  out.b = state.diffuse[2] * 255.0f;
  out.a = state.diffuse[3] * 255.0f;
}

// Drawn without perspective at a fixed depth.
inline void Flatten(SwVertex& out, float z, float w) {
  // x and y have to be divided before w is replaced, as they need the w of the transform. An x of
  // 4 with w 2 becomes 2 with w 1, the same place on the screen.
  out.x = out.x / out.w;
  out.y = out.y / out.w;
  out.z = z;
  out.w = w;
}

void LightNormal(const SwRasterState& state, const Point3& light, const Point3& normal,
                 SwVertex& out) {
  // Uses only the upper 3 x 3 part of world-view, since a direction must not be moved by the
  // translation. The light direction is therefore compared with the normal after world-view. A
  // normal no longer than 0.00001 is left unscaled instead of being blown up by the division.
  const float* m = state.worldView.m;
  const Point3 n = NormalisedAbove(Point3(normal.x * m[0] + normal.y * m[4] + normal.z * m[8],
                                          normal.x * m[1] + normal.y * m[5] + normal.z * m[9],
                                          normal.x * m[2] + normal.y * m[6] + normal.z * m[10]),
                                   0.00001f);
  float f = light.x * n.x + light.y * n.y + light.z * n.z;
  // Written as a negated test so that a NaN, like a surface turned away from the light, ends as 0
  // and leaves only the ambient part.
  if (!(f > 0.0f)) f = 0.0f;
  // Ambient is already on the 0 to 255 scale while the light and diffuse colours are factors, so
  // only the light is scaled. With f = 0.5, light 0.5, ambient 50 and diffuse 1 a channel is 0.5 *
  // 127.5 + 50 = 113.75.
  const float l = f * 255.0f;
  out.r = LimitTo255((state.diffuseLight[0] * l + state.ambient[0]) * state.diffuse[0]);
  out.g = LimitTo255((state.diffuseLight[1] * l + state.ambient[1]) * state.diffuse[1]);
  out.b = LimitTo255((state.diffuseLight[2] * l + state.ambient[2]) * state.diffuse[2]);
  out.a = LimitTo255(state.diffuse[3] * 255.0f);
}

// Stream A: position, normal and own coordinates of one vertex.
struct VertexA {
  Point3 position;
  Point3 normal;
  float u, v;
};

inline VertexA ReadA(const SwRasterState& state, int index) {
  // The index is widened before the multiplication so that a large one cannot overflow int. Index
  // 3 starts at byte 96, with the normal at 108, u at 120 and v at 124.
  const uint8_t* at = state.streamA + static_cast<ptrdiff_t>(index) * kStrideA;
  return VertexA{LoadPoint(at), LoadPoint(at + 12), LoadFloat(at + 24), LoadFloat(at + 28)};
}

// Stream B: position, colour and own coordinates.
struct VertexB {
  Point3 position;
  // Points into the stream itself, in the byte order B, G, R, A, so it is valid only as long as
  // the stream's buffer.
  const uint8_t* colour;
  float u, v;
};

inline VertexB ReadB(const SwRasterState& state, int index) {
  // Index 2 starts at byte 48, with the colour at 60, u at 64 and v at 68.
  const uint8_t* at = state.streamB + static_cast<ptrdiff_t>(index) * kStrideB;
  return VertexB{LoadPoint(at), at + 12, LoadFloat(at + 16), LoadFloat(at + 20)};
}

inline const uint8_t* ColourOf(const SwRasterState& state, int index) {
  // Runs parallel to stream A: the programs that use it pass the same index to both.
  return state.colourStream + static_cast<ptrdiff_t>(index) * kStrideColour;
}

// Stream D: position and the normal unpacked.
inline const uint8_t* AtD(const SwRasterState& state, int index) {
  return state.streamD + static_cast<ptrdiff_t>(index) * kStrideD;
}

inline Point3 NormalD(const uint8_t* at) {
  uint32_t packed;
  // The packed normal is one 32-bit word straight after the 12 bytes of position.
  std::memcpy(&packed, at + 12, sizeof packed);
  return UnpackTerrainNormal(packed);
}

// Stream C: a screen-space vertex back to clip space; returns the start of
// the vertex for the colour and coordinates.
inline const uint8_t* ScreenToClip(const SwRasterState& state, int index, SwVertex& out) {
  const uint8_t* at = state.streamC + static_cast<ptrdiff_t>(index) * kStrideC;
  const float sx = LoadFloat(at);
  const float sy = LoadFloat(at + 4);
  const float sz = LoadFloat(at + 8);
  // The stream stores the reciprocal of w, so it is inverted first; x, y and z are then multiplied
  // by w to undo the perspective division.
  const float w = 1.0f / LoadFloat(at + 12);
  // With halfWidth 320, a screen x of 480 and a stored reciprocal of 0.5, w is 2 and x is 160 * 2
  // / 320 = 1, which divided by w is 0.5, halfway from the centre to the right edge.
  out.x = (sx - state.halfWidth) * w / state.halfWidth;
  // The subtraction is the other way round than for x because screen y grows downwards and clip y
  // upwards.
  out.y = w * (state.halfHeight - sy) / state.halfHeight;
  out.z = sz * w;
  out.w = w;
  out.s0 = LoadFloat(at + 20);
  out.t0 = LoadFloat(at + 24);
  return at;
}

// The accent's position: through world-view, bent towards the eye, then
// through the projection.
inline void AccentPosition(const SwRasterState& state, const Point3& p, SwVertex& out) {
  // The bend must come between the two matrices: it takes the eye to be at the origin, which holds
  // only after world-view.
  ToClip(VpBendTowardEye(TransformAffine(p, state.worldView)), state.projection, out);
}

}  // namespace swvertexprograms_detail

namespace vpd = swvertexprograms_detail;

// ---- Steps.

void VpTransformPosition(const SwRasterState& state, const Point3& p, SwVertex& out) {
  vpd::ToClip(p, state.worldViewProjection, out);
}

void VpLightFull(const SwRasterState& state, SwVertex& out) {
  // The sum of LightNormal with f fixed at 1, so no normal is needed. Light 0.6, ambient 51 and
  // diffuse 0.5 give (153 + 51) * 0.5 = 102.
  out.r = vpd::LimitTo255((state.diffuseLight[0] * 255.0f + state.ambient[0]) * state.diffuse[0]);
  out.g = vpd::LimitTo255((state.diffuseLight[1] * 255.0f + state.ambient[1]) * state.diffuse[1]);
  out.b = vpd::LimitTo255((state.diffuseLight[2] * 255.0f + state.ambient[2]) * state.diffuse[2]);
  out.a = state.diffuse[3] * 255.0f;
}

void VpApplyVertexColor(const SwRasterState& state, const uint8_t* bgra, SwVertex& out) {
  // The bytes are already on the 0 to 255 scale, so no factor of 255 appears: byte 200 with
  // diffuse 1.5 gives 300 and is held at 255.
  out.r = vpd::LimitTo255(static_cast<float>(bgra[2]) * state.diffuse[0]);
  out.g = vpd::LimitTo255(static_cast<float>(bgra[1]) * state.diffuse[1]);
  out.b = vpd::LimitTo255(static_cast<float>(bgra[0]) * state.diffuse[2]);
  out.a = vpd::LimitTo255(static_cast<float>(bgra[3]) * state.diffuse[3]);
}

void VpLightDirectional(const SwRasterState& state, const Point3& normal, SwVertex& out) {
  vpd::LightNormal(state, state.lightDir, normal, out);
}

void VpLightTerrain(const SwRasterState& state, const Point3& normal, SwVertex& out) {
  vpd::LightNormal(state, state.terrainLightDir, normal, out);
}

void VpEnvironmentUv(const SwRasterState& state, const Point3& position, const Point3& normal,
                     SwVertex& out) {
  // A vertex at the eye or without a normal keeps its zero vector instead
  // of turning into NaN coordinates.
  const Point3 d = vpd::NormalisedAbove(
      Point3(position.x - state.eye.x, position.y - state.eye.y, position.z - state.eye.z), 0.0f);
  const Point3 n = vpd::NormalisedAbove(normal, 0.0f);
  // Reflects d about n as d - 2(d.n)n. Only x and z are worked out, because the coordinates do not
  // use y.
  const float twice = 2.0f * (d.x * n.x + d.y * n.y + d.z * n.z);
  const float rx = d.x - n.x * twice;
  const float rz = d.z - n.z * twice;
  // Maps -1 to 1 onto 0 to 1. For d = (0.6, -0.8, 0) and n = (0, 1, 0) the reflection has x 0.6
  // and z 0, giving s0 = 0.8 and t0 = 0.5.
  out.s0 = 0.5f + 0.5f * rx;
  out.t0 = 0.5f + 0.5f * rz;
}

Point3 VpBendTowardEye(const Point3& q) {
  // Depth 6 gives k = 0 and depth 120 gives k = 1. At depth 63 k is 0.5 and the pull is 7 units,
  // so (0, 0, 63) becomes (0, 0, 56).
  float k = (q.z - 6.0f) / 114.0f;
  if (k < 0.0f) k = 0.0f;
  if (k > 1.0f) k = 1.0f;
  const float distance = 10.0f * k + 2.0f;
  Point3 e = vpd::NormalisedAbove(q, 0.0f);
  // Keeps e.z from being negative, so the subtraction below never increases z, even for a point
  // behind the eye. The point stays on its line through the eye, and a point at the eye does not
  // move because e is zero.
  if (e.z < 0.0f) e = Point3(-e.x, -e.y, -e.z);
  return Point3(q.x - e.x * distance, q.y - e.y * distance, q.z - e.z * distance);
}

// ---- Programs on stream A (with or without its colour stream).

void VpPosition(const SwRasterState& state, SwVertex& out, int index) {
  const uint8_t* at = state.streamA + static_cast<ptrdiff_t>(index) * vpd::kStrideA;
  // Writes the position only; colour and coordinates of the output keep their old values.
  VpTransformPosition(state, vpd::LoadPoint(at), out);
}

void VpPositionBiased(const SwRasterState& state, SwVertex& out, int index) {
  VpPosition(state, out, index);
  // Applied in clip space, before the division by w, so the shift in final depth is 0.1 / w: 0.01
  // at w = 10 and less further away.
  out.z = out.z - 0.1f;
}

void VpTexTransform(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
}

void VpLitUv(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  // Takes the coordinates as stored, where VpFullLit sends them through the model-UV matrix; the
  // lighting is the same.
  out.s0 = v.u;
  out.t0 = v.v;
  VpLightFull(state, out);
}

void VpUv(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  out.s0 = v.u;
  out.t0 = v.v;
}

void VpVertexColor(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  VpApplyVertexColor(state, vpd::ColourOf(state, index), out);
  // The kinds of this program only ever carry baked light, and the light
  // bake stores half of it in the colour stream so that light above full
  // survives the byte; double it back, as the card's effects do. The alpha
  // is no light and stays.
  out.r = vpd::LimitTo255(out.r * 2.0f);
  // The limit inside VpApplyVertexColor does not alter the doubled result, since whatever it cuts
  // would end at 255 anyway. Byte 100 with diffuse 1 becomes 200, and byte 200 becomes 255.
  out.g = vpd::LimitTo255(out.g * 2.0f);
  out.b = vpd::LimitTo255(out.b * 2.0f);
}

void VpFullLit(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  VpLightFull(state, out);
}

void VpGlass(const SwRasterState& state, SwVertex& out, int index) {
  VpFullLit(state, out, index);
  // Three quarters of 255, whatever the diffuse alpha. It has to follow VpFullLit, which writes
  // alpha too.
  out.a = 191.25f;
}

void VpVertexColorAlpha(const SwRasterState& state, SwVertex& out, int index) {
  // Real colours (light cones and the like), not baked light: taken as they
  // are, without the doubling of VpVertexColor.
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  const uint8_t* colour = vpd::ColourOf(state, index);
  VpApplyVertexColor(state, colour, out);
  // Replaces the alpha just written, so the stream's own alpha is used without the diffuse factor.
  out.a = static_cast<float>(colour[3]);
}

void VpWaterSheet(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  // While time runs, only t0 is changed afterwards: a t0 of 2 at time 5 becomes 0.5 + 2 = 2.5.
  // Otherwise both coordinates stay as the matrix gives them.
  vpd::ModelUv(state, v.u, v.v, out);
  // The sheet flows only while the shaders' time runs.
  if (state.walkthroughRunning) out.t0 = out.t0 * 0.25f + 0.4f * state.elapsedTime;
  VpLightFull(state, out);
  const float alpha = state.diffuse[3];
  // Blends from 60 at diffuse alpha 0 to 180 at 1, so 0.5 gives 120. It must come after
  // VpLightFull, which would overwrite it.
  out.a = (1.0f - alpha) * 60.0f + alpha * 180.0f;
}

void VpModelShadow(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  // Needs the w of the transform above. The depth lies just below the 1.0 that VpColoredFar uses.
  vpd::Flatten(out, 0.999f, 1.0f);
  out.s0 = v.u;
  out.t0 = v.v;
  vpd::DiffuseColour(state, out);
}

void VpModel(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  VpLightDirectional(state, v.normal, out);
}

void VpAccent(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  vpd::AccentPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  // Lit with the terrain light direction, unlike VpAccentMasked, which uses the directional one.
  VpLightTerrain(state, v.normal, out);
}

void VpShadowReceiver(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  // worldToUV is applied here to the position after the world matrix, and the result goes to the
  // second coordinate pair, leaving s0 and t0 to the model's own texture.
  vpd::ProjectUv(vpd::TransformAffine(v.position, state.world), state.worldToUV, out.s1, out.t1);
}

void VpGradient(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  // Projects the position as stored, without the world matrix that VpShadowReceiver applies first.
  vpd::ProjectUv(v.position, state.worldToUV, out.s0, out.t0);
  VpLightDirectional(state, v.normal, out);
}

void VpModelVertexAlpha(const SwRasterState& state, SwVertex& out, int index) {
  VpModel(state, out, index);
  // Overrides the alpha that the lighting in VpModel derived from the diffuse colour.
  out.a = static_cast<float>(vpd::ColourOf(state, index)[3]);
}

void VpWater(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  // The stored u and v are not used. The eye is subtracted from the stored position, so both have
  // to be in the same space.
  VpEnvironmentUv(state, v.position, v.normal, out);
  VpApplyVertexColor(state, vpd::ColourOf(state, index), out);
}

void VpWaterMask(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  VpEnvironmentUv(state, v.position, v.normal, out);
  vpd::ProjectUv(v.position, state.worldToMaskUV, out.s2, out.t2);
  vpd::DiffuseColour(state, out);
}

void VpAccentMasked(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  vpd::AccentPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  // The mask is projected from the stored position, not the bent one, so the pull towards the eye
  // does not shift it.
  vpd::ProjectUv(v.position, state.worldToMaskUV, out.s2, out.t2);
  VpLightDirectional(state, v.normal, out);
}

void VpModelMasked(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexA v = vpd::ReadA(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  vpd::ProjectUv(v.position, state.worldToMaskUV, out.s2, out.t2);
  VpLightDirectional(state, v.normal, out);
}

// ---- Programs on stream B.

void VpColoredTexTransform(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexB v = vpd::ReadB(state, index);
  VpTransformPosition(state, v.position, out);
  // The stream's colour is skipped and the output colour is left untouched.
  vpd::ModelUv(state, v.u, v.v, out);
}

void VpDiffuseUv(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexB v = vpd::ReadB(state, index);
  VpTransformPosition(state, v.position, out);
  out.s0 = v.u;
  out.t0 = v.v;
  // The colour comes from the state alone, although stream B carries one for each vertex.
  vpd::DiffuseColour(state, out);
}

void VpColoredProjected(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexB v = vpd::ReadB(state, index);
  VpTransformPosition(state, v.position, out);
  // The coordinates come from the position, so the stream's u and v have no effect.
  vpd::ProjectUv(v.position, state.worldToUV, out.s0, out.t0);
  VpApplyVertexColor(state, v.colour, out);
}

void VpColored(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexB v = vpd::ReadB(state, index);
  VpTransformPosition(state, v.position, out);
  out.s0 = v.u;
  out.t0 = v.v;
  VpApplyVertexColor(state, v.colour, out);
}

void VpColoredFar(const SwRasterState& state, SwVertex& out, int index) {
  VpColored(state, out, index);
  // Has to follow VpColored, which writes the x, y and w that are divided here.
  vpd::Flatten(out, 1.0f, 1.0f);
}

void VpColoredShadow(const SwRasterState& state, SwVertex& out, int index) {
  VpColored(state, out, index);
  vpd::Flatten(out, 0.999f, 1.0f);
}

void VpColoredShadowReceiver(const SwRasterState& state, SwVertex& out, int index) {
  const vpd::VertexB v = vpd::ReadB(state, index);
  VpTransformPosition(state, v.position, out);
  vpd::ModelUv(state, v.u, v.v, out);
  vpd::ProjectUv(vpd::TransformAffine(v.position, state.world), state.worldToUV, out.s1, out.t1);
}

// ---- Programs on stream C (screen-space vertices).

void VpScreen(const SwRasterState& state, SwVertex& out, int index) {
  const uint8_t* at = vpd::ScreenToClip(state, index, out);
  // The colour follows the four screen floats, at byte 16 of the vertex.
  VpApplyVertexColor(state, at + 16, out);
}

void VpScreenDiffuse(const SwRasterState& state, SwVertex& out, int index) {
  vpd::ScreenToClip(state, index, out);
  vpd::DiffuseColour(state, out);
}

// ---- Programs on stream D (terrain).

void VpTerrainFlat(const SwRasterState& state, SwVertex& out, int index) {
  VpTransformPosition(state, vpd::LoadPoint(vpd::AtD(state, index)), out);
  // Stream D holds no coordinates; writing zeros keeps values of an earlier vertex from staying in
  // the output.
  out.s0 = 0.0f;
  out.t0 = 0.0f;
  vpd::DiffuseColour(state, out);
}

void VpTerrain(const SwRasterState& state, SwVertex& out, int index) {
  const uint8_t* at = vpd::AtD(state, index);
  const Point3 p = vpd::LoadPoint(at);
  VpTransformPosition(state, p, out);
  vpd::ProjectUv(p, state.worldToDetailUV, out.s0, out.t0);
  VpLightTerrain(state, vpd::NormalD(at), out);
}

void VpTerrainMasked(const SwRasterState& state, SwVertex& out, int index) {
  const uint8_t* at = vpd::AtD(state, index);
  const Point3 p = vpd::LoadPoint(at);
  VpTransformPosition(state, p, out);
  // The first pair uses worldToUV here, where VpTerrain uses worldToDetailUV; the third pair is
  // for the mask.
  vpd::ProjectUv(p, state.worldToUV, out.s0, out.t0);
  vpd::ProjectUv(p, state.worldToMaskUV, out.s2, out.t2);
  VpLightTerrain(state, vpd::NormalD(at), out);
}

// ---- Lines.

void VpLine(const SwRasterState& state, SwVertex& out, int index) {
  const uint8_t* at = state.lineVertices + static_cast<ptrdiff_t>(index) * vpd::kStrideLine;
  VpTransformPosition(state, vpd::LoadPoint(at), out);
  // The colour sits right after the 12 bytes of position. No texture coordinates are written.
  VpApplyVertexColor(state, at + 12, out);
}

// ---- The sources each program reads.

uint32_t SwProgramStreams(SwVertexProgram program) {
  struct Entry {
    SwVertexProgram program;
    uint32_t streams;
  };
  // An entry must name every stream its program reads, because the rasterizer copies the sources
  // by these bits when it files a draw. VpWater, for example, gives 1 | 32 = 33. Change the entry
  // whenever a program starts to read another stream.
  static constexpr Entry kEntries[] = {
      {VpPosition, kSwStreamA},
      {VpPositionBiased, kSwStreamA},
      {VpTexTransform, kSwStreamA},
      {VpLitUv, kSwStreamA},
      {VpUv, kSwStreamA},
      {VpVertexColor, kSwStreamA | kSwStreamColour},
      {VpFullLit, kSwStreamA},
      {VpGlass, kSwStreamA},
      {VpVertexColorAlpha, kSwStreamA | kSwStreamColour},
      {VpWaterSheet, kSwStreamA},
      {VpModelShadow, kSwStreamA},
      {VpModel, kSwStreamA},
      {VpAccent, kSwStreamA},
      {VpShadowReceiver, kSwStreamA},
      {VpGradient, kSwStreamA},
      {VpModelVertexAlpha, kSwStreamA | kSwStreamColour},
      {VpWater, kSwStreamA | kSwStreamColour},
      {VpWaterMask, kSwStreamA},
      {VpAccentMasked, kSwStreamA},
      {VpModelMasked, kSwStreamA},
      {VpColoredTexTransform, kSwStreamB},
      {VpDiffuseUv, kSwStreamB},
      {VpColoredProjected, kSwStreamB},
      {VpColored, kSwStreamB},
      {VpColoredFar, kSwStreamB},
      {VpColoredShadow, kSwStreamB},
      {VpColoredShadowReceiver, kSwStreamB},
      {VpScreen, kSwStreamC},
      {VpScreenDiffuse, kSwStreamC},
      {VpTerrainFlat, kSwStreamD},
      {VpTerrain, kSwStreamD},
      {VpTerrainMasked, kSwStreamD},
      {VpLine, kSwStreamLine},
  };
  for (const Entry& entry : kEntries)
    if (entry.program == program) return entry.streams;
  // For an unlisted program more may be copied than it needs, but no source is left out.
  return kSwStreamAll;
}
