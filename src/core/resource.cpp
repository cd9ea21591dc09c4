/*
 * Keeps named resources in numbered slots, with an index that finds a slot by a normalised name
 * key. Using a resource loads it if its stamp is 0, then stamps it with the shared frame time; the
 * purge compares those stamps with a limit to choose what to unload. Slots keep their numbers for
 * as long as a resource stays registered, so a removed one leaves a null that later additions
 * fill.
 */
#include "core/resource.h"

#include "util/paths.h"

namespace {

uint32_t gFrameTime = 0;

}  // namespace

// ---- Resource

Resource::Resource(const QString& name) : name_(name) {}

Resource::~Resource() = default;

void Resource::OnDeviceLost() {}

void Resource::OnDeviceReset() {}

void Resource::MarkUsed(bool on) {
  // 0 means "not loaded": a frame time of 0 (the very first frame) is
  // stamped as 1 so that a resource in use never looks unloaded.
  if (on)
    lastUse_ = gFrameTime != 0 ? gFrameTime : 1;
  else
    lastUse_ = 0;
}

void Resource::Use() {
  if (lastUse_ == 0) Load();
  MarkUsed(true);
}

// ---- ResMgr

bool ResMgr::NoCaseLess::operator()(const QString& a, const QString& b) const {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

ResMgr::ResMgr() = default;

// Deletes the resources whatever their use count, so no pointer obtained from the manager may be
// used afterwards.
ResMgr::~ResMgr() {
  for (Resource*& resource : resources_) {
    delete resource;
    resource = nullptr;
  }
  index_.clear();
}

void ResMgr::SetCurrentFrameTime(uint32_t milliseconds) { gFrameTime = milliseconds; }

uint32_t ResMgr::CurrentFrameTime() { return gFrameTime; }

// Only the part before the first '*' or '|' is treated as a path; the rest is put back unchanged.
// For "wood.png|2*3" the bar at 8 comes before the star at 10, so "wood.png" is made relative and
// "|2*3" appended.
QString ResMgr::MakeKey(const QString& name) {
  qsizetype cut = name.size();
  const qsizetype star = name.indexOf(QLatin1Char('*'));
  const qsizetype bar = name.indexOf(QLatin1Char('|'));
  if (star >= 0) cut = star;
  if (bar >= 0 && bar < cut) cut = bar;
  const QString path = name.left(cut);
  if (path.isEmpty()) return name;
  const QString relative = MakePathRelative(path);
  // Refused paths, and relative ones while no application has its folders,
  // are kept as they are rather than all sharing the empty key.
  if (relative.isEmpty()) return name;
  return relative + name.mid(cut);
}

Resource* ResMgr::Find(const QString& name) {
  auto it = index_.find(MakeKey(name));
  if (it == index_.end()) return nullptr;
  return resources_[static_cast<size_t>(it->second)];
}

void ResMgr::Add(Resource* resource) {
  if (!resource) return;
  int slot = -1;
  for (size_t i = 0; i < resources_.size(); ++i) {
    if (!resources_[i]) {
      slot = static_cast<int>(i);
      break;
    }
  }
  if (slot < 0) {
    slot = static_cast<int>(resources_.size());
    resources_.push_back(nullptr);
    keys_.emplace_back();
  }
  resources_[static_cast<size_t>(slot)] = resource;
  // The manager's own reference, which is why PurgeUnused takes a count of 1 to mean that nobody
  // else holds the resource.
  resource->AddRef();
  QString key = MakeKey(resource->GetName());
  index_[key] = slot;
  keys_[static_cast<size_t>(slot)] = std::move(key);
}

void ResMgr::Drop(int slot) {
  const auto at = static_cast<size_t>(slot);
  auto it = index_.find(keys_[at]);
  // A later resource may have been registered under the same name.
  if (it != index_.end() && it->second == slot) index_.erase(it);
  // The slot is emptied before the delete, so the table never holds a dangling pointer while the
  // destructor runs.
  Resource* resource = resources_[at];
  resources_[at] = nullptr;
  keys_[at].clear();
  delete resource;
}

void ResMgr::PurgeUnused(uint32_t timeLimit, bool all) {
  // By index: an Unload may register further resources (the vector grows).
  for (size_t i = 0; i < resources_.size(); ++i) {
    Resource* resource = resources_[i];
    if (!resource) continue;
    const uint32_t lastUse = resource->GetLastUse();
    if (lastUse == 0 && !all) continue;
    if (resource->GetUseCount() != 1) continue;
    // With a limit of 5000, a stamp of 4999 goes on to Unload and 5000 stays.
    if (lastUse >= timeLimit && !all) continue;
    bool drop = all;
    if (lastUse != 0 && resource->Unload()) drop = true;
    // Unload ran in between, so the slot must still hold the same resource before it is dropped.
    if (drop && resources_[i] == resource) Drop(static_cast<int>(i));
  }
}

void ResMgr::Rename(const QString& oldName, const QString& newName) {
  auto it = index_.find(MakeKey(oldName));
  if (it == index_.end()) return;
  // Copied out first, because erasing the entry invalidates the iterator.
  const int slot = it->second;
  index_.erase(it);
  Resource* resource = resources_[static_cast<size_t>(slot)];
  QString key = MakeKey(newName);
  resource->SetName(key);
  index_[key] = slot;
  keys_[static_cast<size_t>(slot)] = std::move(key);
}

void ResMgr::OnDeviceLost() {
  for (Resource* resource : resources_) {
    if (resource) resource->OnDeviceLost();
  }
}

void ResMgr::OnDeviceReset() {
  for (Resource* resource : resources_) {
    if (resource) resource->OnDeviceReset();
  }
}

int ResMgr::Count() const {
  int count = 0;
  for (const Resource* resource : resources_) {
    if (resource) ++count;
  }
  return count;
}

Resource* ResMgr::ResourceAt(int slot) const {
  if (slot < 0 || slot >= SlotCount()) return nullptr;
  return resources_[static_cast<size_t>(slot)];
}
