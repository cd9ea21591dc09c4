// The panel fence library: ready-made fence panels (privacy boards, a
// lattice top, split rails, ornamental metal, scalloped pickets, modern
// horizontal slats and a ranch rail), written into data/panelfence where
// the panel fence's model picker lists them under "Panel Fencing", with
// the library's information file (categories and display names) and a
// front-view preview picture of each panel.
//
// Every panel stands on y = 0, centred on z = 0, with its start post
// "post_a" centred on x = 0, its end post "post_b" centred on x = the
// panel width and the infill ("panel") between them. The panel fence
// measures the posts by a slice at their middle height and shows one post
// at each joint of two panels.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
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
const QString kPostWood = QStringLiteral("data\\deck_fence\\wood12.jpg");

// The panels from the front, lit from the upper left, on a light sky.
void PanelSky(QImage& picture) {
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, picture.height());
  sky.setColorAt(0.0, QColor(0xC8, 0xDE, 0xF2));
  sky.setColorAt(1.0, QColor(0xF4, 0xF8, 0xFC));
  painter.fillRect(picture.rect(), sky);
}

float PanelLight(float nx, float ny, float nz) {
  return std::clamp(0.55f - 0.35f * nz - 0.2f * nx + 0.25f * ny, 0.3f, 1.0f);
}

// A panel under construction, in the panel fence's folder.
class PanelModel : public PreviewedModel {
 public:
  explicit PanelModel(const QString& name)
      : PreviewedModel(name, QStringLiteral("panelfence"), {&PanelSky, &PanelLight}) {}
};

// Square posts of the side, centred on x = 0 and x = width, from the
// ground to the height, each with a flat cap a little wider.
void AddSquarePosts(PanelModel& panel, float width, float side, float height,
                    const RenderMaterial& material, uint32_t colour, bool cap) {
  for (int end = 0; end < 2; ++end) {
    const float x = end ? width : 0.0f;
    Sketch post;
    post.Box({x - side / 2, 0, -side / 2}, {x + side / 2, height, side / 2}, 24);
    if (cap) {
      const float c = side / 2 + 0.5f;
      post.Box({x - c, height, -c}, {x + c, height + 0.75f, c}, 24);
    }
    panel.Add(end ? QStringLiteral("post_b") : QStringLiteral("post_a"), post, material, colour);
  }
}

// Round posts (eight-sided) of the radius, with a pointed top.
void AddRoundPosts(PanelModel& panel, float width, float radius, float height,
                   const RenderMaterial& material, uint32_t colour) {
  for (int end = 0; end < 2; ++end) {
    const float x = end ? width : 0.0f;
    Sketch post;
    post.SetPlacement(Matrix4::Translation(x, 0, 0));
    post.Revolve({{radius, 0}, {radius, height}, {0, height + radius * 0.6f}}, 8, 24, false);
    panel.Add(end ? QStringLiteral("post_b") : QStringLiteral("post_a"), post, material, colour);
  }
}

// Horizontal rails behind the infill (z from z0 to z1), between the posts.
void AddRails(Sketch& sketch, float x0, float x1, const std::vector<float>& heights, float depth,
              float z0, float z1) {
  for (float y : heights) sketch.Box({x0, y, z0}, {x1, y + depth, z1}, 24);
}

// Rails at the heights with close boards in front of them, from y = 1 to
// the top, between the posts of a 96 wide panel.
void AddCloseBoards(Sketch& sketch, const std::vector<float>& rails, float top) {
  AddRails(sketch, 1.75f, 94.25f, rails, 3.5f, 0.0f, 1.5f);
  const int count = 17;
  const float step = (94.25f - 1.75f) / count;
  for (int i = 0; i < count; ++i) {
    const float a = 1.75f + i * step;
    sketch.Box({a, 1, -0.75f}, {a + step - 0.1f, top, 0.0f}, 24);
  }
}

// ---- The panels.

// Solid privacy boards, 6 feet tall.
void WritePrivacy(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence02"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kFenceWood);
  const RenderMaterial post = TextureMaterial(QStringLiteral("post"), kPostWood);
  AddSquarePosts(panel, 96, 3.5f, 72, post, 0xFF8A6A48, true);
  Sketch boards;
  AddCloseBoards(boards, {8, 36, 62}, 70);
  panel.Add(QStringLiteral("panel"), boards, wood, 0xFFA9845C);
  panel.Write(out);
}

// Boards with a square lattice along the top.
void WriteLatticeTop(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence03"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kFenceWood);
  const RenderMaterial post = TextureMaterial(QStringLiteral("post"), kPostWood);
  AddSquarePosts(panel, 96, 3.5f, 74, post, 0xFF8A6A48, true);
  Sketch infill;
  AddCloseBoards(infill, {8, 52, 70}, 54);
  // The lattice: thin slats across and up between y = 56 and y = 70.
  for (float y = 57; y < 70; y += 4) infill.Box({1.75f, y, -0.5f}, {94.25f, y + 1, -0.25f}, 24);
  for (float x = 4; x < 94; x += 4) infill.Box({x, 55.5f, -0.75f}, {x + 1, 70, -0.5f}, 24);
  infill.Box({1.75f, 54, -0.75f}, {94.25f, 55.5f, 0.0f}, 24);
  panel.Add(QStringLiteral("panel"), infill, wood, 0xFFB08C62);
  panel.Write(out);
}

// Three rough split rails between round posts, 10 feet apart.
void WriteSplitRail(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence04"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kPostWood);
  AddRoundPosts(panel, 120, 3.0f, 48, wood, 0xFF7A6246);
  Sketch rails;
  for (float y : {12.0f, 26.0f, 40.0f}) {
    // A triangular split section, running along x from post to post.
    Matrix4 along = Matrix4::RotationY(static_cast<float>(M_PI / 2));
    along.AddTranslationXYZ(3.0f, 0, 0);
    rails.SetPlacement(along);
    rails.PrismZ({{-2.2f, y}, {2.2f, y}, {0.0f, y + 4.0f}}, 0, 114, 24, true);
  }
  panel.Add(QStringLiteral("panel"), rails, wood, 0xFF8C7252);
  panel.Write(out);
}

// Ornamental metal: square tubes, two rails and pickets with ball tops.
void WriteOrnamental(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence05"));
  const RenderMaterial metal = ColourMaterial(QStringLiteral("metal"), 0xFF22252A);
  AddSquarePosts(panel, 72, 2.5f, 54, metal, 0xFF2A2D33, true);
  Sketch infill;
  AddRails(infill, 1.25f, 70.75f, {6, 44}, 1.0f, -0.5f, 0.5f);
  Sketch balls;
  for (float x = 4.5f; x < 69.0f; x += 4.5f) {
    infill.Box({x - 0.3125f, 3, -0.3125f}, {x + 0.3125f, 50, 0.3125f}, 24);
    balls.SetPlacement(Matrix4::Translation(x, 50.6f, 0));
    balls.Revolve({{0, -0.6f}, {0.45f, -0.45f}, {0.6f, 0}, {0.45f, 0.45f}, {0, 0.6f}}, 8, 12,
                  true);
  }
  panel.Add(QStringLiteral("panel"), infill, metal, 0xFF2A2D33);
  panel.Add(QStringLiteral("finials"), balls, metal, 0xFF2A2D33);
  panel.Write(out);
}

// White pickets whose tops dip in a scallop between the posts.
void WriteScallopedPicket(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence06"));
  const RenderMaterial paint = ColourMaterial(QStringLiteral("paint"), 0xFFF4F2EC);
  AddSquarePosts(panel, 96, 3.5f, 44, paint, 0xFFEDEBE4, true);
  Sketch infill;
  AddRails(infill, 1.75f, 94.25f, {8, 30}, 3.5f, 0.0f, 1.5f);
  const int count = 16;
  const float step = (94.25f - 1.75f) / count;
  for (int i = 0; i < count; ++i) {
    const float a = 1.75f + i * step + (step - 3.5f) / 2;
    const float t = (a + 1.75f - 48.0f) / 46.0f;
    const float top = 32.0f + 8.0f * t * t;
    // A picket with a pointed top.
    Matrix4 at = Matrix4::Translation(0, 0, -1.5f);
    infill.SetPlacement(at);
    infill.PrismZ({{a, 2}, {a + 3.5f, 2}, {a + 3.5f, top}, {a + 1.75f, top + 2}, {a, top}}, 0,
                  0.75f, 24, true);
  }
  panel.Add(QStringLiteral("panel"), infill, paint, 0xFFF8F6F0);
  panel.Write(out);
}

// Modern horizontal slats with small gaps, dark stain.
void WriteHorizontalSlat(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence07"));
  const RenderMaterial stain = ColourMaterial(QStringLiteral("stain"), 0xFF5A4332);
  AddSquarePosts(panel, 72, 3.5f, 60, stain, 0xFF4E3A2B, false);
  Sketch slats;
  for (float y = 2; y + 5.5f <= 60; y += 6.0f) slats.Box({1.75f, y, -0.75f}, {70.25f, y + 5.5f, 0.0f}, 24);
  panel.Add(QStringLiteral("panel"), slats, stain, 0xFF6A5040);
  panel.Write(out);
}

// A ranch fence: three wide boards on the front of the posts.
void WriteRanchRail(ContentWriter& out) {
  PanelModel panel(QStringLiteral("Fence08"));
  const RenderMaterial paint = ColourMaterial(QStringLiteral("paint"), 0xFFEFEDE6);
  AddSquarePosts(panel, 96, 5.5f, 48, paint, 0xFFE8E6DE, true);
  Sketch boards;
  for (float y : {8.0f, 24.0f, 40.0f}) boards.Box({2.75f, y, -3.5f}, {93.25f, y + 5.5f, -2.75f}, 24);
  panel.Add(QStringLiteral("panel"), boards, paint, 0xFFF2F0EA);
  panel.Write(out);
}

// The library's information: file, category and display name.
QByteArray PanelFenceInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Fence01.qvm\tVinyl\tVinyl Picket\r\n"
         "Fence02.qvm\tWood\tPrivacy Board\r\n"
         "Fence03.qvm\tWood\tLattice Top Privacy\r\n"
         "Fence04.qvm\tRustic\tSplit Rail\r\n"
         "Fence05.qvm\tMetal\tOrnamental Metal\r\n"
         "Fence06.qvm\tWood\tScalloped Picket\r\n"
         "Fence07.qvm\tModern\tHorizontal Slat\r\n"
         "Fence08.qvm\tRustic\tRanch Rail\r\n";
}

}  // namespace

void GeneratePanelFenceModels(ContentWriter& out) {
  WritePrivacy(out);
  WriteLatticeTop(out);
  WriteSplitRail(out);
  WriteOrnamental(out);
  WriteScallopedPicket(out);
  WriteHorizontalSlat(out);
  WriteRanchRail(out);
  out.WriteFile(QStringLiteral("panelfence/panelfence.inf"), PanelFenceInfo());
}

}  // namespace objectmodels
