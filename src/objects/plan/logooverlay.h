#pragma once
// LogoOverlay: the designer's logo stamped onto pictures rendered from the
// perspective view, onto the walkthrough and onto walkthrough movies.
//
// At the end of drawing a frame the overlay draws the logo picture as a
// plan symbol (CadSymbol) in an orthographic projection laid over the view:
// centred on an edge (or in a corner) of the view and inset by a margin of
// one hundredth of the window. The picture, its size, the edge, its
// transparency and where it shows come from the logo settings.
//
// The settings and the drawing into the view belong to the layers above:
// the application registers a LogoOverlayHost that reads the settings,
// tells what is being drawn and draws the symbol under the overlay's camera.
// Without a host nothing is drawn.

#include <QString>

#include "core/control.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class CadSymbol;
class RenderContext;

// The logo settings as the overlay reads them.
struct LogoSettings {
  // The picture; empty: no logo.
  QString path;
  // The logo's width as a share of the view's height (the size level's
  // percentage / 100).
  float sizeScale = 0.2f;
  // 0 top, 1 bottom, 2 left, 3 right, 4 top left, 5 top right, 6 bottom
  // left, 7 bottom right.
  int edge = 1;
  // Percent; used up to 80.
  float transparency = 0.0f;
  // LogoOverlay::kInMovie | kInWalkthrough | kInPictures.
  int visibility = 0;
};

// What is being drawn.
struct LogoViewState {
  bool walkthrough = false;
  bool recordingMovie = false;
  // The device renders a picture (a screenshot or a high-resolution render).
  bool renderingPicture = false;
  // 0 plan, 1 top-down, 2 perspective.
  int viewKind = 2;
  // The walkthrough type setting ("LWType"); 3 and 4 show no logo.
  int walkthroughType = 0;
  // The view's width / height.
  float aspect = 1.0f;
  float nearPlane = -28800.0f;
  float farPlane = 28800.0f;
};

// The logo's place in the overlay's own frame.
struct LogoPlacement {
  // The picture's width: the overlay's window is this high.
  float extent = 0.0f;
  // The symbol's width and height before the size scale.
  Point2 size;
  // The symbol's centre in the overlay's frame (x across, z up).
  Point3 position;
  Matrix4 view;
  Matrix4 projection;
};

class LogoOverlay {
 public:
  // Where the logo shows (the logo dialog's boxes).
  static constexpr int kInMovie = 1;
  static constexpr int kInWalkthrough = 2;
  static constexpr int kInPictures = 4;
  static constexpr float kMaxTransparency = 80.0f;
  // The inset from the view's edge, of the window's height.
  static constexpr float kMargin = 0.01f;

  // Nothing shown yet; the symbol is made when first needed.
  LogoOverlay();
  // Destroys the symbol unless the program shuts down.
  ~LogoOverlay();
  LogoOverlay(const LogoOverlay&) = delete;
  LogoOverlay& operator=(const LogoOverlay&) = delete;

  // Whether the settings show the logo in what is being drawn.
  static bool IsShown(const LogoSettings& settings, const LogoViewState& state);
  // The edge's direction (x across, y up): top (0, 1), bottom (0, -1),
  // left (-1, 0), right (1, 0), and the corners; an unknown edge is the
  // bottom.
  static Point2 EdgeDirection(int edge);
  // The logo's place for a picture `extent` wide whose symbol came out
  // `size` (width, height): centred on the edge, inset by the margin.
  static LogoPlacement Place(const LogoSettings& settings, const LogoViewState& state,
                             float extent, const Point2& size);

  // Shows the settings' picture in the symbol (loaded again only when the
  // path or the transparency changed) and works out its placement. False,
  // creating nothing, when the logo is not shown or there is no symbol.
  bool Prepare(const LogoSettings& settings, const LogoViewState& state, LogoPlacement& out);
  // The frame's end: asks the host for the settings and the state and has
  // it draw the symbol.
  void Draw(RenderContext& context);

  // The symbol (null before the first picture or when it is gone).
  CadSymbol* GetSymbol() const;
  // The picture the symbol shows.
  const QString& GetShownPicture() const { return shown_; }

 private:
  CadSymbol* TakeSymbol();

  QString shown_;
  float shownTransparency_ = -1.0f;
  ControlRef symbol_;
};

// What the overlay needs of the application.
class LogoOverlayHost {
 public:
  virtual ~LogoOverlayHost();
  virtual LogoSettings GetSettings() = 0;
  virtual LogoViewState GetViewState(RenderContext& context) = 0;
  // Draws the symbol into the view under the placement's view and
  // projection, then gives the view its own camera and lights back.
  virtual void DrawLogo(RenderContext& context, CadSymbol& symbol,
                        const LogoPlacement& placement) = 0;
};

// The registered host and overlay, or null. Each setter returns the
// previous registration.
LogoOverlayHost* GetLogoOverlayHost();
LogoOverlayHost* SetLogoOverlayHost(LogoOverlayHost* host);
LogoOverlay* GetLogoOverlay();
LogoOverlay* SetLogoOverlay(LogoOverlay* overlay);
