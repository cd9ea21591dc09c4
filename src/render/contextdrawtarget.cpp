/*
 * Lets code that knows only the DrawTarget interface draw through a RenderContext.
 * ContextDrawTarget binds the context to a single static adapter and returns it, so a later bind
 * also redirects pointers handed out earlier. Most calls pass straight through to the bound
 * context; the flat band is the one shape whose corners are worked out here. Marker textures, text
 * widths and output resolution come from the render services, the text manager and the device
 * instead, each with a fallback when that object does not exist.
 */
#include "render/contextdrawtarget.h"

#include <QString>
#include <cmath>

#include "geometry/matrix4.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/textmanager.h"

namespace {

// Render kind of the flat bands: coloured sprites in the scene (texture x
// vertex colour, depth tested).
constexpr int kKindSceneSprite = 63;

// Yields null without render services; the callers hand that null on to the context as the
// sprite's texture.
Texture* MarkerTexture(UiMarker marker) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(QString::fromLatin1(UiMarkerTexturePath(marker)), true)
                  : nullptr;
}

class ContextTarget final : public DrawTarget {
 public:
  void Bind(RenderContext& context) { context_ = &context; }

  bool IsOffscreen() const override {
    const Device* device = GetDevice();
    return device && device->IsOffscreen();
  }
  float OutputDotsPerInch() const override {
    const Device* device = GetDevice();
    // 0 tells the caller that there is no picture output whose resolution could be used.
    if (!device || !device->GetPictureOutput()) return 0.0f;
    return static_cast<float>(device->GetTextResolution());
  }
  int ViewMode() const override { return context_->ViewMode(); }

  Point2 Project(const Point3& world) const override { return context_->Project(world); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    // The leading :: selects the free function; without it the name would find this two-argument
    // member and the call would not compile.
    return ::ProjectPointToScreen(context_->WorldMatrix(), context_->ViewMatrix(),
                                  context_->ProjectionMatrix(),
                                  context_->WorldViewProjectionMatrix(), world, screen,
                                  context_->ViewportRect());
  }
  bool ProjectPointsRect(const Matrix4& world, const Point3* points, int count, int stride,
                         ScreenRect& out) const override {
    return context_->ProjectPointsRect(world, points, count, stride, out);
  }

  void DrawLines(const Point3* points, int count, uint32_t colour, int kind) override {
    context_->DrawLines(points, count, colour, kind);
  }
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool lit,
                     uint32_t colour) override {
    context_->DrawPlanCurve(points, count, closed, lit, colour);
  }
  void DrawArrowHead(const Point3& base, const Point3& tip, float widthRatio,
                     uint32_t colour) override {
    context_->DrawArrowHead(base, tip, widthRatio, colour);
  }
  void DrawBand(const Point3& from, const Point3& to, float width, uint32_t colour) override {
    // A flat quad along the line, turned across it towards the eye.
    Point3 along = to - from;
    // A band shorter than this has no usable direction, so nothing is drawn.
    if (along.Normalize() < 0.00001f) return;
    Point3 toEye = context_->EyePosition() - from;
    // The cross product of the line and the view direction is at right angles to both, so the quad
    // shows its full width to the eye. A line along (1, 0, 0) with the eye at (0, 0, 10) from its
    // start gives (0, -10, 0), which normalizes to (0, -1, 0).
    Point3 across(along.y * toEye.z - along.z * toEye.y, along.z * toEye.x - along.x * toEye.z,
                  along.x * toEye.y - along.y * toEye.x);
    // With the eye on the line itself the cross product vanishes, so a horizontal direction across
    // the line is used. A vertical line makes that zero as well, which leaves the x axis.
    if (across.Normalize() < 0.00001f) across = Point3(-along.z, 0.0f, along.x);
    if (across.Normalize() < 0.00001f) across = Point3(1.0f, 0.0f, 0.0f);
    const Point3 h = across * (width * 0.5f);
    // The corners run round the quad in order; swapping two of them would make the fan fold over
    // itself.
    const Point3 corners[4] = {from - h, to - h, to + h, from + h};
    std::vector<RenderContext::ColouredVertex> quad;
    quad.reserve(4);
    for (const Point3& p : corners) quad.push_back({p.x, p.y, p.z, colour, 0.0f, 0.0f});
    context_->DrawPlainFan24(quad, kKindSceneSprite);
  }
  void DrawTickMarks(const std::vector<Point3>& positions, const std::vector<Point3>& directions,
                     const std::vector<float>& lengths, uint32_t colour, float scale,
                     const std::vector<QString>* texts) override {
    context_->LabelSegments(positions, directions, lengths, colour, scale, texts);
  }

  void DrawSprite(float x, float y, UiMarker texture, float halfWidth, float halfHeight, int kind,
                  uint32_t colour, float rotation, bool crisp) override {
    context_->DrawSprite(x, y, MarkerTexture(texture), halfWidth, halfHeight, kind, colour,
                         rotation, crisp);
  }
  void DrawBillboard(const Point3& world, UiMarker texture, float halfWidth, float halfHeight,
                     int kind, uint32_t colour, float rotation, bool crisp) override {
    context_->DrawBillboard(world, MarkerTexture(texture), halfWidth, halfHeight, kind, colour,
                            rotation, crisp);
  }
  void DrawText3D(float x, float y, const QString& text, int face, float size, int style,
                  int alignment, uint32_t colour, float angle) override {
    context_->DrawText3D(x, y, text, face, size, style, alignment, colour, angle);
  }
  float TextWidth(const QString& text, int face, float size, int style) const override {
    TextMgr* manager = GetTextMgr();
    return manager ? manager->TextWidth(text, face, size, style) : 0.0f;
  }

 private:
  // Borrowed, not owned: the bound context must outlive the use of the target.
  RenderContext* context_ = nullptr;
};

ContextTarget& Target() {
  // Created on the first call, so registering the resolver during start-up does not depend on the
  // order of static initialization.
  static ContextTarget target;
  return target;
}

}  // namespace

DrawTarget* ContextDrawTarget(RenderContext& context) {
  ContextTarget& target = Target();
  target.Bind(context);
  return &target;
}

DrawTargetResolver RegisterContextDrawTarget() { return SetDrawTargetResolver(&ContextDrawTarget); }
