// Start-up time of Hortane Pro: from the start of the process to its first
// frame on the screen, as the program itself reports it in its log when it
// runs with the "-stats" switch.
//
// Cold: every start is the first one of a new user (an empty home folder:
// no profile, no font or shader caches of the user). Warm: starts of a user
// who has run the program before.
//
// Warm with busy cores: the same warm start while a busy loop runs on every
// processor the bench may use (run it under `taskset -c 0,1` for two).
//
// The start cases report the median of five starts (and the mean and
// spread beside it).
//
// Idle: the processor time the program uses while nothing moves.
//
// Needs a display: run it under a virtual one, from the build folder:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench/startup_bench
// HORTANE_BENCH_PROGRAM names another build of hortane-pro to start (its
// data folder beside it), to compare two builds in turn.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

QString ProgramPath() {
  // Another build of the program to compare with may be named in
  // HORTANE_BENCH_PROGRAM.
  const QString other = qEnvironmentVariable("HORTANE_BENCH_PROGRAM");
  if (!other.isEmpty()) return other;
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
// log line of its first frame; the milliseconds it reports, or -1. The
// program is left running.
double Start(const QString& home, QProcess& process) {
  QFile::remove(LogPath(home));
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
  return result;
}

void Stop(QProcess& process) {
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

double StartOnce(const QString& home) {
  QProcess process;
  const double result = Start(home, process);
  Stop(process);
  return result;
}

// The processor time (user and system) the process has used, in seconds;
// -1 when it cannot be read.
double CpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The fields after the command name (which may hold blanks) start after
  // the last ')'; utime and stime are fields 14 and 15 of the whole line.
  const int close = text.lastIndexOf(')');
  if (close < 0) return -1;
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  if (fields.size() < 13) return -1;
  const long perSecond = sysconf(_SC_CLK_TCK);
  return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(perSecond);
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

// The home folder of a user who has run the program before: made, and
// filled by a first start, once for all the warm cases.
const QString& WarmHome() {
  static QTemporaryDir home;
  static const QString path = [] {
    StartOnce(home.path());  // the user's first start fills the caches
    return home.path();
  }();
  return path;
}

// Busy loops on the processors the bench may use (those `taskset` gives
// it, which the program inherits), one a processor, for as long as the
// object lives: other work on the cores while the program starts.
class BusyCores {
 public:
  BusyCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) count = std::max(CPU_COUNT(&set), 1);
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  int Count() const { return static_cast<int>(threads_.size()); }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Each start is one repetition, so that the report's median is the median
// start (run with --benchmark_repetitions to change the count).
void BM_StartupWarm(benchmark::State& state) {
  const QString& home = WarmHome();
  for (auto _ : state) Report(state, StartOnce(home));
}
BENCHMARK(BM_StartupWarm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same warm start with a busy loop on every processor the bench may
// use: the start shares the cores with other work. The counter
// "busy_loops" says how many ran.
void BM_StartupWarmBusyCores(benchmark::State& state) {
  const QString& home = WarmHome();
  for (auto _ : state) {
    BusyCores busy;
    Report(state, StartOnce(home));
    state.counters["busy_loops"] = busy.Count();
  }
}
BENCHMARK(BM_StartupWarmBusyCores)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The share of one core that the program uses while nothing moves: started
// with its first design, left alone for two seconds, then measured over
// five. Reported as the counter "idle_cpu_percent".
void BM_IdleCpu(benchmark::State& state) {
  QTemporaryDir home;
  for (auto _ : state) {
    QProcess process;
    if (Start(home.path(), process) < 0) {
      Stop(process);
      state.SkipWithError("the program did not report its first frame");
      return;
    }
    QThread::msleep(2000);
    const double before = CpuSeconds(process.processId());
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(5000);
    const double after = CpuSeconds(process.processId());
    const double seconds = clock.elapsed() / 1000.0;
    Stop(process);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program's processor time could not be read");
      return;
    }
    state.SetIterationTime(after - before);
    state.counters["idle_cpu_percent"] = 100.0 * (after - before) / seconds;
  }
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
