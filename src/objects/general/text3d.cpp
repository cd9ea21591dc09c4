#include "objects/general/text3d.h"

#include <algorithm>
#include <cmath>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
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

constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;

constexpr const char* kDefaultFont = "Arial";

uint32_t gModelCounter = 0;
Text3DBodyMaker* gMaker = nullptr;

float Parsed(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

int ParsedInt(const QString& text) { return static_cast<int>(platform::ParseCInteger(text)); }

QString FloatText(float value) { return platform::CFormat("%f", value); }

int ClampStyle(int style) { return std::clamp(style, 0, 3); }
int ClampAlign(int align) { return std::clamp(align, 0, 2); }

PropRecord LengthRecord(int id, float value, float minimum, float maximum, const char* label,
                        float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0, minimum,
                               maximum, QString::fromLatin1(label), sliderMinimum, sliderMaximum,
                               1, 0);
}

PropRecord AngleRecord(int id, float value, float maximum, const char* label) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Angle), value, 0, 0.0f, maximum,
                               QString::fromLatin1(label), kPropNoSelection, kPropNoValue, 1, 0);
}

// The records after the title and the group, in the panel's order.
void AddRecords(PropRecordList& list, const QString& text, const QString& font, int style,
                int align, float height, float depth, float angle, float tilt, float elevation,
                uint32_t colour, bool showLivewalk) {
  list.Add(PropRecord(Text3D::kPropText, text, kUIText, QStringLiteral("Text"), QString()));
  list.Add(PropRecord(Text3D::kPropFont, font, kUIFontListBox, QString(), QString()));
  list.Add(PropRecord::InitIndex(Text3D::kPropStyle, style, kUIListBox,
                                 QStringLiteral("Style,Regular,Italic,Bold,Bold italic"),
                                 QString(), 0));
  list.Add(PropRecord::InitIndex(Text3D::kPropAlign, align, kUIListBox,
                                 QStringLiteral("Alignment,Left,Center,Right"), QString(), 0));
  list.Add(LengthRecord(Text3D::kPropHeight, height, Text3D::kMinHeight, Text3D::kMaxHeight,
                        "Height", kPropNoSelection, kPropNoValue));
  list.Add(LengthRecord(Text3D::kPropDepth, depth, 1.0f, 48.0f, "Depth", kPropNoSelection,
                        kPropNoValue));
  list.Add(AngleRecord(Text3D::kPropAngle, angle, 360.0f, "Angle"));
  list.Add(AngleRecord(Text3D::kPropTilt, tilt, 90.0f, "Tilt angle"));
  list.Add(LengthRecord(Text3D::kPropElevation, elevation, -1800.0f, 1800.0f, "Elevation", 0.0f,
                        360.0f));
  list.Add(PropRecord::InitColor(Text3D::kPropColor, colour, kUIColor, QStringLiteral("Color")));
  list.Add(PropRecord::InitInt(Text3D::kPropShowLivewalk, showLivewalk ? 1 : 0,
                               QStringLiteral("Show in Livewalk Walkthrough"), kUICheckbox,
                               QString(), 0));
}

PropRecord OptionsGroup(const QString& className) {
  return PropRecord(Text3D::kPropOptionsGroup, QStringLiteral("Options"), kUIGroup,
                    QStringLiteral("1"), className);
}

bool IsFilled(const BoundingBox& box) { return box.min.x <= box.max.x; }

Point3 Normalised(const Point3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? Point3(v.x / length, v.y / length, v.z / length) : v;
}

}  // namespace

Text3DBodyMaker::~Text3DBodyMaker() = default;

Text3DBodyMaker* GetText3DBodyMaker() { return gMaker; }

Text3DBodyMaker* SetText3DBodyMaker(Text3DBodyMaker* maker) {
  Text3DBodyMaker* previous = gMaker;
  gMaker = maker;
  return previous;
}

Text3D::Text3D(int id, uint32_t serial) : Object(id, serial), modelNumber_(++gModelCounter) {
  // Lettering neither receives nor casts shadows and is not a material.
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectCanListMaterials, false);
  font_ = FindPlanFont(QString::fromLatin1(kDefaultFont), QString::fromLatin1(kDefaultFont));
  color_ = DefaultColor();
  showLivewalk_ = DefaultShowLivewalk();
}

uint32_t Text3D::DefaultColor() { return IsPhotoEdition() ? kPhotoColor : kProColor; }

bool Text3D::DefaultShowLivewalk() { return IsPhotoEdition(); }

Text3D::~Text3D() { held_.Release(gMaker); }

QString Text3D::GetModelName() const { return platform::CFormat("Text%u", modelNumber_); }

QString Text3D::GetFontName() const { return GetPlanFontName(font_); }

Text3DBodyMaker* Text3D::CurrentMaker() { return held_.Take(gMaker, GetModelName()); }

void Text3D::Update() {
  if (HasFlags(kObjectRaisedChanged)) Rebuild();
}

void Text3D::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("FileVersion", kFileVersion);
  stream.WritePoint3("Pos", pos_);
  stream.WriteText("Text", text_);
  stream.WriteString("Font", GetFontName());
  stream.WriteInt("Align", align_);
  stream.WriteUInt("Style", static_cast<uint32_t>(style_));
  stream.WriteFloat("Height", height_);
  stream.WriteFloat("Depth", depth_);
  stream.WriteUInt("Color", color_);
  stream.WriteFloat("Angle", angle_);
  stream.WriteFloat("Tilt", tilt_);
  stream.WriteFloat("Elevation", elevation_);
  stream.WriteBool("ShowLivewalk", showLivewalk_ ? 1 : 0);
}

void Text3D::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("FileVersion", version, 0);
  stream.ReadPoint3("Pos", pos_, Point3());
  stream.ReadText("Text", text_, QStringLiteral("Text"));
  QString font;
  stream.ReadString("Font", font, QString::fromLatin1(kDefaultFont));
  int32_t align = 0;
  stream.ReadInt("Align", align, 0);
  uint32_t style = 0;
  stream.ReadUInt("Style", style, 0);
  stream.ReadFloat("Height", height_, 48.0f);
  stream.ReadFloat("Depth", depth_, 12.0f);
  stream.ReadUInt("Color", color_, DefaultColor());
  stream.ReadFloat("Angle", angle_, 0.0f);
  stream.ReadFloat("Tilt", tilt_, 90.0f);
  stream.ReadFloat("Elevation", elevation_, 0.0f);
  stream.ReadBool("ShowLivewalk", showLivewalk_, showLivewalk_);
  // A damaged file must not place or size the lettering by values that
  // are not numbers, nor pick an entry outside the style and alignment
  // lists.
  pos_ = FiniteOr(pos_, Point3());
  height_ = FiniteOr(height_, 48.0f);
  depth_ = FiniteOr(depth_, 12.0f);
  angle_ = FiniteOr(angle_, 0.0f);
  tilt_ = FiniteOr(tilt_, 90.0f);
  elevation_ = FiniteOr(elevation_, 0.0f);
  align_ = ClampAlign(align);
  style_ = ClampStyle(style > 3u ? 3 : static_cast<int>(style));
  font_ = FindPlanFont(font, QString::fromLatin1(kDefaultFont));
  fileVersion_ = version;
  placingStored_ = true;
  Rebuild();
  placingStored_ = false;
  fileVersion_ = -1;
}

Model* Text3D::GetModel() const {
  if (!showLivewalk_ && WalkthroughRunningInScene()) return nullptr;
  return held_.Live(gMaker) != nullptr ? held_.Get() : nullptr;
}

void Text3D::Rebuild() {
  Text3DBuild built;
  if (Text3DBodyMaker* maker = CurrentMaker()) {
    built = maker->Build(*held_.Get(), text_, font_, style_, align_, depth_, color_);
  }
  local_ = built.local;
  scale_ = built.tallest > 0.0f ? height_ / built.tallest : 1.0f;
  if (!std::isfinite(scale_)) scale_ = 1.0f;
  // Texts saved before the version key were placed by their first line's
  // top: they move by one line so that they stand where they were.
  if (fileVersion_ == 0) pos_.z += scale_ * built.lineSpacing;
  Place();
}

void Text3D::Place() {
  const float drop = IsFilled(local_) ? -local_.min.z * scale_ : 0.0f;
  float ground = pos_.y;
  if (!placingStored_) {
    const float found = GroundHeightUnder(*this, pos_);
    if (IsUpdating()) {
      ground = std::max(found, pos_.y);
    } else {
      ground = found;
      pos_.y = found;
    }
  }
  const float base = ground + elevation_ + std::cos(tilt_ * kDegreesToRadians) * drop;
  Matrix4 m;
  m.Scale(scale_, 1.0f, scale_);
  m.RotateX((tilt_ - 90.0f) * kDegreesToRadians);
  m.RotateY(-angle_ * kDegreesToRadians);
  m.AddTranslationXYZ(pos_.x, base, pos_.z);
  root_ = m;
  if (Text3DBodyMaker* maker = held_.Live(gMaker)) maker->Place(*held_.Get(), root_);
  UpdateIndex();
}

void Text3D::InitAt(const Point3& position, const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  pos_ = FiniteOr(position, Point3());
  style_ = ClampStyle(list.GetInt(kPropStyle, 0));
  text_ = list.GetString(kPropText, QStringLiteral("3D Text"));
  const QString font = list.GetString(kPropFont, QString::fromLatin1(kDefaultFont));
  align_ = ClampAlign(list.GetInt(kPropAlign, 0));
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

void Text3D::MoveTo(const Point3& point) {
  pos_.x = FiniteOr(point.x, pos_.x);
  pos_.z = FiniteOr(point.z, pos_.z);
  Place();
}

void Text3D::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (GetModel() == nullptr) return;
  held_.Live(gMaker)->Pick(*held_.Get(), context, *this);
}

bool Text3D::GetScreenRect(ScreenRect& out, int) {
  Text3DBodyMaker* maker = held_.Live(gMaker);
  return maker != nullptr && maker->GetScreenRect(*held_.Get(), out);
}

BoundingBox Text3D::GetBounds() const {
  if (!IsFilled(local_)) {
    const Point3 base(pos_.x, pos_.y + elevation_, pos_.z);
    return BoundingBox(base, base);
  }
  BoundingBox placed = local_;
  placed.Transform(root_);
  return placed;
}

void Text3D::CollectResources(std::vector<Resource*>& list) {
  if (Text3DBodyMaker* maker = held_.Live(gMaker)) maker->CollectResources(*held_.Get(), list);
}

int Text3D::EndUpdate() {
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void Text3D::GetCenter(Point3& out) const { out = Point3(pos_.x, pos_.y + elevation_, pos_.z); }

void Text3D::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

float Text3D::GetAngle() const { return angle_ * kDegreesToRadians; }

void Text3D::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool vertical,
                  bool snap) {
  if (vertical) {
    elevation_ = FiniteOr(anchor.y + offset.y, elevation_);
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
  angle_ = FiniteOr(WrapAngle2Pi(startAngle - angle) * kRadiansToDegrees, angle_);
  Place();
}

void Text3D::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                   const Point3& startScale, const Point3& addedScale) {
  const Point3 scaled = PlanScaledAbout(centre, startPosition, addedScale);
  pos_.x = FiniteOr(scaled.x, pos_.x);
  pos_.z = FiniteOr(scaled.z, pos_.z);
  height_ = std::clamp(FiniteOr((addedScale.x + 1.0f) * startScale.x, height_), kMinHeight,
                       kMaxHeight);
  Rebuild();
}

void Text3D::BakeTransform(const Matrix4& matrix) {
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
  if (upward > 0.0f) {
    if (z.z < 0.0f) {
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
      pos = pos + x * size.x;
      if (align_ == kAlignLeft) align_ = kAlignRight;
      else if (align_ == kAlignRight) align_ = kAlignLeft;
    }
  }
  pos_ = FiniteOr(pos, pos_);
  angle_ = FiniteOr(WrapDegrees(-AngleInGroundPlanePlus90(z) * kRadiansToDegrees), angle_);
  Rebuild();
}

void Text3D::SetProp(int propertyId, const QString& text, const BlobList*) {
  switch (propertyId) {
    case kPropText: text_ = text; break;
    case kPropFont: font_ = FindPlanFont(text, QString::fromLatin1(kDefaultFont)); break;
    case kPropAlign: align_ = ClampAlign(ParsedInt(text)); break;
    case kPropStyle: style_ = ClampStyle(ParsedInt(text)); break;
    case kPropHeight: height_ = Parsed(text, height_); break;
    case kPropDepth: depth_ = Parsed(text, depth_); break;
    case kPropColor:
      color_ = static_cast<uint32_t>(platform::ParseCInteger(text));
      break;
    case kPropAngle: angle_ = Parsed(text, angle_); Place(); return;
    case kPropTilt: tilt_ = Parsed(text, tilt_); Place(); return;
    case kPropElevation: elevation_ = Parsed(text, elevation_); Place(); return;
    case kPropShowLivewalk: showLivewalk_ = ParsedInt(text) > 0; return;
    default: return;
  }
  Rebuild();
}

void Text3D::GetProp(int propertyId, QString& out, BlobList*) const {
  switch (propertyId) {
    case kPropText: out = text_; break;
    case kPropFont: out = GetFontName(); break;
    case kPropAlign: out = platform::CFormat("%d", align_); break;
    case kPropStyle: out = platform::CFormat("%d", style_); break;
    case kPropHeight: out = FloatText(height_); break;
    case kPropDepth: out = FloatText(depth_); break;
    case kPropAngle: out = FloatText(angle_); break;
    case kPropTilt: out = FloatText(tilt_); break;
    case kPropElevation: out = FloatText(elevation_); break;
    case kPropColor: out = platform::CFormat("%u", color_); break;
    case kPropShowLivewalk: out = platform::CFormat("%d", showLivewalk_ ? 1 : 0); break;
    default: break;
  }
}

void Text3D::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kTextNameId), kUITitle,
                        QString(), QString()));
  }
  list.Add(OptionsGroup(GetClassName()));
  AddRecords(list, text_, GetFontName(), style_, align_, height_, depth_, angle_, tilt_,
             elevation_, color_, showLivewalk_);
}

PropRecordList& Text3D::ClassPropList() {
  // One list per edition: their colour and walkthrough defaults differ.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kTextNameId), kUITitle,
                        QString(), QString()));
    list.Add(OptionsGroup(QStringLiteral("Text")));
    AddRecords(list, QStringLiteral("3D Text"), QString::fromLatin1(kDefaultFont), 0, 0, 48.0f,
               12.0f, 0.0f, 90.0f, 0.0f, DefaultColor(), DefaultShowLivewalk());
  }
  return list;
}

void CreatorText3D::BuildPropList() { RegisterDefaultProps(kClassText, &Text3D::ClassPropList()); }

ControlCreator* GetCreatorText3D() {
  static CreatorText3D creator;
  return &creator;
}
