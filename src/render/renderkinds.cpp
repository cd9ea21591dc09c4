/*
 * Holds constant tables of vertex layouts and of render kinds, each kind paired with an effect
 * file and a vertex format, and answers questions about them. The lookups index by number after a
 * range check, so row n of a table must carry number n; inserting a row in the middle would shift
 * the meaning of the rows after it. The mapping functions turn one kind into a related one, and
 * SubstitutedRenderKind combines such steps with the conditions it is handed, ending in the grey
 * pairs. Nothing here writes shared state, so the functions need no order of calls.
 */
#include "render/renderkinds.h"

#include <array>

#include "util/edition.h"

namespace {

using T = VertexElementType;
using U = VertexElementUsage;

// ---- Vertex formats.

// The 32-byte mesh vertex: position, normal, one texture-coordinate set.
constexpr VertexElement kFormat0[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 0},
};
// Texture set 0 has three components here, so set 1 starts at 24 + 12 = 36, set 2 at 44, and the
// vertex ends at 52, the stride in its row below.
constexpr VertexElement kFormat1[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},  {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat3, U::kTexCoord, 0}, {0, 36, T::kFloat2, U::kTexCoord, 1},
    {0, 44, T::kFloat2, U::kTexCoord, 2},
};
// Format 1 with a colour added from stream 1. Offsets count within their own stream, which is why
// the colour starts again at 0.
constexpr VertexElement kFormat2[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},  {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat3, U::kTexCoord, 0}, {0, 36, T::kFloat2, U::kTexCoord, 1},
    {0, 44, T::kFloat2, U::kTexCoord, 2}, {1, 0, T::kColor, U::kColor, 0},
};
// The mesh vertex with a per-vertex colour stream.
constexpr VertexElement kFormat3[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 0},
    {1, 0, T::kColor, U::kColor, 0},
};
// The mesh vertex with a light-map coordinate stream and a colour stream.
constexpr VertexElement kFormat4[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},  {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 0}, {1, 0, T::kFloat2, U::kTexCoord, 1},
    {2, 0, T::kColor, U::kColor, 0},
};
// The mesh vertex with a light-map coordinate stream.
constexpr VertexElement kFormat5[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kFloat3, U::kNormal, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 0},
    {1, 0, T::kFloat2, U::kTexCoord, 1},
};
// The 16-byte terrain vertex: position and four bytes (the packed normal).
constexpr VertexElement kFormat6[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kUByte4, U::kTexCoord, 0},
};
// The position takes four floats, so the colour lies at 16 and the texture coordinates at 20, for
// 28 bytes.
constexpr VertexElement kFormat7[] = {
    {0, 0, T::kFloat4, U::kPositionTransformed, 0},
    {0, 16, T::kColor, U::kColor, 0},
    {0, 20, T::kFloat2, U::kTexCoord, 0},
};
constexpr VertexElement kFormat8[] = {
    {0, 0, T::kFloat4, U::kPositionTransformed, 0},
    {0, 16, T::kFloat2, U::kTexCoord, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 1},
};
// Byte for byte the layout of format 7, but the position is not marked as transformed, so the two
// are not interchangeable although their strides agree.
constexpr VertexElement kFormat9[] = {
    {0, 0, T::kFloat4, U::kPosition, 0},
    {0, 16, T::kColor, U::kColor, 0},
    {0, 20, T::kFloat2, U::kTexCoord, 0},
};
// The 16-byte line vertex.
constexpr VertexElement kFormat10[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kColor, U::kColor, 0},
};
// The line vertex of format 10 with texture coordinates appended, which raises the stride from 16
// to 24.
constexpr VertexElement kFormat11[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kColor, U::kColor, 0},
    {0, 16, T::kFloat2, U::kTexCoord, 0},
};
constexpr VertexElement kFormat12[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
};
// As long as the mesh vertex of format 0, 32 bytes, but bytes 12 to 23 are a three-component
// texture coordinate here and not a normal.
constexpr VertexElement kFormat13[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kFloat3, U::kTexCoord, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 1},
};
constexpr VertexElement kFormat14[] = {
    {0, 0, T::kFloat3, U::kPosition, 0},
    {0, 12, T::kFloat3, U::kTexCoord, 0},
    {0, 24, T::kFloat2, U::kTexCoord, 1},
    {1, 0, T::kColor, U::kColor, 0},
};
// Formats 15 and 16 have the layouts of 3 and 4; they are kept apart for
// the bump-mapped kinds.
constexpr const VertexElement (&kFormat15)[4] = kFormat3;
// A reference to the array keeps its length in the type, so the table row can still build a span
// of five elements from it; a pointer would lose the count.
constexpr const VertexElement (&kFormat16)[5] = kFormat4;

// Each stride is the end of the last element in that stream and must follow any change to the
// arrays above: format 4 has 24 + 8 = 32, then 8 and 4. Streams a format does not read have stride
// 0.
const std::array<VertexFormat, kVertexFormatCount> kVertexFormats = {{
    {0, kFormat0, 1, {32, 0, 0}},
    {1, kFormat1, 1, {52, 0, 0}},
    {2, kFormat2, 2, {52, 4, 0}},
    {3, kFormat3, 2, {32, 4, 0}},
    {4, kFormat4, 3, {32, 8, 4}},
    {5, kFormat5, 2, {32, 8, 0}},
    {6, kFormat6, 1, {16, 0, 0}},
    {7, kFormat7, 1, {28, 0, 0}},
    {8, kFormat8, 1, {32, 0, 0}},
    {9, kFormat9, 1, {28, 0, 0}},
    {10, kFormat10, 1, {16, 0, 0}},
    {11, kFormat11, 1, {24, 0, 0}},
    {12, kFormat12, 1, {12, 0, 0}},
    {13, kFormat13, 1, {32, 0, 0}},
    {14, kFormat14, 2, {32, 4, 0}},
    {15, kFormat15, 2, {32, 4, 0}},
    {16, kFormat16, 3, {32, 8, 4}},
}};

// ---- Render kinds.

constexpr RenderKindInfo kRenderKinds[kRenderKindCount] = {
    {0, "model.fx", 0},
    {1, "model_vlit.fx", 3},
    {2, "model_lmap.fx", 5},
    {3, "modelphong.fx", 0},
    {4, "modelphonglmap.fx", 5},
    {5, "modelphongbump.fx", 15},
    {6, "modelphonglmapbump.fx", 16},
    {7, "modelenv.fx", 0},
    {8, "modelenv_lmap.fx", 5},
    {9, "modelphongenv.fx", 0},
    {10, "modelphongenv_lmap.fx", 5},
    {11, "modelchrome.fx", 0},
    {12, "modelchrome_lmap.fx", 5},
    {13, "modelglass.fx", 0},
    {14, "modelglassnoenv.fx", 0},
    {15, "model_icon.fx", 0},
    {16, "modelalpha.fx", 0},
    {17, "modelalpha_vlit.fx", 3},
    {18, "modelvalpha.fx", 3},
    {19, "modelvalpha_lmap.fx", 4},
    {20, "modeldecal.fx", 0},
    {21, "modeldecal_lmap.fx", 5},
    {22, "model_depth.fx", 0},
    {23, "modelpicture.fx", 0},
    {24, "modelpicture_vlit.fx", 3},
    {25, "modelwritez.fx", 0},
    {26, "modelcadshape.fx", 0},
    {27, "modelaccent.fx", 0},
    {28, "modelaccentbump.fx", 15},
    {29, "modelaccentphong.fx", 0},
    {30, "modelaccentphongbump.fx", 15},
    {31, "modelaccentlmap.fx", 0},
    {32, "modelaccentlmapbump.fx", 15},
    {33, "modelaccentphonglmap.fx", 0},
    {34, "modelaccentphonglmapbump.fx", 15},
    {35, "modelgradientnz.fx", 0},
    {36, "plant.fx", 0},
    {37, "plant_vlit.fx", 3},
    {38, "terrain.fx", 6},
    {39, "terrainlmap.fx", 6},
    {40, "default.fx", 0},
    {41, "terrain_plan_border.fx", 6},
    {42, "terrain_writez.fx", 6},
    {43, "terrain_depth.fx", 6},
    {44, "terrainbump.fx", 6},
    {45, "terrainphong.fx", 6},
    {46, "terrainphongbump.fx", 6},
    {47, "terrainlmapbump.fx", 6},
    {48, "terrainphonglmap.fx", 6},
    {49, "terrainphonglmapbump.fx", 6},
    {50, "default.fx", 6},
    {51, "", 6},
    {52, "", 6},
    {53, "water_mask.fx", 0},
    {54, "water_valpha.fx", 3},
    {55, "water2.fx", 0},
    {56, "water2_valpha.fx", 3},
    {57, "watersheet.fx", 3},
    {58, "fountain.fx", 3},
    {59, "default.fx", 6},
    {60, "text.fx", 0},
    {61, "skybox.fx", 0},
    {62, "sprite2d.fx", 9},
    {63, "sprite3d.fx", 11},
    {64, "line2d.fx", 10},
    {65, "line3d.fx", 10},
    {66, "line3dz.fx", 10},
    {67, "selline.fx", 7},
    {68, "wideline.fx", 11},
    {69, "wideline_alpha.fx", 11},
    {70, "wideline3d.fx", 11},
    {71, "wideline3d_alpha.fx", 11},
    {72, "corona.fx", 11},
    {73, "billboard.fx", 13},
    {74, "billboard_vlit.fx", 14},
    {75, "backpicture.fx", 0},
    {76, "photoregion.fx", 9},
    {77, "photoobject.fx", 11},
    {78, "photolight.fx", 11},
    {79, "photoshadow.fx", 11},
    {80, "photomodelshadow.fx", 0},
    {81, "model_gradient.fx", 0},
    {82, "cadgradient.fx", 11},
    {83, "cadgradientz.fx", 11},
    {84, "cadgradientzw.fx", 11},
    {85, "cadpicture.fx", 11},
    {86, "cadpicturez.fx", 11},
    {87, "cadpicturezw.fx", 11},
    {88, "cadshape.fx", 11},
    {89, "cadshapez.fx", 11},
    {90, "cadshapezw.fx", 11},
    {91, "cadplantmass1.fx", 11},
    {92, "cadplantmass2.fx", 11},
    {93, "cadplantmass3.fx", 11},
    {94, "model_smap_depth.fx", 0},
    {95, "model_smap_blend.fx", 0},
    {96, "cad_smap_depth.fx", 11},
    {97, "cad_smap_blend.fx", 11},
    {98, "blendmap.fx", 7},
    {99, "blur.fx", 9},
    {100, "grow_shadow.fx", 9},
    {101, "grow_lit.fx", 9},
    {102, "blendcolor.fx", 7},
    {103, "gray_model.fx", 0},
    {104, "gray_modelalpha.fx", 0},
    {105, "gray_modelglass.fx", 0},
    {106, "gray_modeldecal.fx", 0},
    {107, "gray_modelgradient.fx", 0},
    {108, "gray_modelpicture.fx", 0},
    {109, "gray_modelvalpha.fx", 0},
    {110, "gray_modelaccent.fx", 0},
    {111, "gray_modelgradientnz.fx", 0},
    {112, "gray_modelcadshape.fx", 0},
    {113, "gray_cadpicture.fx", 11},
    {114, "gray_cadpicturez.fx", 11},
    {115, "gray_cadpicturezw.fx", 11},
    {116, "gray_cadshape.fx", 11},
    {117, "gray_cadshapez.fx", 11},
    {118, "gray_cadshapezw.fx", 11},
    {119, "gray_cadgradient.fx", 11},
    {120, "gray_cadgradientz.fx", 11},
    {121, "gray_cadgradientzw.fx", 11},
    {122, "", 6},
    {123, "", 6},
    {124, "", 6},
    {125, "", 6},
    {126, "gray_photoobject.fx", 11},
    {127, "gray_photoregion.fx", 9},
    {128, "gray_water_valpha.fx", 3},
    {129, "edgeeffect1.fx", 6},
    {130, "edgeeffect2.fx", 9},
    {131, "edgeeffect3.fx", 9},
    {132, "edgeeffect4.fx", 9},
    {133, "poolmask1.fx", 0},
    {134, "poolmask2.fx", 0},
    {135, "poolmask3.fx", 0},
};

// Grey substitution: kind and its grey form.
struct KindPair {
  int from;
  int to;
};
// Several kinds share one grey form, so the mapping cannot be reversed. No target is itself a
// source, so applying it twice gives the same as once. A grey form may read fewer streams: kind 5
// has format 15 with two streams, its grey form 103 has format 0 with one.
constexpr KindPair kGreyKinds[] = {
    {0, 103},   {3, 103},   {5, 103},   {7, 103},   {9, 103},   {11, 103},  {36, 103},
    {13, 105},  {58, 105},  {16, 104},  {18, 109},  {20, 106},  {23, 108},  {26, 112},
    {27, 110},  {28, 110},  {29, 110},  {30, 110},  {35, 111},  {50, 122},  {54, 128},
    {59, 125},  {76, 127},  {77, 126},  {81, 107},  {82, 119},  {83, 120},  {84, 121},
    {85, 113},  {86, 114},  {87, 115},  {88, 116},  {89, 117},  {90, 118},
};

}  // namespace

int VertexElementSize(VertexElementType type) {
  switch (type) {
    case VertexElementType::kFloat2:
      return 8;
    case VertexElementType::kFloat3:
      return 12;
    case VertexElementType::kFloat4:
      return 16;
    case VertexElementType::kColor:
    case VertexElementType::kUByte4:
      return 4;
  }
  // Reached only by a value outside the enumeration. The switch has no default label, so a
  // compiler can warn when a new type is left out.
  return 0;
}

const VertexFormat* FindVertexFormat(int format) {
  // The check has to come before the cast, which would turn a negative number into a huge index.
  if (format < 0 || format >= kVertexFormatCount) return nullptr;
  return &kVertexFormats[static_cast<size_t>(format)];
}

int VertexFormatStride(int format, int stream) {
  const VertexFormat* f = FindVertexFormat(format);
  // Zero covers a format or stream out of range as well as a stream the format does not use:
  // format 3 gives 32, 4 and 0 for streams 0 to 2, and 0 again for stream 3.
  if (f == nullptr || stream < 0 || stream >= kMaxVertexStreams) return 0;
  return f->strides[stream];
}

const RenderKindInfo* FindRenderKind(int kind) {
  if (kind < 0 || kind >= kRenderKindCount) return nullptr;
  // The pointer leads into the constant table, so it stays valid for the whole run and must not be
  // freed.
  return &kRenderKinds[kind];
}

QString RenderKindEffectPath(int kind) {
  const RenderKindInfo* info = FindRenderKind(kind);
  // Kinds without an effect hold an empty string, not a null pointer, so looking at the first
  // character is enough. Without this test they would yield the bare folder.
  if (info == nullptr || info->effectFile[0] == '\0') return QString();
  return QStringLiteral("data\\shader\\") + QLatin1String(info->effectFile);
}

int RenderKindVertexFormat(int kind) {
  const RenderKindInfo* info = FindRenderKind(kind);
  return info != nullptr ? info->vertexFormat : -1;
}

int DepthKindOf(int kind) {
  // These kinds can share one depth kind because their formats (0, 3, 5, 15 and 16) all begin with
  // the same 32-byte stream 0, and kind 22 reads just that stream through format 0.
  if ((kind >= 0 && kind <= 12) || kind == 23 || kind == 24 || kind == 36 || kind == 37) return 22;
  if (kind == 38) return 43;
  return -1;
}

// An unchanged result can mean that the kind is already vertex-lit, as with 1, or that it has no
// such form; callers cannot tell the two apart.
int VertexLitKindOf(int kind) {
  switch (kind) {
    case 0:
    case 2:
      return 1;
    case 23:
      return 24;
    case 36:
      return 37;
    case 73:
      return 74;
    default:
      return kind;
  }
}

int UnlitKindOf(int kind) {
  switch (kind) {
    case 1:
    case 2:
      return 0;
    case 8:
      return 7;
    case 10:
      return 9;
    case 12:
      return 11;
    case 19:
      // Kind 18 still reads the colour stream through format 3; only the light-map stream of
      // format 4 is gone.
      return 18;
    case 21:
      return 20;
    case 24:
      return 23;
    case 31:
      return 27;
    case 32:
      return 28;
    case 33:
      return 29;
    case 34:
      return 30;
    case 37:
      return 36;
    case 39:
      return 38;
    case 74:
      return 73;
    default:
      return kind;
  }
}

// Not the inverse of UnlitKindOf: plant kind 36 becomes 2, and 2 leads back to 0. A kind that is
// already light-mapped, such as 2, also gives -1, so callers must test before using the result.
int LightmappedKindOf(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 3:
    case 24:
    case 36:
      return 2;
    case 5:
      return 6;
    case 7:
      return 8;
    case 9:
      return 10;
    case 11:
      return 12;
    case 18:
      return 19;
    case 20:
      return 21;
    case 27:
      return 31;
    case 28:
      return 32;
    case 29:
      return 33;
    case 30:
      return 34;
    case 38:
      return 39;
    default:
      return -1;
  }
}

int GreyKindOf(int kind) {
  // Each source kind occurs once in the table, so the order of the pairs does not matter.
  for (const KindPair& pair : kGreyKinds) {
    if (pair.from == kind) return pair.to;
  }
  return kind;
}

int SubstitutedRenderKind(int kind, const RenderKindConditions& c) {
  if (c.viewSubstitutions && !c.offscreen) {
    // Per-pixel lighting in the perspective view; in every view of the
    // photo edition, whose plan is the finished picture.
    if (c.advancedLighting && (c.cameraMode == 2 || IsPhotoEdition())) {
      // The view substitutions keep the vertex format: 0 and 3 both use format 0, 2 and 4 both use
      // format 5. Buffers bound for the old kind therefore still fit.
      if (kind == 0) {
        kind = 3;
      } else if (kind == 2) {
        kind = 4;
      }
    }
    // No environment reflection in the plan.
    if (c.cameraMode == 0 && !c.envMapInPlan) {
      // This runs after the lighting step, so a kind lowered to 0 here is not raised to 3 again.
      // With the grey flag set, kind 9 in the plan goes to 0 and then to 103.
      if (kind == 7 || kind == 9) {
        kind = 0;
      } else if (kind == 13) {
        kind = 14;
      }
    }
  }
  // Grey does not depend on viewSubstitutions, so it also applies when the block above was skipped
  // for that reason.
  if (c.greyFlag && !c.offscreen && !c.pictureOutput) kind = GreyKindOf(kind);
  return kind;
}
