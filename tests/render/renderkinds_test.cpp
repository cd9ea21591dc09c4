/*
 * Checks the two static tables behind drawing, render kinds and vertex formats, and the functions
 * that swap one kind for another. A kind indexes a row that holds an effect file and a vertex
 * format id, and that id in turn indexes the format's elements and per-stream strides. The tests
 * first prove that both tables are complete and in index order, then pin chosen rows and the
 * strides that must agree with the C++ buffer structs. The last group follows a kind through the
 * view, lighting and grey substitutions, whose result must still be a kind the bound vertices fit.
 */
#include "render/renderkinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "geometry/vertex.h"
#include "render/device.h"

namespace {

// ---- The render-kind table.

TEST(RenderKindTable, HasOneRowPerKindInOrder) {
  // Counts rows with an empty effect file. Such rows still carry a vertex format, always 6, and
  // their path comes back empty rather than as a bare folder name.
  int withoutEffect = 0;
  for (int kind = 0; kind < kRenderKindCount; ++kind) {
    const RenderKindInfo* info = FindRenderKind(kind);
    // Asserted, not just expected, because the following lines dereference the row.
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_EQ(info->kind, kind);
    EXPECT_NE(FindVertexFormat(info->vertexFormat), nullptr) << kind;
    const std::string file = info->effectFile;
    if (file.empty()) {
      ++withoutEffect;
      EXPECT_EQ(info->vertexFormat, 6) << kind;
      EXPECT_TRUE(RenderKindEffectPath(kind).isEmpty()) << kind;
    } else {
      // The table stores bare file names. RenderKindEffectPath puts the folder in front, so a
      // separator in the row would end up in the middle of the path.
      EXPECT_TRUE(file.ends_with(".fx")) << kind << " " << file;
      EXPECT_EQ(file.find_first_of("\\/"), std::string::npos) << kind;
    }
  }
  // The totals are pinned so that an added or dropped row fails here even when each remaining row
  // is well formed.
  EXPECT_EQ(kRenderKindCount, 136);
  EXPECT_EQ(withoutEffect, 6);
}

TEST(RenderKindTable, NamedRows) {
  struct Case {
    int kind;
    const char* path;
    int format;
  };
  // Rows are spot checks by number, so inserting a kind in the middle of the table shifts later
  // ones and fails here. Kinds 51, 52, 122 and 125 cover the case of a format without an effect.
  const std::vector<Case> cases = {
      {0, "data\\shader\\model.fx", 0},
      {2, "data\\shader\\model_lmap.fx", 5},
      {3, "data\\shader\\modelphong.fx", 0},
      {5, "data\\shader\\modelphongbump.fx", 15},
      {6, "data\\shader\\modelphonglmapbump.fx", 16},
      {14, "data\\shader\\modelglassnoenv.fx", 0},
      {19, "data\\shader\\modelvalpha_lmap.fx", 4},
      {22, "data\\shader\\model_depth.fx", 0},
      {36, "data\\shader\\plant.fx", 0},
      {38, "data\\shader\\terrain.fx", 6},
      {40, "data\\shader\\default.fx", 0},
      {43, "data\\shader\\terrain_depth.fx", 6},
      {51, "", 6},
      {52, "", 6},
      {62, "data\\shader\\sprite2d.fx", 9},
      {65, "data\\shader\\line3d.fx", 10},
      {67, "data\\shader\\selline.fx", 7},
      {73, "data\\shader\\billboard.fx", 13},
      {74, "data\\shader\\billboard_vlit.fx", 14},
      {103, "data\\shader\\gray_model.fx", 0},
      {122, "", 6},
      {125, "", 6},
      {128, "data\\shader\\gray_water_valpha.fx", 3},
      {129, "data\\shader\\edgeeffect1.fx", 6},
      {135, "data\\shader\\poolmask3.fx", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderKindEffectPath(c.kind), QString::fromLatin1(c.path)) << c.kind;
    EXPECT_EQ(RenderKindVertexFormat(c.kind), c.format) << c.kind;
  }
}

TEST(RenderKindTable, OutOfRangeKindsAreAnsweredSafely) {
  // Covers both sides of the range: -1 and kRenderKindCount are the nearest invalid values, and
  // the integer limits catch arithmetic done on the kind before it is checked.
  for (int kind : {-1, kRenderKindCount, 1000, INT_MIN, INT_MAX}) {
    EXPECT_EQ(FindRenderKind(kind), nullptr) << kind;
    EXPECT_TRUE(RenderKindEffectPath(kind).isEmpty()) << kind;
    EXPECT_EQ(RenderKindVertexFormat(kind), -1) << kind;
    EXPECT_EQ(DepthKindOf(kind), -1) << kind;
    EXPECT_EQ(LightmappedKindOf(kind), -1) << kind;
    // Two conventions meet here. Lookups with no natural answer give null, an empty path or -1,
    // while the functions that replace a kind hand the bad kind back unchanged, so 1000 stays
    // 1000.
    EXPECT_EQ(VertexLitKindOf(kind), kind) << kind;
    EXPECT_EQ(UnlitKindOf(kind), kind) << kind;
    EXPECT_EQ(GreyKindOf(kind), kind) << kind;
    // All three switches are on so that the early stages of the substitution cannot hide an
    // unchecked lookup in a later one.
    RenderKindConditions all;
    all.viewSubstitutions = all.advancedLighting = all.greyFlag = true;
    EXPECT_EQ(SubstitutedRenderKind(kind, all), kind) << kind;
  }
}

// ---- Vertex formats.

TEST(VertexFormats, ElementsFillEachStreamExactly) {
  for (int id = 0; id < kVertexFormatCount; ++id) {
    const VertexFormat* format = FindVertexFormat(id);
    ASSERT_NE(format, nullptr) << id;
    EXPECT_EQ(format->id, id);
    // Bounds the stream count before the loop, since e.stream is checked against it and then used
    // to index sum.
    ASSERT_GE(format->streamCount, 1) << id;
    ASSERT_LE(format->streamCount, kMaxVertexStreams) << id;
    // Elements lie back to back in each stream, in order, from offset 0.
    int sum[kMaxVertexStreams] = {0, 0, 0};
    int positions = 0;
    for (const VertexElement& e : format->elements) {
      ASSERT_LT(e.stream, format->streamCount) << id;
      // The running sum is where the next element of that stream must begin: after a 12-byte
      // element at offset 0, the next one in the same stream has to sit at 12. A gap, an overlap
      // or a wrong order all break the match.
      EXPECT_EQ(e.offset, sum[e.stream]) << "format " << id << " stream " << int(e.stream);
      sum[e.stream] += VertexElementSize(e.type);
      if (e.usage == VertexElementUsage::kPosition ||
          e.usage == VertexElementUsage::kPositionTransformed) {
        ++positions;
        EXPECT_EQ(e.stream, 0) << id;
        EXPECT_EQ(e.offset, 0) << id;
      }
    }
    EXPECT_EQ(positions, 1) << id;
    // Runs over the unused streams too. Their sum is still 0, so their stride must be 0, while a
    // stream in use must have a stride above 0.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream) {
      EXPECT_EQ(format->strides[stream], sum[stream]) << "format " << id << " stream " << stream;
      EXPECT_EQ(VertexFormatStride(id, stream), sum[stream]) << id;
      if (stream < format->streamCount) {
        EXPECT_GT(sum[stream], 0) << id;
      }
    }
  }
}

TEST(VertexFormats, MatchTheBuffersThatFeedThem) {
  // The mesh vertex, the line vertex and the extra streams of device.h.
  EXPECT_EQ(VertexFormatStride(0, 0), int(sizeof(Vertex)));
  // Elements are picked by position, so reordering the list of format 0 fails here as well as a
  // changed Vertex layout.
  const VertexElement* mesh = FindVertexFormat(0)->elements.data();
  EXPECT_EQ(mesh[1].offset, offsetof(Vertex, nx));
  EXPECT_EQ(mesh[2].offset, offsetof(Vertex, u));
  EXPECT_EQ(VertexFormatStride(10, 0), int(sizeof(LineVertex)));
  EXPECT_EQ(FindVertexFormat(10)->elements[1].offset, offsetof(LineVertex, colour));
  // Format 3 carries the 32-bit value in stream 1, but format 4 has texture coordinates there and
  // moves the 32-bit value to stream 2. Buffers bound for one cannot be reused for the other
  // without changing the stream number.
  EXPECT_EQ(VertexFormatStride(3, 1), int(sizeof(uint32_t)));
  EXPECT_EQ(VertexFormatStride(5, 1), int(sizeof(TexCoord2)));
  EXPECT_EQ(VertexFormatStride(4, 1), int(sizeof(TexCoord2)));
  EXPECT_EQ(VertexFormatStride(4, 2), int(sizeof(uint32_t)));
  // Formats 15 and 16 repeat 3 and 4.
  for (auto [copy, original] : {std::pair{15, 3}, std::pair{16, 4}}) {
    const VertexFormat* a = FindVertexFormat(copy);
    const VertexFormat* b = FindVertexFormat(original);
    // Equal lengths come first because the loop indexes both lists by the length of the first.
    ASSERT_EQ(a->elements.size(), b->elements.size());
    for (size_t i = 0; i < a->elements.size(); ++i) {
      EXPECT_EQ(a->elements[i].stream, b->elements[i].stream);
      EXPECT_EQ(a->elements[i].offset, b->elements[i].offset);
      EXPECT_EQ(a->elements[i].type, b->elements[i].type);
      EXPECT_EQ(a->elements[i].usage, b->elements[i].usage);
      EXPECT_EQ(a->elements[i].usageIndex, b->elements[i].usageIndex);
    }
  }
}

TEST(VertexFormats, OutOfRangeFormatsAndStreams) {
  for (int id : {-1, kVertexFormatCount, INT_MIN, INT_MAX}) {
    EXPECT_EQ(FindVertexFormat(id), nullptr) << id;
    // A bad format has stride 0, unlike the -1 that a bad kind gives for its format.
    EXPECT_EQ(VertexFormatStride(id, 0), 0) << id;
  }
  EXPECT_EQ(VertexFormatStride(0, -1), 0);
  // Format 0 has a single stream, so stream 1 is a legal index that the format does not use. It
  // gets the same 0 as an index outside the array.
  EXPECT_EQ(VertexFormatStride(0, 1), 0);
  EXPECT_EQ(VertexFormatStride(4, kMaxVertexStreams), 0);
  EXPECT_EQ(VertexFormatStride(4, INT_MAX), 0);
}

// ---- Mappings and substitutions.

TEST(RenderKindMappings, NamedKinds) {
  struct Case {
    int kind;
    int depth, vertexLit, unlit, lightmapped;
  };
  // Kind 0 reads as depth 22, vertex-lit 1, unlit 0 and lightmapped 2. No depth or lightmapped
  // form is -1, but a missing vertex-lit or unlit form is the kind itself, as with 135. Kind 2,
  // already lightmapped, answers -1 for that column.
  const std::vector<Case> cases = {
      {0, 22, 1, 0, 2},     {1, 22, 1, 0, 2},    {2, 22, 1, 0, -1},   {3, 22, 3, 3, 2},
      {5, 22, 5, 5, 6},     {12, 22, 12, 11, -1}, {13, -1, 13, 13, -1}, {23, 22, 24, 23, -1},
      {24, 22, 24, 23, 2},  {27, -1, 27, 27, 31}, {34, -1, 34, 30, -1}, {36, 22, 37, 36, 2},
      {37, 22, 37, 36, -1}, {38, 43, 38, 38, 39}, {39, -1, 39, 38, -1}, {73, -1, 74, 73, -1},
      {74, -1, 74, 73, -1}, {135, -1, 135, 135, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepthKindOf(c.kind), c.depth) << c.kind;
    EXPECT_EQ(VertexLitKindOf(c.kind), c.vertexLit) << c.kind;
    EXPECT_EQ(UnlitKindOf(c.kind), c.unlit) << c.kind;
    EXPECT_EQ(LightmappedKindOf(c.kind), c.lightmapped) << c.kind;
  }
}

// A kind's grey form must read stream 0 as the kind itself does, or the
// grey draw would misread the bound vertices.
TEST(RenderKindMappings, GreyFormsKeepTheVertexLayout) {
  int substituted = 0;
  for (int kind = 0; kind < kRenderKindCount; ++kind) {
    const int grey = GreyKindOf(kind);
    // Getting the same kind back means there is no grey form.
    if (grey == kind) continue;
    ++substituted;
    ASSERT_NE(FindRenderKind(grey), nullptr) << kind;
    const VertexFormat* a = FindVertexFormat(RenderKindVertexFormat(kind));
    const VertexFormat* b = FindVertexFormat(RenderKindVertexFormat(grey));
    EXPECT_EQ(a->strides[0], b->strides[0]) << kind << " -> " << grey;
    // Offsets are collected in element order, so the two lists must agree in length as well as in
    // values. Elements of other streams are left out.
    std::vector<int> offsetsA, offsetsB;
    for (const VertexElement& e : a->elements) {
      if (e.stream == 0) offsetsA.push_back(e.offset);
    }
    for (const VertexElement& e : b->elements) {
      if (e.stream == 0) offsetsB.push_back(e.offset);
    }
    EXPECT_EQ(offsetsA, offsetsB) << kind << " -> " << grey;
  }
  // Without this count the loop would pass untested if GreyKindOf returned its argument for all
  // kinds.
  EXPECT_EQ(substituted, 34);
}

TEST(RenderKindSubstitution, ViewAndGrey) {
  RenderKindConditions plan;
  plan.viewSubstitutions = true;
  plan.cameraMode = 0;
  RenderKindConditions perspectiveLit;
  perspectiveLit.viewSubstitutions = true;
  perspectiveLit.advancedLighting = true;
  // Copied with advanced lighting still on, so the case with this set shows that lighting alone
  // does not turn kind 0 into 3 when view substitutions are off.
  RenderKindConditions perspectiveLitSoftware = perspectiveLit;
  perspectiveLitSoftware.viewSubstitutions = false;
  RenderKindConditions planWithEnv = plan;
  planWithEnv.envMapInPlan = true;
  RenderKindConditions planOffscreen = plan;
  planOffscreen.offscreen = true;
  RenderKindConditions grey;
  grey.greyFlag = true;
  RenderKindConditions greyOffscreen = grey;
  greyOffscreen.offscreen = true;
  RenderKindConditions greyPicture = grey;
  greyPicture.pictureOutput = true;
  RenderKindConditions greyLit = perspectiveLit;
  greyLit.greyFlag = true;
  RenderKindConditions greyPlan = plan;
  greyPlan.greyFlag = true;

  struct Case {
    const char* name;
    RenderKindConditions conditions;
    int kind;
    int expected;
  };
  // View and lighting rules run before the grey one: with both, kind 0 becomes 3 and then 103.
  // Off-screen drawing turns off both the plan rule and the grey rule, and picture output turns
  // off the grey one, so 3 stays 3.
  const std::vector<Case> cases = {
      {"plan drops reflection", plan, 9, 0},
      {"plan drops reflection", plan, 7, 0},
      {"plan glass", plan, 13, 14},
      {"plan keeps others", plan, 0, 0},
      {"plan with option", planWithEnv, 9, 9},
      {"plan off-screen", planOffscreen, 9, 9},
      {"perspective lit", perspectiveLit, 0, 3},
      {"perspective lit map", perspectiveLit, 2, 4},
      {"perspective lit keeps reflection", perspectiveLit, 9, 9},
      {"software device", perspectiveLitSoftware, 0, 0},
      {"grey", grey, 3, 103},
      {"grey off-screen", greyOffscreen, 3, 3},
      {"grey picture", greyPicture, 3, 3},
      {"grey without grey form", grey, 62, 62},
      {"grey cad", grey, 84, 121},
      {"grey after lighting", greyLit, 0, 103},
      // Glass without reflection has no grey form.
      {"grey after plan glass", greyPlan, 13, 14},
      {"grey after plan reflection", greyPlan, 9, 103},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstitutedRenderKind(c.kind, c.conditions), c.expected) << c.name;
  }
  // Kind 9 in the plan draws with the plain model effect, kind 0 in the lit
  // perspective view with the per-pixel one.
  EXPECT_EQ(RenderKindEffectPath(SubstitutedRenderKind(9, plan)),
            QStringLiteral("data\\shader\\model.fx"));
  EXPECT_EQ(RenderKindEffectPath(SubstitutedRenderKind(0, perspectiveLit)),
            QStringLiteral("data\\shader\\modelphong.fx"));
}

}  // namespace
