#pragma once
// The objects a style file is made of, in a control table of their own
// that is the current table while the styles are built (objects that name
// others, stairs their deck or doors their house, find them through it).
// The objects are destroyed with the table.

#include <initializer_list>

#include "core/controltable.h"
#include "core/creator.h"

class StyleObjectTable {
 public:
  // A table that makes the classes of the creators.
  explicit StyleObjectTable(std::initializer_list<ControlCreator*> creators) : table_(registry_) {
    for (ControlCreator* creator : creators) registry_.Register(creator);
    previous_ = ControlTable::SetCurrent(&table_);
  }
  ~StyleObjectTable() {
    table_.DestroyAll();
    ControlTable::SetCurrent(previous_);
  }
  StyleObjectTable(const StyleObjectTable&) = delete;
  StyleObjectTable& operator=(const StyleObjectTable&) = delete;

  // A new object of the class; null when the table makes no such class.
  template <class T>
  T* Make() {
    return dynamic_cast<T*>(table_.CreateControl(T::kClassId));
  }
  void Destroy(Control* object) { table_.DestroyControl(object); }

 private:
  CreatorRegistry registry_;
  ControlTable table_;
  ControlTable* previous_ = nullptr;
};
