/*
 * Keeps the start-up values in one function-local static, which loading, resetting and unit
 * conversion all reach through the same accessor.
 */
#include "core/globals.h"

#include "platform/stringtable.h"

StartupGlobals& Globals() {
  static StartupGlobals globals;
  return globals;
}

void LoadPlantCategoryNames() {
  StartupGlobals& globals = Globals();
  for (int i = 0; i < kPlantCategoryCount; ++i)
    globals.plantCategoryNames[i] = platform::LoadString(kPlantCategoryStringIds[i]);
}

void ReleaseStartupGlobals() { Globals() = StartupGlobals(); }

// Multiplies before the integer division: 3 units at base 8 give 24 / 4 = 6, where dividing first
// would give 0.
int DialogUnitsToPixelsX(int units) { return units * Globals().dialogBaseUnitX / 4; }

int DialogUnitsToPixelsY(int units) { return units * Globals().dialogBaseUnitY / 8; }
