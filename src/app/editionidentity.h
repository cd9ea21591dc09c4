#pragma once
// Who this program is: the names it shows, the section of default.ini it
// reads, its help book and log, and the other programs it can start. The
// application works the values out once, while it is made, and keeps them;
// they differ only by edition and by what default.ini says.
//
// default.ini (in the program folder) holds, per edition, section
// "Default_3D" (the full edition) or "Default_PHOTO" (the photo edition):
//   updates           the page the update check opens
//   PhotoTestDir      full edition, developer layout: the photo edition's folder
// and, in the photo edition only, the 3D designer it hands placed designs to:
//   Designer          the designer's program, a bare file name in the
//                     program folder (empty or missing: no designer)
//   DesignerName      the designer's name as the wizard's texts show it
//   DesignerIcon      the tool bar image of the 3D design wizard, less 123
//   DesignerSceneExt  the extension of the design copy handed over
//   DesignerTestDir   developer layout: the designer's folder
// Section "Default" holds what both editions share: "TutorialsWebsite" and,
// in the developer layout, `DantrelTestDir` (the picture editor's folder).

#include <QString>

#include "util/edition.h"

namespace platform {
class IniFile;
}

// The first image of the 3D designer's tool bar buttons: the designer's
// "DesignerIcon" counts from here.
inline constexpr int kDesignerIconBase = 123;

// The section of default.ini that holds an edition's own values.
QString EditionDefaultsSection(Edition edition = CurrentEdition());

// The 3D designer a photo edition hands placed designs to. Nothing set
// (an empty program, icon 0) means that there is none.
struct DesignerProgram {
  QString executable;  // the program with its folder
  QString name;        // its display name
  QString extension;   // the design copy's extension, with its leading '.'
  int icon = 0;        // the wizard's tool bar image; 0 without a designer
  bool IsConfigured() const { return !executable.isEmpty(); }
};

struct ProgramIdentity {
  QString displayName;       // "Hortane Pro", "Hortane Photo", "Dantrel"
  QString titleBase;         // display name + " by Quorvane"
  QString defaultsSection;   // "Default_3D" or "Default_PHOTO"
  QString helpFilePath;      // the first page of the edition's help book
  QString updatesText;       // [section] "updates"
  QString tutorialsWebsite;  // [Default] "TutorialsWebsite"
  QString picEditorExecutable;
  // The full edition's photo edition; empty in the photo edition, which
  // starts no other edition.
  QString photoExecutable;
  // The photo edition's 3D designer; never set in the full edition.
  DesignerProgram designer;
};

// What the values are worked out from.
struct ProgramIdentityInputs {
  Edition edition = Edition::Pro;
  QString programFolder;  // holds the data and help folders; ends in '/'
  QString programsFolder; // where the executables lie; ends in '/'
  bool devLayout = false; // the data folder lies beside the executable
  const platform::IniFile* defaults = nullptr;  // default.ini; null: none
};

QString EditionDisplayName(Edition edition);
ProgramIdentity MakeProgramIdentity(const ProgramIdentityInputs& inputs);
