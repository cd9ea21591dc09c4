#pragma once
// Program-wide values that exist before start-up, are filled by the
// application's start-up and are released when the application ends. They
// live in one object made on first use (never by a static initialiser);
// the application calls LoadPlantCategoryNames from its start-up and
// ReleaseStartupGlobals from its destructor, before the log is closed.

#include <QString>
#include <array>

// The application's names and paths, empty until the application object's
// construction and start-up fill them.
struct AppStrings {
  QString programFolder;      // the folder that holds "data", ending in '/'
  QString settingsFile;       // the program folder's "default.ini"
  QString productName;        // the product's registry name
  QString displayName;        // the product's display name
  QString titleBase;          // the product name and "by Quorvane"
  QString versionText;        // "Version 1.16"
  QString buildDate;          // "Mmm dd yyyy"
  QString helpFile;           // the help file's path
  QString pictureEditorPath;  // the picture editor's executable
  QString otherEditionPath;   // the other edition's executable
  QString updatesAddress;     // "updates" of the edition's section of "default.ini"
  QString tutorialsAddress;   // "TutorialsWebsite" of section "Default" of "default.ini"
  QString designToOpen;       // the design named on the command line
};

// The plant-category names in the order in which they are loaded.
inline constexpr int kPlantCategoryCount = 11;
inline constexpr std::array<int, kPlantCategoryCount> kPlantCategoryStringIds = {
    7037, 7038, 7039, 7040, 7042, 7041, 8610, 8611, 8612, 8613, 8614};

struct StartupGlobals {
  // The dialog base units (horizontal, vertical) that turn dialog units into
  // pixels: x * horizontal / 4 and y * vertical / 8. The interface sets the
  // units measured on its dialog font at start-up; until then those of the
  // classic 8-point dialog font.
  int dialogBaseUnitX = 8;
  int dialogBaseUnitY = 16;

  AppStrings appStrings;

  // "Annuals", "Perennials", ... (kPlantCategoryStringIds); empty until
  // loaded.
  std::array<QString, kPlantCategoryCount> plantCategoryNames;
};

// The program's globals, made on first use.
StartupGlobals& Globals();

// Loads the plant-category names from the string table.
void LoadPlantCategoryNames();

// Returns every global to its state before start-up (texts emptied).
void ReleaseStartupGlobals();

// Dialog units to pixels with the current dialog base units.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
