/*
 * Keeps the plant legend of a plan: its settings, and the moment when its table is built again.
 * The table itself is drawn by an inner CadSymbol that the legend creates and owns; drawing,
 * picking, bounds and transforms are passed on to that symbol, so placement lives in the symbol's
 * matrix and not in the legend. Changes to settings or placement end in Rebuild, while
 * ScheduleRefresh just sets a deadline that Update, DrawModel or BeginPrint acts on later. A
 * deadline of 0 means that no rebuild is pending. New legends take their values from the shared
 * class list through SetupAt, stored ones from the stream through Load, and both set the symbol's
 * matrix before they rebuild.
 */
#include "objects/plants/cadplantlegend.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planprops.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/framevalues.h"
#include "util/strings.h"

namespace {

constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kPlantLegendId = 1916;  // "Plant Legend"
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kTextId = 6398;         // "Text"
constexpr int kStyleId = 6403;        // "Style"
constexpr int kStyleItemsId = 6296;   // "Regular, Italic, Bold, Bold italic"
constexpr int kSortItemsId = 7214;    // "Common name,Botanical name,Symbol,Size,Quantity,Key"

// 180 / pi, for the radians that BakeTransform hands on as degrees.
constexpr float kDegreesPerRadian = 57.295776f;

// The panel's limits of the symbol scale (percent) and of the blocks.
constexpr float kMinSymbolScale = 30.0f;
constexpr float kMaxSymbolScale = 400.0f;
constexpr int kMaxColumnBlocks = 6;

// The stroke of a new legend's table: solid, 2 wide, black.
constexpr const char* kDefaultLineStyle = "1,2.0000,1,4278190080";

// Serves both as the default font name and as the second argument of each FindPlanFont call here.
const QString& Arial() {
  static const QString name = QStringLiteral("Arial");
  return name;
}

// One query for all legends. While it is null, DragInProgress answers false and rebuilds are held
// back by their deadline alone.
LegendDragQuery gDragQuery = nullptr;

// Frame time 0 means "no rebuild pending": a deadline never takes it.
uint32_t Deadline(uint32_t time) { return time == 0 ? 1u : time; }

bool DragInProgress() { return gDragQuery != nullptr && gDragQuery(); }

// Text that parses to an infinity or a NaN leaves the current value as it is.
float ParseNumber(const QString& text, float current) {
  const double value = platform::ParseCDouble(text);
  return std::isfinite(value) ? static_cast<float>(value) : current;
}

// The clamp comes before the cast because converting a double outside the int range is undefined
// in C++. A fraction is cut off, so 2.9 becomes 2. A value that is not finite gives 0, which
// SetProp takes as "off" for the column switches.
int ParseInteger(const QString& text) {
  const double value = platform::ParseCDouble(text);
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

uint32_t ParseColour(const QString& text) {
  // Colours travel as "%u"; the text is read as a 64-bit number and kept
  // in 32 bits.
  bool ok = false;
  // An opaque black, 0xFF000000, travels as "4278190080", which is too large for a signed 32-bit
  // integer but fits in 64 bits. The cast keeps the low 32 bits, so "-1" gives 0xFFFFFFFF. Text
  // that is no number gives 0.
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<uint32_t>(value) : 0u;
}

// Shared by the property table and SetupAt, so both obey the same limits: 500 becomes 400 and 10
// becomes 30. The finite test must come first, since std::clamp would let a NaN through.
float SymbolScaleWithin(float value, float current) {
  if (!std::isfinite(value)) return current;
  return std::clamp(value, kMinSymbolScale, kMaxSymbolScale);
}

// Caption and items share one comma-separated string, with the caption as its first entry.
QString ListLabel(const QString& label, int itemsId) {
  return label + u',' + platform::LoadString(itemsId);
}

PropRecord GroupRecord(int id, const QString& caption) {
  return PropRecord(id, caption, kUIGroup, QStringLiteral("1"),
                    ClassNameOf(CadPlantLegend::kClassId));
}

// The state is stored as 1 or 0, the form that GetProp also writes and that SetProp reads back
// with "> 0".
PropRecord CheckRecord(int id, bool value, const char* label) {
  return PropRecord::InitInt(id, value ? 1 : 0, QString::fromLatin1(label), kUICheckbox,
                             QString(), 0);
}

// The sort order's label and items.
constexpr PropText SortLabel() {
  PropText label("Sort by");
  label.itemsId = kSortItemsId;
  return label;
}

// The four records of one text area: font, style, text colour, background.
void AddAreaRecords(PropRecordList& list, int firstId, const QString& fontName, int style,
                    uint32_t colour, uint32_t backColour) {
  // The ids run on from firstId in a fixed order: font, style, text colour, background. SetupAt
  // reads the areas back with the same offsets, so the order here, the offsets there and the
  // property ids have to change together.
  list.Add(PropRecord(firstId, fontName, kUIFontListBox, QString(), QString()));
  list.Add(PropRecord::InitIndex(firstId + 1, style, kUIListBox,
                                 ListLabel(platform::LoadString(kStyleId), kStyleItemsId),
                                 QString(), 0));
  list.Add(PropRecord::InitColor(firstId + 2, colour, kUIColor, platform::LoadString(kTextId)));
  list.Add(PropRecord::InitColor(firstId + 3, backColour, kUIColor, QStringLiteral("Background")));
}

}  // namespace

// Hands back the query that was set before, so that a caller can restore it later. Passing null
// switches the drag check off.
LegendDragQuery SetLegendDragQuery(LegendDragQuery query) {
  LegendDragQuery previous = gDragQuery;
  gDragQuery = query;
  return previous;
}

// ---- Life cycle.

CadPlantLegend::CadPlantLegend(int id, uint32_t serial) : CadObject(id, serial) {
  title_ = platform::LoadString(kPlantLegendId);
  const int arial = FindPlanFont(Arial(), Arial());
  // The order is font, style, text colour, background. ClassPropList repeats these values as the
  // defaults of a new legend, so a change belongs in both places. Load falls back on the styles
  // and colours set here when the stream lacks them.
  titleArea_ = TextArea{arial, 0, 0xFFFFFFFFu, 0xFF0064C8u};
  headerArea_ = TextArea{arial, 0, 0xFF000000u, 0xFFD5EAFFu};
  bodyArea_ = TextArea{arial, 0, 0xFF000000u, 0xFFFFFFFFu};
  // Without a control table the legend stays without a symbol. It then draws nothing and cannot be
  // picked, and the methods below test for that case.
  if (ControlTable* table = ControlTable::Current()) {
    Control* control = table->CreateControl(kClassCadSymbol);
    if (auto* symbol = dynamic_cast<CadSymbol*>(control)) {
      symbol->SetSizeLimits(kMinTableSize, kMaxTableSize);
      symbol->SetLink(nullptr);
      inner_.Set(symbol);
    } else if (control != nullptr) {
      // A control of another type is of no use here; it is queued for deletion so that it does not
      // stay behind in the table.
      table->QueueControlDeletion(control);
    }
  }
  // The first update builds the table.
  deadline_ = Deadline(GetFrameTimeMs());
}

CadPlantLegend::~CadPlantLegend() {
  // At shutdown neither the scene's list nor the control table is touched.
  if (GetAppServices()->IsShuttingDown()) return;
  // The flag is still set when the legend goes without a RemoveFromIndex first. The scene's list
  // must then drop its pointer, or it would keep one to a destroyed object. The search comes first
  // so that only a listed legend is removed.
  if (HasFlags(kObjectIndexed)) {
    Scene* scene = GetScene();
    if (scene != nullptr) {
      const std::vector<Object*>& legends = scene->Legends().PlantLegends();
      if (std::find(legends.begin(), legends.end(), this) != legends.end()) {
        scene->Legends().RemovePlantLegend(*this);
      }
    }
  }
  CadSymbol* symbol = GetInnerSymbol();
  ControlTable* table = ControlTable::Current();
  // The symbol belongs to this legend and has to go with it; it is queued rather than deleted on
  // the spot.
  if (symbol != nullptr && table != nullptr) table->QueueControlDeletion(symbol);
}

// Null when no symbol was made or the reference no longer leads to a CadSymbol, so test the result
// before using it.
CadSymbol* CadPlantLegend::GetInnerSymbol() const { return inner_.GetObject<CadSymbol>(); }

// ---- The refresh rule.

void CadPlantLegend::ScheduleRefresh() { deadline_ = Deadline(GetFrameTimeMs() + kRefreshDelayMs); }

// Runs a pending rebuild once it is due. The drag test comes before the time test, so a rebuild
// that falls due during a drag is pushed back instead of run.
void CadPlantLegend::Update() {
  if (deadline_ == 0) return;
  const uint32_t now = GetFrameTimeMs();
  // A drag costs one rebuild, 2 seconds after it ends.
  if (DragInProgress()) {
    // Each update during the drag moves the deadline on. With a delay of 2000, a rebuild due at
    // 5000 and a last drag update at 6000, the table is built at 8000 or later.
    deadline_ = Deadline(now + kRefreshDelayMs);
    return;
  }
  // Returning here leaves the deadline in place. A hidden legend that is overdue is therefore
  // rebuilt by the first update that finds it visible in a plan camera.
  if (IsHidden() || now < deadline_) return;
  // Annotations show in the cameras that look down on the plan; the table
  // waits while the perspective view is active.
  if (!InPlanCamera()) return;
  // Rebuild clears the deadline itself, or sets a new one when it has to wait.
  Rebuild();
}

// Builds the table at once, whatever the deadline says, and thereby settles a pending refresh too.
void CadPlantLegend::Rebuild() {
  // A call that arrives while the legend is updating is put off by the refresh delay, so a build
  // does not start inside another update.
  if (IsUpdating()) {
    deadline_ = Deadline(GetFrameTimeMs() + kRefreshDelayMs);
    return;
  }
  // The table keeps the inner symbol's placement.
  BuildTable();
  // Comes after the build because the legend's bounds are those of the inner symbol, which has
  // just received the new table.
  UpdateIndex();
  // Cleared last, so a refresh asked for during the build is covered by this build and does not
  // start another.
  deadline_ = 0;
}

// Printing does not wait for the deadline, nor for a drag to end or a plan camera to become
// active: a pending table is built now, so that the print does not show old contents.
void CadPlantLegend::BeginPrint() {
  if (deadline_ != 0) Rebuild();
}

// ---- Drawing and picking, through the inner symbol.

void CadPlantLegend::DrawModel(RenderContext& context) {
  // An offscreen picture gets the current table even before the deadline, as there may be no later
  // frame to correct it. On screen the rebuild waits until it is due.
  if (deadline_ != 0) {
    PlanRenderer* renderer = GetPlanRenderer();
    const bool output = renderer != nullptr && renderer->IsRenderingOffscreen(context);
    if (output || GetFrameTimeMs() >= deadline_) Rebuild();
  }
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->DrawModel(context);
}

void CadPlantLegend::DrawIds(IdBuffer& buffer) {
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->DrawIds(buffer);
}

// Cuts the pick segment with the ground plane and reports a hit when the crossing lies inside the
// symbol's footprint.
void CadPlantLegend::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (!InPlanCamera() || (context.viewKind != 1 && !context.IsPlanKind())) return;
  CadSymbol* symbol = GetInnerSymbol();
  if (symbol == nullptr) return;
  symbol->GetBounds();  // the outline follows the bounds
  const Polyline& outline = symbol->GetFootprint();
  // Fewer than three points enclose no area.
  if (outline.points.size() < 3) return;
  Point3 crossing;
  // This is the plane y = 0 with its normal upwards. A segment that does not cross it hits
  // nothing.
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  if (!outline.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), 0, -1);
}

bool CadPlantLegend::GetScreenRect(ScreenRect& out, int flag) {
  CadSymbol* symbol = GetInnerSymbol();
  return symbol != nullptr && symbol->GetScreenRect(out, flag);
}

// Without a symbol the base class answers; GetCenter and GetScale fall back in the same way.
BoundingBox CadPlantLegend::GetBounds() const {
  CadSymbol* symbol = GetInnerSymbol();
  return symbol != nullptr ? symbol->GetBounds() : CadObject::GetBounds();
}

// ---- The scene's list of legends.

void CadPlantLegend::AddToIndex() {
  // Read before the base call, which may set the flag. The legend registers just on the change
  // from not indexed to indexed, so a second call does not list it twice.
  const bool wasIndexed = HasFlags(kObjectIndexed);
  CadObject::AddToIndex();
  if (!wasIndexed && HasFlags(kObjectIndexed)) {
    if (Scene* scene = GetScene()) scene->Legends().RegisterPlantLegend(*this);
  }
  // Runs on each call, also when the legend was already indexed, and after the registration.
  Rebuild();
}

void CadPlantLegend::RemoveFromIndex() {
  // Must be read before the base call, which may clear the flag. A legend that was not indexed has
  // nothing to take out of the scene's list.
  const bool wasIndexed = HasFlags(kObjectIndexed);
  CadObject::RemoveFromIndex();
  if (!wasIndexed) return;
  if (Scene* scene = GetScene()) {
    const std::vector<Object*>& legends = scene->Legends().PlantLegends();
    if (std::find(legends.begin(), legends.end(), this) != legends.end()) {
      scene->Legends().RemovePlantLegend(*this);
    }
  }
}

// ---- Transforms, through the inner symbol.

void CadPlantLegend::GetCenter(Point3& out) const {
  if (CadSymbol* symbol = GetInnerSymbol()) {
    symbol->GetCenter(out);
  } else {
    CadObject::GetCenter(out);
  }
}

void CadPlantLegend::GetScale(Point3& out) const {
  if (CadSymbol* symbol = GetInnerSymbol()) {
    symbol->GetScale(out);
  } else {
    CadObject::GetScale(out);
  }
}

float CadPlantLegend::GetAngle() const {
  CadSymbol* symbol = GetInnerSymbol();
  return symbol != nullptr ? symbol->GetAngle() : 0.0f;
}

void CadPlantLegend::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                          bool flag1, bool flag2) {
  // Move, Rotate, Scale and SetMatrix work alike: the symbol takes the change, then the table is
  // built again around the new placement without waiting for the refresh delay.
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->Move(start, anchor, offset, flag1, flag2);
  Rebuild();
}

void CadPlantLegend::Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                            float angle, float addedAngle) {
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->Rotate(start, pivot, anchor, angle, addedAngle);
  Rebuild();
}

void CadPlantLegend::Scale(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                           const Point3& scale, const Point3& addedScale) {
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->Scale(start, pivot, anchor, scale, addedScale);
  Rebuild();
}

Matrix4 CadPlantLegend::GetMatrix() const {
  CadSymbol* symbol = GetInnerSymbol();
  // Save writes this matrix as "Xform"; without a symbol it is a default one.
  return symbol != nullptr ? symbol->GetMatrix() : Matrix4();
}

void CadPlantLegend::SetMatrix(const Matrix4& matrix) {
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->SetMatrix(matrix);
  Rebuild();
}

// Takes over centre and direction from the matrix, but not its scale: the symbol is placed again
// with the size it already has.
void CadPlantLegend::BakeTransform(const Matrix4& matrix) {
  CadSymbol* symbol = GetInnerSymbol();
  if (symbol == nullptr) return;
  // The table's x axis in the plan (the symbol turns by minus its angle).
  Point3 axis =
      TransformNormal(Point3(1.0f, 0.0f, 0.0f), Matrix4::RotationY(-symbol->GetAngle()));
  axis.Normalize();
  Point3 centre;
  symbol->GetCenter(centre);
  // The centre is transformed as a point and so takes the translation; the axis below is a
  // direction and does not.
  centre = TransformCoord(centre, matrix);
  // Example: a mirror in x sends the axis (1, 0, 0) to (-1, 0, 0). The dot product with the old
  // axis is -1, so the result is negated back to (1, 0, 0) and the text stays readable.
  Point3 turned = TransformNormal(axis, matrix);
  turned.Normalize();
  // A mirror would turn the text over: the axis keeps its sense.
  if (turned.Dot(axis) < 0.0f) turned = Point3(-turned.x, -turned.y, -turned.z);
  // Puts the table back on the ground, whatever height the matrix gave it.
  centre.y = 0.0f;
  // For a wrapped angle of pi / 2 this gives -90. The call below negates it again, so SetPlacement
  // receives 90.
  const float degrees = -WrapAngle(AngleInGroundPlane(turned)) * kDegreesPerRadian;
  // SetPlacement turns the symbol by minus the angle it is given.
  symbol->SetPlacement(centre, symbol->GetSize(), -degrees);
  Rebuild();
}

// ---- Set-up.

void CadPlantLegend::SetupAt(const Point3& position) {
  // Each value falls back on the legend's present one when the list has no record for it.
  const PropRecordList& list = ClassPropList();
  columns_.key = list.GetBool(kPropKey, columns_.key);
  columns_.common = list.GetBool(kPropCommon, columns_.common);
  columns_.botanical = list.GetBool(kPropBotanical, columns_.botanical);
  columns_.quantity = list.GetBool(kPropQuantity, columns_.quantity);
  columns_.size = list.GetBool(kPropSize, columns_.size);
  columns_.symbol = list.GetBool(kPropSymbol, columns_.symbol);
  // The list's scale goes through the same limits as one typed into the panel.
  symbolScale_ = SymbolScaleWithin(list.GetFloat(kPropSymbolScale, symbolScale_), symbolScale_);
  numColumns_ = list.GetInt(kPropColumns, numColumns_);
  sortBy_ = list.GetInt(kPropSortBy, sortBy_);
  lineStyle_.FromString(list.GetString(kPropLineStyle, QString()));
  title_ = list.GetString(kPropTitleText, title_);
  auto readArea = [&list](TextArea& area, int firstId) {
    // Records hold the font by name, while the area keeps the index that FindPlanFont returns.
    area.font = FindPlanFont(list.GetString(firstId, Arial()), Arial());
    area.style = list.GetInt(firstId + 1, area.style);
    // Read as 64-bit because an opaque colour such as 0xFF000000 does not fit in a signed 32-bit
    // integer.
    area.color = list.GetInt64(firstId + 2, area.color);
    area.backColor = list.GetInt64(firstId + 3, area.backColor);
  };
  readArea(titleArea_, kPropTitleFont);
  readArea(headerArea_, kPropHeaderFont);
  readArea(bodyArea_, kPropBodyFont);
  deadline_ = Deadline(GetFrameTimeMs());
  if (CadSymbol* symbol = GetInnerSymbol()) {
    // A pure translation: a new legend starts unturned at the given position. It is set before
    // Rebuild, which keeps the placement it finds.
    symbol->SetMatrix(Matrix4::Translation(position.x, position.y, position.z));
  }
  Rebuild();
}

// ---- Persistence.

void CadPlantLegend::Save(PersistStream& stream) {
  CadObject::Save(stream);
  // The placement comes from the inner symbol, which is not saved here itself; Load gives the
  // matrix to the symbol that the constructor made.
  stream.WriteMatrix("Xform", GetMatrix());
  stream.WriteBool("Key", columns_.key ? 1 : 0);
  stream.WriteBool("Common", columns_.common ? 1 : 0);
  stream.WriteBool("Botanical", columns_.botanical ? 1 : 0);
  stream.WriteBool("Quantity", columns_.quantity ? 1 : 0);
  stream.WriteBool("Size", columns_.size ? 1 : 0);
  stream.WriteBool("Symbol", columns_.symbol ? 1 : 0);
  // Writes the rows of the property table: columns, sort order, symbol scale, line style and
  // title. The switches and text areas around this call are not in that table.
  Props().Save(*this, stream);
  auto writeArea = [&stream](const TextArea& area, const char* font, const char* style,
                             const char* colour, const char* back) {
    // Stored as a name, which Load turns back into an index.
    stream.WriteString(font, GetPlanFontName(area.font));
    stream.WriteInt(style, area.style);
    stream.WriteUInt(colour, area.color);
    stream.WriteUInt(back, area.backColor);
  };
  writeArea(titleArea_, "TitleFont", "TitleStyle", "TitleColor", "TitleBackColor");
  writeArea(headerArea_, "HeaderFont", "HeaderStyle", "HeaderColor", "HeaderBackColor");
  writeArea(bodyArea_, "BodyFont", "BodyStyle", "BodyColor", "BodyBackColor");
}

void CadPlantLegend::Load(PersistStream& stream) {
  CadObject::Load(stream);
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, Matrix4());
  // The present value doubles as the default, so a stream without the key leaves the switch as the
  // constructor set it.
  auto readFlag = [&stream](const char* key, bool& flag) {
    bool value = flag;
    stream.ReadBool(key, value, flag);
    flag = value;
  };
  readFlag("Key", columns_.key);
  readFlag("Common", columns_.common);
  readFlag("Botanical", columns_.botanical);
  readFlag("Quantity", columns_.quantity);
  readFlag("Size", columns_.size);
  readFlag("Symbol", columns_.symbol);
  Props().Load(*this, stream);
  auto readArea = [&stream](TextArea& area, const char* font, const char* style,
                            const char* colour, const char* back) {
    QString name;
    // A missing font name reads as Arial; missing styles and colours keep their present values.
    stream.ReadString(font, name, Arial());
    area.font = FindPlanFont(name, Arial());
    stream.ReadInt(style, area.style, area.style);
    stream.ReadUInt(colour, area.color, area.color);
    stream.ReadUInt(back, area.backColor, area.backColor);
  };
  readArea(titleArea_, "TitleFont", "TitleStyle", "TitleColor", "TitleBackColor");
  readArea(headerArea_, "HeaderFont", "HeaderStyle", "HeaderColor", "HeaderBackColor");
  readArea(bodyArea_, "BodyFont", "BodyStyle", "BodyColor", "BodyBackColor");
  // A damaged matrix would place the table nowhere.
  bool finite = true;
  // One infinity or NaN among the elements is enough to discard the whole matrix for a default
  // one.
  for (float value : xform.m) finite = finite && std::isfinite(value);
  if (CadSymbol* symbol = GetInnerSymbol()) symbol->SetMatrix(finite ? xform : Matrix4());
  // Comes last, so the table is built once, from the loaded settings and at the loaded place.
  Rebuild();
}

// ---- Properties.

const PropTable<CadPlantLegend>& CadPlantLegend::Props() {
  using Row = PropRow<CadPlantLegend>;
  // Every change rebuilds the table (SetProp). The column switches and the
  // text areas, fields of their own groups, are kept by hand.
  static const PropTable<CadPlantLegend> table(
      {Row::Field(kPropColumns, "NumColumns", &CadPlantLegend::numColumns_, 1.0)
           .Limits(PropShown(1.0f, kMaxColumnBlocks))
           .Panel(PropPanel::Number("Columns"))
           .Missing(PropMissing::kDefault),
       // A scale that is not finite keeps the current one.
       Row::Field(kPropSymbolScale, "SymbolScale", &CadPlantLegend::symbolScale_, 100.0)
           .Limits(PropShown(kMinSymbolScale, kMaxSymbolScale))
           .KeepBy(SymbolScaleWithin)
           .Panel(PropPanel::Number("Symbol scale")),
       // An order outside the list is kept.
       Row::Field(kPropSortBy, "SortBy", &CadPlantLegend::sortBy_)
           .Panel(PropPanel::List(SortLabel()))
           .Missing(PropMissing::kZero),
       Row::Field(kPropLineStyle, "LineStyle", &CadPlantLegend::lineStyle_, kDefaultLineStyle)
           .Panel(PropPanel::LineStyle("0")),
       // The add tool's title is the string table's.
       Row::Field(kPropTitleText, "Title", &CadPlantLegend::title_)
           .Panel(PropPanel::Of(kUIText, kTextId).ObjectOnly())},
      {.order = {"NumColumns", "SortBy", "SymbolScale", "LineStyle", "Title"}},
      {.number = ParseNumber, .integer = ParseInteger});
  // Built on the first call and shared by all legends.
  return table;
}

void CadPlantLegend::SetProp(int propertyId, const QString& text, const BlobList*) {
  // The table is asked first and answers true for the ids it handles; the switch below covers the
  // switches and text areas.
  if (Props().Set(*this, propertyId, text)) {
    Rebuild();
    return;
  }
  switch (propertyId) {
    // Any positive number turns a column on; 0, a negative number or text that gives no finite
    // number turns it off.
    case kPropCommon: columns_.common = ParseInteger(text) > 0; break;
    case kPropBotanical: columns_.botanical = ParseInteger(text) > 0; break;
    case kPropQuantity: columns_.quantity = ParseInteger(text) > 0; break;
    case kPropKey: columns_.key = ParseInteger(text) > 0; break;
    case kPropSize: columns_.size = ParseInteger(text) > 0; break;
    case kPropSymbol: columns_.symbol = ParseInteger(text) > 0; break;
    case kPropTitleFont: titleArea_.font = FindPlanFont(text, Arial()); break;
    case kPropHeaderFont: headerArea_.font = FindPlanFont(text, Arial()); break;
    case kPropBodyFont: bodyArea_.font = FindPlanFont(text, Arial()); break;
    case kPropTitleFontStyle: titleArea_.style = ParseInteger(text); break;
    case kPropHeaderFontStyle: headerArea_.style = ParseInteger(text); break;
    case kPropBodyFontStyle: bodyArea_.style = ParseInteger(text); break;
    case kPropTitleColor: titleArea_.color = ParseColour(text); break;
    case kPropTitleBackColor: titleArea_.backColor = ParseColour(text); break;
    case kPropHeaderColor: headerArea_.color = ParseColour(text); break;
    case kPropHeaderBackColor: headerArea_.backColor = ParseColour(text); break;
    case kPropBodyColor: bodyArea_.color = ParseColour(text); break;
    case kPropBodyBackColor: bodyArea_.backColor = ParseColour(text); break;
    // An unknown id changes nothing, so the costly rebuild is skipped.
    default: return;
  }
  Rebuild();
}

// The counterpart of SetProp, with values in the text form that SetProp accepts. An id that
// neither the table nor the switch knows leaves `out` untouched.
void CadPlantLegend::GetProp(int propertyId, QString& out, BlobList*) const {
  if (Props().Get(*this, propertyId, out)) return;
  auto number = [&out](int value) { out = QString::number(value); };
  // Printed unsigned: 0xFF000000 gives "4278190080", which ParseColour reads back to the same
  // value.
  auto colour = [&out](uint32_t value) { out = QString::number(value); };
  switch (propertyId) {
    case kPropCommon: number(columns_.common ? 1 : 0); break;
    case kPropBotanical: number(columns_.botanical ? 1 : 0); break;
    case kPropQuantity: number(columns_.quantity ? 1 : 0); break;
    case kPropKey: number(columns_.key ? 1 : 0); break;
    case kPropSize: number(columns_.size ? 1 : 0); break;
    case kPropSymbol: number(columns_.symbol ? 1 : 0); break;
    case kPropTitleFont: out = GetPlanFontName(titleArea_.font); break;
    case kPropHeaderFont: out = GetPlanFontName(headerArea_.font); break;
    case kPropBodyFont: out = GetPlanFontName(bodyArea_.font); break;
    case kPropTitleFontStyle: number(titleArea_.style); break;
    case kPropHeaderFontStyle: number(headerArea_.style); break;
    case kPropBodyFontStyle: number(bodyArea_.style); break;
    case kPropTitleColor: colour(titleArea_.color); break;
    case kPropTitleBackColor: colour(titleArea_.backColor); break;
    case kPropHeaderColor: colour(headerArea_.color); break;
    case kPropHeaderBackColor: colour(headerArea_.backColor); break;
    case kPropBodyColor: colour(bodyArea_.color); break;
    case kPropBodyBackColor: colour(bodyArea_.backColor); break;
    default: break;
  }
}

void CadPlantLegend::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, FormatStringResource(kEditFormatId, kPlantLegendId));
  list.Add(GroupRecord(kPropOptions, platform::LoadString(kOptionsId)));
  list.Add(CheckRecord(kPropQuantity, columns_.quantity, "Add quantity"));
  list.Add(CheckRecord(kPropKey, columns_.key, "Add plant key"));
  list.Add(CheckRecord(kPropCommon, columns_.common, "Add common name"));
  list.Add(CheckRecord(kPropBotanical, columns_.botanical, "Add botanical name"));
  list.Add(CheckRecord(kPropSize, columns_.size, "Add size"));
  list.Add(CheckRecord(kPropSymbol, columns_.symbol, "Add symbol"));
  // Adds the table rows in the id range from the columns to the line style in one call.
  Props().AddRecords(*this, list, kPropColumns, kPropLineStyle);
  // An action rather than a value: neither SetProp nor GetProp has a case for it, and the add
  // tool's list does not offer it.
  list.Add(PropRecord(kPropExport, QStringLiteral("Export to Excel..."), kUIButton, QString(),
                      QString()));
  list.Add(GroupRecord(kPropTitleGroup, QStringLiteral("Title")));
  // First and last id are the same, so this adds the title text alone.
  Props().AddRecords(*this, list, kPropTitleText, kPropTitleText);
  AddAreaRecords(list, kPropTitleFont, GetPlanFontName(titleArea_.font), titleArea_.style,
                 titleArea_.color, titleArea_.backColor);
  list.Add(GroupRecord(kPropHeaderGroup, QStringLiteral("Header")));
  AddAreaRecords(list, kPropHeaderFont, GetPlanFontName(headerArea_.font), headerArea_.style,
                 headerArea_.color, headerArea_.backColor);
  list.Add(GroupRecord(kPropBodyGroup, QStringLiteral("Body")));
  AddAreaRecords(list, kPropBodyFont, GetPlanFontName(bodyArea_.font), bodyArea_.style,
                 bodyArea_.color, bodyArea_.backColor);
}

// The settings of the add tool, which SetupAt copies into a new legend. The list is returned by
// reference and lives as long as the program, so a value changed in it applies to legends set up
// afterwards.
PropRecordList& CadPlantLegend::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only; later calls must not add the records again or reset changed
  // values.
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, FormatStringResource(kAddFormatId, kPlantLegendId));
    list.Add(GroupRecord(kPropOptions, platform::LoadString(kOptionsId)));
    list.Add(CheckRecord(kPropQuantity, true, "Add quantity"));
    list.Add(CheckRecord(kPropKey, false, "Add plant key"));
    list.Add(CheckRecord(kPropCommon, true, "Add common name"));
    list.Add(CheckRecord(kPropBotanical, true, "Add botanical name"));
    list.Add(CheckRecord(kPropSize, false, "Add size"));
    list.Add(CheckRecord(kPropSymbol, true, "Add symbol"));
    // The sort order before the symbol scale.
    Props().AddDefaultRecords(list, kPropColumns, kPropColumns);
    Props().AddDefaultRecords(list, kPropSortBy, kPropSortBy);
    Props().AddDefaultRecords(list, kPropSymbolScale, kPropSymbolScale);
    Props().AddDefaultRecords(list, kPropLineStyle, kPropLineStyle);
    list.Add(GroupRecord(kPropTitleGroup, QStringLiteral("Title")));
    // Added by hand because the title's row in the property table is marked for the object panel
    // only.
    list.Add(PropRecord(kPropTitleText, platform::LoadString(kPlantLegendId), kUIText,
                        platform::LoadString(kTextId), QString()));
    // These colours and fonts match the ones set in the constructor.
    AddAreaRecords(list, kPropTitleFont, Arial(), 0, 0xFFFFFFFFu, 0xFF0064C8u);
    list.Add(GroupRecord(kPropHeaderGroup, QStringLiteral("Header")));
    AddAreaRecords(list, kPropHeaderFont, Arial(), 0, 0xFF000000u, 0xFFD5EAFFu);
    list.Add(GroupRecord(kPropBodyGroup, QStringLiteral("Body")));
    AddAreaRecords(list, kPropBodyFont, Arial(), 0, 0xFF000000u, 0xFFFFFFFFu);
  }
  return list;
}

// ---- The creator.

void CreatorCadPlantLegend::BuildPropList() { CadPlantLegend::ClassPropList(); }

// The creator is made on the first call and stays owned by this function; callers must not delete
// it.
ControlCreator* GetCreatorCadPlantLegend() {
  static CreatorCadPlantLegend creator;
  return &creator;
}
