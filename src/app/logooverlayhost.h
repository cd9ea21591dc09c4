#pragma once
// The logo laid over rendered pictures and the walkthrough: registers the
// application's logo overlay and the host that gives it the logo settings
// and draws it. Called once at start-up.

void InstallLogoOverlay();
