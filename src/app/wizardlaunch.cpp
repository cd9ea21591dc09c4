/*
 * Runs the program's wizards from one table that gives each its command, pages, help topic,
 * picture and rule. RunWizard looks up the command, checks that the wizard is available, applies
 * its rule and passes it to Launch, which has the registered factory make the dialog and pages.
 * The factory is a shared pointer that is not owned, so it must stay alive while it is registered.
 * Only the Finish code counts as success; a refusal, a failed build and a cancelled dialog all
 * come back as false.
 */
#include "app/wizardlaunch.h"

#include <QWidget>
#include <vector>

#include "app/appwin.h"
#include "core/classes.h"
#include "core/object.h"
#include "core/scene.h"
#include "ui/accentwiz.h"
#include "util/edition.h"

namespace WizardCommands {
namespace {

constexpr int kIdEraseWarning = 6211;  // the landscape wizard's save prompt

constexpr WizardPageInfo kLandscapePages[] = {
    {"YdWizPage1", 4018, 0, false}, {"YdWizPage2", 4019, 0, false},
    {"YdWizPage3", 4020, 0, false}, {"YdWizPage4", 4021, 0, false},
    {"YdWizPage5", 4022, 0, false}, {"YdWizPage6", 4023, 0, false},
    {"YdWizPage7", 4024, 0, false},
};
// The photo edition's landscape wizard has no pond page.
constexpr WizardPageInfo kPhotoLandscapePages[] = {
    {"YdWizPage1", 4018, 0, false}, {"YdWizPage2", 4019, 0, false},
    {"YdWizPage3", 4020, 0, false}, {"YdWizPage5", 4022, 0, false},
    {"YdWizPage6", 4023, 0, false}, {"YdWizPage7", 4024, 0, false},
};
constexpr WizardPageInfo kHousePages[] = {
    {"HouseWizPage1", 4014, 0, false}, {"HouseWizPage2", 4015, 0, false},
    {"HouseWizPage3", 4016, 0, false},
};
constexpr WizardPageInfo kDeckPages[] = {
    {"DeckWizPage1", 4408, 0, false}, {"DeckWizPage2", 4409, 0, false},
    {"DeckWizPage3", 4410, 0, false},
};
constexpr WizardPageInfo kPondPages[] = {
    {"PondWizPage1", 4052, 0, false}, {"PondWizPage2", 4053, 0, false},
    {"PondWizPage3", 4054, 0, false},
};
constexpr WizardPageInfo kAccentPages[] = {
    {"AccentWizPage1", 9190, 0, false}, {"AccentWizPage2", 9191, 0, false},
    {"AccentWizPage3", 9192, 0, false},
};
constexpr WizardPageInfo kPoolPages[] = {
    {"PoolWizPage1", 4358, 0, false}, {"PoolWizPage2", 4359, 0, false},
    {"PoolWizPage3", 4360, 0, false},
};
// The step numbers need not follow each other. PlantInfoWizPage keeps step 4035 in each table that
// uses it and differs in its title string: 6133 here, 6139, 6134 and 7072 in the others.
constexpr WizardPageInfo kModelImportPages[] = {
    {"ModelWizPage1", 4074, 0, false},    {"ModelWizPage2", 4075, 0, false},
    {"ModelWizPage3", 4076, 0, false},    {"ModelWizPage4", 4077, 0, false},
    {"ModelWizPage5", 4078, 0, false},    {"PlantInfoWizPage", 4035, 6133, false},
    {"ModelWizPage6", 4079, 0, false},
};
constexpr WizardPageInfo kPictureImportPages[] = {
    {"PicWizPage1", 4037, 0, false},      {"PicWizPage2", 4038, 0, false},
    {"PicWizPage3", 4039, 0, false},      {"PicWizPage4", 2219, 0, false},
    {"PlantInfoWizPage", 4035, 6139, false}, {"PicWizPage5", 2220, 0, false},
};
constexpr WizardPageInfo kModelCreationPages[] = {
    {"ModelCreationWizPage1", 4069, 0, false}, {"ModelCreationWizPage2", 4070, 0, false},
    {"ModelCreationWizPage3", 4071, 0, false}, {"PlantInfoWizPage", 4035, 6134, false},
    {"ModelCreationWizPage4", 4073, 0, false},
};
// The only table with pages that take the selected plant, which goes with the kSinglePlant rule of
// its wizard.
constexpr WizardPageInfo kPlantCreationPages[] = {
    {"PlantCreationWizPage1", 1067, 0, false}, {"PlantCreationWizPage2", 1068, 0, true},
    {"PlantInfoWizPage", 4035, 7072, true},    {"PlantCreationWizPage3", 1069, 0, false},
};

constexpr WizardPageInfo kDesignPages[] = {
    {"DesignWizPage1", 8598, 0, false}, {"DesignWizPage2", 8599, 0, false},
    {"DesignWizPage3", 8600, 0, false},
};

// The rows stand in menu order. Those with true at the end are the three that have a launcher of
// their own returning the answer, at the end of the file. The landscape row names the full page
// list; EditionPages replaces it in the photo edition.
constexpr WizardInfo kWizards[] = {
    {1906, "Landscape Wizard...", 817, 2049, kLandscapePages, WizardRule::kSaveFirst, true},
    {1905, "House Wizard...", 815, 2030, kHousePages, WizardRule::kNone, false},
    {1914, "Deck Wizard...", 816, 2245, kDeckPages, WizardRule::kNone, false},
    {1911, "Pond Wizard...", 813, 2053, kPondPages, WizardRule::kNone, false},
    {accentwiz::kWizardCommand, "Accent Wizard...", 814, 9189, kAccentPages, WizardRule::kNone, false},
    {1913, "Swimming Pool Wizard...", 818, 2124, kPoolPages, WizardRule::kNone, true},
    {1909, "Model Import Wizard...", 819, 2051, kModelImportPages, WizardRule::kNone, false},
    {1910, "Picture Import Wizard...", 820, 2052, kPictureImportPages, WizardRule::kNone, true},
    {1912, "Model Creation Wizard...", 822, 2097, kModelCreationPages, WizardRule::kNone, false},
    {1066, "Plant Creation Wizard...", 821, 2249, kPlantCreationPages, WizardRule::kSinglePlant,
     false},
    {8606, "3D Design Wizard...", 294, 8597, kDesignPages, WizardRule::kDesigner, false},
};

// These must equal the command numbers in the table; EditionPages also recognizes the landscape
// wizard by this one.
constexpr int kLandscapeWizard = 1906;
constexpr int kPoolWizard = 1913;
constexpr int kPictureImportWizard = 1910;

// Returns a reference to the pointer, so that SetWizardFactory can assign through it.
WizardFactory*& Factory() {
  static WizardFactory* factory = nullptr;
  return factory;
}

// Builds, runs and tears down the wizard; the code the dialog ended with,
// or 0 when it could not be built (then nothing was shown).
}  // namespace

// Code that needs the pages actually shown has to ask here: wizard.pages still lists YdWizPage4 in
// the photo edition, so it holds seven pages where six are shown.
std::span<const WizardPageInfo> EditionPages(const WizardInfo& wizard) {
  if (wizard.command == kLandscapeWizard && IsPhotoEdition()) return kPhotoLandscapePages;
  return wizard.pages;
}

namespace {

// Makes every page before adding the first to the dialog, so a page that cannot be made ends the
// launch with nothing shown. The 0 returned then differs from kWizardFinished, and RunWizard
// reports false.
int Launch(WizardFactory& factory, const WizardInfo& wizard, QWidget* parent, Object* plant) {
  std::unique_ptr<WizardDialogHandle> dialog =
      factory.MakeDialog(kWizardDialogResource, parent, wizard.helpTopic, wizard.picture);
  if (!dialog) return 0;
  const std::span<const WizardPageInfo> infos = EditionPages(wizard);
  std::vector<std::unique_ptr<WizardPageHandle>> pages;
  pages.reserve(infos.size());
  // Pages go in the reverse order of their construction, then the dialog.
  auto tearDown = [&]() {
    while (!pages.empty()) pages.pop_back();
    dialog.reset();
  };
  for (const WizardPageInfo& info : infos) {
    // Pages that do not take the plant get null even when one is selected.
    std::unique_ptr<WizardPageHandle> page = factory.MakePage(info, info.takesPlant ? plant
                                                                                     : nullptr);
    if (!page) {
      tearDown();
      return 0;
    }
    pages.push_back(std::move(page));
  }
  // pages[i] belongs to infos[i], because the loop above adds exactly one page for each entry or
  // gives up.
  for (size_t i = 0; i < pages.size(); ++i) dialog->AddPage(*pages[i], infos[i].step);
  const int code = dialog->DoModal();
  // Called explicitly because a vector's own destructor does not promise to destroy its elements
  // from last to first.
  tearDown();
  return code;
}

}  // namespace

std::span<const WizardInfo> WizardTable() { return kWizards; }

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// deleted.
const WizardInfo* FindWizard(int command) {
  for (const WizardInfo& wizard : kWizards) {
    if (wizard.command == command) return &wizard;
  }
  return nullptr;
}

WizardFactory* SetWizardFactory(WizardFactory* factory) {
  WizardFactory* previous = Factory();
  Factory() = factory;
  return previous;
}

// The size is tested first, so two selected plants give null just as an empty selection does.
Object* FindSingleSelectedPlant(const std::span<Object* const> selection) {
  if (selection.size() != 1 || !selection.front()) return nullptr;
  Object* object = selection.front();
  // The photo edition's plants are its plant pictures.
  const int plantClass = IsPhotoEdition() ? kClassPhotoPlant : kClassPlant;
  return IsClassDerivedFrom(object->GetClassId(), plantClass) ? object : nullptr;
}

// Tells only that the command belongs to a wizard. The 3D design command 8606 is handled in the
// full edition too, although IsAvailable refuses it there.
bool Handles(int id) { return FindWizard(id) != nullptr; }

// Does not look at the selection or at unsaved changes, so RunWizard can still refuse a wizard
// that is available.
bool IsAvailable(int id) {
  const WizardInfo* wizard = FindWizard(id);
  WizardFactory* factory = Factory();
  if (!wizard || !factory) return false;
  // The 3D design wizard hands designs to the configured designer: there
  // is none in the full edition, nor in a photo edition without one.
  if (wizard->rule == WizardRule::kDesigner && (!IsPhotoEdition() || AppWin::DesignerIcon() == 0))
    return false;
  // Asked last, when the wizard is known and its rule allows it in this edition.
  return factory->CanBuild(*wizard);
}

bool RunWizard(int command, QWidget* parent) {
  if (!IsAvailable(command)) return false;
  // IsAvailable has already found the wizard and a factory, so neither this lookup nor Factory()
  // below is null.
  const WizardInfo& wizard = *FindWizard(command);
  Object* plant = nullptr;
  switch (wizard.rule) {
    case WizardRule::kNone:
    // Needs nothing more here, as IsAvailable has tested the edition and the designer.
    case WizardRule::kDesigner:
      break;
    case WizardRule::kSaveFirst: {
      Scene* scene = GetScene();
      // Asked before the dialog is built, so cancelling the prompt leaves the design untouched and
      // shows no wizard.
      if (!scene || !scene->Document().QuerySaveChanges(kIdEraseWarning)) return false;
      break;
    }
    case WizardRule::kSinglePlant: {
      Scene* scene = GetScene();
      if (!scene) return false;
      std::vector<Object*> selection;
      scene->CollectSelected(selection, false);
      plant = FindSingleSelectedPlant(selection);
      if (!plant) return false;
      break;
    }
  }
  return Launch(*Factory(), wizard, parent, plant) == kWizardFinished;
}

// Drops the answer, so a caller cannot tell a cancelled wizard from a finished one; use RunWizard
// for that.
void Run(int id, AppWin& frame) { RunWizard(id, &frame); }

// The welcome menu relies on this answer: false after a cancelled wizard brings its dialog back.
bool RunLandscapeWizard(AppWin& frame) { return RunWizard(kLandscapeWizard, &frame); }
bool RunPoolWizard(AppWin& frame) { return RunWizard(kPoolWizard, &frame); }
bool RunPictureImportWizard(AppWin& frame) { return RunWizard(kPictureImportWizard, &frame); }

}  // namespace WizardCommands
