/*
 * Merges the advanced flags of many objects into five three-state switches and writes the user's
 * choice back as one undoable command. AdvSwitches::Of reads the objects, the dialog shows the
 * result in its boxes, and GetSwitches reads the boxes back. The command then asks Apply for each
 * object's new flags and keeps the old and new words. The tables of capabilities, bits, captions
 * and control ids are all indexed by AdvSwitches::Index, so they must keep the same order.
 */
#include "app/advpropsdlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "ui/checkbox.h"

namespace {

constexpr int kIdCmdName = 6596;  // "Edit Advanced Object Properties"

// The capability each switch needs on an object (0: every object).
constexpr uint32_t kCapability[AdvSwitches::kCount] = {
    kObjectCanListMaterials, 0, kObjectCanDrawPerspective, kObjectCanCastShadows,
    kObjectCanReceiveShadows};
constexpr uint32_t kBit[AdvSwitches::kCount] = {kAdvMaterialList, kAdvTopDown, kAdvPerspective,
                                                kAdvCastShadows, kAdvReceiveShadows};
constexpr const char* kCaption[AdvSwitches::kCount] = {
    "Include in Project Material List", "Render in Top-Down view", "Render in Perspective view",
    "Cast shadows in Livewalk Walkthrough", "Receive shadows in Livewalk Walkthrough"};

// Whether the object shows the switch as on.
bool ShowsOn(const Object& object, int index) {
  const uint32_t flags = object.GetFlags();
  const uint32_t adv = object.GetAdvFlags();
  const bool fixed = (flags & kObjectFixedViews) != 0;
  switch (index) {
    // Top-down has its own case because its capability entry is 0, with which the default test
    // would always give off.
    case AdvSwitches::kTopDown: return fixed || (adv & kAdvTopDown) != 0;
    case AdvSwitches::kPerspective:
      return fixed || ((flags & kObjectCanDrawPerspective) && (adv & kAdvPerspective));
    // A set bit without the capability still shows as off.
    default: return (flags & kCapability[index]) && (adv & kBit[index]);
  }
}

}  // namespace

// ---- AdvSwitches.

AdvSwitches AdvSwitches::Of(const std::vector<Object*>& objects) {
  AdvSwitches out;
  bool any[kCount] = {};
  bool fixed = false;
  for (size_t n = 0; n < objects.size(); ++n) {
    const Object& object = *objects[n];
    for (int i = 0; i < kCount; ++i) {
      // 0 is on and 1 is off, as in the Checkbox states.
      const int value = ShowsOn(object, i) ? 0 : 1;
      if (n == 0) {
        out.values[i] = value;
      } else if (out.values[i] != value) {
        // Mixed is final, since a later 0 or 1 also differs from 2: on, off, on gives 0, 2, 2. An
        // object without the capability counts as off, so beside one that is on it makes the
        // switch mixed.
        out.values[i] = 2;
      }
      // One capable object is enough to enable a switch; Apply passes over the others.
      if (kCapability[i] && object.HasFlags(kCapability[i])) any[i] = true;
    }
    if (object.HasFlags(kObjectFixedViews)) fixed = true;
  }
  out.enabled[kMaterialList] = any[kMaterialList];
  // A single object with fixed views locks both view switches for the whole selection.
  out.enabled[kTopDown] = !fixed;
  out.enabled[kPerspective] = !fixed && any[kPerspective];
  out.enabled[kCastShadows] = any[kCastShadows];
  out.enabled[kReceiveShadows] = any[kReceiveShadows];
  return out;
}

uint32_t AdvSwitches::Apply(const Object& object) const {
  uint32_t adv = object.GetAdvFlags();
  for (int i = 0; i < kCount; ++i) {
    if (values[i] == 2) continue;
    if (kCapability[i] && !object.HasFlags(kCapability[i])) continue;
    adv = values[i] == 0 ? adv | kBit[i] : adv & ~kBit[i];
  }
  // This comes after the loop because it needs the final state of both view bits.
  return MakeAdvFlagsConsistent(object.GetFlags(), adv);
}

// ---- AdvObjectPropsCmd.

AdvObjectPropsCmd::AdvObjectPropsCmd(const std::vector<Object*>& objects,
                                     const AdvSwitches& switches)
    : Cmd(kIdCmdName) {
  for (Object* object : objects) {
    const uint32_t after = switches.Apply(*object);
    // Objects that keep their flags get no entry, which is how IsEmpty recognises a command
    // without effect. References are kept because an object may be gone by the time of Do or Undo.
    if (after != object->GetAdvFlags()) entries_.push_back({object->GetRef(), object->GetAdvFlags(), after});
  }
  if (CmdScene* scene = GetCmdScene()) {
    std::vector<Object*> selected;
    // The selection is taken here because Do may deselect objects.
    scene->CollectSelected(selected, true);
    for (Object* object : selected) selection_.push_back(object->GetRef());
  }
}

void AdvObjectPropsCmd::Do() {
  for (const Entry& entry : entries_) {
    Object* object = entry.object.GetObject();
    if (!object) continue;
    // The flags are set first, so that the visibility check below judges the new state.
    object->SetAdvFlags(entry.after);
    // An object the active view no longer draws cannot stay selected.
    if (!object->IsShownInView()) object->Select(false);
  }
  applied_ = true;
  if (CmdScene* scene = GetCmdScene()) {
    scene->MarkChanged();
    scene->SetRedraw();
  }
}

void AdvObjectPropsCmd::Undo() {
  for (const Entry& entry : entries_) {
    // The whole earlier word is put back, not only the bits that the switches changed.
    if (Object* object = entry.object.GetObject()) object->SetAdvFlags(entry.before);
  }
  applied_ = false;
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  // The selection of the time the command was made, as far as it exists.
  std::vector<Object*> selection;
  for (const ControlRef& ref : selection_) {
    if (Object* object = ref.GetObject()) selection.push_back(object);
  }
  // Selecting follows the restored flags, so objects that Do hid are drawn again when they are
  // selected.
  scene->SelectObjects(selection);
  scene->MarkChanged();
  scene->SetRedraw();
}

// ---- AdvObjectProps.

AdvObjectProps::AdvObjectProps(QWidget* parent) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("AdvObjectProps"));
  setWindowTitle(QStringLiteral("Advanced Object Properties"));
  if (CmdScene* scene = GetCmdScene()) scene->CollectSelected(objects_, false);
  // With the groups gone from the list, their flags neither influence the switches nor get
  // changed.
  std::erase_if(objects_, [](const Object* object) { return object->GetClassId() == kClassGroup; });

  const AdvSwitches switches = AdvSwitches::Of(objects_);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < AdvSwitches::kCount; ++i) {
    auto* box = new Checkbox(true);
    box->setParent(this);
    box->TakeOver();
    box->setText(QString::fromLatin1(kCaption[i]));
    SetItem(kSwitchIds[i], box);
    box->SetState(switches.values[i]);
    box->setEnabled(switches.enabled[i]);
    layout->addWidget(box);
    boxes_[i] = box;
  }
  // The click handlers are attached after the loop because each reads both view boxes, which must
  // exist by then.
  boxes_[AdvSwitches::kTopDown]->SetCommandSink([this](int) { OnTopDownClicked(); });
  boxes_[AdvSwitches::kPerspective]->SetCommandSink([this](int) { OnPerspectiveClicked(); });
  layout->addWidget(MakeButtons(true));
}

AdvObjectProps::~AdvObjectProps() = default;

AdvSwitches AdvObjectProps::GetSwitches() const {
  // Of supplies the enabled states afresh; its values are all replaced by those of the boxes. The
  // object pointers must therefore stay valid while the dialog lives.
  AdvSwitches out = AdvSwitches::Of(objects_);
  for (int i = 0; i < AdvSwitches::kCount; ++i) out.values[i] = boxes_[i]->GetState();
  return out;
}

void AdvObjectProps::OnTopDownClicked() {
  Checkbox* top = boxes_[AdvSwitches::kTopDown];
  Checkbox* perspective = boxes_[AdvSwitches::kPerspective];
  if (!perspective->isEnabled()) {
    // Without the perspective view the plan is the only one left.
    top->SetState(Checkbox::kChecked);
  } else if (top->GetState() == Checkbox::kUnchecked &&
             perspective->GetState() == Checkbox::kUnchecked) {
    // Turning off top-down while perspective is off turns perspective on. A mixed box is not
    // unchecked, so it triggers nothing here, and Apply settles the view bits object by object.
    perspective->SetState(Checkbox::kChecked);
  }
}

void AdvObjectProps::OnPerspectiveClicked() {
  Checkbox* top = boxes_[AdvSwitches::kTopDown];
  // Top-down needs no enabled check: perspective can be clicked only when no object has fixed
  // views, and then top-down is enabled too.
  if (top->GetState() == Checkbox::kUnchecked &&
      boxes_[AdvSwitches::kPerspective]->GetState() == Checkbox::kUnchecked) {
    top->SetState(Checkbox::kChecked);
  }
}

std::unique_ptr<AdvObjectPropsCmd> AdvObjectProps::MakeCommand() const {
  auto cmd = std::make_unique<AdvObjectPropsCmd>(objects_, GetSwitches());
  // Returning null keeps an OK without changes from executing an empty command.
  if (cmd->IsEmpty()) return nullptr;
  return cmd;
}

bool AdvObjectProps::Run(QWidget* parent) {
  AdvObjectProps dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (std::unique_ptr<AdvObjectPropsCmd> cmd = dialog.MakeCommand()) ExecuteCmd(std::move(cmd));
  return true;
}
