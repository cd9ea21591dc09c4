#pragma once
// Creators and the creator registry. Every control class that can be made
// by name or by number has one creator, an object of a class named
// "Creator" followed by the class name (CreatorScene, CreatorDeck). The
// registry gives each class its class id (its position in the registry),
// makes controls by class name (design files store objects by name) or by
// class id (tools, the scene, effects), and at start-up has every creator
// build its class's default-property list.
//
// Creators hold no state and live until the program ends; the registry
// never owns them.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <new>
#include <vector>

#include "core/classes.h"

class Control;

class ControlCreator {
 public:
  constexpr ControlCreator() = default;
  virtual ~ControlCreator() = default;

  // A new control of the class, constructed with the id and serial, or
  // null when the class is abstract or the allocation fails.
  virtual Control* Create(int id, uint32_t serial) const = 0;

  // The class id and the class name of the table.
  virtual int GetClassId() const = 0;
  virtual QString GetClassName() const = 0;

  // Builds the class's default-property list once per run; nothing for
  // classes without properties.
  virtual void BuildPropList() {}
};

// The creator of a concrete class T: T has a constructor (id, serial) and
// a static constexpr int kClassId. For example
//   using CreatorDeck = ClassCreator<Deck>;
template <class T>
class ClassCreator : public ControlCreator {
 public:
  constexpr ClassCreator() = default;
  Control* Create(int id, uint32_t serial) const override {
    return new (std::nothrow) T(id, serial);
  }
  int GetClassId() const override { return T::kClassId; }
  QString GetClassName() const override { return ClassNameOf(T::kClassId); }
};

class PropValueList;
void RegisterDefaultProps(int classId, PropValueList* list);

// The creator of a concrete class T whose default-property list is
// T::ClassPropList(). The list is registered at every start-up pass, so
// that a store cleared in between gets it again; the class builds it once.
//   using CreatorPond = ListedClassCreator<Pond>;
template <class T>
class ListedClassCreator : public ClassCreator<T> {
 public:
  void BuildPropList() override { RegisterDefaultProps(T::kClassId, &T::ClassPropList()); }
};

// The creator of an abstract class: it makes nothing.
template <int ClassIdValue>
class AbstractClassCreator : public ControlCreator {
 public:
  constexpr AbstractClassCreator() = default;
  Control* Create(int, uint32_t) const override { return nullptr; }
  int GetClassId() const override { return ClassIdValue; }
  QString GetClassName() const override { return ClassNameOf(ClassIdValue); }
};

// What a creation by name came to.
enum class CreateStatus {
  kCreated,       // a control was made
  kNoObject,      // the class exists but its creator made nothing
  kUnknownClass,  // no creator answers the name
};

class CreatorRegistry {
 public:
  // A registry with its empty slot 0, so that no class ever gets id 0.
  CreatorRegistry();
  // Frees the registry's list, never the creators.
  ~CreatorRegistry();
  CreatorRegistry(const CreatorRegistry&) = delete;
  CreatorRegistry& operator=(const CreatorRegistry&) = delete;

  // The program's registry, made on first use.
  static CreatorRegistry& Instance();
  // Frees the program's registry (at the application's end); a later
  // Instance() makes a new, empty one.
  static void DestroyInstance();

  // Appends the creator and returns its slot, the class id of its class.
  // A null creator is refused (0).
  int Register(ControlCreator* creator);

  // The number of slots, slot 0 included; the creator in a slot (null for
  // slot 0 and outside).
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  ControlCreator* CreatorAt(int slot) const;

  // The first creator from slot 1 on whose class id, or whose class name
  // (ignoring the case of the letters A-Z), matches; null when none does.
  ControlCreator* FindById(int classId) const;
  ControlCreator* FindByName(QStringView name) const;

  // A new control of the class named, with the id and serial. A name that
  // no creator answers is logged ("Control class %s not found") and gives
  // null with status kUnknownClass: names come from files, and a damaged
  // file must not end the program; the caller reports the file.
  Control* CreateByName(QStringView name, int id, uint32_t serial,
                        CreateStatus* status = nullptr) const;

  // A new control of the class id, with the id and serial. Ids come from
  // the program itself: an id that no creator answers is an unrecoverable
  // error ("Control class %d not found") and gives null only when the
  // fatal path returns.
  Control* CreateById(int classId, int id, uint32_t serial) const;

  // Has every creator build its default-property list, in class-id order.
  void BuildAllPropLists();

 private:
  // The class id and name are kept from the registration: lookups compare
  // them without asking every creator again.
  struct Slot {
    ControlCreator* creator = nullptr;
    int classId = 0;
    QString name;
  };
  std::vector<Slot> slots_;
};
