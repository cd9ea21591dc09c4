#pragma once
// The rendering layer's PlanRenderer (objects/plan/planrender.h): how the
// plan annotations draw, measure and pick through this layer.
//
// The view questions and the text go to the render context and the text
// manager; lines to RenderContext::DrawPolyline; fills are FillMesh
// triangulations drawn with the object material's texture mapped in plan;
// pictures are counted textures of the texture manager drawn as flat quads;
// the annotations' own models (the compass) are code-built models
// registered with the application's model manager, drawn from the render
// context's deferred list and picked with Model::Pick.
//
// The application installs the renderer once at start-up and takes it back
// at shut-down once the scene is gone, before the texture and model
// managers go: pictures and models hold counted references into them.

#include <QString>

class PlanPicture;
class Texture;

// How the renderer takes a picture from the texture manager with the
// texture options (1 alpha with the colour key, 2 uncompressed, 4 one
// level, 8 padded to power-of-two sizes). The application hands in its own
// (AppResources::GetTexture); without one the render services' texture cache is
// asked, which knows every option but "uncompressed".
using PlanTextureLoader = Texture* (*)(const QString& path, int options);

// Registers the renderer (SetPlanRenderer) with the loader (null: the
// render services). A second call only replaces the loader.
void InstallPlanRenderer(PlanTextureLoader loader = nullptr);
// Takes the registration back while it is still ours.
void UninstallPlanRenderer();

// The texture behind a picture this renderer loaded; null for any other.
Texture* PlanPictureTexture(const PlanPicture& picture);
