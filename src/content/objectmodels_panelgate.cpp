// The panel gate library: gates to set into panel fences, written into
// data/panelfence/gate where the gate's model picker lists them under
// "Panel Gates", with the folder's information file and a front-view
// preview picture of each gate.
//
// Every gate is centred on x = 0 and z = 0 and stands on y = 0; its width
// is the opening it fills (the fence's posts stand beside it). A gate
// swings by its leaf parts: one leaf "gate", or two leaves "gate_l" and
// "gate_r" meeting in the middle; a gate without leaf parts swings whole.
// The hinge hardware sits outside the leaves, so that the distance from the
// model's left edge to the leaf is the hinge's.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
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

const QString kGateWood = QStringLiteral("data\\deck_fence\\wood11.jpg");
// The gates from the front on a light sky.
void GateSky(QImage& picture) { picture.fill(QColor(0xE4, 0xEE, 0xF6)); }

float GateLight(float, float ny, float nz) {
  return std::clamp(0.6f - 0.35f * nz + 0.25f * ny, 0.3f, 1.0f);
}

// A gate under construction, in the panel gates' folder.
class GateModel : public PreviewedModel {
 public:
  explicit GateModel(const QString& name)
      : PreviewedModel(name, QStringLiteral("panelfence/gate"), {&GateSky, &GateLight}) {}
};

// Hinge straps on the left edge (x from x0 to x0 + 1) at the heights, and
// the latch on the right edge at the latch height, mirroring the hinges'
// reach so that the gate stays centred.
Sketch Hardware(float x0, const std::vector<float>& heights, float latch) {
  Sketch hardware;
  for (float y : heights) hardware.Box({x0, y, -1.0f}, {x0 + 1.0f, y + 3.0f, 1.0f}, 24);
  hardware.Box({-x0 - 1.0f, latch, -1.0f}, {-x0, latch + 3.0f, 1.0f}, 24);
  return hardware;
}

// A white vinyl picket gate, 42 inches, to go with the vinyl picket panel.
void WriteVinylPicketGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("Fence13 Gate1"));
  const RenderMaterial vinyl = ColourMaterial(QStringLiteral("vinyl"), 0xFFF6F6F2);
  const RenderMaterial metal = ColourMaterial(QStringLiteral("hinge"), 0xFF303236);
  Sketch leaf;
  leaf.Box({-20, 6, -0.75f}, {20, 9.5f, 0.75f}, 24);
  leaf.Box({-20, 30, -0.75f}, {20, 33.5f, 0.75f}, 24);
  leaf.Box({-20, 4, -0.75f}, {-17, 40, 0.75f}, 24);
  leaf.Box({17, 4, -0.75f}, {20, 40, 0.75f}, 24);
  for (float x = -15.5f; x < 16.0f; x += 5.25f) {
    leaf.SetPlacement(Matrix4::Translation(0, 0, -1.5f));
    leaf.PrismZ({{x, 3}, {x + 3, 3}, {x + 3, 42}, {x + 1.5f, 44}, {x, 42}}, 0, 0.75f, 24, true);
  }
  gate.Add(QStringLiteral("gate"), leaf, vinyl, 0xFFF8F8F4);
  gate.Add(QStringLiteral("hardware"), Hardware(-21, {8, 31}, 34), metal, 0xFF303236);
  gate.Write(out);
}

// A privacy board gate with a Z brace, 42 inches, 6 feet tall.
void WritePrivacyGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("Fence02 Gate1"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kGateWood);
  const RenderMaterial metal = ColourMaterial(QStringLiteral("hinge"), 0xFF303236);
  Sketch leaf;
  const int count = 7;
  const float step = 40.0f / count;
  for (int i = 0; i < count; ++i) {
    const float a = -20.0f + i * step;
    leaf.Box({a, 1, -0.75f}, {a + step - 0.1f, 70, 0.0f}, 24);
  }
  leaf.Box({-20, 8, 0.0f}, {20, 11.5f, 1.5f}, 24);
  leaf.Box({-20, 58, 0.0f}, {20, 61.5f, 1.5f}, 24);
  // The brace from the lower hinge corner up to the far rail.
  leaf.SetPlacement(Matrix4::Translation(0, 0, 0));
  leaf.PrismZ({{-20, 11.5f}, {-16, 11.5f}, {20, 54.5f}, {20, 58}, {16, 58}, {-20, 15}}, 0.0f,
              1.5f, 24, true);
  gate.Add(QStringLiteral("gate"), leaf, wood, 0xFFA9845C);
  gate.Add(QStringLiteral("hardware"), Hardware(-21, {9, 59}, 36), metal, 0xFF303236);
  gate.Write(out);
}

// A double ornamental metal gate, 96 inches, its leaves meeting in the
// middle.
void WriteOrnamentalDoubleGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("Fence05 Gate2"));
  const RenderMaterial metal = ColourMaterial(QStringLiteral("metal"), 0xFF22252A);
  for (int side = 0; side < 2; ++side) {
    const float x0 = side ? 0.25f : -47.0f;
    const float x1 = side ? 47.0f : -0.25f;
    Sketch leaf;
    leaf.Box({x0, 4, -0.5f}, {x1, 5, 0.5f}, 24);
    leaf.Box({x0, 46, -0.5f}, {x1, 47, 0.5f}, 24);
    leaf.Box({x0, 4, -0.5f}, {x0 + 1, 52, 0.5f}, 24);
    leaf.Box({x1 - 1, 4, -0.5f}, {x1, 52, 0.5f}, 24);
    for (float x = x0 + 4.5f; x < x1 - 2.0f; x += 4.5f)
      leaf.Box({x - 0.3125f, 4, -0.3125f}, {x + 0.3125f, 50, 0.3125f}, 24);
    gate.Add(side ? QStringLiteral("gate_r") : QStringLiteral("gate_l"), leaf, metal, 0xFF2A2D33);
  }
  Sketch hinges;
  for (float y : {8.0f, 42.0f}) {
    hinges.Box({-48, y, -0.75f}, {-47, y + 2, 0.75f}, 24);
    hinges.Box({47, y, -0.75f}, {48, y + 2, 0.75f}, 24);
  }
  gate.Add(QStringLiteral("hardware"), hinges, metal, 0xFF2A2D33);
  gate.Write(out);
}

// A rustic split-rail gate of three rails and a brace, with no leaf part:
// the whole gate swings.
void WriteSplitRailGate(ContentWriter& out) {
  GateModel gate(QStringLiteral("Fence04 Gate1"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kGateWood);
  Sketch frame;
  for (float y : {10.0f, 24.0f, 38.0f}) frame.Box({-24, y, -1.5f}, {24, y + 4, 1.5f}, 24);
  frame.Box({-24, 3, -1.5f}, {-20, 44, 1.5f}, 24);
  frame.Box({20, 3, -1.5f}, {24, 44, 1.5f}, 24);
  frame.PrismZ({{-20, 14}, {-16, 14}, {20, 38}, {16, 38}}, -1.5f, 1.5f, 24, true);
  gate.Add(QStringLiteral("frame"), frame, wood, 0xFF8C7252);
  gate.Write(out);
}

QByteArray PanelGateInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Fence13 Gate1.qvm\tVinyl\tVinyl Picket Gate\r\n"
         "Fence02 Gate1.qvm\tWood\tPrivacy Board Gate\r\n"
         "Fence05 Gate2.qvm\tMetal\tOrnamental Double Gate\r\n"
         "Fence04 Gate1.qvm\tRustic\tSplit Rail Gate\r\n";
}

}  // namespace

void GeneratePanelGateModels(ContentWriter& out) {
  WriteVinylPicketGate(out);
  WritePrivacyGate(out);
  WriteOrnamentalDoubleGate(out);
  WriteSplitRailGate(out);
  out.WriteFile(QStringLiteral("panelfence/gate/gate.inf"), PanelGateInfo());
}

}  // namespace objectmodels
