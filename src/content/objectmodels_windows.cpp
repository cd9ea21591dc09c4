// The window and door library beside the defaults: a casement window, a
// picture window, a small awning window and a glazed door.
//
// Like the defaults, each model lies in x (across the wall) and y (up from
// its sill or threshold at y = 0), its depth in z, and reads right from both
// sides of the wall. Parts whose names begin "trim" take the building's trim
// colour; a part named "glass" is drawn see-through.
#include <QString>
#include <cmath>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

// One model made part by part and written under building/<folder>/.
class WallModel {
 public:
  explicit WallModel(const QString& name) : model_(name), name_(name) {
    model_.MakeEmpty();
    model_.RootPart()->SetName(name);
  }
  void Add(const QString& part, const Sketch& sketch, const RenderMaterial& material) {
    if (!sketch.Empty()) AddSketch(AddPart(model_.RootPart(), part), sketch, material);
  }
  void Write(ContentWriter& out, const QString& folder) {
    WriteModel(out, QStringLiteral("building/") + folder + u'/' + name_ + QStringLiteral(".qvm"),
               model_);
  }

 private:
  Model model_;
  QString name_;
};

RenderMaterial Paint(uint32_t argb) { return ColourMaterial(QStringLiteral("paint"), argb); }

// A casement window 30 by 60: two side-hung sashes, a casing and a sill.
void WriteCasement(ContentWriter& out) {
  WallModel window(QStringLiteral("window12"));
  Sketch casing;
  SketchFrame(casing, -15, 0, 15, 60, 3, -2.5f, 2.5f);
  window.Add(QStringLiteral("trim"), casing, TrimMaterial());
  Sketch sill;
  sill.Box({-19, -4, -3.5f}, {19, -3, 3.5f}, 24);
  window.Add(QStringLiteral("trim_sill"), sill, TrimMaterial());

  Sketch sashes;
  Sketch glass;
  for (float x0 : {-15.0f, 0.0f}) {
    SketchFrame(sashes, x0 + 2, 2, x0 + 13, 58, 2, -0.75f, 0.75f);
    sashes.Box({x0 + 2, 29.5f, -0.5f}, {x0 + 13, 30.5f, 0.5f}, 24);
    glass.Box({x0 + 2, 2, -0.0625f}, {x0 + 13, 58, 0.0625f}, 24);
  }
  window.Add(QStringLiteral("sash"), sashes, Paint(0xFFF4F2EC));
  window.Add(QStringLiteral("glass"), glass, GlassMaterial());
  window.Write(out, QStringLiteral("window"));
}

// A window of one light: a casing with a sill, a frame round the opening
// and the glass, the opening `width` by `height` above the sill.
struct OneLight {
  const char* name;
  float width;
  float height;
  float casing;  // width of the casing boards
  float frame;   // width of the frame (or sash) boards
  const char* casingPart;
  const char* framePart;
};

void WriteOneLight(ContentWriter& out, const OneLight& w) {
  WallModel window(QString::fromLatin1(w.name));
  const float half = w.width / 2;
  Sketch casing;
  SketchFrame(casing, -half, 0, half, w.height, w.casing, -2.5f, 2.5f);
  window.Add(QString::fromLatin1(w.casingPart), casing, TrimMaterial());
  Sketch sill;
  sill.Box({-half - w.casing - 1.5f, -w.casing - 1, -3.5f},
           {half + w.casing + 1.5f, -w.casing, 3.5f}, 24);
  window.Add(QStringLiteral("trim_sill"), sill, TrimMaterial());

  const float inner = half - w.frame;
  Sketch frame;
  SketchFrame(frame, -inner, w.frame, inner, w.height - w.frame, w.frame, -1, 1);
  window.Add(QString::fromLatin1(w.framePart), frame, Paint(0xFFF4F2EC));
  Sketch glass;
  glass.Box({-inner, w.frame, -0.0625f}, {inner, w.height - w.frame, 0.0625f}, 24);
  window.Add(QStringLiteral("glass"), glass, GlassMaterial());
  window.Write(out, QStringLiteral("window"));
}

// A glazed door 36 by 80: a stile-and-rail leaf round a tall light, in a
// trim casing, with a lever handle on both faces.
void WriteGlazedDoor(ContentWriter& out) {
  WallModel door(QStringLiteral("door31"));
  Sketch casing;
  casing.Box({-21.5f, 0, -2.5f}, {-18, 83.5f, 2.5f}, 24);
  casing.Box({18, 0, -2.5f}, {21.5f, 83.5f, 2.5f}, 24);
  casing.Box({-18, 80, -2.5f}, {18, 83.5f, 2.5f}, 24);
  door.Add(QStringLiteral("trim"), casing, TrimMaterial());

  Sketch leaf;
  SketchFrame(leaf, -13, 34, 13, 74, 5, -0.875f, 0.875f);
  leaf.Box({-18, 0, -0.875f}, {18, 29, 0.875f}, 24);
  door.Add(QStringLiteral("door"), leaf, Paint(0xFF2F4A3A));
  Sketch glass;
  glass.Box({-13, 34, -0.0625f}, {13, 74, 0.0625f}, 24);
  door.Add(QStringLiteral("glass"), glass, GlassMaterial());

  Sketch handles;
  for (float side : {-1.0f, 1.0f}) {
    const float z0 = side * 0.875f;
    const float z1 = side * 2.5f;
    handles.Box({13.5f, 35, std::fmin(z0, z1)}, {14.5f, 37, std::fmax(z0, z1)}, 12);
    handles.Box({9, 35, std::fmin(z1, z1 - side)}, {14.5f, 37, std::fmax(z1, z1 - side)}, 12);
  }
  door.Add(QStringLiteral("handle"), handles, ColourMaterial(QStringLiteral("brass"), 0xFFC9A43A));
  door.Write(out, QStringLiteral("door"));
}

}  // namespace

void GenerateWindowModels(ContentWriter& out) {
  WriteCasement(out);
  // A picture window 72 by 48, fixed in a wide casing, and a small awning
  // window 24 by 24, hinged at the top.
  WriteOneLight(out, {"window21", 72, 48, 4.5f, 2, "trim_casing", "frame"});
  WriteOneLight(out, {"window14", 24, 24, 2.5f, 1.5f, "trim", "sash"});
  WriteGlazedDoor(out);
}

}  // namespace objectmodels
