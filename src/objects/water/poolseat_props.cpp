// Pool seats and pool stairs: property records, edits, design-file keys,
// the add tool's default lists and the set-up of new seats and stairs.

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/poolseat.h"
#include "objects/water/waterprops.h"
#include "util/units.h"

namespace {

using paving::Checkbox;
using paving::Group;
using paving::LengthRecord;
using paving::ParsedFloat;
using paving::ReadFiniteFloat;
using paving::UndoOf;
using water::ParsedBool;
using water::ParsedInt;

constexpr int kSplineKind = 1;

// "Add %s" or "Edit %s" with the name, in English when the string table
// has no format.
QString Formatted(bool add, const QString& name) {
  const QString title = paving::TitleText(add, name);
  if (!title.isEmpty()) return title;
  return QString(QLatin1String(add ? "Add %s" : "Edit %s")).replace(QLatin1String("%s"), name);
}

PropRecord DepthRecord(int id, float value) {
  return LengthRecord(id, value, 0, -240.0f, 240.0f, QStringLiteral("Depth"), 0.0f, 60.0f);
}

// The step records of the stairs: rise and run, then (after the depth) the
// number of steps.
PropRecord RiseRecord(float value) {
  return LengthRecord(PoolStairs::kPropRise, value, 1, 4.0f, 36.0f, QStringLiteral("Step rise"),
                      4.0f, 36.0f);
}
PropRecord RunRecord(float value) {
  return LengthRecord(PoolStairs::kPropRun, value, 1, 4.0f, 36.0f, QStringLiteral("Step run"),
                      4.0f, 36.0f);
}
PropRecord StepsRecord(int32_t value) {
  return PropRecord::InitIntNumber(PoolStairs::kPropNumSteps, value, 1, 12,
                                   QStringLiteral("Number of steps"), 1, 12);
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
                 intptr_t context) {
  list.Add(PropRecord(PoolSeatBase::kPropTitle, Formatted(true, name), kUITitle,
                      QString(), QString()));
  list.Add(Group(PoolSeatBase::kPropFinishGroup, QStringLiteral("Finish Material"), true,
                 className));
  list.Add(Checkbox(PoolSeatBase::kPropUsePoolMaterial, true,
                    QStringLiteral("Use same material as pool")));
  AddTexturePropRecord(PoolSeatBase::kPropFinishMaterial,
                       QString::fromLatin1(PoolSeatBase::kFinishTexture),
                       QString::fromLatin1(PoolSeatBase::kFinishFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Finishes"), list, context, 0);
  list.Add(Group(PoolSeatBase::kPropOptionsGroup, QStringLiteral("Options"), true, className));
}

}  // namespace

// ---- The two classes.

PoolSeat::PoolSeat(int id, uint32_t serial) : PoolSeatBase(id, serial, false) {}

const PoolSeatBase::PropIds& PoolSeat::Ids() const {
  static constexpr PropIds kIds{kPropDepth,       -1,          -1,
                                -1,               kPropEditPoints, kPropShapeOptions,
                                kPropCurveType,   kPropAddNosing,  kPropNosingSize,
                                kPropAddTile,     kPropTileSize};
  return kIds;
}

QString PoolSeat::DisplayName() const { return QStringLiteral("Pool Seat"); }

PropRecordList& PoolSeat::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  AddListHead(list, QStringLiteral("Pool Seat"), QStringLiteral("PoolSeat"), kClassPoolSeat);
  list.Add(DepthRecord(kPropDepth, 12.0f));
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
  AddListHead(list, QStringLiteral("Pool Stairs"), QStringLiteral("PoolStairs"),
              kClassPoolStairs);
  list.Add(RiseRecord(7.0f));
  list.Add(RunRecord(12.0f));
  list.Add(DepthRecord(kPropDepth, 12.0f));
  list.Add(StepsRecord(3));
  AddShapeRecords(list, kPropEditPoints, kPropShapeOptions, kPropCurveType, kSplineKind);
  return list;
}

void CreatorPoolSeat::BuildPropList() {
  RegisterDefaultProps(kClassPoolSeat, &PoolSeat::ClassPropList());
}

void CreatorPoolStairs::BuildPropList() {
  RegisterDefaultProps(kClassPoolStairs, &PoolStairs::ClassPropList());
}

namespace {
CreatorPoolSeat gPoolSeatCreator;
CreatorPoolStairs gPoolStairsCreator;
}  // namespace

ControlCreator* GetCreatorPoolSeat() { return &gPoolSeatCreator; }
ControlCreator* GetCreatorPoolStairs() { return &gPoolStairsCreator; }

// ---- Property records.

void PoolSeatBase::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Formatted(false, DisplayName()), kUITitle, QString(),
                        QString()));
  }
  const QString className = GetClassName();
  list.Add(Group(kPropFinishGroup, QStringLiteral("Finish Material"), false, className));
  list.Add(Checkbox(kPropUsePoolMaterial, usePoolMaterial_,
                    QStringLiteral("Use same material as pool")));
  finishMaterial_.GetProps(list);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true, className));
  const PropIds& ids = Ids();
  if (stairs_) {
    list.Add(RiseRecord(rise_));
    list.Add(RunRecord(run_));
    list.Add(DepthRecord(ids.depth, depth_));
    list.Add(StepsRecord(numSteps_));
  } else {
    list.Add(DepthRecord(ids.depth, depth_));
  }
  AddShapeRecords(list, ids.editPoints, ids.shapeOptions, ids.curveType,
                  outline_->GetCommonPointKind());
}

void PoolSeatBase::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  bool taken = finishMaterial_.SetProp(propertyId, text, blocks);
  if (!taken && stairs_) {
    taken = nosingMaterial_.SetProp(propertyId, text, blocks) ||
            tileMaterial_.SetProp(propertyId, text, blocks);
  }
  if (taken) {
    if (!IsUpdating()) Rebuild();
    return;
  }
  const PropIds& ids = Ids();
  ShapeUndoData undo;
  if (propertyId == kPropUsePoolMaterial) {
    usePoolMaterial_ = ParsedBool(text);
  } else if (propertyId == ids.depth) {
    depth_ = ParsedFloat(text, depth_);
  } else if (stairs_ && propertyId == ids.rise) {
    rise_ = ParsedFloat(text, rise_);
  } else if (stairs_ && propertyId == ids.run) {
    run_ = ParsedFloat(text, run_);
  } else if (stairs_ && propertyId == ids.numSteps) {
    // Whatever integer the text holds: 1 to 12 is only the panel's range.
    numSteps_ = ParsedInt(text);
  } else if (propertyId == ids.curveType) {
    if (!outline_->SetPointKindText(text, UndoOf(blocks, undo))) return;
  } else if (propertyId == ids.addNosing) {
    addNosing_ = ParsedBool(text);
  } else if (propertyId == ids.nosingSize) {
    nosingSize_ = ParsedFloat(text, nosingSize_);
  } else if (propertyId == ids.addTile) {
    addTile_ = ParsedBool(text);
  } else if (propertyId == ids.tileSize) {
    tileSize_ = ParsedFloat(text, tileSize_);
  } else {
    return;
  }
  Rebuild();
}

void PoolSeatBase::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (finishMaterial_.GetProp(propertyId, out, blocks)) return;
  if (stairs_ && (nosingMaterial_.GetProp(propertyId, out, blocks) ||
                  tileMaterial_.GetProp(propertyId, out, blocks))) {
    return;
  }
  const PropIds& ids = Ids();
  if (propertyId == kPropUsePoolMaterial) {
    out = PropIntText(usePoolMaterial_ ? 1 : 0);
  } else if (propertyId == ids.depth) {
    out = PropFloatText(depth_);
  } else if (stairs_ && propertyId == ids.rise) {
    out = PropFloatText(rise_);
  } else if (stairs_ && propertyId == ids.run) {
    out = PropFloatText(run_);
  } else if (stairs_ && propertyId == ids.numSteps) {
    out = PropIntText(numSteps_);
  } else if (propertyId == ids.curveType) {
    ShapeUndoData undo;
    outline_->GetPointKindText(out, undo);
    paving::StoreUndo(blocks, undo);
  } else if (propertyId == ids.addNosing) {
    out = PropIntText(addNosing_ ? 1 : 0);
  } else if (propertyId == ids.nosingSize) {
    out = PropFloatText(nosingSize_);
  } else if (propertyId == ids.addTile) {
    out = PropIntText(addTile_ ? 1 : 0);
  } else if (propertyId == ids.tileSize) {
    out = PropFloatText(tileSize_);
  }
}

// ---- Design-file keys.

void PoolSeatBase::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  finishMaterial_.Save(stream);
  stream.WriteBool("UsePoolMaterial", usePoolMaterial_ ? 1 : 0);
  if (stairs_) {
    stream.WriteFloat("Rise", rise_);
    stream.WriteFloat("Run", run_);
  }
  stream.WriteFloat("Depth", depth_);
  if (stairs_) stream.WriteInt("NumSteps", numSteps_);
  outline_->Save(stream);
}

void PoolSeatBase::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt(QLatin1String("Version"), version, 0);
  if (version >= kVersion) {
    finishMaterial_.Load(stream);
    stream.ReadBool(QLatin1String("UsePoolMaterial"), usePoolMaterial_, true);
  } else {
    addNosing_ = false;
    addTile_ = false;
  }
  if (stairs_) {
    ReadFiniteFloat(stream, "Rise", rise_, 0.0f);
    ReadFiniteFloat(stream, "Run", run_, 0.0f);
    ReadFiniteFloat(stream, "Depth", depth_, 0.0f);
    stream.ReadInt(QLatin1String("NumSteps"), numSteps_, 0);
  } else {
    ReadFiniteFloat(stream, "Depth", depth_, 0.0f);
  }
  outline_->Load(stream);
  // A flight is one curve, whatever the file held.
  if (stairs_) outline_->SetMultiCurve(false);
  Rebuild();
}

// ---- Set-up.

void PoolSeatBase::TakeValuesFrom(const PropRecordList& defaults) {
  finishMaterial_.ApplyDefaultProps(defaults);
  const PropIds& ids = Ids();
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
  TakeValuesFrom(DefaultList());
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  Rebuild();
}

void PoolSeatBase::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(!stairs_);
  outline_->SetClosed(true, false);
  if (defaults) TakeValuesFrom(*defaults);
  Rebuild();
}
