// Pool seats and pool stairs: property records, edits, design-file keys,
// the add tool's default lists and the set-up of new seats and stairs.

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/poolseat.h"
#include "objects/water/waterprops.h"
#include "util/units.h"

namespace {

using paving::Group;
using paving::UndoOf;

// Both default lists hand this point kind to the curve type record. An existing object reports its
// outline's common kind instead, in GetProps.
constexpr int kSplineKind = 1;

// "Add %s" or "Edit %s" with the name, in English when the string table
// has no format.
QString Formatted(bool add, const QString& name) {
  const QString title = paving::TitleText(add, name);
  if (!title.isEmpty()) return title;
  // With add set and the name "Pool Seat" this gives "Add Pool Seat".
  return QString(QLatin1String(add ? "Add %s" : "Edit %s")).replace(QLatin1String("%s"), name);
}

// The edit-points toggle, the shape options and the curve type.
void AddShapeRecords(PropRecordList& list, int editPoints, int shapeOptions, int curveType,
                     int32_t kind) {
  list.Add(water::EditPointsRecord(editPoints));
  list.Add(PropRecord::InitText(shapeOptions, kUIShapeOptions, QString()));
  list.Add(water::CurveTypeRecord(curveType, kind));
}

// The default list's opening records, shared by both classes: the title,
// the finish group with "Use same material as pool" on and the finish
// picker, then the options group.
void AddListHead(PropRecordList& list, const QString& name, const QString& className,
                 intptr_t context, const PropTable<PoolSeatBase>& props) {
  list.Add(PropRecord(PoolSeatBase::kPropTitle, Formatted(true, name), kUITitle,
                      QString(), QString()));
  list.Add(Group(PoolSeatBase::kPropFinishGroup, QStringLiteral("Finish Material"), true,
                 className));
  // The two ids name the first and last row of a run, so giving the same id twice adds a single
  // row.
  props.AddDefaultRecords(list, PoolSeatBase::kPropUsePoolMaterial,
                          PoolSeatBase::kPropUsePoolMaterial);
  AddTexturePropRecord(PoolSeatBase::kPropFinishMaterial,
                       QString::fromLatin1(PoolSeatBase::kFinishTexture),
                       QString::fromLatin1(PoolSeatBase::kFinishFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Finishes"), list, context, 0);
  list.Add(Group(PoolSeatBase::kPropOptionsGroup, QStringLiteral("Options"), true, className));
}

}  // namespace

// ---- The two classes.

PoolSeat::PoolSeat(int id, uint32_t serial) : PoolSeatBase(id, serial, false) {}

// An entry of -1 marks a value the class has no property for: a seat has no rise, run or step
// count. Shared code must look at stairs_ before it uses those ids, as GetProps and TakeValuesFrom
// do.
const PoolSeatBase::PropIds& PoolSeat::Ids() const {
  static constexpr PropIds kIds{kPropDepth,       -1,          -1,
                                -1,               kPropEditPoints, kPropShapeOptions,
                                kPropCurveType,   kPropAddNosing,  kPropNosingSize,
                                kPropAddTile,     kPropTileSize};
  return kIds;
}

QString PoolSeat::DisplayName() const { return QStringLiteral("Pool Seat"); }

// Fills a function-local list on the first call and hands out that same list afterwards. The
// reference is not const, so a value changed by one caller is what the next caller sees.
PropRecordList& PoolSeat::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  AddListHead(list, QStringLiteral("Pool Seat"), QStringLiteral("PoolSeat"), kClassPoolSeat,
              PropsOf(false));
  PropsOf(false).AddDefaultRecords(list, kPropDepth, kPropDepth);
  AddShapeRecords(list, kPropEditPoints, kPropShapeOptions, kPropCurveType, kSplineKind);
  return list;
}

PoolStairs::PoolStairs(int id, uint32_t serial) : PoolSeatBase(id, serial, true) {}

const PoolSeatBase::PropIds& PoolStairs::Ids() const {
  static constexpr PropIds kIds{kPropDepth,     kPropRise,       kPropRun,
                                kPropNumSteps,  kPropEditPoints, kPropShapeOptions,
                                kPropCurveType, kPropAddNosing,  kPropNosingSize,
                                kPropAddTile,   kPropTileSize};
  return kIds;
}

QString PoolStairs::DisplayName() const { return QStringLiteral("Pool Stairs"); }

PropRecordList& PoolStairs::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  AddListHead(list, QStringLiteral("Pool Stairs"), QStringLiteral("PoolStairs"), kClassPoolStairs,
              PropsOf(true));
  // The run from rise to step count also brings in the step run and the depth, whose rows stand
  // between those two in the table.
  PropsOf(true).AddDefaultRecords(list, kPropRise, kPropNumSteps);
  AddShapeRecords(list, kPropEditPoints, kPropShapeOptions, kPropCurveType, kSplineKind);
  return list;
}

namespace {
CreatorPoolSeat gPoolSeatCreator;
CreatorPoolStairs gPoolStairsCreator;
}  // namespace

// The creators have static storage, so callers get a pointer they must not delete.
ControlCreator* GetCreatorPoolSeat() { return &gPoolSeatCreator; }
ControlCreator* GetCreatorPoolStairs() { return &gPoolStairsCreator; }

// ---- Property records.

void PoolSeatBase::GetProps(PropRecordList& list) {
  // A list that already holds records keeps its own heading, and the groups below are appended to
  // it.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Formatted(false, DisplayName()), kUITitle, QString(),
                        QString()));
  }
  const QString className = GetClassName();
  list.Add(Group(kPropFinishGroup, QStringLiteral("Finish Material"), false, className));
  const PropTable<PoolSeatBase>& props = PropsOf(stairs_);
  props.AddRecords(*this, list, kPropUsePoolMaterial, kPropUsePoolMaterial);
  finishMaterial_.GetProps(list);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true, className));
  const PropIds& ids = Ids();
  // A seat names its depth as both ends of the run and gets one record. A flight gets four: rise,
  // run, depth and number of steps.
  props.AddRecords(*this, list, stairs_ ? ids.rise : ids.depth, stairs_ ? ids.numSteps : ids.depth);
  AddShapeRecords(list, ids.editPoints, ids.shapeOptions, ids.curveType,
                  outline_->GetCommonPointKind());
}

// Offers the id to the finish, then for a flight to the nosing and tile materials, then to the
// curve type and last to the property table. The first taker ends the search, and an edit that is
// refused returns without a rebuild.
void PoolSeatBase::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  bool taken = finishMaterial_.SetProp(propertyId, text, blocks);
  if (!taken && stairs_) {
    taken = nosingMaterial_.SetProp(propertyId, text, blocks) ||
            tileMaterial_.SetProp(propertyId, text, blocks);
  }
  if (taken) {
    // A material change made during an update skips the rebuild here, while curve type and table
    // edits below call Rebuild without this test.
    if (!IsUpdating()) Rebuild();
    return;
  }
  // Any other id sets nothing: the base object's are not offered.
  ShapeUndoData undo;
  if (propertyId == Ids().curveType) {
    if (!outline_->SetPointKindText(text, UndoOf(blocks, undo))) return;
  } else if (!PropsOf(stairs_).Set(*this, propertyId, text)) {
    return;
  }
  Rebuild();
}

// Asks in the same order as SetProp, so an id is read from the same place it is written to. Keep
// the two in step when a material or a special id is added.
void PoolSeatBase::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (finishMaterial_.GetProp(propertyId, out, blocks)) return;
  if (stairs_ && (nosingMaterial_.GetProp(propertyId, out, blocks) ||
                  tileMaterial_.GetProp(propertyId, out, blocks))) {
    return;
  }
  if (propertyId == Ids().curveType) {
    // The undo data is filled along with the text and stored in blocks, the list from which
    // SetProp takes its undo data when the curve type is set.
    ShapeUndoData undo;
    outline_->GetPointKindText(out, undo);
    paving::StoreUndo(blocks, undo);
    return;
  }
  PropsOf(stairs_).Get(*this, propertyId, out);
}

// Returns one of two tables, shared by seats and by flights. It takes a flag rather than an object
// because ClassPropList needs the table before any object exists. Row order matters: panel records
// and loading name a first and a last row, so a row put between Rise and NumSteps joins both runs.
const PropTable<PoolSeatBase>& PoolSeatBase::PropsOf(bool stairs) {
  using Row = PropRow<PoolSeatBase>;
  // The step and depth values: a missing number reads as 0, and so does
  // one that is not finite; the panel's limits do not hold a set value.
  const auto length = [](int id, const char* key, float PoolSeatBase::*member, double def,
                         PropLimits limits, PropPanel panel) {
    return Row::Field(id, key, member, def).Limits(limits).Panel(panel).Missing(PropMissing::kZero);
  };
  const auto depth = [&](int id) {
    // The limits are wider than the slider: a depth of 90 lies inside -240 to 240 though the
    // slider stops at 60.
    return length(id, "Depth", &PoolSeatBase::depth_, 12.0, PropFinite(-240.0f, 240.0f),
                  PropPanel::Number("Depth", ValueKind::Length).Sliders(0.0f, 60.0f));
  };
  const auto step = [&](int id, const char* key, float PoolSeatBase::*member, double def,
                        const char* label) {
    // Rise and run share the range 4 to 36, and their defaults of 7 and 12 lie inside it.
    return length(id, key, member, def, PropFinite(4.0f, 36.0f),
                  PropPanel::Number(label, ValueKind::Length, 1).Sliders(4.0f, 36.0f));
  };
  // Read from files of the current version only.
  const Row usePool =
      Row::Field(kPropUsePoolMaterial, "UsePoolMaterial", &PoolSeatBase::usePoolMaterial_, 1.0)
          .Panel(PropPanel::Check("Use same material as pool"))
          .Since(kVersion)
          .Missing(PropMissing::kDefault);
  // The nosing and the tile band: set and read, neither shown nor saved.
  const auto finishing = [](std::vector<Row> rows, int addNosing, int nosingSize, int addTile,
                            int tileSize) {
    // Save goes through the whole table, so it is the null key that keeps these rows out of the
    // file. Without a Panel call they have nothing to show, yet SetProp and GetProp still reach
    // them by id.
    rows.push_back(Row::Field(addNosing, nullptr, &PoolSeatBase::addNosing_));
    rows.push_back(Row::Field(nosingSize, nullptr, &PoolSeatBase::nosingSize_, 6.0));
    rows.push_back(Row::Field(addTile, nullptr, &PoolSeatBase::addTile_));
    rows.push_back(Row::Field(tileSize, nullptr, &PoolSeatBase::tileSize_, 6.0));
    return rows;
  };
  // Any integer is taken for the number of steps: 1 to 12 is only the
  // panel's range.
  static constexpr PropParsers kParsers{
      .number = paving::ParsedFloat, .integer = water::ParsedInt, .flag = water::ParsedBool};
  static const PropTable<PoolSeatBase> seat(
      finishing({usePool, depth(PoolSeat::kPropDepth)}, PoolSeat::kPropAddNosing,
                PoolSeat::kPropNosingSize, PoolSeat::kPropAddTile, PoolSeat::kPropTileSize),
      {}, kParsers);
  // UsePoolMaterial is the first keyed row and NumSteps the last, which are the ends of the run
  // that Load names for a flight. Moving either one changes what is read.
  static const PropTable<PoolSeatBase> flight(
      finishing(
          {usePool, step(PoolStairs::kPropRise, "Rise", &PoolSeatBase::rise_, 7.0, "Step rise"),
           step(PoolStairs::kPropRun, "Run", &PoolSeatBase::run_, 12.0, "Step run"),
           depth(PoolStairs::kPropDepth),
           Row::Field(PoolStairs::kPropNumSteps, "NumSteps", &PoolSeatBase::numSteps_, 3.0)
               .Limits(PropShown(1.0f, 12.0f))
               .Panel(PropPanel::Number("Number of steps").Sliders(1.0f, 12.0f))
               .Missing(PropMissing::kZero)},
          PoolStairs::kPropAddNosing, PoolStairs::kPropNosingSize, PoolStairs::kPropAddTile,
          PoolStairs::kPropTileSize),
      {}, kParsers);
  return stairs ? flight : seat;
}

// ---- Design-file keys.

void PoolSeatBase::Save(PersistStream& stream) {
  // Load reads the parts back in this order: base object, version, finish, table values, outline.
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  finishMaterial_.Save(stream);
  PropsOf(stairs_).Save(*this, stream);
  outline_->Save(stream);
}

void PoolSeatBase::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  // A file without the key gives version 0 and so is treated as an older one.
  stream.ReadInt(QLatin1String("Version"), version, 0);
  if (version >= kVersion) {
    finishMaterial_.Load(stream);
  } else {
    // The nosing and tile flags have no file key, so the table cannot set them. For an older file
    // they are switched off here, and the finish material is not read.
    addNosing_ = false;
    addTile_ = false;
  }
  // The version goes along so that the table can leave UsePoolMaterial unread in older files. The
  // run ends at the last keyed row, which differs between seat and flight.
  PropsOf(stairs_).Load(*this, stream, "UsePoolMaterial", stairs_ ? "NumSteps" : "Depth", version);
  outline_->Load(stream);
  // A flight is one curve, whatever the file held.
  if (stairs_) outline_->SetMultiCurve(false);
  Rebuild();
}

// ---- Set-up.

void PoolSeatBase::TakeValuesFrom(const PropRecordList& defaults) {
  // Records missing from the list give 0 or false, not the table's defaults: without its record
  // the pool material flag ends up off, although the table has it on. The caller must rebuild
  // afterwards.
  finishMaterial_.ApplyDefaultProps(defaults);
  const PropIds& ids = Ids();
  // For a seat these three ids are -1, so its rise, run and step count are left untouched.
  if (stairs_) {
    rise_ = defaults.GetFloat(ids.rise, 0.0f);
    run_ = defaults.GetFloat(ids.run, 0.0f);
    numSteps_ = defaults.GetInt(ids.numSteps, 0);
  }
  depth_ = defaults.GetFloat(ids.depth, 0.0f);
  usePoolMaterial_ = defaults.GetBool(kPropUsePoolMaterial, false);
}

void PoolSeatBase::InitFromPoints(const std::vector<Point3>& points,
                                  const std::vector<int32_t>& kinds) {
  // Values and outline are both set before the one rebuild, so the body is not built from a
  // half-filled object. The final true closes the outline.
  TakeValuesFrom(DefaultList());
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  Rebuild();
}

// Takes over any shape as the outline; the class id of its source is ignored. Without a defaults
// list the object keeps the values it has.
void PoolSeatBase::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  // These options follow the copy so that they hold whatever shape came in: a seat may have
  // several curves, a flight has one, and both are closed.
  outline_->SetMultiCurve(!stairs_);
  outline_->SetClosed(true, false);
  if (defaults) TakeValuesFrom(*defaults);
  Rebuild();
}
