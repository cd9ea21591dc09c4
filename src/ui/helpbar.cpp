/*
 * Draws a bar with rich text and, when there is a progress value, a progress box after the text.
 * SetText converts the source text and picks up the progress on the way; ShowToolHelp feeds it
 * from the current tool. A separate status text belongs to an owner id, and ClearStatusText obeys
 * only that owner. The two text setters compare with what they hold, ignoring case, and repaint at
 * once on a change. Painting derives the box and its filling from the text width and the progress.
 */
#include "ui/helpbar.h"

#include <QImage>
#include <QPainter>

#include "app/helpbartext.h"
#include "core/scene.h"
#include "platform/stringtable.h"
#include "tools/tool.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"

namespace {

// The text shown without a current tool.
constexpr int kReadyStringId = 57345;

// The progress box runs from two to thirty-one character widths after the
// text.
constexpr int kProgressGap = 2;
constexpr int kProgressEnd = 31;
// The filling lies this far inside the box's frame.
constexpr int kProgressInset = 3;

}  // namespace

HelpBar::HelpBar(QWidget* parent)
    : QWidget(parent),
      fill_(std::make_unique<Bitmap>(kFillBitmapId, QString(), 0)),
      background_(std::make_unique<Bitmap>(kBackgroundBitmapId, QString(), 0)) {
  // The background picture covers every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  setGeometry(QRect());
  hide();
}

HelpBar::~HelpBar() = default;

int HelpBar::GetHelpBarHeight() { return GetUiMetrics().by * 12 / 8; }

void HelpBar::SetText(const QString& text) {
  source_ = text;
  // Convert gets a pointer to progress_ and may overwrite it, so the old value is saved for the
  // comparison.
  const int oldProgress = progress_;
  const QString converted = HelpBarText::Convert(text, HelpBarText::Form::kIcons, &progress_);
  if (progress_ == oldProgress && converted.compare(text_, Qt::CaseInsensitive) == 0) return;
  text_ = converted;
  RepaintNow();
}

void HelpBar::ShowToolHelp() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString text;
  if (auto* tool = dynamic_cast<Tool*>(scene->Tools().GetTool())) {
    tool->ShowHelpText(text);
  } else {
    text = platform::LoadString(kReadyStringId);
  }
  SetText(text);
}

void HelpBar::SetStatusText(const QString& text, int ownerId) {
  if (ownerId == statusOwner_ && text.compare(statusText_, Qt::CaseInsensitive) == 0) return;
  statusText_ = text;
  statusOwner_ = ownerId;
  RepaintNow();
}

void HelpBar::ClearStatusText(int ownerId) {
  // If owner 5 set a text and owner 7 replaced it, a late call from 5 changes nothing. Id 0 stands
  // for no owner.
  if (ownerId == 0 || ownerId != statusOwner_) return;
  statusText_.clear();
  statusOwner_ = 0;
  RepaintNow();
}

QRect HelpBar::ProgressBoxRect() const {
  // A progress of -1 means no box; 0 still gets one.
  if (progress_ == -1) return QRect();
  const UiMetrics& metrics = GetUiMetrics();
  const int c = metrics.charWidth;
  const int m = metrics.by * 2 / 8;
  const int tw = GetSkinPainter()->MeasureRichText(ShownText()).width();
  const QRect client = rect();
  // The corners are inclusive, hence the -1: with 6-pixel characters the box is 29 x 6 = 174
  // pixels wide.
  return QRect(QPoint(client.left() + kProgressGap * c + tw, client.top() + m),
               QPoint(client.left() + kProgressEnd * c + tw - 1, client.bottom() - m));
}

QRect HelpBar::ProgressFillRect() const {
  const QRect box = ProgressBoxRect();
  if (box.isEmpty()) return QRect();
  const QRect inner = box.adjusted(kProgressInset, kProgressInset, -kProgressInset, -kProgressInset);
  if (inner.isEmpty()) return QRect();
  // The filling starts one fill-image width in, so that 0 % still shows
  // its end; a percentage beyond 100 never leaves the box.
  const long long width =
      fill_->Width() + static_cast<long long>(inner.width()) * progress_ / 100;
  // For an inner width of 168 and a 4-pixel fill image, 50 % gives 4 + 84 = 88, and 100 % gives
  // 172, cut to 168.
  const int clamped = static_cast<int>(std::clamp<long long>(width, 0, inner.width()));
  return QRect(inner.left(), inner.top(), clamped, inner.height());
}

// repaint() paints a visible widget before it returns, so a new text shows even while the event
// loop is kept waiting; calling a setter from paintEvent could recurse.
void HelpBar::RepaintNow() { repaint(); }

void HelpBar::paintEvent(QPaintEvent*) {
  const SkinPainter* skin = GetSkinPainter();
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(skin->Colour(SkinColour::kBackground));
  {
    QPainter painter(&buffer);
    if (!background_->IsEmpty()) background_->StretchDraw(painter, rect());
    const UiMetrics& metrics = GetUiMetrics();
    const int centre = rect().center().y();
    skin->DrawRichText(painter, ShownText(), rect().left() + metrics.charWidth,
                       centre - metrics.fontHeight / 2, centre,
                       skin->Colour(SkinColour::kHelpBarText));
    const QRect box = ProgressBoxRect();
    if (!box.isEmpty()) {
      skin->CreateDibSection(painter, box, SkinPainter::kPanelInset);
      const QRect fill = ProgressFillRect();
      if (!fill.isEmpty() && !fill_->IsEmpty()) fill_->StretchDraw(painter, fill);
    }
  }
  QPainter(this).drawImage(0, 0, buffer);
}
