#pragma once
// The launchers of the wizards (the ten of both editions and the photo
// edition's 3D design wizard). Each builds the wizard dialog and its
// pages, runs it modally and tears it down: pages in the reverse order of
// their construction, then the dialog. The launchers differ only in their
// pages and step numbers, the help topic and side picture of the dialog,
// and three extra rules: the landscape wizard asks to save first (it
// replaces the design and cannot be undone), the plant wizard runs only on
// a single selected plant, and three wizards answer whether they were
// finished.
//
// The dialog and the pages belong to the content library, which registers
// a WizardFactory that makes them by class name. Without one no wizard is
// available.

#include <memory>
#include <span>

class AppWin;
class Object;
class QWidget;

namespace WizardCommands {

// The dialog resource every wizard is built over, and the code it ends
// with when the user presses Finish.
inline constexpr int kWizardDialogResource = 4067;
inline constexpr int kWizardFinished = 3346;

// One page: its class, its step number (also its dialog resource), the
// string id of its title (0: the page's own) and whether it is given the
// selected plant.
struct WizardPageInfo {
  const char* className;
  int step;
  int titleStringId;
  bool takesPlant;
};

enum class WizardRule {
  kNone,
  kSaveFirst,    // the save prompt 6211 first; cancelled: no wizard
  kSinglePlant,  // only with exactly one object selected, a plant of the edition
  kDesigner,     // the photo edition only, with a configured 3D designer
};

struct WizardInfo {
  int command;
  const char* menuText;
  int helpTopic;
  int picture;  // the bitmap resource at the side of the pages
  std::span<const WizardPageInfo> pages;
  WizardRule rule;
  bool answersFinished;  // the launcher answers whether Finish ended it
};

// The wizards in menu order; the wizard of a command (null: none).
std::span<const WizardInfo> WizardTable();
const WizardInfo* FindWizard(int command);
// The pages the wizard shows in the running edition (the photo edition's
// landscape wizard leaves out its pond page).
std::span<const WizardPageInfo> EditionPages(const WizardInfo& wizard);

// A page made by the factory; destroying it destroys the page with its
// controls.
class WizardPageHandle {
 public:
  virtual ~WizardPageHandle() = default;
};

// A wizard dialog made by the factory. Destroyed after its pages.
class WizardDialogHandle {
 public:
  virtual ~WizardDialogHandle() = default;
  // Adds a page under its step number; pages show in the order added.
  virtual void AddPage(WizardPageHandle& page, int step) = 0;
  // Runs the dialog modally; the code it ended with (kWizardFinished for
  // Finish).
  virtual int DoModal() = 0;
};

// What the content library registers.
class WizardFactory {
 public:
  virtual ~WizardFactory() = default;
  // Whether the wizard's dialog and every one of its pages can be made.
  virtual bool CanBuild(const WizardInfo& wizard) const = 0;
  // The dialog over the resource with the parent, the help topic its Help
  // button opens and the side picture.
  virtual std::unique_ptr<WizardDialogHandle> MakeDialog(int resource, QWidget* parent,
                                                         int helpTopic, int picture) = 0;
  // A page of the class; plant is the selected plant for the pages that
  // take it (else null). Null when the page cannot be made.
  virtual std::unique_ptr<WizardPageHandle> MakePage(const WizardPageInfo& page,
                                                     Object* plant) = 0;
};

// Registers the factory (not owned; null: none) and returns the previous
// one.
WizardFactory* SetWizardFactory(WizardFactory* factory);

// The one selected object when it is a plant of the running edition (a
// Plant, or in the photo edition a PhotoPlant, or a class derived from
// one), else null. System objects do not count.
Object* FindSingleSelectedPlant(const std::span<Object* const> selection);

bool Handles(int id);
bool IsAvailable(int id);
void Run(int id, AppWin& frame);

// Runs the wizard of the command over the parent window. True only when
// the wizard was shown and ended with Finish; false when it was cancelled,
// refused by its rule or is not available.
bool RunWizard(int command, QWidget* parent);

// The three launchers whose callers use the answer.
bool RunLandscapeWizard(AppWin& frame);
bool RunPoolWizard(AppWin& frame);
bool RunPictureImportWizard(AppWin& frame);

}  // namespace WizardCommands
