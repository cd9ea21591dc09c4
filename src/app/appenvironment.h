#pragma once
// The program's environment of the scene (SceneEnvironment): what the
// scene asks of object kinds it does not know by name. So far it answers
// only the accessory models placement snaps to; every other question keeps
// the scene's default answer. The application installs it at start-up and
// takes it back at shut-down.

// Installs the program's environment; a second call changes nothing.
void InstallAppSceneEnvironment();
// Takes the environment back while it is still the installed one.
void RemoveAppSceneEnvironment();
