#pragma once
// Dantrel's rich tooltip: a frameless popup with a bold header, a body, and
// a footer of a picture and a text that carries one link, on a three-colour
// gradient. It belongs to one owner widget and holds tools: a rectangle of
// the owner (or the whole owner) with its texts and looks. When the pointer
// rests on a tool the popup shows below it (beside it for a vertical tool);
// a press on the tool closes it until the pointer leaves the tool.
//
// A click on the footer's link hands the tool's id to the link callback; the
// tool's help key, pressed while its popup is up, hands the tool's code to
// the key callback.
//
// Header and body use the markup of util/tooltipmarkup.h. The footer holds
// at most one link: text <a msg="NAME">link text</a> text.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace dantrel {

// A footer cut around its link.
struct RichToolTipFooter {
  QString before;
  QString link;  // empty: no link
  QString message;  // the link's msg attribute
  QString after;

  bool operator==(const RichToolTipFooter&) const = default;
};
RichToolTipFooter ParseRichToolTipFooter(const QString& footer);

class RichToolTip : public QWidget {
 public:
  struct Tool {
    int id = 0;
    QRect rect;  // in the owner; empty: the whole owner
    QString header;
    QString body;
    QString footer;
    QImage footerPicture;
    int width = 212;
    QColor top = Qt::white;
    QColor middle = Qt::white;
    QColor bottom = Qt::white;
    QColor text = Qt::black;
    bool vertical = false;  // show beside the tool rather than below it
    int helpKey = 0;        // a Qt::Key; 0: none
    int helpCode = 0;
  };

  // The COLORREF (0x00BBGGRR) as a colour.
  static QColor FromColorRef(uint32_t colorRef);

  static constexpr int kInitialDelay = 500;
  static constexpr int kAutoPopDelay = 20000;

  // Creates the hidden popup of the owner and watches the owner's mouse.
  explicit RichToolTip(QWidget* owner);
  ~RichToolTip() override;

  QWidget* Owner() const { return owner_; }

  // Adds a tool; a later tool with the id of an earlier one replaces it.
  void AddTool(const Tool& tool);
  void RemoveAllTools();
  const Tool* FindTool(int id) const;

  using LinkCallback = std::function<void(int toolId)>;
  void SetLinkCallback(LinkCallback callback) { linkCallback_ = std::move(callback); }
  using KeyCallback = std::function<void(int code)>;
  void SetKeyCallback(KeyCallback callback) { keyCallback_ = std::move(callback); }

  // Whether a popup may show now. Default: the application has an active
  // window and no modal window other than the owner's own is up. Tests
  // replace it; an empty function restores the default.
  using ShowCondition = std::function<bool()>;
  void SetShowCondition(ShowCondition condition) { condition_ = std::move(condition); }
  void SetInitialDelay(int ms) { initialDelay_ = ms < 0 ? 0 : ms; }

  // Handles one of the owner's mouse events (position in owner
  // coordinates); the owner's own events come here by themselves.
  void RelayEvent(QEvent* event);

  // The tool under the point (owner coordinates): its id, or -1.
  int ToolAt(const QPoint& ownerPoint) const;
  // Shows the tool's popup at once (an unknown id hides it).
  void ShowTool(int id);
  // The id of the shown tool, or -1.
  int ShownTool() const { return isVisible() ? shown_ : -1; }

  // The shown popup's layout (own coordinates).
  QRect LinkRect() const { return linkRect_; }
  QRect FooterPictureRect() const { return pictureRect_; }
  // Acts as a click on the link of the shown tool.
  void ClickLink();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PlacedText {
    QRect box;  // for text: its line box
    QString text;
    bool bold = false;
    bool link = false;
  };

  QRect ToolRect(const Tool& tool) const;
  bool MayShow() const;
  void OnPointerTool(int id);
  void Layout(const Tool& tool);
  void Place(const Tool& tool);

  QPointer<QWidget> owner_;
  std::vector<Tool> tools_;
  LinkCallback linkCallback_;
  KeyCallback keyCallback_;
  ShowCondition condition_;
  QTimer* showTimer_ = nullptr;
  QTimer* hideTimer_ = nullptr;
  int initialDelay_ = kInitialDelay;
  int current_ = -1;  // the tool under the pointer
  int shown_ = -1;    // the tool laid out
  bool suppressed_ = false;
  bool pointerInside_ = false;
  bool linkHot_ = false;
  bool appFilter_ = false;
  std::vector<PlacedText> placed_;
  QRect linkRect_;
  QRect pictureRect_;
  int separatorY_ = -1;
};

}  // namespace dantrel
