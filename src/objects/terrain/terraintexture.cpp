// Ground texture placement, the ground pass and the regions' effects.

#include "objects/terrain/terraintexture.h"

#include <algorithm>
#include <cmath>

#include "core/classes.h"
#include "core/object.h"
#include "geometry/angles.h"
#include "geometry/planoutline.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terraintiles.h"

namespace {

// The coarse ground mapping repeats once per this many material sizes.
constexpr float kCoarseRepeat = 33.333332f;

// Compares without resolving the objects, so references to dead ones can still be matched. The
// serial keeps apart two objects that share an index.
bool SameRef(const ControlRef& a, const ControlRef& b) {
  return a.GetIndex() == b.GetIndex() && a.GetSerial() == b.GetSerial();
}

bool Painted(const std::vector<ControlRef>& painted, const ControlRef& ref) {
  return std::any_of(painted.begin(), painted.end(),
                     [&](const ControlRef& r) { return SameRef(r, ref); });
}

// The live accent object an entry names, else null.
Object* LiveAccent(const ControlRef& ref) {
  Object* object = ref.GetObject();
  return object && object->IsKindOf(kClassAccentObject) ? object : nullptr;
}

}  // namespace

// With the default size of 72 the fine mapping repeats every 72 units and the coarse one about
// every 2400. The negative second size reverses that texture axis. An angle that is not finite
// counts as 0.
GroundTextureTransforms MakeGroundTextureTransforms(float materialSize, float angleDegrees) {
  const float s = std::isfinite(materialSize) && materialSize > 0.0f ? materialSize
                                                                     : kDefaultTerrainMaterialSize;
  const float angle = std::isfinite(angleDegrees) ? angleDegrees * kDegreesToRadians : 0.0f;
  GroundTextureTransforms out;
  MakePlanTextureMatrix(out.coarse, Point3(0.0f, 0.0f, 0.0f),
                        Point2(s * kCoarseRepeat, -s * kCoarseRepeat), angle);
  MakePlanTextureMatrix(out.fine, Point3(0.0f, 0.0f, 0.0f), Point2(s, -s), angle);
  return out;
}

QString DetailTextureName(const QString& groundTexture) {
  if (groundTexture.isEmpty()) return QString();
  // Without a slash this is -1, which makes the folder empty and the file the whole path.
  const qsizetype slash =
      std::max(groundTexture.lastIndexOf(QLatin1Char('/')), groundTexture.lastIndexOf(QLatin1Char('\\')));
  const QString folder = groundTexture.left(slash + 1);
  const QString file = groundTexture.mid(slash + 1);
  // Looks for the dot in the file name only, so a dotted folder is not cut: v1.2/grass gives
  // v1.2/detail/grass~d.
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? file : file.left(dot);
  const QString extension = dot < 0 ? QString() : file.mid(dot);
  const QChar separator = slash >= 0 ? groundTexture.at(slash) : QLatin1Char('/');
  return folder + QStringLiteral("detail") + separator + stem + QStringLiteral("~d") + extension;
}

GroundPassState ChooseGroundPassState(const GroundPassInputs& inputs) {
  GroundPassState state;
  if (!inputs.printing || inputs.printTerrain) {
    state.textures[0] = GroundSlot::kGround;
    state.textures[2] = inputs.renderDetail ? GroundSlot::kDetail : GroundSlot::kDefault;
    state.textures[3] = inputs.renderDetail ? GroundSlot::kFarDetail : GroundSlot::kDefault;
  } else {
    state.textures[0] = GroundSlot::kPlain;
    state.textures[2] = GroundSlot::kDefault;
    state.textures[3] = GroundSlot::kDefault;
    // Splits 0xAARRGGBB into red, green, blue, alpha: 0xFF804000 gives about 0.502, 0.251, 0 and
    // 1.
    const uint32_t c = inputs.planBackColor;
    state.colour[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    state.colour[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    state.colour[2] = static_cast<float>(c & 0xFF) / 255.0f;
    state.colour[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
  }
  // Decided apart from the branch above, so a print without terrain still takes the lightmap.
  // Without one, slot 1 keeps kNone.
  if (inputs.hasLightmap) {
    state.textures[1] = GroundSlot::kLightmap;
    state.lightmapTransform = true;
    state.effect = kTerrainLightmapEffect;
  } else {
    state.effect = kTerrainEffect;
  }
  return state;
}

int RegionEffectId(int pass, bool bump, bool phong, bool lightmap, bool softwareRenderer) {
  // These effects depend on the pass alone; bump, phong and lightmap play no part here.
  if (softwareRenderer) {
    switch (pass) {
      case 1: return 50;
      case 2: return 59;
      case 3: return 122;
      case 4: return 125;
      case 6: return 51;
      case 7: return 123;
      case 8: return 52;
      case 9: return 124;
      default: return kTerrainEffect;
    }
  }
  if (pass == 1 || pass == 6) {
    static constexpr int kPlain[4] = {38, 44, 45, 46};
    static constexpr int kLightmapped[4] = {39, 47, 48, 49};
    // Bump adds 1 and phong adds 2: phong alone without a lightmap picks entry 2, effect 45, and
    // both with a lightmap pick entry 3, effect 49.
    const int index = (bump ? 1 : 0) + (phong ? 2 : 0);
    return lightmap ? kLightmapped[index] : kPlain[index];
  }
  return lightmap ? kTerrainLightmapEffect : kTerrainEffect;
}

RegionShading ChooseRegionShading(bool normalMap, float specular, bool ground) {
  RegionShading shading;
  shading.phong = specular > 0.00001f;
  // Depends on phong, so that must be set first. With a normal map and no highlight, ground stays
  // flat while a band still gets its relief.
  shading.bump = normalMap && (shading.phong || !ground);
  return shading;
}

int RegionGroundSpecularLevel(bool picture, int pictureLevel, bool relief) {
  if (!picture) return 0;
  // A picture at level 0 gives 1 without relief but stays 0 with it; a level of 3 is passed on
  // either way.
  return pictureLevel == 0 && !relief ? 1 : pictureLevel;
}

// The steps apply in the order written: shift the mask's origin to zero, turn z into the second
// texture axis, then scale, with 0 flattening the height. With origin (100, 200) and both
// reciprocals 0.01, a point at x 150, z 225 maps to (0.5, 0.25, 0).
Matrix4 RegionMaskTransform(const RegionMaskRecord& record) {
  Matrix4 m;
  m.SetIdentity();
  m.SetTranslation(Point3(-record.originX, 0.0f, -record.originZ));
  m.RotateX(-kHalfPi);
  m.Scale(record.reciprocalExtentX, record.reciprocalExtentZ, 0.0f);
  return m;
}

bool CheckTerrainRegionVisibility(Terrain& terrain, RegionMaskSet& masks,
                                  const std::vector<Object*>& renderOrder) {
  if (!masks.VisibilityCheckPending()) return false;
  // Cleared before the loop, so a request raised while areas are being marked stays pending for
  // the next call.
  masks.ClearVisibilityCheck();
  bool marked = false;
  for (Object* object : renderOrder) {
    if (!object || !dynamic_cast<TerrainRegion*>(object)) continue;
    const bool painted = Painted(masks.ShownRegions(), object->GetRef());
    if (object->IsHidden() == painted) {
      // Hidden but painted, or shown but not painted.
      InvalidateTerrainRegionsInBox(terrain, object->GetBounds());
      marked = true;
    }
  }
  return marked;
}

void CollectDrapedPolygons(const Terrain& terrain, const BoundingBox& box,
                           const std::vector<const PlanOutline*>& solids, VertexPolygonList& out) {
  ScreenRect rect;
  if (!BoxToGridRect(GetTerrainLayout(terrain), box, &rect, 2)) return;
  // All solids are checked before anything is added, so one null or empty solid leaves the output
  // untouched instead of being skipped as a cut.
  for (const PlanOutline* solid : solids) {
    if (!solid || solid->IsEmpty()) return;
  }
  // The loops below advance by this step, and a step of 0 would never end.
  const int n = std::max(1, ChooseTerrainTileStep(terrain, rect));
  const auto corner = [&terrain](int column, int row) {
    Point3 p;
    terrain.GetWorldVertex(p, column, row, terrain.VertexIndex(column, row));
    return Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  };
  VertexPolygonList pieces;
  VertexPolygonList kept;
  // The quads reach the same far vertex whatever the step: the last one of
  // a row or column is narrower where the step does not divide the
  // rectangle, so no strip along the far sides is left bare.
  const int right = rect.right - 2;
  const int bottom = rect.bottom - 2;
  for (int z = rect.top; z < bottom; z += n) {
    // The last step is cut short at the far side: from 0 to 10 with a step of 4 the quads are 4, 4
    // and 2 wide.
    const int dz = std::min(n, bottom - z);
    for (int x = rect.left; x < right; x += n) {
      const int dx = std::min(n, right - x);
      pieces.assign(1, VertexPolygon{corner(x, z), corner(x, z + dz), corner(x + dx, z + dz),
                                     corner(x + dx, z)});
      // What survives one solid is the input to the next, so the result lies inside all of them. A
      // cut may split a quad into several pieces; with no solids the quad passes whole.
      for (const PlanOutline* solid : solids) {
        kept.clear();
        for (const VertexPolygon& piece : pieces)
          solid->ClipPolygon(piece, kept, nullptr, PlanOutline::kKeepInside);
        pieces.swap(kept);
        if (pieces.empty()) break;
      }
      for (VertexPolygon& piece : pieces) out.push_back(std::move(piece));
    }
  }
}

// An accent that is already listed keeps its place even if its priority has changed; Remove
// followed by Add files it anew.
void TerrainAccentList::Add(Object* accent) {
  if (!accent || !accent->IsKindOf(kClassAccentObject)) return;
  const ControlRef ref = accent->GetRef();
  if (std::any_of(entries_.begin(), entries_.end(),
                  [&](const ControlRef& r) { return SameRef(r, ref); })) {
    return;
  }
  const uint32_t priority = accent->GetRenderPriority();
  for (auto it = entries_.begin(); it != entries_.end();) {
    Object* listed = LiveAccent(*it);
    if (!listed) {
      // Erase returns the following entry, so the loop must not advance as well. Dead entries
      // beyond the insertion point stay until a later pass meets them.
      it = entries_.erase(it);
      continue;
    }
    // Adding priority 20 to 10, 20, 20 puts it second, ahead of its equals. Returning at once
    // matters because the insertion invalidates the iterator.
    if (listed->GetRenderPriority() >= priority) {
      entries_.insert(it, ref);
      return;
    }
    ++it;
  }
  entries_.push_back(ref);
}

// Reads the reference from the object, so the pointer must still be valid when this is called.
void TerrainAccentList::Remove(const Object* accent) {
  if (!accent) return;
  const ControlRef ref = accent->GetRef();
  std::erase_if(entries_, [&](const ControlRef& r) { return SameRef(r, ref); });
}

// Prunes the list as it walks, so it changes the object. Hidden accents keep their entry and
// return in the same place once shown. The result holds plain pointers, good only while those
// objects exist.
std::vector<Object*> TerrainAccentList::CollectForDrawing() {
  std::vector<Object*> out;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Object* listed = LiveAccent(*it);
    if (!listed) {
      it = entries_.erase(it);
      continue;
    }
    if (!listed->IsHidden()) out.push_back(listed);
    ++it;
  }
  return out;
}
