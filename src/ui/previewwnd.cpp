// Preview windows and their small tooltip.

#include "ui/previewwnd.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/settings.h"
#include "core/classes.h"
#include "core/filemgr.h"
#include "platform/stringtable.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/materialslist.h"
#include "util/paths.h"

namespace {

constexpr int kHoverTimerMs = 100;
constexpr int kStringFileNotFound = 6553;
constexpr int kStringClickToChange = 1808;
const QColor kHoverFrameColour(255, 255, 150);
const QColor kPictureFrameColour(64, 64, 64);

// Corner points of these rectangles are inclusive, so QPoint(5, 5) to QPoint(80, 80) spans 76 x 76
// pixels and leaves a 5-pixel border in the 86 x 86 frame. The row index is the frame style
// itself, so the order of the rows matters.
struct FrameStyleDef {
  int imageId;
  QSize imageSize;
  QRect picture;
  QRect label;
};

// By frame style: the frame picture, where the preview goes and where the
// item's name goes (style 1 only).
const FrameStyleDef kFrameStyles[] = {
    {2070, QSize(86, 86), QRect(QPoint(5, 5), QPoint(80, 80)), QRect()},
    {2068, QSize(122, 137), QRect(QPoint(5, 5), QPoint(116, 116)),
     QRect(QPoint(5, 117), QPoint(116, 132))},
    {2039, QSize(122, 122), QRect(QPoint(5, 5), QPoint(116, 116)), QRect()},
};

// The function-local static is built on first use, so the test can be set at any time, even during
// static initialisation. All preview windows share it.
PreviewWindow::FileExistsTest& FileExists() {
  static PreviewWindow::FileExistsTest test;
  return test;
}

WizardStyleWindow::BrowseFunction& Browser() {
  static WizardStyleWindow::BrowseFunction browse;
  return browse;
}

WizardStyleWindow::ContextBrowseFunction& ContextBrowser() {
  static WizardStyleWindow::ContextBrowseFunction browse;
  return browse;
}

// Tries three sources in order: the replaceable test, the file manager, and a direct look on disk
// when there is no manager. A name that normalises to an empty path counts as not found.
bool ItemFileExists(const QString& name) {
  if (FileExists()) return FileExists()(name);
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(SplitEntryPath(name));
  const QString real = NormalizeDataPath(SplitEntryPath(name));
  return !real.isEmpty() && QFileInfo::exists(real);
}

}  // namespace

// ---- SmallToolTip.

SmallToolTip::SmallToolTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  // The tip is a top-level window, so without this attribute showing it could take activation from
  // the window the user works in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(GetUiMetrics().font);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
}

SmallToolTip::~SmallToolTip() = default;

bool SmallToolTip::Create(QWidget* owner) {
  if (owner == nullptr) return false;
  owner_ = owner;
  return true;
}

// Replaces the previous tool and sizes the tip, but does not show it; that waits for the next
// mouse move in RelayEvent.
void SmallToolTip::AddTool(const QString& text, const QRect& rect) {
  text_ = text;
  rect_ = rect;
  hasTool_ = true;
  const QFontMetrics metrics(font());
  // The extra 8 and 4 pixels are the margins of 4 at each side and 2 above and below that
  // paintEvent leaves: a text 100 pixels wide gives a tip of 108. Change both places together.
  resize(metrics.horizontalAdvance(text_) + 8, metrics.height() + 4);
  update();
}

void SmallToolTip::DelTool() {
  hasTool_ = false;
  text_.clear();
  rect_ = QRect();
  hide();
}

// The event must come from the owner itself, because its position is read in owner coordinates,
// the same ones as the tool rectangle. Any event that does not end in showing the tip falls
// through to hide it.
void SmallToolTip::RelayEvent(QEvent* event) {
  if (owner_ == nullptr || event == nullptr) return;
  if (event->type() == QEvent::MouseMove && hasTool_ && !text_.isEmpty()) {
    const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (rect_.contains(point)) {
      move(owner_->mapToGlobal(point) + QPoint(0, 20));
      show();
      return;
    }
  }
  hide();
}

void SmallToolTip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(Qt::black);
  // drawRect with a 1-pixel pen reaches one pixel beyond the rectangle's width and height, so the
  // rectangle is shrunk by one to keep the right and bottom lines inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// ---- PreviewWindow.

PreviewWindow::PreviewWindow(int frameStyle) : frameStyle_(frameStyle) {
  // Tells Qt not to erase the background first. This holds because paintEvent stretches the face
  // over the whole window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A style outside the table is used directly as the skin image id. The picture and label
  // rectangles then stay empty.
  int imageId = frameStyle;
  QSize imageSize;
  if (frameStyle >= 0 && frameStyle < 3) {
    const FrameStyleDef& def = kFrameStyles[frameStyle];
    imageId = def.imageId;
    imageSize = def.imageSize;
    pictureRect_ = def.picture;
    labelRect_ = def.label;
  }
  // The frame is the skin's shade map over the skin background.
  if (const SkinPainter* skin = GetSkinPainter()) {
    const SkinImage* image = skin->FindImage(imageId);
    // The skin's real image size wins over the table's. If neither gives a valid size, frameImage_
    // stays null and DrawFace falls back to a plain background.
    if (image && image->width > 0) imageSize = QSize(image->width, image->height);
    if (imageSize.isValid()) {
      frameImage_ = QImage(imageSize, QImage::Format_RGB32);
      frameImage_.fill(skin->BackgroundColour());
      QPainter painter(&frameImage_);
      skin->DrawImage(painter, image, QPoint(0, 0), false);
    }
  }
  if (Settings* settings = GetSettings()) settings->previewsEnabled = true;
}

PreviewWindow::~PreviewWindow() {
  if (timer_) timer_->stop();
}

bool PreviewWindow::Create(QWidget* parent, const QPoint& topLeft, int id, bool staticMode) {
  // The picture has equal margins on both sides, so left + right + 1 gives the full frame: 5 + 80
  // + 1 = 86 for style 0 and 5 + 116 + 1 = 122 for the large one.
  const QRect& sizing = frameStyle_ == 0 ? kFrameStyles[0].picture : kFrameStyles[2].picture;
  const QSize size(sizing.left() + sizing.right() + 1, sizing.top() + sizing.bottom() + 1);
  return CreateCommon(parent, QRect(topLeft, size), id, staticMode);
}

bool PreviewWindow::CreateExact(QWidget* parent, const QRect& rect, int id, bool staticMode) {
  return CreateCommon(parent, rect, id, staticMode);
}

bool PreviewWindow::CreateAtItem(QWidget* placeholder, int id, bool staticMode) {
  if (placeholder == nullptr || placeholder->parentWidget() == nullptr) return false;
  // The placeholder is touched only after creation succeeded, so a failure leaves the form as it
  // was. Its geometry is already in the coordinates of the shared parent.
  if (!CreateCommon(placeholder->parentWidget(), placeholder->geometry(), id, staticMode))
    return false;
  placeholder->hide();
  placeholder->setEnabled(false);
  return true;
}

bool PreviewWindow::CreateCommon(QWidget* parent, const QRect& rect, int id, bool staticMode) {
  if (parent == nullptr) return false;
  setParent(parent);
  setGeometry(rect);
  setFont(GetUiMetrics().font);
  id_ = id;
  staticMode_ = staticMode;
  if (!staticMode_) {
    toolTip_ = std::make_unique<SmallToolTip>();
    if (!toolTip_->Create(this)) {
      AppLog("Error creating tooltip.");
      toolTip_.reset();
    }
    // Without tracking, Qt delivers moves only while a button is held, and the tooltip would not
    // appear on plain hovering.
    setMouseTracking(true);
    // The timer is made and connected once, so a second creation restarts it instead of running
    // UpdateHover twice per tick.
    if (!timer_) {
      timer_ = new QTimer(this);
      connect(timer_, &QTimer::timeout, this, [this] { UpdateHover(); });
    }
    timer_->start(kHoverTimerMs);
  }
  // setParent hides a widget, so it has to be shown explicitly. OnCreated comes last and finds the
  // geometry, id, mode and tooltip in place.
  show();
  OnCreated();
  return true;
}

QSize PreviewWindow::GetFrameSize() const { return frameImage_.size(); }

// The return value tells subclasses whether a new preview is needed. The tooltip text is the
// display name, then the not-found note if the file is missing, then the click hint, separated by
// spaces; without a display name only the hint remains.
bool PreviewWindow::SetItemBase(const QString& name) {
  if (name.compare(name_, Qt::CaseInsensitive) == 0) return false;
  name_ = name;
  if (!staticMode_) {
    QString text;
    const QString display = name.isEmpty() ? QString() : MaterialsList::ItemDisplayName(name);
    if (!display.isEmpty()) {
      text = display + QLatin1Char(' ');
      if (!ItemFileExists(name))
        text += platform::LoadString(kStringFileNotFound) + QLatin1Char(' ');
    }
    text += platform::LoadString(kStringClickToChange);
    toolTipText_ = text;
    if (toolTip_) {
      // DelTool also hides a tip that is on screen, so the old text does not linger; the new one
      // appears with the next move over the window.
      toolTip_->DelTool();
      toolTip_->AddTool(toolTipText_, rect());
    }
  }
  update();
  return true;
}

void PreviewWindow::SetItem(const QString& name) { SetItemBase(name); }

PreviewBitmap PreviewWindow::RequestPreview(const QString& /*name*/) { return {}; }

// Works in frame image coordinates, not window coordinates; paintEvent does the scaling. The
// picture and its borders are left out when there is no preview, when its name is empty or when
// the window is disabled.
QImage PreviewWindow::DrawFace() const {
  QImage face = frameImage_.isNull() ? QImage(size(), QImage::Format_RGB32) : frameImage_.copy();
  if (frameImage_.isNull()) face.fill(GetSkinPainter() ? GetSkinPainter()->BackgroundColour()
                                                       : QColor(220, 222, 229));
  QPainter painter(&face);
  const QImage picture = preview_.GetBitmap();
  if (!preview_.IsNull() && !preview_.GetName().isEmpty() && isEnabled()) {
    if (!picture.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(pictureRect_, picture);
    }
    painter.setBrush(Qt::NoBrush);
    if (hover_ && !staticMode_) {
      // A 3-pixel frame inside the picture rectangle.
      painter.setPen(QPen(kHoverFrameColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      // For the picture from 5 to 116, the outline runs at 6 and 115, and the 3-pixel pen covers 5
      // to 7 and 114 to 116, exactly up to the picture's edge.
      painter.drawRect(pictureRect_.adjusted(1, 1, -2, -2));
    }
    // Drawn after the highlight on the outermost picture pixels, so on hover the grey line covers
    // one of the three coloured pixels and two stay visible.
    painter.setPen(QPen(kPictureFrameColour, 1));
    painter.drawRect(pictureRect_.adjusted(0, 0, -1, -1));
  }
  if (frameStyle_ == 1 && !labelRect_.isEmpty()) {
    painter.setPen(Qt::black);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // Long names are cut with an ellipsis at the right to fit the label's 112 pixels.
    const QString label =
        metrics.elidedText(GetFileBaseName(name_), Qt::ElideRight, labelRect_.width());
    painter.drawText(labelRect_, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
  return face;
}

void PreviewWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(rect(), DrawFace());
}

// Polling the global cursor position also notices that the pointer has left when no further mouse
// event reaches this window.
void PreviewWindow::UpdateHover() {
  if (staticMode_) return;
  const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
  TrackHover(inside && IsHoverAllowed(this));
}

void PreviewWindow::TrackHover(bool pointerOver) {
  if (staticMode_) pointerOver = false;
  if (pointerOver == hover_) return;
  // A disabled window refuses only to turn the highlight on; the check comes after the comparison
  // so that one already lit can still be turned off.
  if (pointerOver && !isEnabled()) return;
  hover_ = pointerOver;
  update();
}

// The parent gets this window's centre in its own coordinates, wherever the click fell: a 122 x
// 122 window at (10, 20) reports (70, 80). A parent can therefore find the window by position.
void PreviewWindow::ForwardClick(QMouseEvent* event) {
  QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint centre = mapToParent(rect().center());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), parent->mapToGlobal(centre),
                    event->button(), event->button(), event->modifiers());
  // sendEvent runs the parent's handler before it returns and does not take ownership, so the
  // event may live on the stack.
  QCoreApplication::sendEvent(parent, &press);
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
  // The tooltip sees the press first and hides, before the parent can react by opening something.
  if (toolTip_) toolTip_->RelayEvent(event);
  if (staticMode_) {
    event->accept();  // a static window passes no click on
    return;
  }
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    ForwardClick(event);
    event->accept();
    return;
  }
  // Other buttons get Qt's default handling, which ignores the event and lets it travel to the
  // parent with its real position.
  QWidget::mousePressEvent(event);
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
  if (toolTip_) toolTip_->RelayEvent(event);
  QWidget::mouseMoveEvent(event);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (toolTip_) toolTip_->RelayEvent(event);
  QWidget::mouseReleaseEvent(event);
}

// Passing an empty function brings back the file manager lookup. Tooltip texts already built are
// not refreshed.
void PreviewWindow::SetFileExistsTest(FileExistsTest test) { FileExists() = std::move(test); }

// ---- The item-kind windows.

ItemPreviewWindow::ItemPreviewWindow(PreviewMgr::Kind kind, int frameStyle)
    : PreviewWindow(frameStyle), kind_(kind) {}

// The name is stored first and the preview fetched only if it changed. The redraw that SetItemBase
// schedules runs later from the event loop, so it already finds the new preview.
void ItemPreviewWindow::SetItem(const QString& name) {
  if (!SetItemBase(name)) return;
  SetPreview(name.isEmpty() ? PreviewBitmap() : RequestPreview(name));
  update();
}

PreviewBitmap ItemPreviewWindow::RequestPreview(const QString& name) {
  PreviewMgr* previews = GetPreviewMgr();
  return previews ? previews->GetPreview(kind_, name) : PreviewBitmap();
}

// Compares the relative form itself, since the preview is set before SetItemBase could report an
// unchanged name. SetItemBase then stores the name and schedules the redraw.
void TextureWindow::SetItem(const QString& name) {
  const QString relative = MakePathRelative(name);
  if (relative.compare(GetItem(), Qt::CaseInsensitive) == 0) return;
  SetPreview(relative.isEmpty() ? PreviewBitmap() : RequestPreview(relative));
  SetItemBase(relative);
}

// ---- The wizard style windows.

void WizardStyleWindow::SetBrowseFunction(BrowseFunction browse) { Browser() = std::move(browse); }

void WizardStyleWindow::SetContextBrowseFunction(ContextBrowseFunction browse) {
  ContextBrowser() = std::move(browse);
}

WizardStyleWindow::WizardStyleWindow(const QString& folder, int titleStringId, int styleClassId,
                                     int frameStyle)
    : StyleWindow(frameStyle), folder_(folder), titleId_(titleStringId), classId_(styleClassId) {}

// The browser with a context takes precedence over the plain one. An empty answer keeps the
// current item, and choosing the same item again changes nothing because SetItem filters it out.
void WizardStyleWindow::Browse() {
  const QString title = platform::LoadString(titleId_);
  QString chosen;
  if (ContextBrowser())
    chosen = ContextBrowser()(folder_, title, GetItem(), classId_);
  else if (Browser())
    chosen = Browser()(folder_, title, GetItem());
  else
    return;
  if (!chosen.isEmpty()) SetItem(chosen);
}

void WizardStyleWindow::mousePressEvent(QMouseEvent* event) {
  // Only a left click in an interactive window is kept here, so the parent gets no press for it.
  // Right clicks go on to the base class, which forwards them, and static windows have theirs
  // swallowed there.
  if (!IsStaticMode() && event->button() == Qt::LeftButton) {
    event->accept();
    Browse();
    return;
  }
  StyleWindow::mousePressEvent(event);
}

// Each of these classes only fixes a style folder, a title string id and an object class id; the
// behaviour is all in WizardStyleWindow. The folders are relative and end in a backslash.
AccentStyle::AccentStyle(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\accent\\style\\"), 9193, kClassAccentObject,
                        frameStyle) {}
DeckType::DeckType(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\deck_fence\\deck_type\\"), 8396, kClassDeck,
                        frameStyle) {}
HouseStyle::HouseStyle(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\building\\style\\"), 5318, kClassBuilding,
                        frameStyle) {}
PondStyle::PondStyle(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\pond\\"), 5330, kClassPond, frameStyle) {}
// Shares the deck_fence folder with DeckType but has its own subfolder and class id, so a browser
// with a context can keep the two apart.
FenceStyle::FenceStyle(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\deck_fence\\fence_style\\"), 5313, kClassFence,
                        frameStyle) {}
PoolStyle::PoolStyle(int frameStyle)
    : WizardStyleWindow(QStringLiteral("data\\pool\\style\\"), 5366, kClassPool, frameStyle) {}
