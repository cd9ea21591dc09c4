#pragma once
// The rich tooltip window of every program: a frameless popup that belongs
// to one owner widget and follows the owner's mouse. When the pointer rests
// on one of the owner's tools it shows below the tool (beside it for a
// vertical tool): a bold title, a body, and a footer row of a picture and a
// text with at most one link, on a three-colour gradient with a border.
//
// A press on a tool closes the popup until the pointer leaves the tool; when
// the pointer leaves the tool the popup gives it a moment to reach the popup
// (and its link); a popup left alone goes away by itself.
//
// What the tools are, how they look and what the link does belong to the
// subclass: it finds the tool under a point and hands over a tool's content
// and colours by the tool's key (an index or an id; -1 is none).
//
// Title and body use the markup of platform/tooltipmarkup.h. The footer
// holds at most one link: text <a msg="NAME">link text</a> text.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QTimer;

namespace platform {

// A footer cut around its link.
struct RichToolTipFooter {
  QString before;
  QString link;     // empty: no link
  QString message;  // the link's msg attribute
  QString after;

  bool operator==(const RichToolTipFooter&) const = default;
};
RichToolTipFooter ParseRichToolTipFooter(const QString& footer);

class RichTipWindow : public QWidget {
 public:
  // Default timing in milliseconds: the rest before showing, the grace time
  // to reach the popup after leaving the tool.
  static constexpr int kInitialDelay = 500;
  static constexpr int kHideDelay = 400;

  // How a program's popups behave and set their lines.
  struct Style {
    int autoPopDelay = 10000;  // a shown popup stays this long without the pointer on it
    bool movesKeepItUp = false;  // moves on the shown tool start the auto-pop time anew
    // A line is as tall as its tallest run, and its runs share one baseline;
    // otherwise a line has the height of the text's own weight and each run
    // is centred in it.
    bool tallestRunSetsLine = false;
    // The footer picture sits on the link's middle line rather than in the
    // middle of the footer row (a pixel lower on some rows).
    bool pictureOnLinkMiddle = false;
  };

  // What one tool shows, and where.
  struct Content {
    QRect toolRect;  // in the owner
    bool vertical = false;
    int width = 212;
    QString title;
    QString body;
    QString footer;
    QImage footerPicture;
  };

  // The colours of the shown popup.
  struct Look {
    QColor top, middle, bottom;  // the gradient
    QColor border;
    QColor text;
    QColor separator, separatorLight;
    QColor link, linkHot;
  };

  ~RichTipWindow() override;

  QWidget* Owner() const { return owner_; }

  // Whether a popup may show now; the program's rule when empty. Tests
  // replace it; an empty function restores the default.
  using ShowCondition = std::function<bool()>;
  void SetShowCondition(ShowCondition condition) { condition_ = std::move(condition); }

  // Handles one of the owner's mouse events (move, press, release, leave;
  // position in owner coordinates). The owner's events come here by
  // themselves; owners whose mouse arrives elsewhere hand it on.
  void RelayEvent(QEvent* event);

  // The key of the tool under the point (owner coordinates), or -1.
  virtual int ToolAt(const QPoint& ownerPoint) const = 0;
  // Shows the tool's popup at once (an unknown key hides it).
  void ShowTool(int key);
  // The key of the shown tool, or -1.
  int ShownTool() const { return isVisible() ? shown_ : -1; }

  // The shown popup's layout (own coordinates).
  QRect LinkRect() const { return linkRect_; }
  QRect FooterPictureRect() const { return pictureRect_; }
  // Acts as a click on the link of the shown tool.
  void ClickLink();

 protected:
  RichTipWindow(QWidget* owner, const Style& style);

  // The tool's content; false for a key without a tool.
  virtual bool ToolContent(int key, Content* content) = 0;
  // The colours of the shown tool; false paints nothing.
  virtual bool ShownLook(Look* look) const = 0;
  // The font of the texts (plain).
  virtual QFont TextFont() const { return font(); }
  // The program's rule whether a popup may show now.
  virtual bool MayShowByDefault() const = 0;
  // The link of the tool's popup was clicked (the popup is hidden already).
  virtual void LinkClicked(int key) = 0;

  // Hides the popup; it stays away until the pointer leaves the tool.
  void HideUntilToolLeft();
  // Forgets the tools' states (and hides): for RemoveAllTools.
  void ForgetTools();
  void SetTiming(int initialMs, int hideMs, int autoPopMs);
  void SetInitialDelay(int ms) { initialDelay_ = ms < 0 ? 0 : ms; }

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PlacedText {
    QRect box;         // its line box
    int baseline = 0;  // for runs on a shared baseline
    QString text;
    bool bold = false;
    bool link = false;
  };

  bool MayShow() const;
  void OnPointerTool(int key);
  void Layout(const Content& content);
  void Place(const Content& content);

  QPointer<QWidget> owner_;
  Style style_;
  ShowCondition condition_;
  QTimer* showTimer_ = nullptr;
  QTimer* hideTimer_ = nullptr;
  QTimer* autoPopTimer_ = nullptr;
  int initialDelay_ = kInitialDelay;
  int hideDelay_ = kHideDelay;
  int autoPopDelay_ = 0;
  int current_ = -1;  // the tool under the pointer
  int shown_ = -1;    // the tool laid out
  bool suppressed_ = false;  // a press on the current tool: no popup until it is left
  bool pointerInside_ = false;
  bool linkHot_ = false;
  std::vector<PlacedText> placed_;
  QImage picture_;
  QRect linkRect_;
  QRect pictureRect_;
  int separatorY_ = -1;
};

}  // namespace platform
