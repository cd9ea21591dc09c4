/*
 * Shows an embedded document on the plan as a flat card with a name and a border, and lets it be
 * placed, picked and saved. Position, size, angle and flags are the stored state; UpdateGeometry
 * turns them into matrix_ and from that into the bounds and the pick outline, so edits of the
 * placement end there. DrawPlan and HitTest read the result. The object owns its item: Update asks
 * it whether a redraw is due, and takes the object out of the scene when there is no item. Width,
 * height and scale-evenly are set by hand in SetProp, the other properties through the table.
 */
#include "objects/plan/cadole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/document.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/leaderlabelrows.h"
#include "objects/plan/linestylerow.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/strings.h"

using namespace leaderlabel;

namespace {

// String ids.
constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kObjectNameId = 1592;   // "Embedded Object" (the command's first line)
constexpr int kWidthId = 6373;        // "Width"
constexpr int kHeightId = 6407;       // "Height"
constexpr int kAngleId = 6322;        // "Angle"
constexpr int kTransparencyId = 6409;  // "Transparency"

// The byte block of the width, height and scale-evenly values that keeps
// both sides for undo.
constexpr int kSizeBlob = 0;
// Width first, then height. SetProp ignores a block of another length, so GetProp and SetProp must
// agree on this layout.
constexpr uint32_t kSizeBytes = 2 * sizeof(float);

// aspect_ is used as a divisor, so a ratio closer to zero than this is replaced by 1.
constexpr float kMinAspect = 0.00001f;
// The box starts inside out, minimum above maximum, so that the first corner added sets both ends.
constexpr float kEmptyMin = 9999999.0f;
// The card's name: this share of the card's height, at most this many
// inches per character of its width.
constexpr float kNameHeightShare = 0.12f;
constexpr float kNameWidthPerChar = 0.6f;

// An extent that is missing or damaged.
constexpr int kUnknownExtent = 100;

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId),
                                 GetResourceStringLine(0, kObjectNameId));
}

bool ParseFlag(const QString& text) { return ParseInteger(text) > 0; }

}  // namespace

CadOle::CadOle(int id, uint32_t serial) : CadObject(id, serial) {}

// Normally the unique_ptr deletes the item. During shutdown release() gives up the pointer without
// running the item's destructor.
CadOle::~CadOle() {
  // While the program shuts down the document goes with everything else.
  if (item_ && GetAppServices()->IsShuttingDown()) (void)item_.release();
}

// Takes over the item and destroys the one held before; null is allowed. The aspect is not
// refreshed here, so a caller follows up with UpdateGeometry, as Load does.
void CadOle::SetItem(std::unique_ptr<OleItem> item) {
  item_ = std::move(item);
  if (item_) item_->SetOwner(GetRef());
  redrawPicture_ = true;
}

QString CadOle::GetCardName() const { return GetResourceStringLine(0, kObjectNameId); }

void CadOle::RunVerb(int verb) {
  if (item_) item_->DoVerb(verb);
}

// ---- Set-up and geometry.

void CadOle::SetupAt(const Point3& position) {
  AssignTopRenderPriority();
  position_ = position;
  const PropRecordList& list = ClassPropList();
  // The fallback of 0 has a meaning: UpdateGeometry reads a zero width as "not set" and puts in
  // the default size.
  size_.x = Finite(list.GetFloat(kPropWidth, 0.0f), 0.0f);
  size_.y = Finite(list.GetFloat(kPropHeight, 0.0f), 0.0f);
  angle_ = Finite(list.GetFloat(kPropAngle, 0.0f), 0.0f);
  transparency_ = Finite(list.GetFloat(kPropTransparency, 0.0f), 0.0f);
  scaleEvenly_ = list.GetInt(kPropScaleEvenly, 0) != 0;
  transparentBack_ = list.GetInt(kPropTransparentBack, 0) != 0;
  flipHoriz_ = list.GetInt(kPropFlipHoriz, 0) != 0;
  flipVert_ = list.GetInt(kPropFlipVert, 0) != 0;
  ApplyLineStyleText(lineStyle_, list.GetString(kPropLineStyle, QString()));
  UpdateGeometry(true);
}

void CadOle::UpdateGeometry(bool keepPicture) {
  ScheduleDeferredRebuild();
  if (item_) {
    // The height is raised to at least 1 to avoid a division by zero. An extent of 200 by 100
    // gives an aspect of 2; a width of 0 gives 0, which the next line turns into 1.
    aspect_ = static_cast<float>(item_->Width()) / static_cast<float>(std::max(item_->Height(), 1));
    if (std::fabs(aspect_) < kMinAspect) aspect_ = 1.0f;
  }
  // A zero width replaces both sides, whatever the height was. Otherwise, with even scaling on,
  // the width leads: at aspect 2 a width of 300 forces the height to 150.
  if (size_.x == 0.0f) {
    size_.x = kDefaultWidth;
    size_.y = kDefaultWidth / aspect_;
  } else if (scaleEvenly_) {
    size_.y = size_.x / aspect_;
  }
  // The order matters: the unit square is scaled along its own axes, then turned, then moved.
  // Turning before scaling would skew the card, and moving first would scale and swing its
  // position as well.
  matrix_ = Matrix4::Scaling(size_.x, 1.0f, size_.y) *
            Matrix4::RotationY(-angle_ * kRadiansPerDegree) *
            Matrix4::Translation(position_.x, position_.y, position_.z);
  BoundingBox bounds;
  bounds.min = Point3(kEmptyMin, kEmptyMin, kEmptyMin);
  bounds.max = Point3(-kEmptyMin, -kEmptyMin, -kEmptyMin);
  for (const Point3& corner : GetCorners()) bounds.Extend(corner);
  SetBounds(bounds);
  // The pick outline is the upright rectangle of the bounds, not the turned card: a card of 100 by
  // 100 at 45 degrees gets one about 141 wide. It lies at y = 0, the plane that HitTest
  // intersects.
  outline_.SetPoints({Point3(bounds.min.x, 0.0f, bounds.max.z),
                      Point3(bounds.max.x, 0.0f, bounds.max.z),
                      Point3(bounds.max.x, 0.0f, bounds.min.z),
                      Point3(bounds.min.x, 0.0f, bounds.min.z)},
                     true, nullptr);
  // Passing true does not cancel a redraw that is already pending; only DrawPlan clears the flag.
  if (!keepPicture) redrawPicture_ = true;
  UpdateIndex();
}

// The corners go round the edge in sequence, so the same list serves as a fan for the card and as
// a closed line for the border. They follow matrix_, which must be up to date.
std::vector<Point3> CadOle::GetCorners() const {
  const Point3 unit[4] = {Point3(-0.5f, 0.0f, -0.5f), Point3(-0.5f, 0.0f, 0.5f),
                          Point3(0.5f, 0.0f, 0.5f), Point3(0.5f, 0.0f, -0.5f)};
  std::vector<Point3> corners;
  corners.reserve(4);
  for (const Point3& point : unit) corners.push_back(TransformCoord(point, matrix_));
  return corners;
}

int CadOle::EndUpdate() {
  const int count = CadObject::EndUpdate();
  UpdateGeometry(true);
  return count;
}

// ---- Per frame.

void CadOle::Update() {
  if (!item_) {
    AppLog("Deleting empty CadOle");
    // The object may be gone after this call, so the function returns at once and touches no
    // member.
    if (Scene* scene = GetScene()) scene->DeleteObject(*this, false);
    return;
  }
  // The item's extent may have changed along with its content, so the geometry is worked out again
  // and not just the picture. Clearing the request afterwards keeps it from being served again on
  // the next update.
  if (item_->NeedsRedraw()) {
    UpdateGeometry(false);
    item_->ClearNeedsRedraw();
  }
}

void CadOle::OnPostedEvent(const PostedEvent& event) {
  if (event.kind == 1) Update();
}

// ---- Drawing.

void CadOle::Draw(RenderContext* context) {
  if (context) DrawPlan(*context, 0.0f, 1.0f);
}

void CadOle::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !item_ || !renderer->IsBoxVisible(context, GetBounds())) return;
  // The two factors multiply: a transparency of 80 at an opacity of 0.5 gives 0.2 * 0.5 = 0.1.
  const float alpha = std::clamp((1.0f - transparency_ / 100.0f) * opacity, 0.0f, 1.0f);
  std::vector<Point3> corners = GetCorners();
  if (elevation != kPlanNoElevation) {
    for (Point3& point : corners) point.y = elevation;
  }
  // The card: white, which a transparent background lets through.
  if (!transparentBack_) renderer->DrawFlatColourFan(context, corners, WithOpacity(kCardColour, alpha));

  // The item's name across the middle of the card.
  const QString name = GetCardName();
  // The smaller of two limits wins, so the name fits both ways. On a card of 300 by 150 a name of
  // 15 characters gets min(150 * 0.12, 300 / (0.6 * 15 + 1)) = min(18, 30) = 18. The added 1
  // leaves a margin of one unit of text height.
  const float byHeight = size_.y * kNameHeightShare;
  const float byWidth = name.isEmpty() ? byHeight
                                       : size_.x / (kNameWidthPerChar * static_cast<float>(name.size()) + 1.0f);
  // A scale with a negative factor can make a side negative; the height is then held at zero.
  const float height = std::max(std::min(byHeight, byWidth), 0.0f);
  const float pixels = renderer->ToPixels(context, height);
  if (!name.isEmpty() && pixels > kMinTextPixels) {
    const int font = FindPlanFont(QStringLiteral("Arial"), QStringLiteral("Arial"));
    const Point2 measured = MeasurePlanText(name, font, height, 0);
    const Matrix4 turn = Matrix4::RotationY(-angle_ * kRadiansPerDegree);
    const Point3 anchor =
        position_ + TransformCoord(Point3(-measured.x * 0.5f, 0.0f, measured.y * 0.5f), turn);
    renderer->DrawText(context, renderer->Project(context, anchor), name, font, pixels, 0, 0,
                       WithOpacity(kCardTextColour, alpha), -angle_ * kRadiansPerDegree);
  }
  // Reached only when the card was really drawn: the early return above leaves the flag set while
  // the object is out of view.
  redrawPicture_ = false;

  // The opacity goes into a copy, since writing it to lineStyle_ would fade the stored colour
  // further with each frame. The border follows the opacity only, not the card's transparency.
  PlanLineStyle line = lineStyle_;
  line.colour = WithOpacity(lineStyle_.colour, opacity);
  renderer->DrawPolyline(context, line, corners, true, elevation);
}

// ---- Picking.

void CadOle::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !InPlanCamera()) return;
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  Point3 crossing;
  // The pick segment is cut with the ground plane y = 0; one that does not cross it hits nothing.
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  if (outline_.points.size() < 3 || !outline_.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), -1, 0);
}

bool CadOle::GetScreenRect(ScreenRect& out, int) { return PlanScreenRect(out); }

// ---- Placement.

void CadOle::GetAnchor(Point3& out) const { out = GetBounds().Center(); }

void CadOle::GetAnchorPoint(Point3& out) const { out = GetBounds().Center(); }

void CadOle::GetScale(Point3& out) const { out = Point3(size_.x, 1.0f, size_.y); }

float CadOle::GetAngle() const { return angle_ * kRadiansPerDegree; }

// Works from the start matrix and not from the current position, so repeated calls during one drag
// do not add up. The card is put back on the ground whatever the offset's y.
void CadOle::Move(const Matrix4& start, const Point3&, const Point3& offset, bool, bool) {
  Point3 startPosition;
  start.DecomposePlan(&startPosition, nullptr, nullptr);
  position_ = startPosition + offset;
  position_.y = 0.0f;
  UpdateGeometry(true);
}

void CadOle::Rotate(const Matrix4& start, const Point3& centre, const Point3&, float startAngle,
                    float turn) {
  Point3 startPosition;
  start.DecomposePlan(&startPosition, nullptr, nullptr);
  // The centre is moved to the origin, the turn applied and the centre moved back, so the card
  // swings round it.
  const Matrix4 about = Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                        Matrix4::RotationY(turn) *
                        Matrix4::Translation(centre.x, centre.y, centre.z);
  position_ = TransformCoord(startPosition, about);
  // The angle loses the turn because matrix_ is built with RotationY(-angle_): the position turns
  // by +turn, and the card has to turn the same way.
  angle_ = WrapAngle2Pi(startAngle - turn) * kDegreesPerRadian;
  UpdateGeometry(true);
}

void CadOle::Scale(const Matrix4& start, const Point3& centre, const Point3&,
                   const Point3& scale, const Point3& addedScale) {
  Point3 startPosition;
  Point2 startSize;
  start.DecomposePlan(&startPosition, &startSize, nullptr);
  const Point3 factor = scale + addedScale;
  // The distance from the centre is scaled along with the size. With the centre at x = 100, a
  // start at 160 and a factor of 1.5 the card lands at 190, and a width of 40 becomes 60. With
  // even scaling on, UpdateGeometry then derives the height from the new width.
  position_ = centre + Point3((startPosition.x - centre.x) * factor.x,
                              (startPosition.y - centre.y) * factor.y,
                              (startPosition.z - centre.z) * factor.z);
  size_ = Point2(factor.x * startSize.x, factor.z * startSize.y);
  UpdateGeometry(true);
}

void CadOle::SetMatrix(const Matrix4& matrix) {
  Point3 angles;
  Point3 translation;
  Point3 scale;
  matrix.Decompose(angles, &translation, &scale, nullptr);
  position_ = translation;
  // The sign is reversed for the same reason as in Rotate: matrix_ turns by the negative of
  // angle_.
  angle_ = -angles.y * kDegreesPerRadian;
  size_ = Point2(scale.x, scale.z);
  UpdateGeometry(true);
}

void CadOle::BakeTransform(const Matrix4& matrix) {
  const Matrix4 turn = Matrix4::RotationY(-angle_ * kRadiansPerDegree);
  const Point3 axisZ = TransformCoord(Point3(0.0f, 0.0f, 1.0f), turn);
  const Point3 axisX = TransformCoord(Point3(1.0f, 0.0f, 0.0f), turn);
  // Subtracting the image of the origin removes the translation, leaving only what the matrix does
  // to a direction.
  const Point3 origin = TransformCoord(Point3(), matrix);
  position_ = TransformCoord(position_, matrix);
  position_.y = 0.0f;
  const auto direction = [&](const Point3& axis) {
    Point3 moved = TransformCoord(axis, matrix) - origin;
    const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
    // An axis that the matrix collapses to zero length stays zero instead of being divided by
    // zero.
    if (length > 0.0f) moved = moved * (1.0f / length);
    return moved;
  };
  Point3 movedZ = direction(axisZ);
  Point3 movedX = direction(axisX);
  const auto dot = [](const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  // An axis that comes out pointing against its old direction is recorded as a flip and turned
  // back, so the angle never has to express a mirror. Mirroring x at angle 0 sends (1, 0, 0) to
  // (-1, 0, 0): the product is -1, flipHoriz_ toggles and the axis is (1, 0, 0) again. A half turn
  // toggles both flips, which gives the same picture.
  if (dot(movedZ, axisZ) < 0.0f) {
    flipVert_ = !flipVert_;
    movedZ = movedZ * -1.0f;
  }
  if (dot(movedX, axisX) < 0.0f) {
    flipHoriz_ = !flipHoriz_;
    movedX = movedX * -1.0f;
  }
  angle_ = -WrapAngle2Pi(AngleInGroundPlane(movedX)) * kDegreesPerRadian;
  UpdateGeometry(true);
}

// ---- Properties.

const PropTable<CadOle>& CadOle::Props() {
  using Row = PropRow<CadOle>;
  static constexpr auto kPlace = [](CadOle& ole) { ole.UpdateGeometry(true); };
  // Damaged numbers read must not reach the bounds and the grid index:
  // they read as 0, as missing ones do.
  static constexpr auto kFinite = [](float value) { return Finite(value, 0.0f); };
  // The check boxes; a missing key is off.
  const auto check = [](int32_t id, const char* key, bool CadOle::*member, double def,
                        const char* label, const char* placement) {
    // The default is for new objects and differs from the missing case for "Aspect": a new object
    // scales evenly, while a file without the key loads with it off.
    return Row::Field(id, key, member, def)
        .Panel(PropPanel::Check(label, placement))
        .Missing(PropMissing::kZero);
  };
  // Width and height are set by hand: each may bring the other along.
  static const PropTable<CadOle> table(
      {Row::Number(
           kPropWidth, [](const CadOle& ole) { return ole.size_.x; }, nullptr, kDefaultWidth)
           .Limits(PropShown(1.0f, 18000.0f))
           .Panel(PropPanel::Number(kWidthId, ValueKind::Length)),
       Row::Number(
           kPropHeight, [](const CadOle& ole) { return ole.size_.y; }, nullptr, kDefaultWidth)
           .Limits(PropShown(1.0f, 18000.0f))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length)),
       Row::Field(kPropAngle, "Angle", &CadOle::angle_)
           .Limits(PropShown(0.0f, 360.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Missing(PropMissing::kZero)
           .LoadedBy(+kFinite)
           .Changed(kPlace),
       // Read only by the drawing.
       Row::Field(kPropTransparency, "Transp", &CadOle::transparency_)
           .Limits(PropShown(0.0f, 80.0f))
           .Panel(PropPanel::Number(kTransparencyId))
           .Missing(PropMissing::kZero)
           .LoadedBy(+kFinite),
       // These texts have no entry in the string table.
       check(kPropFlipHoriz, "FlipHoriz", &CadOle::flipHoriz_, 0.0, "Flip horizontal", "0,2")
           .Changed(kPlace),
       check(kPropFlipVert, "FlipVert", &CadOle::flipVert_, 0.0, "Flip vertical", "1,2")
           .Changed(kPlace),
       check(kPropScaleEvenly, "Aspect", &CadOle::scaleEvenly_, 1.0, "Scale evenly", nullptr),
       check(kPropTransparentBack, "TranspBack", &CadOle::transparentBack_, 0.0,
             "Transparent background", nullptr)
           .Changed([](CadOle& ole) { ole.UpdateGeometry(false); }),
       // Read only by the drawing.
       PlanLineStyleRow<CadOle, &CadOle::lineStyle_>(kPropLineStyle)
           .Panel(PropPanel::Of(kUILineStyle, "0"))},
      {.order = {"Angle", "Aspect", "TranspBack", "Transp", "LineStyle", "FlipHoriz", "FlipVert"}},
      {.number = ParseNumber, .integer = ParseInteger});
  return table;
}

void CadOle::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  const bool sizeProp = propertyId == kPropWidth || propertyId == kPropHeight ||
                        propertyId == kPropScaleEvenly;
  // A block from GetProp brings back both sides as they were. The text then sets its own side, and
  // hasBlocks keeps the other from being recomputed from the aspect.
  bool hasBlocks = false;
  if (sizeProp && blocks) {
    uint32_t bytes = 0;
    const uint8_t* saved = blocks->Get(kSizeBlob, &bytes);
    if (saved && bytes == kSizeBytes) {
      float both[2];
      std::memcpy(both, saved, kSizeBytes);
      if (std::isfinite(both[0]) && std::isfinite(both[1])) size_ = Point2(both[0], both[1]);
      hasBlocks = true;
    }
  }
  switch (propertyId) {
    case kPropWidth:
      size_.x = ParseNumber(text, size_.x);
      // At aspect 2 a width of 300 brings a height of 150; in the case below, a height of 100
      // brings a width of 200.
      if (scaleEvenly_ && !hasBlocks) size_.y = size_.x / aspect_;
      break;
    case kPropHeight:
      size_.y = ParseNumber(text, size_.y);
      if (scaleEvenly_ && !hasBlocks) size_.x = size_.y * aspect_;
      break;
    case kPropScaleEvenly: {
      const bool on = ParseFlag(text);
      // Must run before the member is assigned: the height is fitted only on the change from off
      // to on.
      if (on && !scaleEvenly_ && !hasBlocks) size_.y = size_.x / aspect_;
      scaleEvenly_ = on;
      break;
    }
    default:
      // Returns without UpdateGeometry because the rows that affect the placement call it through
      // their Changed hooks.
      Props().Set(*this, propertyId, text);
      return;
  }
  UpdateGeometry(true);
}

void CadOle::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) return;
  if (blocks && (propertyId == kPropWidth || propertyId == kPropHeight ||
                 propertyId == kPropScaleEvenly)) {
    // Both sides are saved for each of the three properties, since setting one can alter the other
    // and the text alone could not restore it.
    const float both[2] = {size_.x, size_.y};
    blocks->Set(both, kSizeBytes, kSizeBlob);
  }
}

// The options group, the table's records, then the item's buttons.
void CadOle::AddRecords(PropRecordList& list, const CadOle* ole) {
  list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassId)));
  if (ole)
    Props().AddRecords(*ole, list);
  else
    Props().AddDefaultRecords(list);
  list.Add(PropRecord(kPropEdit, QStringLiteral("Edit..."), kUIButton, QStringLiteral("0,2"),
                      QString()));
  list.Add(PropRecord(kPropOpen, QStringLiteral("Open..."), kUIButton, QStringLiteral("1,2"),
                      QString()));
}

void CadOle::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, TitleText(kEditFormatId));
  AddRecords(list, this);
}

// The list is filled on first use and returned by reference, so values changed in it persist and
// become the starting values that SetupAt reads.
PropRecordList& CadOle::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, TitleText(kAddFormatId));
    AddRecords(list, nullptr);
  }
  return list;
}

// ---- Persistence.

void CadOle::Save(PersistStream& stream) {
  CadObject::Save(stream);
  stream.WritePoint3("Pos", position_);
  stream.WritePoint2("Size", size_);
  // The table is saved in two ranges because "Extent" stands between them in the stream. Load
  // reads in the same sequence, so a change here needs its counterpart there.
  Props().Save(*this, stream, "Angle", "LineStyle");
  if (item_) {
    stream.WriteIntPair("Extent", item_->Width(), item_->Height());
  } else {
    stream.WriteIntPair("Extent", kUnknownExtent, kUnknownExtent);
  }
  Props().Save(*this, stream, "FlipHoriz", "FlipVert");
  // The item's bytes exactly as they were read; none without an item.
  if (item_) {
    item_->Save(stream);
  } else {
    stream.WriteBlob(nullptr, 0);
  }
}

void CadOle::Load(PersistStream& stream) {
  CadObject::Load(stream);
  int32_t extentWidth = 0;
  int32_t extentHeight = 0;
  stream.ReadPoint3("Pos", position_, Point3());
  stream.ReadPoint2("Size", size_, Point2());
  Props().Load(*this, stream, "Angle", "LineStyle", 0);
  stream.ReadIntPair("Extent", extentWidth, extentHeight, 0, 0);
  Props().Load(*this, stream, "FlipHoriz", "FlipVert", 0);
  // Damaged numbers must not reach the bounds and the grid index.
  position_ = Point3(Finite(position_.x, 0.0f), Finite(position_.y, 0.0f),
                     Finite(position_.z, 0.0f));
  // A width that was missing or damaged is 0 from here on, and UpdateGeometry gives such a card
  // the default size.
  size_ = Point2(Finite(size_.x, 0.0f), Finite(size_.y, 0.0f));

  // The item: its bytes, checked against the file by the stream. A damaged
  // or empty block leaves the object without one; it then leaves the
  // scene at its next update and the rest of the design loads.
  auto item = std::make_unique<OleItem>();
  if (item->Load(stream)) {
    // The extent is set before the item is handed over, as the closing UpdateGeometry takes the
    // aspect from it.
    item->SetExtent(extentWidth, extentHeight);
    SetItem(std::move(item));
  } else {
    AppLog("An embedded document could not be read");
    item_.reset();
  }
  UpdateGeometry(false);
}

// ---- The creator.

ControlCreator* GetCreatorCadOle() {
  // One creator is built on the first call and shared by later ones; callers must not delete it.
  static CreatorCadOle creator;
  return &creator;
}
