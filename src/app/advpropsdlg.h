#pragma once
// "Advanced Object Properties": five on/off switches of the advanced flags
// ("AdvFlags") of every selected object at once - counted in the project
// material list, drawn in the top-down and in the perspective view, casting
// and receiving shadows in the walkthrough. A switch whose objects differ
// shows as mixed and leaves each object's own bit alone. The change is one
// undoable AdvObjectPropsCmd.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "ui/entrydlgs.h"

class Checkbox;
class Object;

// Objects whose view switches are fixed: both show as on, and a selection
// holding one cannot change them.
inline constexpr uint32_t kObjectFixedViews = 0x100000;

// The five switches: their values (Checkbox state codes: 0 on, 1 off,
// 2 mixed) and whether each can be changed.
struct AdvSwitches {
  enum Index { kMaterialList, kTopDown, kPerspective, kCastShadows, kReceiveShadows, kCount };
  std::array<int, kCount> values{1, 1, 1, 1, 1};
  std::array<bool, kCount> enabled{};

  // The switches as the objects show them: the first object sets each
  // value, a later one that differs makes it mixed.
  static AdvSwitches Of(const std::vector<Object*>& objects);
  // The advanced flags the switches give an object: values that are not
  // mixed set or clear their bit (top-down on every object, the others
  // only where the object has the capability), then the view bits are made
  // consistent so that the object shows in at least one view.
  uint32_t Apply(const Object& object) const;
};

class AdvObjectPropsCmd : public Cmd {
 public:
  // One entry per object of the list whose flags the switches change; the
  // whole selection is kept for Undo.
  AdvObjectPropsCmd(const std::vector<Object*>& objects, const AdvSwitches& switches);
  void Do() override;
  void Undo() override;
  bool IsEmpty() const { return entries_.empty(); }

 private:
  struct Entry {
    ControlRef object;
    uint32_t before;
    uint32_t after;
  };
  std::vector<Entry> entries_;
  std::vector<ControlRef> selection_;
  bool applied_ = false;
};

class AdvObjectProps : public BaseDialog {
 public:
  static constexpr int kDialogId = 4407;
  // The switches' control ids, in AdvSwitches order.
  static constexpr int kSwitchIds[AdvSwitches::kCount] = {4402, 4403, 4404, 3069, 3070};

  // Edits the selected objects of the registered scene (system objects
  // and groups left out).
  explicit AdvObjectProps(QWidget* parent);
  ~AdvObjectProps() override;

  const std::vector<Object*>& GetObjects() const { return objects_; }
  // The switches as the boxes show them.
  AdvSwitches GetSwitches() const;
  Checkbox* GetBox(int index) const { return boxes_[index]; }

  // The command OK leads to; null when it would change nothing.
  std::unique_ptr<AdvObjectPropsCmd> MakeCommand() const;
  // Runs the dialog and executes its command after OK (when it changes
  // anything); true when the dialog ended with OK.
  static bool Run(QWidget* parent);

 private:
  // The click rules that keep the objects drawn in at least one view.
  void OnTopDownClicked();
  void OnPerspectiveClicked();

  std::vector<Object*> objects_;
  std::array<Checkbox*, AdvSwitches::kCount> boxes_{};
};
