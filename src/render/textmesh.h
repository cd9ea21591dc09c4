#pragma once
// Extruded 3-D text: a text of one or more lines becomes a model with one
// part per line ("Line %d", numbered from 0 by the line's place), laid flat
// and aligned. The 3-D text object then scales the model so that the
// tallest line has its chosen height.
//
// Glyph outlines come from the font file that the system's font
// configuration gives for the face and style (a face that is not installed
// falls back to the configuration's closest match). Coordinates are in ems:
// a 1-unit font. Each line's glyphs are extruded from z = 0 to the depth,
// then the line's part turns them a quarter turn about x, so that the
// glyphs' up direction becomes +z and the extrusion points down (-y). The
// first line's baseline lies at z = -lineHeight and each following line one
// lineHeight further along -z.
//
// A line of very many glyphs is split into several meshes of the part, each
// within the 16-bit index limit.

#include <QString>
#include <cstdint>

class Model;

// Alignment values.
inline constexpr int kTextAlignCentre = 1;
inline constexpr int kTextAlignRight = 2;

// The font file (and the face index inside it) for a face name in a style
// (0 regular, 1 italic, 2 bold, 3 bold italic). Empty when the font
// configuration offers no scalable font at all.
QString FindTextFontFile(const QString& family, int style, int* faceIndex);

// Replaces the children of the model's root part by the line parts of the
// text (lines split at "\n"; an empty text builds "Text"), in the face of
// the application's font list at fontIndex ("Arial" when out of range), in
// the style, aligned left, centred (1) or right (2) within the widest line,
// extruded by depth, in the colour (0xAARRGGBB). A line that is empty after
// its leading blanks gets no part but keeps its place. Writes the line
// spacing through lineHeightOut when given. Returns the height of the
// tallest built line; 0 when nothing was built. A font that cannot be found
// or read is logged and builds nothing.
float BuildTextMesh(Model& model, const QString& text, int fontIndex, int style, int alignment,
                    float depth, uint32_t colour, float* lineHeightOut);

// The same with the font file given (face index inside the file).
float BuildTextMeshFromFile(Model& model, const QString& text, const QString& fontFile,
                            int faceIndex, int alignment, float depth, uint32_t colour,
                            float* lineHeightOut);
