#pragma once
// Shared by the gate and panel libraries of the object-model area: a model
// built part by part together with the library's front-view preview
// picture of it.

#include <QImage>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/objectmodels_parts.h"
#include "render/model.h"

class ContentWriter;

namespace objectmodels {

// How a library draws its previews: the background under everything, and
// the brightness of a face from its mean normal.
struct PreviewLook {
  void (*sky)(QImage& picture);
  float (*light)(float nx, float ny, float nz);
};

// The sketches with their colours seen from the front (-z), scaled to fill
// the square picture but for a margin, the far faces first and the faces
// turned away from the viewer left out, over a strip of lawn.
QImage FrontPreview(const std::vector<std::pair<Sketch, uint32_t>>& sketches,
                    const PreviewLook& look);

// A model under construction: its parts, and their sketches with their
// colours for the preview picture.
class PreviewedModel {
 public:
  // The model is written at folder/name.qvm, its preview at
  // folder/preview/preview_name.bmp.
  PreviewedModel(const QString& name, const QString& folder, const PreviewLook& look);

  void Add(const QString& part, const Sketch& sketch, const RenderMaterial& material,
           uint32_t previewColour);
  // The preview, and the model unless it is written elsewhere.
  void Write(ContentWriter& out, bool withModel = true);

 private:
  QString name_;
  QString folder_;
  PreviewLook look_;
  Model model_;
  std::vector<std::pair<Sketch, uint32_t>> drawn_;
};

}  // namespace objectmodels
