#pragma once
// Render kinds and vertex formats.
//
// Every draw is made under a render kind, a number from 0 to 135 that names
// how the geometry is shaded: the effect file that draws it and the vertex
// format its vertices are laid out in. This file holds the table of kinds,
// the 17 vertex formats as plain descriptions (stream, byte offset, element
// type and meaning, so that a device can turn them into attribute pointers),
// the substitutions a device applies when a kind is set, and the mappings
// between related kinds. Nothing here talks to a graphics API.

#include <QString>
#include <cstdint>
#include <span>

inline constexpr int kRenderKindCount = 136;
inline constexpr int kVertexFormatCount = 17;
// Vertex formats read from at most three streams (0 to 2).
inline constexpr int kMaxVertexStreams = 3;

// ---- Vertex formats.

enum class VertexElementType : uint8_t {
  kFloat2,  // two 32-bit floats
  kFloat3,  // three 32-bit floats
  kFloat4,  // four 32-bit floats
  kColor,   // a 32-bit ARGB colour (blue in the lowest byte in memory)
  kUByte4,  // four unsigned bytes, not normalised
};

enum class VertexElementUsage : uint8_t {
  kPosition,             // model-space position
  kPositionTransformed,  // screen-space position, already transformed (x, y, z, rhw)
  kNormal,
  kTexCoord,
  kColor,
};

// One element of a vertex: where it lies and what it means.
struct VertexElement {
  uint8_t stream;  // vertex buffer the element comes from
  uint8_t offset;  // byte offset within that stream's vertex
  VertexElementType type;
  VertexElementUsage usage;
  uint8_t usageIndex;  // texture-coordinate set or colour number
};

// The size in bytes of one element of `type`.
int VertexElementSize(VertexElementType type);

// A vertex format: its elements, in stream and offset order, and the stride
// of each stream it reads (0 for a stream it does not use). Streams beyond
// stream 0 are separate buffers bound at offset 0.
struct VertexFormat {
  int id;
  std::span<const VertexElement> elements;
  int streamCount;
  int strides[kMaxVertexStreams];
};

// The vertex format `format` (0 to 16), or null for any other number.
const VertexFormat* FindVertexFormat(int format);

// The stride of `stream` in vertex format `format`; 0 for an unknown format
// or a stream the format does not read.
int VertexFormatStride(int format, int stream);

// ---- The render-kind table.

struct RenderKindInfo {
  int kind;
  // The effect's file name ("model.fx"); empty for the kinds that have no
  // effect (51, 52, 122 to 125).
  const char* effectFile;
  int vertexFormat;
};

// The row of render kind `kind` (0 to 135), or null for any other number.
const RenderKindInfo* FindRenderKind(int kind);

// The stored path of the kind's effect, relative to the program folder
// ("data\shader\model.fx"); empty for a kind without effect or out of range.
QString RenderKindEffectPath(int kind);

// The vertex format of the kind, or -1 out of range.
int RenderKindVertexFormat(int kind);

// ---- Mappings between related kinds.

// The kind that draws a mesh of `kind` into a depth pass, or -1 for none.
int DepthKindOf(int kind);
// The kind that lights through a per-vertex colour stream; other kinds are
// returned unchanged.
int VertexLitKindOf(int kind);
// The kind without light map or vertex lighting; other kinds are returned
// unchanged.
int UnlitKindOf(int kind);
// The light-mapped form of the kind, or -1 for none.
int LightmappedKindOf(int kind);

// ---- Substitutions when a kind is set.

// The grey form of the kind, drawn while the device's grey flag is set;
// kinds without a grey form are returned unchanged.
int GreyKindOf(int kind);

// What decides the substitutions for a kind being set.
struct RenderKindConditions {
  // View substitutions apply on the hardware device only.
  bool viewSubstitutions = false;
  // The "AdvancedLighting" option.
  bool advancedLighting = false;
  // The view's camera mode: 0 plan, 2 perspective.
  int cameraMode = 2;
  // The "EnvMapInPlan" option (off when absent).
  bool envMapInPlan = false;
  bool greyFlag = false;
  bool offscreen = false;
  bool pictureOutput = false;
};

// The kind a device actually draws with when `kind` is set: the view
// substitutions first (per-pixel lighting in the perspective view, in the
// photo edition in every view; no environment reflection in the plan;
// never off-screen), then the grey
// substitution (never off-screen or while writing a picture).
int SubstitutedRenderKind(int kind, const RenderKindConditions& conditions);
