/*
 * Gives 3-D text objects their models: one is taken by name, filled with lettering by
 * BuildTextMesh, moved through its root matrix and then asked for its screen rectangle, picks and
 * resources. One maker serves the whole process and is registered by address. Build can leave the
 * root matrix at identity, so Place has to follow it.
 */
#include "render/text3dbody.h"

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
    // A height of 0 means no lettering was built, and the box keeps its initial value.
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
    // The search keeps a model already in the list from being entered twice.
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }

 private:
  NamedModels models_;
};

RenderText3DBody& TheMaker() {
  static RenderText3DBody maker;
  return maker;
}

}  // namespace

void RegisterText3DBody() { SetText3DBodyMaker(&TheMaker()); }

void UnregisterText3DBody() {
  if (GetText3DBodyMaker() == &TheMaker()) SetText3DBodyMaker(nullptr);
}
