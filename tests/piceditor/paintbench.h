#pragma once
// The tool bench with the fill, wand, painting and paste tools registered
// too, and a scripted window side that records the messages shown.
#include <memory>
#include <vector>

#include "piceditor/app/editorsettings.h"
#include "piceditor/appfixture.h"
#include "piceditor/toolbench.h"

namespace dantreltest {

class PaintBench : public ToolBench {
 public:
  void SetUp() override {
    ToolBench::SetUp();
    using namespace dantrel;
    CreatorRegistry& registry = CreatorRegistry::Instance();
    // Those the bench does not register already.
    for (ControlCreator* creator : {&CreatorCloneTool(), &CreatorDrawTool(), &CreatorEraseTool(),
                                    &CreatorFillTool(), &CreatorMagicWandTool(),
                                    &CreatorPasteTool()}) {
      if (creator->GetClassId() == 0) registry.Register(creator);
    }
    app_->SetUi(&ui_);
  }

  void TearDown() override {
    app_->SetUi(nullptr);
    ToolBench::TearDown();
  }

  dantrel::EditorSettings& Options() { return app_->Settings(); }
  dantrel::Image& Picture() { return *scene_->Picture(); }
  // Replaces the document's picture (the mask stays as large).
  void SetPicture(std::unique_ptr<dantrel::Image> picture) {
    scene_->SetPicture(std::move(picture));
  }
  std::unique_ptr<dantrel::Image> Copy() const { return scene_->Picture()->Clone(); }
  std::unique_ptr<dantrel::Image> MaskCopy() const { return scene_->Mask()->Clone(); }
  // The messages shown so far, forgotten.
  std::vector<ScriptedUi::Message> TakeMessages() {
    std::vector<ScriptedUi::Message> taken;
    taken.swap(ui_.messages);
    return taken;
  }

  ScriptedUi ui_;
};

}  // namespace dantreltest
