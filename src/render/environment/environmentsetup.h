#pragma once
// The walkthrough environment's one installation: its control classes for
// the application's registration of every creator, and the services it
// registers with the layers below (the accessories' effect parts, the
// lights' walkthrough effects, the meshes' lightmap data, the pools'
// falling sheets, the sound effects' group, the drawing of the running
// effects). The application installs it after the scene renderers and
// removes it at shut-down; what reads the program's settings (the sky's
// time of day, the effects' daylight and fire switches, the bake's progress
// dialog, the glow switch) is registered by the application itself.

#include <vector>

class ControlCreator;

// Effect, FireEffect, LightEffect, ParticleEmitter, SoundEffect,
// WaterRippleEmitter, LMapMgr and Skybox (in place of the scene core's
// stand-in sky).
std::vector<ControlCreator*> WalkthroughEnvironmentCreators();

// A second call changes nothing.
void InstallWalkthroughEnvironment();
// Takes back what is still ours.
void RemoveWalkthroughEnvironment();
