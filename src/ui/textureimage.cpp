/*
 * Turns a named texture, a resource picture or a ready image into one stored picture and paints it
 * between the skin background and the optional hover frame and outline. The texture and resource
 * setters scale to the widget's size at the time of the call, so the widget should have its
 * geometry first; a later resize just stretches the stored picture when it is painted. Hover is
 * polled by a timer, and a left press goes to the sink.
 */
#include "ui/textureimage.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/app.h"
#include "core/resource.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "render/texturefile.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"

namespace {

// The largest texture side assumed without a device.
constexpr int kDefaultMaxTextureSide = 2048;
// The smallest side a resource picture is read at.
constexpr int kMinPictureSide = 4;
// The picture is sharpened when drawn larger than this factor of its size.
constexpr float kEnlargeFactor = 1.1f;

// The thin outline around the picture.
constexpr QRgb kOutlineColour = qRgb(64, 64, 64);

// Sets the wait cursor for one scope.
class WaitCursor {
 public:
  WaitCursor() {
    // Without a QGuiApplication the cast gives null and no cursor is pushed. active_ then keeps
    // the destructor from popping an override that was not set here.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
      active_ = false;
  }
  ~WaitCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time for a single override.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = true;
};

// One axis is enough: a picture 100 pixels wide drawn at 120 gives 1.2 and the flag, at 105 it
// gives 1.05 and, if the height agrees, 0.
int EnlargeFlag(float scaleX, float scaleY) {
  return scaleX > kEnlargeFactor || scaleY > kEnlargeFactor ? TextureImage::kEnlargeSharpen : 0;
}

}  // namespace

TextureImage::TextureImage(int renderOption, bool hoverHighlight, bool framed, uint32_t background,
                           bool outlined)
    : background_(background),
      renderOption_(renderOption),
      hoverHighlight_(hoverHighlight),
      framed_(framed),
      outlined_(outlined) {
  // Qt does not clear the widget before an opaque paint, so paintEvent must cover every pixel;
  // ComposeFace returns a filled image of the full size for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

TextureImage::~TextureImage() = default;

bool TextureImage::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) {
    GetAppServices()->FatalError(QStringLiteral("Error creating TextureImage window"));
    return false;
  }
  // setParent hides the widget, which is why show() comes at the end.
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  if (hoverHighlight_) {
    // A repeated Create restarts the existing timer instead of connecting a second one.
    if (!timer_) {
      timer_ = new QTimer(this);
      connect(timer_, &QTimer::timeout, this, [this] { UpdateHover(); });
    }
    timer_->start(kHoverInterval);
  }
  show();
  return true;
}

bool TextureImage::CreateFromPlaceholder(QWidget* placeholder, int id) {
  QWidget* parent = placeholder ? placeholder->parentWidget() : nullptr;
  // A null placeholder gives a null parent, so Create fails and returns here before the
  // placeholder is dereferenced below.
  if (!Create(parent, placeholder ? placeholder->geometry() : QRect(), id)) return false;
  placeholder->hide();
  placeholder->setEnabled(false);
  return true;
}

// At least 1 x 1 even when the frame is larger than the widget, so scales computed from it stay
// above zero. TargetSize applies the same limits.
QRect TextureImage::ImageRect() const {
  QRect area = rect();
  if (framed_) area.adjust(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
  area.setWidth(std::max(area.width(), 1));
  area.setHeight(std::max(area.height(), 1));
  return area;
}

QSize TextureImage::TargetSize() const {
  const int inset = framed_ ? 2 * kFrameInset : 0;
  return QSize(std::max(width() - inset, 1), std::max(height() - inset, 1));
}

// The longer side is cut to maxSide and the other follows the aspect: 4096 x 1024 with a limit of
// 2048 has aspect 4 and becomes 2048 x 512. The aspect is taken before the minimum sides are
// applied, so it is that of the original picture.
QSize TextureImage::LimitPictureSize(int width, int height, int maxSide) {
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  width = std::max(width, kMinPictureSide);
  height = std::max(height, kMinPictureSide);
  if (width >= height && width > maxSide) {
    width = maxSide;
    height = std::max(static_cast<int>(static_cast<float>(maxSide) / aspect), kMinPictureSide);
  } else if (height > maxSide) {
    height = maxSide;
    width = std::max(static_cast<int>(static_cast<float>(maxSide) * aspect), 1);
  }
  return QSize(width, height);
}

Texture* TextureImage::FindTexture(const QString& name, int flags) {
  App* app = App::Get();
  return app ? app->Resources().GetTexture(name, flags) : nullptr;
}

int TextureImage::MaxTextureSide() const {
  const Device* device = GetDevice();
  const int side = device ? device->GetMaxTextureSize() : 0;
  return side > 0 ? side : kDefaultMaxTextureSide;
}

// The old picture is dropped first, so an empty or unknown name returns false and leaves the
// widget without a picture.
bool TextureImage::SetTexture(const QString& name, int flags) {
  WaitCursor wait;
  thumbnail_ = QImage();
  update();
  if (name.isEmpty()) return false;
  Texture* found = FindTexture(name, flags);
  if (!found) return false;
  // Held while the picture is made: a purge may not take it meanwhile.
  ResRef<Texture> texture(found);
  const QSize target = TargetSize();
  texture->Use();
  const float scaleX =
      static_cast<float>(target.width()) / static_cast<float>(std::max(texture->ImageWidth(), 1));
  const float scaleY =
      static_cast<float>(target.height()) / static_cast<float>(std::max(texture->ImageHeight(), 1));
  thumbnail_ = texture->MakeBitmap(target.width(), target.height(), renderOption_ != 0,
                                   EnlargeFlag(scaleX, scaleY));
  update();
  return true;
}

// Resamples the picture to a size within the texture limit, then renders that to the drawn area.
// Any failure on the way leaves the widget without a picture.
void TextureImage::SetResourceImage(int resourceId) {
  thumbnail_ = QImage();
  update();
  const QImage picture = LoadResourceImage(resourceId);
  if (picture.isNull()) return;
  // Kept from the original because the limited size can have other proportions: 2 x 100 becomes 4
  // x 100, while the aspect passed on stays 0.02.
  const float aspect =
      static_cast<float>(picture.width()) / static_cast<float>(std::max(picture.height(), 1));
  const QSize size = LimitPictureSize(picture.width(), picture.height(), MaxTextureSide());
  DeviceTexturePtr source = DeviceTexture::FromImage(picture, false, kPoolScratch);
  DeviceTexturePtr scaled =
      DeviceTexture::Create(size.width(), size.height(), 1, kFormatX8R8G8B8, kPoolScratch);
  // The null checks must stay ahead of the load, which dereferences both textures; a negative
  // result means failure.
  if (!source || !scaled ||
      LoadSurfaceFromSurface(*scaled, 0, nullptr, *source, 0, nullptr, kImageFilterTriangle) < 0)
    return;
  const QRect area = ImageRect();
  const float scaleX = static_cast<float>(area.width()) / static_cast<float>(size.width());
  const float scaleY = static_cast<float>(area.height()) / static_cast<float>(size.height());
  thumbnail_ = TextureToBitmap(*scaled, area.width(), area.height(), aspect, renderOption_ != 0,
                               EnlargeFlag(scaleX, scaleY), false);
  update();
}

// Stored unscaled and stretched to the image area when painted, without keeping its proportions. A
// null image clears the picture.
void TextureImage::SetBitmap(const QImage& picture) {
  thumbnail_ = picture;
  update();
}

// Runs on each timer tick and on an enabled change, and repaints just when the state flips.
void TextureImage::UpdateHover() {
  bool hover = false;
  if (hoverHighlight_ && isEnabled() && isVisible() && IsHoverAllowed(this))
    hover = rect().contains(mapFromGlobal(QCursor::pos()));
  if (hover == hover_) return;
  hover_ = hover;
  update();
}

QImage TextureImage::ComposeFace() const {
  const QSize size(std::max(width(), 1), std::max(height(), 1));
  QImage face(size, QImage::Format_RGB32);
  const SkinPainter* skin = GetSkinPainter();
  // A new QImage holds undefined pixels, so the fill must come before any drawing.
  face.fill(skin->BackgroundColour());
  QPainter painter(&face);
  if (framed_) skin->CreateDibSection(painter, QRect(QPoint(0, 0), size), SkinPainter::kPanelInset);
  const QRect area = ImageRect();
  // Zero means no colour and leaves the skin showing. Other values get full alpha: 0x204060
  // becomes 0xFF204060.
  if (background_ != 0) painter.fillRect(area, QColor(QRgb(0xFF000000u | background_)));
  if (!thumbnail_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, thumbnail_);
  }
  painter.setBrush(Qt::NoBrush);
  if (hover_) {
    // A 3-pixel frame inside the picture.
    const QColor light = skin->Colour(SkinColour::kSwatchHover);
    for (int i = 0; i < 3; ++i) {
      painter.setPen(light);
      // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the extra
      // -1: in an area 50 wide, pass 0 touches columns 0 and 49, pass 1 columns 1 and 48.
      painter.drawRect(area.adjusted(i, i, -i - 1, -i - 1));
    }
  }
  // Drawn after the hover frame, it covers that frame's outermost ring, so two light rings stay
  // visible when both are on.
  if (outlined_) {
    painter.setPen(QColor(kOutlineColour));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
  return face;
}

void TextureImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, ComposeFace());
}

void TextureImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    // The sink receives the low 16 bits of the id: 0x10005 arrives as 5, and -1 as 65535.
    if (sink_) sink_(id_ & 0xFFFF);
    return;
  }
  if (event->button() == Qt::RightButton) {
    // The parent gets the right click at the same place in its own
    // coordinates: an ignored press goes on to it.
    event->ignore();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TextureImage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Disabling the widget drops the hover frame at once instead of at the next tick.
  if (event->type() == QEvent::EnabledChange) UpdateHover();
}
