#pragma once
// The photo edition's back picture as the application provides it: the
// settings' back-picture record, the picture texture through the
// application's texture manager and the sizing of the design (settings,
// terrain, view, modified flag).

// Installs the scene's back-picture factory and registers the settings the
// photo edition's scene reads; called at photo-edition start-up, before
// the first scene is made.
void InstallPhotoBackPicture();
// Removes it again (the application's destruction), so that scenes made
// afterwards have none.
void UninstallPhotoBackPicture();
