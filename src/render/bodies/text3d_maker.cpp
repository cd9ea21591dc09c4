// The rendering layer's side of 3-D text (objects/general/text3d.h): the
// text's model taken by name from the model manager and its lettering built
// by the text meshes (BuildTextMesh).
//
// Registered with the other scene renderers at start-up; until then texts
// have no model and draw nothing.

#include "render/bodies/bodymakers.h"

#include <algorithm>
#include <vector>

#include "objects/general/text3d.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/textmesh.h"

namespace {

class RenderText3DBody final : public Text3DBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  Text3DBuild Build(Model& model, const QString& text, int font, int style, int align,
                    float depth, uint32_t colour) override {
    Text3DBuild built;
    built.tallest =
        BuildTextMesh(model, text, font, style, align, depth, colour, &built.lineSpacing);
    // Rectangle picking goes by the line parts' screen rectangles.
    model.SetPickByRect(true);
    if (built.tallest > 0.0f) {
      // The lettering's own box: measured with the placement taken off.
      model.SetRootMatrix(Matrix4());
      built.local = model.GetBounds(true);
    }
    return built;
  }

  void Place(Model& model, const Matrix4& root) override { model.SetRootMatrix(root); }

  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }

  void Pick(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }

  void CollectResources(Model& model, std::vector<Resource*>& list) override {
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }

 private:
  NamedModels models_;
};

RenderText3DBody& TheText3DBodyMaker() {
  static RenderText3DBody maker;
  return maker;
}

}  // namespace

template <>
Text3DBodyMaker& RenderBodyMaker<Text3DBodyMaker>() {
  return TheText3DBodyMaker();
}
