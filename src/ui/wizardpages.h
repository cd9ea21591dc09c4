#pragma once
// The wizards' page makers by class name, and the one wizard factory the
// launcher uses: it builds the wizard frame and asks the registry for each
// page. A wizard is available when every one of its pages has a maker.
//
// Each wizard family registers its pages in its own Register...Pages
// function; RegisterWizardPages calls them all.

#include <QString>
#include <functional>
#include <memory>

class Object;
class WizardPage;

namespace wizardpages {

// Makes a page; plant is the selected plant for the pages that take it
// (else null). Null when the page cannot be made.
using PageMaker = std::function<std::unique_ptr<WizardPage>(Object* plant)>;

// Files the maker under the page's class name (a later one replaces it).
void RegisterPage(const QString& className, PageMaker maker);
bool HasPage(const QString& className);
std::unique_ptr<WizardPage> MakePage(const QString& className, Object* plant);

// Registers every wizard's pages and installs the factory in the wizard
// launcher (the application's start-up; tests call it too). Idempotent.
void RegisterWizardPages();
// Takes the factory out of the launcher again (tests).
void RemoveWizardFactory();

}  // namespace wizardpages

// The families' registrations.
void RegisterAccentWizardPages();
void RegisterStyleWizardPages();      // deck, house, pond and pool wizards
void RegisterLandscapeWizardPages();  // the landscape wizard
void RegisterPlantWizardPages();      // plant information page, plant creation wizard
void RegisterModelWizardPages();      // model creation, model import, picture import wizards
void RegisterDesignWizardPages();     // the photo edition's 3D design wizard
