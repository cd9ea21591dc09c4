#pragma once
// What the plan annotations need of the application, registered at
// start-up: the font list of plan texts (App::FindFont, App::GetFontName)
// and the compass's settings ("CompassPos", "CompassSize", "CompassAngle",
// the drawing extent, the run flag and the high-resolution render flag of
// the Settings), and the compass placement that every settings reset runs.
//
// InstallPlanServices registers them (again: nothing); it belongs before
// the Settings are made, so that their first reset places the compass.
// UninstallPlanServices puts the previous registrations back.

void InstallPlanServices();
void UninstallPlanServices();
