// The scene's editing flags.

#include "core/sceneeditflags.h"

#include "core/scene.h"

void SceneEditFlags::SetSubObjectMode(bool on) {
  if (on != subObjectMode_) {
    subObjectMode_ = on;
    scene_.MarkChanged();
  }
  if (!subObjectMode_ && subObjectSelected_) {
    subObjectSelected_ = false;
    scene_.MarkChanged();
  }
  // Inserting points belongs to point editing: leaving it ends that too,
  // so the next point edit does not start in insert mode.
  if (!subObjectMode_ && insertPoints_) {
    insertPoints_ = false;
    scene_.MarkChanged();
  }
}

void SceneEditFlags::SetSubObjectSelected(bool on) {
  if (!subObjectMode_ || on == subObjectSelected_) return;
  subObjectSelected_ = on;
  scene_.MarkChanged();
}
