#pragma once
// The rendering layer's side of the rocks' surface texture
// (objects/water/rock.h): counted references to textures of the texture
// cache and the texture put on every mesh of a rock's model. Registered
// with the other scene renderers.

void RegisterRockTextures();
void UnregisterRockTextures();
