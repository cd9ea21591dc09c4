/*
 * Keeps one process-wide map from class name to page maker and adapts it to the launcher's factory
 * interface. CanBuild looks up a wizard's page names, MakePage runs the maker and wraps the result
 * in a handle that owns it, and AddPage unwraps that handle to put the page into the dialog. The
 * map has no locking and starts empty, so registration has to come before lookups.
 */
#include "ui/wizardpages.h"

#include <map>
#include <vector>

#include "app/wizardlaunch.h"
#include "ui/wizarddlg.h"

namespace wizardpages {

namespace {

// Names that differ only in case count as one key: "DeckPage" and "deckpage" reach the same maker.
struct NoCaseLess {
  bool operator()(const QString& a, const QString& b) const {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  }
};

std::map<QString, PageMaker, NoCaseLess>& Makers() {
  static std::map<QString, PageMaker, NoCaseLess> makers;
  return makers;
}

class RegistryPageHandle : public WizardCommands::WizardPageHandle {
 public:
  explicit RegistryPageHandle(std::unique_ptr<WizardPage> page) : page_(std::move(page)) {}
  WizardPage& Page() { return *page_; }

 private:
  std::unique_ptr<WizardPage> page_;
};

class RegistryDialogHandle : public WizardCommands::WizardDialogHandle {
 public:
  RegistryDialogHandle(int resource, QWidget* parent, int helpTopic, int picture)
      : dialog_(resource, parent, helpTopic, picture) {}
  void AddPage(WizardCommands::WizardPageHandle& page, int step) override {
    // The cast gets from the launcher's general handle back to the page; a handle of another class
    // is ignored. The handle keeps ownership, so it must outlive the dialog's use of the page.
    if (auto* handle = dynamic_cast<RegistryPageHandle*>(&page))
      dialog_.AddPage(handle->Page(), step);
  }
  int DoModal() override { return dialog_.DoModal(); }

 private:
  WizardDialog dialog_;
};

class RegistryWizardFactory : public WizardCommands::WizardFactory {
 public:
  bool CanBuild(const WizardCommands::WizardInfo& wizard) const override {
    // The loop below would accept an empty list, so a wizard without pages is turned down first.
    if (wizard.pages.empty()) return false;
    for (const WizardCommands::WizardPageInfo& page : wizard.pages) {
      if (!HasPage(QString::fromLatin1(page.className))) return false;
    }
    return true;
  }
  std::unique_ptr<WizardCommands::WizardDialogHandle> MakeDialog(int resource, QWidget* parent,
                                                                 int helpTopic,
                                                                 int picture) override {
    return std::make_unique<RegistryDialogHandle>(resource, parent, helpTopic, picture);
  }
  std::unique_ptr<WizardCommands::WizardPageHandle> MakePage(
      const WizardCommands::WizardPageInfo& page, Object* plant) override {
    // The qualified name is needed: a plain MakePage here would find this member function, not the
    // registry's.
    std::unique_ptr<WizardPage> made =
        wizardpages::MakePage(QString::fromLatin1(page.className), plant);
    if (!made) return nullptr;
    return std::make_unique<RegistryPageHandle>(std::move(made));
  }
};

RegistryWizardFactory& Factory() {
  static RegistryWizardFactory factory;
  return factory;
}

}  // namespace

void RegisterPage(const QString& className, PageMaker maker) {
  Makers()[className] = std::move(maker);
}

bool HasPage(const QString& className) { return Makers().count(className) != 0; }

std::unique_ptr<WizardPage> MakePage(const QString& className, Object* plant) {
  auto it = Makers().find(className);
  // Calling an empty std::function throws, so an empty maker is treated like a missing one.
  if (it == Makers().end() || !it->second) return nullptr;
  return it->second(plant);
}

void RegisterWizardPages() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterAccentWizardPages();
    RegisterStyleWizardPages();
    RegisterLandscapeWizardPages();
    RegisterPlantWizardPages();
    RegisterModelWizardPages();
    RegisterDesignWizardPages();
  }
  // Outside the guard, so a call after RemoveWizardFactory installs the factory again without
  // repeating the registrations.
  WizardCommands::SetWizardFactory(&Factory());
}

void RemoveWizardFactory() {
  // Swaps in null to learn which factory was installed, then puts it back if it is not this one.
  WizardCommands::WizardFactory* current = WizardCommands::SetWizardFactory(nullptr);
  if (current != &Factory()) WizardCommands::SetWizardFactory(current);
}

}  // namespace wizardpages
