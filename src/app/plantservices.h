#pragma once
// What plants need of the application, registered at start-up: the
// resource information that holds the plant library's information entries,
// and the design's plant growth and the materials-list option of the
// Settings. UninstallPlantServices puts the previous registrations back.

class ResourceInfo;

void InstallPlantServices(ResourceInfo* info);
void UninstallPlantServices();

// What drawing reads of the Settings (GetDrawSettings): automatic
// dimensions, their colour and font, the compass angle as north and the
// printed dimension line width. UninstallDrawSettings puts the previous
// registration back.
void InstallDrawSettings();
void UninstallDrawSettings();
