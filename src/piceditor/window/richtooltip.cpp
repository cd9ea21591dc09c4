/*
 * Answers the questions the base popup asks, such as which tool lies under a point, what it shows
 * and in which colours, from a list of tools looked up by id. The base class does the showing and
 * hiding, and ShownTool links its current popup back to an entry of the list. While the popup is
 * up an event filter on the whole application waits for the shown tool's help key. showEvent
 * installs that filter, and hideEvent or the destructor takes it off, with appFilter_ keeping the
 * two in step.
 */
#include "piceditor/window/richtooltip.h"

#include <QApplication>
#include <QKeyEvent>

namespace dantrel {

namespace {

platform::RichTipWindow::Style RichToolTipStyle() {
  platform::RichTipWindow::Style style;
  style.autoPopDelay = RichToolTip::kAutoPopDelay;
  return style;
}

}  // namespace

QColor RichToolTip::FromColorRef(uint32_t colorRef) {
  // Red sits in the lowest byte, so 0xE0D4D4 gives red 0xD4, green 0xD4 and blue 0xE0.
  return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

RichToolTip::RichToolTip(QWidget* owner) : RichTipWindow(owner, RichToolTipStyle()) {}

RichToolTip::~RichToolTip() {
  // Once this destructor has run, a later hide no longer reaches hideEvent of this class, so the
  // filter must go here.
  if (appFilter_) qApp->removeEventFilter(this);
}

void RichToolTip::AddTool(const Tool& tool) {
  for (Tool& existing : tools_) {
    if (existing.id == tool.id) {
      // Replacing in place keeps the tool's position in the list, which decides between
      // overlapping rectangles in ToolAt.
      existing = tool;
      return;
    }
  }
  tools_.push_back(tool);
}

void RichToolTip::RemoveAllTools() {
  ForgetTools();
  tools_.clear();
}

// The pointer leads into tools_, so it holds only until AddTool or RemoveAllTools changes the
// list.
const RichToolTip::Tool* RichToolTip::FindTool(int id) const {
  for (const Tool& tool : tools_) {
    if (tool.id == id) return &tool;
  }
  return nullptr;
}

int RichToolTip::ToolAt(const QPoint& ownerPoint) const {
  QWidget* owner = Owner();
  if (!owner) return -1;
  // Rectangles come before tools that cover the whole owner.
  for (bool ownRect : {true, false}) {
    for (const Tool& tool : tools_) {
      const QRect rect = tool.rect.isEmpty() ? owner->rect() : tool.rect;
      // The first pass accepts only tools with a rectangle, the second only those without, so a
      // whole-owner tool added first does not hide a smaller one.
      if (tool.rect.isEmpty() != ownRect && rect.contains(ownerPoint)) return tool.id;
    }
  }
  return -1;
}

bool RichToolTip::MayShowByDefault() const {
  if (!QApplication::activeWindow()) return false;
  QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == Owner()->window();
}

bool RichToolTip::ToolContent(int id, Content* content) {
  const Tool* tool = FindTool(id);
  if (!tool) return false;
  QWidget* owner = Owner();
  content->toolRect = !owner ? QRect() : tool->rect.isEmpty() ? owner->rect() : tool->rect;
  content->vertical = tool->vertical;
  content->width = tool->width;
  content->title = tool->header;
  content->body = tool->body;
  content->footer = tool->footer;
  content->footerPicture = tool->footerPicture;
  return true;
}

bool RichToolTip::ShownLook(Look* look) const {
  const Tool* tool = FindTool(ShownTool());
  if (!tool) return false;
  look->top = tool->top;
  look->middle = tool->middle;
  look->bottom = tool->bottom;
  // A factor of 160 divides the brightness by 1.6, so a brightness of 224 becomes 140.
  look->border = tool->bottom.darker(160);
  look->text = tool->text;
  look->separator = tool->bottom.darker(130);
  look->separatorLight = Qt::white;
  look->link = QColor(0, 0, 160);
  look->linkHot = QColor(0, 0, 255);
  return true;
}

void RichToolTip::LinkClicked(int id) {
  if (linkCallback_) {
    // The callback may delete the owner and with it this popup.
    const LinkCallback callback = linkCallback_;
    callback(id);
  }
}

bool RichToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible()) {
    const Tool* tool = FindTool(ShownTool());
    const auto* key = static_cast<QKeyEvent*>(event);
    if (tool && tool->helpKey != 0 && key->key() == tool->helpKey && !key->isAutoRepeat()) {
      // The code is copied out first because the callback may change the tool list that `tool`
      // points into.
      const int code = tool->helpCode;
      HideUntilToolLeft();
      if (keyCallback_) {
        const KeyCallback callback = keyCallback_;
        callback(code);
      }
      return true;
    }
  }
  return RichTipWindow::eventFilter(watched, event);
}

void RichToolTip::showEvent(QShowEvent* event) {
  // The help key works while the popup is up, wherever the focus is.
  if (!appFilter_) {
    qApp->installEventFilter(this);
    appFilter_ = true;
  }
  RichTipWindow::showEvent(event);
}

void RichToolTip::hideEvent(QHideEvent* event) {
  if (appFilter_) {
    qApp->removeEventFilter(this);
    appFilter_ = false;
  }
  RichTipWindow::hideEvent(event);
}

}  // namespace dantrel
