#pragma once
// The effect file: techniques of passes, each pass a GLSL vertex and
// fragment program and the render and sampler states it sets.
//
// An effect file (".fx") is UTF-8 text, read line by line (LF or CR LF).
// Outside code blocks a line is empty, a comment ("//" to the end of the
// line, also after a statement) or one statement; words are separated by
// blanks and compared without regard to case, except block names.
//
//   // A lit, textured model.
//   vertex ModelVS              <- a GLSL vertex block named ModelVS ...
//   #include "shared.fxh"
//   in vec3 inPosition;
//   void main() { gl_Position = ClipEpilogue(WorldViewProj * vec4(inPosition, 1.0)); }
//   endvertex                   <- ... up to this line
//
//   fragment ModelFS            <- a GLSL fragment block
//   ...
//   endfragment
//
//   technique Main              <- techniques in order of preference
//     pass P0
//       VertexShader = ModelVS
//       FragmentShader = ModelFS
//       ZWriteEnable = False
//       AlphaBlendEnable = True
//       SrcBlend = SrcAlpha
//       Sampler0.AddressU = Clamp
//     endpass
//   endtechnique
//
// Code blocks: "vertex <name>" ... "endvertex" and "fragment <name>" ...
// "endfragment" (the end word alone on its line). Their lines are GLSL
// 330 core without the #version line: the compiler puts "#version 330 core"
// and "#define VERTEX_SHADER" or "#define FRAGMENT_SHADER" before them. A
// line `#include "file.fxh"` inside a block (or inside an included file) is
// replaced by the file's text; any folder in the name is dropped and the
// file comes from data\shader\. A file is included once per block (a second
// #include of it is dropped, as with an include guard); includes nest at
// most 16 deep. Block names are unique per kind; passes may share blocks.
//
// Passes: "pass <name>" ... "endpass" inside "technique <name>" ...
// "endtechnique". Each pass names one vertex and one fragment block
// (VertexShader = name, FragmentShader = name) and any number of states:
// "<RenderState> = <value>" or "Sampler<n>.<SamplerState> = <value>", n the
// texture unit 0 to 7 (tex0 to tex4 are units 0 to 4, emap unit 5 as a 2-D
// sampler or 6 as a cube). The state names are those of the render-state
// numbers (ZEnable, ZWriteEnable, ZFunc, AlphaBlendEnable, SrcBlend,
// DestBlend, BlendOp, CullMode, AlphaTestEnable, AlphaFunc, AlphaRef,
// StencilEnable ..., AddressU, MinFilter, ...). A value is a number
// (decimal or 0x hexadecimal; DepthBias, SlopeScaleDepthBias, PointSize and
// MipMapLodBias take a decimal fraction, stored as its float bits), True or
// False, or a name of the state's kind: Never Less Equal LessEqual Greater
// NotEqual GreaterEqual Always; Zero One SrcColor InvSrcColor SrcAlpha
// InvSrcAlpha DestAlpha InvDestAlpha DestColor InvDestColor SrcAlphaSat;
// Add Subtract RevSubtract Min Max; None CW CCW; Point Wireframe Solid;
// Keep Zero Replace IncrSat DecrSat Invert Incr Decr; None Point Linear
// Anisotropic; Wrap Mirror Clamp Border.
//
// Vertex inputs are bound by name to the fixed attribute locations:
// inPosition 0, inNormal 1, inColor0 2, inColor1 3, inTexCoord0 to
// inTexCoord3 4 to 7; the fragment output is `outColor`. The shared
// parameters are the uniform block `Shared` of shared.fxh (every block
// includes it); the samplers are tex0 to tex4 and emap. Every vertex block
// hands its clip position through ClipEpilogue (shared.fxh).
//
// The compiled form (".fxo", looked for first under "object\") is the same
// text with the includes already expanded; the loader reads both alike.
//
// The parser is pure CPU work and answers every damaged input with an error
// naming the line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

enum class EffectStage : uint8_t { kVertex, kFragment };

struct EffectStateSetting {
  bool sampler = false;  // a sampler state of unit `unit`, else a render state
  uint32_t unit = 0;
  uint32_t type = 0;  // kRs* or kSamp*
  uint32_t value = 0;
  int line = 0;
};

struct EffectPassData {
  QString name;
  QString vertex;  // block names
  QString fragment;
  std::vector<EffectStateSetting> states;
  int line = 0;
};

struct EffectTechniqueData {
  QString name;
  std::vector<EffectPassData> passes;
  int line = 0;
};

struct EffectCodeBlock {
  QString name;
  EffectStage stage = EffectStage::kVertex;
  // The GLSL text with the includes expanded; "#line <n> <source>" lines
  // keep the compiler's messages pointing at the right file and line
  // (source 0 is the effect file, others are indices into EffectFileData::sources).
  QByteArray source;
  int line = 0;
};

struct EffectFileData {
  std::vector<EffectCodeBlock> blocks;
  std::vector<EffectTechniqueData> techniques;
  // The names of the source texts: [0] is the effect file itself (empty
  // name), then the included files in the order they were first included.
  QStringList sources;

  const EffectCodeBlock* FindBlock(const QString& name, EffectStage stage) const;
};

// Reads an include: the file's bytes for the name as written in the
// #include line; false when it cannot be had.
using EffectIncludeReader = std::function<bool(const QString& name, QByteArray* bytes)>;

// Parses the text into *out. False with a message ("line 12: unknown state
// 'ZWrite'") in *error on any fault; *out is then left empty. Includes are
// read through the reader (none: every #include is an error).
bool ParseEffectFile(const QByteArray& text, const EffectIncludeReader& includes,
                     EffectFileData* out, QString* error);

// The render-state or sampler-state number of a state name (case
// insensitive), or -1.
int EffectRenderStateByName(const QString& name);
int EffectSamplerStateByName(const QString& name);
