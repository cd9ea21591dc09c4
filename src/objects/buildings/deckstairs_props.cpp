// The deck stairs' property records, their edits and the add tool's
// default-property list.

#include <algorithm>
#include <cmath>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "objects/buildings/deckstairs.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// The quoted text beside each id is a reading aid; the code uses the number alone. Panel rows
// below carry either one of these ids or a plain label such as "Total width".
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

// The record's value is the group's open state, "1" or "0", so a group row stands for no value of
// the stairs themselves.
PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    QStringLiteral("DeckStairs"));
}

// The height's record (its value depends on the automatic height).
PropRecord HeightRecord(float value) {
  return PropRecord::InitFloat(DeckStairs::kPropHeight, static_cast<int>(ValueKind::Length), value,
                               0, 6.0f, DeckStairs::kMaxHeight, Text(kTotalHeightId), 4.0f, 360.0f,
                               1, 0);
}

// A length set or read: text that is no number reads as 0, a stored number
// that is not finite as 0 too; at most the largest the panel takes.
float HeldLength(float value, float maximum) {
  // The finite test must come before std::min, because std::min(NaN, maximum) compares false and
  // would hand the NaN back. Infinity becomes 0 as well, not the maximum. There is no lower bound
  // here: 0 and negative lengths pass through, and CountStairRisers answers such a rise with a
  // single riser.
  return std::min(std::isfinite(value) ? value : 0.0f, maximum);
}

}  // namespace

// Built once, on the first call, and shared by all stairs, so the row functions must take what
// they need from the stairs pointer they are given. Row order carries meaning beyond the panel:
// ClassPropList and GetProps cut the table into runs by first and last id, so a row moved across
// such an id lands on the other side of a material's records. The order list at the end names the
// same thirteen keys as the field rows but in another sequence; a new field has to be considered
// in both places.
const PropTable<DeckStairs>& DeckStairs::Props() {
  using Row = PropRow<DeckStairs>;
  // Rows in panel order, the materials' records between runs (GetProps);
  // the height's record is the stairs' own, after its field's row. The add
  // tool's list labels the riser and stringer groups "Material". A missing
  // key reads as 0 unless said otherwise.
  static const PropTable<DeckStairs> table(
      {Row::Record(kPropOptionsGroup, [](const DeckStairs*) {
         return Group(kPropOptionsGroup, Text(kOptionsId), true);
       }),
       Row::Field(kPropWidth, "Width", &DeckStairs::width_, 36.0)
           .Limits(PropFinite(12.0f, 24000.0f))
           .Panel(PropPanel::Number("Total width", ValueKind::Length).Sliders(12.0f, 1200.0f))
           .Missing(PropMissing::kZero),
       Row::Field(kPropRise, "Rise", &DeckStairs::rise_, 7.0)
           .Limits(PropShown(4.0f, kMaxRise))
           .KeepBy([](float value, float) { return HeldLength(value, kMaxRise); })
           .Panel(PropPanel::Number("Max rise", ValueKind::Length, 1).Sliders(4.0f, kMaxRise))
           .Missing(PropMissing::kZero),
       Row::Field(kPropRun, "Run", &DeckStairs::run_, 11.0)
           .Limits(PropShown(4.0f, kMaxRun))
           .KeepBy([](float value, float) { return HeldLength(value, kMaxRun); })
           .Panel(PropPanel::Number("Tread run", ValueKind::Length, 1).Sliders(4.0f, kMaxRun))
           .Missing(PropMissing::kZero),
       Row::Field(kPropAutoHeight, "AutoHeight", &DeckStairs::autoHeight_, 1.0)
           .Panel(PropPanel::Check(kAutoHeightId))
           .Missing(PropMissing::kZero),
       Row::Field(kPropHeight, "Height", &DeckStairs::height_, 36.0)
           .KeepBy([](float value, float) { return HeldLength(value, kMaxHeight); })
           .Missing(PropMissing::kZero)
           // While the height is worked out, the box shows the height found.
           .RecordBy([](const DeckStairs* stairs) {
             // No stairs means the add tool's list; 36 repeats the default given to the Height row
             // above, so the two must change together.
             if (!stairs) return HeightRecord(36.0f);
             // height_ keeps the length that was set while effectiveHeight_ is shown, so switching
             // the automatic height off brings the set length back into the box.
             return HeightRecord(stairs->autoHeight_ ? stairs->effectiveHeight_
                                                     : stairs->height_);
           }),
       Row::Field(kPropLeftRailing, "LeftRailing", &DeckStairs::leftRailing_, 1.0)
           .Panel(PropPanel::Check("Left railing"))
           .Missing(PropMissing::kZero),
       Row::Field(kPropRightRailing, "RightRailing", &DeckStairs::rightRailing_, 1.0)
           .Panel(PropPanel::Check("Right railing"))
           .Missing(PropMissing::kZero),
       Row::Field(kPropAddSkirting, "AddSkirting", &DeckStairs::addSkirting_, 1.0)
           .Panel(PropPanel::Check("Add skirting (if enabled in deck)"))
           .Since(200)
           .Missing(PropMissing::kZero),
       Row::Field(kPropRoundNosing, "RoundNosing", &DeckStairs::roundNosing_, 1.0)
           .Panel(PropPanel::Check("Add round nosing"))
           .Since(200),
       Row::Record(kPropTreadGroup, [](const DeckStairs*) {
         return Group(kPropTreadGroup, Text(kTreadId), false);
       }),
       Row::Field(kPropTreadUseDeck, "TreadUseDeck", &DeckStairs::treadUseDeck_, 1.0)
           .Panel(PropPanel::Check(kUseDeckId))
           .Since(201)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropHideGapLines, "HideGapLines", &DeckStairs::hideGapLines_)
           .Panel(PropPanel::Check(kHideGapsId))
           .Since(201)
           .Missing(PropMissing::kZero),
       Row::Record(kPropRiserGroup, [](const DeckStairs* stairs) {
         // The null pointer is what tells the add tool's list from the panel of existing stairs;
         // the stringer group below uses the same test.
         return Group(kPropRiserGroup, Text(stairs ? kRiserId : kMaterialId), false);
       }),
       Row::Field(kPropRiserUseDeck, "RiserUseDeck", &DeckStairs::riserUseDeck_, 1.0)
           .Panel(PropPanel::Check(kUseDeckId))
           .Since(201)
           .Missing(PropMissing::kDefault),
       Row::Record(kPropStringerGroup, [](const DeckStairs* stairs) {
         return Group(kPropStringerGroup, Text(stairs ? kStringerId : kMaterialId), false);
       }),
       Row::Field(kPropStringerUseDeck, "StringerUseDeck", &DeckStairs::stringerUseDeck_, 1.0)
           .Panel(PropPanel::Check(kUseDeckId))
           .Since(201)
           .Missing(PropMissing::kDefault)},
      {.order = {"Width", "Rise", "Run", "AutoHeight", "Height", "LeftRailing", "RightRailing",
                 "TreadUseDeck", "RiserUseDeck", "StringerUseDeck", "HideGapLines", "AddSkirting",
                 "RoundNosing"}});
  return table;
}

// Fills one static list on the first call and returns that same list, by a reference that can be
// changed, from then on. A change made by a caller is therefore seen by every later caller, and
// the texts stay as they were loaded the first time.
PropRecordList& DeckStairs::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kNameId), kUITitle, QString(),
                      QString()));
  // The materials as a new object has them, every one on wood8.jpg at the
  // texture's own size.
  ObjectMaterial material;
  // Each run includes both of its end ids: this one stops at kPropTreadUseDeck and the next starts
  // at the row right after it. A row added between two runs would be missing from the list.
  Props().AddDefaultRecords(list, kPropOptionsGroup, kPropTreadUseDeck);
  // One material object serves all three parts. It must be initialised with the part's property id
  // and name before its records are added, otherwise they would carry those of the previous part.
  InitMaterial(material, kPropTreadMaterial, QStringLiteral("Tread"));
  material.GetProps(list);
  // The run starts with the gap lines' row, which so follows the tread material's records and
  // still precedes the riser group's heading.
  Props().AddDefaultRecords(list, kPropHideGapLines, kPropRiserUseDeck);
  InitMaterial(material, kPropRiserMaterial, QStringLiteral("Riser"));
  material.GetProps(list);
  Props().AddDefaultRecords(list, kPropStringerGroup, kPropStringerUseDeck);
  InitMaterial(material, kPropStringerMaterial, QStringLiteral("Stringer"));
  material.GetProps(list);
  return list;
}

// Takes a list laid out like ClassPropList's, where field records and the records of three
// materials stand together. That is why the whole list goes to the table and to each material in
// turn. Nothing is rebuilt here.
void DeckStairs::ApplyDefaults(const PropRecordList& defaults) {
  Props().ApplyDefaults(*this, defaults);
  tread_.ApplyDefaultProps(defaults);
  riser_.ApplyDefaultProps(defaults);
  stringer_.ApplyDefaultProps(defaults);
}

// Repeats the runs of ClassPropList with the stairs' current values and their own materials; a
// change to the runs belongs in both methods.
void DeckStairs::GetProps(PropRecordList& list) {
  // The title is added to an empty list alone, so a caller that has already put records in keeps
  // its own beginning.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kNameId), kUITitle,
                        QString(), QString()));
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropTreadUseDeck);
  tread_.GetProps(list);
  Props().AddRecords(*this, list, kPropHideGapLines, kPropRiserUseDeck);
  riser_.GetProps(list);
  Props().AddRecords(*this, list, kPropStringerGroup, kPropStringerUseDeck);
  stringer_.GetProps(list);
}

// The materials are asked first, and the first one to return true ends the search, so the table
// sees just the ids that no material takes.
void DeckStairs::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (tread_.SetProp(propertyId, text, blocks) || riser_.SetProp(propertyId, text, blocks) ||
      stringer_.SetProp(propertyId, text, blocks)) {
    // During an update the new value is kept but the model is not rebuilt from here.
    if (!IsUpdating()) Rebuild();
    return;
  }
  // The table's answer decides whether the model is rebuilt; a false leaves it as it is.
  if (Props().Set(*this, propertyId, text)) Rebuild();
}

// Asks in the same order as SetProp, so an id is read from the part that would take it. The blocks
// go to the materials alone, as the table's properties are plain text.
void DeckStairs::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (tread_.GetProp(propertyId, out, blocks) || riser_.GetProp(propertyId, out, blocks) ||
      stringer_.GetProp(propertyId, out, blocks))
    return;
  Props().Get(*this, propertyId, out);
}

// The creator is a function-local static made on the first call; callers share it and must not
// delete it.
ControlCreator* GetCreatorDeckStairs() {
  static CreatorDeckStairs creator;
  return &creator;
}
