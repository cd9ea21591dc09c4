#pragma once
// Dantrel's control framework. The document, the canvas and the tools are
// controls: objects that live in the App's control table, are made by class
// id through the creator registry, take the canvas's mouse and key input
// through the App's update list, and are deleted only through the App.
//
// Every input operation answers whether the control took the event; the
// App offers an event to the controls of its update list in order and stops
// at the first that takes it.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace dantrel {

class Control;

// A lasting reference to a control: its table index and its serial. It is
// resolved at each use (App::ResolveControlRef); a control destroyed since,
// or whose slot now holds another control, resolves to nothing.
struct ControlRef {
  int id = -1;
  int serial = 0;

  // The control's id and serial, or (-1, 0) for none.
  static ControlRef Set(const Control* control);
  bool IsNone() const { return id < 0; }
  friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

// An event posted to a control, delivered later from the App's idle work.
struct PostedEvent {
  ControlRef target;
  int32_t kind = 0;
  int32_t value = 0;
};

class Control {
 public:
  Control(int id, int serial) : id_(id), serial_(serial) {}
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Input, in client pixels of the canvas; each answers whether it was taken.
  virtual bool OnLButtonDown(const QPoint& point);
  virtual bool OnLButtonUp(const QPoint& point);
  virtual bool OnLButtonDblClk(const QPoint& point);
  virtual bool OnMButtonDown(const QPoint& point);
  virtual bool OnMButtonUp(const QPoint& point);
  virtual bool OnRButtonDown(const QPoint& point);
  virtual bool OnRButtonUp(const QPoint& point);
  // Wheel turn in lines (positive: away from the user).
  virtual bool OnMouseWheel(int lines);
  virtual bool OnMouseMove(const QPoint& point);
  // Virtual-key codes (the Windows values: 0x25 left arrow ... 0x6B keypad plus).
  virtual bool OnKeyDown(int key);
  virtual bool OnKeyUp(int key);
  virtual void OnPostedEvent(const PostedEvent& event);
  // The program became active or inactive.
  virtual bool OnActivate();
  virtual bool OnDeactivate();
  virtual void OnNotify(Control* sender, int code, const void* data, int size);
  // True for the control's own class id and the ids of its bases.
  virtual bool IsKindOf(int classId) const;

  int Id() const { return id_; }
  int Serial() const { return serial_; }
  // The App marks a control queued for deletion by giving it serial 0.
  void SetSerial(int serial) { serial_ = serial; }

 private:
  int id_;
  int serial_;
};

// Makes the controls of one class. Each concrete class has one creator; its
// class id is the index the registry gave it, kept in a program-wide
// variable of the class (piceditor/app/classids.h) that every class-id
// query reads.
class ControlCreator {
 public:
  // The class's name, the variable that holds its id, and the creator of
  // its base class (none for Control).
  constexpr ControlCreator(const char* className, int* classIdVariable,
                           const ControlCreator* base)
      : className_(className), classIdVariable_(classIdVariable), base_(base) {}
  virtual ~ControlCreator();
  ControlCreator(const ControlCreator&) = delete;
  ControlCreator& operator=(const ControlCreator&) = delete;

  // A new control of the class with that id and serial; null for the
  // abstract classes (and when memory runs out).
  virtual Control* Create(int id, int serial) = 0;
  int GetClassId() const { return classIdVariable_ ? *classIdVariable_ : 0; }
  QString GetClassName() const { return QString::fromLatin1(className_); }
  // The editor's classes have no default property list: nothing.
  virtual void BuildPropList() {}
  const ControlCreator* Base() const { return base_; }
  // True when the class or one of its bases has that id (0 matches nothing).
  bool IsKindOf(int classId) const;

 private:
  friend class CreatorRegistry;
  const char* className_;
  int* classIdVariable_;
  const ControlCreator* base_;
};

// A creator of a class constructible from (id, serial).
template <class T>
class SimpleCreator : public ControlCreator {
 public:
  using ControlCreator::ControlCreator;
  Control* Create(int id, int serial) override { return new T(id, serial); }
};

// The program-wide list of creators. Entry 0 is a null placeholder; a
// creator's class id is its index. The registry does not own the creators
// (each is a static object).
class CreatorRegistry {
 public:
  static CreatorRegistry& Instance();

  // Appends the creator, stores its index in the creator's class-id
  // variable and returns it.
  int Register(ControlCreator* creator);
  // Lets the creator of that class id make a control. A class id that no
  // creator has ends the program through App::FatalError ("Control class %d
  // not found"); should the fatal handler return, the answer is null.
  Control* CreateById(int classId, int id, int serial) const;
  // BuildPropList of every creator (nothing for the editor's classes).
  void BuildPropLists();
  // The creator of that class id; null when none.
  const ControlCreator* Find(int classId) const;
  // True when a control of class `classId` is a kind of `askedId`.
  bool IsKindOf(int classId, int askedId) const;
  int Count() const { return static_cast<int>(creators_.size()); }

  // Empties the list (back to the placeholder) and sets the class-id
  // variables of the creators it held to 0. For a fresh registration.
  void Clear();

 private:
  CreatorRegistry();
  std::vector<ControlCreator*> creators_;
};

// The creator of the base class Control (its controls answer nothing).
class CreatorControl : public SimpleCreator<Control> {
 public:
  static CreatorControl* Get();

 private:
  CreatorControl();
};

}  // namespace dantrel
