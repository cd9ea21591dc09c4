// Start-up time of Hortane Pro: from the start of the process to its first
// frame on the screen, as the program itself reports it in its log when it
// runs with the "-stats" switch.
//
// Cold: every start is the first one of a new user (an empty home folder:
// no profile, no font or shader caches of the user). Warm: starts of a user
// who has run the program before.
//
// Needs a display: run it under a virtual one, from the build folder:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench/startup_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

QString ProgramPath() {
  // The benchmarks live in <build>/bench, the programs in <build>/bin.
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin/hortane-pro");
}

QString LogPath(const QString& home) {
  return home + "/Documents/Hortane Pro/Custom Data/temp/log.txt";
}

QString ReadLog(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (bytes.size() < 2) return {};
  return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Starts the program in the home folder and waits (at most 60 s) for the
// log line of its first frame; the milliseconds it reports, or -1.
double StartOnce(const QString& home) {
  QFile::remove(LogPath(home));
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_CACHE_HOME", home + "/.cache");
  env.remove("XDG_DOCUMENTS_DIR");
  process.setProcessEnvironment(env);
  process.start(ProgramPath(), {"-stats"});
  if (!process.waitForStarted(10000)) return -1;
  static const QRegularExpression line("First frame presented after (\\d+) ms");
  double result = -1;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 60000 && process.state() == QProcess::Running) {
    QRegularExpressionMatch match = line.match(ReadLog(LogPath(home)));
    if (match.hasMatch()) {
      result = match.captured(1).toDouble();
      break;
    }
    QThread::msleep(20);
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  return result;
}

void Report(benchmark::State& state, double ms) {
  if (ms < 0) {
    state.SkipWithError("the program did not report its first frame");
    return;
  }
  state.SetIterationTime(ms / 1000.0);
}

void BM_StartupCold(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir home;
    Report(state, StartOnce(home.path()));
  }
}
BENCHMARK(BM_StartupCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartupWarm(benchmark::State& state) {
  QTemporaryDir home;
  StartOnce(home.path());  // the user's first start fills the caches
  for (auto _ : state) Report(state, StartOnce(home.path()));
}
BENCHMARK(BM_StartupWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
