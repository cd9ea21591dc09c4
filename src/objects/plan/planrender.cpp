/*
 * Converts line styles to and from text, keeps a fill's loop for picking and supplies the answers
 * given without a rendering layer. Both style functions go through ViewMaterial::LineStyle, so
 * writing and parsing share one format. A PlanFill copies its loop in BuildFromLoop and answers
 * ContainsPoint from that copy until Release. MeasurePlanText and the base MeasureText share one
 * estimate, so they agree when no renderer measures the text itself.
 */
#include "objects/plan/planrender.h"

#include <algorithm>

#include <QStringList>

#include "core/viewmaterial.h"

QString LineStyleText(const PlanLineStyle& style) {
  ViewMaterial::LineStyle text;
  text.Init(style.type, style.width, style.corner, style.colour);
  return text.ToString();
}

void ApplyLineStyleText(PlanLineStyle& style, const QString& text) {
  ViewMaterial::LineStyle parsed;
  // Seeding the parser with the current values lets a field that the text does not set come back
  // unchanged below.
  parsed.Init(style.type, style.width, style.corner, style.colour);
  parsed.FromString(text);
  style.type = parsed.type;
  style.width = parsed.width;
  style.corner = parsed.corner;
  style.colour = parsed.colour;
}

PlanFill::~PlanFill() = default;

void PlanFill::BuildFromLoop(const std::vector<Point3>& loop, bool filled, bool flatten) {
  loop_ = loop;
  if (flatten) {
    for (Point3& point : loop_) point.y = 0.0f;
  }
  filled_ = filled;
}

void PlanFill::Release() {
  loop_.clear();
  filled_ = false;
}

bool PlanFill::ContainsPoint(const Point3& point) const {
  if (!IsFilled()) return false;
  // Even-odd rule over the plan (x, z) of the loop.
  bool inside = false;
  const size_t count = loop_.size();
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    const Point3& a = loop_[i];
    const Point3& b = loop_[j];
    // An edge counts only when its ends lie on different sides of the point's z, which also rules
    // out dividing by zero on a level edge. In a square from 0 to 10, the point (4, 5) meets
    // crossings at x = 0 and x = 10; only 10 lies beyond 4, so one flip leaves it inside.
    if ((a.z > point.z) != (b.z > point.z)) {
      const float x = (b.x - a.x) * (point.z - a.z) / (b.z - a.z) + a.x;
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

PlanPicture::~PlanPicture() = default;

PlanRenderer::~PlanRenderer() = default;

namespace {

// The measure of a renderer without fonts: 0.6 × height per character of
// the longest line, height per line.
Point2 BaseTextMeasure(const QString& text, float height) {
  // Empty text still splits into one line, so it has no width but a full line's height. Lines of
  // three and five characters at height 10 measure 30 by 20.
  const QStringList lines = text.split(u'\n');
  qsizetype longest = 0;
  for (const QString& line : lines) longest = std::max(longest, line.size());
  return Point2(0.6f * height * static_cast<float>(longest),
                height * static_cast<float>(lines.size()));
}

}  // namespace

Point2 PlanRenderer::MeasureText(const QString& text, int, float height, int) const {
  return BaseTextMeasure(text, height);
}

std::unique_ptr<PlanFill> PlanRenderer::CreateFill() { return std::make_unique<PlanFill>(); }

std::shared_ptr<PlanPicture> PlanRenderer::LoadPicture(const QString&, int) { return nullptr; }

Model* PlanRenderer::CreateQuadModel(const QString&, const PlanQuad&, const QString&, int, int) {
  return nullptr;
}
void PlanRenderer::ReleaseModel(Model*) {}
void PlanRenderer::SetModelRootMatrix(Model&, const Matrix4&) {}
BoundingBox PlanRenderer::GetModelBounds(Model&) { return BoundingBox(); }
void PlanRenderer::QueueModelDraw(RenderContext&, Model&, float) {}
void PlanRenderer::QueueDeferredDraw(RenderContext&, float, std::function<void(RenderContext&)>) {}
void PlanRenderer::PickModel(Model&, PickContext&) {}
bool PlanRenderer::IsRenderingOffscreen(RenderContext&) const { return false; }

namespace {
PlanRenderer* g_planRenderer = nullptr;
}  // namespace

PlanRenderer* GetPlanRenderer() { return g_planRenderer; }

PlanRenderer* SetPlanRenderer(PlanRenderer* renderer) {
  PlanRenderer* previous = g_planRenderer;
  g_planRenderer = renderer;
  return previous;
}

Point2 MeasurePlanText(const QString& text, int font, float height, int style) {
  if (g_planRenderer) return g_planRenderer->MeasureText(text, font, height, style);
  return BaseTextMeasure(text, height);
}
