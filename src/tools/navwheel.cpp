/*
 * Draws and hit-tests the on-screen wheel and remembers where the cursor was when a sector became
 * active. A point passes through HitTest to a mask value, from there to a sector and on to
 * SetState, which sets the state and the target opacity. Update fades the opacity towards that
 * target, and Draw combines it with the picture cell of the state. States above 4 suspend the
 * hover test in Update, so a drag keeps its sector lit until the state is set from outside. The
 * cursor functions are shared by all wheels.
 */
#include "tools/navwheel.h"

#include <QCursor>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "render/rendercontext.h"
#include "render/texture.h"
#include "tools/tool.h"

namespace {

QPoint SystemCursor() { return QCursor::pos(); }
void MoveSystemCursor(const QPoint& point) { QCursor::setPos(point); }

NavWheel::CursorGetter gGetCursor = &SystemCursor;
NavWheel::CursorSetter gSetCursor = &MoveSystemCursor;

void WheelRedrawView() {
  if (View* view = GetView()) view->SetRedraw();
}

}  // namespace

void NavWheel::SetCursorAccess(CursorGetter getter, CursorSetter setter) {
  // Null puts the system function back, so both pointers can be called without a check.
  gGetCursor = getter ? getter : &SystemCursor;
  gSetCursor = setter ? setter : &MoveSystemCursor;
}

NavWheel::NavWheel() {
  if (App* app = App::Get()) {
    picture_ = app->Resources().GetTexture(QStringLiteral("data\\ui\\navwheel.tga"),
                                           AppResources::kTextureNoMipmaps);
    // MaskValue reads four bytes for each texel straight from the locked bits, which a compressed
    // texture would not provide.
    mask_ = app->Resources().GetTexture(
        QStringLiteral("data\\ui\\navwheel_mask.tga"),
        AppResources::kTextureNoMipmaps | AppResources::kTextureUncompressed);
  }
}

NavWheel::~NavWheel() = default;

bool NavWheel::IsShown() {
  const View* view = GetView();
  const Settings* settings = GetSettings();
  return view != nullptr && view->GetActiveSlot() == View::kSlotPerspective &&
         (settings == nullptr || settings->showNavWheel);
}

void NavWheel::GetSquare(int& left, int& top, int& right, int& bottom) {
  const View* view = GetView();
  const ScreenRect client = view ? view->GetViewState().viewport : ScreenRect();
  left = client.left;
  right = client.left + kSize;
  bottom = client.bottom;
  top = client.bottom - kSize;
}

int NavWheel::MaskValue(int mx, int my) {
  if (!maskImage_.isNull()) {
    // Just the upper bounds are tested: HitTest has already clamped both values to 0..63.
    if (mx >= maskImage_.width() || my >= maskImage_.height()) return -1;
    return qBlue(maskImage_.pixel(mx, my));
  }
  Texture* mask = mask_.Get();
  if (mask == nullptr) return -1;
  int pitch = 0;
  const uint8_t* bits = mask->LockLevel(1, &pitch, 0);
  if (bits == nullptr) return -1;
  int value = -1;
  // Rows are pitch bytes apart, which may be more than four times the width. The value is stored
  // rather than returned so that the unlock below is reached.
  if (mx < mask->TextureWidth() && my < mask->TextureHeight()) value = bits[my * pitch + mx * 4];
  mask->UnlockLevel(0);
  return value;
}

NavigationMode NavWheel::HitTest(const QPoint& point) {
  if (!IsShown()) {
    targetOpacity_ = kIdleOpacity;
    return NavigationMode::kNone;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  GetSquare(left, top, right, bottom);
  if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom) {
    SetState(0);
    return NavigationMode::kNone;
  }
  // Two pixels share a texel: 101 pixels from the left edge gives texel 50, and the last pixel,
  // 127, gives 63.
  const int mx = std::clamp((point.x() - left) / 2, 0, kMaskSize - 1);
  const int my = std::clamp((point.y() - top) / 2, 0, kMaskSize - 1);
  const int v = MaskValue(mx, my);
  struct Sector {
    int value;
    int state;
    NavigationMode mode;
  };
  static constexpr Sector kSectors[] = {
      {kMaskPan, 1, NavigationMode::kPan},
      {kMaskOrbit, 2, NavigationMode::kOrbit},
      {kMaskElevation, 3, NavigationMode::kElevation},
      {kMaskDolly, 4, NavigationMode::kDolly},
  };
  if (v >= 0) {
    for (const Sector& sector : kSectors) {
      // Sector values lie 32 apart and the tolerance is 15, so no value fits two sectors: 47 is
      // orbit, 49 is dolly and 48 is neither.
      if (std::abs(v - sector.value) <= kMaskTolerance) {
        SetState(sector.state);
        return sector.mode;
      }
    }
  }
  SetState(0);
  return NavigationMode::kNone;
}

void NavWheel::SetState(int state) {
  // Setting the same state again must not overwrite the cursor saved when the sector was first
  // lit.
  if (state == state_) return;
  if (state >= 5 && state <= 8) {
    savedCursor_ = gGetCursor();
  } else if (state >= 1 && state <= 4) {
    // Hovering forgets the saved position, so going idle from a hover does not move the cursor.
    savedCursor_ = QPoint();
  } else if (state == 0) {
    if (savedCursor_.x() != 0 && savedCursor_.y() != 0) gSetCursor(savedCursor_);
    savedCursor_ = QPoint();
  }
  state_ = state;
  WheelRedrawView();
  targetOpacity_ = state == 0 ? kIdleOpacity : kActiveOpacity;
}

void NavWheel::ShowMode(NavigationMode mode) {
  switch (mode) {
    case NavigationMode::kPan: SetState(5); break;
    case NavigationMode::kOrbit: SetState(6); break;
    case NavigationMode::kElevation: SetState(7); break;
    case NavigationMode::kDolly: SetState(8); break;
    default: SetState(0); break;
  }
}

void NavWheel::Update(const QPoint& point, bool hoverAllowed) {
  if (!IsShown()) {
    targetOpacity_ = kIdleOpacity;
    return;
  }
  if (hoverAllowed && state_ <= 4) HitTest(point);
  const uint32_t now = ToolNowMs();
  if (std::fabs(opacity_ - targetOpacity_) >= 0.00001f) {
    // The first frame has no earlier time and gets a step of zero. Later the opacity changes by 3
    // per second, so 0.4 to 1.0 takes 0.2 seconds.
    const uint32_t last = lastFade_ == 0 ? now : lastFade_;
    const float step = 3.0f * static_cast<float>(now - last) / 1000.0f;
    if (opacity_ < targetOpacity_) {
      opacity_ = std::min(opacity_ + step, targetOpacity_);
    } else {
      opacity_ = std::max(opacity_ - step, targetOpacity_);
    }
    WheelRedrawView();
  }
  // Stored even when nothing fades, so that a fade starting later does not count the idle time as
  // one big step.
  lastFade_ = now;
}

void NavWheel::Draw(RenderContext* context) {
  if (context == nullptr || !IsShown()) {
    targetOpacity_ = kIdleOpacity;
    return;
  }
  // Without its picture the wheel shows nothing (rather than a blank square).
  if (!picture_) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  GetSquare(left, top, right, bottom);
  // State 6 gives column 2 and row 1, so its cell starts at (256, 128).
  const int cellX = (state_ % 4) * kSize;
  const int cellY = (state_ / 4) * kSize;
  const uint32_t alpha =
      static_cast<uint32_t>(std::lround(std::clamp(opacity_, 0.0f, 1.0f) * 255.0f));
  // The opacity goes into the top byte over white: 0.4 becomes 102, or 0x66FFFFFF.
  const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
  context->DrawImage(picture_.Get(), ScreenRect(cellX, cellY, cellX + kSize, cellY + kSize),
                     ScreenRect(left, top, right, bottom), 62, colour, false);
}
