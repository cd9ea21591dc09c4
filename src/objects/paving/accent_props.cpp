// The accents' keys, property records, edits, default-property lists and
// creators.

#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "objects/paving/accent.h"
#include "objects/paving/pavingprops.h"
#include "platform/cformat.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

using paving::Group;
using paving::LengthRecord;
using paving::ParsedFlag;
using paving::ParsedFloat;
using paving::UndoOf;

// The text before the first comma is the row's label and the choices follow in order. A choice is
// known by its position, so reordering the words changes what an index means.
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";
constexpr const char* kCornerItems = "Corner type,Miter,Square Left,Square Right";

QString ClassNameText(int classId) { return ClassNameOf(classId); }

// The options group, which every accent list holds after the material, and
// its highest elevation (shown with a decimal among the defaults only); the
// border's records follow.
void AddOptionRecords(PropRecordList& list, const QString& kind, float maxElev, int maxDecimals) {
  list.Add(Group(AccentObject::kPropOptionsGroup, QStringLiteral("Options"), true, kind));
  // The range -1800 to 1800 repeats the Limits of the MaxElev row in AccentObject::Props(),
  // because this record is made outside the table. Change both together.
  list.Add(LengthRecord(AccentObject::kPropMaxElev, maxElev, maxDecimals, -1800.0f, 1800.0f,
                        QStringLiteral("Max elevation"), 0.0f, 600.0f));
}

// The outline's buttons after the border's records.
void AddEditRecords(PropRecordList& list) {
  list.Add(PropRecord(AccentObject::kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle,
                      QString(), QString()));
  list.Add(PropRecord::InitText(AccentObject::kPropShapeOptions, kUIShapeOptions, QString()));
}

// Serves as the table's colour parser. The unnamed second parameter is there for the signature and
// has no effect on the result. The cast keeps 32 bits, so a parsed -1 becomes 0xFFFFFFFF.
uint32_t ParsedColour(const QString& text, uint32_t) {
  return static_cast<uint32_t>(platform::ParseCInteger(text));
}

// Turns a parameter shared by the outline's points into a list index. The two float markers must
// be tested before the cast, which would otherwise turn them into ordinary numbers instead of the
// index markers. A plain 2.0 gives 2.
int32_t CommonIndex(float common) {
  if (common == kPropNoValue) return kPropIndexNoValue;
  if (common == kPropNoSelection) return kPropIndexNoSelection;
  return static_cast<int32_t>(common);
}

// A corner type as stored: truncated, below 2 a mitre, above 2 square right.
float NormalisedCorner(float value) {
  // This test has to come first: every comparison with NaN is false, so NaN would pass both range
  // tests below and end as 2.
  if (!std::isfinite(value)) return 1.0f;
  // Truncating before comparing makes 2.9 a 2 and not a 3, while 1.99 and -5 both end as 1.
  const float truncated = std::trunc(value);
  if (truncated < 2.0f) return 1.0f;
  if (truncated > 2.0f) return 3.0f;
  return 2.0f;
}

}  // namespace

// ---- Keys.

const PropTable<AccentObject>& AccentObject::Props() {
  using Row = PropRow<AccentObject>;
  // Hook for the rows whose value shapes the mesh. RenderPriority has no such hook.
  const auto rebuild = [](AccentObject& accent) { accent.BuildMesh(); };
  // A key missing from a file, and a number that is not finite, read 0.
  // The highest elevation's record is made by hand: its decimals differ
  // between the panel and the defaults.
  static const PropTable<AccentObject> table(
      {Row::Field(kPropMaxElev, "MaxElev", &AccentObject::maxElev_, kDefaultMaxElev)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropAddBorder, "AddBorder", &AccentObject::addBorder_)
           .Panel(PropPanel::Check("Add border"))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropBorderWidth, "BorderWidth", &AccentObject::borderWidth_, kDefaultBorderWidth)
           .Limits(PropFinite(0.1f, 4.0f))
           .Panel(PropPanel::Number("Border width", ValueKind::Length, 1).Sliders(0.1f, 4.0f))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropBorderColor, "BorderColor", &AccentObject::borderColor_, kDefaultBorderColor)
           .Panel(PropPanel::Colour("Border color"))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropFileOnly, "RenderPriority", &AccentObject::renderPriority_)
           .Missing(PropMissing::kZero)},
      {.order = {"RenderPriority", "MaxElev", "AddBorder", "BorderColor", "BorderWidth"}},
      {.number = ParsedFloat, .colour = ParsedColour, .flag = ParsedFlag});
  // The table is built on the first call and shared by all accents. Its rows hold member pointers,
  // not values, which is why the accent is passed to each table call. The order list differs from
  // the row order: RenderPriority comes first and BorderColor precedes BorderWidth.
  return table;
}

// The stream order is object, table properties, material, outline. LoadBase reads in the same
// order, so a change here needs the same change there.
void AccentObject::SaveBase(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  material_.Save(stream);
  outline_->Save(stream);
}

// Reads what SaveBase wrote but builds no mesh. That is left to the Load of the class, so a strip
// can first correct its outline and then build once.
void AccentObject::LoadBase(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  material_.Load(stream);
  outline_->Load(stream);
  // Whatever was stored, the accent stays in the accents' priority group.
  renderPriority_ = (renderPriority_ & ~kPriorityGroupMask) | kRenderPriorityGroup;
}

void AccentObject::Save(PersistStream& stream) { SaveBase(stream); }

void AccentObject::Load(PersistStream& stream) {
  LoadBase(stream);
  // The build comes last because it needs the properties, material and outline that LoadBase has
  // just read.
  BuildMesh();
}

// The strip's own rows, kept apart from the base table, so callers try this table and then the
// base. Closed has neither a field nor a file key: it reads and writes the outline, which is saved
// by SaveBase. InsertRecords and ClassPropList ask for the rows from Width to SwitchSides as one
// range, so keep Closed between those two.
const PropTable<AccentStrip>& AccentStrip::Props() {
  using Row = PropRow<AccentStrip>;
  const auto rebuild = [](AccentStrip& strip) { strip.BuildMesh(); };
  // A key missing from a file, and a width that is not finite, read 0.
  static const PropTable<AccentStrip> table(
      {Row::Field(kPropWidth, "Width", &AccentStrip::width_, kDefaultWidth)
           .Limits(PropFinite(0.5f, 120.0f))
           .Panel(PropPanel::Number("Width", ValueKind::Length, 1).Sliders(0.5f, 120.0f))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Flag(
           kPropClosed, nullptr, [](const AccentStrip& strip) { return strip.IsClosed(); },
           [](AccentStrip& strip, bool on) { strip.outline_->SetClosed(on, false); })
           .Panel(PropPanel::Check("Closed").ObjectOnly())
           .Changed(rebuild),
       Row::Field(kPropSwitchSides, "SwitchSides", &AccentStrip::switchSides_)
           .Panel(PropPanel::Check("Switch sides"))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Field(kPropFollowContour, "FollowContour", &AccentStrip::followContour_, 1.0)
           .Panel(PropPanel::Check("Orientation follows contour"))
           .Missing(PropMissing::kZero)
           .Changed(rebuild)},
      {}, {.number = ParsedFloat, .flag = ParsedFlag});
  return table;
}

// The strip's own properties go ahead of the base data, and Load depends on that order.
void AccentStrip::Save(PersistStream& stream) {
  Props().Save(*this, stream);
  SaveBase(stream);
}

void AccentStrip::Load(PersistStream& stream) {
  Props().Load(*this, stream);
  LoadBase(stream);
  // From here on the loaded outline is corrected, so these steps must follow LoadBase, which would
  // overwrite them, and precede BuildMesh.
  outline_->SetMultiCurve(false);
  // Stored corner values may be anything, so each point of each curve is brought to 1, 2 or 3
  // before the mesh is built.
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points)
      p.params[kParamCorner] = NormalisedCorner(p.params[kParamCorner]);
  BuildMesh();
}

// ---- Property records.

void AccentObject::AddBaseRecords(PropRecordList& list) {
  const QString kind = ClassNameText(GetClassId());
  list.Add(Group(kPropMaterialGroup, QStringLiteral("Material"), true, kind));
  // InsertRecords is the hook through which a derived class places its own records. Each call
  // names the record just added, so the calls must stay directly behind those records.
  InsertRecords(kPropMaterialGroup, list);
  material_.GetProps(list);
  AddOptionRecords(list, kind, maxElev_, 0);
  InsertRecords(kPropMaxElev, list);
  // The highest elevation is already in the list from AddOptionRecords. Its row has no Panel part,
  // unlike the border rows added here.
  Props().AddRecords(*this, list);
  AddEditRecords(list);
  // Shows the kind common to the outline's points. A strip's record also carries the text "1",
  // which the default lists leave empty.
  list.Add(PropRecord::InitIndex(kPropCurveType, outline_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems),
                                 IsStrip() ? QStringLiteral("1") : QString(), 0));
  InsertRecords(kPropCurveType, list);
  list.Add(Group(kPropInfoGroup, QStringLiteral("Information"), false, kind));
  float perimeter = 0.0f;
  // One call yields both figures: the area is returned and the perimeter is written through the
  // pointer, for use in the last record.
  const float area = GetArea(&perimeter);
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, area, 0), kUIStatic,
                      QStringLiteral("Area"), QString()));
  InsertRecords(kPropArea, list);
  list.Add(PropRecord(kPropPerimeter, FormatValue(ValueKind::Length, perimeter, 0), kUIStatic,
                      QStringLiteral("Perimeter"), QString()));
}

void AccentObject::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, false, QStringLiteral("Object"));
  AddBaseRecords(list);
}

// Offers the edit to the material, then to the outline's curve type, then to the property table.
// The first one that owns the id ends the search.
void AccentObject::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks)) {
    // During an update the rebuild is skipped, though the material has already taken the new
    // value.
    if (!IsUpdating()) BuildMesh();
    return;
  }
  if (propertyId == kPropCurveType) {
    ShapeUndoData undo;
    // The mesh is rebuilt only when the outline reports that the edit took effect. The local undo
    // data must outlive this call, as UndoOf is given a reference to it.
    if (outline_->SetPointKindText(text, UndoOf(blocks, undo))) BuildMesh();
    return;
  }
  // No BuildMesh is needed here, since the rows carry their own Changed hook.
  Props().Set(*this, propertyId, text);
}

// Asks in the same order as SetProp, so an id is read from the same place it is written to.
void AccentObject::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks)) return;
  if (propertyId != kPropCurveType) {
    Props().Get(*this, propertyId, out);
    return;
  }
  // Reading the curve type also collects the outline's undo data, which is stored in the blocks
  // beside the text. SetProp takes undo data from its blocks through UndoOf.
  ShapeUndoData undo;
  outline_->GetPointKindText(out, undo);
  paving::StoreUndo(blocks, undo);
}

// Copies defaults straight into the fields, without the rows' limits or Changed hooks, so no mesh
// is built here. A value absent from the list becomes zero, false or white, not the kDefault
// constants. With withMaxElev false the present elevation is kept.
void AccentObject::TakeDefaults(const PropRecordList& defaults, bool withMaxElev) {
  material_.SetTextureFromProps(defaults);
  if (withMaxElev) maxElev_ = defaults.GetFloat(kPropMaxElev, 0.0f);
  addBorder_ = defaults.GetBool(kPropAddBorder, false);
  borderColor_ = defaults.GetInt64(kPropBorderColor, 0xFFFFFFFFu);
  borderWidth_ = defaults.GetFloat(kPropBorderWidth, 0.0f);
}

PropRecordList& AccentObject::BasePropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // An empty list means not built yet. The reference returned is to the shared list itself, so a
  // change made by one caller is seen by the next.
  if (!list.IsEmpty()) return list;
  const QString kind = ClassNameText(kClassAccentObject);
  // The title must stay the first record: the shape and strip lists copy from index 1 to leave it
  // out.
  paving::AddTitle(list, kPropTitle, true, QStringLiteral("Object"));
  list.Add(Group(kPropMaterialGroup, QStringLiteral("Material"), true, kind));
  AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                           QString::fromLatin1(kTextureFolders), QStringLiteral("Material"),
                           QString::fromLatin1(kMaterialCategory), list, kClassAccentObject,
                           kMaterialOptions);
  AddOptionRecords(list, kind, kDefaultMaxElev, 1);
  Props().AddDefaultRecords(list);
  AddEditRecords(list);
  // Index 0 is the first choice, Line.
  list.Add(PropRecord::InitIndex(kPropCurveType, 0, kUICurveType,
                                 QString::fromLatin1(kCurveItems), QString(), 0));
  return list;
}

// ---- The shape.

void AccentShape::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropKindTitle, false, QStringLiteral("Accent Shape"));
  AddBaseRecords(list);
}

PanelRequest AccentShape::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& AccentShape::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropKindTitle, true, QStringLiteral("Accent Shape"));
  const PropRecordList& base = BasePropList();
  // Starts at 1 to skip the base title, as the shape's own title is already in place.
  for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
  // The shape's own default texture, in the texture record's place (a
  // record of an id the list holds replaces it there).
  AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kDefaultShapeTexture),
                           QString::fromLatin1(kTextureFolders), QStringLiteral("Material"),
                           QString::fromLatin1(kMaterialCategory), list, kClassAccentShape,
                           kMaterialOptions);
  return list;
}

// ---- The strip.

void AccentStrip::InsertRecords(int afterId, PropRecordList& list) {
  // Called by AddBaseRecords with the id of the record just added. The first two cases have
  // counterparts in ClassPropList, so move a row in both places or the object's panel and the
  // defaults will differ in order.
  switch (afterId) {
    case kPropMaterialGroup:
      // The same id at both ends of the range picks a single row.
      Props().AddRecords(*this, list, kPropFollowContour, kPropFollowContour);
      break;
    // The width, closed flag and side follow the highest elevation.
    case kPropMaxElev:
      Props().AddRecords(*this, list, kPropWidth, kPropSwitchSides);
      break;
    case kPropCurveType:
      // The corner type is held by the outline's points, not by the strip, so it needs a record
      // made by hand. CommonIndex carries the "no value" and "no selection" markers over.
      list.Add(PropRecord::InitIndex(kPropCornerType,
                                     CommonIndex(outline_->GetCommonPointParam(kParamCorner)),
                                     kUICornerType, QString::fromLatin1(kCornerItems), QString(),
                                     0));
      break;
    case kPropArea:
      // Falls between the area and the perimeter, and measures the outline itself.
      list.Add(PropRecord(kPropLength,
                          FormatValue(ValueKind::Length, outline_->outline.GetLength(), 0),
                          kUIStatic, QStringLiteral("Length"), QString()));
      break;
    default:
      break;
  }
}

void AccentStrip::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropKindTitle, false, QStringLiteral("Accent Strip"));
  AddBaseRecords(list);
}

// The corner type goes to the outline's points. For other ids a false result from the strip's
// table means the id is not its own, and the base class gets it.
void AccentStrip::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId == kPropCornerType) {
    ShapeUndoData undo;
    if (outline_->SetPointParamText(kParamCorner, text, UndoOf(blocks, undo))) BuildMesh();
  } else if (!Props().Set(*this, propertyId, text)) {
    AccentObject::SetProp(propertyId, text, blocks);
  }
}

// Follows the order of SetProp. The corner type's undo data goes into the blocks together with its
// text.
void AccentStrip::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropCornerType) {
    ShapeUndoData undo;
    outline_->GetPointParamText(kParamCorner, out, undo);
    paving::StoreUndo(blocks, undo);
  } else if (!Props().Get(*this, propertyId, out)) {
    AccentObject::GetProp(propertyId, out, blocks);
  }
}

PanelRequest AccentStrip::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& AccentStrip::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropKindTitle, true, QStringLiteral("Accent Strip"));
  const PropRecordList& base = BasePropList();
  // Copies the base list without its title and slips the strip's rows in behind the two records
  // they belong to. Adding goes to the strip's list only, so the base list being walked does not
  // change.
  for (int i = 1; i < base.Count(); ++i) {
    list.Add(base.At(i));
    if (base.At(i).id == kPropMaterialGroup) {
      Props().AddDefaultRecords(list, kPropFollowContour, kPropFollowContour);
    }
    // The elevation record comes from the base list, so these rows depend on its being there.
    // Closed lies within this range but is marked ObjectOnly in the table.
    if (base.At(i).id == kPropMaxElev) {
      Props().AddDefaultRecords(list, kPropWidth, kPropSwitchSides);
    }
  }
  return list;
}

// ---- Creators.

void CreatorAccentObject::BuildPropList() {
  // Hands over the address of a static list, which stays valid until the program ends. The edition
  // is looked up at this moment and decides which of the two lists is registered.
  RegisterDefaultProps(kClassAccentObject, &AccentObject::BasePropList());
}

namespace {
// One creator for each class, living as long as the program. The getters below give out plain
// pointers to them, so a caller must not delete what it gets.
CreatorAccentObject gAccentObjectCreator;
CreatorAccentShape gAccentShapeCreator;
CreatorAccentStrip gAccentStripCreator;
}  // namespace

ControlCreator* GetCreatorAccentObject() { return &gAccentObjectCreator; }
ControlCreator* GetCreatorAccentShape() { return &gAccentShapeCreator; }
ControlCreator* GetCreatorAccentStrip() { return &gAccentStripCreator; }
