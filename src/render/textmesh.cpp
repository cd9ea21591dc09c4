/*
 * Turns text into extruded letter meshes under a model's root part. Fontconfig finds a font file
 * for the family and style, FreeType supplies each glyph's outline in font units, and the sink
 * flattens it into loops measured in ems. Each line's loops are extruded into one builder, whose
 * meshes go to a part of their own. Only when all lines are built are the parts placed, because
 * alignment and spacing need the widest and tallest line.
 */
#include "render/textmesh.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/outlineextrude.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// Curves are flattened to within this distance (ems).
constexpr double kDeviation = 0.001;
// Bounds the points one curve can add, even where the deviation would ask for more.
constexpr int kMaxCurveSteps = 64;

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library Get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// Holds a null face when the library, the file name or the opening fails, so callers test Get()
// before use. It must be destroyed before its library, because FT_Done_FreeType also releases the
// faces that are still open.
class FreeTypeFace {
 public:
  FreeTypeFace(FT_Library library, const QString& file, int index) {
    if (library == nullptr || file.isEmpty()) return;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), index, &face_) != 0)
      face_ = nullptr;
  }
  ~FreeTypeFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face Get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

// Collects the loops of one glyph outline in ems, moved by the pen.
struct OutlineSink {
  double scale = 1.0;
  double penX = 0.0;
  std::vector<std::vector<Point2>> loops;
  // The last point in unscaled font units, without the pen: the next curve starts from it.
  double lastX = 0.0, lastY = 0.0;

  // Needs an open loop, as it appends to the last one. Only x is moved by the pen: with scale
  // 0.001 and the pen at 0.6, x = 200 becomes 0.8.
  void Add(double x, double y) {
    lastX = x;
    lastY = y;
    loops.back().emplace_back(static_cast<float>(x * scale + penX), static_cast<float>(y * scale));
  }
  // Steps so that chords stay within the deviation of a curve whose
  // second differences are at most `bend` (font units).
  int Steps(double bend, double factor) const {
    // Solves the chord error for n. With 1000 units per em, a conic bend of 400 gives sqrt(0.25 x
    // 400 x 0.001 / 0.001) = 10 steps, whose error is 400 / (4 x 100) = 1 unit, or 0.001 em.
    const double steps = std::ceil(std::sqrt(factor * bend * scale / kDeviation));
    // The lower bound of 1 makes a curve without bend still add its end point. A value that is not
    // finite must not reach the integer cast, which would be undefined.
    return std::clamp(static_cast<int>(std::isfinite(steps) ? steps : 1.0), 1, kMaxCurveSteps);
  }
};

// Starts a new loop for each contour. Like the other callbacks it returns 0, since any other value
// makes FT_Outline_Decompose stop with an error.
int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->loops.emplace_back();
  sink->Add(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->loops.empty()) sink->loops.emplace_back();
  sink->Add(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->loops.empty()) return LineTo(to, user);
  // Copied first, because Add overwrites the last point at every step.
  const double x0 = sink->lastX, y0 = sink->lastY;
  const double x1 = static_cast<double>(control->x), y1 = static_cast<double>(control->y);
  const double x2 = static_cast<double>(to->x), y2 = static_cast<double>(to->y);
  // Chord error of n steps: |p0 - 2 p1 + p2| / (4 n^2).
  const int n = sink->Steps(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2), 0.25);
  // Starts at 1, as the start point is already in the loop. At i = n, u is 0 and the curve ends
  // exactly on its end point, ready for the next segment.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1.0 - t;
    sink->Add(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
  }
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->loops.empty()) return LineTo(to, user);
  const double x0 = sink->lastX, y0 = sink->lastY;
  const double x1 = static_cast<double>(c1->x), y1 = static_cast<double>(c1->y);
  const double x2 = static_cast<double>(c2->x), y2 = static_cast<double>(c2->y);
  const double x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
  // Chord error of n steps: 3 m / (4 n^2), m the larger second difference.
  const double bend = std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                               std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
  // A bend of 300 at 1000 units per em gives sqrt(0.75 x 300) = 15 steps.
  const int n = sink->Steps(bend, 0.75);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    sink->Add(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
  }
  return 0;
}

// One built line: its meshes and the extent of its glyphs in x and y.
struct BuiltLine {
  std::vector<Mesh*> meshes;
  float width = 0.0f;
  float height = 0.0f;
};

// Extrudes the glyphs of the line into the builder; false when no glyph
// gave any geometry.
bool BuildLine(FT_Face face, const QString& line, float depth, const RenderMaterial& material,
               BuiltLine& out) {
  // The lower limit of 1 avoids a division by zero for a face that states no em size.
  const double scale = 1.0 / std::max<int>(face->units_per_EM, 1);
  // The extrusion adds every vertex once and shares it by index.
  MeshBuilder builder(false);
  float minX = 9999999.0f, maxX = -9999999.0f, minY = 9999999.0f, maxY = -9999999.0f;
  double pen = 0.0;
  FT_UInt previous = 0;
  // Shift and delta are 0, so the callbacks get the font's own coordinates.
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  // UCS-4 makes a character outside the 16-bit range one glyph lookup instead of two surrogates.
  for (const char32_t c : line.toUcs4()) {
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    // Glyph 0 stands for a character the font lacks, so no kerning is applied next to it.
    if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kerning{};
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kerning) == 0)
        pen += static_cast<double>(kerning.x) * scale;
    }
    previous = glyph;
    // Without scaling, outline and advance are both in font units and share one scale. A glyph
    // that fails to load is skipped and leaves the pen where it was.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
      continue;
    const FT_GlyphSlot slot = face->glyph;
    // A space has no outline points but still moves the pen below.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
      OutlineSink sink;
      sink.scale = scale;
      sink.penX = pen;
      if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) == 0 &&
          ExtrudeOutlines(sink.loops, depth, builder)) {
        // The extent covers the outlines themselves, not the advances: a single glyph reaching
        // from x = 0.05 to 0.65 gives a width of 0.6.
        for (const std::vector<Point2>& loop : sink.loops)
          for (const Point2& p : loop) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
          }
      }
    }
    pen += static_cast<double>(slot->advance.x) * scale;
  }
  if (builder.VertexCount() == 0) return false;
  // Within the 16-bit index limit, split into several meshes.
  builder.MakeMeshes(out.meshes, material, true);
  out.width = maxX - minX;
  out.height = maxY - minY;
  return !out.meshes.empty();
}

}  // namespace

QString FindTextFontFile(const QString& family, int style, int* faceIndex) {
  // Set before the early returns, so the caller has a valid index even when no file is found.
  if (faceIndex != nullptr) *faceIndex = 0;
  static const bool initialised = FcInit() == FcTrue;
  if (!initialised) return QString();
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return QString();
  const QByteArray name = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  // Styles 2 and 3 are bold, 1 and 3 italic; other values give the regular upright face.
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      style == 2 || style == 3 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT,
                      style == 1 || style == 3 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions to have been made on the pattern. It looks for the
  // closest font, so the file found may belong to another family.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return QString();
  QString file;
  FcChar8* path = nullptr;
  // The path belongs to the match and has to be copied before the match is destroyed.
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
    file = QFile::decodeName(reinterpret_cast<const char*>(path));
  int index = 0;
  // Tells which face to open in a file that holds several.
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && faceIndex != nullptr)
    *faceIndex = index;
  FcPatternDestroy(match);
  return file;
}

float BuildTextMesh(Model& model, const QString& text, int fontIndex, int style, int alignment,
                    float depth, uint32_t colour, float* lineHeightOut) {
  const QString family = GetFontName(fontIndex);
  int faceIndex = 0;
  const QString file = FindTextFontFile(family, style, &faceIndex);
  if (file.isEmpty()) AppLog("No font found for the 3-D text in %s", family.toUtf8().constData());
  // Called even with an empty file name: the old lettering is then still removed and 0 returned,
  // without a second log entry.
  return BuildTextMeshFromFile(model, text, file, faceIndex, alignment, depth, colour,
                               lineHeightOut);
}

float BuildTextMeshFromFile(Model& model, const QString& text, const QString& fontFile,
                            int faceIndex, int alignment, float depth, uint32_t colour,
                            float* lineHeightOut) {
  Part* root = model.RootPart();  // loads the model and stamps its use
  // When the root part or the face is missing, the result is 0 and *lineHeightOut is left
  // unwritten.
  if (root == nullptr) return 0.0f;
  // Happens before the font is opened, so a failed build leaves no old lines behind.
  root->DeleteChildren();

  QStringList lines;
  if (SplitLines(text, lines) == 0) lines.append(QStringLiteral("Text"));

  // The library is declared before the face and so is destroyed after it.
  FreeTypeLibrary library;
  FreeTypeFace face(library.Get(), fontFile, faceIndex);
  if (face.Get() == nullptr) {
    if (!fontFile.isEmpty())
      AppLog("Cannot read the font %s for the 3-D text", fontFile.toUtf8().constData());
    return 0.0f;
  }

  // Takes one byte of the colour as 0..1: shift 24 on 0x80FF0000 gives 128 / 255, about 0.5.
  const auto channel = [colour](int shift) {
    return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
  };
  const RenderMaterial material(Color4(channel(16), channel(8), channel(0), channel(24)), QString(),
                                0, 0, false);

  std::vector<float> widths(static_cast<size_t>(lines.size()), -1.0f);
  // A null part marks a line without geometry. Both lists keep the line's index, so blank lines
  // still take up a row.
  std::vector<Part*> parts(static_cast<size_t>(lines.size()), nullptr);
  float maxWidth = 0.0f, maxHeight = 0.0f;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = SkipSpaces(lines[i]).toString();
    if (line.isEmpty()) continue;
    BuiltLine built;
    if (!BuildLine(face.Get(), line, depth, material, built)) continue;
    widths[static_cast<size_t>(i)] = built.width;
    maxWidth = std::max(maxWidth, built.width);
    maxHeight = std::max(maxHeight, built.height);
    auto* part = new Part(QStringLiteral("Line %1").arg(i), &model);
    root->AddChild(part);
    part->AddMeshes(built.meshes);
    parts[static_cast<size_t>(i)] = part;
  }

  // The line spacing grows with the font's external leading, as a share of
  // its cell height.
  const FT_Face f = face.Get();
  // The descender is normally negative, so subtracting it adds the depth below the baseline.
  const double cell = static_cast<double>(f->ascender) - f->descender;
  const double leading = std::max(0.0, static_cast<double>(f->height) - cell);
  // With ascender 1900, descender -500 and height 2500, the cell is 2400 and the leading 100; a
  // tallest line of 0.72 then gives 0.72 + 0.72 x 100 / 2400 = 0.75.
  const float lineHeight =
      cell > 0.0 ? maxHeight + static_cast<float>(maxHeight * leading / cell) : maxHeight;

  // A quarter turn about x brings the glyphs' height onto the z axis, which is why the rows below
  // are spaced in z.
  Matrix4 placement = Matrix4::RotationX(1.5707964f);
  // The first baseline lies one spacing below 0: with 0.75 the rows stand at -0.75, -1.5 and so
  // on.
  float y = -lineHeight;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != nullptr) {
      // For a widest line of 4 and a line of 3, the offset is 0.5 when centred, 1 when
      // right-aligned and 0 otherwise.
      float offset = 0.0f;
      if (alignment == kTextAlignCentre)
        offset = 0.5f * maxWidth - 0.5f * widths[i];
      else if (alignment == kTextAlignRight)
        offset = maxWidth - widths[i];
      placement.SetTranslationXYZ(offset, 0.0f, y);
      parts[i]->SetMatrix(placement);
    }
    y -= lineHeight;
  }
  if (lineHeightOut != nullptr) *lineHeightOut = lineHeight;
  return maxHeight;
}
