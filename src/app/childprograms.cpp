#include "app/childprograms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include "app/app.h"
#include "app/commandline.h"
#include "app/editionidentity.h"
#include "app/frameloop.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "platform/textfile.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kWaitStepMs = 50;
constexpr int kIdErrorOpening = 6138;  // "Error opening %s"

// Refuses closing the frame while a child runs: closing would tear the
// design down under the exchange that is still waiting for it.
class CloseBlocker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Minimises the frame for the wait and puts its state back afterwards (a
// maximised frame comes back maximised).
class MinimisedFrame {
 public:
  explicit MinimisedFrame(QWidget* frame) : frame_(frame) {
    if (!frame_) return;
    state_ = frame_->windowState();
    frame_->installEventFilter(&blocker_);
    frame_->setWindowState((state_ & ~Qt::WindowActive) | Qt::WindowMinimized);
  }
  ~MinimisedFrame() {
    if (!frame_) return;
    frame_->removeEventFilter(&blocker_);
    frame_->setWindowState(state_ & ~Qt::WindowMinimized);
    if (frame_->isVisible()) frame_->activateWindow();
  }
  MinimisedFrame(const MinimisedFrame&) = delete;
  MinimisedFrame& operator=(const MinimisedFrame&) = delete;

 private:
  QPointer<QWidget> frame_;
  Qt::WindowStates state_;
  CloseBlocker blocker_;
};


}  // namespace

bool RunAndWait(const QString& program, const QStringList& arguments, QWidget* frame,
                const QString& workingFolder) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  // The child has no console of ours to read: no input, and its output goes
  // where ours goes (never into a pipe that nobody empties).
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) {
    AppLog("RunAndWait: cannot start %s (%s)", program.toUtf8().constData(),
           process.errorString().toUtf8().constData());
    return false;
  }

  FrameSuspender suspender;
  MinimisedFrame minimised(frame);
  // Waits in short steps. Between them only what the window system sends
  // is answered (exposure, activation, its liveness pings); user input
  // stays queued until the wait is over, and the frame loop does nothing
  // while the suspender lives.
  while (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitStepMs)) {
    if (process.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  return true;
}

int ReadResultFile(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return 0;
  // The first line can take at most this many bytes: a mark and 260
  // characters of up to four bytes, and a line end.
  const QByteArray bytes = file.read(4 + kResultLineMax * 4 + 4);
  if (bytes.isEmpty()) return 0;
  const QString text = platform::DecodeText(bytes);
  const QStringList lines = platform::SplitLines(text);
  if (lines.isEmpty()) return 0;
  const QString line = lines.first().left(kResultLineMax);
  const long long value = platform::ParseCInteger(line);
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int>(value);
}

bool WriteResultFile(const QString& path, bool success) {
  if (path.isEmpty()) return false;
  const QByteArray bytes = platform::EncodeText(success ? u"1" : u"0",
                                                platform::TextEncoding::kUtf16LeBom);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

bool EditDesign(const EditDesignSetup& setup, const QString& designPath, QString& outCopy) {
  outCopy.clear();
  if (setup.executable.isEmpty()) {
    // Nothing to hand the design to (the full edition itself).
    ShowErrorMessage(kIdErrorOpening, setup.executable, setup.frame);
    return false;
  }
  outCopy = MakeTempFileName(setup.designExtension);
  if (!designPath.isEmpty()) {
    const QString source = NormalizeDataPath(MakePathRelative(designPath));
    if (!source.isEmpty()) {
      QFile::remove(outCopy);
      if (!QFile::copy(source, outCopy)) {
        AppLog("EditDesign: cannot copy %s to %s", source.toUtf8().constData(),
               outCopy.toUtf8().constData());
      }
    }
  }
  const QString resultFile = MakeTempFileName(QStringLiteral(".tmp"));
  const QStringList arguments = {QStringLiteral("-editdesign"), resultFile, setup.callerName,
                                 outCopy};
  int value = 0;
  if (RunAndWait(setup.executable, arguments, setup.frame, setup.workingFolder)) {
    value = ReadResultFile(resultFile);
  } else {
    ShowErrorMessage(kIdErrorOpening, setup.executable, setup.frame);
  }
  QFile::remove(resultFile);

  if (value == 1) {
    QFile copy(outCopy);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Append)) {
      AppLog("AppWin::EditDesign: Error reading %s (%s)", outCopy.toUtf8().constData(),
             copy.errorString().toUtf8().constData());
      value = 0;
    }
  }
  if (value == 1) return true;
  QFile::remove(outCopy);
  outCopy.clear();
  return false;
}

bool EditDesign(const QString& designPath, QString& outCopy) {
  App* app = App::Get();
  if (!app) {
    outCopy.clear();
    return false;
  }
  EditDesignSetup setup;
  const DesignerProgram& designer = app->Designer();
  setup.executable = designer.executable;
  setup.designExtension = designer.extension;
  setup.callerName = app->DisplayName();
  setup.workingFolder = app->ProgramFolder();
  setup.frame = app->MainWindow();
  return EditDesign(setup, designPath, outCopy);
}

// ---- The receiving side.

QString EditDesignExchangeFolder(const QString& documentsFolder, const QString& callerName) {
  // Only the photo edition hands designs over; a name that is anything
  // else (a path among them) names no folder.
  if (documentsFolder.isEmpty() || callerName != EditionDisplayName(Edition::Photo)) return {};
  QString folder = documentsFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + callerName + QStringLiteral("/Custom Data/temp/");
}

bool IsEditDesignExchangeFile(const QString& path, const QString& exchangeFolder) {
  if (path.isEmpty() || exchangeFolder.isEmpty()) return false;
  const QFileInfo file(path);
  if (!file.isAbsolute()) return false;
  if (!file.fileName().startsWith(QStringLiteral("temp"), Qt::CaseInsensitive)) return false;
  // An existing file must be a plain file; a link could point anywhere.
  if (file.isSymLink() || (file.exists() && !file.isFile())) return false;
  const QString folder = QFileInfo(exchangeFolder).canonicalFilePath();
  const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
  return !folder.isEmpty() && folder == parent;
}

bool CheckEditDesignExchange(CmdLine& cmdLine, const QString& exchangeFolder) {
  if (cmdLine.resultFile.isEmpty() && cmdLine.editDesignFile.isEmpty()) return false;
  if (IsEditDesignExchangeFile(cmdLine.resultFile, exchangeFolder) &&
      IsEditDesignExchangeFile(cmdLine.editDesignFile, exchangeFolder))
    return true;
  AppLog("EditDesign: refusing the hand-over of %s (result file %s) from %s",
         cmdLine.editDesignFile.toUtf8().constData(), cmdLine.resultFile.toUtf8().constData(),
         cmdLine.callerName.toUtf8().constData());
  // The design named last is still the one to open, as any design named on
  // the command line: it is only never written back.
  cmdLine.resultFile.clear();
  cmdLine.callerName.clear();
  cmdLine.editDesignFile.clear();
  return false;
}

bool HasEditDesignContent(const QString& designCopy) {
  const QFileInfo file(designCopy);
  return file.isFile() && file.size() > 0;
}
