#pragma once
// The program's environment of the scene (SceneEnvironment): what the
// scene asks of object kinds it does not know by name, and the walkthrough
// environment the scene drives: the settings the walkthrough start reads,
// the view's camera for the walk, the camera paths, the lightmap build,
// the running effects, the sound (muting, and the listener that follows
// the camera every frame) and the walkthrough's hold on the screen and the
// keyboard (LivewalkWin). The application installs it at start-up and
// takes it back at shut-down; installing it also makes the walkthrough
// command and movie recording start the walkthrough.

#include <vector>

class ControlCreator;
class LivewalkWin;

// Installs the program's environment; a second call changes nothing.
void InstallAppSceneEnvironment();
// Takes the environment back while it is still the installed one.
void RemoveAppSceneEnvironment();

// The walkthrough's window while the environment is installed, else null.
LivewalkWin* GetLivewalkWin();
