/*
 * Draws a logo picture over walkthroughs, movies and rendered pictures, set against an edge or
 * corner of the view. Draw gets the settings and view state from the host; Prepare decides whether
 * the logo shows, brings the symbol up to date and has Place compute the matrices; the host then
 * does the drawing. The symbol lives in the control table and is held through a handle, so it can
 * disappear between draws and is made again when needed.
 */
#include "objects/plan/logooverlay.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "objects/plan/cadsymbol.h"
#include "util/appservices.h"

namespace {

// Plain pointers that own nothing: the setters below neither delete the former object nor take
// over the new one.
LogoOverlayHost* gHost = nullptr;
LogoOverlay* gOverlay = nullptr;

// The overlay's frame lies in the plan; turning it about x by -90 degrees
// stands it up facing the camera, plan +z up.
constexpr float kStandUp = -1.5707964f;

}  // namespace

LogoOverlayHost::~LogoOverlayHost() = default;

LogoOverlayHost* GetLogoOverlayHost() { return gHost; }

// Returns the former host so that a caller can put it back later. With null set, Draw does
// nothing.
LogoOverlayHost* SetLogoOverlayHost(LogoOverlayHost* host) {
  LogoOverlayHost* previous = gHost;
  gHost = host;
  return previous;
}

LogoOverlay* GetLogoOverlay() { return gOverlay; }

LogoOverlay* SetLogoOverlay(LogoOverlay* overlay) {
  LogoOverlay* previous = gOverlay;
  gOverlay = overlay;
  return previous;
}

LogoOverlay::LogoOverlay() = default;

LogoOverlay::~LogoOverlay() {
  CadSymbol* symbol = GetSymbol();
  ControlTable* table = ControlTable::Current();
  // The symbol is destroyed through its table, and left alone when there is no table or the
  // application is shutting down.
  if (symbol && table && !GetAppServices()->IsShuttingDown()) table->DestroyControl(symbol);
}

CadSymbol* LogoOverlay::GetSymbol() const { return symbol_.GetObject<CadSymbol>(); }

CadSymbol* LogoOverlay::TakeSymbol() {
  if (CadSymbol* symbol = GetSymbol()) return symbol;
  // Made again when the control table let it go (a new design).
  shown_.clear();
  // Lies below the range Prepare clamps to, so the new symbol is sure to get its picture and
  // transparency.
  shownTransparency_ = -1.0f;
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassCadSymbol) : nullptr;
  if (control == nullptr) return nullptr;
  // Checked before the handle is set and the cast is made, so symbol_ takes only a CadSymbol;
  // another kind of control is destroyed instead of being left in the table.
  if (!control->IsKindOf(kClassCadSymbol)) {
    table->DestroyControl(control);
    return nullptr;
  }
  symbol_.Set(control);
  return static_cast<CadSymbol*>(control);
}

bool LogoOverlay::IsShown(const LogoSettings& settings, const LogoViewState& state) {
  if (settings.path.isEmpty()) return false;
  if (state.walkthroughType == 3 || state.walkthroughType == 4) return false;
  if (state.walkthrough) {
    // While a movie is recorded only kInMovie counts, so a logo meant just for walkthroughs stays
    // out of it.
    const int needed = state.recordingMovie ? kInMovie : kInWalkthrough;
    return (settings.visibility & needed) != 0;
  }
  return state.renderingPicture && state.viewKind == 2 &&
         (settings.visibility & kInPictures) != 0;
}

// x points right and y up. The stored position is the index, so the order must stay: 0 is the top,
// 3 the right edge, 4 the top left corner.
Point2 LogoOverlay::EdgeDirection(int edge) {
  static const Point2 kDirections[] = {
      Point2(0.0f, 1.0f),   Point2(0.0f, -1.0f), Point2(-1.0f, 0.0f), Point2(1.0f, 0.0f),
      Point2(-1.0f, 1.0f),  Point2(1.0f, 1.0f),  Point2(-1.0f, -1.0f), Point2(1.0f, -1.0f)};
  // A stored position the table does not know sits at the bottom.
  if (edge < 0 || edge >= static_cast<int>(std::size(kDirections))) return kDirections[1];
  return kDirections[edge];
}

LogoPlacement LogoOverlay::Place(const LogoSettings& settings, const LogoViewState& state,
                                 float extent, const Point2& size) {
  LogoPlacement out;
  out.extent = extent;
  out.size = size;
  const float s = settings.sizeScale;
  const Point2 d = EdgeDirection(settings.edge);
  const float a = state.aspect;
  const float margin = kMargin * extent;
  // Starts on the window's edge, then moves inwards by half the scaled logo plus the margin. With
  // extent 100, aspect 2, scale 0.5, a logo 100 wide and edge 3, x starts at 100 and ends at 75
  // less the margin. A direction of 0 keeps that axis centred.
  Point3 p(d.x * extent * 0.5f * a, 0.0f, d.y * extent * 0.5f);
  const float across = size.x * 0.5f * s + margin;
  const float up = size.y * 0.5f * s + margin;
  if (d.x < 0.0f) p.x += across;
  if (d.x > 0.0f) p.x -= across;
  if (d.y < 0.0f) p.z += up;
  if (d.y > 0.0f) p.z -= up;
  out.position = p;
  // The offset is in plan coordinates, so it must be applied before the turn that stands the plan
  // up.
  out.view = Matrix4::Scaling(s, 1.0f, s) * Matrix4::Translation(p.x, p.y, p.z) *
             Matrix4::RotationX(kStandUp);
  MakeOrthoMatrix(out.projection, extent * 0.5f, a, state.nearPlane, state.farPlane);
  return out;
}

bool LogoOverlay::Prepare(const LogoSettings& settings, const LogoViewState& state,
                          LogoPlacement& out) {
  if (!IsShown(settings, state)) return false;
  CadSymbol* symbol = TakeSymbol();
  if (symbol == nullptr) return false;
  // NaN is replaced before clamping, which would let it through; as it never equals itself, the
  // symbol would then be set again at each draw.
  const float transparency =
      std::clamp(std::isfinite(settings.transparency) ? settings.transparency : 0.0f, 0.0f,
                 kMaxTransparency);
  // A new transparency shows at once, not only with the next picture.
  const bool newPicture = settings.path.compare(shown_, Qt::CaseInsensitive) != 0;
  if (newPicture || transparency != shownTransparency_) {
    symbol->SetSymbol(settings.path, Point3(), Point2(100.0f, 100.0f), 0.0f, transparency, true,
                      newPicture);
    shown_ = settings.path;
    shownTransparency_ = transparency;
  }
  // The window is as high as the picture is wide; keeping its proportions
  // the symbol comes out that wide.
  const float extent = symbol->GetNaturalSize().x;
  symbol->SetPlacement(Point3(), Point2(extent, extent), 0.0f);
  // GetSize follows SetPlacement because Place needs the fitted size.
  out = Place(settings, state, extent, symbol->GetSize());
  return true;
}

void LogoOverlay::Draw(RenderContext& context) {
  LogoOverlayHost* host = GetLogoOverlayHost();
  if (host == nullptr) return;
  const LogoSettings settings = host->GetSettings();
  if (settings.path.isEmpty()) return;
  LogoPlacement placement;
  if (!Prepare(settings, host->GetViewState(context), placement)) return;
  // Prepare hands out only the placement, so the symbol is fetched again through its handle.
  if (CadSymbol* symbol = GetSymbol()) host->DrawLogo(context, *symbol, placement);
}
