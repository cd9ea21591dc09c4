#pragma once
// The plan overlay of a slope: its outlines, point handles, arrows and
// labels, drawn after the scene as a deferred entry of the render context.
//
// What the overlay shows is decided first as plain values
// (BuildSlopeOverlay), then drawn through the context: the outlines as plan
// outlines, the arrows with RenderContext::DrawArrow3D and the labels with
// RenderContext::DrawPointLabel.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/point.h"

class RenderContext;
class Slope;

// The state of the view and the slope that decides what the overlay shows.
struct SlopeOverlayState {
  bool selected = false;
  // Object flag 0x40 (the plan highlight): the face outline is drawn lit.
  bool highlighted = false;
  // The slope is inside an edit bracket.
  bool editing = false;
  // The scene is in point (sub-object) editing mode.
  bool pointEdit = false;
  // The design's "AutoDim" setting.
  bool autoDim = true;
};

struct SlopeOverlayArrow {
  Point3 tail;
  Point3 tip;
  QString text;
};

// What to draw. An unselected slope shows its face outline only while it
// is highlighted; a selected one always shows it, plus the area outline
// while it is edited, in point editing the tangent handles and, with
// "AutoDim" on, the point markers as wide as the slope's plan line, and one
// arrow and label per toe point.
struct SlopeOverlayItems {
  bool faceOutline = false;
  bool faceLit = false;
  bool areaOutline = false;
  bool handles = false;
  bool points = false;
  std::vector<SlopeOverlayArrow> arrows;
};

SlopeOverlayItems BuildSlopeOverlay(const Slope& slope, const SlopeOverlayState& state);

// The state of a slope as the scene shows it now.
SlopeOverlayState CurrentSlopeOverlayState(const Slope& slope);

// Whether the overlay is drawn at all in this pass: not for a slope that
// has an owner, nor while the device draws off-screen (a picture or a
// print).
bool SlopeOverlayShown(RenderContext& context, const Slope& slope);

// Draws the items of the slope on the context (world space).
void DrawSlopeOverlay(RenderContext& context, Slope& slope, const SlopeOverlayItems& items);
// The slope's toe line in the slope's own line style (nothing for a style
// without a line); the photo edition draws it with every overlay entry.
void DrawSlopeLine(RenderContext& context, const Slope& slope);

// The depth key of the deferred overlay: drawn before every nearer entry.
inline constexpr float kSlopeOverlayDepthKey = 9999999.0f;
// The size value of the arrows (see RenderContext::DrawArrow3D).
inline constexpr float kSlopeArrowSize = 6.0f;

// Registers the rendering layer's slope overlay drawer (SetSlopeOverlayDrawer);
// selectedColour (null: white) gives the colour of the arrows and labels.
void InstallSlopeOverlay(uint32_t (*selectedColour)() = nullptr);
// Takes the registration back while it is still ours.
void UninstallSlopeOverlay();
