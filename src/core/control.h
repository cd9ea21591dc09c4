#pragma once
// The root of everything that the frame loop drives (the scene, scene
// objects, tools, walkthrough effects), the weak reference through which
// other code reaches a control, the listener lists through which a control
// notifies others, and the walks over the application's update list.
//
// Every control is owned by the control table (core/controltable.h) and
// known elsewhere by its id (its slot in the table) and its serial. Code
// keeps a ControlRef and resolves it at each use: a reference to a control
// that was deleted or queued for deletion, or whose slot went to a later
// control, resolves to nothing.

#include <QString>
#include <compare>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/classes.h"
#include "core/creator.h"

class Control;
class Mesh;
class Object;
class PersistStream;
class QPoint;
class RenderContext;
class RenderMaterial;
class ShaderState;

// A weak reference to a control: its table index and its serial.
// Index -1 and serial 0 name no control.
class ControlRef {
 public:
  constexpr ControlRef() = default;
  constexpr ControlRef(int index, uint32_t serial) : index_(index), serial_(serial) {}
  explicit ControlRef(const Control* control) { Set(control); }

  // Names the control (its id and serial), or none for null.
  void Set(const Control* control);

  // The live control, or null. Resolves through the current control table
  // every time; nothing is cached.
  Control* Get() const;

  // The control when it is a scene object, else null. T is Object (or a
  // class derived from it) and must be complete where this is called.
  template <class T = Object>
  T* GetObject() const;

  int GetIndex() const { return index_; }
  uint32_t GetSerial() const { return serial_; }
  bool IsNone() const { return index_ == -1 && serial_ == 0; }

  // The keys "Index" ("%d") and "Magic" ("%u"), in this order. Reading
  // takes the keys in the same order; missing keys read as 0.
  void Write(PersistStream& stream) const;
  void Read(PersistStream& stream);

  // Ordered by index (signed), then by serial (unsigned).
  friend constexpr auto operator<=>(const ControlRef&, const ControlRef&) = default;
  friend constexpr bool operator==(const ControlRef&, const ControlRef&) = default;

 private:
  int index_ = -1;
  uint32_t serial_ = 0;
};

// An event posted to a control, delivered once per frame pass to its
// Control::OnPostedEvent. The scene understands kind 0 (value: the class id
// of a tool to switch to).
struct PostedEvent {
  ControlRef target;
  int kind = 0;
  int value = 0;
};
static_assert(sizeof(PostedEvent) == 16);

// A notification code passed through listener lists: the sender's class id
// times 65,536 plus an event number of that class.
constexpr int MakeNotifyCode(int classId, int event) { return classId * 65536 + event; }

class Control {
 public:
  static constexpr int kClassId = kClassControl;

  // Every control is constructed with the id and serial that the control
  // table handed out; subclasses pass both through.
  Control(int id, uint32_t serial) : id_(id), serial_(serial) {}
  // Frees the listener list; the control table is its owner's business.
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The slot in the control table; never changes.
  int GetId() const { return id_; }
  // The serial ("Magic" in files); 0 once the control is queued for deletion.
  uint32_t GetSerial() const { return serial_; }
  ControlRef GetRef() const { return ControlRef(this); }

  // The class id: each registered class overrides this one line to say
  // which class of the registry's table it is.
  virtual int GetClassId() const { return kClassId; }
  // The class name and the class tests follow from the id through the
  // table (name, base chain) and are answered here only, so that no class
  // can answer them differently from the table.
  QString GetClassName() const { return ClassNameOf(GetClassId()); }

  // True for the control's own class id and the ids of its bases, by the
  // registry's class table. Class tests go through this, never through
  // the language's run-time type information.
  bool IsKindOf(int classId) const { return IsClassDerivedFrom(GetClassId(), classId); }
  // True for scene objects.
  virtual bool IsObject() const { return false; }

  virtual void Draw(RenderContext* context) {}
  virtual void Update() {}
  // Puts the control's material for a mesh part into the draw state while
  // a part whose material this control owns is drawn.
  virtual void BindPartMaterial(ShaderState* state, const RenderMaterial* material) {}
  // Writes the control's material mapping into a mesh that it owns.
  virtual void MapPartMaterial(Mesh* mesh) {}
  // Release and re-create what belongs to the rendering device.
  virtual void OnDeviceLost() {}
  virtual void OnDeviceReset() {}

  // Input; true when the control handled the event.
  virtual bool OnLButtonDown(const QPoint& point) { return false; }
  virtual bool OnLButtonUp(const QPoint& point) { return false; }
  virtual bool OnMButtonDown(const QPoint& point) { return false; }
  virtual bool OnMButtonUp(const QPoint& point) { return false; }
  virtual bool OnRButtonDown(const QPoint& point) { return false; }
  virtual bool OnRButtonUp(const QPoint& point) { return false; }
  virtual bool OnMouseWheel(int delta) { return false; }
  virtual bool OnMouseMove(const QPoint& point) { return false; }
  virtual bool OnKeyDown(int key) { return false; }
  virtual bool OnKeyUp(int key) { return false; }

  virtual void OnPostedEvent(const PostedEvent& event) {}
  // A notification from a control that this one listens to.
  virtual void OnNotify(Control* sender, int code, void* data, int size) {}

  virtual void Load(PersistStream& stream) {}
  virtual void Save(PersistStream& stream) {}

  // Adds the listener unless a reference with the same index and serial is
  // already in the list. There is no removal: a listener leaves the list
  // when it no longer exists (dropped at the next notification or the next
  // listener added, or, in a long list, by the time the list is read).
  void AddListener(const Control* listener);

  // Calls OnNotify (this control as sender) on every listener that still
  // exists, in list order, and drops those that do not. A listener added
  // during the walk is reached in the same walk. Returns the number of
  // listeners left.
  int NotifyListeners(int code, void* data, int size);

  // The list, in order; a long list drops those that are gone first.
  const std::vector<ControlRef>& GetListeners() const;

 private:
  friend class ControlTable;  // clears the serial of a queued control

  // Drops the listeners that no longer exist.
  void DropGoneListeners() const;

  int id_;
  uint32_t serial_;
  // A long list (the scene's, which every plant joins) is not searched or
  // swept on every addition: its references are also kept in a set, and
  // those that are gone are dropped once the list has doubled since it was
  // last swept, and whenever it is read or notified.
  mutable std::vector<ControlRef> listeners_;
  mutable std::unique_ptr<std::unordered_set<uint64_t>> listenerSet_;
  mutable size_t listenersSwept_ = 0;
};

template <class T>
T* ControlRef::GetObject() const {
  Control* control = Get();
  return control && control->IsKindOf(kClassObject) ? static_cast<T*>(control) : nullptr;
}

// The creator of Control itself: registered as "Control", makes nothing.
class CreatorControl final : public AbstractClassCreator<kClassControl> {
 public:
  constexpr CreatorControl() = default;
};

// The one CreatorControl of the program.
ControlCreator* GetCreatorControl();

// Walks over a list of control pointers (the application's update list,
// which holds the scene). The list does not own the controls; null entries
// are skipped. The dispatchers stop at the first control that handles the
// event and answer whether one did.
class ControlList {
 public:
  void Append(Control* control) { controls_.push_back(control); }
  // Removes every entry of the control.
  void Remove(Control* control);
  void Clear() { controls_.clear(); }
  int Count() const { return static_cast<int>(controls_.size()); }
  Control* At(int index) const { return controls_[index]; }

  void UpdateAll() const;                            // first to last
  void DrawAllReverse(RenderContext* context) const; // last to first
  void DeviceLostAll() const;
  void DeviceResetAll() const;

  bool DispatchLButtonDown(const QPoint& point) const;
  bool DispatchLButtonUp(const QPoint& point) const;
  bool DispatchMButtonDown(const QPoint& point) const;
  bool DispatchMButtonUp(const QPoint& point) const;
  bool DispatchRButtonDown(const QPoint& point) const;
  bool DispatchRButtonUp(const QPoint& point) const;
  bool DispatchMouseWheel(int delta) const;
  bool DispatchMouseMove(const QPoint& point) const;
  bool DispatchKeyDown(int key) const;
  bool DispatchKeyUp(int key) const;

 private:
  template <class Call>
  bool DispatchUntilHandled(Call call) const;

  std::vector<Control*> controls_;
};
