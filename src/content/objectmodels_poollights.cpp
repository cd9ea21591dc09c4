// The pool light library beside its first light ("Pool Light1.qvm", written
// with the site models): a square niche light and a small spot, written into
// data/pool/light where the pool light picker lists them, with the folder's
// information file.
//
// A pool light aims along its own y axis: the back of each fixture lies at
// y = 0 against the wall, its face towards +y, and its lamp ("fx_spotlight",
// a small quad whose normal is where it shines) just in front of the lens.
// Parts named "glass" glow in the light's colour at night.
#include <QByteArray>
#include <QString>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

class PoolLightModel {
 public:
  explicit PoolLightModel(const QString& name) : model_(name) {
    model_.MakeEmpty();
    model_.RootPart()->SetName(name);
  }
  void Add(const QString& name, const Sketch& sketch, const RenderMaterial& material) {
    AddSketch(AddPart(model_.RootPart(), name), sketch, material);
  }
  // A lamp 1 across at height y on the axis, shining along +y.
  void AddLamp(float y) {
    Sketch lamp;
    const Point3 corners[4] = {
        {-0.5f, y, -0.5f}, {0.5f, y, -0.5f}, {0.5f, y, 0.5f}, {-0.5f, y, 0.5f}};
    const Flat uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    lamp.Quad(corners, Point3(0, 1, 0), uv);
    Add(QStringLiteral("fx_spotlight"), lamp, ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  }
  void Write(ContentWriter& out, const QString& relative) { WriteModel(out, relative, model_); }

 private:
  Model model_;
};

RenderMaterial Steel() {
  return TextureMaterial(QStringLiteral("chrome shader_chrome"),
                         QStringLiteral("data\\accessory\\texture\\chrome.tga"));
}
RenderMaterial Lens(uint32_t argb) {
  return ColourMaterial(QStringLiteral("glass shader_glass"), argb);
}

// A square niche light: a stainless face plate 12 inches square with a
// square frosted lens, standing 1 inch off the wall.
void WriteSquareNicheLight(ContentWriter& out) {
  PoolLightModel light(QStringLiteral("Pool Light2"));
  Sketch plate;
  // The plate as a frame round the lens (four bars), with a bevelled edge.
  plate.Box({-6, 0, -6}, {6, 0.6f, -4}, 12);
  plate.Box({-6, 0, 4}, {6, 0.6f, 6}, 12);
  plate.Box({-6, 0, -4}, {-4, 0.6f, 4}, 12);
  plate.Box({4, 0, -4}, {6, 0.6f, 4}, 12);
  plate.Box({-4.2f, 0.6f, -4.2f}, {4.2f, 0.8f, -4}, 12);
  plate.Box({-4.2f, 0.6f, 4}, {4.2f, 0.8f, 4.2f}, 12);
  plate.Box({-4.2f, 0.6f, -4}, {-4, 0.8f, 4}, 12);
  plate.Box({4, 0.6f, -4}, {4.2f, 0.8f, 4}, 12);
  light.Add(QStringLiteral("plate"), plate, Steel());
  Sketch lens;
  lens.Box({-4, 0, -4}, {4, 0.5f, 4}, 12);
  light.Add(QStringLiteral("glass"), lens, Lens(0xC8E8F4FF));
  light.AddLamp(0.9f);
  light.Write(out, QStringLiteral("pool/light/Pool Light2.qvm"));
}

// A small spot: a domed bronze body 4 inches across with a round lens on
// its face, for steps and seats.
void WriteSmallSpot(ContentWriter& out) {
  PoolLightModel light(QStringLiteral("Pool Light3"));
  Sketch body;
  body.Revolve({{2.2f, 0}, {2.2f, 0.6f}, {2.0f, 1.2f}, {1.6f, 1.5f}}, 24, 6, true);
  light.Add(QStringLiteral("body"), body, ColourMaterial(QStringLiteral("metal"), 0xFF6B5330));
  Sketch lens;
  lens.Revolve({{1.6f, 1.5f}, {0, 1.6f}}, 24, 6, false);
  light.Add(QStringLiteral("glass"), lens, Lens(0xC8FFF8E8));
  light.AddLamp(1.7f);
  light.Write(out, QStringLiteral("pool/light/Pool Light3.qvm"));
}

// The library's information: file, category and display name.
QByteArray PoolLightInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Pool Light1.qvm\tRound\tRound Pool Light\r\n"
         "Pool Light2.qvm\tSquare\tSquare Niche Light\r\n"
         "Pool Light3.qvm\tSpots\tSmall Pool Spot\r\n";
}

}  // namespace

void GeneratePoolLightModels(ContentWriter& out) {
  WriteSquareNicheLight(out);
  WriteSmallSpot(out);
  out.WriteFile(QStringLiteral("pool/light/light.inf"), PoolLightInfo());
}

}  // namespace objectmodels
