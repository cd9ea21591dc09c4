/*
 * Stands in for the real drawing code so that tests can check calls instead of pixels. Draw calls
 * are appended to public lists in the order they arrive, and queries are answered from public
 * fields that a test sets beforehand. The lists grow over successive draws until Clear empties
 * them. Fakes that overlap must be destroyed in reverse order of creation, because each puts back
 * the renderer it replaced. No method reads its RenderContext, which is why FakeRenderContext can
 * supply a mere placeholder.
 */
#pragma once
// A plan renderer for tests: it records what the annotations draw, answers
// the view kind, projects with a fixed scale (x pixels = x × scale, y pixels
// = -z × scale) and hands out pictures of a chosen size. Registers itself
// for its lifetime.

#include <QString>
#include <memory>
#include <vector>

#include "geometry/pickcontext.h"
#include "objects/plan/planrender.h"

// The texture is exactly as large as the picture, which is why IsPadded can answer false.
class FakePlanPicture : public PlanPicture {
 public:
  FakePlanPicture(int width, int height, bool alpha) : width_(width), height_(height), alpha_(alpha) {}
  int TextureWidth() const override { return width_; }
  int TextureHeight() const override { return height_; }
  int PictureWidth() const override { return width_; }
  int PictureHeight() const override { return height_; }
  bool IsPadded() const override { return false; }
  bool HasAlpha() const override { return alpha_; }

 private:
  int width_;
  int height_;
  bool alpha_;
};

class FakePlanRenderer : public PlanRenderer {
 public:
  struct TextCall {
    Point2 screen;
    QString text;
    int font;
    float pixelHeight;
    int style;
    int alignment;
    uint32_t colour;
    float angle;
  };
  struct PolylineCall {
    PlanLineStyle style;
    std::vector<Point3> points;
    bool closed;
    float elevation;
  };
  struct FanCall {
    std::vector<Point3> points;
    uint32_t colour;
  };
  struct FillCall {
    // Only the address is kept, to compare with the fill a test expects. It is good only as long
    // as the annotation keeps that fill.
    const PlanFill* fill;
    float opacity;
    float elevation;
  };
  struct PictureCall {
    // Does not keep the picture alive; the shared pointer handed out by LoadPicture does.
    const PlanPicture* picture;
    PlanQuad quad;
    float opacity;
    float elevation;
    float lift;
  };

  FakePlanRenderer() { previous_ = SetPlanRenderer(this); }
  ~FakePlanRenderer() override { SetPlanRenderer(previous_); }
  // A copy would share previous_, and its destructor would take the first fake out of use while
  // that one is still needed.
  FakePlanRenderer(const FakePlanRenderer&) = delete;
  FakePlanRenderer& operator=(const FakePlanRenderer&) = delete;

  bool IsBoxVisible(RenderContext&, const BoundingBox& box) override {
    // An empty box, with min.x beyond max.x, is never visible, even while visible is true.
    return visible && !(box.min.x > box.max.x);
  }
  int GetViewKind(RenderContext&) const override { return viewKind; }
  Point2 Project(RenderContext&, const Point3& p) const override {
    // The height p.y plays no part. At scale 2 the point (10, 5, -3) lands on (20, 6).
    return Point2(p.x * scale, -p.z * scale);
  }
  float ToPixels(RenderContext&, float length) const override { return length * scale; }
  void DrawText(RenderContext&, const Point2& screen, const QString& text, int font,
                float pixelHeight, int style, int alignment, uint32_t colour,
                float angle) override {
    texts.push_back({screen, text, font, pixelHeight, style, alignment, colour, angle});
  }
  void DrawPolyline(RenderContext&, const PlanLineStyle& style, const std::vector<Point3>& points,
                    bool closed, float elevation) override {
    polylines.push_back({style, points, closed, elevation});
  }
  void DrawFlatColourFan(RenderContext&, const std::vector<Point3>& points,
                         uint32_t colour) override {
    fans.push_back({points, colour});
  }
  void DrawFillTextured(RenderContext&, PlanFill& fill, const ObjectMaterial&,
                        const BoundingBox&, float opacity, float elevation) override {
    fills.push_back({&fill, opacity, elevation});
  }
  void DrawFillIds(IdBuffer&, PlanFill& fill, const ObjectMaterial&, float elevation) override {
    // The id pass has no opacity, so 1 is recorded to share the FillCall type.
    fillIds.push_back({&fill, 1.0f, elevation});
  }
  std::shared_ptr<PlanPicture> LoadPicture(const QString& path, int options) override {
    // Records each call, so the size of the list tells whether a picture was loaded again. The new
    // picture takes the size and alpha set at this moment; later changes do not reach it.
    loadedPictures.push_back(path);
    return std::make_shared<FakePlanPicture>(pictureWidth, pictureHeight, pictureAlpha);
  }
  void DrawPicture(RenderContext&, const PlanPicture& picture, const PlanQuad& quad,
                   float opacity, float elevation, float lift) override {
    pictures.push_back({&picture, quad, opacity, elevation, lift});
  }
  void DrawPictureIds(IdBuffer&, const PlanPicture& picture, const PlanQuad& quad,
                      float elevation, float lift) override {
    pictureIds.push_back({&picture, quad, 1.0f, elevation, lift});
  }

  // Models of the annotations' own (the compass): each made model is a
  // distinct stand-in address that is only handed back to the renderer.
  struct ModelCall {
    QString name;
    PlanQuad quad;
    QString picturePath;
    int textureOptions;
    int shaderKind;
  };
  struct QueuedModel {
    const Model* model;
    float depthKey;
  };
  Model* CreateQuadModel(const QString& name, const PlanQuad& quad, const QString& picturePath,
                         int textureOptions, int shaderKind) override {
    static char storage[64];
    createdModels.push_back({name, quad, picturePath, textureOptions, shaderKind});
    // The call is recorded first, so the first model gets storage[0]. Addresses repeat after 64
    // models: the 65th has index 64 % 64 = 0. They point at plain bytes and must never be used as
    // a Model.
    return reinterpret_cast<Model*>(&storage[(createdModels.size() - 1) % sizeof(storage)]);
  }
  void ReleaseModel(Model* model) override { releasedModels.push_back(model); }
  // One matrix is kept for all models, that of the latest call.
  void SetModelRootMatrix(Model&, const Matrix4& matrix) override { modelRootMatrix = matrix; }
  BoundingBox GetModelBounds(Model&) override { return modelBounds; }
  void QueueModelDraw(RenderContext&, Model& model, float depthKey) override {
    queuedModels.push_back({&model, depthKey});
  }
  // A model hit at modelPickDistance, when that is nearer than the best.
  void PickModel(Model&, PickContext& context) override {
    // The comparison is strict: against a best distance of 50, a model at 40 becomes the hit and
    // one at 50 changes nothing.
    if (modelPickDistance < context.bestDistance) {
      context.bestDistance = modelPickDistance;
      context.hasHit = true;
    }
  }
  bool IsRenderingOffscreen(RenderContext&) const override { return offscreen; }

  // Leaves the answers, the loaded pictures, the created and released models and the root matrix
  // alone. CreateQuadModel takes its next address from the size of createdModels, so emptying that
  // list would hand out addresses already in use.
  void Clear() {
    queuedModels.clear();
    texts.clear();
    polylines.clear();
    fans.clear();
    fills.clear();
    fillIds.clear();
    pictures.clear();
    pictureIds.clear();
  }

  // What the fake answers.
  int viewKind = 0;
  bool visible = true;
  float scale = 1.0f;
  int pictureWidth = 64;
  int pictureHeight = 32;
  bool pictureAlpha = true;
  bool offscreen = false;
  BoundingBox modelBounds;
  float modelPickDistance = kFarValue;

  // What was drawn.
  std::vector<TextCall> texts;
  std::vector<PolylineCall> polylines;
  std::vector<FanCall> fans;
  std::vector<FillCall> fills;
  std::vector<FillCall> fillIds;
  std::vector<PictureCall> pictures;
  std::vector<PictureCall> pictureIds;
  std::vector<QString> loadedPictures;
  std::vector<ModelCall> createdModels;
  std::vector<const Model*> releasedModels;
  std::vector<QueuedModel> queuedModels;
  Matrix4 modelRootMatrix;

 private:
  PlanRenderer* previous_ = nullptr;
};

// A RenderContext is only passed through to the renderer: tests hand the
// annotations this stand-in reference.
inline RenderContext& FakeRenderContext() {
  // Gives the same address on each call. Nothing may read it as a RenderContext, since no such
  // object was ever built there.
  static char storage[8];
  return *reinterpret_cast<RenderContext*>(storage);
}
