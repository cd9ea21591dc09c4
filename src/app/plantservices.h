#pragma once
// What plants need of the application, registered at start-up: the
// resource information that holds the plant library's information entries,
// and the design's plant growth, sun direction and the materials-list
// option of the Settings. UninstallPlantServices puts the previous
// registrations back.

class ResourceInfo;

void InstallPlantServices(ResourceInfo* info);
void UninstallPlantServices();
