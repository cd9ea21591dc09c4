/*
 * Keeps the pipe's path in a shape and derives the rest from it: Rebuild flattens the path,
 * measures its length and box, and files the object again under that box. The methods here that
 * change the path, whether by creation, loading, a new matrix or a curve-type edit, finish in
 * Rebuild, because the panel, culling and picking read the derived values. Drawing takes two
 * steps: Draw culls and queues the line, and DrawPipe later paints the flattened outline. One
 * property table serves the panel, the class defaults and the file keys, with the curve type's
 * value handled beside it because it carries undo data.
 */
#include "objects/water/sprinklerline.h"

#include <algorithm>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/walkthroughstate.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/water/sprinklerbody.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kLineCommandId = 1535;    // "Sprinkler Line" (first line)
constexpr int kWaterFeaturesId = 6603;  // "Water Features"
constexpr int kOptionsId = 6229;        // "Options"
constexpr int kLengthId = 6086;         // "Length"
constexpr int kEditPointsId = 6286;     // "Edit Points"
constexpr int kCurveTypeId = 6121;      // "Curve type,Line,Spline,Bezier,Bezier Corner"

// The pick: the outline within 8 pixels (squared).
constexpr float kPickPixelsSquared = 64.0f;
// The byte block that carries the curve-type undo data.
constexpr int kUndoBlob = 0;

QString LineName() { return GetResourceStringLine(0, kLineCommandId); }

// The format's %s takes the line's name, so kAddFormatId gives "Add Sprinkler Line" with the
// English strings.
QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), LineName());
}

// Records of the object's panel and of the defaults alike.
PropRecord OptionsRecord(const SprinklerLine*) {
  return PropRecord(SprinklerLine::kPropOptionsGroup, platform::LoadString(kOptionsId), kUIGroup,
                    QStringLiteral("1"), ClassNameOf(kClassSprinklerLine));
}

// The line is a parameter only to fit the table's record callback; it is not read, so a null line
// gives the same record.
PropRecord EditPointsRecord(const SprinklerLine*) {
  return PropRecord(SprinklerLine::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                    QString(), QString());
}

PropRecord ShapeOptionsRecord(const SprinklerLine*) {
  return PropRecord::InitText(SprinklerLine::kPropShapeOptions, kUIShapeOptions, QString());
}

PropRecord CurveTypeRecord(int32_t index, const QString& extra) {
  return PropRecord::InitIndex(SprinklerLine::kPropCurveType, index, kUICurveType,
                               platform::LoadString(kCurveTypeId), extra, 0);
}

}  // namespace

// The shape is created here and never replaced, only refilled, so the other methods use shape_
// without a null test.
SprinklerLine::SprinklerLine(int id, uint32_t serial)
    : Object(id, serial), shape_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
}

// Defined here because the header only forward-declares Shape, and unique_ptr needs the complete
// type to delete it.
SprinklerLine::~SprinklerLine() = default;

// ---- Building.

void SprinklerLine::Rebuild() {
  // The flattening must come first: the length and the box below are both taken from the outline
  // it leaves.
  shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  const Polyline& outline = shape_->outline;
  const bool closed = !shape_->curves.empty() && shape_->curves[0]->closed;
  length_ = PolylineLengthOf(outline.points, closed);
  // The outline's box; an axis narrower than one unit is widened to one.
  BoundingBox bounds;
  for (const Point3& point : outline.points) bounds.Extend(point);
  if (!outline.points.empty()) {
    float* low[3] = {&bounds.min.x, &bounds.min.y, &bounds.min.z};
    float* high[3] = {&bounds.max.x, &bounds.max.y, &bounds.max.z};
    for (int axis = 0; axis < 3; ++axis) {
      // Half a unit goes on each side, so a run lying flat at y = 0 gets a box from -0.5 to 0.5,
      // and an extent of 0.4 becomes 1.4. An outline without points skips this and keeps the box
      // as constructed.
      if (*high[axis] - *low[axis] < 1.0f) {
        *low[axis] -= 0.5f;
        *high[axis] += 0.5f;
      }
    }
  }
  bounds_ = bounds;
  // Comes after bounds_ is stored, since GetBounds returns that member and the index would
  // otherwise file the line under its old box.
  UpdateIndex();
}

void SprinklerLine::InitFromPoints(const std::vector<Point3>& points,
                                   const std::vector<int32_t>& kinds) {
  lineStyle_.FromString(ClassPropList().GetString(kPropLineStyle, QString()));
  shape_->SetFromPoints(kIdentityMatrix, points, kinds, false);
  Rebuild();
}

void SprinklerLine::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  // The copy comes first because the next two calls reduce the line's own shape to one open curve;
  // the source is const and stays as it was. Without defaults the current line style is kept.
  shape_->CopyFrom(shape, 0);
  shape_->SetMultiCurve(false);
  shape_->SetClosed(false, false);
  if (defaults) lineStyle_.FromString(defaults->GetString(kPropLineStyle, QString()));
  Rebuild();
}

void SprinklerLine::SetMatrix(const Matrix4& matrix) {
  shape_->xform = matrix;
  Rebuild();
}

Matrix4 SprinklerLine::GetMatrix() const { return shape_->xform; }

// ---- Frames, drawing and picking.

void SprinklerLine::Update() {
  if (HasFlags(kObjectTerrainChanged)) Rebuild();
}

int SprinklerLine::EndUpdate() {
  const int count = Object::EndUpdate();
  // Runs on every call, whatever count the base class returns, so edits made during the update
  // reach the length, box and index.
  Rebuild();
  return count;
}

void SprinklerLine::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  SprinklerBodyMaker* maker = GetMaker<SprinklerBodyMaker>();
  if (!context || !renderer || !maker || WalkthroughRunningInScene()) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  maker->QueueLine(*context, *this);
}

void SprinklerLine::DrawPipe(RenderContext& context) {
  SprinklerBodyMaker* maker = GetMaker<SprinklerBodyMaker>();
  const Polyline& outline = shape_->outline;
  // Style type 0 means no pipe is drawn, and a single point has no segment to draw. The maker is
  // fetched again because this runs later than Draw, from the queue.
  if (!maker || lineStyle_.type == 0 || outline.Count() < 2) return;
  maker->DrawStyledLine(context, outline.points, outline.closed, lineStyle_.type, lineStyle_.width,
                        lineStyle_.corner, lineStyle_.colour, kPlanNoElevation);
}

bool SprinklerLine::GetScreenRect(ScreenRect& out, int) {
  return shape_->GetScreenRect(out, nullptr);
}

void SprinklerLine::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // The select tool's object picks in the perspective and the plan views.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  Point3 onOutline;
  int segment = 0;
  const float distance =
      shape_->outline.PickDistance(context, onOutline, segment, kPickPixelsSquared);
  // A distance of kFarValue or more counts as a miss. The limit passed above is a squared one: 7
  // pixels off gives 49, under 64, while 9 pixels gives 81 and misses.
  if (distance < kFarValue) {
    context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
}

bool SprinklerLine::ShowsSelectionOutline() const {
  // Tested first, so a linked line shows no outline even in point editing.
  if (GetLinkedObject() != nullptr) return false;
  if (IsUpdating()) return GetShapeSceneFlags().IsPointEditMode();
  return true;
}

void SprinklerLine::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kWaterFeaturesId), LineName(),
                                               QString(), shape_->outline.GetLength(),
                                               static_cast<int>(ValueKind::Length));
}

PanelRequest SprinklerLine::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

const PropTable<SprinklerLine>& SprinklerLine::Props() {
  using Row = PropRow<SprinklerLine>;
  // The tool's pipe: blue (kPipeColour), 2 wide, mitred; files from before
  // the style was kept have only its colour.
  static const PropTable<SprinklerLine> table(
      {Row::Record(kPropOptionsGroup, OptionsRecord),
       Row::Record(kPropLength, [](const SprinklerLine* line) {
         // The class defaults have no line to measure, so a null line yields an empty record.
         if (!line) return PropRecord();
         return PropRecord(kPropLength, FormatValue(ValueKind::Length, line->length_, 0), kUIStatic,
                           platform::LoadString(kLengthId), QString());
       }),
       Row::Field(kPropLineStyle, "LineStyle", &SprinklerLine::lineStyle_, "1,2.0000,1,4278803638")
           .Panel(PropPanel::LineStyle("0"))
           .Since(kVersion),
       Row::Record(kPropEditPoints, EditPointsRecord),
       Row::Record(kPropShapeOptions, ShapeOptionsRecord),
       // Set and read by hand with its undo block; the points' kind.
       Row::Record(kPropCurveType, [](const SprinklerLine* line) {
         // With a line the index is the kind its points share; the defaults start at index 0.
         return line ? CurveTypeRecord(line->shape_->GetCommonPointKind(), QStringLiteral("1"))
                     : CurveTypeRecord(0, QString());
       })},
      {.versionKey = "Version", .version = kVersion});
  return table;
}

void SprinklerLine::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropCurveType) {
    Props().Set(*this, propertyId, text);
    return;
  }
  // Rebuilds only when the helper returns true. Other properties go through the table above
  // without a rebuild, as the line style affects neither the outline nor its length.
  if (SetCurveTypeProp(*shape_, text, blocks, kUndoBlob)) Rebuild();
}

void SprinklerLine::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropCurveType) {
    Props().Get(*this, propertyId, out);
    return;
  }
  GetCurveTypeProp(*shape_, out, blocks, kUndoBlob);
}

void SprinklerLine::GetProps(PropRecordList& list) {
  // Only an empty list gets the title, so a list that already holds records does not gain a second
  // one.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

PropRecordList& SprinklerLine::ClassPropList() {
  static PropRecordList list;
  // Filled on first use and then shared: callers get a reference to the one static list, so a
  // change made through it lasts and styles the lines InitFromPoints creates later.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void SprinklerLine::Save(PersistStream& stream) {
  // Load reads these three parts in the same order; keep the two in step.
  Object::Save(stream);
  Props().Save(*this, stream);
  shape_->Save(stream);
}

void SprinklerLine::Load(PersistStream& stream) {
  Object::Load(stream);
  const int32_t version = Props().Load(*this, stream);
  if (version < kVersion) {
    // Older files kept only the pipe's colour.
    uint32_t colour = kPipeColour;
    // A file without the key gets kPipeColour. Only the colour is set here; the style's type,
    // width and corner are left alone.
    stream.ReadUInt("Color", colour, kPipeColour);
    lineStyle_.colour = colour;
  }
  // A damaged outline is refused whole; the line keeps the one it had.
  shape_->Load(stream);
  // Needed whether or not the outline was accepted, so that length, box and index match the shape
  // now held.
  Rebuild();
}

// ---- The creator.

namespace {
CreatorSprinklerLine gSprinklerLineCreator;
}  // namespace

// Points to the file's static creator, so the caller must not delete it.
ControlCreator* GetCreatorSprinklerLine() { return &gSprinklerLineCreator; }
