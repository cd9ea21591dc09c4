/*
 * Defines the virtual destructor through which implementations can be deleted.
 */
#include "geometry/accenttrims.h"

HostSurfaceMeshes::~HostSurfaceMeshes() = default;
