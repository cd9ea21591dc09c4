// View text: lines of text drawn as glyph quads at a screen position.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/font.h"
#include "render/rendercontext.h"
#include "render/textmanager.h"
#include "util/strings.h"

namespace {

// Screen-aligned quads drawn with their texture's alpha.
constexpr int kTextRenderKind = 62;

}  // namespace

void RenderContext::DrawText3D(float x, float y, const QString& text, int face, float size,
                               int style, int alignment, uint32_t colour, float angle) {
  Device* device = GetDevice();
  if (device == nullptr) return;
  // 1. The pass of screen quads.
  const bool grey = device->GetGreyFlag();
  device->SetRenderKind(kTextRenderKind);
  device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
  device->BeginPass(0);
  lastTextTexture_ = nullptr;

  // 2-3. The font and the widest line.
  Font* font = GetTextMgr()->GetFont(face, static_cast<int>(size), style);
  QStringList lines;
  SplitLines(text, lines);
  std::vector<float> widths;
  widths.reserve(static_cast<size_t>(lines.size()));
  float widest = 0.0f;
  for (const QString& line : lines) {
    widths.push_back(Font::MeasureString(line, font, size));
    widest = std::max(widest, widths.back());
  }

  // 4. Along the text and down its lines. Lines stay perpendicular to the
  // text on the screen when the context draws for a target of another shape
  // than its viewport.
  const Point2 u(std::cos(angle), std::sin(angle));
  const ScreenRect& rect = ViewportRect();
  const float viewportAspect = static_cast<float>(rect.Width()) /
                               static_cast<float>(std::max<int32_t>(1, rect.Height()));
  const float stretch = viewportAspect != 0.0f ? Aspect() / viewportAspect : 1.0f;
  const Point2 v = Point2(-u.y, u.x) * stretch;
  const Point2 lineStep = v * (size * font->LineHeight());

  // 5. Grey keeps the alpha.
  if (grey) colour = (colour & 0xFF000000u) | 0x007F7F7Fu;

  // 6. The lines.
  const Point2 origin(x, y);
  for (int i = 0; i < lines.size(); ++i) {
    const float width = widths[static_cast<size_t>(i)];
    float offset = 0.0f;
    if (alignment == 1)
      offset = (widest - width) / 2.0f;
    else if (alignment == 2)
      offset = widest - width;
    const Point2 start = origin + lineStep * static_cast<float>(i) + u * offset;
    DrawTextLine(start, lines[i], width, size, u, v, font, colour);
  }

  // 7.
  device->EndPass();
  device->SetTexture0(nullptr);
  lastTextTexture_ = nullptr;
}

void RenderContext::DrawTextLine(const Point2& start, const QString& line, float width,
                                 float /*size*/, const Point2& u, const Point2& v, Font* font,
                                 uint32_t colour) {
  if (font == nullptr) return;
  // The line spans exactly the width measured from the reference metrics:
  // the difference to the pixel advances is spread evenly over the gaps.
  const int ink = Font::InkWidth(line, font);
  const qsizetype count = line.size();
  const float spacing =
      count > 1 ? (width - static_cast<float>(ink)) / static_cast<float>(count - 1) : 0.0f;
  Point2 pen = start;
  for (const QChar c : line) {
    const float advance = font->DrawGlyph(c.unicode(), pen, u, v, colour, &lastTextTexture_);
    pen = pen + u * (advance + spacing);
  }
}
