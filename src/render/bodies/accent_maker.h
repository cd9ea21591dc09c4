#pragma once
// The rendering layer's side of accents (objects/paving/accentbody.h): the
// meshes made from an accent's surface polygons, kept per accent until its
// surface changes, their materials, their drawing, and a support's top
// surface read from its meshes.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

// Render kinds of an accent's pieces: the plan view's shape kinds (the
// gradient form for a gradient material), and the draped kinds of the 3-D
// views, with the terrain's light map and with shininess.
inline constexpr int kAccentPlanKind = 26;
inline constexpr int kAccentPlanGradientKind = 35;
inline constexpr int kAccentGradientSourceKind = 81;
inline constexpr int kAccentDrapedKind = 27;
inline constexpr int kAccentDrapedShinyKind = 29;
inline constexpr int kAccentDrapedLitKind = 31;
inline constexpr int kAccentDrapedLitShinyKind = 33;

// What decides the render kind of one of an accent's pieces as it is bound.
struct AccentKindInputs {
  // The kind the piece's material set.
  int kind = 0;
  bool border = false;
  bool draped = false;
  bool planView = false;
  // The piece carries a light map (a second texture other than the plain
  // default one).
  bool lightmap = false;
  // Its shininess (the specular strength bound).
  float shininess = 0.0f;
};

// Undraped pieces keep their kind. Draped ones draw with the shape kind in
// the plan, and in the other views, the border excepted, with the draped
// kind for light map and shininess (above 0.00001).
int ChooseAccentRenderKind(const AccentKindInputs& inputs);
