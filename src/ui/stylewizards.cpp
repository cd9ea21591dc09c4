/*
 * Loads a saved style into the middle of the lot and supplies the pages of the four wizards that
 * lead the user there. Each wizard is one constant record of texts, ids and two function pointers,
 * and its pages keep a reference to that record. The style page holds the path picked by the user;
 * the completion page fetches it from there and passes it to the placing function with the
 * wizard's own options. Placing works on a private list first, so that the design is touched only
 * once something is known to be left to paste.
 */
#include "ui/stylewizards.h"

#include <QApplication>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/view.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/object.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "ui/previewwnd.h"
#include "ui/wizardpages.h"

namespace stylewizards {

namespace {

// The wait cursor for the length of a step.
class StyleWaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to
  // an object's lifetime restores the cursor on the early returns too.
  StyleWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~StyleWaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore a second time and take away a cursor set by someone else.
  StyleWaitCursor(const StyleWaitCursor&) = delete;
  StyleWaitCursor& operator=(const StyleWaitCursor&) = delete;
};

// The lot: the terrain's size in x, y and z (none without a terrain).
Point3 StyleLotExtent(Scene& scene) {
  // The cast gives null both without a terrain and for a terrain object of another type. The lot
  // is then zero and a style ends up centred on the origin.
  if (auto* terrain = dynamic_cast<Terrain*>(scene.GetTerrain())) return terrain->LotSize();
  return Point3();
}

// An empty class list matches nothing.
bool IsOfAny(const Object& object, const std::vector<int>& classes) {
  return std::any_of(classes.begin(), classes.end(),
                     [&](int classId) { return object.IsKindOf(classId); });
}

// The box of the outline points of the objects of the classes; all zero
// when there is none.
BoundingBox StyleOutlineBox(const std::vector<Object*>& objects, const std::vector<int>& classes) {
  // The validity test after the loop relies on a new box being invalid until a point extends it.
  BoundingBox box;
  for (const Object* object : objects) {
    if (object == nullptr || !IsOfAny(*object, classes)) continue;
    const Shape* shape = object->GetShape();
    if (shape == nullptr) continue;
    for (const Point3& p : shape->outline.points) box.Extend(p);
  }
  // The zero box has its centre at the origin. On a lot of 1200 by 800 the style is then moved by
  // (600, 0, 400), whatever its outlines are.
  if (!box.IsValid()) box = BoundingBox(Point3(), Point3());
  return box;
}

// Takes the objects of the classes out of the list and queues them for
// deletion.
void DropObjects(SceneObjectList& list, const std::vector<int>& classes) {
  if (classes.empty()) return;
  // The loop runs over its own copy of the order, because objects are removed from the list on the
  // way.
  const std::vector<Object*> objects = list.UpdateOrder();
  ControlTable* table = ControlTable::Current();
  for (Object* object : objects) {
    if (object == nullptr || !IsOfAny(*object, classes)) continue;
    // The object leaves the list before its deletion is queued, so the list keeps no pointer to an
    // object about to go.
    list.Remove(object);
    if (table) table->QueueControlDeletion(object);
  }
}

}  // namespace

// The order matters: load, drop, stop if nothing is left, and only then change the view, the tool
// and the design. The centre is measured while the objects still have the coordinates of the file,
// and the move comes after the paste.
std::vector<Object*> PlaceStyleObjects(const QString& stylePath, QWidget* parent,
                                       const PlaceOptions& options) {
  Scene* scene = GetScene();
  if (scene == nullptr) return {};
  const StyleWaitCursor wait;

  SceneObjectList loaded;
  LoadObjectFile(stylePath, loaded, parent);
  DropObjects(loaded, options.droppedClasses);
  // Taken after the dropping, so this holds just the survivors. The centre, the paste, the move
  // and the result all use this one set.
  const std::vector<Object*> objects = loaded.UpdateOrder();
  // Nothing to paste (the reader has said why when the file did not
  // open): the design, its selection and the tool stay as they were.
  if (objects.empty()) return {};

  const Point3 lot = StyleLotExtent(*scene);
  scene->Flags().SetSubObjectMode(false);
  if (View* view = GetView()) view->ResetCameras(lot, false);
  scene->SetTool(kClassMoveTool);

  const Point3 centre = StyleOutlineBox(objects, options.centreClasses).Center();
  std::vector<Object*> selected;
  // Collected before the command runs, since the command is given the selection as it stood before
  // the paste.
  scene->CollectSelected(selected, false);
  ExecuteCmd(std::make_unique<PasteCmd>(selected, objects, nullptr, options.nameId));

  // The list still holds the pasted objects, so moving the list moves them in the design; this has
  // to come before they are taken out of it. With a lot of 1200 by 800 and a centre of (100, 20,
  // 300) the shift is (500, -20, 100). In height it is the middle of the outline box, not its
  // bottom, that lands on 0.
  loaded.MoveAll(Point3(lot.x * 0.5f - centre.x, -centre.y, lot.z * 0.5f - centre.z));
  // The scene holds the objects now; the list only lent them.
  for (Object* object : objects) loaded.Remove(object);
  return objects;
}

// ---- The four wizards.

namespace {

// Each instance is a plain function whose address fits the record's makeStyleWindow pointer, so
// the style page can create its window without knowing the concrete type.
template <class Window>
std::unique_ptr<WizardStyleWindow> MakeStyleWindow() {
  return std::make_unique<Window>(2);
}

// The first number must equal the nameId of the wizard's record, so that the undo step and the
// window text agree; the same holds for the three functions below. This is the only one of the
// four that drops objects: buildings and wall objects in a deck style are not pasted.
PlaceOptions DeckPlacing() {
  return {6598, {kClassBuilding, kClassWallObject}, {kClassDeck}};
}
// Buildings and decks share one box. A building from x 0 to 400 with a deck from 400 to 600 gives
// a centre of 300, not the building's own 200.
PlaceOptions HousePlacing() { return {6057, {}, {kClassBuilding, kClassDeck}}; }
// A stream widens the box as a pond does; plants and other objects move along without affecting
// the centre.
PlaceOptions PondPlacing() { return {6146, {}, {kClassPond, kClassStream}}; }
// Only the pool itself is centred. Decking around it follows, even if it reaches further to one
// side.
PlaceOptions PoolPlacing() { return {6531, {}, {kClassPool}}; }

}  // namespace

// The record is built on the first call and lives until the program ends, which lets the pages
// keep a reference to it. The values are matched to the fields of StyleWizardDef by position, so a
// field added there needs its value at the same place in all four records.
const StyleWizardDef& DeckWizard() {
  static const StyleWizardDef wizard{
      1914, 6598, DeckWizPage1::kTemplateId, DeckWizPage2::kTemplateId, DeckWizPage3::kTemplateId,
      "Welcome to the Deck Wizard",
      "This wizard will help you add a pre-built deck to your design.",
      "Select Deck Type",
      "Select the style of deck you would like to use.\n\nWhen this wizard is finished, you can "
      "add, remove, and customize the deck as desired.",
      "To select a different deck type, click the picture below.",
      "Completing the Deck Wizard",
      "Your deck is ready to be built!",
      "Once you click Finish, your deck will be added to the center of your landscape.  Next, "
      "click and drag the deck to the desired position.",
      "To build your deck, click Finish.",
      "data\\deck_fence\\deck_type\\Deck1.sty",
      &MakeStyleWindow<DeckType>,
      &DeckPlacing};
  return wizard;
}

const StyleWizardDef& HouseWizard() {
  static const StyleWizardDef wizard{
      1905, 6057, HouseWizPage1::kTemplateId, HouseWizPage2::kTemplateId,
      HouseWizPage3::kTemplateId,
      "Welcome to the House Wizard",
      "This wizard will help you add a house to your landscape, complete with doors, windows, "
      "deck, and other objects.",
      "Select House Style",
      "Select the style of house you would like to use. Each one comes with a building, doors, "
      "windows, deck, and other objects already added. When this wizard is finished, you can add, "
      "remove, and customize these and other objects as desired.",
      "To select a different house style, click the picture below.",
      "Completing the House Wizard",
      "Your house is ready to be built!",
      "Once you click Finish, your house will be added to the center of your landscape.  Next, "
      "click and drag the house to the desired position.",
      "To build your house, click Finish.",
      "data\\building\\style\\house style1.sty",
      &MakeStyleWindow<HouseStyle>,
      &HousePlacing};
  return wizard;
}

const StyleWizardDef& PondWizard() {
  static const StyleWizardDef wizard{
      1911, 6146, PondWizPage1::kTemplateId, PondWizPage2::kTemplateId, PondWizPage3::kTemplateId,
      "Welcome to the Pond Wizard",
      "This wizard will help you add a pond to your landscape, complete with fountain, waterfall, "
      "plants, and other objects.",
      "Select Pond Style",
      "Select the style of pond you would like to use. Each one comes with a pond, waterfall, "
      "fountain, plants, and other objects already added.\n\nWhen this wizard is finished, you "
      "can add, remove, and customize these and other water features as desired.",
      "To select a different pond style, click the picture below.",
      "Completing the Pond Wizard",
      "Your pond is ready to be built!",
      "Once you click Finish, your pond will be added to the center of your landscape.  Next, "
      "click and drag the pond to the desired position.",
      "To build your pond, click Finish.",
      "data\\pond\\Pond Style1.sty",
      &MakeStyleWindow<PondStyle>,
      &PondPlacing};
  return wizard;
}

const StyleWizardDef& PoolWizard() {
  static const StyleWizardDef wizard{
      1913, 6531, PoolWizPage1::kTemplateId, PoolWizPage2::kTemplateId, PoolWizPage3::kTemplateId,
      "Welcome to the Swimming Pool Wizard",
      "This wizard will help you add a swimming pool to your design, complete with decking and "
      "other objects.",
      "Select Swimming Pool Style",
      "Select the style of swimming pool you would like to use. Each includes a pool, decking, "
      "and other objects already added.\n\nWhen this wizard is finished, you can add, remove, "
      "and customize these and other features as desired.",
      "To select a different swimming pool style, click the picture below.",
      "Completing the Swimming Pool Wizard",
      "Your swimming pool is ready to be built!",
      "Once you click Finish, your pool will be added to the center of your landscape.  Next, "
      "click and drag the pool to the desired position.",
      "To build your swimming pool, click Finish.",
      "data\\pool\\style\\Pool Style1.sty",
      &MakeStyleWindow<PoolStyle>,
      &PoolPlacing};
  return wizard;
}

}  // namespace stylewizards

namespace {

// The registered function ignores its object argument and makes a new page on each call. Page
// needs a constructor without arguments, which the page macro provides by binding the wizard's
// record.
template <class Page>
void RegisterStylePage(const char* className) {
  wizardpages::RegisterPage(QString::fromLatin1(className),
                            [](Object*) { return std::make_unique<Page>(); });
}

}  // namespace

// The strings are the keys under which the pages are registered, so renaming a class means
// changing its string and the wizard table together.
void RegisterStyleWizardPages() {
  RegisterStylePage<DeckWizPage1>("DeckWizPage1");
  RegisterStylePage<DeckWizPage2>("DeckWizPage2");
  RegisterStylePage<DeckWizPage3>("DeckWizPage3");
  RegisterStylePage<HouseWizPage1>("HouseWizPage1");
  RegisterStylePage<HouseWizPage2>("HouseWizPage2");
  RegisterStylePage<HouseWizPage3>("HouseWizPage3");
  RegisterStylePage<PondWizPage1>("PondWizPage1");
  RegisterStylePage<PondWizPage2>("PondWizPage2");
  RegisterStylePage<PondWizPage3>("PondWizPage3");
  RegisterStylePage<PoolWizPage1>("PoolWizPage1");
  RegisterStylePage<PoolWizPage2>("PoolWizPage2");
  RegisterStylePage<PoolWizPage3>("PoolWizPage3");
}

// ---- The pages.

StyleWizPage::StyleWizPage(const stylewizards::StyleWizardDef& wizard, int templateId,
                           bool hasPicture)
    : WizardPage(templateId, hasPicture), wizard_(wizard) {}

// A page that is not inside a wizard has no frame to name and does nothing.
void StyleWizPage::OnEnter() {
  if (WizardDialog* wizard = GetWizard())
    wizard->setWindowTitle(platform::LoadString(wizard_.nameId));
}

StyleWelcomePage::StyleWelcomePage(const stylewizards::StyleWizardDef& wizard)
    : StyleWizPage(wizard, wizard.welcomeId, true) {}

// The stretch takes up the spare height and pushes the last line to the bottom of the page.
bool StyleWelcomePage::OnInitDialog() {
  SetTitleText(QString::fromLatin1(Definition().welcomeTitle));
  AddText(QString::fromLatin1(Definition().welcomeText));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

StyleChoicePage::StyleChoicePage(const stylewizards::StyleWizardDef& wizard)
    : StyleWizPage(wizard, wizard.styleId, false) {}

// The style window is a child of the page and goes with it.
StyleChoicePage::~StyleChoicePage() = default;

// Empty until OnInitDialog has created the style window, and also if that creation failed.
QString StyleChoicePage::GetSelectedStyle() const { return style_ ? style_->GetItem() : QString(); }

bool StyleChoicePage::OnInitDialog() {
  SetTitleText(QString::fromLatin1(Definition().styleTitle));
  AddText(QString::fromLatin1(Definition().styleText));
  AddText(QString::fromLatin1(Definition().styleHint));
  std::unique_ptr<WizardStyleWindow> style = Definition().makeStyleWindow();
  // On failure the window is still owned by the local pointer and is destroyed on return, and
  // style_ stays null.
  if (!style || !style->Create(GetContentFrame(), QPoint(0, 0), kStyleId)) return false;
  // Ownership is given up only after Create has placed the window in the content frame; from here
  // on its parent deletes it.
  style_ = style.release();
  // Freezes the size the window has after Create, so that the layout cannot stretch or squeeze the
  // picture.
  style_->setFixedSize(style_->size());
  ContentLayout()->addWidget(style_, 0, Qt::AlignHCenter);
  ContentLayout()->addStretch(1);
  style_->SetItem(QString::fromLatin1(Definition().defaultStyle));
  SaveData();
  return true;
}

StyleFinishPage::StyleFinishPage(const stylewizards::StyleWizardDef& wizard)
    : StyleWizPage(wizard, wizard.finishId, true) {}

bool StyleFinishPage::OnInitDialog() {
  SetTitleText(QString::fromLatin1(Definition().finishTitle));
  AddText(QString::fromLatin1(Definition().finishText1));
  AddText(QString::fromLatin1(Definition().finishText2));
  ContentLayout()->addStretch(1);
  AddText(QString::fromLatin1(Definition().finishHint));
  return true;
}

// The result is true in every case, even if nothing was placed, so it does not tell whether a
// style reached the design.
bool StyleFinishPage::Finish() {
  WizardDialog* wizard = GetWizard();
  // The style page is the wizard's second page.
  StyleChoicePage* styles = nullptr;
  if (wizard != nullptr) {
    // Page indexes start at 0, so 1 is the second page. The cast rejects a page of another kind,
    // and the search by template id then finds the style page wherever it stands.
    styles = dynamic_cast<StyleChoicePage*>(wizard->GetPage(1));
    if (styles == nullptr)
      styles = dynamic_cast<StyleChoicePage*>(wizard->FindPage(Definition().styleId));
  }
  // Without a style page the path is empty and is passed on like any other.
  const QString style = styles ? styles->GetSelectedStyle() : QString();
  stylewizards::PlaceStyleObjects(style, wizard, Definition().placeOptions());
  return true;
}
