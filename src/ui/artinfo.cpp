/*
 * Turns an item's path into a panel of text rows, with an optional logo and link, and handles
 * scrolling and clicks on it. ShowItem drives the update: Describe builds the texts without
 * touching the widget, then the logo is loaded, Layout measures the result and UpdateScrollBar
 * sizes the bar from the height found. Layout works in content coordinates; painting subtracts the
 * scroll position and hit testing adds it, so the offsets in Layout and PaintInto must change
 * together. A click passes through OverLinkArea to OpenLink, which checks the address before
 * handing it on.
 */
#include "ui/artinfo.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "app/app.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/artbrowser.h"
#include "ui/artcategories.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace artinfo_detail {

constexpr int kIdCurrent = 5308;       // "Current Selection:"
constexpr int kIdNone = 5322;          // "Current Selection: (none)"
constexpr int kIdBotanical = 5303;     // "Botanical Name:"
constexpr int kIdCategory = 5306;      // "Category:"
constexpr int kIdZones = 5327;         // "Planting Zones:"
constexpr int kIdMatureAge = 5320;     // "Mature Age:"
constexpr int kIdMatureHeight = 5321;  // "Mature Height:"
constexpr int kIdNotFound = 6553;      // "(File not found)"
constexpr int kDoubleClickGuardMs = 500;
constexpr float kAgeCapMonths = 9999999.0f;
// Compared as one whole string, so a list with spaces or in another order is shown as it stands.
const QLatin1String kAllZones("1,2,3,4,5,6,7,8,9,10,11");
const QLatin1String kCompanyMark("[#COMPANY]");

// The plant type names and the singular each is shown as.
struct TypeName {
  int pluralId;
  int singularId;
};
constexpr TypeName kTypeNames[] = {{7037, 8611}, {7038, 8612}, {7039, 8613}, {7040, 8614}};

// The static lives inside the function, so it exists from the first call on, whichever caller
// comes first. An empty hook means that OpenLink uses the desktop.
ArtInfo::LinkOpener& OpenerHook() {
  static ArtInfo::LinkOpener opener;
  return opener;
}

// Taken from the steady clock, so that a change of the system time cannot stretch or cut short the
// click guard. Only differences between two results mean anything.
qint64 NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// With a file manager present its answer is final; the disk is asked directly only when there is
// none.
bool FileExists(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  return QFileInfo::exists(NormalizeDataPath(path));
}

QFont MakeFont(const char* family, int points, bool italic = false, bool underline = false) {
  QFont font(QString::fromLatin1(family));
  font.setPointSize(points);
  font.setWeight(QFont::Normal);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

QFont NameFont() { return MakeFont("Arial", 12); }
QFont HeaderFont() { return MakeFont("Arial", 9, true); }
QFont RowFont() { return MakeFont("Trebuchet MS", 10); }
QFont LinkFont() { return MakeFont("Trebuchet MS", 10, false, true); }

// Compares the name with each loaded plural, ignoring case. An empty plural is skipped, because it
// would otherwise match an empty name; a name that matches none comes back unchanged.
QString CategoryShownAs(const QString& name) {
  for (const TypeName& type : kTypeNames) {
    const QString plural = platform::LoadString(type.pluralId);
    if (!plural.isEmpty() && name.compare(plural, Qt::CaseInsensitive) == 0)
      return platform::LoadString(type.singularId);
  }
  return name;
}

}  // namespace artinfo_detail

// ---- The content.

ArtInfo::Content ArtInfo::Describe(const QString& path, bool plantMode,
                                   const std::vector<int>& kinds, ResourceInfo* table) {
  Content content;
  const ResourceItem* item = nullptr;
  const ResourceFolder* folder = nullptr;
  const bool exists = !path.isEmpty() && artinfo_detail::FileExists(path);
  // item and folder stay null for a missing file or without a table, so the code below tests them
  // before use.
  if (exists && table) item = table->FindFileInSets(path, kinds, &folder);

  // The name: the item's display name, else a "Product" value, else the
  // file's base name.
  if (!path.isEmpty()) {
    if (item && item->displayName) content.displayName = ResourceInfo::Text(item->displayName);
    if (content.displayName.isEmpty() && item && folder) {
      for (size_t i = 0; i < item->values.size(); ++i) {
        // values leaves out the folder's first two columns, so values[0] belongs to columns[2].
        // The loop ends when the columns run out, even if values remain.
        const size_t column = i + 2;
        if (column >= folder->columns.size()) break;
        const QString value = ResourceInfo::Text(item->values[i]);
        if (!value.isEmpty() && ResourceInfo::Text(folder->columns[column])
                                    .contains(QLatin1String("Product"), Qt::CaseInsensitive)) {
          content.displayName = value;
          break;
        }
      }
    }
    if (content.displayName.isEmpty()) content.displayName = GetFileBaseName(path);
  }
  content.header = platform::LoadString(content.displayName.isEmpty() ? artinfo_detail::kIdNone
                                                                      : artinfo_detail::kIdCurrent);
  // Without a name only the header is filled in; the rows stay empty and linkRow stays -1.
  if (content.displayName.isEmpty()) return content;
  if (!exists) {
    // A missing file keeps its name with the note after it, and gets no rows.
    content.displayName += QLatin1Char(' ') + platform::LoadString(artinfo_detail::kIdNotFound);
    return content;
  }

  // An empty value adds neither label nor value, which keeps the two lists the same length;
  // painting and linkRow index both by row.
  auto add = [&content](const QString& label, const QString& value) {
    if (value.isEmpty()) return;
    content.labels.append(label);
    content.values.append(value);
  };
  auto columnName = [folder](size_t column) {
    return folder && column < folder->columns.size() ? ResourceInfo::Text(folder->columns[column])
                                                     : QString();
  };
  if (item && plantMode) {
    // Counts from the first descriptive value: value(0) asks the item for column 2.
    auto value = [item](int i) { return ResourceInfo::Text(item->Value(i + 2)); };
    add(platform::LoadString(artinfo_detail::kIdBotanical), value(0));
    QStringList categories;
    // Each category text is cut to 299 characters before the lookup, so the comparison sees the
    // shortened name.
    for (int category : item->categories)
      categories.append(artinfo_detail::CategoryShownAs(ResourceInfo::Text(category).left(299)));
    add(platform::LoadString(artinfo_detail::kIdCategory), categories.join(QLatin1String(", ")));
    const QString zones = value(1);
    add(platform::LoadString(artinfo_detail::kIdZones),
        zones.compare(artinfo_detail::kAllZones, Qt::CaseInsensitive) == 0 ? QStringLiteral("all")
                                                                           : zones);
    // The text is in years and FormatAge is given months: "2.5" becomes 30. Testing for an empty
    // text first keeps a missing age from being parsed and shown as a number.
    if (!value(2).isEmpty()) {
      const double years = platform::ParseCDouble(value(2));
      add(platform::LoadString(artinfo_detail::kIdMatureAge),
          FormatAge(static_cast<float>(years * 12.0), artinfo_detail::kAgeCapMonths, true));
    }
    if (!value(3).isEmpty()) {
      const double inches = platform::ParseCDouble(value(3));
      add(platform::LoadString(artinfo_detail::kIdMatureHeight),
          FormatValue(ValueKind::Length, static_cast<float>(inches), 1));
    }
    // Values 0 to 3 already have their rows under fixed labels. The rest take their column's
    // title, so value 4 goes with column 6.
    for (size_t i = 4; i < item->values.size(); ++i)
      add(columnName(i + 2), ResourceInfo::Text(item->values[i]));
  } else if (item && folder && folder->columns.size() >= item->values.size() + 2) {
    // Empty values at the end of a line are not stored: every column after
    // the first two has its value, empty or not.
    for (size_t column = 2; column < folder->columns.size(); ++column) {
      const QString label = columnName(column);
      // A leading underscore in its title keeps a column out of the panel.
      if (label.startsWith(QLatin1Char('_'))) continue;
      add(label, ResourceInfo::Text(item->Value(static_cast<int>(column))));
    }
  }

  // This pass runs after both kinds of rows are built, so the colon, company and website rules
  // apply to plants and other items alike. A label "Height" becomes "Height:", while one that has
  // its colon is left alone.
  for (qsizetype row = 0; row < content.labels.size(); ++row) {
    QString& label = content.labels[row];
    if (!label.endsWith(QLatin1Char(':'))) label += QLatin1Char(':');
    QString& value = content.values[row];
    QString largeLogo;
    // The mark must start the value and IsCompanyCategory must accept it; only then is the mark
    // cut off and the logo path taken. If several rows qualify, the last one sets the logo.
    if (value.startsWith(artinfo_detail::kCompanyMark, Qt::CaseInsensitive) &&
        ArtCategories::IsCompanyCategory(value, &largeLogo)) {
      value = value.mid(artinfo_detail::kCompanyMark.size());
      content.logoPath = largeLogo;
    } else if (QString(label)
                   .remove(QLatin1Char(':'))
                   .compare(QLatin1String("Website"), Qt::CaseInsensitive) == 0) {
      content.linkRow = static_cast<int>(row);
    }
  }
  return content;
}

// Strict parsing rejects malformed text instead of repairing it. A bare host name without a scheme
// parses as relative and is refused. The scheme is lowered before the comparison, so its case does
// not matter.
bool ArtInfo::IsOpenableLink(const QString& link) {
  const QString text = link.trimmed();
  if (text.isEmpty()) return false;
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void ArtInfo::SetLinkOpener(LinkOpener opener) { artinfo_detail::OpenerHook() = std::move(opener); }

// ---- The panel.

ArtInfo::ArtInfo(ArtBrowser& browser, QWidget* parent) : QWidget(parent), browser_(browser) {
  // Qt no longer erases the background before a paint, so PaintInto has to cover the client area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive without a pressed button for the cursor to change over the link.
  setMouseTracking(true);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setSingleStep(1);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
  const int header = QFontMetrics(artinfo_detail::HeaderFont()).height();
  const int name = QFontMetrics(artinfo_detail::NameFont()).height();
  // A third of the font height is added as spacing: a height of 15 gives a line of 20.
  headerHeight_ = header + header / 3;
  nameHeight_ = name + name / 3;
  rowHeight_ = QFontMetrics(artinfo_detail::RowFont()).height();
  hide();
  // Gives the panel its empty state. It has to come last, because Layout uses the heights above
  // and UpdateScrollBar uses the bar.
  ShowItem(QString());
}

ArtInfo::~ArtInfo() = default;

// The order matters: Layout needs the new texts and the loaded logo, and UpdateScrollBar needs the
// height that Layout computes.
void ArtInfo::ShowItem(const QString& path) {
  content_ =
      Describe(path, browser_.IsPlantMode(), browser_.GetKinds(), ArtBrowser::GetResourceInfo());
  // Dropped first, so that an item without a logo, or with one that fails to load, does not keep
  // the previous item's picture.
  logo_ = QImage();
  if (!content_.logoPath.isEmpty()) {
    const QString file = NormalizeDataPath(content_.logoPath);
    if (!file.isEmpty()) logo_ = QImage(file);
  }
  hovering_ = false;
  // Zero means no click is remembered, so the first press on the new item's link is not held back.
  lastClickMs_ = 0;
  Layout();
  update();
  UpdateScrollBar();
}

// Computes the content height, the value column and the clickable rectangles, all measured from
// the top of the unscrolled content. Both rectangles are cleared first, so an old link cannot stay
// clickable.
void ArtInfo::Layout() {
  contentHeight_ = 4 + headerHeight_;
  linkRect_ = QRect();
  logoRect_ = QRect();
  const QFontMetrics rowMetrics(artinfo_detail::RowFont());
  valueX_ = 0;
  for (const QString& label : content_.labels)
    valueX_ = std::max(valueX_, rowMetrics.horizontalAdvance(label));
  // Labels are drawn from x = 15, so 25 leaves a gap of 10 after the widest one: a label 80 wide
  // ends at 95 and the values start at 105.
  valueX_ += 25;
  if (content_.displayName.isEmpty()) return;
  const int nameBottom = 4 + headerHeight_ + nameHeight_;
  int rowsTop = nameBottom;
  if (!logo_.isNull()) {
    logoRect_ = QRect(QPoint(15, nameBottom), logo_.size());
    rowsTop += logo_.height() + 10;
  }
  contentHeight_ += nameHeight_ + static_cast<int>(content_.labels.size()) * rowHeight_ + 10;
  if (!logo_.isNull()) contentHeight_ += logo_.height() + 10;
  if (content_.linkRow >= 0 && content_.linkRow < content_.values.size()) {
    // The row font can measure the link, since the link font differs from it only by the
    // underline.
    const int width = rowMetrics.horizontalAdvance(content_.values[content_.linkRow]);
    linkRect_ = QRect(valueX_, rowsTop + content_.linkRow * rowHeight_, width, rowHeight_);
  }
}

QRect ArtInfo::ClientRect() const {
  const int bar = scrollBar_->isVisible() ? scrollBar_->width() : 0;
  return QRect(0, 0, std::max(0, width() - bar), height());
}

int ArtInfo::ScrollPosition() const { return scrollBar_->value(); }

// Sets the range so that the last position shows the end of the content. A height of 300 in a
// panel of 200 gives 299 - 200 + 1 = 100; content of exactly 200 gives 0, which hides the bar. The
// view returns to the top on every call, after a resize too.
void ArtInfo::UpdateScrollBar() {
  const int page = std::max(1, height());
  const int range = contentHeight_ < 2 ? 0 : contentHeight_ - 1;
  // Blocks valueChanged while range and value are set, so these steps do not each ask for a
  // repaint.
  const QSignalBlocker block(scrollBar_);
  scrollBar_->setPageStep(page);
  scrollBar_->setRange(0, std::max(0, range - page + 1));
  scrollBar_->setValue(0);
  scrollBar_->setVisible(scrollBar_->maximum() > 0);
}

void ArtInfo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int bar = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(std::max(0, width() - bar), 0, bar, height());
  UpdateScrollBar();
}

// Shared by paintEvent and Render, so the picture and the screen match. The frame is drawn before
// the clip is set; after that the clip keeps scrolled rows from running over the 3-pixel border.
void ArtInfo::PaintInto(QPainter& painter) {
  const QRect client = ClientRect();
  SkinPainter* skin = GetSkinPainter();
  skin->CreateDibSection(painter, client, SkinPainter::kPanelInset);
  const QRect inside = client.adjusted(3, 3, -3, -3);
  painter.fillRect(inside, Qt::white);
  painter.setClipRect(inside);
  const int scroll = ScrollPosition();
  auto drawAt = [&painter](const QFont& font, const QColor& colour, int x, int top,
                           const QString& text) {
    painter.setFont(font);
    painter.setPen(colour);
    // drawText with a point expects the baseline, so the ascent is added to the row's top.
    painter.drawText(QPoint(x, top + QFontMetrics(font).ascent()), text);
  };
  drawAt(artinfo_detail::HeaderFont(), Qt::black, 5, 4 - scroll, content_.header);
  if (content_.displayName.isEmpty()) return;
  int y = 4 + headerHeight_ - scroll;
  drawAt(artinfo_detail::NameFont(), QColor(100, 0, 0), 15, y, content_.displayName);
  y += nameHeight_;
  if (!logo_.isNull()) {
    painter.drawImage(QPoint(15, y), logo_);
    y += logo_.height() + 10;
  }
  for (qsizetype row = 0; row < content_.labels.size(); ++row) {
    drawAt(artinfo_detail::RowFont(), Qt::black, 15, y, content_.labels[row]);
    if (row == content_.linkRow)
      drawAt(artinfo_detail::LinkFont(), QColor(0, 0, 255), valueX_, y, content_.values[row]);
    else
      drawAt(artinfo_detail::RowFont(), QColor(100, 0, 0), valueX_, y, content_.values[row]);
    y += rowHeight_;
  }
}

QImage ArtInfo::Render() {
  // At least one pixel each way, because a painter cannot work on an empty image.
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintInto(painter);
  return image;
}

void ArtInfo::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  PaintInto(painter);
}

bool ArtInfo::OverLinkArea(const QPoint& point) const {
  // Moves the point into content coordinates: with a scroll position of 40, a press at y = 10 is
  // tested at y = 50.
  const QPoint content = point + QPoint(0, ScrollPosition());
  return (linkRect_.isValid() && linkRect_.contains(content)) ||
         (!logo_.isNull() && logoRect_.contains(content));
}

void ArtInfo::mouseMoveEvent(QMouseEvent* event) {
  hovering_ = OverLinkArea(event->position().toPoint());
  App* app = App::Get();
  if (app && app->Resources().HasCursor(hovering_ ? 1 : 0))
    setCursor(app->Resources().GetCursor(hovering_ ? 1 : 0));
  else
    setCursor(hovering_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Leaving the link forgets the last click, so coming back and pressing at once opens it again.
  if (!hovering_) lastClickMs_ = 0;
}

void ArtInfo::mousePressEvent(QMouseEvent* event) {
  // The logo depends on the website row too: without one, a press on the logo does nothing.
  if (event->button() != Qt::LeftButton || content_.linkRow < 0) return;
  if (!OverLinkArea(event->position().toPoint())) return;
  const qint64 now = artinfo_detail::NowMs();
  // A second press 499 ms after the first is ignored and one at 500 ms is accepted. An ignored
  // press does not update the time, so repeated presses do not extend the wait.
  if (lastClickMs_ != 0 && now - lastClickMs_ < artinfo_detail::kDoubleClickGuardMs) return;
  OpenLink();
  lastClickMs_ = now;
}

bool ArtInfo::OpenLink() {
  if (content_.linkRow < 0 || content_.linkRow >= content_.values.size()) return false;
  const QString link = content_.values[content_.linkRow].trimmed();
  if (!IsOpenableLink(link)) {
    AppLog("Link not opened (not a web address): %s", link.toUtf8().constData());
    return false;
  }
  // Parsed from the same trimmed text and in the same mode as in IsOpenableLink, so the address
  // opened is the one that was checked.
  const QUrl url(link, QUrl::StrictMode);
  if (artinfo_detail::OpenerHook())
    artinfo_detail::OpenerHook()(url);
  else
    QDesktopServices::openUrl(url);
  return true;
}
