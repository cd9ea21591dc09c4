/*
 * Keeps a block of lettering as plain keys and derives two things from them: the built body, with
 * its box and scale, and the root matrix that stands it on the ground. Changes to the letters go
 * through Rebuild, which asks the body maker for new lettering and ends in Place; changes of
 * position, angle, tilt or elevation need Place alone. One property table serves saving, loading,
 * the panel and the default list, and its change hooks choose between the two paths. When no maker
 * is registered both steps still run, with the scale at 1, so keys and placement stay usable.
 */
#include "objects/general/text3d.h"

#include <algorithm>
#include <cmath>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "core/walkthroughstate.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/plan/planfonts.h"
#include "platform/cformat.h"
#include "util/edition.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// Tilts at or above this count as lying flat when mirrored.
constexpr float kFlatTilt = 89.99999f;
// A vertical move within this of the ground snaps onto it.
constexpr float kElevationSnap = 6.0f;

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kTextNameId = 6482;    // "3D Text"

// Centre alignment is 1 and has no name here because mirroring leaves it as it is; only the two
// sides swap.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;

constexpr const char* kDefaultFont = "Arial";

// Raised before use, so the first text's model is "Text1". The number is not saved, so a text can
// get another model name in the next run.
uint32_t gModelCounter = 0;

// A value that is not finite leaves the property at its current value.
float Parsed(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

int ParsedInt(const QString& text) { return static_cast<int>(platform::ParseCInteger(text)); }

// Out-of-range list entries go to the nearest end: a style of 7 becomes 3, and -1 becomes 0.
int ClampStyle(int style) { return std::clamp(style, 0, 3); }
int ClampAlign(int align) { return std::clamp(align, 0, 2); }

uint32_t ParsedColour(const QString& text, uint32_t) {
  return static_cast<uint32_t>(platform::ParseCInteger(text));
}

// "Options" in the string table.
constexpr int kOptionsId = 6229;

// An empty box has its minimum above its maximum. Testing x alone is enough as long as boxes grow
// on all three axes together.
bool IsFilled(const BoundingBox& box) { return box.min.x <= box.max.x; }

// A vector of zero length comes back unchanged, which avoids a division by zero.
Point3 Normalised(const Point3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? Point3(v.x / length, v.y / length, v.z / length) : v;
}

}  // namespace

Text3DBodyMaker::~Text3DBodyMaker() = default;

// Sets up keys only. No lettering exists until Rebuild runs, normally through InitAt or Load.
Text3D::Text3D(int id, uint32_t serial) : Object(id, serial), modelNumber_(++gModelCounter) {
  // Lettering neither receives nor casts shadows and is not a material.
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectCanListMaterials, false);
  font_ = FindPlanFont(QString::fromLatin1(kDefaultFont), QString::fromLatin1(kDefaultFont));
  color_ = DefaultColor();
  showLivewalk_ = DefaultShowLivewalk();
}

uint32_t Text3D::DefaultColor() { return IsPhotoEdition() ? kPhotoColor : kProColor; }

bool Text3D::DefaultShowLivewalk() { return IsPhotoEdition(); }

Text3D::~Text3D() { held_.Release(); }

QString Text3D::GetModelName() const { return platform::CFormat("Text%u", modelNumber_); }

QString Text3D::GetFontName() const { return GetPlanFontName(font_); }

// Only Rebuild comes through here to take a model. The other methods ask held_.Live() and do
// without the body when that is null.
Text3DBodyMaker* Text3D::CurrentMaker() { return held_.Take(GetModelName()); }

void Text3D::Update() {
  if (HasFlags(kObjectRaisedChanged)) Rebuild();
}

void Text3D::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("FileVersion", kFileVersion);
  Props().Save(*this, stream);
}

void Text3D::Load(PersistStream& stream) {
  Object::Load(stream);
  // The default of 0 marks a file without the version key, which is the value Rebuild tests for.
  int32_t version = 0;
  stream.ReadInt("FileVersion", version, 0);
  // A file without the text key reads the word itself, not the default.
  text_ = QStringLiteral("Text");
  Props().Load(*this, stream);
  // A damaged file must not place the lettering by values that are not
  // numbers.
  pos_ = FiniteOr(pos_, Point3());
  // Both marks hold for this one Rebuild. The version must return to -1 afterwards, or each later
  // Rebuild of an old text would move it by another line. While placingStored_ is set, Place takes
  // the stored height as the ground instead of searching for it.
  fileVersion_ = version;
  placingStored_ = true;
  Rebuild();
  placingStored_ = false;
  fileVersion_ = -1;
}

Model* Text3D::GetModel() const {
  // A text hidden in the walkthrough cannot be picked either, since HitTest asks here first.
  if (!showLivewalk_ && WalkthroughRunningInScene()) return nullptr;
  return held_.Live() != nullptr ? held_.Get() : nullptr;
}

void Text3D::Rebuild() {
  Text3DBuild built;
  if (Text3DBodyMaker* maker = CurrentMaker()) {
    built = maker->Build(*held_.Get(), text_, font_, style_, align_, depth_, color_);
  }
  local_ = built.local;
  // Height 48 over a tallest line of 2 units gives a scale of 24. With nothing built the tallest
  // line is 0, and the scale stays 1.
  scale_ = built.tallest > 0.0f ? height_ / built.tallest : 1.0f;
  if (!std::isfinite(scale_)) scale_ = 1.0f;
  // Texts saved before the version key were placed by their first line's
  // top: they move by one line so that they stand where they were.
  if (fileVersion_ == 0) pos_.z += scale_ * built.lineSpacing;
  // Must come last: Place reads the new box and scale, and the corrected position.
  Place();
}

void Text3D::Place() {
  // How far the lowest edge lies below the lettering's origin, in scene units: a min.z of -3 at
  // scale 20 gives a drop of 60.
  const float drop = IsFilled(local_) ? -local_.min.z * scale_ : 0.0f;
  float ground = pos_.y;
  if (!placingStored_) {
    const float found = GroundHeightUnder(*this, pos_);
    // During an update the text does not sink and pos_.y is left alone: at height 10 over ground
    // at 4 it stays at 10. Once no update is open, the next Place stores 4.
    if (IsUpdating()) {
      ground = std::max(found, pos_.y);
    } else {
      ground = found;
      pos_.y = found;
    }
  }
  // The cosine raises the text just enough to keep its lowest edge on the ground. With a drop of
  // 60, an upright text (tilt 0) rises by 60, one at 60 degrees by 30, and a flat one by
  // practically nothing.
  const float base = ground + elevation_ + std::cos(tilt_ * kDegreesToRadians) * drop;
  Matrix4 m;
  // The scale comes before the turns, while y is still the lettering's thickness. Its factor there
  // is 1 because the maker has already built the depth in, so letter height and depth stay
  // independent.
  m.Scale(scale_, 1.0f, scale_);
  m.RotateX((tilt_ - 90.0f) * kDegreesToRadians);
  m.RotateY(-angle_ * kDegreesToRadians);
  m.AddTranslationXYZ(pos_.x, base, pos_.z);
  root_ = m;
  // The matrix is kept even without a body, as GetBounds and GetMatrix use it. The index is
  // refreshed last, when the new placement is complete.
  if (Text3DBodyMaker* maker = held_.Live()) maker->Place(*held_.Get(), root_);
  UpdateIndex();
}

// Writes the fields directly, without the table's change hooks, so the single Rebuild at the end
// covers them all. Without a list the class defaults apply.
void Text3D::InitAt(const Point3& position, const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  pos_ = FiniteOr(position, Point3());
  style_ = ClampStyle(list.GetInt(kPropStyle, 0));
  text_ = list.GetString(kPropText, QStringLiteral("3D Text"));
  const QString font = list.GetString(kPropFont, QString::fromLatin1(kDefaultFont));
  align_ = ClampAlign(list.GetInt(kPropAlign, 0));
  // Read as 64 bits because an opaque colour such as 0xFFFFFFFF does not fit a signed 32-bit
  // integer.
  color_ = static_cast<uint32_t>(list.GetInt64(kPropColor, DefaultColor()));
  showLivewalk_ = list.GetInt(kPropShowLivewalk, DefaultShowLivewalk() ? 1 : 0) != 0;
  height_ = FiniteOr(list.GetFloat(kPropHeight, 48.0f), 48.0f);
  depth_ = FiniteOr(list.GetFloat(kPropDepth, 12.0f), 12.0f);
  angle_ = FiniteOr(list.GetFloat(kPropAngle, 0.0f), 0.0f);
  tilt_ = FiniteOr(list.GetFloat(kPropTilt, 90.0f), 90.0f);
  elevation_ = FiniteOr(list.GetFloat(kPropElevation, 0.0f), 0.0f);
  font_ = FindPlanFont(font, QString::fromLatin1(kDefaultFont));
  Rebuild();
}

// The point's y is ignored, since Place finds the ground. A coordinate that is not finite keeps
// the old one on its own axis.
void Text3D::MoveTo(const Point3& point) {
  pos_.x = FiniteOr(point.x, pos_.x);
  pos_.z = FiniteOr(point.z, pos_.z);
  Place();
}

void Text3D::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (GetModel() == nullptr) return;
  // Live() needs no test here: GetModel returns a model only when it is not null.
  held_.Live()->Pick(*held_.Get(), context, *this);
}

bool Text3D::GetScreenRect(ScreenRect& out, int) {
  Text3DBodyMaker* maker = held_.Live();
  return maker != nullptr && maker->GetScreenRect(*held_.Get(), out);
}

BoundingBox Text3D::GetBounds() const {
  // With nothing built, the bounds shrink to a single point at the text's base.
  if (!IsFilled(local_)) {
    const Point3 base(pos_.x, pos_.y + elevation_, pos_.z);
    return BoundingBox(base, base);
  }
  BoundingBox placed = local_;
  placed.Transform(root_);
  return placed;
}

void Text3D::CollectResources(std::vector<Resource*>& list) {
  if (Text3DBodyMaker* maker = held_.Live()) maker->CollectResources(*held_.Get(), list);
}

int Text3D::EndUpdate() {
  const int count = Object::EndUpdate();
  // Runs after the base class has closed its update, so that Place can settle the text on the
  // ground it finds.
  Rebuild();
  return count;
}

void Text3D::GetCenter(Point3& out) const { out = Point3(pos_.x, pos_.y + elevation_, pos_.z); }

// The height here is the elevation alone, without the ground, because a vertical Move adds its
// offset to this value and stores the sum as the new elevation.
void Text3D::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

float Text3D::GetAngle() const { return angle_ * kDegreesToRadians; }

void Text3D::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool vertical,
                  bool snap) {
  if (vertical) {
    elevation_ = FiniteOr(anchor.y + offset.y, elevation_);
    // Works on both sides of the ground: 5 or -5 becomes 0, while 6 stays.
    if (snap && std::fabs(elevation_) < kElevationSnap) elevation_ = 0.0f;
  } else {
    pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
    pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);
  }
  Place();
}

void Text3D::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                    float startAngle, float angle) {
  const Point3 turned = PlanTurnedAbout(centre, startPosition, angle);
  pos_.x = FiniteOr(turned.x, pos_.x);
  pos_.z = FiniteOr(turned.z, pos_.z);
  // The turn is subtracted because Place rotates by the negative of the stored angle. The
  // arguments are in radians, the field in degrees.
  angle_ = FiniteOr(WrapAngle2Pi(startAngle - angle) * kRadiansToDegrees, angle_);
  Place();
}

void Text3D::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                   const Point3& startScale, const Point3& addedScale) {
  const Point3 scaled = PlanScaledAbout(centre, startPosition, addedScale);
  pos_.x = FiniteOr(scaled.x, pos_.x);
  pos_.z = FiniteOr(scaled.z, pos_.z);
  // The added scale is an increment and startScale.x is the starting height: 0.5 on 48 gives 72,
  // and 0.5 on 200 gives 300, held to 240. Depth does not change.
  height_ = std::clamp(FiniteOr((addedScale.x + 1.0f) * startScale.x, height_), kMinHeight,
                       kMaxHeight);
  Rebuild();
}

void Text3D::BakeTransform(const Matrix4& matrix) {
  // Only the turn and the position are transformed. The axes are normalised below, so a scale in
  // the matrix leaves height and depth alone.
  Matrix4 start = Matrix4::RotationY(-angle_ * kDegreesToRadians);
  start.AddTranslation(pos_);
  const Matrix4 t = start * matrix;
  Point3 pos = t.GetTranslation();
  Point3 x = Normalised(TransformCoord(Point3(1.0f, 0.0f, 0.0f), t) - pos);
  Point3 z = Normalised(TransformCoord(Point3(0.0f, 0.0f, 1.0f), t) - pos);
  Point3 size;
  if (IsFilled(local_)) {
    size = Point3((local_.max.x - local_.min.x) * scale_, local_.max.y - local_.min.y,
                  (local_.max.z - local_.min.z) * scale_);
  }
  // X x Z points up only when the transform mirrors.
  const float upward = z.x * x.z - z.z * x.x;
  // Unmirrored axes x = (1,0,0) and z = (0,0,1) give -1; with x turned to (-1,0,0) the result is
  // +1. The mirroring has to be taken out here, because an angle alone cannot express it.
  if (upward > 0.0f) {
    if (z.z < 0.0f) {
      // A flat text mirrored front to back keeps its reading direction: the origin moves to the
      // other edge of the lines and z turns back.
      pos = pos - z * size.z;
      z = z * -1.0f;
      if (tilt_ < kFlatTilt) {
        pos = pos - z * size.y;
        pos = pos + x * size.x;
        if (align_ == kAlignLeft) align_ = kAlignRight;
        else if (align_ == kAlignRight) align_ = kAlignLeft;
        z = z * -1.0f;
      }
    } else {
      // Mirrored sideways, a text that ran from 10 to 110 now runs from -10 to -110. Moving the
      // origin by the width of 100 puts it at -110, from where the letters read forwards again.
      pos = pos + x * size.x;
      if (align_ == kAlignLeft) align_ = kAlignRight;
      else if (align_ == kAlignRight) align_ = kAlignLeft;
    }
  }
  pos_ = FiniteOr(pos, pos_);
  // The angle comes from z alone; x follows from it now that the axes are no longer mirrored.
  angle_ = FiniteOr(WrapDegrees(-AngleInGroundPlanePlus90(z) * kRadiansToDegrees), angle_);
  Rebuild();
}

const PropTable<Text3D>& Text3D::Props() {
  using Row = PropRow<Text3D>;
  // For properties that change the built letters or their scale. Those that only move or turn the
  // body use kPlace and spare the maker a new build.
  static constexpr auto kRebuild = [](Text3D& text) { text.Rebuild(); };
  static constexpr auto kPlace = [](Text3D& text) { text.Place(); };
  const auto length = [](const char* label) {
    return PropPanel::Number(label, ValueKind::Length);
  };
  const auto angle = [](const char* label) { return PropPanel::Number(label, ValueKind::Angle); };
  // Shared by all texts and built once. The order list at the end differs from the order of the
  // rows: it puts Align before Style and Color before Angle. ShowLivewalk needs no change hook
  // because GetModel reads the switch at each call.
  static const PropTable<Text3D> table(
      {Row::Group<kPropOptionsGroup, kOptionsId>(),
       Row::Field(kPropFileOnly, "Pos", &Text3D::pos_).Missing(PropMissing::kZero),
       Row::Field(kPropText, "Text", &Text3D::text_, "3D Text")
           .Multiline()
           .Panel(PropPanel::Of(kUIText, "Text"))
           .Changed(kRebuild),
       Row::Text(
           kPropFont, "Font", [](const Text3D& text) { return text.GetFontName(); },
           [](Text3D& text, const QString& name) {
             // A name that is not found falls back to the default font.
             text.font_ = FindPlanFont(name, QString::fromLatin1(kDefaultFont));
           },
           kDefaultFont)
           .Panel(PropPanel::Of(kUIFontListBox, PropText()))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       // A damaged file must not pick an entry outside the style and
       // alignment lists.
       Row::Field(kPropStyle, "Style", &Text3D::style_)
           .Unsigned()
           .Limits(PropClamped(0.0f, 3.0f))
           .Panel(PropPanel::List("Style,Regular,Italic,Bold,Bold italic"))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropAlign, "Align", &Text3D::align_)
           .Limits(PropClamped(0.0f, 2.0f))
           .Panel(PropPanel::List("Alignment,Left,Center,Right"))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropHeight, "Height", &Text3D::height_, 48.0)
           .Limits(PropFinite(kMinHeight, kMaxHeight))
           .Panel(length("Height"))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropDepth, "Depth", &Text3D::depth_, 12.0)
           .Limits(PropFinite(1.0f, 48.0f))
           .Panel(length("Depth"))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropAngle, "Angle", &Text3D::angle_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(angle("Angle"))
           .Missing(PropMissing::kDefault)
           .Changed(kPlace),
       Row::Field(kPropTilt, "Tilt", &Text3D::tilt_, 90.0)
           .Limits(PropFinite(0.0f, 90.0f))
           .Panel(angle("Tilt angle"))
           .Missing(PropMissing::kDefault)
           .Changed(kPlace),
       Row::Field(kPropElevation, "Elevation", &Text3D::elevation_)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(length("Elevation").Sliders(0.0f, 360.0f))
           .Missing(PropMissing::kDefault)
           .Changed(kPlace),
       Row::Field(kPropColor, "Color", &Text3D::color_,
                  PropDefault::Editions(kProColor, kPhotoColor))
           .Panel(PropPanel::Colour("Color"))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropShowLivewalk, "ShowLivewalk", &Text3D::showLivewalk_,
                  PropDefault::Editions(0.0, 1.0))
           .Panel(PropPanel::Check("Show in Livewalk Walkthrough"))},
      {.order = {"Pos", "Text", "Font", "Align", "Style", "Height", "Depth", "Color", "Angle",
                 "Tilt", "Elevation", "ShowLivewalk"}},
      {.number = Parsed, .integer = ParsedInt, .colour = ParsedColour});
  return table;
}

void Text3D::SetProp(int propertyId, const QString& text, const BlobList*) {
  Props().Set(*this, propertyId, text);
}

void Text3D::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void Text3D::GetProps(PropRecordList& list) {
  // The title goes only into an empty list; a list that already has records gets just the text's
  // properties added.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kTextNameId), kUITitle,
                        QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

PropRecordList& Text3D::ClassPropList() {
  // One list per edition: their colour and walkthrough defaults differ.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled on first use. Callers get the list itself, so values changed in it carry over to the
  // texts InitAt sets up later.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kTextNameId), kUITitle,
                        QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorText3D() {
  static CreatorText3D creator;
  return &creator;
}
