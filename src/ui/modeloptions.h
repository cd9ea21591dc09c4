#pragma once
// The model options button: a small toggle beside a model preview that
// drops down the model menu: "Change..." (choose another model in the
// library browser) and, where the panel allows it, "Edit Materials..."
// (the materials of the selected objects' model). The owner (the model
// picker) runs both.

#include <QRect>
#include <QWidget>
#include <vector>

#include "ui/optionsmenubutton.h"

// What the model options button asks of its owner.
class ModelOptionsHost {
 public:
  virtual ~ModelOptionsHost();
  // "Change...": the library browser for another model.
  virtual void BrowseModel() = 0;
  // "Edit Materials...".
  virtual void OnOptionsCommand() = 0;
};

class ModelOptionsButton : public OptionsMenuButton {
 public:
  static constexpr int kToggleId = 102;
  static constexpr int kEditMaterials = 100;
  static constexpr int kChange = 101;

  ModelOptionsButton();
  ~ModelOptionsButton() override;

  // Makes the button a visible child of the owner's widget in the
  // rectangle (control id 0), with the toggle over all of it. Without a
  // parent the fatal path ("Error creating ModelOptionsButton window") and
  // false.
  bool Create(QWidget* parent, ModelOptionsHost* owner, const QRect& rect, bool materialsAllowed);

  bool AllowsMaterials() const { return materialsAllowed_; }

  // "Change..." and, with materials allowed, "Edit Materials...".
  std::vector<MenuItem> MenuItems() override;
  void RunCommand(int command) override;

 private:
  ModelOptionsHost* owner_ = nullptr;
  bool materialsAllowed_ = false;
};
