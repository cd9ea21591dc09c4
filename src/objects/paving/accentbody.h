#pragma once
// What an accent needs of the rendering layer: render materials for its
// pieces (handed to supports with the pieces), a support surface read from a
// support's meshes, and the drawing of its surface. The rendering layer
// registers one maker at start-up (SetMaker<AccentBodyMaker>); tests may register a
// fake. Without a maker an accent keeps its polygons and draws nothing.

#include <memory>
#include <vector>

#include "core/makerregistry.h"

class AccentObject;
class AccentSupportSurface;
class Mesh;
class RenderContext;
class RenderMaterial;
class ShaderState;
struct AccentSurface;

class AccentBodyMaker {
 public:
  virtual ~AccentBodyMaker();

  // The material of one piece, owned by the accent: white with the
  // accent's texture for the fill, the plain border colour for the border.
  virtual std::shared_ptr<const RenderMaterial> MakeMaterial(AccentObject& accent,
                                                             const AccentSurface& surface) = 0;
  // The top surface of a support made of these meshes (null when there is
  // none to read).
  virtual std::unique_ptr<AccentSupportSurface> MakeMeshSurface(
      const std::vector<Mesh*>& meshes) = 0;
  // Draws the accent's surface with the identity world matrix (the caller
  // has set up the stencil where the terrain draws it).
  virtual void DrawSurface(AccentObject& accent, RenderContext& context) = 0;
  // Sets up the drawing of one of the accent's pieces: the fill with the
  // accent's material, the border with its own colour.
  virtual void BindPart(AccentObject& accent, ShaderState& state,
                        const RenderMaterial& material) = 0;
  // Whether the context draws the plan view.
  virtual bool IsPlanView(RenderContext& context) const = 0;
  // Drops what was made for the accent (it is going away).
  virtual void Release(const AccentObject& accent) = 0;
};
