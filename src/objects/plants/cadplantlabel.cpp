/*
 * Draws a plant's picture in a frame at the end of a leader, with a text that can carry the
 * plant's names. Setting defaults, changing the path and loading all end in SetPath, which chooses
 * the picture and calls Rebuild. Rebuild derives the frame, trimmed leader, arrow, text block and
 * bounds from the stored settings and the outline. DrawPlan and HitTest only read those results,
 * so a changed setting needs a Rebuild before it shows. The picture is a separate CadSymbol held
 * by reference, and it can be absent.
 */
#include "objects/plants/cadplantlabel.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/leaderlabelrows.h"
#include "objects/plan/planfonts.h"
#include "objects/plants/plantdefaults.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/strings.h"

using namespace leaderlabel;

namespace {

constexpr int kPlantId = 6095;         // "Plant"
constexpr int kPlantsCategoryId = 5328;  // "Plants"
constexpr int kSizeId = 6323;          // "Size"
constexpr int kTextId = 6398;          // "Text"
constexpr int kRenderingSymbolId = 7067;  // "Rendering symbol for %s..."

// The file kind of a model.
constexpr int kFileTypeModel = 2;
// The frame's margin around the picture, of its larger side.
constexpr float kFrameMargin = 0.05f;
// The gap between picture and text: 1.2 spaces across, 0.15 of a line
// along.
constexpr float kGapAcross = 1.2f;
constexpr float kGapAlong = 0.15f;

constexpr const char* kPatternTokenCommon = "<COM>";
constexpr const char* kPatternTokenBotanical = "<BOT>";

bool ShuttingDown() { return GetAppServices()->IsShuttingDown(); }

}  // namespace

PlantLabelPictureMaker::~PlantLabelPictureMaker() = default;

// ---- Construction.

CadPlantLabel::CadPlantLabel(int id, uint32_t serial) : LabelBase(id, serial, kDefaultPattern) {
  // The symbol lives in the control table and the label holds just a reference to it. A control of
  // the wrong class is destroyed at once and the reference is set to null, so the code that tests
  // GetPicture goes on without a picture.
  if (ControlTable* table = ControlTable::Current()) {
    Control* control = table->CreateControl(kClassCadSymbol);
    if (control && !control->IsKindOf(kClassCadSymbol)) {
      table->DestroyControl(control);
      control = nullptr;
    }
    pictureRef_.Set(control);
  }
}

// The symbol goes with its label, but through the deletion queue instead of being destroyed here;
// during shutdown it is left alone.
CadPlantLabel::~CadPlantLabel() {
  CadSymbol* picture = GetPicture();
  ControlTable* table = ControlTable::Current();
  if (picture && table && !ShuttingDown()) table->QueueControlDeletion(picture);
}

CadSymbol* CadPlantLabel::GetPicture() const { return pictureRef_.GetObject<CadSymbol>(); }

// ---- Set-up.

void CadPlantLabel::ApplyDefaults(const std::vector<Point3>& points,
                                  const std::vector<int32_t>& kinds,
                                  const PropRecordList* defaults) {
  // Without a caller's list the class's own defaults apply. The fields are assigned directly,
  // without a Rebuild for each, because SetPath at the end does one for all of them, including the
  // outline set just before it.
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  const QString path = list.GetString(kPropPath, QString());
  size_ = Finite(list.GetFloat(kPropSize, 0.0f), 0.0f);
  arrow_ = list.GetInt(kPropArrow, 0);
  arrowSize_ = Finite(list.GetFloat(kPropArrowSize, 0.0f), 0.0f);
  font_ = FindPlanFont(list.GetString(kPropFont, QStringLiteral("Arial")), QStringLiteral("Arial"));
  text_ = list.GetString(kPropText, QString());
  placement_ = list.GetInt(kPropPlacement, 0);
  // Colours are read as 64-bit because an opaque ARGB value such as 0xFFFFFFFF does not fit a
  // signed 32-bit integer.
  textColour_ = list.GetInt64(kPropTextColour, 0xFFFFFFFFu);
  fillColour_ = list.GetInt64(kPropFillColour, 0xFFFFFFFFu);
  fillTransparency_ = Finite(list.GetFloat(kPropFillTransparency, 0.0f), 0.0f);
  textStyle_ = list.GetInt(kPropStyle, 0);
  textHeight_ = Finite(list.GetFloat(kPropHeight, 0.0f), 0.0f);
  outline_ = list.GetInt(kPropOutline, 0);
  ApplyLineStyleText(lineStyle_, list.GetString(kPropLineStyle, QString()));
  shape_->SetFromPoints(kIdentityMatrix, points, kinds, false);
  SetPath(path);
}

void CadPlantLabel::SetPath(const QString& path) {
  const QString relative = MakePathRelative(path);
  // The add tool sets the label up again every frame while it is drawn:
  // the picture it already shows is not looked for again.
  const bool same = pictureShown_ && relative.compare(path_, Qt::CaseInsensitive) == 0;
  // Assigned after the comparison above, which needs the old path, and before GetCachedPicture,
  // which reads the new one.
  path_ = relative;
  CadSymbol* symbol = GetPicture();
  if (symbol && !same) {
    // A model is shown through its cached rendering; files of other kinds are used as the picture
    // themselves.
    const QString picture = GetFileType(path_) == kFileTypeModel ? GetCachedPicture() : path_;
    symbol->SetSymbol(picture, Point3(), Point2(1.0f, 1.0f), 0.0f, 0.0f, true, false);
    pictureShown_ = true;
  }
  Rebuild();
}

QString CadPlantLabel::GetCachedPicture() const {
  const QString name = GetFileBaseName(path_);
  // Keyed by the file name without regard to case, as the model files are
  // found: "Maple.qvm" and "maple.qvm" share one picture.
  const QString file = GetAppServices()->GetFolderPath(kFolderCustomData) +
                       QLatin1String(kCacheFolder) + name.toLower() + QLatin1String(".tga");
  // Rendering happens only when the file is absent. Without a maker the path is returned all the
  // same, so the caller can receive the name of a file that does not exist.
  if (!QFileInfo::exists(file)) {
    if (PlantLabelPictureMaker* maker = GetMaker<PlantLabelPictureMaker>()) {
      // A wait cursor and "Rendering symbol for <name>..." in the help bar
      // while it renders; the help bar's text comes back afterwards.
      DesignFileHooks* hooks = GetDesignFileHooks();
      const QString kept = hooks->GetHelpText();
      hooks->BeginWait();
      hooks->SetHelpText(platform::FormatWithArg(platform::LoadString(kRenderingSymbolId), name));
      maker->RenderPicture(path_, file, name);
      hooks->SetHelpText(kept);
      hooks->EndWait();
    }
  }
  return file;
}

// Copies the pattern, replacing the two name tokens in either letter case; other text in angle
// brackets passes through unchanged, and inserted names are not scanned again. The names are
// looked up at the first token, so a pattern without tokens never asks for them.
QString CadPlantLabel::ExpandText(const QString& pattern, const QString& plantPath) {
  QString result;
  QString common;
  QString botanical;
  bool looked = false;
  const auto lookUp = [&] {
    // Looked up before the first name, and again while the common name is
    // still empty.
    if (looked && !common.isEmpty()) return;
    looked = true;
    LookupModelInfo(plantPath, &common, &botanical, nullptr, nullptr, nullptr, nullptr);
  };
  const int count = static_cast<int>(pattern.size());
  for (int i = 0; i < count; ++i) {
    if (pattern[i] == u'<' && i + 5 <= count) {
      const QStringView token = QStringView(pattern).mid(i, 5);
      if (token.compare(QLatin1String(kPatternTokenCommon), Qt::CaseInsensitive) == 0) {
        lookUp();
        result += common;
        // Four here plus the loop's own step pass the token's five characters: a token at index 0
        // continues at index 5.
        i += 4;
        continue;
      }
      if (token.compare(QLatin1String(kPatternTokenBotanical), Qt::CaseInsensitive) == 0) {
        lookUp();
        result += botanical;
        i += 4;
        continue;
      }
    }
    result += pattern[i];
  }
  return result;
}

// ---- Rebuilding.

void CadPlantLabel::Rebuild() {
  displayed_ = ExpandText(text_, path_);

  std::vector<Point3> leader = BuildLeader(*shape_);
  BoundingBox bounds = shape_->outline.bounds;
  if (leader.empty()) {
    AppLog("CadPlantLabel: 0 points found");
    // Two points at the origin stand in for a missing leader, so leader.back() is valid and the
    // label still gets a frame and bounds.
    leader = {Point3(), Point3()};
    bounds.Extend(Point3());
  }
  const Point3 b = leader.back();

  // The picture box: the picture's aspect within the size.
  CadSymbol* symbol = GetPicture();
  float aspect = 1.0f;
  if (symbol && symbol->HasPicture()) {
    const PlanPicture* picture = symbol->GetPicture();
    aspect = static_cast<float>(picture->PictureWidth()) /
             static_cast<float>(std::max(picture->PictureHeight(), 1));
  }
  box_ = Point2(aspect < 1.0f ? size_ * aspect : size_, size_);
  if (symbol) symbol->SetPlacement(b, box_, -angle_);

  BoundingBox rect;
  rect.min = Point3(b.x - box_.x * 0.5f, 0.0f, b.z - box_.y * 0.5f);
  rect.max = Point3(b.x + box_.x * 0.5f, 0.0f, b.z + box_.y * 0.5f);
  // The margin follows the larger side and is the same all round: a 30 by 60 box gets 3, which
  // makes the rectangle 36 by 66. A circular outline is given the box without a margin.
  if (outline_ != kOutlineCircle) {
    const float margin = std::max(kFrameMargin * box_.x, kFrameMargin * box_.y);
    rect.min = Point3(rect.min.x - margin, 0.0f, rect.min.z - margin);
    rect.max = Point3(rect.max.x + margin, 0.0f, rect.max.z + margin);
  }
  const Point3 centre(b.x, 0.0f, b.z);
  const float turn = -angle_ * kRadiansPerDegree;
  frame_ = FrameLoop(outline_, rect, centre, 0.0f);
  // The frame's size before turning.
  BoundingBox frameBox;
  for (const Point3& point : frame_) frameBox.Extend(point);
  // Taken before turning because the text is placed beside the upright frame and then turned with
  // it; the extent of a turned square would be larger and push the text away.
  const float bw = frameBox.max.x - frameBox.min.x;
  const float bh = frameBox.max.z - frameBox.min.z;
  const Matrix4 rotation = Matrix4::Translation(-centre.x, 0.0f, -centre.z) *
                           Matrix4::RotationY(turn) *
                           Matrix4::Translation(centre.x, 0.0f, centre.z);
  for (Point3& point : frame_) {
    point = TransformCoord(point, rotation);
    bounds.Extend(point);
  }
  // Needs the turned frame, so that the leader is cut where it meets the frame as drawn. The uncut
  // copy stays in use for the arrow matrix.
  TrimPolylineAtPolyline(leader, frame_, leader_);

  // Auto: the text goes to the side away from the arriving leader.
  usedPlacement_ = placement_;
  if (placement_ == kAuto && !leader_.empty()) {
    // With the centre at z = 0, a leader cut at z = 30 arrives from above and sends the text to
    // the bottom; one cut at z = 0.5 is within the 1 unit of slack and leaves it at the top.
    usedPlacement_ = leader_.back().z - 1.0f > b.z ? kBottom : kTop;
  }

  arrowMatrix_ = ArrowMatrix(leader, arrowSize_);
  PlaceArrow(arrow_, arrowMatrix_, leader_, bounds);

  // The text block beside the picture.
  const Point2 size = MeasurePlanText(displayed_, font_, textHeight_, textStyle_);
  const Point2 space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, textStyle_);
  const float gx = space.x * kGapAcross;
  const float gz = space.y * kGapAlong;
  lineAlign_ = 1;
  float x = 0.0f;
  float z = 0.0f;
  // x and z are the block's upper left corner, as the block extends towards smaller z. At the top
  // of a frame 66 high, text 10 high with a gap of 1.5 gives z = 33 + 10 + 1.5 = 44.5 above the
  // centre, so its lower edge lies at 34.5.
  switch (usedPlacement_) {
    case kLeft:
      x = b.x - bw * 0.5f - size.x - gx;
      z = b.z + size.y * 0.5f;
      lineAlign_ = 2;
      break;
    case kRight:
      x = b.x + bw * 0.5f + gx;
      z = b.z + size.y * 0.5f;
      lineAlign_ = 0;
      break;
    case kTop:
      x = b.x - size.x * 0.5f;
      z = b.z + bh * 0.5f + size.y + gz;
      break;
    default:
      x = b.x - size.x * 0.5f;
      z = b.z - bh * 0.5f - gz;
      break;
  }
  std::vector<Point3> corners = {Point3(x, b.y, z), Point3(x + size.x, b.y, z),
                                 Point3(x + size.x, b.y, z - size.y), Point3(x, b.y, z - size.y)};
  for (Point3& point : corners) {
    point = TransformCoord(point, rotation);
    bounds.Extend(point);
  }
  textRect_.SetPoints(corners, true, nullptr);
  // DrawPlan draws the text from this turned corner, so the upper left one must stay first in the
  // list.
  anchor_ = corners.front();

  // By now the bounds have grown by the turned frame and text, and DrawPlan culls by them. They
  // are set before UpdateIndex so that the index is updated with the new extent.
  SetBounds(bounds);
  UpdateIndex();
}

// ---- Drawing.

void CadPlantLabel::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  DrawLeaderAndArrow(context, *renderer, leader_, lineStyle_, arrow_, arrowMatrix_, opacity);
  DrawFrameFill(context, *renderer, frame_, fillColour_, fillTransparency_, opacity, elevation);
  // The picture at the label's opacity (its own transparency is 0).
  if (CadSymbol* symbol = GetPicture()) symbol->DrawPlan(context, elevation, opacity);
  if (outline_ != kOutlineNone) {
    DrawFrameOutline(context, *renderer, frame_, lineStyle_, opacity, elevation);
  }
  if (displayed_.isEmpty()) return;
  const float pixels = renderer->ToPixels(context, textHeight_);
  // The negated comparison also skips a NaN size, which a plain <= test would let through.
  if (!(pixels > kMinTextPixels)) return;
  renderer->DrawText(context, renderer->Project(context, anchor_), displayed_, font_, pixels,
                     textStyle_, lineAlign_, WithOpacity(textColour_, opacity),
                     -angle_ * kRadiansPerDegree);
}

// ---- Picking.

void CadPlantLabel::HitTest(PickContext& context) {
  PickLabel(context, shape_->outline, frame_, &textRect_);
}

// ---- Placement.

float CadPlantLabel::GetAngle() const { return angle_ * kRadiansPerDegree; }

void CadPlantLabel::Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                           float startAngle, float turn) {
  // Works from the angle at the start of the turn, not the current one, so repeated calls during
  // one drag do not add up. The arguments are in radians and the field in degrees: a start of pi
  // and a turn of pi / 2 store 90.
  angle_ = WrapAngle2Pi(startAngle - turn) * kDegreesPerRadian;
  Object::Rotate(start, pivot, anchor, 0.0f, turn);
}

void CadPlantLabel::BakeTransform(const Matrix4& matrix) {
  // A transform that swaps sides exchanges left and right in the stored setting before Rebuild
  // uses it; top, bottom and auto stay as they are.
  if ((placement_ == kLeft || placement_ == kRight) && SwapsSides(matrix))
    placement_ = placement_ == kLeft ? kRight : kLeft;
  shape_->TransformCurves(matrix);
  Rebuild();
}

// ---- Properties.

void CadPlantLabel::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId == kPropPath)
    SetPath(text);
  else
    LabelBase::SetProp(propertyId, text, blocks);
}

void CadPlantLabel::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropPath)
    out = path_;
  else
    LabelBase::GetProp(propertyId, out, blocks);
}

const PropTable<CadPlantLabel>& CadPlantLabel::Props() {
  using Label = CadPlantLabel;
  using Rows = LeaderRows<Label>;
  // Built once, on the first call. The path has no row here, so SetProp, GetProp, Save, Load and
  // AddRecords each handle it separately. The size may go up to 480 although its slider ends at
  // 240.
  static const PropTable<Label> table(
      {Rows::Number(kPropSize, "Size", &Label::size_, 60.0)
           .Limits(PropFinite(1.0f, 480.0f))
           .Panel(PropPanel::Number(kSizeId, ValueKind::Length).Sliders(1.0f, 240.0f)),
       Rows::Number(kPropAngle, "Angle", &Label::angle_, 0.0)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(PropPanel::Number(kLeaderAngleId, ValueKind::Angle)),
       Rows::Outline(kPropOutline, &Label::outline_, 3.0), Rows::Arrow(kPropArrow),
       Rows::ArrowName(), Rows::ArrowSize(kPropArrowSize), Rows::LineStyle(kPropLineStyle),
       Rows::Text(kPropText, kDefaultPattern), Rows::Font(kPropFont), Rows::TextStyle(kPropStyle),
       Rows::Index(kPropPlacement, "TextAlign", &Label::placement_, kAuto,
                   "Alignment,Left, Right, Top, Bottom, Auto"),
       Rows::Height(kPropHeight), Rows::TextColour(kPropTextColour),
       Rows::FillColour(kPropFillColour, &Label::fillColour_),
       Rows::FillTransparency(kPropFillTransparency, &Label::fillTransparency_)},
      {.order = {"ArrowName", "ArrowSize", "LineStyle", "Text", "Font", "TextStyle", "TextAlign",
                 "TextHeight", "TextColor", "TextOutline", "FillColor", "FillTransp", "Size",
                 "Angle"}},
      kLeaderParsers);
  return table;
}

// The plant group, the options with the leader's records, the text group
// and the fill group; the table's records in runs between them.
void CadPlantLabel::AddRecords(PropRecordList& list, const CadPlantLabel* label) {
  const QString className = ClassNameOf(kClassId);
  const auto run = [&](int32_t first, int32_t last) { AddTableRecords(list, label, first, last); };
  list.Add(Group(kPropPlantGroup, platform::LoadString(kPlantId), true, className));
  list.Add(PropRecord::InitPicker(
      kPropPath, label ? label->path_ : QString::fromLatin1(kDefaultPath), kUIModelPicture,
      platform::LoadString(kPlantId), QString::fromLatin1(kPlantFolders),
      platform::LoadString(kPlantsCategoryId), kClassId, 0));
  run(kPropSize, kPropAngle);
  list.Add(planprops::OptionsGroup(kPropOptions, className));
  run(kPropOutline, kPropOutline);
  AddLeaderRecordsOf(list, label);
  list.Add(Group(kPropTextGroup, platform::LoadString(kTextId), false, className));
  run(kPropText, kPropTextColour);
  // A new label's frame is filled opaque; a file without the key reads it
  // fully transparent.
  AddFillRecords(list, className, kPropFillGroup, kPropFillColour, kPropFillTransparency,
                 label ? label->fillColour_ : 0xFFFFFFFFu, label ? label->fillTransparency_ : 0.0f);
}

// ---- Persistence.

void CadPlantLabel::Save(PersistStream& stream) {
  CadObject::Save(stream);
  stream.WritePath("Path", path_);
  Props().Save(*this, stream);
  shape_->Save(stream);
}

void CadPlantLabel::Load(PersistStream& stream) {
  CadObject::Load(stream);
  // Read into a local and not into path_, because SetPath compares with the old path to decide
  // whether the picture must change.
  QString path;
  stream.ReadPath("Path", path, QString());
  // Damaged numbers must not spread into the bounds and the grid index:
  // the rows read them as zero.
  Props().Load(*this, stream);
  // A damaged point list is refused whole; the label keeps the one it had.
  shape_->Load(stream);
  // Comes last because its Rebuild needs the loaded rows and outline; earlier it would lay the
  // label out from the old values.
  SetPath(path);
}

// ---- The creator.

ControlCreator* GetCreatorCadPlantLabel() {
  // Made on the first call and kept until the program ends; callers do not own it.
  static CreatorCadPlantLabel creator;
  return &creator;
}
