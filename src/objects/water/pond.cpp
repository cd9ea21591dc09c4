#include "objects/water/pond.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "objects/builders/waterbedrows.h"
#include "objects/water/pool.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;       // "Edit %s"
constexpr int kAddFormatId = 6438;        // "Add %s"
constexpr int kOptionsId = 6229;          // "Options"
constexpr int kDepthId = 6423;            // "Depth"
constexpr int kRipplesId = 8415;          // "Add water ripples"
constexpr int kNightGlowId = 8433;        // "Brighten water at night"
constexpr int kImprovedId = 8416;         // "Improved water quality (slower)"
constexpr int kEditBorderId = 9319;       // "Edit Border<#4>"
constexpr int kVolumeId = 6697;           // "Volume"
constexpr const char* kFillLabel = "Fill material";
constexpr const char* kFillName = "Pond Fill";

using waterbed::Text;

QString PondName() { return ClassNameOf(kClassPond); }

QString TitleText(int formatId) { return platform::FormatWithArg(Text(formatId), PondName()); }

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

QString FloatText(float value) { return QString::asprintf("%f", value); }

float gWaterTransparency = -1.0f;

}  // namespace

// ---- Construction.

float Pond::WaterTransparency() {
  if (gWaterTransparency < 0.0f) {
    gWaterTransparency = ReadNaturalWaterTransparency();
  }
  return gWaterTransparency;
}

Pond::Pond(int id, uint32_t serial)
    : WaterBed(id, serial, kUpdatePriority, kDefaultRockSize, kClassId,
               QString::fromLatin1(kFillLabel), kFillName) {
  Pool::NightGlowFactor();
  Pool::RippleFactor();
  waterTransparency_ = WaterTransparency();
}

// The fish go first, then the bed's water and rocks (the members do it).
Pond::~Pond() = default;

// ---- Set-up.

void Pond::ApplyWaterValues(const PropRecordList& list) {
  SetTopologyHeight(-Finite(list.GetFloat(kPropDepth, 0.0f), 0.0f));
  // A size that lays no rocks (missing, 0, below) keeps the pond's.
  rocks_.ApplySizeAndSmooth(list, 0.0f);
  waterLevelPercent_ = Finite(list.GetFloat(kPropWaterLevel, 0.0f), 0.0f);
  addRipples_ = list.GetBool(kPropRipples, false);
  nightGlow_ = list.GetBool(kPropNightGlow, false);
  improvedWater_ = list.GetBool(kPropImprovedWater, false);
}

void Pond::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          const PropRecordList& defaults) {
  ApplyWaterValues(defaults);
  rocks_.SetBorder(defaults.GetBool(kPropRockBorder, false));
  // The options panel offers the taper beside the depth: the pond takes it
  // as it takes the depth.
  SetTopologyTaper(Finite(defaults.GetFloat(Region::kPropTaper, 0.0f), 0.0f));
  GetMaterial().SetTextureFromProps(defaults);
  rocks_.GetMaterial().ApplyDefaultProps(defaults);
  // Rocks along every edge; the corners mitred, as a saved outline reads
  // them back.
  RockEdging::SetUpOutline(*GetShape(), points, kinds, true);
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

void Pond::InitFromShape(const Shape& source, int classId, PropRecordList* defaults) {
  RockEdging::TakeOverOutline(*GetShape(), source, classId != kClassId);
  if (defaults) {
    GetMaterial().SetTextureFromProps(*defaults);
    rocks_.GetMaterial().ApplyDefaultProps(*defaults);
    ApplyWaterValues(ClassPropList());
    AssignRenderPriority();
    Region::SetUpdatePriority(kUpdatePriority);
  }
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Pond::Save(PersistStream& stream) {
  stream.WriteInt("PondFileVersion", kFileVersion);
  rocks_.SaveMaterialSizeSmooth(stream);
  Props().Save(*this, stream, "WaterLevel", "WaterLevel");
  rocks_.SaveBorder(stream);
  Props().Save(*this, stream, "AddRipples", "AddNightGlow");
  SaveRegion(stream);
}

void Pond::Load(PersistStream& stream) {
  int32_t version = 0;
  stream.ReadInt("PondFileVersion", version, 0);
  if (version >= kFileVersion) {
    rocks_.GetMaterial().Load(stream);
  } else {
    QString texture;
    stream.ReadString("RockTex", texture, QString::fromLatin1(kRockTexture));
    rocks_.SetOldTexture(texture);
  }
  // A stored size that lays no rocks keeps the pond's too.
  rocks_.LoadSizeAndSmooth(stream);
  // The pond's own keys are read whatever the version.
  Props().Load(*this, stream, "WaterLevel", "WaterLevel", kFileVersion);
  rocks_.LoadBorder(stream, rocks_.GetBorder());
  Props().Load(*this, stream, "AddRipples", "AddNightGlow", kFileVersion);
  LoadRegion(stream, true);
  Region::SetUpdatePriority(kUpdatePriority);
}

// ---- Properties.

const PropTable<Pond>& Pond::Props() {
  using Rows = waterbed::BedRows<Pond>;
  using Row = Rows::Row;
  static constexpr auto kRebuild = [](Pond& pond) { pond.Rebuild(kRebuildEdit); };
  // A stored number that is not finite (a damaged file) keeps the value
  // the field had; a missing flag gives its default.
  static const PropTable<Pond> table(
      {Rows::Depth(kDepthId,
                   [](Pond& pond, float depth) {
                     if (std::fabs(depth - pond.GetDepth()) < waterbed::kSameValue) return;
                     // The region's height: it also drops the old cut when
                     // the new one is flat, and rebuilds.
                     pond.Region::SetProp(Region::kPropHeight, FloatText(-depth));
                   }),
       Rows::Taper(), Rows::WaterLevel<&Pond::waterLevelPercent_>(PropHold::kAny),
       Rows::WaterLevelFile<&Pond::waterLevelPercent_>(PropHold::kFinite),
       // Takes effect when the water is next built.
       Row::Field(kPropRipples, "AddRipples", &Pond::addRipples_)
           .Panel(PropPanel::Check(kRipplesId))
           .Missing(PropMissing::kDefault),
       Row::Field(kPropNightGlow, "AddNightGlow", &Pond::nightGlow_, 1.0)
           .Panel(PropPanel::Check(kNightGlowId))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropImprovedWater, "ImprovedWater", &Pond::improvedWater_)
           .Panel(PropPanel::Check(kImprovedId))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild)},
      {.order = {"WaterLevel", "AddRipples", "ImprovedWater", "AddNightGlow"}}, waterbed::kParsers);
  return table;
}

void Pond::GetProps(PropRecordList& list) {
  AddRegionHead(list, TitleText(kEditFormatId));
  const QString name = PondName();
  list.Add(waterbed::Group(Region::kPropOptionsGroup, kOptionsId, true, name));
  Props().AddRecords(*this, list);
  AddBedTail(list, name, kEditBorderId);
  list.Add(PropRecord(kPropVolume, FormatValue(ValueKind::Volume, Volume(), 0), kUIStatic,
                      Text(kVolumeId), QString()));
}

void Pond::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (rocks_.GetProp(propertyId, out, blocks)) return;
  if (!Props().Get(*this, propertyId, out)) Region::GetProp(propertyId, out, blocks);
}

void Pond::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (rocks_.SetProp(propertyId, text, blocks)) {
    case RockEdging::PropChange::kRocks:
      // The rock values rebuild only the rocks (and the bounds, which reach
      // out by the rock size).
      BuildRocks();
      UpdateBounds();
      UpdateIndex();
      return;
    case RockEdging::PropChange::kKept: return;
    case RockEdging::PropChange::kNotRock: break;
  }
  if (!Props().Set(*this, propertyId, text)) Region::SetProp(propertyId, text, blocks);
}

PropRecordList& Pond::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
  // The region's records but its options (the corner type kept) and
  // border; the fill material takes the region's place.
  for (const PropRecord& record : Region::ClassPropList().Records()) {
    const int id = record.id;
    if (id == Region::kPropTitle ||
        (id >= Region::kPropOptionsGroup && id <= Region::kPropCurveType) ||
        (id >= Region::kPropBorderGroup && id <= Region::kPropBorderWidth))
      continue;
    list.Add(record);
  }
  AddFillDefault(list, kClassId, kFillName);
  list.Add(waterbed::Group(Region::kPropOptionsGroup, kOptionsId, true, PondName()));
  Props().AddDefaultRecords(list);
  waterbed::AddOutlineRecords<Pond>(list, kPointSpline);
  RockEdging::AddClassProps(list, kClassId, kDefaultRockSize);
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorPond() {
  static CreatorPond creator;
  return &creator;
}
