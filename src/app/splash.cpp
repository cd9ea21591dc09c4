/*
 * Puts up a draggable splash picture while the program loads, and a notice when the views are
 * drawn in software. The notice runs from ShowStartupMessage through RunAtStartup, which consults
 * the profile, to a StartupMsg whose text LoadMessage prepares: RTF bytes become plain text, the
 * card's name is filled in, and the result is escaped and linked as HTML. That order matters,
 * because the name must be read neither as RTF nor as markup. The splash closes through Close,
 * which raises the flag that closeEvent tests.
 */
#include "app/splash.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <vector>

#include "app/app.h"
#include "app/helpcommands.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/profile.h"
#include "render/device.h"
#include "platform/stringtable.h"
#include "ui/bitmap.h"
#include "ui/checkbox.h"

namespace {

constexpr int kVersionString = 1807;  // "Version"
// QRect's right and bottom are the last pixels inside, here 289 and 336; the comparisons in
// VersionRect rely on that.
const QRect kVersionRect(196, 327, 94, 10);
const QColor kVersionColour(100, 100, 100);
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kHwCheckedKey[] = u"HWChecked";
// The root entry counts too, so 255 groups can be open at once and the next brace ends the
// reading.
constexpr int kMaxGroupDepth = 256;

QFont SplashFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  return font;
}

// Groups whose text is never shown.
bool IsHiddenDestination(const QByteArray& word) {
  // Words are matched whole and case-sensitively. A match hides the rest of its group and, since
  // nested groups copy their parent's state, the groups opened inside it.
  static const char* const kHidden[] = {"fonttbl", "colortbl", "stylesheet", "info",
                                        "pict",    "header",   "footer",     "headerl",
                                        "headerr", "footerl",  "footerr",    "listtable",
                                        "listoverridetable", "rsidtbl", "generator", "object"};
  for (const char* hidden : kHidden) {
    if (word == hidden) return true;
  }
  return false;
}


}  // namespace

// ---- SplashWindow.

SplashWindow::SplashWindow(const QPixmap& picture)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashWindow"));
  setCursor(Qt::WaitCursor);
  App* app = App::Get();
  version_ = app ? app->VersionText() : platform::LoadString(kVersionString);
}

SplashWindow::~SplashWindow() = default;

std::unique_ptr<SplashWindow> SplashWindow::Create() {
  const QImage picture = LoadResourceImage(kPicture);
  if (picture.isNull()) return nullptr;
  return std::make_unique<SplashWindow>(QPixmap::fromImage(picture));
}

// Shifts the rectangle without resizing it, keeping a 4-pixel margin at the right and bottom. For
// a 200 by 100 picture the right edge moves to 195 and the bottom to 95, which puts the top left
// corner at 102, 86.
QRect SplashWindow::VersionRect(const QSize& picture) {
  QRect rect = kVersionRect;
  const int margin = 4;
  if (rect.right() >= picture.width() - margin) {
    rect.moveRight(picture.width() - margin - 1);
  }
  if (rect.bottom() >= picture.height() - margin) {
    rect.moveBottom(picture.height() - margin - 1);
  }
  // The left and top are corrected last, so in a picture smaller than the rectangle the start of
  // the text stays visible and its end is cut off.
  if (rect.left() < 0) rect.moveLeft(0);
  if (rect.top() < 0) rect.moveTop(0);
  return rect;
}

void SplashWindow::drawContents(QPainter* painter) {
  painter->setFont(SplashFont());
  painter->setPen(kVersionColour);
  // The logical size is used because the painter works in logical pixels; on a scaled display the
  // raw pixmap size would put the text too far out.
  painter->drawText(VersionRect(pixmap().deviceIndependentSize().toSize()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, version_);
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  // The picture is dragged, never hidden by a click.
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    // The grip point relative to the window's corner. Pressed at 500, 400 with the window at 300,
    // 200 it is 200, 200, so a move to 510, 400 puts the window at 310, 200.
    dragOffset_ = event->globalPosition().toPoint() - pos();
  }
  event->accept();
}

void SplashWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - dragOffset_);
  }
  event->accept();
}

void SplashWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  event->accept();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  // Only start-up closes the splash.
  if (!closeAllowed_) {
    // An ignored close event makes Qt keep the window open.
    event->ignore();
    return;
  }
  QSplashScreen::closeEvent(event);
}

void SplashWindow::Close(QWidget* focus) {
  // Must be set before close(), which delivers the close event at once; otherwise closeEvent would
  // refuse it.
  closeAllowed_ = true;
  close();
  if (focus) {
    focus->raise();
    focus->activateWindow();
    focus->setFocus();
  }
}

// ---- Rich text.

QString RichTextToPlain(const QByteArray& rtf) {
  struct Group {
    bool hidden = false;
    int skipAfterUnicode = 1;
  };
  // The root entry is never popped, so groups.back() is valid even with surplus closing braces.
  std::vector<Group> groups{Group{}};
  QString out;
  QByteArray pendingBytes;  // \'hh bytes, decoded as Latin-1 together
  int skip = 0;             // fallback characters still to drop after \u
  // Visibility is judged here and not when a byte is collected, so this has to run before a group
  // is opened, closed or hidden.
  auto flushBytes = [&] {
    if (!pendingBytes.isEmpty()) {
      if (!groups.back().hidden) out += QString::fromLatin1(pendingBytes);
      pendingBytes.clear();
    }
  };
  auto put = [&](QChar c) {
    flushBytes();
    if (!groups.back().hidden) out += c;
  };
  const qsizetype n = rtf.size();
  qsizetype i = 0;
  bool starNext = false;
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      flushBytes();
      if (groups.size() >= kMaxGroupDepth) return out;  // damaged: what was read
      groups.push_back(groups.back());
      starNext = false;
      ++i;
      continue;
    }
    if (c == '}') {
      flushBytes();
      if (groups.size() > 1) groups.pop_back();
      skip = 0;
      ++i;
      continue;
    }
    // Bare line ends only wrap the RTF source; real breaks come from control words.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (skip > 0) {
        --skip;
      } else if (!groups.back().hidden) {
        flushBytes();
        out += QChar::fromLatin1(c);
      }
      ++i;
      continue;
    }
    // A control sequence.
    ++i;
    if (i >= n) break;
    const char d = rtf[i];
    if (std::isalpha(static_cast<unsigned char>(d))) {
      const qsizetype start = i;
      while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
      const QByteArray word = rtf.mid(start, i - start);
      bool hasParam = false;
      long long param = 0;
      bool negative = false;
      if (i < n && rtf[i] == '-') {
        negative = true;
        ++i;
      }
      while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
        hasParam = true;
        // Digits past the tenth are read but not added, so a damaged number cannot overflow.
        if (param < 1000000000) param = param * 10 + (rtf[i] - '0');
        ++i;
      }
      if (negative) param = -param;
      // One space after a control word is its delimiter and not text; a second space would be
      // output.
      if (i < n && rtf[i] == ' ') ++i;
      const bool star = starNext;
      starNext = false;
      // Tested before the fallback count, so a hidden group is recognised even while fallback
      // characters are being dropped. The group stays hidden until its closing brace.
      if (star || IsHiddenDestination(word)) {
        flushBytes();
        groups.back().hidden = true;
        continue;
      }
      // A whole control word counts as one fallback character.
      if (skip > 0) {
        --skip;
        continue;
      }
      if (word == "par" || word == "line") {
        put(QLatin1Char('\n'));
      } else if (word == "tab") {
        put(QLatin1Char('\t'));
      } else if (word == "uc" && hasParam) {
        groups.back().skipAfterUnicode = int(std::clamp<long long>(param, 0, 8));
      } else if (word == "u" && hasParam) {
        const long long code = param < 0 ? param + 65536 : param;
        if (code >= 0 && code <= 0xFFFF) put(QChar(char16_t(code)));
        skip = groups.back().skipAfterUnicode;
      }
      continue;
    }
    ++i;
    if (d == '*') {
      starNext = true;
    } else if (d == '\'') {
      // Two hex digits make one byte of the document's code page.
      bool ok = false;
      // If two hex digits do not follow, nothing more is consumed and those characters are read as
      // ordinary text.
      const int value = i + 2 <= n ? rtf.mid(i, 2).toInt(&ok, 16) : 0;
      if (ok) {
        i += 2;
        if (skip > 0) {
          --skip;
        } else {
          pendingBytes += char(value);
        }
      }
    } else if (d == '\\' || d == '{' || d == '}') {
      if (skip > 0) {
        --skip;
      } else {
        put(QLatin1Char(d));
      }
    } else if (d == '~') {
      put(QChar(0x00A0));
    } else if (d == '\r' || d == '\n') {
      // A backslash before a line end means a paragraph break, unlike a bare line end.
      put(QLatin1Char('\n'));
    }
  }
  flushBytes();
  return out;
}

QString SubstituteVideoCard(const QString& text, const QString& cardName) {
  static const QString kMarker = QStringLiteral("[VIDEOCARD]");
  const qsizetype at = text.indexOf(kMarker, 0, Qt::CaseInsensitive);
  if (at < 0) return text;
  QString out = text;
  // Replaced by position, so a name that itself contains the marker is not expanded again.
  out.replace(at, kMarker.size(), cardName);
  return out;
}

// ---- StartupMsg.

StartupMsg::StartupMsg(QWidget* parent, const QString& caption, const QString& path,
                       const QString& cardName)
    : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("StartupMsg"));
  setWindowTitle(caption);
  message_ = new QTextBrowser(this);
  message_->setReadOnly(true);
  // Keeps the browser from loading a clicked link in place of the message; the click only raises
  // anchorClicked.
  message_->setOpenLinks(false);
  message_->setMinimumSize(480, 300);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::Base, Qt::white);
  message_->setPalette(palette);
  SetItem(kMessageId, message_);
  // Only web addresses open, in the user's browser.
  connect(message_, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { HelpCommands::OpenWebAddress(url.toString()); });

  auto* showAgain = new QCheckBox(QStringLiteral("Show this message at start up"), this);
  SetItem(kShowAgainId, showAgain);
  QDialogButtonBox* buttons = MakeButtons(false, QStringLiteral("Close"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_, 1);
  layout->addWidget(showAgain);
  layout->addWidget(buttons);

  LoadMessage(path, cardName);
  UpdateData(false);
}

StartupMsg::~StartupMsg() = default;

void StartupMsg::DoDataExchange(DataExchange& dx) {
  ExchangeCheckState(dx, kShowAgainId, showAgain_);
}

QString StartupMsg::GetMessageText() const { return message_->toPlainText(); }

void StartupMsg::LoadMessage(const QString& path, const QString& cardName) {
  QByteArray bytes;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    std::unique_ptr<MemStream> stream = files->Open(path, kTextBinary, kMaxFileSize);
    if (!stream || !stream->IsOpen()) return;  // no file: an empty message
    // Copies the bytes, since the stream is destroyed at the end of this block.
    bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()), stream->GetSize());
  } else {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // A longer file is cut at the limit, which the RTF reader tolerates.
    bytes = file.read(kMaxFileSize);
  }
  const QString text = SubstituteVideoCard(RichTextToPlain(bytes), cardName);
  message_->setHtml(PlainTextToLinkedHtml(text));
}

bool StartupMsg::IsWanted(int hwChecked, bool softwareDevice) {
  return hwChecked == 0 && softwareDevice;
}

void StartupMsg::RunAtStartup(QWidget* window, bool softwareDevice, const QString& cardName) {
  platform::Profile& profile = platform::GetProfile();
  const QString section = QString::fromUtf16(kSettings);
  const QString key = QString::fromUtf16(kHwCheckedKey);
  // A missing key reads as 0, so a first start counts as not yet checked.
  if (!IsWanted(profile.GetProfileInt(section, key, 0), softwareDevice)) return;
  StartupMsg dialog(window, platform::LoadString(kCaptionString),
                    QStringLiteral("data\\ui\\videocard_low.rtf"), cardName);
  // The result is not used: only the box decides, and while it stays ticked nothing is written, so
  // the next start asks again.
  dialog.exec();
  // A cleared box: the message does not come again.
  if (dialog.GetShowAgain() != Checkbox::kChecked) profile.WriteProfileInt(section, key, 1);
}

void ShowStartupMessage(QMainWindow* window) {
  Device* device = GetDevice();
  if (!device) return;
  StartupMsg::RunAtStartup(window, device->IsLowEnd(),
                           device->VideoCardName());
}

QString PlainTextToLinkedHtml(const QString& text) {
  // The last character may not be punctuation, so a full stop or bracket that closes the sentence
  // stays outside the link.
  static const QRegularExpression kAddress(
      QStringLiteral(R"((https?://|www\.)[^\s<>"]+[^\s<>".,;:!?)])"),
      QRegularExpression::CaseInsensitiveOption);
  QString html;
  qsizetype at = 0;
  auto it = kAddress.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Escaping is done piece by piece after matching, because match positions refer to the
    // unescaped text.
    html += text.mid(at, match.capturedStart() - at).toHtmlEscaped();
    QString address = match.captured();
    QString target = address;
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
      target.prepend(QStringLiteral("http://"));
    }
    // Both values go into one arg call, so a percent sequence inside an address is not taken for a
    // placeholder.
    html += QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(target.toHtmlEscaped(), address.toHtmlEscaped());
    at = match.capturedEnd();
  }
  html += text.mid(at).toHtmlEscaped();
  // Done last, as escaping would turn the inserted tags into visible text.
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>");
}
