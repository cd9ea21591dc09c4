/*
 * Keeps an object's main and plan-view materials together and moves them between property records,
 * design streams and the renderer. Init fixes the base id and the option flags, and later calls
 * depend on both: record ids are computed from the base id, and the flags decide whether the plan
 * transparency and line style are kept. In the photo edition an edit goes to whichever material
 * owns its id and is mirrored to the other while the custom view is off; otherwise SetProp reaches
 * the main material alone. Save and Load share one key layout, in which PlanView decides whether
 * the plan keys follow.
 */
#include "core/viewmaterial.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"

namespace {

// Option bits of the main material taken from the view option word.
uint32_t MainMaterialOptions(uint32_t options) {
  // The two sets of bits are numbered independently, so each is translated by name; an option word
  // of 0x48 gives kShowOffsets and kShowShininess.
  uint32_t bits = 0;
  if (options & ViewMaterial::kOptionCustomView) bits |= ObjectMaterial::kShowOffsets;
  if (options & ViewMaterial::kOptionShininess) bits |= ObjectMaterial::kShowShininess;
  if (options & ViewMaterial::kOptionBump) bits |= ObjectMaterial::kShowBump;
  return bits;
}

// The plan material shows its offsets with the main one's and never its
// shininess or bump.
uint32_t PlanMaterialOptions(uint32_t options) {
  return (options & ViewMaterial::kOptionCustomView) ? ObjectMaterial::kShowOffsets : 0;
}

constexpr int kViewPlainNumber = 0;
// The "Version" the photo edition writes before its plan appearance.
constexpr int32_t kPlanViewVersion = 100;
constexpr int kViewSwitchLabelId = 6488;  // "Custom appearance in each view"
constexpr int kPlanTabLabelId = 5104;     // "Plan\nAppearance in Plan view"
constexpr int kPerspectiveTabLabelId = 5105;
constexpr int kPlanTransparencyLabelId = 6409;  // "Transparency"

// Publishing, reading and writing all derive their ids here, so a record offered by GetProps comes
// back to SetProp under the same id.
int ViewRecordId(int32_t baseId, int offset) {
  return PropIdNumbering::BlockRecordId(baseId, offset);
}

PropRecord ViewSwitchRecord(int32_t baseId, bool on) {
  return PropRecord::InitInt(ViewRecordId(baseId, PropIdNumbering::kCustomViewSwitch), on ? 1 : 0,
                             platform::LoadString(kViewSwitchLabelId), kUICheckbox, QString(),
                             0);
}

// The labels travel as string-table ids in the text "5104,5105", plan tab first.
PropRecord ViewTabsRecord(int32_t baseId) {
  return PropRecord(ViewRecordId(baseId, PropIdNumbering::kViewTabs), QStringLiteral("0"),
                    kUITabBar,
                    platform::CFormat("%d,%d", kPlanTabLabelId, kPerspectiveTabLabelId),
                    QString());
}

// The limits of 0 and 100 match the clamp applied when the value comes back through SetProp.
PropRecord PlanTransparencyRecord(int32_t baseId, float percent) {
  return PropRecord::InitFloat(ViewRecordId(baseId, PropIdNumbering::kPlanTransparency),
                               kViewPlainNumber, percent, 0, 0.0f, 100.0f,
                               platform::LoadString(kPlanTransparencyLabelId), 0.0f, 100.0f, 1,
                               0);
}

// One number field of a line style text; false when it holds none.
bool ParseField(const QString& field, double& out) {
  // Success depends only on whether something was consumed, so trailing text does not fail the
  // field. The output is overwritten even on failure, which is why FromString sets its fallback
  // after the call.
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
  // The default style gives "1,0.1000,1,4278190080". The width is rounded to four decimals, and
  // the colour is written as an unsigned decimal that FromString can read back.
  return platform::CFormat("%d,%.4f,%d,%u", type, width, corner, colour);
}

void ViewMaterial::LineStyle::FromString(const QString& text) {
  const QStringList fields = text.split(QLatin1Char(','));
  // A text without commas splits into one field and is ignored, so callers may pass an empty
  // default when no style was stored.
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
  // Corner 0 is a valid kind, so an unreadable corner becomes -1, which the range test below
  // rejects.
  if (!ParseField(fields[2].trimmed(), newCorner)) newCorner = -1;
  if (!ParseField(fields[3].trimmed(), newColour)) newColour = 0;
  if (newType >= 0 && newType <= 5) type = static_cast<int32_t>(newType);
  // Also false for a width that is not a number.
  if (newWidth > 0.0) {
    const float minimum = 0.1f;
    // Positive widths are pulled into range instead of refused: 0.05 becomes 0.1 and 100 becomes
    // 72.
    if (newWidth <= minimum)
      width = minimum;
    else
      width = static_cast<float>(std::min(newWidth, 72.0));
  }
  if (newCorner >= 0 && newCorner <= 2) corner = static_cast<int32_t>(newCorner);
  // The cast keeps the low 32 bits, so a colour written as a negative signed number still yields
  // its ARGB pattern. A value of 255 is stored as 0xFF0000FF.
  const uint32_t argb = static_cast<uint32_t>(newColour);
  if (argb != 0) colour = argb | 0xFF000000u;
}

// ---- ViewMaterial.

ViewMaterial::ViewMaterial() = default;

ViewMaterial::~ViewMaterial() = default;

void ViewMaterial::Init(int32_t baseId, const QString& textureName, const QString& folders,
                        const QString& caption, const QString& category, intptr_t context,
                        uint32_t options) {
  // The flags are set before anything else because the resets at the end of Init, and later Load
  // and SetProp, test them.
  customViewOption_ = (options & kOptionCustomView) ? 1 : 0;
  transparencyOption_ = (options & kOptionTransparency) ? 1 : 0;
  lineStyleOption_ = (options & kOptionLineStyle) ? 1 : 0;
  baseId_ = baseId;
  context_ = context;
  main_.Init(baseId, textureName, folders, caption, category, context, 0,
             MainMaterialOptions(options));
  // The plan material gets its own block of ids only in the photo edition, the one edition that
  // publishes it.
  if (IsPhotoEdition()) {
    plan_.Init(ViewRecordId(baseId, PropIdNumbering::kPlanMaterial), textureName, folders,
               caption, category, context, 1, PlanMaterialOptions(options));
  }
  // Dropping the values with their options keeps Save from writing settings the object does not
  // support. Type 0 means no line; the width, corner and colour stay.
  if (!transparencyOption_) planTransparency_ = 0.0f;
  if (!lineStyleOption_) planLineStyle_.type = 0;
}

void ViewMaterial::GetProps(PropRecordList& list) const {
  if (!IsPhotoEdition()) {
    main_.GetProps(list);
    return;
  }
  GetPhotoProps(list);
}

void ViewMaterial::GetPhotoProps(PropRecordList& list) const {
  list.Add(ViewSwitchRecord(baseId_, customView_));
  list.Add(ViewTabsRecord(baseId_));
  main_.GetProps(list);
  plan_.GetProps(list);
  // These records appear only with their options, although SetProp and GetProp recognise the ids
  // regardless.
  if (transparencyOption_) list.Add(PlanTransparencyRecord(baseId_, planTransparency_));
  if (lineStyleOption_) {
    list.Add(LineStylePropRecord(ViewRecordId(baseId_, PropIdNumbering::kPlanLineStyle),
                                 planLineStyle_, QStringLiteral("1")));
  }
}

bool ViewMaterial::SetProp(int32_t id, const QString& text, const BlobList* blocks) {
  if (!IsPhotoEdition()) return main_.SetProp(id, text, blocks);
  // Until the user asks for a plan view of its own, both views show one
  // material: an edit of either goes to the other as well.
  const int32_t planOffset = plan_.GetBaseId() - main_.GetBaseId();
  if (main_.SetProp(id, text, blocks)) {
    // The same field sits at the same distance from each material's base id, so shifting by
    // planOffset finds its twin. With bases 1000 and 1040, an edit of 1003 is repeated at 1043.
    if (!customView_) plan_.SetProp(id + planOffset, text, blocks);
    return true;
  }
  if (plan_.SetProp(id, text, blocks)) {
    // The shift is reversed here, since the edit arrived with a plan id.
    if (!customView_) main_.SetProp(id - planOffset, text, blocks);
    return true;
  }
  if (id == ViewRecordId(baseId_, PropIdNumbering::kCustomViewSwitch)) {
    // Only the flag changes. Switching the custom view off does not copy either material; they
    // come together again field by field as later edits are mirrored.
    customView_ = ParsePropInt(text) > 0;
    return true;
  }
  if (id == ViewRecordId(baseId_, PropIdNumbering::kPlanTransparency)) {
    if (transparencyOption_) {
      const float percent = ParsePropFloat(text);
      // The finite test must come first, because std::clamp would pass a NaN through. A value of
      // 150 is stored as 100.
      if (std::isfinite(percent)) planTransparency_ = std::clamp(percent, 0.0f, 100.0f);
    }
    return true;
  }
  if (id == ViewRecordId(baseId_, PropIdNumbering::kPlanLineStyle)) {
    if (lineStyleOption_) planLineStyle_.FromString(text);
    return true;
  }
  return false;
}

bool ViewMaterial::GetProp(int32_t id, QString& out, BlobList* blocks) const {
  // The main material answers first in both editions; the ids after it exist only in the photo
  // edition.
  if (main_.GetProp(id, out, blocks)) return true;
  if (!IsPhotoEdition()) return false;
  if (plan_.GetProp(id, out, blocks)) return true;
  if (id == ViewRecordId(baseId_, PropIdNumbering::kCustomViewSwitch)) {
    out = platform::CFormat("%d", customView_ ? 1 : 0);
    return true;
  }
  if (id == ViewRecordId(baseId_, PropIdNumbering::kPlanTransparency)) {
    out = platform::CFormat("%f", planTransparency_);
    return true;
  }
  if (id == ViewRecordId(baseId_, PropIdNumbering::kPlanLineStyle)) {
    out = planLineStyle_.ToString();
    return true;
  }
  return false;
}

void ViewMaterial::Save(PersistStream& stream) const {
  main_.Save(stream);
  // Hortane Photo always writes its plan appearance; Hortane Pro writes
  // back the one read from the design.
  const bool photo = IsPhotoEdition();
  if (photo) stream.WriteInt("Version", kPlanViewVersion);
  // The photo edition writes true even when planView_ is false, so a design it saves is read back
  // with a plan appearance.
  const bool planView = photo || planView_;
  stream.WriteBool("PlanView", planView ? 1 : 0);
  // Stopping here leaves the plan keys out entirely, and Load relies on the false flag not to look
  // for them.
  if (!planView) return;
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
    // Read into a local first, so a stored value that is not finite leaves the current
    // transparency in place.
    float transparency = planTransparency_;
    stream.ReadFloat("PlanTransp", transparency, planTransparency_);
    if (std::isfinite(transparency)) planTransparency_ = transparency;
    QString style;
    stream.ReadString("PlanLineStyle", style, QString());
    // Going through FromString applies the usual range checks, and a missing or malformed style
    // leaves the current one unchanged.
    planLineStyle_.FromString(style);
  } else if (IsPhotoEdition()) {
    // A design without a plan appearance shows the main material in both
    // views until the user asks for a view of its own.
    CopyMainTextureToPlan();
    customView_ = false;
  } else {
    // Only the texture follows the main material here; size and angle are copied in the photo
    // branch alone.
    plan_.SetTextureByName(main_.GetTextureName());
  }
  // This must follow the reading above, since a design can carry values for options this object
  // has off. Init therefore has to run before Load for its flags to count.
  if (!lineStyleOption_) planLineStyle_.type = 0;
  if (!transparencyOption_) planTransparency_ = 0.0f;
}

void ViewMaterial::CopyMainTextureToPlan() {
  // The plan material is written directly, not through ViewMaterial::SetProp, so nothing is
  // mirrored back to the main one.
  plan_.SetTextureByName(main_.GetTextureName());
  // Through the material's own records, which rebuild the transform.
  plan_.SetProp(plan_.GetBaseId() + ObjectMaterial::kSize, PropFloatText(main_.GetSize()));
  plan_.SetProp(plan_.GetBaseId() + ObjectMaterial::kAngle, PropFloatText(main_.GetAngle()));
}

// The list is searched by ids built from baseId_, so it must have been made for the same base id,
// as AddViewTexturePropRecord does with its id argument.
void ViewMaterial::SetTextureFromProps(const PropRecordList& defaults) {
  main_.ApplyDefaultProps(defaults);
  if (!IsPhotoEdition()) return;
  plan_.ApplyDefaultProps(defaults);
  customView_ =
      defaults.GetBool(ViewRecordId(baseId_, PropIdNumbering::kCustomViewSwitch), false);
  if (transparencyOption_) {
    const float percent =
        defaults.GetFloat(ViewRecordId(baseId_, PropIdNumbering::kPlanTransparency), 0.0f);
    // A default that is not finite becomes 0, whereas SetProp would keep the earlier value.
    planTransparency_ = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
  }
  if (lineStyleOption_) {
    planLineStyle_.FromString(
        defaults.GetString(ViewRecordId(baseId_, PropIdNumbering::kPlanLineStyle), QString()));
  }
}

void ViewMaterial::Apply(ShaderState& state, const RenderMaterial& settings,
                         const BoundingBox* bounds) {
  MaterialServices* services = GetMaterialServices();
  const ObjectScene* scene = GetObjectScene();
  // Without a registered scene the view counts as not being the plan, so the main material is
  // drawn.
  const bool planView = scene && scene->GetActiveViewKind() == kObjectViewPlan;
  // All four conditions are needed to draw the plan material; if one fails, the main material is
  // applied and the bounds go unused.
  if (IsPhotoEdition() && customView_ && planView && services) {
    services->BindPlanMaterial(plan_, planTransparency_, bounds, state);
    return;
  }
  main_.Apply(state, settings);
}

PropRecord LineStylePropRecord(int32_t id, const ViewMaterial::LineStyle& style,
                               const QString& placement) {
  return PropRecord(id, style.ToString(), kUILineStyle, placement, QString());
}

void AddViewTexturePropRecord(int32_t id, const QString& textureName, const QString& folders,
                              const QString& caption, const QString& category,
                              PropRecordList& list, intptr_t context, uint32_t options,
                              const QString& planTexture, const QString& lineStyleText) {
  if (!IsPhotoEdition()) {
    AddTexturePropRecord(id, textureName, folders, caption, category, list, context, 0);
    return;
  }
  // The starting state comes from kOptionCustomViewTicked (0x02), not from kOptionCustomView
  // (0x08), which concerns the offsets.
  list.Add(ViewSwitchRecord(id, (options & ViewMaterial::kOptionCustomViewTicked) != 0));
  list.Add(ViewTabsRecord(id));
  AddTexturePropRecord(id, textureName, folders, caption, category, list, context, 0);
  // The closing 1 marks the plan picker and the 0 above the main one, the same values Init passes
  // to the two materials.
  AddTexturePropRecord(ViewRecordId(id, PropIdNumbering::kPlanMaterial),
                       planTexture.isEmpty() ? textureName : planTexture, folders, caption,
                       category, list, context, 1);
  if (options & ViewMaterial::kOptionTransparency) list.Add(PlanTransparencyRecord(id, 0.0f));
  if (options & ViewMaterial::kOptionLineStyle) {
    // Starting from the default style means a text that FromString rejects still yields a usable
    // record: a solid line of width 0.1.
    ViewMaterial::LineStyle style;
    if (!lineStyleText.isEmpty()) style.FromString(lineStyleText);
    list.Add(LineStylePropRecord(ViewRecordId(id, PropIdNumbering::kPlanLineStyle), style,
                                 QStringLiteral("1")));
  }
}
