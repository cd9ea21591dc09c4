#pragma once
// The library browser's information panel: the selected item's name,
// picture, company and descriptive values.
//
// It shows a header line ("Current Selection:"), the item's display name,
// the logo of a company named in its values, and a list of labels and
// values from the item's ".inf" information; plants get their botanical
// name, category, planting zones, mature age and height. A "Website" value
// is drawn as a link and the logo opens it too, but only an http or https
// address is ever opened. The panel scrolls when its content is taller.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class ArtBrowser;
class QScrollBar;
class QUrl;
class ResourceInfo;

class ArtInfo : public QWidget {
 public:
  ArtInfo(ArtBrowser& browser, QWidget* parent);
  ~ArtInfo() override;

  // Shows the item (any path form; empty: "Current Selection: (none)").
  void ShowItem(const QString& path);

  // What the panel shows for an item: the texts and the link and logo.
  struct Content {
    QString header;
    QString displayName;
    QStringList labels;
    QStringList values;
    int linkRow = -1;     // the row whose value is the website, or -1
    QString logoPath;     // the company's large logo (stored form), or empty
  };
  // The content of an item for the browser's mode and item kinds, read from
  // the resource table (none: only the name). The panel reads the browser's
  // table (ArtBrowser::GetResourceInfo).
  static Content Describe(const QString& path, bool plantMode, const std::vector<int>& kinds,
                          ResourceInfo* table);

  // Whether a link may be opened: an absolute http or https address with a
  // host. Everything else (file:, javascript:, ftp:, relative texts) is
  // refused.
  static bool IsOpenableLink(const QString& link);
  // How a link is opened; tests replace it. Empty: the desktop's browser.
  using LinkOpener = std::function<void(const QUrl& url)>;
  static void SetLinkOpener(LinkOpener opener);

  // ---- What is shown (tests and the browser).
  const Content& GetContent() const { return content_; }
  bool HasLogo() const { return !logo_.isNull(); }
  // Content coordinates (not scrolled).
  QRect LinkRect() const { return linkRect_; }
  QRect LogoRect() const { return logoRect_; }
  int ContentHeight() const { return contentHeight_; }
  int ValueColumnX() const { return valueX_; }
  int ScrollPosition() const;
  bool IsHovering() const { return hovering_; }
  // Opens the link row's value when it may be opened; false otherwise.
  bool OpenLink();
  // The panel as it is painted now.
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Layout();
  void UpdateScrollBar();
  void PaintInto(QPainter& painter);
  QRect ClientRect() const;
  bool OverLinkArea(const QPoint& point) const;

  ArtBrowser& browser_;
  Content content_;
  QImage logo_;
  QScrollBar* scrollBar_ = nullptr;
  int headerHeight_ = 0;
  int nameHeight_ = 0;
  int rowHeight_ = 0;
  int valueX_ = 0;
  int contentHeight_ = 0;
  QRect linkRect_;
  QRect logoRect_;
  bool hovering_ = false;
  qint64 lastClickMs_ = 0;
};
