#pragma once
// What drawing reads of the Settings (GetDrawSettings): automatic
// dimensions, their colour and font, the compass angle as north and the
// printed dimension line width. UninstallDrawSettings puts the previous
// registration back.
void InstallDrawSettings();
void UninstallDrawSettings();
