// The deck, house, pond and swimming pool wizards over a design with a lot
// of 3000 by 6000: each shows its name, its pages' texts and its default
// style, moves with Back and Next as the frame does and asks before
// cancelling after the first page; Finish pastes the objects its style
// keeps (the deck wizard leaves houses and their doors and windows out),
// centred on the lot by the outlines of the classes that measure it,
// selected, with the move tool, as one undo step under the wizard's name
// that Undo takes out and Redo puts back in place. A style that cannot be
// read, or leaves nothing to paste, changes nothing. The launcher offers
// the four wizards once their pages are registered, and the style windows
// hand the browser the class of their styles.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/wizardlaunch.h"
#include "core/classes.h"
#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/general/window.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "objects/water/fountain.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "objects/water/stream.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/button.h"
#include "ui/previewwnd.h"
#include "ui/stylewizards.h"
#include "ui/tooltip.h"
#include "ui/wizarddlg.h"
#include "ui/wizardpages.h"

namespace {

// The lot's centre, where the pasted styles must land, is therefore x 1500, z 3000.
constexpr float kLotX = 3000.0f;
constexpr float kLotZ = 6000.0f;

// The corners go round the rectangle at height 0, beginning with the edge at z0. MakeHouse takes
// that first edge as the front wall.
std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
}

class StyleWizardTest : public testing::Test {
 public:
  StyleWizardTest() : table(registry) {
    // The table makes controls through the registry, so each class that a test makes or a style
    // file contains has to be registered, as does the move tool the wizard switches to.
    for (ControlCreator* creator :
         {GetCreatorScene(), GetCreatorSizedTerrain(), GetCreatorRenderTerrain2(),
          GetCreatorDeck(), GetCreatorBuilding(), GetCreatorWindow(), GetCreatorPond(),
          GetCreatorStream(), GetCreatorFountain(), GetCreatorPool(), GetCreatorPoolDecking()})
      registry.Register(creator);
    registry.Register(&moveTool);
    // Set before NewDocument runs below, so that the new design is made with this lot.
    Terrain::SetDefaultSizing(TerrainSizing{kLotX, kLotZ, 24.0f, 256, false});
    // The table, file manager, message handler and history are global. Each setter returns the
    // former value, which the destructor puts back so that other tests are not affected.
    previousTable_ = ControlTable::SetCurrent(&table);
    previousFiles_ = SetSuperFileMgr(&files);
    // No real message box opens: the text is recorded, and answer decides which button was
    // pressed.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages << r.text;
      return answer;
    });
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    scene->FlushPendingObjects();
  }
  // The history is emptied while the table and its objects still exist, since its steps may refer
  // to them. The table lets its controls go before the global pointers return to their former
  // values.
  ~StyleWizardTest() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    platform::SetMessageBoxHandler(previousBoxes_);
    SetSuperFileMgr(previousFiles_);
    ControlTable::SetCurrent(previousTable_);
    // The former sizing was not saved by the constructor, so fixed values are written here.
    Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
  }

  template <class T>
  T* Make() {
    return static_cast<T*>(table.CreateControl(T::kClassId));
  }

  // Writes the objects as a style file at the stored path, then lets the
  // objects go.
  void WriteStyle(const QString& stored, const std::vector<Object*>& objects) {
    // Stored paths use backslashes and are relative to the program folder. They are turned into
    // slashes and appended without a separator, so programFolder has to end with one.
    QByteArray bytes;
    ASSERT_TRUE(WriteSelectionText(objects, bytes));
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = app.programFolder + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Closed here so that all bytes are in the file before a wizard reads it.
    file.close();
    // The style must live on in the file alone; objects left over could be mistaken for pasted
    // ones.
    for (Object* object : objects) table.QueueControlDeletion(object);
    table.ProcessControlDeletions();
  }

  Deck* MakeDeck(const std::vector<Point3>& corners) {
    auto* deck = Make<Deck>();
    Shape shape;
    // Each corner gets its own type entry, so the list of types has to be as long as the list of
    // points.
    shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(corners.size(), kPointLine),
                        true);
    deck->SetStyleName(QString());
    deck->InitFromShape(shape, kClassCadShape, nullptr);
    deck->SetProp(Deck::kPropElevation, QStringLiteral("24"));
    deck->Rebuild();
    return deck;
  }
  // A house with a window in its front wall, appended to the objects.
  void MakeHouse(const std::vector<Point3>& corners, std::vector<Object*>& objects) {
    auto* house = Make<Building>();
    house->InitFromPoints(corners, Building::ClassPropList());
    auto* window = Make<Window>();
    // The middle of the first wall: for Rect(0, 0, 480, 336) that is (240, 0, 0).
    const Point3 front = (corners[0] + corners[1]) * 0.5f;
    window->Setup(QStringLiteral("data\\building\\window\\window11.qvm"), front, 36.0f);
    const std::vector<Object*> host{house};
    window->AttachTo(front, 0, 120.0f, &host);
    // The window has to belong to the house, or the deck case would not show that a house's
    // windows are left out along with it.
    ASSERT_EQ(window->GetHost(), house);
    objects.push_back(house);
    objects.push_back(window);
  }
  template <class Region>
  Region* MakeRegion(const std::vector<Point3>& corners) {
    auto* region = Make<Region>();
    region->InitFromPoints(corners, std::vector<int32_t>(corners.size(), kPointLine),
                           Region::ClassPropList());
    return region;
  }

  // The user objects of the design.
  std::vector<Object*> DesignObjects() {
    // Newly added objects wait in a pending list; without the flush they would be missing from the
    // result and the counts would be wrong.
    scene->FlushPendingObjects();
    std::vector<Object*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (object->HasFlags(kObjectUser) && !object->HasFlags(kObjectSystem)) out.push_back(object);
    return out;
  }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, false);
    return out;
  }

  FakeApp app;
  Settings settings;
  SuperFileMgr files;
  // Declared before the table, because members are built in this order and the table takes the
  // registry in its constructor.
  CreatorRegistry registry;
  ControlTable table;
  TestToolCreator moveTool{kClassMoveTool};
  SceneHost host;
  CommandHistory history;
  Scene* scene = nullptr;
  QStringList messages;
  // No unless a test changes it, so a question that was not expected cannot cancel a wizard by
  // accident.
  int answer = platform::kIdNo;

 private:
  ControlTable* previousTable_ = nullptr;
  SuperFileMgr* previousFiles_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  platform::MessageBoxHandler previousBoxes_;
};

// The three pages of a wizard, made by their registered class names, in a
// started frame.
struct RunningWizard {
  // Builds the page names from the prefix, so "Deck" gives DeckWizPage1 to DeckWizPage3. An
  // unknown name can leave a null entry in pages; it is kept out of the frame but still stored, so
  // a test can notice it.
  RunningWizard(const char* prefix, int help, int picture) {
    wizardpages::RegisterWizardPages();
    for (int i = 1; i <= 3; ++i) {
      pages.push_back(wizardpages::MakePage(QStringLiteral("%1WizPage%2").arg(prefix).arg(i),
                                            nullptr));
    }
    frame = std::make_unique<WizardDialog>(WizardDialog::kTemplateId, nullptr, help, picture);
    for (const auto& page : pages)
      if (page) frame->AddPage(*page, page->GetPageId());
    frame->Start();
  }
  // The frame was given references to pages owned here, so it goes before them.
  ~RunningWizard() {
    frame.reset();
    pages.clear();
  }
  // Asks isHidden and not isVisible, because isVisible is also false while the frame itself is not
  // on screen. A button that does not exist counts as not shown.
  bool Shows(int id) const {
    Button* button = frame->GetButton(id);
    return button && !button->isHidden() && button->isEnabled();
  }
  // The style choice is the second page. The cast gives null if that page is missing or of another
  // type, so tests check the result before using it.
  StyleChoicePage* Styles() const { return dynamic_cast<StyleChoicePage*>(pages[1].get()); }

  std::vector<std::unique_ptr<WizardPage>> pages;
  std::unique_ptr<WizardDialog> frame;
};

// What one wizard is expected to show. The definition is kept as a function and called in the
// test, while the texts are written out, so that a changed title is noticed.
struct WizardCase {
  const char* prefix;
  const stylewizards::StyleWizardDef& (*def)();
  int help;
  int picture;
  const char* name;
  const char* welcomeTitle;
  const char* styleTitle;
  const char* finishTitle;
  int windowClass;
};

std::vector<WizardCase> Wizards() {
  return {
      {"Deck", &stylewizards::DeckWizard, 816, 2245, "Deck Wizard", "Welcome to the Deck Wizard",
       "Select Deck Type", "Completing the Deck Wizard", kClassDeck},
      {"House", &stylewizards::HouseWizard, 815, 2030, "House Wizard",
       "Welcome to the House Wizard", "Select House Style", "Completing the House Wizard",
       kClassBuilding},
      {"Pond", &stylewizards::PondWizard, 813, 2053, "Pond Wizard", "Welcome to the Pond Wizard",
       "Select Pond Style", "Completing the Pond Wizard", kClassPond},
      {"Pool", &stylewizards::PoolWizard, 818, 2124, "Pool Wizard",
       "Welcome to the Swimming Pool Wizard", "Select Swimming Pool Style",
       "Completing the Swimming Pool Wizard", kClassPool},
  };
}

TEST_F(StyleWizardTest, PagesShowTheNameTextsAndDefaultStyleAndMoveAsTheFrameDoes) {
  for (const WizardCase& c : Wizards()) {
    SCOPED_TRACE(c.prefix);
    RunningWizard wizard(c.prefix, c.help, c.picture);
    ASSERT_EQ(wizard.pages.size(), 3u);
    for (const auto& page : wizard.pages) ASSERT_NE(page, nullptr);
    // The ids come from the wizard's own definition, which ties the page classes to it.
    EXPECT_EQ(wizard.pages[0]->GetPageId(), c.def().welcomeId);
    EXPECT_EQ(wizard.pages[2]->GetPageId(), c.def().finishId);
    EXPECT_EQ(wizard.frame->windowTitle(), QString::fromLatin1(c.name));
    EXPECT_EQ(wizard.pages[0]->GetTitle()->text(), QString::fromLatin1(c.welcomeTitle));
    // The welcome and completion pages show the wizard's picture.
    EXPECT_NE(wizard.pages[0]->GetPictureFrame(), nullptr);
    EXPECT_FALSE(wizard.Shows(WizardDialog::kBackId));
    EXPECT_TRUE(wizard.Shows(WizardDialog::kNextId));
    EXPECT_FALSE(wizard.Shows(WizardDialog::kFinishId));

    // The wizards share one message list, so the questions of the wizard before must not count.
    messages.clear();
    wizard.frame->OnNext();
    ASSERT_NE(wizard.Styles(), nullptr);
    EXPECT_TRUE(wizard.Styles()->IsShownPage());
    EXPECT_EQ(wizard.Styles()->GetTitle()->text(), QString::fromLatin1(c.styleTitle));
    EXPECT_EQ(wizard.Styles()->GetSelectedStyle(), QString::fromLatin1(c.def().defaultStyle));
    ASSERT_NE(wizard.Styles()->GetStyleWindow(), nullptr);
    EXPECT_EQ(wizard.Styles()->GetStyleWindow()->StyleClassId(), c.windowClass);
    EXPECT_TRUE(wizard.Shows(WizardDialog::kBackId));
    EXPECT_TRUE(wizard.Shows(WizardDialog::kNextId));
    EXPECT_FALSE(wizard.Shows(WizardDialog::kFinishId));

    // Later pages ask; No keeps the wizard on its page.
    answer = platform::kIdNo;
    wizard.frame->OnCancel();
    // Exactly one question, and an ASSERT, because the next line reads the first entry.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to cancel the wizard?"));
    EXPECT_TRUE(wizard.Styles()->IsShownPage());

    wizard.frame->OnNext();
    EXPECT_TRUE(wizard.pages[2]->IsShownPage());
    EXPECT_EQ(wizard.pages[2]->GetTitle()->text(), QString::fromLatin1(c.finishTitle));
    EXPECT_FALSE(wizard.Shows(WizardDialog::kNextId));
    EXPECT_TRUE(wizard.Shows(WizardDialog::kFinishId));
    EXPECT_EQ(wizard.frame->windowTitle(), QString::fromLatin1(c.name));
    // Back and Next change nothing in the design.
    wizard.frame->OnBack();
    EXPECT_FALSE(wizard.Shows(WizardDialog::kFinishId));
    wizard.frame->OnBack();
    EXPECT_TRUE(wizard.pages[0]->IsShownPage());
    EXPECT_FALSE(wizard.Shows(WizardDialog::kBackId));
    EXPECT_FALSE(history.CanUndo());
    // Cancel on the first page closes without a question.
    messages.clear();
    wizard.frame->OnCancel();
    EXPECT_TRUE(messages.isEmpty());
    // The answer is still No at this point, so the wizard could not have closed this way if it had
    // asked.
    EXPECT_EQ(wizard.frame->result(), WizardDialog::kCancelId);
  }
}

// One wizard with the style it is to paste. The make function gets the fixture as an argument and
// builds the objects with its helpers, which is why these are public.
struct PlaceCase {
  const char* prefix;
  const char* name;
  std::function<std::vector<Object*>(StyleWizardTest&)> make;
  // The classes of the objects pasted, one entry per object.
  std::vector<int> pasted;
  // The classes whose outlines must be centred on the lot.
  std::vector<int> measured;
};

TEST_F(StyleWizardTest, FinishPastesTheStyleCentredSelectedAsOneUndoStep) {
  const std::vector<PlaceCase> cases = {
      // The deck type holds a house with a window too: only the deck is
      // pasted.
      {"Deck", "Deck Wizard",
       [](StyleWizardTest& t) {
         std::vector<Object*> objects{t.MakeDeck(Rect(0, 0, 192, 144))};
         t.MakeHouse(Rect(400, 0, 700, 300), objects);
         return objects;
       },
       {kClassDeck},
       {kClassDeck}},
      {"House", "House Wizard",
       [](StyleWizardTest& t) {
         // The deck adjoins the house, and together they span (0, 0) to (480, 480) with the centre
         // (240, 240), which must move by (1260, 2760) to reach (1500, 3000). Measured by the
         // house alone, the centre would be at z 168 and the result wrong.
         std::vector<Object*> objects{t.MakeDeck(Rect(200, 336, 440, 480))};
         t.MakeHouse(Rect(0, 0, 480, 336), objects);
         return objects;
       },
       {kClassBuilding, kClassWindow, kClassDeck},
       {kClassBuilding, kClassDeck}},
      // The fountain stands away from the water and must not move the
      // centre.
      {"Pond", "Pond Wizard",
       [](StyleWizardTest& t) {
         auto* fountain = t.Make<Fountain>();
         fountain->SetupAt(QStringLiteral("data\\fountain\\Bell Fountain1.qvm"),
                           Point3(900, 0, 900), 0.0f);
         // Pond and stream together reach from (0, 0) to (480, 160). Measuring the fountain at
         // (900, 900) as well would pull the centre far away.
         return std::vector<Object*>{t.MakeRegion<Pond>(Rect(0, 0, 240, 160)),
                                     t.MakeRegion<Stream>(Rect(240, 40, 480, 80)), fountain};
       },
       {kClassPond, kClassStream, kClassFountain},
       {kClassPond, kClassStream}},
      {"Pool", "Pool Wizard",
       [](StyleWizardTest& t) {
         auto* pool = t.Make<Pool>();
         const std::vector<Point3> rim = Rect(-192, -96, 192, 96);
         pool->InitFromPoints(rim, std::vector<int32_t>(rim.size(), kPointLine));
         auto* decking = t.Make<PoolDecking>();
         // The decking reaches further to the right than to the left: its centre is at x 80, the
         // pool's at 0. Only the pool is measured, so including the decking would put the pool 80
         // off the middle.
         const std::vector<Point3> around = Rect(-240, -144, 400, 144);
         decking->InitFromPoints(around, std::vector<int32_t>(around.size(), kPointLine));
         return std::vector<Object*>{pool, decking};
       },
       {kClassPool, kClassPoolDecking},
       {kClassPool}},
  };
  // The design is not emptied between the cases; the objects of earlier wizards stay in it. That
  // is why each case notes what exists and looks only at what was added.
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.prefix);
    // Something selected before the wizard: the step takes it back on Undo.
    Deck* before = MakeDeck(Rect(10, 10, 60, 60));
    scene->AddObject(*before, true);
    scene->SelectObjects({before});
    const std::vector<Object*> existing = DesignObjects();

    RunningWizard wizard(c.prefix, 800, 0);
    ASSERT_NE(wizard.Styles(), nullptr);
    wizard.frame->OnNext();
    // The wizard's default style.
    ASSERT_FALSE(wizard.Styles()->GetSelectedStyle().isEmpty());
    // Written to the path the page has already chosen, so the default style is used without a new
    // choice; the file has to be there before Finish reads it.
    WriteStyle(wizard.Styles()->GetSelectedStyle(), c.make(*this));
    wizard.frame->OnNext();
    wizard.frame->OnFinish();
    EXPECT_EQ(wizard.frame->result(), WizardDialog::kFinishId);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();

    std::vector<Object*> added;
    for (Object* object : DesignObjects())
      if (std::find(existing.begin(), existing.end(), object) == existing.end())
        added.push_back(object);
    std::vector<int> classes;
    BoundingBox box;
    for (Object* object : added) {
      classes.push_back(object->GetClassId());
      EXPECT_TRUE(object->IsSelected()) << object->GetClassName().toStdString();
      // Collects the outline points of the measured classes into one box. Its centre must be the
      // lot's, though no single object has to be centred.
      if (std::any_of(c.measured.begin(), c.measured.end(),
                      [&](int id) { return object->IsKindOf(id); }))
        for (const Point3& p : object->GetShape()->outline.points) box.Extend(p);
    }
    std::vector<int> expected = c.pasted;
    // The order in which the objects are pasted does not matter, but their number does: a class
    // pasted twice would make the lists differ.
    std::sort(classes.begin(), classes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(classes, expected);
    // The pasted objects replace the old selection instead of joining it.
    EXPECT_FALSE(before->IsSelected());
    EXPECT_NEAR(box.Center().x, kLotX * 0.5f, 1.0f);
    EXPECT_NEAR(box.Center().z, kLotZ * 0.5f, 1.0f);
    ASSERT_NE(scene->Tools().GetTool(), nullptr);
    EXPECT_EQ(scene->Tools().GetTool()->GetClassId(), kClassMoveTool);
    EXPECT_EQ(history.GetUndoName(), QString::fromLatin1(c.name));

    // One Undo takes every object out and gives the selection back; Redo
    // puts them back where the wizard moved them.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(DesignObjects().size(), existing.size());
    EXPECT_TRUE(before->IsSelected());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(DesignObjects().size(), existing.size() + added.size());
    BoundingBox again;
    // These pointers were taken before the Undo, so the step must keep the removed objects alive
    // and Redo must put back the same ones, not copies.
    for (Object* object : added)
      if (std::any_of(c.measured.begin(), c.measured.end(),
                      [&](int id) { return object->IsKindOf(id); }))
        for (const Point3& p : object->GetShape()->outline.points) again.Extend(p);
    EXPECT_NEAR(again.Center().x, kLotX * 0.5f, 1.0f);
    EXPECT_NEAR(again.Center().z, kLotZ * 0.5f, 1.0f);
    // Starts the next case without steps, while the objects themselves remain in the design.
    history.Clear();
  }
}

TEST_F(StyleWizardTest, AStyleWithNothingToPasteLeavesTheDesignAsItWas) {
  struct Case {
    const char* name;
    const char* style;
    bool write;  // a deck type holding only a house and its window
    bool reported;
  };
  // Two ways to end up with nothing: a style that cannot be opened is reported, while a readable
  // one holding only a house is emptied by the deck wizard's own choice and passes without a
  // message.
  const Case cases[] = {
      {"missing file", "data\\deck_fence\\deck_type\\Gone.sty", false, true},
      {"no style", "", false, true},
      {"only a house", "data\\deck_fence\\deck_type\\House only.sty", true, false},
  };
  Deck* before = MakeDeck(Rect(10, 10, 60, 60));
  scene->AddObject(*before, true);
  scene->SelectObjects({before});
  // Having no tool counts as 0, so the comparison at the end also works when none was chosen.
  const int tool = scene->Tools().GetTool() ? scene->Tools().GetTool()->GetClassId() : 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const size_t count = DesignObjects().size();
    if (c.write) {
      std::vector<Object*> house;
      MakeHouse(Rect(0, 0, 300, 200), house);
      WriteStyle(QString::fromLatin1(c.style), house);
    }
    RunningWizard wizard("Deck", 816, 0);
    wizard.frame->OnNext();
    // Replaces the page's default style after the page has been shown, with the empty name as
    // well.
    wizard.Styles()->GetStyleWindow()->SetItem(QString::fromLatin1(c.style));
    wizard.frame->OnNext();
    wizard.frame->OnFinish();
    // The wizard still closes.
    EXPECT_EQ(wizard.frame->result(), WizardDialog::kFinishId);
    EXPECT_EQ(messages.size(), c.reported ? 1 : 0);
    if (c.reported && !messages.isEmpty())
      EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error opening"))) << messages[0].toStdString();
    EXPECT_EQ(DesignObjects().size(), count);
    // Not even an empty step may be recorded, or the user would have an Undo that does nothing.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(before->IsSelected());
    EXPECT_EQ(scene->Tools().GetTool() ? scene->Tools().GetTool()->GetClassId() : 0, tool);
    // What was read and left out is gone once the frame's deletions run.
    table.ProcessControlDeletions();
  }
}

TEST(StyleWizardMenu, TheFourWizardsAreOfferedOnceTheirPagesAreRegistered) {
  // Takes out whatever factory is set, so the wizards really start unavailable; the old one is put
  // back at the end.
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(nullptr);
  const int commands[] = {1914, 1905, 1911, 1913};
  // EXPECT and not ASSERT, so that a failure still reaches the lines that restore the factory.
  for (int command : commands) EXPECT_FALSE(WizardCommands::IsAvailable(command)) << command;
  wizardpages::RegisterWizardPages();
  for (int command : commands) EXPECT_TRUE(WizardCommands::IsAvailable(command)) << command;
  wizardpages::RemoveWizardFactory();
  WizardCommands::SetWizardFactory(previous);
}

TEST(StyleWindowBrowse, TheBrowserIsToldTheClassOfTheStyles) {
  QWidget parent;
  struct Call {
    QString folder, title, current;
    int context;
  };
  std::vector<Call> calls;
  QString answer = QStringLiteral("data\\pond\\Pond Style2.sty");
  // The function holds references to calls and answer, which are local, so it has to be replaced
  // before they go out of scope.
  WizardStyleWindow::SetContextBrowseFunction(
      [&](const QString& folder, const QString& title, const QString& current, int context) {
        calls.push_back({folder, title, current, context});
        return answer;
      });
  PondStyle window;
  ASSERT_TRUE(window.Create(&parent, QPoint(0, 0), 1));
  window.SetItem(QStringLiteral("data\\pond\\Pond Style1.sty"));
  window.Browse();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].folder, QStringLiteral("data\\pond\\"));
  EXPECT_EQ(calls[0].title, QStringLiteral("Pond Styles"));
  EXPECT_EQ(calls[0].current, QStringLiteral("data\\pond\\Pond Style1.sty"));
  EXPECT_EQ(calls[0].context, kClassPond);
  // The browser's answer becomes the window's style; an empty answer counts as cancelled.
  EXPECT_EQ(window.GetItem(), answer);
  // Cancelled: the style stays.
  answer.clear();
  window.Browse();
  EXPECT_EQ(window.GetItem(), QStringLiteral("data\\pond\\Pond Style2.sty"));
  WizardStyleWindow::SetContextBrowseFunction({});
}

}  // namespace
