// The 3D Design Wizard between the two programs, both run whole: Hortane
// Photo's wizard runs Hortane Pro on a new design through the edit-design
// exchange; Pro (this test binary started again as its own process, running
// the program there) draws a cylinder, and closing it hands the exported
// design back; Finish places the design over the photograph as one
// undoable step and nothing of the exchange is left behind. The same with
// the programs as installed: the generated default.ini names the real
// hortane-pro, which this test drives from outside by synthetic input
// (xdotool on the test's own display) through Exit and return. And Pro,
// handed files outside the caller's exchange folder, writes nothing there.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "drivenprogram.h"
#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/childprograms.h"
#include "app/editionidentity.h"
#include "app/view.h"
#include "core/cylinder.h"
#include "core/scene.h"
#include "objects/terrain/terrain.h"
#include "render/environment/photodesign.h"
#include "ui/button.h"
#include "ui/designwiz.h"
#include "ui/tooltip.h"
#include "ui/wizarddlg.h"
#include "util/appservices.h"

namespace {

constexpr int kCmdCylinder = 1560;
constexpr int kCmdUndo = 57643;
constexpr int kExitId = 57665;

// The environment through which the test's own second process learns the
// hand-over it was given.
constexpr char kResultVar[] = "HORTANE_TEST_HANDOVER_RESULT";
constexpr char kCallerVar[] = "HORTANE_TEST_HANDOVER_CALLER";
constexpr char kCopyVar[] = "HORTANE_TEST_HANDOVER_COPY";

// The designer the photo edition starts: this test binary running the
// full edition's side below with the four edit-design arguments. The
// script only passes them on; the shards of the calling run are not the
// child's.
QString WriteDesignerScript(const QString& folder) {
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  const QString path = folder + QStringLiteral("/designer.sh");
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write(QStringLiteral("#!/bin/sh\n"
                              "[ \"$1\" = -editdesign ] || exit 9\n"
                              "unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX GTEST_OUTPUT\n"
                              "export %1=\"$2\" %2=\"$3\" %3=\"$4\"\n"
                              "exec '%4' --gtest_also_run_disabled_tests "
                              "--gtest_filter=DISABLED_DesignerSide.*\n")
                   .arg(QLatin1String(kResultVar), QLatin1String(kCallerVar),
                        QLatin1String(kCopyVar), self)
                   .toUtf8());
  script.close();
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
  return path;
}

QStringList ExchangeFiles(const App& app) {
  return QDir(app.GetFolderPath(kFolderCustomData) + QStringLiteral("temp"))
      .entryList({QStringLiteral("temp*")}, QDir::Files);
}

// Drives the wizard once it is shown: Next, the run (which waits for the
// designer), then Finish on the completion page. Reentered while the run
// waits: it does nothing then.
class WizardDriver {
 public:
  void Poll() {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr || busy_) return;
    busy_ = true;
    seen = true;
    WizardPage* page = wizard->CurrentPage();
    if (page != nullptr && page->GetPageId() == DesignWizPage1::kTemplateId) {
      wizard->OnNext();
    } else if (auto* run = dynamic_cast<DesignWizPage2*>(page)) {
      if (!ran) {
        nextBeforeRun = wizard->GetButton(WizardDialog::kNextId)->isEnabled();
        ran = true;
        run->OnRun();
        designFile = run->GetDesignFile();
      }
    } else if (page != nullptr && page->GetPageId() == DesignWizPage3::kTemplateId) {
      wizard->OnFinish();
    }
    busy_ = false;
  }

  bool seen = false;
  bool ran = false;
  bool nextBeforeRun = true;
  QString designFile;

 private:
  bool busy_ = false;
};

TEST(DesignWizardAppTest, ADesignMadeInTheFullEditionComesIntoThePhotograph) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString designer = WriteDesignerScript(home.path());
  ASSERT_FALSE(designer.isEmpty());
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      [&] {
        App& app = *App::Get();
        AppWin& frame = *app.GetMainFrame();
        frame.activateWindow();
        ASSERT_TRUE(Frames(2)) << "the program draws no frames";
        // The installation's designer: the full edition.
        AppWin::SetDesignerIcon(124);
        designwiz::DesignWizardHost host;
        host.designerName = [] { return QStringLiteral("Hortane Pro"); };
        host.runDesigner = [&app, &designer](QString& out) {
          EditDesignSetup setup;
          setup.executable = designer;
          setup.designExtension = QStringLiteral(".hzp");
          setup.callerName = app.DisplayName();
          setup.workingFolder = app.ProgramFolder();
          setup.frame = app.GetMainFrame();
          return EditDesign(setup, QString(), out);
        };
        const designwiz::DesignWizardHost previous = designwiz::SetDesignWizardHost(host);

        WizardDriver driver;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&driver] { driver.Poll(); });
        poll.start();
        // The command itself runs the wizard.
        const bool handled = frame.OnCommand(designwiz::kWizardCommand);
        poll.stop();
        designwiz::SetDesignWizardHost(previous);
        ASSERT_TRUE(handled) << "the 3D Design Wizard is not available";
        ASSERT_TRUE(Frames(2, kSlowFrameMs));
        EXPECT_TRUE(driver.seen);
        EXPECT_TRUE(driver.ran);
        EXPECT_FALSE(driver.nextBeforeRun);
        ASSERT_FALSE(driver.designFile.isEmpty()) << "the full edition handed nothing back";

        std::vector<PhotoDesign*> designs = SceneObjectsOf<PhotoDesign>();
        ASSERT_EQ(designs.size(), 1u);
        PhotoDesign& design = *designs.front();
        ASSERT_NE(design.GetSnapshot(), nullptr);
        EXPECT_NE(design.GetModel(), nullptr) << "the design holds no model of the cylinder";
        const auto* terrain = dynamic_cast<const Terrain*>(GetScene()->GetTerrain());
        ASSERT_NE(terrain, nullptr);
        const Point3 lot = terrain->LotSize();
        EXPECT_EQ(design.GetPosition(), Point3(lot.x / 2.0f, 0.0f, lot.z / 2.0f));
        EXPECT_EQ(design.GetAngles(), Point3(16.0f, 0.0f, 0.0f));
        // The design file and the result file are gone.
        EXPECT_FALSE(QFileInfo::exists(driver.designFile));
        EXPECT_TRUE(ExchangeFiles(app).isEmpty()) << ExchangeFiles(app).join(' ').toStdString();

        ASSERT_TRUE(Trigger(frame, kCmdUndo));
        EXPECT_TRUE(SceneObjectsOf<PhotoDesign>().empty());
        done = true;
      }();
      AppWin::SetDesignerIcon(0);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

// The full edition's side of the exchange above, run only by the designer
// script: Exit names the caller, a cylinder is drawn, and closing the
// window exports the design into the handed copy and answers 1.
TEST(DISABLED_DesignerSide, DrawsACylinderAndHandsItBack) {
  const QByteArray result = qgetenv(kResultVar);
  const QByteArray caller = qgetenv(kCallerVar);
  const QByteArray copy = qgetenv(kCopyVar);
  if (result.isEmpty() || copy.isEmpty()) GTEST_SKIP() << "started without a hand-over";
  QByteArray programName("hortane-pro"), editDesign("-editdesign");
  QByteArray resultArg(result), callerArg(caller), copyArg(copy);
  char* argv[] = {programName.data(), editDesign.data(), resultArg.data(), callerArg.data(),
                  copyArg.data(), nullptr};
  bool drawn = false;
  const int code = RunProgram(Edition::Pro, 5, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      [&] {
        AppWin& frame = *App::Get()->GetMainFrame();
        frame.activateWindow();
        ASSERT_TRUE(Frames(3)) << "the program draws no frames";
        ASSERT_TRUE(App::Get()->GetCmdLine().IsEditDesignMode());
        QAction* exit = frame.FindAction(kExitId);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->text(), QStringLiteral("Exit and return to ") + QString::fromUtf8(caller));
        ASSERT_TRUE(Trigger(frame, kCmdCylinder));
        const QSize size = GetView()->ClientSize();
        ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
        ClickInView(QPoint(size.width() * 6 / 10, size.height() / 2), Qt::LeftButton);
        ASSERT_TRUE(Frames(2));
        ASSERT_EQ(SceneObjectsOf<Cylinder>().size(), 1u);
        drawn = true;
      }();
      // Closing asks nothing in edit-design mode: the design goes back.
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(drawn);
}

// A small design of the full edition as its writer lays one out: UTF-16
// with its byte-order mark, no settings, no objects.
QByteArray SmallProDesign() {
  const QString text = QStringLiteral(
      "CustomDataOffset=0000000000\r\nFileVersion=209\r\n[SceneObjects]=0\r\n"
      "[Class]=END_OBJECTS\r\nFilterCount=0\r\n[PriceList]=\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

// Pro handed a result file and a design copy outside the caller's
// temporary folder: it opens the design named as an ordinary design (the
// last plain argument, as ever), and closing writes neither file.
TEST(DesignWizardAppTest, TheFullEditionWritesNothingOutsideTheCallersExchangeFolder) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString result = home.path() + QStringLiteral("/temp1_1.tmp");
  const QString third = home.path() + QStringLiteral("/temp2_2.hzp");
  const QString design = home.path() + QStringLiteral("/temp3_3.hzp");
  const QByteArray precious = SmallProDesign();
  for (const QString& path : {third, design}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(precious);
  }
  // The fourth plain argument replaces the third.
  QByteArray programName("hortane-pro"), editDesign("-editdesign");
  QByteArray resultArg = result.toUtf8(), callerArg("Hortane Photo");
  QByteArray thirdArg = third.toUtf8(), designArg = design.toUtf8();
  char* argv[] = {programName.data(), editDesign.data(), resultArg.data(), callerArg.data(),
                  thirdArg.data(), designArg.data(), nullptr};
  bool checked = false;
  const int code = RunProgram(Edition::Pro, 6, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      EXPECT_FALSE(App::Get()->GetCmdLine().IsEditDesignMode());
      if (QAction* exit = AppWin::Get()->FindAction(kExitId)) {
        EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
      }
      if (Scene* scene = GetScene()) {
        EXPECT_EQ(QFileInfo(scene->Document().GetDesignPath()).canonicalFilePath(),
                  QFileInfo(design).canonicalFilePath())
            << "opened: " << scene->Document().GetDesignPath().toStdString();
        scene->ClearModified();
      }
      checked = true;
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(QFileInfo::exists(result));
  for (const QString& path : {third, design}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), precious) << path.toStdString();
  }
}

// ---- The whole hand-off between the two programs as installed.

// Generous: Pro starts, the driver waits for its window and leaves it;
// nothing in a sound run comes near it. On the timeout Pro and the driver
// are killed, so Photo's wait ends.
constexpr int kHandOffTimeoutMs = 180000;

// The driver: waits for Pro's window and gives it the keyboard (there is
// no window manager); draws a cylinder (Add > Modeling > Cylinder: Alt+A,
// Up to the last submenu, Right into it, Down twice, Return; then its
// centre and its rim clicked in the view) and leaves through File > Exit
// (Alt+F, then Up to the last item, which has no mnemonic when it names
// the caller, and Return), trying again while the window stays.
QString WriteHandOffDriver(const QString& folder) {
  return WriteDriverScript(
      folder, QStringLiteral("handoff.sh"),
      "#!/bin/sh\n"
      "fail() { echo \"driver: $*\"; exit 1; }\n"
      "wid=$(timeout 120 xdotool search --sync --onlyvisible --name '^Hortane Pro' "
      "2>/dev/null | head -n 1)\n"
      "[ -n \"$wid\" ] || fail 'no window of Hortane Pro appeared'\n"
      "sleep 2\n"
      "eval \"$(xdotool getwindowgeometry --shell \"$wid\")\"\n"
      "echo \"driver: window $wid at $X,$Y, $WIDTH x $HEIGHT\"\n"
      "cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))\n"
      "xdotool mousemove $cx $cy\n"
      "xdotool windowfocus \"$wid\" || echo 'driver: the window took no focus'\n"
      "xdotool key --clearmodifiers alt+a\n"
      "sleep 0.5\n"
      "xdotool key Up Right\n"
      "sleep 0.5\n"
      "xdotool key Down Down Return\n"
      "sleep 1\n"
      "xdotool mousemove $cx $cy; sleep 0.5; xdotool click 1; sleep 0.5\n"
      "for dx in 20 40 60 80; do xdotool mousemove $((cx + dx)) $cy; sleep 0.2; done\n"
      "sleep 0.5; xdotool click 1; sleep 1\n"
      "shown() { xdotool search --onlyvisible --name '^Hortane Pro' >/dev/null 2>&1; }\n" +
          DriverFileExit(6,
                         "  xdotool mousemove $cx $cy\n"
                         "  xdotool windowfocus \"$wid\" || "
                         "echo 'driver: the window took no focus'\n"
                         "  xdotool key --clearmodifiers Escape alt+f\n",
                         "File > Exit did not close Hortane Pro"));
}

// Hortane Photo as installed names Hortane Pro as its 3D designer; its
// wizard runs the real program on a new design, Exit and return hands the
// walkthrough snapshot back, and Finish places it over the photograph.
TEST(DesignWizardAppTest, TheInstalledFullEditionDesignsForThePhotoEdition) {
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed: Pro cannot be driven";
  const QString pro = ProgramFolderOfTest() + QStringLiteral("hortane-pro");
  if (!QFileInfo(pro).isExecutable())
    GTEST_SKIP() << "Hortane Pro is not built: " << pro.toStdString();
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString driverScript = WriteHandOffDriver(home.path());
  ASSERT_FALSE(driverScript.isEmpty());
  bool done = false;
  const int code = DrivePhotoProgram([&](App& app) {
    AppWin& frame = *app.GetMainFrame();
    frame.activateWindow();
    ASSERT_TRUE(Frames(2)) << "the program draws no frames";
    // The designer comes from the generated default.ini.
    const DesignerProgram& designer = app.Designer();
    ASSERT_TRUE(designer.IsConfigured()) << "default.ini names no 3D designer";
    EXPECT_EQ(QFileInfo(designer.executable).canonicalFilePath(),
              QFileInfo(pro).canonicalFilePath());
    EXPECT_EQ(designer.name, QStringLiteral("Hortane Pro"));
    EXPECT_EQ(designer.extension, QStringLiteral(".hzp"));
    EXPECT_EQ(AppWin::DesignerIcon(), kDesignerIconBase);
    EXPECT_EQ(designwiz::DesignerName(), QStringLiteral("Hortane Pro"));

    ScriptDriver driver;
    ASSERT_TRUE(driver.Start(driverScript, {}, kHandOffTimeoutMs, "hortane-pro"))
        << "the driver did not start";
    WizardDriver wizard;
    // A message box (the wizard's question after a failed run) is
    // answered Yes, which ends the wizard, and its text is kept for the
    // report.
    QStringList messages;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&wizard, &messages] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages << box->text();
        box->done(QMessageBox::Yes);
        return;
      }
      wizard.Poll();
    });
    poll.start();
    // The menu item is there out of the box.
    QAction* item = frame.FindAction(designwiz::kWizardCommand);
    ASSERT_NE(item, nullptr) << "no 3D Design Wizard in the menu";
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    poll.stop();
    const std::string driverLog = driver.Finish();
    ASSERT_FALSE(driver.TimedOut())
        << "Hortane Pro did not end in time; driver said:\n" << driverLog;
    EXPECT_EQ(driver.ExitCode(), 0) << driverLog;
    ASSERT_TRUE(Frames(2, kSlowFrameMs));
    EXPECT_TRUE(wizard.ran);
    ASSERT_FALSE(wizard.designFile.isEmpty())
        << "Hortane Pro handed nothing back; driver said:\n"
        << driverLog << "\nmessages: " << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // Photo read the scene back: one design over the photograph with
    // its snapshot, and nothing of the exchange left behind.
    std::vector<PhotoDesign*> designs = SceneObjectsOf<PhotoDesign>();
    ASSERT_EQ(designs.size(), 1u);
    EXPECT_NE(designs.front()->GetSnapshot(), nullptr);
    EXPECT_NE(designs.front()->GetModel(), nullptr)
        << "the design holds no model of the cylinder";
    EXPECT_FALSE(QFileInfo::exists(wizard.designFile));
    EXPECT_TRUE(ExchangeFiles(app).isEmpty()) << ExchangeFiles(app).join(' ').toStdString();
    done = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

}  // namespace
