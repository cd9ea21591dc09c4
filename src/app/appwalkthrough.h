#pragma once
// What the walkthrough environment reads of the program's settings and
// shows through its windows: the sky's time of day and compass angle, the
// effects' daylight and fire switches, the glow switch, the bake's
// progress dialog, and the sky box's change with a new time of day. The
// application installs them once its settings exist and takes them back
// at shut-down.
//
// Installing them also registers what the walkthrough tools ask of the
// environment (GetWalkthroughServices): the ambient sound played as a
// sound effect of the scene, owned by the tool, and the walkthrough camera
// whose place a panorama is taken from.

void InstallAppWalkthroughServices();
void RemoveAppWalkthroughServices();

// Copies the settings the walkthrough's water and glows read (improved
// water and its fade, the glow switch); the walkthrough start calls it.
void RefreshWalkthroughSettings();
