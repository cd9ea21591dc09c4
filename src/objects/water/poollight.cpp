/*
 * Gives the general light the behaviour of a pool fixture: its own orientation, model library,
 * move tool and materials line. Place and Load store new angles before they rebuild, so that the
 * rebuild works from them. Load first passes the angles of older files through ConvertOldAngles,
 * whose result is meant for the turn order in BuildLocalMatrix. The panel and the default list
 * share one library description.
 */
#include "objects/water/poollight.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kPoolLightNameId = 6528;  // "Pool Light"
constexpr int kCategoryId = 6664;       // "Pool Lights" (library category)
// The materials list's category of every pool item.
constexpr const char* kPoolCategory = "Pool";

const Light::Library kLibrary{PoolLight::kPropPoolLightTitle, kPoolLightNameId,
                              PoolLight::kModelFolder, kCategoryId, kClassPoolLight};

// A natural size of zero gives a scale of 1 instead of a division by zero; a size of 12 over a
// natural 8 gives 1.5.
float Ratio(float size, float natural) { return natural != 0.0f ? size / natural : 1.0f; }

}  // namespace

PoolLight::PoolLight(int id, uint32_t serial) : Light(id, serial) {}

int PoolLight::SubstituteTool(int toolClassId) const {
  return toolClassId == kClassMoveTool ? kClassMovePoolLightTool : 0;
}

void PoolLight::BuildLocalMatrix(Matrix4& matrix) const {
  const Point3& size = GetSize();
  const Point3& natural = GetNaturalSize();
  Point3 scale(Ratio(size.x, natural.x), Ratio(size.y, natural.y), Ratio(size.z, natural.z));
  if (IsMirrored()) scale.z = -scale.z;
  const Point3& angles = GetAngles();
  matrix.Scale(scale.x, scale.y, scale.z);
  matrix.RotateY(-angles.y * kDegreesToRadians);
  matrix.RotateX(-angles.x * kDegreesToRadians);
  matrix.RotateY(-angles.z * kDegreesToRadians);
}

void PoolLight::Place(const Point3& position, const Point3& angles) {
  // Checked before anything is stored, so a single infinite or NaN value leaves the light as it
  // was.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
      !std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z)) {
    return;
  }
  // The position's height is the elevation; the stored height stays that
  // of the surface below, as every rebuild leaves it.
  SetPos(Point3(position.x, GroundHeightAt(position), position.z));
  SetAngles(angles);
  SetElevationValue(position.y);
  Rebuild();
}

Point3 PoolLight::ConvertOldAngles(const Point3& oldAngles) {
  Matrix4 rotation;
  rotation.RotateZ(oldAngles.z * kDegreesToRadians);
  rotation.RotateX(-oldAngles.x * kDegreesToRadians);
  rotation.RotateY(-oldAngles.y * kDegreesToRadians);
  // Only the direction in which the up axis ends is carried over. A direction says nothing of a
  // turn about itself, so the middle angle comes back as 0.
  const Point3 up = TransformNormal(Point3(0.0f, 1.0f, 0.0f), rotation);
  Point2 turned;
  DirectionAngles(turned, up);
  return Point3(-(turned.x * kRadiansToDegrees), 0.0f, -(turned.y * kRadiansToDegrees));
}

// ---- Properties and the materials list.

void PoolLight::GetProps(PropRecordList& list) { GetLibraryProps(list, kLibrary); }

void PoolLight::AddToMaterialsList() {
  AddModelLine(QString::fromLatin1(kPoolCategory), platform::LoadString(kPoolLightNameId));
}

PanelRequest PoolLight::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& PoolLight::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call and shared afterwards: callers get the list itself, so their changes
  // to it stay.
  if (list.IsEmpty()) BuildLibraryDefaults(list, kLibrary, kDefaultModel);
  return list;
}

// ---- Keys.

void PoolLight::Save(PersistStream& stream) {
  Light::Save(stream);
  stream.WriteInt("Version", kPoolLightVersion);
}

void PoolLight::Load(PersistStream& stream) {
  Light::Load(stream);
  // A file without the key reads as 0 and is converted; one holding 300 keeps its angles.
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version >= kPoolLightVersion) return;
  // Written while pool lights turned as every accessory does.
  const Point3 angles = ConvertOldAngles(GetAngles());
  // The y angle is a constant 0 and needs no test. On a non-finite result the loaded angles stay.
  if (!std::isfinite(angles.x) || !std::isfinite(angles.z)) return;
  SetAngles(angles);
  Rebuild();
  RebuildLightEffects();
}

// ---- The creator.

namespace {
CreatorPoolLight gPoolLightCreator;
}  // namespace

ControlCreator* GetCreatorPoolLight() { return &gPoolLightCreator; }
