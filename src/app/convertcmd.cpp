#include "app/convertcmd.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/app.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "objects/models/custommodel.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/bodies/custommodel_maker.h"
#include "render/model.h"

namespace {

constexpr int kConvertCommandId = 1056;   // "Convert to Custom Model"
constexpr int kConvertQuestionId = 7177;  // "Converting this object ... convert?"

// The models an object gives: its own model, else the models among the
// resources it lists (a group lists its members').
void CollectModels(Object& object, std::vector<Model*>& out) {
  if (Model* model = object.GetModel()) {
    if (std::find(out.begin(), out.end(), model) == out.end()) out.push_back(model);
    return;
  }
  std::vector<Resource*> resources;
  object.CollectResources(resources);
  for (Resource* resource : resources) {
    auto* model = dynamic_cast<Model*>(resource);
    if (model != nullptr && std::find(out.begin(), out.end(), model) == out.end()) {
      out.push_back(model);
    }
  }
}

class AppConvertPrompts final : public ConvertPrompts {
 public:
  bool ConfirmConvert() override {
    App* app = App::Get();
    return app != nullptr &&
           app->MessageBoxText(platform::LoadString(kConvertQuestionId),
                               platform::kMbYesNo | platform::kMbIconWarning) == platform::kIdYes;
  }
  void ShowRefusal(const QString& text) override {
    if (App* app = App::Get()) app->MessageBoxText(text, platform::kMbOk | platform::kMbIconWarning);
  }
};

}  // namespace

ConvertPrompts::~ConvertPrompts() = default;

ConvertOutcome ConvertSelectionToCustomModel(Scene& scene, ConvertPrompts& prompts) {
  if (!prompts.ConfirmConvert()) return ConvertOutcome::kCancelled;

  scene.FlushPendingObjects();
  std::vector<Object*> selection;
  scene.CollectSelected(selection, false);
  std::vector<Model*> models;
  for (Object* object : selection) {
    if (object != nullptr) CollectModels(*object, models);
  }
  if (models.empty()) return ConvertOutcome::kNothing;

  std::vector<CustomModelSourcePart> parts;
  Point3 pivot;
  int triangles = 0;
  switch (PrepareCustomModel(models, parts, pivot, &triangles)) {
    case CustomModelPrepare::kNoModels: return ConvertOutcome::kNothing;
    case CustomModelPrepare::kTooComplex:
      prompts.ShowRefusal(CustomModelTooComplexText(triangles));
      return ConvertOutcome::kTooComplex;
    case CustomModelPrepare::kReady: break;
  }

  ControlTable* table = ControlTable::Current();
  Control* control = table != nullptr ? table->CreateControl(kClassCustomModel) : nullptr;
  auto* model = dynamic_cast<CustomModel*>(control);
  if (model == nullptr) {
    delete control;
    return ConvertOutcome::kFailed;
  }

  // The selected objects leave the scene and the custom model takes their
  // place, as one step of the undo history.
  auto cmd = std::make_unique<ReplaceObjectsCmd>(selection, selection, model, kConvertCommandId);
  if (App* app = App::Get()) {
    app->GetHistory().Execute(std::move(cmd));
  } else {
    ExecuteCmd(std::move(cmd));
  }

  // Placed with its origin at the bottom centre of what it replaced, that
  // point's height above the ground under it as its elevation.
  const float ground = GetSurfaceHeight(pivot, nullptr, nullptr, nullptr, model, kSurfaceAny);
  model->PlaceAt(pivot, pivot.y - ground, parts);
  return ConvertOutcome::kConverted;
}

void RunConvertToCustomModel(Scene& scene) {
  AppConvertPrompts prompts;
  ConvertSelectionToCustomModel(scene, prompts);
}
