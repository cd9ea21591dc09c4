#pragma once
// A vector of object pointers that can own its elements. With the owns flag
// set, DeleteAll and the destructor delete every non-null element (through
// its virtual destructor where the type has one); with the flag clear the
// elements are the caller's and stay alive.

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class PtrVector {
 public:
  using iterator = typename std::vector<T*>::iterator;
  using const_iterator = typename std::vector<T*>::const_iterator;

  explicit PtrVector(bool ownsElements = true) : owns_(ownsElements) {}
  ~PtrVector() {
    if (owns_) DeleteAll();
  }

  // An owning vector cannot be copied (its elements would be deleted twice);
  // moving hands the elements and the flag over and leaves the source empty.
  PtrVector(const PtrVector&) = delete;
  PtrVector& operator=(const PtrVector&) = delete;
  PtrVector(PtrVector&& other) noexcept
      : items_(std::move(other.items_)), owns_(other.owns_) {
    other.items_.clear();
  }
  PtrVector& operator=(PtrVector&& other) noexcept {
    if (this != &other) {
      if (owns_) DeleteAll();
      items_ = std::move(other.items_);
      owns_ = other.owns_;
      other.items_.clear();
    }
    return *this;
  }

  bool OwnsElements() const { return owns_; }
  void SetOwnsElements(bool owns) { owns_ = owns; }

  // Deletes every non-null element and empties the vector; the capacity is
  // kept. Deletes also when the owns flag is clear: the caller asked for it.
  void DeleteAll() {
    for (T* item : items_) delete item;
    items_.clear();
  }

  // Empties the vector without deleting anything.
  void Clear() { items_.clear(); }

  void Add(T* item) { items_.push_back(item); }
  void Insert(size_t index, T* item) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  }
  // Takes the element out of the vector and returns it (not deleted).
  T* RemoveAt(size_t index) {
    T* item = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
  }
  // The position of the pointer, or -1.
  std::ptrdiff_t IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] == item) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t capacity() const { return items_.capacity(); }
  void reserve(size_t count) { items_.reserve(count); }
  T* operator[](size_t index) const { return items_[index]; }
  T*& operator[](size_t index) { return items_[index]; }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
  bool owns_;
};
