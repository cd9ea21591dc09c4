/*
 * Fills a two-entry drop-down menu and passes the picked command to an owner, which does the real
 * work; the flag given to Create decides whether the materials entry is offered.
 */
#include "ui/modeloptions.h"

ModelOptionsHost::~ModelOptionsHost() = default;

ModelOptionsButton::ModelOptionsButton() = default;

ModelOptionsButton::~ModelOptionsButton() = default;

bool ModelOptionsButton::Create(QWidget* parent, ModelOptionsHost* owner, const QRect& rect,
                                bool materialsAllowed) {
  owner_ = owner;
  materialsAllowed_ = materialsAllowed;
  return CreateButton(parent, rect, kToggleId,
                      QStringLiteral("Error creating ModelOptionsButton window"));
}

std::vector<ModelOptionsButton::MenuItem> ModelOptionsButton::MenuItems() {
  std::vector<MenuItem> items{{kChange, QStringLiteral("Change...")}};
  if (materialsAllowed_) {
    items.push_back({});
    items.push_back({kEditMaterials, QStringLiteral("Edit Materials...")});
  }
  return items;
}

void ModelOptionsButton::RunCommand(int command) {
  if (!owner_) return;
  if (command == kChange) {
    owner_->BrowseModel();
  } else if (command == kEditMaterials && materialsAllowed_) {
    // The flag is tested again here, so the materials command does nothing when its entry was left
    // out of the menu.
    owner_->OnOptionsCommand();
  }
}
