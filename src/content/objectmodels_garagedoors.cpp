// Garage doors for the door library: sectional doors 84 inches high, one
// for two cars (192 wide) and one for a single car (108 wide). Their file
// names hold "Garage", which gives a door of them the garage door's plan
// symbol.
//
// Like the other wall objects each lies in x (across the wall) and y (up
// from the threshold at y = 0), its depth in z, and reads right from both
// sides. The casing ("trim") takes the building's trim colour.
#include <QString>
#include <algorithm>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

struct GarageDoorSpec {
  const char* name;
  float width;
  int panelsAcross;
};

constexpr float kHeight = 84.0f;
constexpr int kSections = 4;
constexpr float kCasing = 3.5f;
constexpr float kLeafHalfDepth = 1.0f;
constexpr float kPanelRise = 0.25f;
constexpr float kPanelMargin = 3.0f;

void WriteGarageDoor(ContentWriter& out, const GarageDoorSpec& spec) {
  const QString name = QString::fromUtf8(spec.name);
  Model model(name);
  model.MakeEmpty();
  model.RootPart()->SetName(name);
  const float half = spec.width / 2;

  // Two jambs and a head round the opening.
  Sketch casing;
  casing.Box({-half - kCasing, 0, -2.5f}, {-half, kHeight + kCasing, 2.5f}, 24);
  casing.Box({half, 0, -2.5f}, {half + kCasing, kHeight + kCasing, 2.5f}, 24);
  casing.Box({-half, kHeight, -2.5f}, {half, kHeight + kCasing, 2.5f}, 24);
  AddSketch(AddPart(model.RootPart(), QStringLiteral("trim")), casing, TrimMaterial());

  // The leaf: horizontal sections with a row of raised panels on both
  // faces, a narrow gap between the sections.
  Sketch leaf;
  const float sectionHeight = kHeight / kSections;
  const float panelWidth = spec.width / static_cast<float>(spec.panelsAcross);
  for (int s = 0; s < kSections; ++s) {
    const float y0 = sectionHeight * static_cast<float>(s);
    const float y1 = y0 + sectionHeight - (s + 1 < kSections ? 0.25f : 0.0f);
    leaf.Box({-half, y0, -kLeafHalfDepth}, {half, y1, kLeafHalfDepth}, 24);
    for (float side : {-1.0f, 1.0f}) {
      const float z0 = side * kLeafHalfDepth;
      const float z1 = side * (kLeafHalfDepth + kPanelRise);
      for (int p = 0; p < spec.panelsAcross; ++p) {
        const float x0 = -half + panelWidth * static_cast<float>(p) + kPanelMargin;
        leaf.Box({x0, y0 + kPanelMargin, std::min(z0, z1)},
                 {x0 + panelWidth - 2 * kPanelMargin, y1 - kPanelMargin, std::max(z0, z1)}, 24);
      }
    }
  }
  AddSketch(AddPart(model.RootPart(), QStringLiteral("door")), leaf,
            ColourMaterial(QStringLiteral("door paint"), 0xFFE8E4DA));

  // A lift handle low on the middle of both faces.
  Sketch handle;
  for (float side : {-1.0f, 1.0f}) {
    const float z0 = side * (kLeafHalfDepth + kPanelRise);
    const float z1 = side * (kLeafHalfDepth + 1.5f);
    handle.Box({-4, 10, std::min(z0, z1)}, {4, 11.5f, std::max(z0, z1)}, 12);
  }
  AddSketch(AddPart(model.RootPart(), QStringLiteral("handle")), handle,
            ColourMaterial(QStringLiteral("steel"), 0xFF5A5E63));

  WriteModel(out, QStringLiteral("building/door/") + name + QStringLiteral(".qvm"), model);
}

}  // namespace

void GenerateGarageDoorModels(ContentWriter& out) {
  WriteGarageDoor(out, {"Garage Door1", 192.0f, 8});
  WriteGarageDoor(out, {"Garage Door2", 108.0f, 4});
}

}  // namespace objectmodels
