// The fence gate library (data/deck_fence/gate): gates that sit in a board
// fence, with the library's information file and a front-view preview of
// each gate.
//
// Every gate stands on y = 0, is centred on x = 0 and on z = 0, and is 72
// high where it matches the fence's standard post height (the fence scales
// it to its own posts). A one-leaf gate is one part, which the gate swings
// about its left or right edge. A two-leaf gate has the parts "gate_l"
// (from the left edge to x = 0, hinged at the left edge) and "gate_r"
// (from x = 0 to the right edge, hinged at the right edge).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "content/objectmodels_preview.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

const QString kFenceWood = QStringLiteral("data\\deck_fence\\wood11.jpg");
constexpr uint32_t kWoodColour = 0xFFA9845C;
constexpr uint32_t kFrameColour = 0xFF8A6A48;

// The gates from the front, lit from the upper left, on a pale sky.
void GateSky(QImage& picture) { picture.fill(QColor(0xE4, 0xEE, 0xF8)); }

float GateLight(float nx, float ny, float nz) {
  return std::clamp(0.55f - 0.35f * nz - 0.2f * nx + 0.25f * ny, 0.3f, 1.0f);
}

// A board leaf from x0 to x1: a frame of two stiles and three rails with
// boards behind it; its brace climbs from the bottom rail at the free
// stile to the top rail at the hinge stile (hingeAtX0: the stile at x0).
void SketchBoardLeaf(Sketch& leaf, float x0, float x1, float height, bool hingeAtX0) {
  const float d = 0.75f;
  leaf.Box({x0, 0, -d}, {x0 + 3.5f, height, d}, 24);
  leaf.Box({x1 - 3.5f, 0, -d}, {x1, height, d}, 24);
  for (float y : {2.0f, height / 2 - 1.75f, height - 5.5f})
    leaf.Box({x0 + 3.5f, y, -d}, {x1 - 3.5f, y + 3.5f, d}, 24);
  const float inner = x1 - x0 - 7;
  const int boards = std::max(1, static_cast<int>(std::lround(inner / 5.5f)));
  const float width = inner / boards;
  for (int i = 0; i < boards; ++i) {
    const float a = x0 + 3.5f + i * width;
    leaf.Box({a + 0.125f, 0.5f, d}, {a + width - 0.125f, height - 0.5f, d + 0.75f}, 24);
  }
  const float rise = height - 11.0f;
  const float angle = std::atan2(rise, inner);
  const float length = std::hypot(rise, inner);
  Matrix4 m = hingeAtX0 ? Matrix4::RotationZ(static_cast<float>(M_PI) - angle)
                        : Matrix4::RotationZ(angle);
  m.AddTranslationXYZ(hingeAtX0 ? x1 - 3.5f : x0 + 3.5f, 5.5f, 0);
  leaf.SetPlacement(m);
  leaf.Box({0, -1.75f, -d * 0.9f}, {length, 1.75f, d * 0.9f}, 24);
  leaf.SetPlacement(Matrix4());
}

// A picket leaf from x0 to x1: two rails and pointed pickets in front.
void SketchPicketLeaf(Sketch& leaf, float x0, float x1, float height) {
  leaf.Box({x0, 6, -0.75f}, {x1, 9.5f, 0.75f}, 24);
  leaf.Box({x0, height - 14, -0.75f}, {x1, height - 10.5f, 0.75f}, 24);
  const int pickets = std::max(1, static_cast<int>((x1 - x0) / 5.5f));
  const float step = (x1 - x0) / pickets;
  for (int i = 0; i < pickets; ++i) {
    const float a = x0 + i * step + (step - 3.5f) / 2;
    leaf.SetPlacement(Matrix4::Translation(0, 0, -1.5f));
    leaf.PrismZ({{a, 1}, {a + 3.5f, 1}, {a + 3.5f, height - 2}, {a + 1.75f, height}, {a, height - 2}},
                0, 0.75f, 24, true);
  }
  leaf.SetPlacement(Matrix4());
}

// A gate under construction, in the fence gates' folder: every part is
// of the fence's wood.
class GateModel : public PreviewedModel {
 public:
  explicit GateModel(const QString& name)
      : PreviewedModel(name, QStringLiteral("deck_fence/gate"), {&GateSky, &GateLight}) {}
  void Add(const QString& part, const Sketch& sketch, uint32_t previewColour) {
    PreviewedModel::Add(part, sketch, TextureMaterial(QStringLiteral("wood"), kFenceWood),
                        previewColour);
  }
};

// The preview of the library's standard board gate (its model is written
// with the fence pieces): one board leaf 36 wide.
void WriteStandardGatePreview(ContentWriter& out) {
  GateModel gate(QStringLiteral("gate10"));
  Sketch leaf;
  SketchBoardLeaf(leaf, -18, 18, 72, true);
  gate.Add(QStringLiteral("leaf"), leaf, kWoodColour);
  gate.Write(out, false);
}

// Two board leaves, 30 wide each, meeting in the middle: a drive gate.
void WriteDoubleBoardGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("gate11"));
  Sketch left;
  SketchBoardLeaf(left, -30, 0, 72, true);
  Sketch right;
  SketchBoardLeaf(right, 0, 30, 72, false);
  gate.Add(QStringLiteral("gate_l"), left, kWoodColour);
  gate.Add(QStringLiteral("gate_r"), right, kFrameColour);
  gate.Write(out, true);
}

// One picket leaf 42 wide.
void WritePicketGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("gate12"));
  Sketch leaf;
  SketchPicketLeaf(leaf, -21, 21, 72);
  gate.Add(QStringLiteral("leaf"), leaf, kWoodColour);
  gate.Write(out, true);
}

// Two picket leaves, 24 wide each.
void WriteDoublePicketGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("gate13"));
  Sketch left;
  SketchPicketLeaf(left, -24, 0, 72);
  Sketch right;
  SketchPicketLeaf(right, 0, 24, 72);
  gate.Add(QStringLiteral("gate_l"), left, kWoodColour);
  gate.Add(QStringLiteral("gate_r"), right, kWoodColour);
  gate.Write(out, true);
}

// The library's information: file, category and display name.
QByteArray GateInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "gate10.qvm\tBoard\tBoard Gate\r\n"
         "gate11.qvm\tBoard\tDouble Board Gate\r\n"
         "gate12.qvm\tPicket\tPicket Gate\r\n"
         "gate13.qvm\tPicket\tDouble Picket Gate\r\n";
}

}  // namespace

void GenerateFenceGateModels(ContentWriter& out) {
  WriteStandardGatePreview(out);
  WriteDoubleBoardGate(out);
  WritePicketGate(out);
  WriteDoublePicketGate(out);
  out.WriteFile(QStringLiteral("deck_fence/gate/gate.inf"), GateInfo());
}

}  // namespace objectmodels
