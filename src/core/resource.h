#pragma once
// Shared, named resources (textures, cube textures, shaders, sounds,
// animations, models) and the caches that hold them.
//
// A Resource has a name, a use count and the frame time of its last use
// (0: not loaded). Holders keep it through a counted reference (ResRef);
// nothing deletes a resource when its count falls, only its manager does.
// Every operation of a resource class that needs the data calls Use()
// first: it loads the data when the resource is not loaded and stamps the
// current frame time.
//
// A ResMgr owns the resources of one kind, finds them by name (names are
// compared without regard to case, data paths in their relative stored
// form) and, once a second, unloads those that only it holds and that were
// not used for a second; a resource class whose Unload allows it is then
// deleted, the others stay registered and reload on their next use.
//
// The frame time is the application's: it sets it at the start of every
// frame (ResMgr::SetCurrentFrameTime). Everything here runs on the
// user-interface thread; use counts are plain integers.

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class Resource {
 public:
  explicit Resource(const QString& name);
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  // Releases what the rendering device keeps in its default pool before a
  // device reset, and makes it again afterwards. Nothing in the base.
  virtual void OnDeviceLost();
  virtual void OnDeviceReset();

  // Loads the data; a missing file loads the class's default and logs it.
  virtual void Load() = 0;
  // Frees the loaded data and clears the last use (MarkUsed(false)).
  // True when the manager may delete the resource now, false when it stays
  // registered in its unloaded state.
  virtual bool Unload() = 0;
  // On: last use = the current frame time; off: last use = 0.
  virtual void MarkUsed(bool on);

  // Load when not loaded, then MarkUsed(true): the first step of every
  // operation that needs the data.
  void Use();

  const QString& GetName() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  int32_t GetUseCount() const { return useCount_; }
  uint32_t GetLastUse() const { return lastUse_; }
  bool IsLoaded() const { return lastUse_ != 0; }

  // The counted references' operations.
  void AddRef() { ++useCount_; }
  void ReleaseRef() { --useCount_; }

 private:
  int32_t useCount_ = 0;
  uint32_t lastUse_ = 0;
  QString name_;
};

// A counted reference to a resource: taking a resource adds one to its use
// count, letting go (another resource, Release, destruction) takes one from
// the count of the one held. Nothing is deleted.
template <class T = Resource>
class ResRef {
 public:
  ResRef() = default;
  explicit ResRef(T* resource) { Set(resource); }
  ResRef(const ResRef& other) { Set(other.resource_); }
  ResRef& operator=(const ResRef& other) {
    Set(other.resource_);
    return *this;
  }
  ResRef& operator=(T* resource) {
    Set(resource);
    return *this;
  }
  ~ResRef() { Release(); }

  void Set(T* resource) {
    if (resource == resource_) return;
    if (resource) resource->AddRef();
    T* old = resource_;
    resource_ = resource;
    if (old) old->ReleaseRef();
  }
  // Takes one from the held resource's count and holds none.
  void Release() {
    if (resource_) resource_->ReleaseRef();
    resource_ = nullptr;
  }

  T* Get() const { return resource_; }
  T* operator->() const { return resource_; }
  T& operator*() const { return *resource_; }
  explicit operator bool() const { return resource_ != nullptr; }

 private:
  T* resource_ = nullptr;
};

class ResMgr {
 public:
  ResMgr();
  // Deletes every registered resource, whatever its use count.
  virtual ~ResMgr();
  ResMgr(const ResMgr&) = delete;
  ResMgr& operator=(const ResMgr&) = delete;

  // The resource registered under the name, or null. No reference is
  // added: a caller that keeps it takes a ResRef.
  virtual Resource* Find(const QString& name);
  // Registers the resource (the manager owns it from now on) in the first
  // empty slot, else a new one, and adds the manager's own hold to its use
  // count. Callers add only after Find found nothing under the name.
  virtual void Add(Resource* resource);
  // For each slot: a resource that only the manager holds (use count 1)
  // and whose last use is below the time limit (unsigned) is unloaded, and
  // dropped when its Unload allows it. With the all flag set, every
  // resource that only the manager holds is dropped, loaded or not, used
  // recently or not. A resource that was never loaded (last use 0) is left
  // alone without the all flag.
  virtual void PurgeUnused(uint32_t timeLimit, bool all);

  // Registers the resource of the old name under the new one (same slot)
  // and gives it that name; nothing when the old name is not registered.
  void Rename(const QString& oldName, const QString& newName);

  void OnDeviceLost();
  void OnDeviceReset();

  // The application's periodic purge passes over managers whose flag is
  // clear. Set after construction.
  bool IsEvictionEnabled() const { return evictionEnabled_; }
  void SetEvictionEnabled(bool enabled) { evictionEnabled_ = enabled; }

  // Registered resources and slots (empty ones included).
  int Count() const;
  int SlotCount() const { return static_cast<int>(resources_.size()); }
  Resource* ResourceAt(int slot) const;

  // The index key of a name: the data path part in its relative stored
  // form (MakePathRelative), followed unchanged by a suffix from the first
  // '*' or '|' on. A name that no path stands for keeps its own text.
  static QString MakeKey(const QString& name);

  // The frame time in milliseconds that MarkUsed stamps; the application
  // sets it at the start of every frame.
  static void SetCurrentFrameTime(uint32_t milliseconds);
  static uint32_t CurrentFrameTime();

 private:
  struct NoCaseLess {
    bool operator()(const QString& a, const QString& b) const;
  };

  // Removes the resource of the slot from the index (when the index still
  // maps its name there), deletes it and empties the slot.
  void Drop(int slot);

  std::vector<Resource*> resources_;
  std::vector<QString> keys_;  // the index key of each slot's resource
  std::map<QString, int, NoCaseLess> index_;
  bool evictionEnabled_ = true;
};
