#pragma once
// The inner stages of the software rasterizer (swrasterizer.h): the
// technique table, projection, triangle and span set-up and the line
// walks. Projection runs where a filed draw is processed; the band
// workers run the set-up and the walks, each for the rows of its own
// band. Everything here is a pure function of its arguments, so a band
// computes exactly the numbers a single pass over the whole triangle does.

#include <cstdint>

#include "render/swraster.h"
#include "render/swvertexprograms.h"

// ---- Techniques.

// The software counterpart of a render kind: its vertex program, the
// interpolants it carries and the rule that picks the span routine from the
// bound textures and the stencil state.
struct SwTechnique {
  SwVertexProgram program = nullptr;
  uint32_t interpolants = 0;
  SwSpanRoutine alpha = nullptr;       // stage 0 bound, has alpha
  SwSpanRoutine opaque = nullptr;      // stage 0 bound, no alpha
  SwSpanRoutine untextured = nullptr;  // nothing on stage 0
  SwSpanRoutine stencilOn = nullptr;   // stage 0 bound and the stencil on
  bool needsStage2 = false;
};

// The technique of a render kind, or null outside 0 .. 135.
const SwTechnique* SwTechniqueOf(int renderKind);
// The span routine the technique's rule picks for the bound textures and
// the stencil state, or null when the kind draws no triangles with them.
SwSpanRoutine SwChooseSpanRoutine(const SwTechnique& technique, bool stage0Bound, bool hasAlpha,
                                  bool stencilOn, bool stage2Bound);
// False for the few routines that read no stage-0 texel.
bool SwRoutineReadsStage0(SwSpanRoutine routine);

// ---- Projection.

// Clip coordinates to pixels: x and y to the viewport (limited to 0 ..
// width and 0 .. height), z to z/w, w to 1/w; stage-1 and stage-2
// coordinates by the interpolant flags are multiplied by 1/w and their
// texture's size.
void SwProjectVertex(const SwRasterState& state, uint32_t interpolants, SwVertex& v);

// ---- Triangles.

// Where a filed primitive draws and what its draw handed over: the span
// routine and everything it reads besides the primitive's own vertices.
struct SwDrawRecord {
  SwSpanRoutine routine = nullptr;
  uint32_t interpolants = 0;
  SwStage0 stage0;  // levelCount 0: no mip selection, no stage-0 reads
  SwTextureLevel stage1;
  SwTextureLevel stage2;
  uint8_t stencilRef = 0;
  uint32_t objectId = 0;
  uint32_t shadowColour = 0;

  uint32_t* colourBits = nullptr;
  int32_t colourPitch = 0;
  uint32_t* depthBits = nullptr;
  int32_t depthPitch = 0;
  uint8_t* stencilBits = nullptr;
  int32_t stencilPitch = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Twice the signed screen area of the projected triangle; only a positive
// area of at least 0.00001 is drawn.
float SwTriangleArea2(const SwVertex& a, const SwVertex& b, const SwVertex& c);
// The rows [*firstRow, *endRow) the projected triangle covers; false when
// it draws nothing (too small, facing away, no row centre inside).
bool SwTriangleRows(const SwVertex& a, const SwVertex& b, const SwVertex& c, int* firstRow,
                    int* endRow);
// The stage-0 level for the triangle: the texel area over the pixel area,
// in steps of four, limited to the last level.
int SwSelectMipLevel(const SwVertex& a, const SwVertex& b, const SwVertex& c, float level0Width,
                     float level0Height, int levelCount);
// Sets the projected triangle up and draws its spans on the rows
// [bandTop, bandBottom).
void SwSetupTriangle(const SwDrawRecord& draw, const SwVertex& a, const SwVertex& b,
                     const SwVertex& c, int bandTop, int bandBottom);

// ---- Lines.

enum SwLineMode : uint8_t { kSwLine2D = 0, kSwLine3D = 1, kSwLine3DWriteZ = 2 };

// A line ready to walk: whole-pixel end points, the colour of its first
// vertex and, for 3-D lines, the depth start and step.
struct SwLineRecord {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t colour = 0;  // 0xFFRRGGBB
  float alpha = 1.0f;
  uint32_t depth = 0;
  int32_t depthStep = 0;
  SwLineMode mode = kSwLine2D;
  uint32_t draw = 0;  // index of its draw record
};

// The line between two projected vertices; false when both end points fall
// on one pixel.
bool SwMakeLine(const SwVertex& a, const SwVertex& b, int width, int height, SwLineMode mode,
                SwLineRecord* line);
// Walks the line and draws its pixels on the rows [bandTop, bandBottom);
// the last end point is not drawn.
void SwDrawLine(const SwDrawRecord& draw, const SwLineRecord& line, int bandTop, int bandBottom);
// Each of red, green and blue becomes old + (line - old) * alpha, cut to
// whole numbers; the alpha byte becomes 0xFF.
uint32_t SwBlendLinePixel(uint32_t pixel, uint32_t colour, float alpha);
