#pragma once
// The scene's copied selections and shape files: Copy, Cut, Paste, Paste in
// Place, the mirror tool's duplicate, copied-selection files, Save Shape and
// Load Shape, and whether the clipboard offers data in the scene's formats.
// The scene owns one (Scene::Clipboard). What travels and how it is read is
// in core/clipboard.h.

#include <QString>

#include "geometry/matrix4.h"

class Scene;

class SceneClipboard {
 public:
  explicit SceneClipboard(Scene& scene) : scene_(scene) {}
  SceneClipboard(const SceneClipboard&) = delete;
  SceneClipboard& operator=(const SceneClipboard&) = delete;

  // ---- What the clipboard offers (core/clipboard.h formats).

  bool HasObjects() const;
  // Without anyKind, a material whose texture key is of kind 1 is refused.
  bool HasMaterial(bool anyKind) const;
  bool HasLineStyle() const;
  bool HasBrightness() const;
  bool HasShape() const;

  // ---- Copied selections.

  // The selection (system objects left out, attached objects added) onto
  // the clipboard; false with nothing selected, in sub-object mode, or
  // when the clipboard cannot take it.
  bool Copy();
  // Copy, then the copied objects are deleted in one undoable step ("Cut").
  void Cut();
  // The clipboard's copied selection into the scene, moved clear of its
  // sources (withOffset) or exactly over them; nothing in sub-object mode.
  void Paste(bool withOffset);
  // A copy of the selection placed by the matrix (the mirror tool);
  // nothing in sub-object mode.
  void DuplicateSelection(const Matrix4& matrix);
  // Writes the selection as a copied-selection file; false when nothing is
  // selected or the file cannot be written.
  bool SaveSelection(const QString& path);
  // Reads a copied-selection file and pastes it (matrix may be null).
  void LoadSelection(const QString& path, bool withOffset, const Matrix4* matrix);

  // ---- Shape files (scene_shapes.cpp).

  // Load Shape is enabled: with a selection, every selected object allows
  // outline editing and all are of one class; without one, the current
  // tool is an add-shape tool.
  bool CanEditSelectionShape();
  // Save Shape is enabled: exactly one object is selected and it allows
  // editing in the current mode.
  bool SingleSelectionEditable();
  // Save Shape: the selected object's outline (only its selected points in
  // sub-object mode) to a shape file under "Shape\" of the custom data.
  void SaveShape();
  // Load Shape: an outline from the shape library onto the selected
  // objects, or into the object an add-shape tool is drawing.
  void LoadShape();

 private:
  Scene& scene_;
};
