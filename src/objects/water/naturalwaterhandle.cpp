/*
 * Passes a pond's or stream's water calls on to the rendering layer, and holds the transparency
 * and materials-list helpers. Create stores the surface together with its maker, and Delete clears
 * both. In between, the forwarding methods ask LiveMaker afresh on each call, so once the
 * registration changes they do nothing, or return -1 for a cell.
 */
#include "objects/water/naturalwaterhandle.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "objects/water/poolbody.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kWaterFeaturesId = 6603;  // "Water Features"
constexpr float kDefaultTransparency = 40.0f;
constexpr float kMaxTransparency = 90.0f;

}  // namespace

NaturalWaterHandle::~NaturalWaterHandle() { Delete(); }

NaturalWaterMaker* NaturalWaterHandle::LiveMaker() const {
  // The stored maker is only compared by address here, so a maker that has since been destroyed is
  // not dereferenced.
  return water_ && maker_ && maker_ == GetMaker<NaturalWaterMaker>() ? maker_ : nullptr;
}

bool NaturalWaterHandle::Create(const NaturalWaterGrid& grid) {
  NaturalWaterMaker* maker = GetMaker<NaturalWaterMaker>();
  if (!maker) return false;
  // Overwrites the pointer without giving an old surface back. After a failure LiveMaker stays
  // null, since it tests water_ first.
  water_ = maker->CreateWater(grid);
  if (!water_) return false;
  maker_ = maker;
  return true;
}

void NaturalWaterHandle::Delete() {
  if (NaturalWaterMaker* maker = LiveMaker()) maker->DeleteWater(water_);
  // Cleared even when the maker is gone, so a second Delete, such as the destructor's, does
  // nothing.
  water_ = nullptr;
  maker_ = nullptr;
}

void NaturalWaterHandle::Update() {
  if (NaturalWaterMaker* maker = LiveMaker()) maker->Update(*water_);
}

void NaturalWaterHandle::ResetWaves() {
  if (NaturalWaterMaker* maker = LiveMaker()) maker->ResetWaves(*water_, true);
}

int NaturalWaterHandle::CellAt(const BoundingBox& bounds, const Point3& point) const {
  NaturalWaterMaker* maker = LiveMaker();
  return maker ? maker->CellAt(*water_, bounds, point) : -1;
}

void NaturalWaterHandle::Draw(RenderContext& context, float opacity) {
  if (NaturalWaterMaker* maker = LiveMaker()) maker->Draw(*water_, context, opacity);
}

float ReadNaturalWaterTransparency() {
  // An integer option: a fraction in the file is dropped.
  const float value = GetPoolEnvironment().ReadOptionFloat(QStringLiteral("PondWaterTransparency"),
                                                           kDefaultTransparency);
  // The finite test comes first because clamp would let a NaN through: 55.9 gives 55, -3 gives 0,
  // 120 gives 90, infinity gives 40.
  return std::isfinite(value) ? std::clamp(std::trunc(value), 0.0f, kMaxTransparency)
                              : kDefaultTransparency;
}

void AddWaterFeatureToMaterialsList(Scene& scene, const QString& item, const QString& fill,
                                    float area, float perimeter, float volume) {
  const QString features = platform::LoadString(kWaterFeaturesId);
  scene.Materials().AddTextureToMaterialsList(
      features, item, fill, area, static_cast<int>(ValueKind::Area), QStringLiteral("Area"));
  scene.Materials().AddTextureToMaterialsList(features, item, fill, perimeter,
                                              static_cast<int>(ValueKind::Length),
                                              QStringLiteral("Perimeter"));
  scene.Materials().AddTextureToMaterialsList(
      features, item, fill, volume, static_cast<int>(ValueKind::Volume), QStringLiteral("Volume"));
}
