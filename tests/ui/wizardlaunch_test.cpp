// The wizard launchers over a recording factory: what each builds and in
// which order it tears it down, the landscape wizard's save prompt, the
// plant wizard's selection rule and the answers of the launchers.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

#include "app/appwin.h"
#include "app/wizardlaunch.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "support/scopededition.h"

namespace {

using namespace WizardCommands;

// Records every step of a launch as a line of text.
class RecordingFactory : public WizardFactory {
 public:
  // Keeps a reference to the factory's log, not a copy, because the page writes its last line from
  // its destructor. The factory must therefore outlive every page it made.
  class Page : public WizardPageHandle {
   public:
    Page(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
    ~Page() override { log_.append(QStringLiteral("~page ") + name_); }

   private:
    QStringList& log_;
    QString name_;
  };
  class Dialog : public WizardDialogHandle {
   public:
    Dialog(RecordingFactory& factory) : factory_(factory) {}
    ~Dialog() override { factory_.log.append(QStringLiteral("~dialog")); }
    void AddPage(WizardPageHandle&, int step) override {
      factory_.log.append(QStringLiteral("add %1").arg(step));
    }
    // Reads endCode when the dialog runs, so a test can pick the outcome between launches. It
    // returns at once without showing anything.
    int DoModal() override {
      factory_.log.append(QStringLiteral("modal"));
      return factory_.endCode;
    }

   private:
    RecordingFactory& factory_;
  };

  // Every wizard counts as buildable unless a test puts its command into missing.
  bool CanBuild(const WizardInfo& wizard) const override {
    return !missing.count(wizard.command);
  }
  std::unique_ptr<WizardDialogHandle> MakeDialog(int resource, QWidget* parent, int helpTopic,
                                                 int picture) override {
    // The parent is logged as a word, since a pointer value could not be written into an expected
    // list. Command 1910 launched with the fixture's widget gives "dialog 4067 frame 820 2052".
    log.append(QStringLiteral("dialog %1 %2 %3 %4")
                   .arg(resource)
                   .arg(parent == expectedParent ? "frame" : "other")
                   .arg(helpTopic)
                   .arg(picture));
    return std::make_unique<Dialog>(*this);
  }
  std::unique_ptr<WizardPageHandle> MakePage(const WizardPageInfo& page, Object* plant) override {
    QString name = QString::fromLatin1(page.className);
    // Title and plant are added only when given, so a bare class name in the log also proves that
    // neither was passed.
    if (page.titleStringId) name += QStringLiteral(" title %1").arg(page.titleStringId);
    if (plant) name += QStringLiteral(" with plant");
    // Compares by prefix, so a test names just the class and need not know about a title or plant
    // suffix. The null result is how a failed page is reported to the launcher.
    if (name.startsWith(failingPage)) {
      log.append(QStringLiteral("page failed ") + name);
      return nullptr;
    }
    log.append(QStringLiteral("page ") + name);
    return std::make_unique<Page>(log, name);
  }

  QStringList log;
  int endCode = kWizardFinished;
  std::set<int> missing;
  // Must not be empty: every string starts with the empty string, so each page would fail. No page
  // class name can begin with a dash.
  QString failingPage = QStringLiteral("-");
  QWidget* expectedParent = nullptr;
};

// Installs a table, scene frame and factory of its own in the process-wide slots and puts the
// previous ones back afterwards, so one test leaves nothing behind for the next. The launchers are
// called without a scene or factory and find them through these slots.
class WizardLaunchTest : public testing::Test {
 protected:
  WizardLaunchTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&moveTool);
    registry.Register(&plantCreator);
    registry.Register(&photoPlantCreator);
    registry.Register(&boxCreator);
    // Each setter returns what was installed before, which the destructor needs for putting it
    // back. The scene is created only once its creator is registered and the table and frame are
    // in place.
    previousTable_ = ControlTable::SetCurrent(&table);
    previousFrame_ = SetSceneFrame(&frame);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    previousFactory_ = SetWizardFactory(&factory);
    factory.expectedParent = &parent;
  }
  // Undoes the constructor in reverse. The controls are destroyed while their table is still
  // current and the frame still set. Without the resets the global slots would point at members of
  // a fixture that no longer exists.
  ~WizardLaunchTest() override {
    SetWizardFactory(previousFactory_);
    table.DestroyAll();
    SetSceneFrame(previousFrame_);
    ControlTable::SetCurrent(previousTable_);
  }

  // Creates an object through the table and puts it into the scene. The cast is unchecked, so
  // classId must be registered above and stand for a class derived from Object.
  Object* Add(int classId) {
    auto* object = static_cast<Object*>(table.CreateControl(classId));
    scene->AddObject(*object, true);
    return object;
  }

  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  ClassIdCreator<AnyObj> plantCreator{kClassPlant};
  ClassIdCreator<AnyObj> photoPlantCreator{kClassPhotoPlant};
  ClassIdCreator<AnyObj> boxCreator{kClassBoxObj};
  // Declared after the registry and the creators, so it is built from a finished registry and
  // destroyed before any of them.
  ControlTable table;
  PromptFrame frame;
  Scene* scene = nullptr;
  RecordingFactory factory;
  QWidget parent;

 private:
  ControlTable* previousTable_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  WizardFactory* previousFactory_ = nullptr;
};

TEST_F(WizardLaunchTest, LauncherBuildsInOrderAndTearsDownPagesInReverseBeforeTheDialog) {
  EXPECT_TRUE(RunWizard(1910, &parent));
  // The whole list is compared, so an extra, missing or swapped step fails as well. All six pages
  // are made before the first is added, and each "add" line carries the step of the page at the
  // same position: the titled PlantInfoWizPage is fifth and goes in with 4035.
  const QStringList expected = {
      "dialog 4067 frame 820 2052",
      "page PicWizPage1",
      "page PicWizPage2",
      "page PicWizPage3",
      "page PicWizPage4",
      "page PlantInfoWizPage title 6139",
      "page PicWizPage5",
      "add 4037",
      "add 4038",
      "add 4039",
      "add 2219",
      "add 4035",
      "add 2220",
      "modal",
      "~page PicWizPage5",
      "~page PlantInfoWizPage title 6139",
      "~page PicWizPage4",
      "~page PicWizPage3",
      "~page PicWizPage2",
      "~page PicWizPage1",
      "~dialog",
  };
  EXPECT_EQ(factory.log, expected);
}

TEST_F(WizardLaunchTest, TableGivesEveryWizardItsDialogValuesAndPages) {
  struct Case {
    int command;
    int helpTopic;
    int picture;
    std::vector<int> steps;
  };
  const std::vector<Case> cases = {
      {1906, 817, 2049, {4018, 4019, 4020, 4021, 4022, 4023, 4024}},
      {1905, 815, 2030, {4014, 4015, 4016}},
      {1914, 816, 2245, {4408, 4409, 4410}},
      {1911, 813, 2053, {4052, 4053, 4054}},
      {9194, 814, 9189, {9190, 9191, 9192}},
      {1913, 818, 2124, {4358, 4359, 4360}},
      {1909, 819, 2051, {4074, 4075, 4076, 4077, 4078, 4035, 4079}},
      {1910, 820, 2052, {4037, 4038, 4039, 2219, 4035, 2220}},
      {1912, 822, 2097, {4069, 4070, 4071, 4035, 4073}},
      {1066, 821, 2249, {1067, 1068, 4035, 1069}},
      {8606, 294, 8597, {8598, 8599, 8600}},
  };
  // The loop below visits only the rows listed here. Without this size check a wizard added to the
  // table but not to the list would go unnoticed.
  ASSERT_EQ(WizardTable().size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const WizardInfo* wizard = FindWizard(c.command);
    // Has to stop the test, because the lines after it read through the pointer.
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->helpTopic, c.helpTopic);
    EXPECT_EQ(wizard->picture, c.picture);
    std::vector<int> steps;
    // Collects the steps in page order, so the comparison covers the sequence as well as the set.
    // Step 4035 is shared by four wizards and is therefore no key to a single page.
    for (const WizardPageInfo& page : wizard->pages) steps.push_back(page.step);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(WizardLaunchTest, OnlyTheThreeResultWizardsAnswerFinish) {
  struct Case {
    int command;
    int endCode;
    bool expected;
  };
  const std::vector<Case> cases = {
      {1913, kWizardFinished, true}, {1913, 2, false},  // pool: Finish, Cancel
      {1910, kWizardFinished, true}, {1910, 2, false},  // picture import
      {1906, kWizardFinished, true}, {1906, 2, false},  // landscape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " ends with " << c.endCode);
    factory.endCode = c.endCode;
    // Clearing here makes sure that the "modal" line found below comes from this launch and not
    // from an earlier row.
    factory.log.clear();
    EXPECT_EQ(RunWizard(c.command, &parent), c.expected);
    EXPECT_TRUE(factory.log.contains(QStringLiteral("modal")));
  }
  // Checks the flag for the whole table, including the wizards that the cases above do not launch.
  for (const WizardInfo& wizard : WizardTable()) {
    SCOPED_TRACE(wizard.command);
    const bool answers = wizard.command == 1906 || wizard.command == 1913 ||
                         wizard.command == 1910;
    EXPECT_EQ(wizard.answersFinished, answers);
  }
}

TEST_F(WizardLaunchTest, LandscapeWizardAsksToSaveAModifiedDesignFirst) {
  struct Case {
    const char* name;
    bool modified;
    int answer;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"unmodified: no question", false, kMessageIdCancel, true},
      {"modified, not saved", true, kMessageIdNo, true},
      {"modified, cancelled", true, kMessageIdCancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* box = Add(kClassBoxObj);
    // The flag is set after the box is added, so the row alone decides the state, whatever adding
    // an object does to it.
    if (c.modified) {
      scene->SetModified();
    } else {
      scene->ClearModified();
    }
    frame.prompts.clear();
    frame.answer = c.answer;
    factory.log.clear();
    // The result can stand for "shown" because endCode is still kWizardFinished and this wizard is
    // one that answers whether it was finished.
    EXPECT_EQ(RunWizard(1906, &parent), c.shown);
    // An empty log means that after Cancel not even the dialog was built, so the question comes
    // before any construction.
    EXPECT_EQ(!factory.log.isEmpty(), c.shown);
    EXPECT_EQ(frame.prompts, c.modified ? std::vector<int>{6211} : std::vector<int>{});
    // The design is left as it was.
    EXPECT_EQ(scene->IsModified(), c.modified);
    EXPECT_TRUE(scene->GetObjectList().Contains(box));
  }
}

TEST_F(WizardLaunchTest, PlantWizardRunsOnlyOnASingleSelectedPlant) {
  Object* plant = Add(kClassPlant);
  Object* otherPlant = Add(kClassPlant);
  Object* box = Add(kClassBoxObj);
  struct Case {
    const char* name;
    std::vector<Object*> selection;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"nothing selected", {}, false},
      {"two plants", {plant, otherPlant}, false},
      {"a plant and a box", {plant, box}, false},
      {"a box", {box}, false},
      {"one plant", {plant}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->SelectObjects(c.selection);
    factory.log.clear();
    // The result is ignored, since this wizard does not report whether it was finished. The log
    // tells whether it ran.
    RunWizard(1066, &parent);
    if (!c.shown) {
      EXPECT_TRUE(factory.log.isEmpty());
      continue;
    }
    // The anchor keeps the "~page" lines out. Only the second and third pages are given the
    // selected plant; the first and last are made without it.
    const QStringList pages = factory.log.filter(QRegularExpression("^page "));
    EXPECT_EQ(pages, (QStringList{"page PlantCreationWizPage1",
                                  "page PlantCreationWizPage2 with plant",
                                  "page PlantInfoWizPage title 7072 with plant",
                                  "page PlantCreationWizPage3"}));
  }
}

// Each edition's plant wizard runs on its own plants: the full edition's
// plants, the photo edition's plant pictures.
TEST_F(WizardLaunchTest, PlantWizardRunsOnTheEditionsOwnPlant) {
  Object* plant = Add(kClassPlant);
  Object* photoPlant = Add(kClassPhotoPlant);
  struct Case {
    Edition edition;
    Object* selected;
    bool shown;
  };
  const Case cases[] = {
      {Edition::Pro, plant, true},
      {Edition::Pro, photoPlant, false},
      {Edition::Photo, photoPlant, true},
      {Edition::Photo, plant, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.edition == Edition::Photo ? "photo " : "pro ")
                                    << (c.selected == plant ? "plant" : "photo plant"));
    ScopedEdition running(c.edition);
    scene->SelectObjects({c.selected});
    const std::vector<Object*> selection = {c.selected};
    // Asks the rule directly with a list, then the launcher through the scene's selection. The
    // result must be the selected object itself, not just any plant.
    EXPECT_EQ(FindSingleSelectedPlant(selection), c.shown ? c.selected : nullptr);
    factory.log.clear();
    RunWizard(1066, &parent);
    EXPECT_EQ(factory.log.contains(QStringLiteral("page PlantCreationWizPage2 with plant")),
              c.shown);
  }
}

// The photo edition's landscape wizard goes without its pond page.
TEST_F(WizardLaunchTest, PhotoLandscapeWizardLeavesOutThePondPage) {
  for (Edition edition : {Edition::Pro, Edition::Photo}) {
    ScopedEdition running(edition);
    // A modified design would bring up the save question, whose answer could keep the wizard from
    // running.
    scene->ClearModified();
    factory.log.clear();
    RunWizard(1906, &parent);
    QStringList expected = {"add 4018", "add 4019", "add 4020", "add 4021",
                            "add 4022", "add 4023", "add 4024"};
    // Drops the fourth of the seven steps. The other six must keep their order.
    if (edition == Edition::Photo) expected.removeAll(QStringLiteral("add 4021"));
    EXPECT_EQ(factory.log.filter(QRegularExpression("^add ")), expected);
  }
}

// The 3D design wizard hands designs to a configured designer: only the
// photo edition has one, and only when its settings name one.
TEST_F(WizardLaunchTest, DesignWizardNeedsThePhotoEditionAndADesigner) {
  struct Case {
    const char* name;
    Edition edition;
    int designerIcon;
    bool available;
  };
  const std::vector<Case> cases = {
      {"full edition", Edition::Pro, 124, false},
      {"photo edition without a designer", Edition::Photo, 0, false},
      {"photo edition with a designer", Edition::Photo, 124, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEdition edition(c.edition);
    // Icon 0 stands for no designer. The value is static and outlives the fixture, so the end of
    // the test sets it back to 0.
    AppWin::SetDesignerIcon(c.designerIcon);
    factory.log.clear();
    EXPECT_EQ(IsAvailable(8606), c.available);
    // Launches even when the wizard is unavailable, to show that the launcher refuses by itself
    // and does not rely on its caller having asked first.
    RunWizard(8606, &parent);
    if (c.available) {
      EXPECT_EQ(factory.log.first(), QStringLiteral("dialog 4067 frame 294 8597"));
      EXPECT_EQ(factory.log.filter(QRegularExpression("^page ")),
                (QStringList{"page DesignWizPage1", "page DesignWizPage2", "page DesignWizPage3"}));
    } else {
      EXPECT_TRUE(factory.log.isEmpty());
    }
  }
  AppWin::SetDesignerIcon(0);
}

TEST_F(WizardLaunchTest, WizardsNeedAFactoryThatCanBuildThem) {
  factory.missing = {1905};
  EXPECT_TRUE(IsAvailable(1906));
  EXPECT_FALSE(IsAvailable(1905));
  EXPECT_FALSE(RunWizard(1905, &parent));
  EXPECT_TRUE(factory.log.isEmpty());
  // 1017 is not a command in the wizard table, so it is neither handled nor available, although
  // the factory would not object to it.
  EXPECT_FALSE(Handles(1017));
  EXPECT_FALSE(IsAvailable(1017));

  // A page that cannot be made: what was made goes again, nothing shows.
  factory.failingPage = QStringLiteral("PoolWizPage2");
  EXPECT_FALSE(RunWizard(1913, &parent));
  // There is no "add" and no "modal" line: the launcher gives up while still making pages. The one
  // finished page goes before the dialog, as after a normal run.
  EXPECT_EQ(factory.log, (QStringList{"dialog 4067 frame 818 2124", "page PoolWizPage1",
                                      "page failed PoolWizPage2", "~page PoolWizPage1",
                                      "~dialog"}));

  SetWizardFactory(nullptr);
  for (const WizardInfo& wizard : WizardTable()) EXPECT_FALSE(IsAvailable(wizard.command));
  // With a modified design the landscape wizard would normally ask first. The empty prompt list
  // shows that availability is checked before the question.
  scene->SetModified();
  frame.prompts.clear();
  EXPECT_FALSE(RunWizard(1906, &parent));
  // Without a wizard to show, there is nothing to ask either.
  EXPECT_TRUE(frame.prompts.empty());
}

}  // namespace
