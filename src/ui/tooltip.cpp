#include "ui/tooltip.h"

#include <QMouseEvent>
#include <QPainter>
#include <map>

#include "app/helpcommands.h"
#include "app/kindtable.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/strings.h"

// ---- The tooltip table

namespace {

struct ToolTipRow {
  int key;
  int bodyId;
  int helpId;
};

// The general topic of the help, for commands without a topic of their own.
constexpr int kGeneralTopic = HelpCommands::kDefaultTopic;

// The rows in order; a later row with a key replaces the earlier one.
constexpr ToolTipRow kToolTipRows[] = {
    {57643, 9000, 630},            // Undo
    {57644, 9001, 630},            // Redo
    {57601, 9002, 665},            // Open
    {57603, 9003, 665},            // Save
    {57635, 9004, kGeneralTopic},  // Cut
    {57634, 9005, kGeneralTopic},  // Copy
    {57637, 9006, kGeneralTopic},  // Paste
    {1004, 9007, kGeneralTopic},   // Delete
    {1701, 9008, kGeneralTopic},   // Move
    {1705, 9009, 619},             // Scale
    {1703, 9010, 563},             // Pan
    {1712, 9011, 564},             // Zoom
    {1713, 9012, 566},             // Zoom to Rectangle
    {1904, 9013, kGeneralTopic},   // Zoom to Selection
    {6286, 9014, 641},             // Edit Points
    {1084, 9015, 641},             // Insert Points
    {1086, 9016, 641},             // Delete Points
    {1704, 9033, 618},             // Rotate
    {1045, 9035, kGeneralTopic},   // Print Top-Down View
    {1714, 9036, 620},             // Offset
    {1710, 9037, 646},             // Round Corners
    {1711, 9038, 647},             // Bevel Corners
    {1702, 9039, 567},             // Orbit
    {1042, 9040, kGeneralTopic},   // Toggle Grid
    {1016, 9041, 791},             // Toggle Snaps
    {1710, 9037, 646},             // Round Corners (again)
    {1711, 9038, 647},             // Bevel Corners (again)
    {1083, 9044, kGeneralTopic},   // Split Object
    {1085, 9045, kGeneralTopic},   // Join Objects
    {8325, 9046, kGeneralTopic},   // Shape Options
    {8406, 9047, kGeneralTopic},   // Edit Edges
    {9313, 9316, 746},             // Edit Coping (pool)
    {9314, 9317, 746},             // Edit Coping (pool wall)
    {9315, 9318, 746},             // Edit Coping (pool decking)
    {9319, 9321, kGeneralTopic},   // Edit Border (pond)
    {9320, 9322, kGeneralTopic},   // Edit Border (stream)
    {9325, 9328, kGeneralTopic},   // Edit Border
    {9324, 9327, kGeneralTopic},   // Edit Border
    {9323, 9326, kGeneralTopic},   // Edit Border
    {6514, 9051, kGeneralTopic},   // Toggle Railing
    {6513, 9052, 579},             // Edit Roof Type
    {6316, 9053, 0},               // Line Style
    {8445, 9054, 747},             // Calculate (pool)
    {8567, 9055, 747},             // Calculate (pool decking)
    {6502, 9056, kGeneralTopic},   // Edit Depths
    {1003, 9057, 0},               // Bring to Front
    {1008, 9058, 0},               // Send to Back
    {1715, 9059, 621},             // Mirror
    {1239, 9060, kGeneralTopic},   // Add shapes
    {1240, 9061, kGeneralTopic},   // Subtract shapes
    {1241, 9062, kGeneralTopic},   // Intersect shapes
    {1527, 9109, 826},             // Livewalk Camera
};

// Hortane Photo's rows: its editing commands and its own add tools, with
// the help topics of its own help.
constexpr ToolTipRow kPhotoToolTipRows[] = {
    {57643, 9000, 266},  // Undo
    {57644, 9001, 266},  // Redo
    {57601, 9002, 226},  // Open
    {57603, 9003, 226},  // Save
    {57635, 9004, 259},  // Cut
    {57634, 9005, 259},  // Copy
    {57637, 9006, 259},  // Paste
    {1004, 9007, 258},   // Delete
    {1701, 9008, 255},   // Move
    {1705, 9009, 257},   // Scale
    {1703, 9010, 230},   // Pan
    {1712, 9011, 231},   // Zoom
    {1713, 9012, 233},   // Zoom to Rectangle
    {1904, 9013, 232},   // Zoom to Selection
    {6286, 9014, 273},   // Edit Points
    {1084, 9015, 278},   // Insert Points
    {1086, 9016, 278},   // Delete Points
    {1704, 9017, 256},   // Rotate
    {1003, 9018, 261},   // Bring to Front
    {1008, 9019, 261},   // Send to Back
    {1910, 9029, 290},   // Picture Import Wizard
    {1999, 9031, 287},   // Day or Night
    {1048, 9032, 281},   // Print
};

using ToolTipTable = std::map<int, ToolTipInfo>;

// The rows above, then the add commands of the edition's kinds.
template <size_t N>
ToolTipTable MakeTable(const ToolTipRow (&source)[N], bool photo) {
  ToolTipTable rows;
  for (const ToolTipRow& row : source)
    rows[row.key] = MakeToolTipInfo(row.key, row.bodyId, row.helpId);
  for (const KindRow& kind : Kinds()) {
    if (kind.photo == photo && kind.tipText != 0)
      rows[kind.addCommand] = MakeToolTipInfo(kind.addCommand, kind.tipText, kind.helpTopic);
  }
  return rows;
}

// The running edition's table: built on its first lookup, never changed
// afterwards.
const ToolTipTable& Table() {
  if (IsPhotoEdition()) {
    static const ToolTipTable photo = MakeTable(kPhotoToolTipRows, true);
    return photo;
  }
  static const ToolTipTable table = MakeTable(kToolTipRows, false);
  return table;
}

}  // namespace

ToolTipInfo MakeToolTipInfo(int key, int bodyId, int helpId) {
  ToolTipInfo info;
  info.commandId = key;
  info.helpId = helpId;
  info.title = GetResourceStringLine(0, key);
  if (bodyId != 0) info.body = platform::LoadString(bodyId);
  // A leading "(shortcut)" of the body belongs to the title.
  if (info.body.startsWith(u'(')) {
    const qsizetype close = info.body.indexOf(u')');
    if (close >= 0) {
      info.title += QChar(u' ');
      info.title += info.body.left(close + 1);
      qsizetype rest = close + 1;
      while (rest < info.body.size() && (info.body[rest] == u'\n' || info.body[rest] == u'\r'))
        ++rest;
      info.body = info.body.mid(rest);
    }
  }
  return info;
}

QString GetToolTipText(int key, int* helpId, QString* title) {
  const ToolTipTable& table = Table();
  const auto found = table.find(key);
  if (found == table.end()) {
    if (helpId) *helpId = 0;
    if (title) title->clear();
    return QString();
  }
  if (helpId) *helpId = found->second.helpId;
  if (title) *title = found->second.title;
  return found->second.body;
}

void RegisterToolTipTextSource() {
  SetToolTipTextSource([](int id) { return GetToolTipText(id); });
}

// ---- The tooltip window

namespace {

constexpr int kIconSize = 16;

QColor Skin(SkinColour role) { return GetSkinPainter()->Colour(role); }

// The footer: the one link, which opens the help.
const char16_t kHelpFooter[] = u"<a>Click for more help.</a>";

platform::RichTipWindow::Style ToolTipStyle() {
  platform::RichTipWindow::Style style;
  style.autoPopDelay = ToolTip::kAutoPopDelay;
  style.movesKeepItUp = true;
  style.tallestRunSetsLine = true;
  style.pictureOnLinkMiddle = true;
  return style;
}

// The footer's help icon from the program's pictures (magenta transparent),
// or a drawn question mark when the picture is not there.
QImage LoadHelpIcon() {
  AppServices* services = GetAppServices();
  const QString folder = services ? services->ProgramFolder() : QString();
  QImage picture(folder + platform::CFormat("data/res/%d.png", ToolTip::kHelpIconId));
  if (!picture.isNull()) {
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        if ((line[x] & RGB_MASK) == (kSkinKeyColour & RGB_MASK)) line[x] = 0;
      }
    }
    return picture.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Skin(SkinColour::kTipHelpIcon));
  painter.drawEllipse(QRectF(0.5, 0.5, kIconSize - 1, kIconSize - 1));
  QFont font = GetUiMetrics().font;
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Skin(SkinColour::kTipHelpIconMark));
  painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QStringLiteral("?"));
  return icon;
}

}  // namespace

ToolTip::ToolTip(QWidget* owner) : RichTipWindow(owner, ToolTipStyle()) {
  if (!owner) AppLog("Error creating tooltip.");
}

ToolTip::~ToolTip() = default;

void ToolTip::AddTool(int helpId, const QString& title, const QString& body, QWidget* tool,
                      bool vertical) {
  if (tool == Owner()) tool = nullptr;
  if (tool) {
    tool->setMouseTracking(true);
    tool->installEventFilter(this);
  }
  tools_.push_back(Tool{helpId, title, body, tool, vertical});
}

bool ToolTip::AddCommandTool(int commandId, QWidget* tool, bool vertical) {
  int helpId = 0;
  QString title;
  const QString body = GetToolTipText(commandId, &helpId, &title);
  if (body.isEmpty()) {
    AppLog("ToolTip text is missing for %d", commandId);
    return false;
  }
  AddTool(helpId, title, body, tool, vertical);
  return true;
}

void ToolTip::RemoveAllTools() {
  ForgetTools();
  for (const Tool& tool : tools_) {
    if (tool.window) tool.window->removeEventFilter(this);
  }
  tools_.clear();
}

QRect ToolTip::ToolRect(const Tool& tool) const {
  QWidget* owner = Owner();
  if (!owner) return QRect();
  if (!tool.window) return owner->rect();
  const QRect local = tool.window->rect();
  const QPoint topLeft = owner->mapFromGlobal(tool.window->mapToGlobal(local.topLeft()));
  return QRect(topLeft, local.size());
}

int ToolTip::ToolAt(const QPoint& ownerPoint) const {
  // Anchors (tools with a window of their own) come before tools that cover
  // the whole owner; among each kind the later tool wins.
  for (bool anchors : {true, false}) {
    for (int i = static_cast<int>(tools_.size()) - 1; i >= 0; --i) {
      const Tool& tool = tools_[static_cast<size_t>(i)];
      if (bool(tool.window) == anchors && ToolRect(tool).contains(ownerPoint)) return i;
    }
  }
  return -1;
}

bool ToolTip::MayShowByDefault() const { return IsHoverAllowed(Owner()); }

bool ToolTip::eventFilter(QObject* watched, QEvent* event) {
  QWidget* owner = Owner();
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !owner || widget == owner) return RichTipWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      // A visible tool window of its own: its position in the owner.
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPointF at = owner->mapFromGlobal(widget->mapToGlobal(mouse->position()));
      QMouseEvent relayed(event->type(), at, mouse->globalPosition(), mouse->button(),
                          mouse->buttons(), mouse->modifiers());
      RelayEvent(&relayed);
      break;
    }
    default:
      break;
  }
  return RichTipWindow::eventFilter(watched, event);
}

bool ToolTip::ToolContent(int index, Content* content) {
  if (index < 0 || index >= static_cast<int>(tools_.size())) return false;
  const Tool& tool = tools_[static_cast<size_t>(index)];
  content->toolRect = ToolRect(tool);
  content->vertical = tool.vertical;
  content->width = kWidth;
  content->title = tool.title;
  content->body = tool.body;
  if (tool.helpId != 0) {
    if (helpIcon_.isNull()) helpIcon_ = LoadHelpIcon();
    content->footer = QString::fromUtf16(kHelpFooter);
    content->footerPicture = helpIcon_;
  }
  return true;
}

QFont ToolTip::TextFont() const {
  QFont font = GetUiMetrics().font;
  font.setBold(false);
  return font;
}

bool ToolTip::ShownLook(Look* look) const {
  const int shown = ShownTool();
  const bool help = shown >= 0 && shown < static_cast<int>(tools_.size()) &&
                    tools_[static_cast<size_t>(shown)].helpId != 0;
  look->top = Skin(SkinColour::kTipTop);
  look->middle = Skin(SkinColour::kTipMiddle);
  look->bottom = Skin(SkinColour::kTipBottom);
  look->border = Skin(SkinColour::kTipBorder);
  look->text = Skin(help ? SkinColour::kTipHelpText : SkinColour::kText);
  look->separator = Skin(SkinColour::kTipSeparator);
  look->separatorLight = Skin(SkinColour::kLightEdge);
  look->link = Skin(SkinColour::kTipLink);
  look->linkHot = Skin(SkinColour::kTipLinkHot);
  return true;
}

void ToolTip::LinkClicked(int index) {
  const int helpId = tools_[static_cast<size_t>(index)].helpId;
  if (helpSink_) {
    // The sink may delete the owner (and with it this tooltip): copy it.
    const HelpLinkSink sink = helpSink_;
    sink(helpId);
  } else {
    HelpCommands::ShowHelpTopic(helpId);
  }
}
