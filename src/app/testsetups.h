#pragma once
// The set-ups through which the Test menu's Create Objects commands make
// one object of each built kind from a library file, and its material
// commands one ground-area tile per picture. The application installs them
// at start-up.

void InstallTestObjectSetups();
void RemoveTestObjectSetups();
