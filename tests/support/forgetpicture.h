#pragma once
// Textures are kept by name for the whole process, while every test's
// program folder is a new one. A test that writes a picture under a name
// that an earlier test has loaded (from its own folder, or as the stand-in
// for a missing file) drops the loaded copy, so that the next use reads the
// picture just written instead of drawing the earlier test's; a suite with
// a folder of its own drops them all.

#include <QString>

#include "render/renderservices.h"
#include "render/texture.h"

inline void ForgetLoadedPicture(const QString& relative) {
  auto* services = dynamic_cast<DefaultRenderServices*>(GetRenderServices());
  if (!services) return;
  QString name = relative;
  name.replace(u'/', u'\\');
  if (auto* texture = static_cast<Texture*>(services->Textures().Find(name))) texture->ForceUnload();
}

inline void ForgetLoadedPictures() {
  auto* services = dynamic_cast<DefaultRenderServices*>(GetRenderServices());
  if (!services) return;
  ResMgr& textures = services->Textures();
  for (int slot = 0; slot < textures.SlotCount(); ++slot) {
    if (auto* texture = static_cast<Texture*>(textures.ResourceAt(slot))) texture->ForceUnload();
  }
}
