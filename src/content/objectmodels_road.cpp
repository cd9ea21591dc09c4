// The road accessory library: street signs, a mailbox, a fire hydrant, a
// bollard, a bench and a bus stop sign, written into data/road/accessory
// where the road accessory picker lists them, with the library's
// information file (categories and display names). The street-name sign
// that new road accessories take is written with the site models.
//
// Every model stands on y = 0, centred on the vertical axis, its face
// towards -z.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

// A model under construction whose root part carries the model's name.
class RoadModel {
 public:
  explicit RoadModel(const QString& name) : model_(name) {
    model_.MakeEmpty();
    model_.RootPart()->SetName(name);
  }
  void Add(const QString& name, const Sketch& sketch, const RenderMaterial& material) {
    AddSketch(AddPart(model_.RootPart(), name), sketch, material);
  }
  void Write(ContentWriter& out, const QString& file) {
    WriteModel(out, QStringLiteral("road/accessory/") + file, model_);
  }

 private:
  Model model_;
};

RenderMaterial Galvanised() { return ColourMaterial(QStringLiteral("post"), 0xFF8A8E92); }
RenderMaterial Paint(const char* name, uint32_t argb) {
  return ColourMaterial(QString::fromLatin1(name), argb);
}

// A round post of the radius from the ground to the height.
void RoundPost(Sketch& sketch, float radius, float height) {
  sketch.Revolve({{radius, 0}, {radius, height}, {0, height}}, 12, 24, false);
}

// A sign: the post ("post", round of the radius or square 2 across when the
// radius is 0) up to the height, and the face ("sign") of the outline (x, y)
// in front of it from z0 to z1.
void AddSignOnPost(RoadModel& model, float radius, float height, const std::vector<Flat>& outline,
                   float z0, float z1, uint32_t colour) {
  Sketch post;
  if (radius > 0) {
    RoundPost(post, radius, height);
  } else {
    post.Box({-1, 0, -1}, {1, height, 1}, 24);
  }
  model.Add(QStringLiteral("post"), post, Galvanised());
  Sketch face;
  face.PrismZ(outline, z0, z1, 24, true);
  model.Add(QStringLiteral("sign"), face, Paint("sign", colour));
}

// A regular polygon outline of the radius about (0, y), turned so that a
// side lies flat at the bottom.
std::vector<Flat> RegularOutline(int sides, float radius, float y) {
  std::vector<Flat> outline;
  const double start = -M_PI / 2 + M_PI / sides;
  for (int i = 0; i < sides; ++i) {
    const double a = start + 2 * M_PI * i / sides;
    outline.push_back({static_cast<float>(radius * std::cos(a)),
                       static_cast<float>(y + radius * std::sin(a))});
  }
  return outline;
}

std::vector<Flat> RectOutline(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A stop sign: a red octagon 30 across on a square post 7 feet high.
void WriteStopSign(ContentWriter& out) {
  RoadModel sign(QStringLiteral("Stop Sign1"));
  AddSignOnPost(sign, 0, 96, RegularOutline(8, 15, 80), -1.2f, -1.0f, 0xFFC0262D);
  sign.Write(out, QStringLiteral("Stop Sign1.qvm"));
}

// A speed limit sign: a white board 24 wide and 30 high on a square post.
void WriteSpeedLimitSign(ContentWriter& out) {
  RoadModel sign(QStringLiteral("Speed Limit Sign1"));
  AddSignOnPost(sign, 0, 96, RectOutline(-12, 64, 12, 94), -1.2f, -1.0f, 0xFFF4F4F0);
  // The black border band and the figures as raised strips.
  Sketch marks;
  marks.Box({-11, 65, -1.3f}, {11, 66, -1.2f}, 24);
  marks.Box({-11, 92, -1.3f}, {11, 93, -1.2f}, 24);
  marks.Box({-8, 70, -1.3f}, {-2, 82, -1.2f}, 24);
  marks.Box({2, 70, -1.3f}, {8, 82, -1.2f}, 24);
  sign.Add(QStringLiteral("lettering"), marks, Paint("lettering", 0xFF161616));
  sign.Write(out, QStringLiteral("Speed Limit Sign1.qvm"));
}

// A bus stop sign: a round pole with a blue plate and a timetable box.
void WriteBusStopSign(ContentWriter& out) {
  RoadModel sign(QStringLiteral("Bus Stop Sign1"));
  AddSignOnPost(sign, 1.25f, 108, RectOutline(-9, 84, 9, 106), -1.6f, -1.3f, 0xFF1D4F9C);
  Sketch timetable;
  timetable.Box({-6, 50, -3.5f}, {6, 66, -1.3f}, 24);
  sign.Add(QStringLiteral("timetable"), timetable, Paint("timetable", 0xFFE8E4D8));
  sign.Write(out, QStringLiteral("Bus Stop Sign1.qvm"));
}

// A curbside mailbox: a rounded-top box on a wooden post.
void WriteMailbox(ContentWriter& out) {
  RoadModel mailbox(QStringLiteral("Mailbox1"));
  Sketch post;
  post.Box({-2, 0, -2}, {2, 40, 2}, 24);
  mailbox.Add(QStringLiteral("post"), post, Paint("wood", 0xFF7A5A3A));
  // The box: a flat-sided arch 7 wide, 9 high, 20 long along z.
  std::vector<Flat> arch = {{-3.5f, 40}, {3.5f, 40}, {3.5f, 45.5f}};
  for (int i = 1; i < 8; ++i) {
    const double a = M_PI * i / 8;
    arch.push_back({static_cast<float>(3.5 * std::cos(a)), static_cast<float>(45.5 + 3.5 * std::sin(a))});
  }
  arch.push_back({-3.5f, 45.5f});
  Sketch box;
  box.PrismZ(arch, -10, 10, 24, true);
  mailbox.Add(QStringLiteral("box"), box, Paint("box", 0xFF2C2E30));
  Sketch flag;
  flag.Box({3.5f, 44, 2}, {3.8f, 48, 3}, 24);
  flag.Box({3.5f, 48, 2}, {3.8f, 51, 6}, 24);
  mailbox.Add(QStringLiteral("flag"), flag, Paint("flag", 0xFFC0262D));
  mailbox.Write(out, QStringLiteral("Mailbox1.qvm"));
}

// A fire hydrant: a turned body 30 high with a bonnet and two side outlets.
void WriteFireHydrant(ContentWriter& out) {
  RoadModel hydrant(QStringLiteral("Fire Hydrant1"));
  Sketch body;
  body.Revolve({{5, 0}, {5, 2}, {4, 3}, {4, 22}, {5, 23}, {5, 24}, {3.5f, 28}, {1, 30}, {0, 30}},
               16, 24, false);
  Sketch outlets;
  outlets.Box({-7, 15, -1.5f}, {7, 18, 1.5f}, 24);
  outlets.Box({-1.75f, 14, -7}, {1.75f, 19, 0}, 24);
  hydrant.Add(QStringLiteral("body"), body, Paint("body", 0xFFD2302A));
  hydrant.Add(QStringLiteral("outlets"), outlets, Paint("outlets", 0xFFB8B8B0));
  hydrant.Write(out, QStringLiteral("Fire Hydrant1.qvm"));
}

// A bollard: a concrete-filled steel post 36 high with a reflective band.
void WriteBollard(ContentWriter& out) {
  RoadModel bollard(QStringLiteral("Bollard1"));
  Sketch post;
  post.Revolve({{3, 0}, {3, 33}, {2, 35.5f}, {0, 36}}, 20, 24, false);
  bollard.Add(QStringLiteral("post"), post, Paint("post", 0xFFE6B422));
  Sketch band;
  band.Revolve({{3.1f, 28}, {3.1f, 31}}, 20, 24, false);
  bollard.Add(QStringLiteral("band"), band, Paint("band", 0xFFF4F4F0));
  bollard.Write(out, QStringLiteral("Bollard1.qvm"));
}

// A street bench 72 long: three seat boards and two back boards on two
// metal frames.
void WriteStreetBench(ContentWriter& out) {
  RoadModel bench(QStringLiteral("Street Bench1"));
  Sketch frames;
  for (float x : {-30.0f, 28.0f}) {
    frames.Box({x, 0, -8}, {x + 2, 17, -6}, 24);
    frames.Box({x, 0, 6}, {x + 2, 32, 8}, 24);
    frames.Box({x, 15, -8}, {x + 2, 17, 8}, 24);
  }
  bench.Add(QStringLiteral("frame"), frames, Paint("trim", 0xFF1E2A22));
  Sketch boards;
  for (int i = 0; i < 3; ++i) {
    const float z = -9 + 5.5f * i;
    boards.Box({-36, 17, z}, {36, 18.5f, z + 4.5f}, 24);
  }
  boards.Box({-36, 22, 8}, {36, 26, 9.5f}, 24);
  boards.Box({-36, 27.5f, 8}, {36, 31.5f, 9.5f}, 24);
  bench.Add(QStringLiteral("seat"), boards, Paint("wood", 0xFF8A6440));
  bench.Write(out, QStringLiteral("Street Bench1.qvm"));
}

// The library's information: file, category and display name.
QByteArray RoadAccessoryInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Bollard1.qvm\tPosts\tBollard\r\n"
         "Bus Stop Sign1.qvm\tSigns\tBus Stop Sign\r\n"
         "Fire Hydrant1.qvm\tHydrants\tFire Hydrant\r\n"
         "Mailbox1.qvm\tMailboxes\tMailbox\r\n"
         "Speed Limit Sign1.qvm\tSigns\tSpeed Limit Sign\r\n"
         "Stop Sign1.qvm\tSigns\tStop Sign\r\n"
         "Street Bench1.qvm\tBenches\tStreet Bench\r\n"
         "Street Sign4.qvm\tSigns\tStreet Name Sign\r\n";
}

}  // namespace

void GenerateRoadAccessoryModels(ContentWriter& out) {
  WriteStopSign(out);
  WriteSpeedLimitSign(out);
  WriteBusStopSign(out);
  WriteMailbox(out);
  WriteFireHydrant(out);
  WriteBollard(out);
  WriteStreetBench(out);
  out.WriteFile(QStringLiteral("road/accessory/accessory.inf"), RoadAccessoryInfo());
}

}  // namespace objectmodels
