#pragma once
// What the plan annotations need of the application, registered at
// start-up: the font list of plan texts (App::FindFont, App::GetFontName)
// and the compass's settings ("CompassPos", "CompassSize", "CompassAngle",
// the drawing extent, the run flag and the high-resolution render flag of
// the Settings), the compass placement that every settings reset runs, and
// the maker of the scene's symbol holder (a CadSymbol, made anew for every
// design).
//
// InstallPlanServices registers them (again: nothing); it belongs before
// the Settings are made, so that their first reset places the compass.
// UninstallPlanServices puts the previous registrations back.

void InstallPlanServices();
void UninstallPlanServices();
