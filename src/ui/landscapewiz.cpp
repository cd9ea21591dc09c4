/*
 * Builds a starting landscape of terrain, pond, house and fence from choices made on a row of
 * wizard pages. The geometry functions work in inches on the plan, x and z, whatever unit the user
 * sees. Pages find one another through the wizard and ask for values when they need them: the
 * placement page takes lot and styles from the earlier pages on each entry, and the last page
 * gathers the choices for BuildLandscape. That starts a new document, places the style files'
 * objects and only then lays the fence, because the fence is opened where the house crosses it.
 */
#include "ui/landscapewiz.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/object.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/buildings/fence.h"
#include "objects/plan/compass.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "ui/checkbox.h"
#include "ui/placementwin.h"
#include "ui/previewwnd.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"
#include "ui/wizardpages.h"
#include "util/edition.h"
#include "util/appservices.h"

namespace landscapewiz {

namespace {

// The lot page's labels and LotSideLength both read this table by button index. It must have
// kLotSideCount entries; with too few it would still compile and end in zeros.
constexpr std::array<int, kLotSideCount> kLotSideFeet = {50, 100, 150, 200, 300, 400, 500};
constexpr double kMetresPerInch = 0.0254;
constexpr double kInchesPerMetre = 39.3700787;
// A side already in whole metres stays so despite the rounding of its
// inches.
constexpr double kWholeMetreTolerance = 0.0001;

// The wait cursor for the length of a step.
class LandscapeWaitCursor {
 public:
  // Qt keeps override cursors on a stack: the constructor pushes and the destructor pops, so each
  // return from the step restores the cursor. Copying is barred because a copy would pop twice.
  LandscapeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~LandscapeWaitCursor() { QApplication::restoreOverrideCursor(); }
  LandscapeWaitCursor(const LandscapeWaitCursor&) = delete;
  LandscapeWaitCursor& operator=(const LandscapeWaitCursor&) = delete;
};

bool UserIsMetric() {
  const AppServices* app = GetAppServices();
  return app && app->IsMetric();
}

Point3 Flat(const Point3& p) { return Point3(p.x, 0.0f, p.z); }

bool InsideAny(const std::vector<std::vector<Point3>>& polygons, const Point3& p) {
  const Point2 plan(p.x, p.z);
  for (const std::vector<Point3>& polygon : polygons)
    if (IsPointInPlanPolygon(polygon, plan)) return true;
  return false;
}

// The crossing of the edge from `from` to `to` with the polygons nearest
// to `from`, moved back toward `from` by the gap.
bool GapEnd(const std::vector<std::vector<Point3>>& polygons, const Point3& from, const Point3& to,
            Point3& out) {
  Point3 crossing;
  float distanceSquared = 0.0f;
  if (!NearestCrossingWithOutlines(from, to, polygons, crossing, distanceSquared)) return false;
  // A unit vector makes the gap a length in inches: on an edge from x 0 to 1200 with a crossing at
  // 500, the fence ends at 500 less kFenceGap. An edge too short to normalize keeps its tiny
  // vector.
  Point3 direction = to - from;
  if (direction.Length() > kSmallLength) direction.Normalize();
  out = Flat(crossing - direction * kFenceGap);
  return true;
}

// The plan outlines of the house's buildings and decks, at height 0.
std::vector<std::vector<Point3>> HousePlanPolygons(const std::vector<Object*>& house) {
  std::vector<std::vector<Point3>> polygons;
  for (const Object* object : house) {
    // Only buildings and decks open the fence; the style file's other objects are passed over, as
    // are those without a shape.
    if (object == nullptr ||
        !(object->IsKindOf(kClassBuilding) || object->IsKindOf(kClassDeck)))
      continue;
    const Shape* shape = object->GetShape();
    if (shape == nullptr) continue;
    std::vector<Point3> polygon;
    polygon.reserve(shape->outline.points.size());
    for (const Point3& p : shape->outline.points) polygon.push_back(Flat(p));
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

// Reads a style file's objects into the list (nothing for an empty path).
void ReadStyle(const QString& path, SceneObjectList& list, QWidget* parent) {
  if (!path.isEmpty()) LoadObjectFile(path, list, parent);
}

Fence* MakeFence(Scene& scene, const QString& style, const std::vector<Object*>& house,
                 const Point2& fenceLot, const Point3& offset) {
  // An empty outline means that the house covers all four lot corners; returning here leaves the
  // fence class's defaults untouched.
  const std::vector<Point3> outline = FenceOutline(HousePlanPolygons(house), fenceLot, offset);
  if (outline.empty()) return nullptr;
  // The fence tool and every later fence keep these defaults.
  PropRecordList& defaults = Fence::ClassPropList();
  defaults.SetValue(Fence::kPropStyle, style);
  defaults.SetValue(Fence::kPropElevation, QStringLiteral("0"));
  defaults.SetValue(Fence::kPropStepped, QStringLiteral("0"));
  defaults.SetValue(Fence::kPropSwitchSides, QStringLiteral("0"));
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassFence) : nullptr;
  auto* fence = dynamic_cast<Fence*>(control);
  if (fence == nullptr) {
    if (control != nullptr) table->DestroyControl(control);
    return nullptr;
  }
  fence->InitFromPoints(outline, defaults);
  scene.QueueReorder(*fence);
  return fence;
}

}  // namespace

float LotSideLength(int index, bool metric) {
  const int feet = kLotSideFeet[static_cast<size_t>(std::clamp(index, 0, kLotSideCount - 1))];
  const double inches = feet * 12.0;
  if (!metric) return static_cast<float>(inches);
  const int metres = static_cast<int>(inches * kMetresPerInch / 5.0) * 5;
  return static_cast<float>(metres * kInchesPerMetre);
}

int LotSideMetres(int index) {
  // Rounded, not truncated: 15 m kept as inches in a float may come back slightly below 15 and
  // would then be shown as 14.
  return static_cast<int>(std::lround(LotSideLength(index, true) * kMetresPerInch));
}

float TerrainSize(float width, float length) {
  // Each side needs 50 inches to spare. A 200 foot side comes to 2450 and fits in 3000; a 300 foot
  // side comes to 3650 and takes 6000. One long side is enough for the larger terrain.
  return (width + 50.0f <= 3000.0f && length + 50.0f <= 3000.0f) ? 3000.0f : 6000.0f;
}

Point2 FenceLotSize(float width, float length, bool metric) {
  const auto side = [metric](float value) {
    // The negated test also turns a NaN into the longest side, which a plain >= would let through.
    if (!(value < kLongestFenceSide)) value = kLongestFenceSide;
    if (!metric) return value;
    // Cuts a metric side down to whole metres. The tolerance keeps a side of 15 m, which may
    // convert back to just under 15, from dropping to 14; a side of 15.7 m still becomes 15.
    const double metres = std::floor(value * kMetresPerInch + kWholeMetreTolerance);
    return static_cast<float>(metres * kInchesPerMetre);
  };
  return Point2(side(width), side(length));
}

std::vector<Point3> FenceOutline(const std::vector<std::vector<Point3>>& planPolygons,
                                 const Point2& fenceLot, const Point3& offset) {
  const float w = fenceLot.x * 0.5f, l = fenceLot.y * 0.5f;
  const Point3 base = Flat(offset);
  std::vector<Point3> corners = {Point3(-w, 0, l) + base, Point3(w, 0, l) + base,
                                 Point3(w, 0, -l) + base, Point3(-w, 0, -l) + base};
  // Start at a corner outside the house.
  int turns = 0;
  while (turns < 4 && InsideAny(planPolygons, corners.front())) {
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    ++turns;
  }
  if (turns == 4) return {};

  const int n = static_cast<int>(corners.size());
  // Wraps the index both ways, because the walk below counts down past zero: with n at 4, -1 gives
  // 3 and -4 gives 0.
  const auto corner = [&](int i) { return corners[static_cast<size_t>((i % n + n) % n)]; };
  // Looks for a corner whose edge to the next corner runs into the house. The fence starts a gap
  // before that crossing, goes back to the corner and then round the other way until an edge meets
  // the house again. With the house only across the edge from corner 0 to 1, the points are the
  // start, corners 0, 3, 2 and 1, and an end on the far side of the house.
  for (int i = 0; i < n; ++i) {
    Point3 start;
    if (!GapEnd(planPolygons, corner(i), corner(i + 1), start)) continue;
    std::vector<Point3> outline = {start, corner(i)};
    int current = i;
    // After n edges the walk is back on the edge where the search began; its crossing, now met
    // from the other corner, ends the fence at the latest.
    for (int edge = 0; edge < n; ++edge) {
      Point3 end;
      if (GapEnd(planPolygons, corner(current), corner(current - 1), end)) {
        outline.push_back(end);
        break;
      }
      outline.push_back(corner(current - 1));
      --current;
    }
    return outline;
  }
  // No edge meets the house, so the fence is a full ring of five points, the first repeated to
  // close it.
  std::vector<Point3> closed = corners;
  closed.push_back(corners.front());
  return closed;
}

// Without a scene it returns before anything is changed. The parent window is only handed on to
// the loading of the style files.
LandscapeResult BuildLandscape(const LandscapeChoice& choice, QWidget* parent) {
  LandscapeResult result;
  Scene* scene = GetScene();
  if (scene == nullptr) return result;
  const LandscapeWaitCursor wait;
  scene->Document().NewDocument();

  const float s = choice.terrainSize;
  Settings* settings = GetSettings();
  if (settings != nullptr) settings->rulerOrigin = Point3(0.0f, 0.0f, 0.0f);
  if (auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain())) terrain->SetLotSize(s, s);
  if (settings != nullptr) {
    // A print scale that cannot divide counts as the default 120:1.
    float scale = settings->printScaleWorld / settings->printScalePaper;
    if (!(settings->printScalePaper > 0.0f) || !std::isfinite(scale) || !(scale > 0.0f))
      scale = 120.0f;
    // Terrain size over print scale: at 120:1 a terrain of 3000 gives a drawing of 25 by 25, and
    // one of 6000 gives 50 by 50.
    settings->drawingSize = Point2(s / scale, s / scale);
  }
  ResetCompassPlacement();

  SceneObjectList ponds;
  SceneObjectList houses;
  ReadStyle(choice.pondStyle, ponds, parent);
  ReadStyle(choice.houseStyle, houses, parent);
  result.pond = ponds.UpdateOrder();
  result.house = houses.UpdateOrder();
  for (Object* object : result.pond) scene->QueueReorder(*object);
  for (Object* object : result.house) scene->QueueReorder(*object);
  ponds.MoveAll(choice.pondOffset);
  houses.MoveAll(choice.houseOffset);
  // The queued pond and house objects are flushed before they are updated, and all of this
  // precedes the fence, whose outline is cut at the house shapes where they now stand. The fence
  // is queued by MakeFence and needs the second flush below.
  scene->FlushPendingObjects();
  ponds.UpdateAll();
  houses.UpdateAll();
  // The scene holds the objects now; the lists only lent them.
  for (Object* object : result.pond) ponds.Remove(object);
  for (Object* object : result.house) houses.Remove(object);

  if (!choice.fenceStyle.isEmpty())
    result.fence = MakeFence(*scene, choice.fenceStyle, result.house, choice.fenceLot,
                             choice.fenceOffset);

  scene->FlushPendingObjects();
  scene->SetModified();
  scene->SelectObjects(result.house);
  if (View* view = GetView()) view->ZoomToExtents(false);
  return result;
}

}  // namespace landscapewiz

// Has to run before a wizard looks these names up. Each factory makes a fresh page and ignores the
// object passed to it.
void RegisterLandscapeWizardPages() {
  wizardpages::RegisterPage("YdWizPage1", [](Object*) { return std::make_unique<YdWizPage1>(); });
  wizardpages::RegisterPage("YdWizPage2", [](Object*) { return std::make_unique<YdWizPage2>(); });
  wizardpages::RegisterPage("YdWizPage3", [](Object*) { return std::make_unique<YdWizPage3>(); });
  wizardpages::RegisterPage("YdWizPage4", [](Object*) { return std::make_unique<YdWizPage4>(); });
  wizardpages::RegisterPage("YdWizPage5", [](Object*) { return std::make_unique<YdWizPage5>(); });
  wizardpages::RegisterPage("YdWizPage6", [](Object*) { return std::make_unique<YdWizPage6>(); });
  wizardpages::RegisterPage("YdWizPage7", [](Object*) { return std::make_unique<YdWizPage7>(); });
}

// ---- The pages.

namespace landscapewiz {
namespace {

// The wizard's page of the class, found by its template id: the photo
// edition's wizard has no pond page, so the pages after it sit one place
// earlier.
template <class Page>
Page* PageOf(const WizardPage& from) {
  // Null without a wizard, without such a page, or when the page with that id is of another class;
  // callers put a default in its place.
  WizardDialog* wizard = from.GetWizard();
  return wizard ? dynamic_cast<Page*>(wizard->FindPage(Page::kTemplateId)) : nullptr;
}

// Creates a style picker in the content frame with its first style.
template <class Picker>
Picker* MakePicker(QWidget* frame, QVBoxLayout* layout, int id, const char* style) {
  auto picker = std::make_unique<Picker>(2);
  // Until creation succeeds the unique pointer deletes the picker; after the release the widget
  // belongs to its Qt parent.
  if (!picker->Create(frame, QPoint(0, 0), id)) return nullptr;
  Picker* made = picker.release();
  made->setFixedSize(made->size());
  layout->addWidget(made, 0, Qt::AlignHCenter);
  made->SetItem(QString::fromLatin1(style));
  return made;
}

}  // namespace
}  // namespace landscapewiz

void YdWizPage::OnEnter() {
  if (WizardDialog* wizard = GetWizard())
    wizard->setWindowTitle(platform::LoadString(landscapewiz::kWizardNameId));
}

// ---- Page 1.

YdWizPage1::YdWizPage1() : YdWizPage(kTemplateId, true) {}

bool YdWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Landscape Wizard"));
  AddText(QStringLiteral(
      "This wizard will help you get started by creating a basic landscape in a few easy "
      "steps.\n\nYou can then use the program's powerful editing tools to modify your landscape "
      "as desired."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

// ---- Page 2.

YdWizPage2::YdWizPage2() : YdWizPage(kTemplateId, false) {}

float YdWizPage2::LotSideLength(int index) {
  return landscapewiz::LotSideLength(index, landscapewiz::UserIsMetric());
}

bool YdWizPage2::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Lot Size"));
  AddText(QStringLiteral(
      "Select the approximate size of your building lot. This should include space for your "
      "house and other important features of your landscape. The wizard will build a fence "
      "bordering your lot using this size."));

  const UiMetrics& metrics = GetUiMetrics();
  const int rowHeight = metrics.DialogY(12);
  const int column = metrics.DialogX(50);
  const int buttonWidth = metrics.DialogX(40);
  auto* sides = new QWidget(GetContentFrame());
  sides->setFixedSize(column * 3, rowHeight * (landscapewiz::kLotSideCount + 1));
  const auto heading = [&](const QString& text, int x) {
    auto* label = new QLabel(text, sides);
    label->setGeometry(x, 0, buttonWidth, rowHeight);
  };
  heading(QStringLiteral("Width"), 0);
  heading(QStringLiteral("X"), column + column / 3);
  heading(QStringLiteral("Length"), column * 2);

  const bool metric = landscapewiz::UserIsMetric();
  const auto label = [metric](int i) {
    if (metric) return QStringLiteral("%1m").arg(landscapewiz::LotSideMetres(i));
    return QStringLiteral("%1'").arg(landscapewiz::kLotSideFeet[static_cast<size_t>(i)]);
  };
  for (int group = 0; group < 2; ++group) {
    std::vector<RadioButton*>& buttons = group == 0 ? widthButtons_ : lengthButtons_;
    const int firstId = group == 0 ? kFirstWidthId : kFirstLengthId;
    for (int i = 0; i < landscapewiz::kLotSideCount; ++i) {
      auto* button = new RadioButton();
      const QRect rect(group * column * 2, rowHeight * (i + 1), buttonWidth, rowHeight);
      // Only the first button of a column gets true as the last argument, and that button stands
      // for the whole column in the DDX calls. A button that cannot be created is deleted before
      // it reaches the vector, so the vectors hold only created ones.
      if (!button->Create(sides, rect, firstId + i, label(i), i == 0)) {
        delete button;
        return false;
      }
      buttons.push_back(button);
    }
  }
  ContentLayout()->addWidget(sides, 0, Qt::AlignHCenter);
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("Note: If you want a larger landscape, use the File > Page Setup menu "
                         "command when the wizard is finished."));
  RadioButton::DDX(false, widthButtons_.front(), widthIndex_);
  RadioButton::DDX(false, lengthButtons_.front(), lengthIndex_);
  return true;
}

RadioButton* YdWizPage2::GetWidthButton(int index) const {
  return index >= 0 && index < static_cast<int>(widthButtons_.size())
             ? widthButtons_[static_cast<size_t>(index)]
             : nullptr;
}

RadioButton* YdWizPage2::GetLengthButton(int index) const {
  return index >= 0 && index < static_cast<int>(lengthButtons_.size())
             ? lengthButtons_[static_cast<size_t>(index)]
             : nullptr;
}

void YdWizPage2::SaveData() {
  // A group with nothing checked keeps the last choice.
  const auto take = [](const std::vector<RadioButton*>& buttons, int& index) {
    // Before the page is built there are no buttons and the index keeps its value, so other pages
    // may ask for the lot size at any time.
    if (buttons.empty()) return;
    int checked = -1;
    RadioButton::DDX(true, buttons.front(), checked);
    if (checked >= 0 && checked < landscapewiz::kLotSideCount) index = checked;
  };
  take(widthButtons_, widthIndex_);
  take(lengthButtons_, lengthIndex_);
}

// Saves first, so that the answer follows the buttons as they stand now and not as they were at
// the last page change.
Point2 YdWizPage2::GetLotSize() {
  SaveData();
  return Point2(LotSideLength(widthIndex_), LotSideLength(lengthIndex_));
}

float YdWizPage2::GetTerrainSize() {
  const Point2 lot = GetLotSize();
  return landscapewiz::TerrainSize(lot.x, lot.y);
}

// ---- Page 3.

YdWizPage3::YdWizPage3() : YdWizPage(kTemplateId, false) {}

QString YdWizPage3::GetHouseStyle() const { return style_ ? style_->GetItem() : QString(); }

bool YdWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Select House Style"));
  AddText(QStringLiteral(
      "Select the style of house you would like to use. Each one comes with a building, doors, "
      "windows, deck, and other objects already added. When this wizard is finished, you can "
      "add, remove, and customize these and other objects as desired."));
  AddText(QStringLiteral("To select a different house style, click the picture below."));
  style_ = landscapewiz::MakePicker<HouseStyle>(GetContentFrame(), ContentLayout(), kStyleId,
                                                landscapewiz::kDefaultHouseStyle);
  if (style_ == nullptr) return false;
  ContentLayout()->addStretch(1);
  SaveData();
  return true;
}

// ---- Pages 4 and 5.

bool YdOptionalStylePage::AddStyleChoice(int boxId, const QString& boxText,
                                         const char* defaultStyle) {
  noneBox_ = new Checkbox();
  if (!noneBox_->Create(GetContentFrame(), QRect(0, 0, 200, 20), boxId, boxText)) {
    delete noneBox_;
    noneBox_ = nullptr;
    return false;
  }
  noneBox_->SetCommandSink([this](int) { OnNoneBox(); });
  rememberedStyle_ = QString::fromLatin1(defaultStyle);
  // The style window is made after the box but joins the layout at once, so the picture stands
  // above the box, which is added next.
  style_ = MakeStyleWindow(defaultStyle);
  if (style_ == nullptr) return false;
  ContentLayout()->addWidget(noneBox_, 0, Qt::AlignHCenter);
  ContentLayout()->addStretch(1);
  Checkbox::DDX(false, noneBox_, noneChecked_);
  SaveData();
  return true;
}

void YdOptionalStylePage::SaveData() {
  if (noneBox_) Checkbox::DDX(true, noneBox_, noneChecked_);
}

void YdOptionalStylePage::OnNoneBox() {
  // The box is read first because the branch below depends on noneChecked_. Ticking it stores the
  // chosen style before the picker is cleared and disabled; unticking brings that style back, so
  // trying the box does not lose the choice.
  SaveData();
  if (style_ == nullptr) return;
  if (noneChecked_) {
    rememberedStyle_ = style_->GetItem();
    style_->SetItem(QString());
    style_->setEnabled(false);
  } else {
    style_->SetItem(rememberedStyle_);
    style_->setEnabled(true);
  }
}

// An empty string stands for no pond or no fence; BuildLandscape then reads no pond file or skips
// the fence.
QString YdOptionalStylePage::ChosenStyle() {
  SaveData();
  if (noneChecked_ || style_ == nullptr) return QString();
  return style_->GetItem();
}

YdWizPage4::YdWizPage4() : YdOptionalStylePage(kTemplateId, false) {}

bool YdWizPage4::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Pond Style"));
  AddText(QStringLiteral(
      "Select the style of pond you would like to use. Each one comes with a pond, waterfall, "
      "fountain, plants, and other objects already added.\n\nWhen this wizard is finished, you "
      "can add, remove, and customize these and other water features as desired."));
  AddText(QStringLiteral("To select a different pond style, click the picture below."));
  return AddStyleChoice(kNoPondId, QStringLiteral("Do not add a pond"),
                        landscapewiz::kDefaultPondStyle);
}

// AddStyleChoice calls this and keeps the window; that it is a PondStyle is what makes the cast in
// GetStyleWindow hold. The fence page works the same way.
WizardStyleWindow* YdWizPage4::MakeStyleWindow(const char* defaultStyle) {
  return landscapewiz::MakePicker<PondStyle>(GetContentFrame(), ContentLayout(), kStyleId,
                                             defaultStyle);
}

PondStyle* YdWizPage4::GetStyleWindow() const { return static_cast<PondStyle*>(StyleWindow()); }

YdWizPage5::YdWizPage5() : YdOptionalStylePage(kTemplateId, false) {}

bool YdWizPage5::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Fence Style"));
  AddText(QStringLiteral(
      "Select the style of fence you would like to use.\n\nWhen this wizard is finished, you "
      "can easily change the fence size, shape, and style as desired."));
  AddText(QStringLiteral("To select a different fence style, click the picture below."));
  return AddStyleChoice(kNoFenceId, QStringLiteral("Do not add a fence"),
                        landscapewiz::kDefaultFenceStyle);
}

WizardStyleWindow* YdWizPage5::MakeStyleWindow(const char* defaultStyle) {
  return landscapewiz::MakePicker<FenceStyle>(GetContentFrame(), ContentLayout(), kStyleId,
                                              defaultStyle);
}

FenceStyle* YdWizPage5::GetStyleWindow() const { return static_cast<FenceStyle*>(StyleWindow()); }

// ---- Page 6.

YdWizPage6::YdWizPage6() : YdWizPage(kTemplateId, false) {}

bool YdWizPage6::OnInitDialog() {
  SetTitleText(QStringLiteral("Set Object Positions"));
  AddText(QStringLiteral("Using your mouse, drag the icon of your house and other objects and "
                         "move them to the desired locations."));
  auto* group = new QGroupBox(GetContentFrame());
  group->setProperty("controlId", kGroupId);
  auto* inside = new QVBoxLayout(group);
  inside->setContentsMargins(2, 2, 2, 2);
  // The plan's place: a square as wide as the template's marker.
  const int side = GetUiMetrics().DialogX(196);
  // Only an empty place is made here; the plan itself waits for InitPage, since its scale depends
  // on the lot size chosen on page 2.
  planPlace_ = new QWidget(group);
  planPlace_->setProperty("controlId", kPlanId);
  planPlace_->setFixedSize(side, side);
  inside->addWidget(planPlace_);
  ContentLayout()->addWidget(group, 0, Qt::AlignHCenter);
  ContentLayout()->addStretch(1);
  return true;
}

bool YdWizPage6::InitPage() {
  if (!YdWizPage::InitPage()) return false;
  // The plan is made once. Later calls return here, so that icons already dragged are not lost to
  // a new plan.
  if (plan_ != nullptr || planPlace_ == nullptr) return true;
  auto* lots = landscapewiz::PageOf<YdWizPage2>(*this);
  const float s = lots ? lots->GetTerrainSize() : 3000.0f;
  const int side = planPlace_->width();
  auto plan = std::make_unique<PlacementWin>();
  if (!plan->Create(planPlace_, QRect(0, 0, side, side), s)) return false;
  plan_ = plan.release();
  // The plan gets a callback instead of a size, so that it can ask for the fence lot as it stands
  // at that moment. The lambda holds this page, which must therefore outlive the plan's use of it.
  plan_->SetFenceSizeSource([this]() { return GetFenceLotSize(); });
  return true;
}

// The lot cut to what a fence may measure: capped and, in metric, in whole metres. The plan and
// Finish both take it from here, so the drawn and the built fence share one size.
Point2 YdWizPage6::GetFenceLotSize() {
  auto* lots = landscapewiz::PageOf<YdWizPage2>(*this);
  const Point2 lot = lots ? lots->GetLotSize() : Point2(1200.0f, 1200.0f);
  return landscapewiz::FenceLotSize(lot.x, lot.y, landscapewiz::UserIsMetric());
}

void YdWizPage6::OnEnter() {
  YdWizPage::OnEnter();
  if (plan_ == nullptr) return;
  auto* lots = landscapewiz::PageOf<YdWizPage2>(*this);
  auto* houses = landscapewiz::PageOf<YdWizPage3>(*this);
  auto* ponds = landscapewiz::PageOf<YdWizPage4>(*this);
  auto* fences = landscapewiz::PageOf<YdWizPage5>(*this);
  // The photo edition's landscapes have no pond.
  const QString pond = ponds && !IsPhotoEdition() ? ponds->GetPondStyle() : QString();
  const Point2 lot = lots ? lots->GetLotSize() : Point2(1200.0f, 1200.0f);
  const QString house = houses ? houses->GetHouseStyle() : QString();
  const QString fence = fences ? fences->GetFenceStyle() : QString();
  // A lot that now needs the other terrain size rescales the plan, so that
  // the icons stand for points of the terrain Finish builds.
  plan_->SetTerrainSize(landscapewiz::TerrainSize(lot.x, lot.y));
  plan_->SetLotSize(lot.x, lot.y);
  // The outlines are loaded again only when another house was chosen; coming back with the same
  // one, whatever its letter case, skips the loading.
  if (QString::compare(house, plan_->GetHouseStyle(), Qt::CaseInsensitive) != 0) {
    plan_->SetHouseStyle(house);
    plan_->LoadHouseOutlines();
  }
  plan_->SetFenceStyle(fence);
  plan_->SetPondStyle(pond);
  plan_->show();
}

// ---- Page 7.

YdWizPage7::YdWizPage7() : YdWizPage(kTemplateId, true) {}

bool YdWizPage7::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Landscape Wizard"));
  AddText(QStringLiteral("Your landscape is ready to be built!"));
  AddText(QStringLiteral("Once you click Finish, your landscape will be built. You can then edit "
                         "your landscape using the program's powerful editing tools."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To build your landscape, click Finish."));
  return true;
}

bool YdWizPage7::Finish() {
  auto* lots = landscapewiz::PageOf<YdWizPage2>(*this);
  auto* houses = landscapewiz::PageOf<YdWizPage3>(*this);
  auto* ponds = landscapewiz::PageOf<YdWizPage4>(*this);
  auto* fences = landscapewiz::PageOf<YdWizPage5>(*this);
  auto* places = landscapewiz::PageOf<YdWizPage6>(*this);
  PlacementWin* plan = places ? places->GetPlacementWin() : nullptr;

  landscapewiz::LandscapeChoice choice;
  choice.pondStyle = ponds && !IsPhotoEdition() ? ponds->GetPondStyle() : QString();
  choice.houseStyle = houses ? houses->GetHouseStyle() : QString();
  choice.fenceStyle = fences ? fences->GetFenceStyle() : QString();
  if (plan != nullptr) {
    // MoveAll shifts objects from where the style file puts them, so the offset is the target less
    // the group's own centre: with a centre at x 40 and the icon at 100, the house moves by 60.
    // The fence is built around the origin and takes its position unchanged.
    choice.pondOffset = plan->GetPondPosition() - plan->GetPondCentre();
    choice.houseOffset = plan->GetHousePosition() - plan->GetHouseCentre();
    choice.fenceOffset = plan->GetFencePosition();
  }
  choice.terrainSize = lots ? lots->GetTerrainSize() : 3000.0f;
  if (places != nullptr) choice.fenceLot = places->GetFenceLotSize();
  landscapewiz::BuildLandscape(choice, GetWizard());
  return true;
}
