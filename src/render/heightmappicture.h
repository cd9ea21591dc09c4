#pragma once
// Where height maps read their pictures: the texture cache (whose default
// texture stands in for a missing file), level 0 read back as A8R8G8B8
// over the picture's own width and height.

// Registers the reader with the height maps; the uninstall takes it back
// when it is still the registered one.
void InstallHeightMapPictureReader();
void UninstallHeightMapPictureReader();
