#include "core/viewmaterial.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "platform/cformat.h"

namespace {

// Option bits of the main material taken from the view option word.
uint32_t MainMaterialOptions(uint32_t options) {
  uint32_t bits = 0;
  if (options & ViewMaterial::kOptionCustomView) bits |= ObjectMaterial::kShowOffsets;
  if (options & ViewMaterial::kOptionShininess) bits |= ObjectMaterial::kShowShininess;
  if (options & ViewMaterial::kOptionBump) bits |= ObjectMaterial::kShowBump;
  return bits;
}

// One number field of a line style text; false when it holds none.
bool ParseField(const QString& field, double& out) {
  int consumed = 0;
  out = platform::ParseCDouble(field, &consumed);
  return consumed > 0;
}

bool ParseField(const QString& field, long long& out) {
  int consumed = 0;
  out = platform::ParseCInteger(field, 10, &consumed);
  return consumed > 0;
}

}  // namespace

// ---- LineStyle.

QString ViewMaterial::LineStyle::ToString() const {
  return platform::CFormat("%d,%.4f,%d,%u", type, width, corner, colour);
}

void ViewMaterial::LineStyle::FromString(const QString& text) {
  const QStringList fields = text.split(QLatin1Char(','));
  if (fields.size() != 4) return;
  // Each field on its own: a field out of its range keeps the current
  // value, so the markers of a merged style (-1, colour 0) change nothing.
  // A type that is not a number reads as 0, as do a width or colour that
  // are not numbers, which then keep their values.
  long long newType = 0;
  double newWidth = 0.0;
  long long newCorner = 0;
  long long newColour = 0;
  if (!ParseField(fields[0].trimmed(), newType)) newType = 0;
  if (!ParseField(fields[1].trimmed(), newWidth)) newWidth = 0.0;
  if (!ParseField(fields[2].trimmed(), newCorner)) newCorner = -1;
  if (!ParseField(fields[3].trimmed(), newColour)) newColour = 0;
  if (newType >= 0 && newType <= 5) type = static_cast<int32_t>(newType);
  // Also false for a width that is not a number.
  if (newWidth > 0.0) {
    const float minimum = 0.1f;
    if (newWidth <= minimum)
      width = minimum;
    else
      width = static_cast<float>(std::min(newWidth, 72.0));
  }
  if (newCorner >= 0 && newCorner <= 2) corner = static_cast<int32_t>(newCorner);
  const uint32_t argb = static_cast<uint32_t>(newColour);
  if (argb != 0) colour = argb | 0xFF000000u;
}

// ---- ViewMaterial.

ViewMaterial::ViewMaterial() = default;

ViewMaterial::~ViewMaterial() = default;

void ViewMaterial::Init(int32_t baseId, const QString& textureName, const QString& folders,
                        const QString& caption, const QString& category, intptr_t context,
                        uint32_t options) {
  customViewOption_ = (options & kOptionCustomView) ? 1 : 0;
  transparencyOption_ = (options & kOptionTransparency) ? 1 : 0;
  lineStyleOption_ = (options & kOptionLineStyle) ? 1 : 0;
  baseId_ = baseId;
  context_ = context;
  main_.Init(baseId, textureName, folders, caption, category, context, 0,
             MainMaterialOptions(options));
}

void ViewMaterial::GetProps(PropRecordList& list) const { main_.GetProps(list); }

bool ViewMaterial::SetProp(int32_t id, const QString& text, const BlobList* blocks) {
  return main_.SetProp(id, text, blocks);
}

bool ViewMaterial::GetProp(int32_t id, QString& out, BlobList* blocks) const {
  return main_.GetProp(id, out, blocks);
}

void ViewMaterial::Save(PersistStream& stream) const {
  main_.Save(stream);
  // The plan appearance read from the design goes back into it.
  stream.WriteBool("PlanView", planView_ ? 1 : 0);
  if (!planView_) return;
  plan_.Save(stream);
  stream.WriteBool("CustomView", customView_ ? 1 : 0);
  stream.WriteFloat("PlanTransp", planTransparency_);
  stream.WriteString("PlanLineStyle", planLineStyle_.ToString());
}

void ViewMaterial::Load(PersistStream& stream) {
  main_.Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  stream.ReadBool("PlanView", planView_, false);
  if (planView_) {
    plan_.Load(stream);
    stream.ReadBool("CustomView", customView_, false);
    float transparency = planTransparency_;
    stream.ReadFloat("PlanTransp", transparency, planTransparency_);
    if (std::isfinite(transparency)) planTransparency_ = transparency;
    QString style;
    stream.ReadString("PlanLineStyle", style, QString());
    planLineStyle_.FromString(style);
  } else {
    plan_.SetTextureByName(main_.GetTextureName());
  }
  if (!lineStyleOption_) planLineStyle_.type = 0;
  if (!transparencyOption_) planTransparency_ = 0.0f;
}

void ViewMaterial::CopyMainTextureToPlan() {
  plan_.SetTextureByName(main_.GetTextureName());
  // Through the material's own records, which rebuild the transform.
  plan_.SetProp(plan_.GetBaseId() + ObjectMaterial::kSize, PropFloatText(main_.GetSize()));
  plan_.SetProp(plan_.GetBaseId() + ObjectMaterial::kAngle, PropFloatText(main_.GetAngle()));
}

void ViewMaterial::SetTextureFromProps(const PropRecordList& defaults) {
  main_.ApplyDefaultProps(defaults);
}

void ViewMaterial::Apply(ShaderState& state, const RenderMaterial& settings) {
  main_.Apply(state, settings);
}

PropRecord LineStylePropRecord(int32_t id, const ViewMaterial::LineStyle& style,
                               const QString& placement) {
  return PropRecord(id, style.ToString(), kUILineStyle, placement, QString());
}

void AddViewTexturePropRecord(int32_t id, const QString& textureName, const QString& folders,
                              const QString& caption, const QString& category,
                              PropRecordList& list, intptr_t context, uint32_t) {
  AddTexturePropRecord(id, textureName, folders, caption, category, list, context, 0);
}
