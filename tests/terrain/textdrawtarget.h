#pragma once
// A draw target for the terrain objects' tests: it keeps the texts drawn on
// the screen and the tick marks' lengths and texts, and draws nothing else.
// The plan projection is x right, -z down, one pixel an inch; a text is ten
// pixels a character wide. Installed (with the render context standing for
// it) for its lifetime.

#include <QString>
#include <vector>

#include "geometry/drawsink.h"

class TextDrawTarget : public DrawTarget {
 public:
  struct Text {
    Point2 at;
    QString text;
    uint32_t colour;
  };

  TextDrawTarget() : previous_(SetDrawTargetResolver(&Resolve)) {}
  ~TextDrawTarget() override { SetDrawTargetResolver(previous_); }
  TextDrawTarget(const TextDrawTarget&) = delete;
  TextDrawTarget& operator=(const TextDrawTarget&) = delete;

  // The render context that resolves to this target.
  RenderContext& Context() {
    return *reinterpret_cast<RenderContext*>(static_cast<DrawTarget*>(this));
  }

  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return viewMode; }
  Point2 Project(const Point3& world) const override { return Point2(world.x, -world.z); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>& lengths, uint32_t, float,
                     const std::vector<QString>* texts) override {
    tickLengths.insert(tickLengths.end(), lengths.begin(), lengths.end());
    if (texts) tickTexts.insert(tickTexts.end(), texts->begin(), texts->end());
  }
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float x, float y, const QString& text, int, float, int, int, uint32_t colour,
                  float) override {
    texts.push_back({Point2(x, y), text, colour});
  }
  float TextWidth(const QString& text, int, float, int) const override {
    return 10.0f * static_cast<float>(text.size());
  }

  void Clear() {
    texts.clear();
    tickLengths.clear();
    tickTexts.clear();
  }

  int viewMode = kViewModePlan;
  std::vector<Text> texts;
  std::vector<float> tickLengths;
  std::vector<QString> tickTexts;

 private:
  static DrawTarget* Resolve(RenderContext& context) {
    return reinterpret_cast<DrawTarget*>(&context);
  }
  DrawTargetResolver previous_;
};
