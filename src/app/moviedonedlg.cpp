/*
 * Shows the figures of a finished movie and lets the user play it, open its folder or go on to an
 * upload page. The main window builds the dialog from the recording's results and the movie size
 * in the settings. Play and folder share one opener that can be replaced, while upload copies the
 * path to the clipboard and then either shows an explanation or opens the configured page. The
 * explanation is a rich text file turned into plain text, completed with the page's address and
 * shown as HTML with links.
 */
#include "app/moviedonedlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app.h"
#include "app/appwin.h"
#include "app/helpcommands.h"
#include "app/settings.h"
#include "app/splash.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace moviedonedlg_detail {

constexpr char16_t kSettingsSection[] = u"Settings";

// Kept inside a function, so the opener is constructed on first use whatever the order of static
// initialisation. While it is empty, OpenLocal goes to the desktop's own services.
MovieDoneDlg::FileOpener& Opener() {
  static MovieDoneDlg::FileOpener opener;
  return opener;
}

// An empty path is refused before it becomes a URL, and a replaced opener's own result is passed
// back, so callers log a failure in the same way for both routes.
bool OpenLocal(const QString& path) {
  if (path.isEmpty()) return false;
  const QUrl url = QUrl::fromLocalFile(path);
  if (const MovieDoneDlg::FileOpener& opener = Opener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

// Minutes and seconds, or seconds alone; a seconds value below 3 shows as 2.
QString MinutesSeconds(long long seconds, bool withMinutes) {
  if (seconds < 0) seconds = 0;
  if (withMinutes) {
    long long rest = seconds % 60;
    // The lower limit applies to the remainder too: 180 seconds reads "3 minutes, 2 seconds", the
    // same as 182.
    if (rest < 3) rest = 2;
    return platform::CFormat("%lld minutes, %lld seconds", seconds / 60, rest);
  }
  return platform::CFormat("%lld seconds", std::max<long long>(seconds, 2));
}

void Tell(const QString& text, QWidget* owner) {
  const unsigned type = platform::kMbOk | platform::kMbIconInformation;
  if (App* app = App::Get()) {
    app->MessageBoxText(text, type, owner);
    return;
  }
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = type;
  request.owner = owner;
  platform::ShowMessageBox(request);
}

}  // namespace moviedonedlg_detail

// ---- MovieDoneDlg.

MovieDoneDlg::MovieDoneDlg(QWidget* parent, const QString& path, int totalFrames,
                           uint32_t creationSeconds, int width, int height,
                           float framesPerSecond, double lengthSeconds, int64_t fileSize)
    : BaseDialog(parent, kHelpTopic), path_(path) {
  setObjectName(QStringLiteral("MovieDoneDlg"));
  setWindowTitle(QStringLiteral("Finished Creating Movie"));

  auto* group = new QGroupBox(QStringLiteral("Your movie was created successfully"), this);
  SetItem(kGroupId, group);
  auto* grid = new QGridLayout(group);
  int line = 0;
  // Adds one caption and value pair. The line number is captured by reference and advanced only
  // with the value, so both labels land in the same grid row and the next call starts a new one.
  auto row = [&](const char* caption, int id, const QString& text) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), line, 0);
    auto* value = new QLabel(text, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetItem(id, value);
    grid->addWidget(value, line++, 1);
  };
  row("File name:", kFileNameId, QFileInfo(path).fileName());
  row("Size:", kSizeId, SizeText(fileSize));
  row("Length:", kLengthId, LengthText(lengthSeconds));
  row("Total frames:", kFramesId, platform::CFormat("%d", totalFrames));
  row("Resolution:", kResolutionId, platform::CFormat("%d x %d", width, height));
  row("Frames/second:", kFrameRateId, FormatNumber(framesPerSecond, 2));
  row("Creation time:", kCreationTimeId, CreationTimeText(creationSeconds));
  grid->setColumnStretch(1, 1);

  auto button = [this](const char* text, int id) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    // In a QDialog push buttons are auto-default, so Enter could press one of these; switched off,
    // Enter does not start the movie or the upload by accident.
    b->setAutoDefault(false);
    SetItem(id, b);
    return b;
  };
  // The caption names the site the explanation is about.
  QPushButton* play = button("Play Movie", kPlayId);
  QPushButton* folder = button("Open Folder", kOpenFolderId);
  QPushButton* upload = button("Upload to YouTube", kUploadId);
  connect(play, &QPushButton::clicked, this, [this] { PlayMovie(); });
  connect(folder, &QPushButton::clicked, this, [this] { OpenFolder(); });
  connect(upload, &QPushButton::clicked, this, [this] { OnUpload(); });
  auto* actions = new QHBoxLayout;
  actions->addWidget(play);
  actions->addWidget(folder);
  actions->addWidget(upload);
  actions->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(actions);
  layout->addWidget(MakeButtons(false, QStringLiteral("Close")));
}

MovieDoneDlg::~MovieDoneDlg() = default;

// The limit itself still counts as seconds: 120 reads "120 seconds", 121 reads "2 minutes, 2
// seconds" because the remainder of 1 is raised to 2.
QString MovieDoneDlg::CreationTimeText(uint32_t seconds) {
  return moviedonedlg_detail::MinutesSeconds(seconds, seconds > 120);
}

QString MovieDoneDlg::LengthText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  // Far beyond any movie; keeps the conversions defined.
  seconds = std::min(seconds, 1e12);
  if (seconds > 120.0) return moviedonedlg_detail::MinutesSeconds(std::llround(seconds), true);
  return moviedonedlg_detail::MinutesSeconds(static_cast<long long>(seconds), false);
}

// Exactly one megabyte is still given in KB: 1048576 bytes read "1024 KB", one byte more reads "1
// MB". Both units are rounded to the nearest whole number, so 1572864 bytes (1.5 MB) read "2 MB"
// and 500 bytes read "0 KB".
QString MovieDoneDlg::SizeText(int64_t bytes) {
  constexpr int64_t kMegabyte = 1048576;
  if (bytes < 0) bytes = 0;
  if (bytes <= kMegabyte) {
    return platform::CFormat("%lld KB", static_cast<long long>(std::llround(bytes / 1024.0)));
  }
  return platform::CFormat("%lld MB",
                           static_cast<long long>(std::llround(bytes / double(kMegabyte))));
}

// The ini file is read anew on each call, so an edited address takes effect without a restart.
// Callers must test isValid(), since an invalid URL stands for no page.
QUrl MovieDoneDlg::UploadPage() {
  const AppServices* services = GetAppServices();
  if (!services) return QUrl();
  platform::IniFile ini;
  // The file name is appended without a separator, so the program folder has to end in one.
  ini.Load(services->ProgramFolder() + QStringLiteral("default.ini"));
  return HelpCommands::WebAddress(ini.GetString(kPageSection, kPageKey, u""));
}

// Hands back the opener that was in place, so a caller can restore it later. An empty function
// brings back the desktop's services.
MovieDoneDlg::FileOpener MovieDoneDlg::SetFileOpener(FileOpener opener) {
  FileOpener previous = std::move(moviedonedlg_detail::Opener());
  moviedonedlg_detail::Opener() = std::move(opener);
  return previous;
}

void MovieDoneDlg::PlayMovie() {
  if (!moviedonedlg_detail::OpenLocal(path_)) {
    AppLog("Cannot play %s", path_.toUtf8().constData());
  }
}

void MovieDoneDlg::OpenFolder() {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!moviedonedlg_detail::OpenLocal(folder)) {
    AppLog("Cannot open %s", folder.toUtf8().constData());
  }
}

void MovieDoneDlg::OnUpload() {
  // The path to paste into the site's file field.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Done before the branches below, so the path is on the clipboard whether the explanation, the
    // notice or the page follows. Native separators let it be pasted into a file field of this
    // platform.
    if (QClipboard* clipboard = app->clipboard()) clipboard->setText(QDir::toNativeSeparators(path_));
  }
  platform::Profile& profile = platform::GetProfile();
  const QString section = QString::fromUtf16(moviedonedlg_detail::kSettingsSection);
  const QString key = QString::fromUtf16(kShowHelpKey);
  // A missing key reads as 1, so a user without the setting gets the explanation first. That press
  // ends there; the page is opened directly only when the setting holds another value.
  if (profile.GetProfileInt(section, key, 1) == 1) {
    if (RunUploadHelp()) profile.WriteProfileInt(section, key, 0);
    return;
  }
  const QUrl page = UploadPage();
  if (!page.isValid()) {
    AppLog("Movie upload: no upload page configured");
    moviedonedlg_detail::Tell(
        QStringLiteral("No video upload page is set up for this program. Your movie's path is "
                       "on the clipboard; open the video site in your browser and paste it "
                       "into the site's upload form."),
        this);
    return;
  }
  HelpCommands::OpenWebAddress(page.toString());
}

bool MovieDoneDlg::RunUploadHelp() {
  YouTubeMsg dialog(this, QString::fromUtf16(kHelpText));
  dialog.exec();
  return dialog.GetSkipState() == 0;
}

// ---- YouTubeMsg.

YouTubeMsg::YouTubeMsg(QWidget* parent, const QString& path) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("YouTubeMsg"));
  setWindowTitle(QStringLiteral("Upload Movie to YouTube"));
  text_ = new QTextBrowser(this);
  text_->setObjectName(QStringLiteral("Text"));
  text_->setReadOnly(true);
  // Without this the browser would follow a clicked link itself and replace the explanation;
  // anchorClicked is emitted either way.
  text_->setOpenLinks(false);
  text_->setMinimumSize(480, 300);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, Qt::white);
  text_->setPalette(palette);
  SetItem(kTextId, text_);
  // Only web addresses open, in the user's browser.
  connect(text_, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { HelpCommands::OpenWebAddress(url.toString()); });

  auto* skip = new QCheckBox(
      QStringLiteral("Don't show this message again. Instead, go directly to the YouTube upload "
                     "page."),
      this);
  skip->setObjectName(QStringLiteral("Skip"));
  SetItem(kSkipId, skip);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addWidget(skip);
  layout->addWidget(MakeButtons(false, QStringLiteral("Close")));

  // Comes after the text browser was made, because LoadText writes straight into it.
  LoadText(path);
  UpdateData(false);
}

YouTubeMsg::~YouTubeMsg() = default;

void YouTubeMsg::DoDataExchange(DataExchange& dx) { ExchangeCheckState(dx, kSkipId, skip_); }

QString YouTubeMsg::GetText() const { return text_->toPlainText(); }

QString YouTubeMsg::LinkedHtml(const QString& text) { return PlainTextToLinkedHtml(text); }

// Fills the browser from the file, through the file manager when there is one and from disk
// otherwise. A file that cannot be opened leaves the text empty and the dialog still usable.
void YouTubeMsg::LoadText(const QString& path) {
  QByteArray bytes;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    std::unique_ptr<MemStream> stream = files->Open(path, kTextBinary, kMaxFileSize);
    if (!stream || !stream->IsOpen()) return;  // no file: an empty text
    // The bytes are copied, because the stream and its buffer are gone at the end of this block.
    bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()), stream->GetSize());
  } else {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Reads at most kMaxFileSize bytes; a longer file is cut off there.
    bytes = file.read(kMaxFileSize);
  }
  QString text = RichTextToPlain(bytes);
  const QUrl page = MovieDoneDlg::UploadPage();
  // The address goes in after the rich text was reduced, so its characters are not read as markup,
  // and before LinkedHtml, so that it can become a link like the others.
  text.replace(QStringLiteral("[UPLOADPAGE]"),
               page.isValid() ? page.toString()
                              : QStringLiteral("(no upload page is set up for this program)"),
               Qt::CaseInsensitive);
  text_->setHtml(LinkedHtml(text));
}

// ---- The frame's part: the dialog after a movie was written.

void AppWin::ShowMovieDone(const QString& path, int frames, int seconds, float framesPerSecond,
                           double length, int64_t fileSize) {
  // The resolution shown is the settings' movie size, not one read from the file. Without settings
  // it reads "0 x 0"; a default QSize would give -1 for both sides.
  QSize size(0, 0);
  if (const Settings* settings = GetSettings()) size = settings->movieRes;
  // Negative seconds are raised to 0 before the cast, since -1 would turn into 4294967295 as an
  // unsigned value.
  MovieDoneDlg dialog(this, path, frames, static_cast<uint32_t>(std::max(seconds, 0)),
                      size.width(), size.height(), framesPerSecond, length, fileSize);
  dialog.exec();
}
