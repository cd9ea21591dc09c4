#include "objects/general/lighteffects.h"

#include "platform/stringtable.h"
#include "util/units.h"

namespace {

LightEffectsService* gEffects = nullptr;

constexpr int kColourLabelId = 6266;  // "Color"
constexpr float kMinRange = 12.0f;
constexpr float kMaxRange = 480.0f;
constexpr float kMinBeamAngle = 10.0f;
constexpr float kMaxBeamAngle = 120.0f;

PropRecord Checkbox(int id, bool on, const char* label) {
  return PropRecord::InitInt(id, on ? 1 : 0, QString::fromLatin1(label), kUICheckbox, QString(),
                             0);
}

}  // namespace

LightEffectsService::~LightEffectsService() = default;

LightEffectsService* GetLightEffectsService() { return gEffects; }

LightEffectsService* SetLightEffectsService(LightEffectsService* effects) {
  LightEffectsService* previous = gEffects;
  gEffects = effects;
  return previous;
}

namespace lamprows {

PropRecord Range(int id, float value) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0, kMinRange,
                               kMaxRange, QStringLiteral("Range"), kPropNoSelection, kPropNoValue,
                               1, 0);
}

PropRecord Beam(int id, float value) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Angle), value, 0, kMinBeamAngle,
                               kMaxBeamAngle, QStringLiteral("Beam angle"), kPropNoSelection,
                               kPropNoValue, 1, 0);
}

PropRecord Colour(int id, uint32_t colour) {
  return PropRecord::InitColor(id, colour, kUIColor, platform::LoadString(kColourLabelId));
}

PropRecord Corona(int id, bool on) { return Checkbox(id, on, "Add corona"); }

PropRecord Cone(int id, bool on) { return Checkbox(id, on, "Show area of influence"); }

PropRecord Shadows(int id, bool on) {
  return Checkbox(id, on, "Use ray tracing for accurate shadows");
}

}  // namespace lamprows
