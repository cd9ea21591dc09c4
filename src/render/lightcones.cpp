/*
 * Finds the lamps that a model's effect parts describe and draws translucent cones for the area a
 * light reaches. CollectLights turns matching parts into LightRecord values by reading a text
 * definition for each. DrawInfluence passes such records to InfluenceCones, which picks the
 * directions, then to LightConeMatrix, which places a unit cone, and to BuildLightConeModel, which
 * colours it vertex by vertex, and draws the result. One shared service instance does this; it can
 * be reached through the light effects registry between RegisterLightCones and
 * UnregisterLightCones.
 */
#include "render/lightcones.h"

#include <algorithm>
#include <cmath>

#include "core/textkv.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

// Translucent, unlit, coloured per vertex.
constexpr int kConeShaderKind = 17;

// The effect definition of the name; false when there is none that reads.
bool LoadDefinition(const QString& name, KeyValueTable& out) {
  return out.Load(QString::fromLatin1(LightConeService::kEffectFolder) + name +
                  QStringLiteral(".txt"));
}

// A definition without a "Type" key gives an empty text, which does not match, so it counts as no
// light.
bool IsLightDefinition(const KeyValueTable& definition) {
  QString type;
  definition.Lookup("Type", type, QString());
  return type.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0;
}

// Tests the starting part too, and goes on below a match, so glass parts nested in other glass
// parts are collected as well.
void CollectGlassParts(Part& part, std::vector<Part*>& out) {
  if (part.Name().contains(QLatin1String("glass"), Qt::CaseInsensitive)) out.push_back(&part);
  for (Part* child : part.Children()) CollectGlassParts(*child, out);
}

// Created on first use and the same object from then on, which is what lets UnregisterLightCones
// compare addresses.
LightConeService& TheService() {
  static LightConeService service;
  return service;
}

}  // namespace

void LightConeService::CollectLights(Model& model, std::vector<LightRecord>& out) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  for (const Part::FoundPart& entry : found) {
    Part& part = *entry.part;
    if (ClassifyEffectPart(part.Name()) != EffectPartKind::kNamed) continue;
    LightRecord lamp;
    // Drops the three characters of "fx_": a part named "fx_lamp" reads the definition
    // "data\effect\lamp.txt".
    lamp.name = part.Name().mid(3);
    KeyValueTable read;
    if (!LoadDefinition(lamp.name, read) || !IsLightDefinition(read)) continue;
    const KeyValueTable* definition = &read;
    // The part's own matrix comes first and its parent's world matrix second, which gives the
    // part's place in the model. A part for which no placement can be found yields no lamp.
    if (!EffectPartPlacement(part, part.GetMatrix() * entry.parentWorld, lamp.position,
                             lamp.direction)) {
      continue;
    }
    QString type;
    definition->Lookup("LightType", type, QString());
    // A missing or unknown "LightType" makes a spot lamp.
    lamp.kind = type.compare(QLatin1String("Point"), Qt::CaseInsensitive) == 0
                    ? LightRecord::kPoint
                    : LightRecord::kSpot;
    definition->GetFloat("FarDist", lamp.range, LightRecord::kDefaultRange);
    definition->GetAngle("OuterAngle", lamp.angle, LightRecord::kDefaultAngle);
    out.push_back(lamp);
  }
}

void LightConeService::CreateLightEffects(Object&, Model&, const LightSettings&) {}

std::vector<LightRecord> InfluenceCones(const std::vector<LightRecord>& lights, float range,
                                        float beamRadians) {
  std::vector<LightRecord> cones;
  auto add = [&](const LightRecord& lamp, const Point3& direction) {
    LightRecord cone = lamp;
    cone.kind = LightRecord::kSpot;
    cone.direction = direction;
    cone.range = range;
    cone.angle = beamRadians;
    cones.push_back(cone);
  };
  // The four level cones need exactly one lamp. Two point lamps give an empty result, and a point
  // lamp beside a spot lamp gives the spot's cone alone.
  if (lights.size() == 1 && lights.front().kind == LightRecord::kPoint) {
    for (const Point3& direction : {Point3(0, 0, 1), Point3(0, 0, -1), Point3(1, 0, 0),
                                    Point3(-1, 0, 0)}) {
      add(lights.front(), direction);
    }
    return cones;
  }
  for (const LightRecord& lamp : lights) {
    if (lamp.kind == LightRecord::kSpot) add(lamp, lamp.direction);
  }
  return cones;
}

// Scales the unit cone first and turns and moves it afterwards, so the stretch runs along the
// lamp's own axis. With range 100 and a beam of 90 degrees, tan(45°) = 1 and the base radius is
// 100.
Matrix4 LightConeMatrix(const LightRecord& lamp, float range, float beamRadians) {
  const float radius = range * std::tan(beamRadians / 2);
  Point3 direction = lamp.direction;
  direction.Normalize();
  // (A lamp shining straight up or down gets its side from the facing
  // matrix's own fallback for an up vector along the view.)
  Matrix4 facing;
  MakeFacingMatrix(facing, lamp.position, lamp.position + direction, Point3(0, 1, 0));
  return Matrix4::Scaling(radius, radius, range) * facing;
}

Model* BuildLightConeModel(const Matrix4& matrix, const Point3& apex, float range,
                           uint32_t colour) {
  ModelSource* source = GetModelSource();
  Model* model = source ? source->GetModel(QString::fromLatin1(LightConeService::kConeModel),
                                           QStringLiteral("influence"), false)
                        : nullptr;
  if (!model || !model->RootPart()) return nullptr;
  // The root matrix is set before the glass parts are asked for their world matrices, because the
  // distances below are measured in placed coordinates.
  model->SetRootMatrix(matrix);
  const Color4 tint = ArgbToColor(colour);
  std::vector<Part*> glass;
  CollectGlassParts(*model->RootPart(), glass);
  for (Part* part : glass) {
    part->SetCastsShadows(false, false);
    Matrix4 world;
    if (!model->RootPart()->GetWorldMatrix(part, world, nullptr)) world = matrix;
    for (Mesh* mesh : part->Meshes()) {
      // The vertex light buffer is made before the colour stream is asked for; a mesh that still
      // has no stream, or has no vertices, keeps its material as it is.
      mesh->CreateVertexLightBuffer(false);
      mesh->SetLightingMode(0);
      StreamBuffer* stream = mesh->EditColourStream();
      if (!stream || !mesh->Vertices()) continue;
      mesh->Material().SetShaderKind(kConeShaderKind, false);
      const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
      std::vector<uint32_t>& colours = stream->Edit();
      colours.resize(vertices.size());
      for (size_t i = 0; i < vertices.size(); ++i) {
        const Point3 at = TransformCoord(Point3(vertices[i].x, vertices[i].y, vertices[i].z), world);
        // A range of 0 or less counts as full distance, which avoids the division and makes the
        // cone fully transparent.
        float t = range > 0 ? (at - apex).Length() / range : 1.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        // Halfway along the range t is 0.5 and the alpha 0.25; the alpha held in the given colour
        // is not used.
        colours[i] = ColorToArgb(Color4(tint.r, tint.g, tint.b, (1 - t) * (1 - t)));
      }
    }
  }
  return model;
}

void LightConeService::DrawInfluence(RenderContext& context,
                                     const std::vector<LightRecord>& lights, uint32_t colour,
                                     float range, float beamRadians) {
  // Each cone is drawn before the next one is built. When the model cannot be had, that cone is
  // skipped without an error.
  for (const LightRecord& cone : InfluenceCones(lights, range, beamRadians)) {
    Model* model = BuildLightConeModel(LightConeMatrix(cone, range, beamRadians), cone.position,
                                       range, colour);
    if (model) model->Draw(context);
  }
}

void RegisterLightCones() { SetLightEffectsService(&TheService()); }

void UnregisterLightCones() {
  // A service that someone else registered in the meantime stays in place.
  if (GetLightEffectsService() == &TheService()) SetLightEffectsService(nullptr);
}
