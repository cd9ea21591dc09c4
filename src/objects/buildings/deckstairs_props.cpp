// The deck stairs' property records, their edits and the add tool's
// default-property list.

#include <algorithm>

#include "core/proprecord.h"
#include "objects/buildings/deckstairs.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kNameId = 6615;         // "Deck Stairs"
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kMaterialId = 6227;     // "Material"
constexpr int kTreadId = 8577;        // "Tread"
constexpr int kRiserId = 8578;        // "Riser"
constexpr int kStringerId = 8579;     // "Stringer"
constexpr int kUseDeckId = 8382;      // "Use same material as deck"
constexpr int kHideGapsId = 8580;     // "Hide gaps between boards"
constexpr int kAutoHeightId = 6249;   // "Auto-calculate height"
constexpr int kTotalHeightId = 6389;  // "Total height"

QString Text(int id) { return platform::LoadString(id); }

PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    QStringLiteral("DeckStairs"));
}

PropRecord Checkbox(int id, bool value, const QString& label) {
  return PropRecord::InitInt(id, value ? 1 : 0, label, kUICheckbox, QString(), 0);
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, label, sliderMinimum, sliderMaximum, 1, 0);
}

// The option records 4 to 12 with the values given.
struct OptionValues {
  float width = 36.0f;
  float rise = 7.0f;
  float run = 11.0f;
  bool autoHeight = true;
  float height = 36.0f;
  bool left = true;
  bool right = true;
  bool skirting = true;
  bool nosing = true;
};

void AddOptions(PropRecordList& list, const OptionValues& v) {
  list.Add(Group(DeckStairs::kPropOptionsGroup, Text(kOptionsId), true));
  list.Add(LengthRecord(DeckStairs::kPropWidth, v.width, 0, 12.0f, 24000.0f,
                        QStringLiteral("Total width"), 12.0f, 1200.0f));
  list.Add(LengthRecord(DeckStairs::kPropRise, v.rise, 1, 4.0f, DeckStairs::kMaxRise,
                        QStringLiteral("Max rise"), 4.0f, DeckStairs::kMaxRise));
  list.Add(LengthRecord(DeckStairs::kPropRun, v.run, 1, 4.0f, DeckStairs::kMaxRun,
                        QStringLiteral("Tread run"), 4.0f, DeckStairs::kMaxRun));
  list.Add(Checkbox(DeckStairs::kPropAutoHeight, v.autoHeight, Text(kAutoHeightId)));
  list.Add(LengthRecord(DeckStairs::kPropHeight, v.height, 0, 6.0f, DeckStairs::kMaxHeight,
                        Text(kTotalHeightId), 4.0f, 360.0f));
  list.Add(Checkbox(DeckStairs::kPropLeftRailing, v.left, QStringLiteral("Left railing")));
  list.Add(Checkbox(DeckStairs::kPropRightRailing, v.right, QStringLiteral("Right railing")));
  list.Add(Checkbox(DeckStairs::kPropAddSkirting, v.skirting,
                    QStringLiteral("Add skirting (if enabled in deck)")));
  list.Add(Checkbox(DeckStairs::kPropRoundNosing, v.nosing, QStringLiteral("Add round nosing")));
}

// Text that is no number (or no finite number) reads as 0; a value is at
// most the largest the panel takes.
float ParsedLength(const QString& text, float maximum) {
  return std::min(ParsePropFloat(text), maximum);
}

bool ParsedBool(const QString& text) { return ParsePropInt(text) > 0; }

}  // namespace

PropRecordList& DeckStairs::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kNameId), kUITitle, QString(),
                      QString()));
  AddOptions(list, OptionValues());
  // The materials as a new object has them, every one on wood8.jpg at the
  // texture's own size.
  ObjectMaterial material;
  list.Add(Group(kPropTreadGroup, Text(kTreadId), false));
  list.Add(Checkbox(kPropTreadUseDeck, true, Text(kUseDeckId)));
  InitMaterial(material, kPropTreadMaterial, QStringLiteral("Tread"));
  material.GetProps(list);
  list.Add(Checkbox(kPropHideGapLines, false, Text(kHideGapsId)));
  list.Add(Group(kPropRiserGroup, Text(kMaterialId), false));
  list.Add(Checkbox(kPropRiserUseDeck, true, Text(kUseDeckId)));
  InitMaterial(material, kPropRiserMaterial, QStringLiteral("Riser"));
  material.GetProps(list);
  list.Add(Group(kPropStringerGroup, Text(kMaterialId), false));
  list.Add(Checkbox(kPropStringerUseDeck, true, Text(kUseDeckId)));
  InitMaterial(material, kPropStringerMaterial, QStringLiteral("Stringer"));
  material.GetProps(list);
  return list;
}

void DeckStairs::ApplyDefaults(const PropRecordList& defaults) {
  // The list's values are finite (text that is no number reads as 0).
  width_ = defaults.GetFloat(kPropWidth, width_);
  rise_ = std::min(defaults.GetFloat(kPropRise, rise_), kMaxRise);
  run_ = std::min(defaults.GetFloat(kPropRun, run_), kMaxRun);
  height_ = std::min(defaults.GetFloat(kPropHeight, height_), kMaxHeight);
  autoHeight_ = defaults.GetBool(kPropAutoHeight, autoHeight_);
  leftRailing_ = defaults.GetBool(kPropLeftRailing, leftRailing_);
  rightRailing_ = defaults.GetBool(kPropRightRailing, rightRailing_);
  treadUseDeck_ = defaults.GetBool(kPropTreadUseDeck, treadUseDeck_);
  riserUseDeck_ = defaults.GetBool(kPropRiserUseDeck, riserUseDeck_);
  stringerUseDeck_ = defaults.GetBool(kPropStringerUseDeck, stringerUseDeck_);
  addSkirting_ = defaults.GetBool(kPropAddSkirting, addSkirting_);
  roundNosing_ = defaults.GetBool(kPropRoundNosing, roundNosing_);
  hideGapLines_ = defaults.GetBool(kPropHideGapLines, hideGapLines_);
  tread_.ApplyDefaultProps(defaults);
  riser_.ApplyDefaultProps(defaults);
  stringer_.ApplyDefaultProps(defaults);
}

void DeckStairs::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kNameId), kUITitle,
                        QString(), QString()));
  OptionValues values;
  values.width = width_;
  values.rise = rise_;
  values.run = run_;
  values.autoHeight = autoHeight_;
  // While the height is worked out, the box shows the height found.
  values.height = autoHeight_ ? effectiveHeight_ : height_;
  values.left = leftRailing_;
  values.right = rightRailing_;
  values.skirting = addSkirting_;
  values.nosing = roundNosing_;
  AddOptions(list, values);
  list.Add(Group(kPropTreadGroup, Text(kTreadId), false));
  list.Add(Checkbox(kPropTreadUseDeck, treadUseDeck_, Text(kUseDeckId)));
  tread_.GetProps(list);
  list.Add(Checkbox(kPropHideGapLines, hideGapLines_, Text(kHideGapsId)));
  list.Add(Group(kPropRiserGroup, Text(kRiserId), false));
  list.Add(Checkbox(kPropRiserUseDeck, riserUseDeck_, Text(kUseDeckId)));
  riser_.GetProps(list);
  list.Add(Group(kPropStringerGroup, Text(kStringerId), false));
  list.Add(Checkbox(kPropStringerUseDeck, stringerUseDeck_, Text(kUseDeckId)));
  stringer_.GetProps(list);
}

void DeckStairs::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (tread_.SetProp(propertyId, text, blocks) || riser_.SetProp(propertyId, text, blocks) ||
      stringer_.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild();
    return;
  }
  switch (propertyId) {
    case kPropWidth:
      width_ = ParsePropFloat(text);
      break;
    case kPropRise:
      rise_ = ParsedLength(text, kMaxRise);
      break;
    case kPropRun:
      run_ = ParsedLength(text, kMaxRun);
      break;
    case kPropHeight:
      height_ = ParsedLength(text, kMaxHeight);
      break;
    case kPropAutoHeight:
      autoHeight_ = ParsedBool(text);
      break;
    case kPropLeftRailing:
      leftRailing_ = ParsedBool(text);
      break;
    case kPropRightRailing:
      rightRailing_ = ParsedBool(text);
      break;
    case kPropAddSkirting:
      addSkirting_ = ParsedBool(text);
      break;
    case kPropRoundNosing:
      roundNosing_ = ParsedBool(text);
      break;
    case kPropTreadUseDeck:
      treadUseDeck_ = ParsedBool(text);
      break;
    case kPropHideGapLines:
      hideGapLines_ = ParsedBool(text);
      break;
    case kPropRiserUseDeck:
      riserUseDeck_ = ParsedBool(text);
      break;
    case kPropStringerUseDeck:
      stringerUseDeck_ = ParsedBool(text);
      break;
    default:
      return;
  }
  Rebuild();
}

void DeckStairs::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (tread_.GetProp(propertyId, out, blocks) || riser_.GetProp(propertyId, out, blocks) ||
      stringer_.GetProp(propertyId, out, blocks))
    return;
  switch (propertyId) {
    case kPropWidth:
      out = PropFloatText(width_);
      return;
    case kPropRise:
      out = PropFloatText(rise_);
      return;
    case kPropRun:
      out = PropFloatText(run_);
      return;
    case kPropHeight:
      out = PropFloatText(height_);
      return;
    case kPropAutoHeight:
      out = PropIntText(autoHeight_ ? 1 : 0);
      return;
    case kPropLeftRailing:
      out = PropIntText(leftRailing_ ? 1 : 0);
      return;
    case kPropRightRailing:
      out = PropIntText(rightRailing_ ? 1 : 0);
      return;
    case kPropAddSkirting:
      out = PropIntText(addSkirting_ ? 1 : 0);
      return;
    case kPropRoundNosing:
      out = PropIntText(roundNosing_ ? 1 : 0);
      return;
    case kPropTreadUseDeck:
      out = PropIntText(treadUseDeck_ ? 1 : 0);
      return;
    case kPropHideGapLines:
      out = PropIntText(hideGapLines_ ? 1 : 0);
      return;
    case kPropRiserUseDeck:
      out = PropIntText(riserUseDeck_ ? 1 : 0);
      return;
    case kPropStringerUseDeck:
      out = PropIntText(stringerUseDeck_ ? 1 : 0);
      return;
    default:
      return;
  }
}

void CreatorDeckStairs::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassDeckStairs, &DeckStairs::ClassPropList());
}

ControlCreator* GetCreatorDeckStairs() {
  static CreatorDeckStairs creator;
  return &creator;
}
