#include "app/crashhandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/app.h"

// Everything below that runs in the signal handler keeps to calls that are
// safe there: no allocation, no locks, no toolkit. Texts that need any of
// those are made when the handler is installed.

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
constexpr char kReportName[] = "ERRORLOG.TXT";
constexpr char kReportFolder[] = "Problem Reports/";
// Room for the report handler's own work and for the fatal path that it
// takes afterwards (the crash backup and the message box), also after a
// stack overflow of the thread.
constexpr size_t kAltStackSize = 4u << 20;
constexpr int kMaxFrames = 128;

struct HandlerState {
  bool installed = false;
  char folder[4096] = {};  // "<documents>/Problem Reports/"
  char version[512] = {};
  char user[256] = {};
  long processors = 0;
  long utcOffset = 0;  // seconds east of UTC when installed
  pid_t uiThread = 0;
  struct sigaction previous[kSignalCount] = {};
  stack_t previousStack = {};
  void* altStack = nullptr;
};
HandlerState gState;

// The once flag: 0 while armed, else the thread that reports.
std::atomic<pid_t> gReportingThread{0};

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void CopyText(char* to, size_t size, const char* from) {
  size_t i = 0;
  for (; from && from[i] && i + 1 < size; ++i) to[i] = from[i];
  to[i] = '\0';
}

// ---- The report writer: a fixed buffer written out with write().

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

class ReportWriter {
 public:
  explicit ReportWriter(int fd) : fd_(fd) {}
  ~ReportWriter() { Flush(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  int Fd() const { return fd_; }
  void Flush() {
    WriteAll(fd_, buffer_, fill_);
    fill_ = 0;
  }
  void Char(char c) {
    if (fill_ == sizeof(buffer_)) Flush();
    buffer_[fill_++] = c;
  }
  ReportWriter& Text(const char* text) {
    while (text && *text) Char(*text++);
    return *this;
  }
  ReportWriter& Text(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) Char(text[i]);
    return *this;
  }
  // Decimal, at least `width` digits (zero-padded).
  ReportWriter& Dec(long long value, int width = 1) {
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
      Char('-');
      magnitude = 0ull - magnitude;
    }
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    for (int i = count; i < width; ++i) Char('0');
    while (count > 0) Char(digits[--count]);
    return *this;
  }
  // Lower-case hexadecimal, at least `width` digits (zero-padded).
  ReportWriter& Hex(unsigned long long value, int width = 1) {
    char digits[16];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value > 0);
    for (int i = count; i < width; ++i) Char('0');
    while (count > 0) Char(digits[--count]);
    return *this;
  }

 private:
  int fd_;
  size_t fill_ = 0;
  char buffer_[8192];
};

// Calls `onLine(text, size)` for each line of the file (without its line
// end; a longer line than the buffer is cut). False when it cannot be opened.
template <typename OnLine>
bool ForEachLine(const char* path, OnLine&& onLine) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  char line[4096];
  size_t size = 0;
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == '\n') {
        onLine(line, size);
        size = 0;
      } else if (size < sizeof(line)) {
        line[size++] = chunk[i];
      }
    }
  }
  if (size > 0) onLine(line, size);
  close(fd);
  return true;
}

unsigned long long ParseHex(const char*& text, const char* end) {
  unsigned long long value = 0;
  for (; text < end; ++text) {
    const char c = *text;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<unsigned long long>(digit);
  }
  return value;
}

// ---- What the signal was.

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "unknown signal";
  }
}

// The text after "caused": the kind of fault, as far as the signal and its
// code tell it (a signal sent by a program, raise() say, carries no detail).
const char* DescribeSignal(int signal, int code, bool stackOverflow) {
  const bool fromKernel = code > 0;
  switch (signal) {
    case SIGSEGV:
      return stackOverflow ? "a Stack Overflow" : "an Access Violation";
    case SIGBUS:
      return fromKernel && code == BUS_ADRALN ? "a Datatype Misalignment" : "an In Page Error";
    case SIGILL:
      if (fromKernel && (code == ILL_PRVOPC || code == ILL_PRVREG))
        return "a Privileged Instruction";
      return "an Illegal Instruction";
    case SIGFPE:
      if (fromKernel) {
        switch (code) {
          case FPE_INTDIV: return "an Integer Divide by Zero";
          case FPE_INTOVF: return "an Integer Overflow";
          case FPE_FLTDIV: return "a Float Divide by Zero";
          case FPE_FLTOVF: return "a Float Overflow";
          case FPE_FLTUND: return "a Float Underflow";
          case FPE_FLTRES: return "a Float Inexact Result";
          case FPE_FLTINV: return "a Float Invalid Operation";
          case FPE_FLTSUB: return "a Array Bounds Exceeded";
          default: break;
        }
      }
      return "an Arithmetic Exception";
    case SIGABRT:
      return "an Abort";
    default:
      return "an Unknown exception type";
  }
}

// ---- The registers of the interrupted code.

struct RegisterName {
  const char* name;
  int index;
};

#if defined(__x86_64__)
const RegisterName kRegisters[] = {
    {"RDI", REG_RDI}, {"RSI", REG_RSI}, {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX},
    {"RDX", REG_RDX}, {"RIP", REG_RIP}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},
    {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13},
    {"R14", REG_R14}, {"R15", REG_R15}, {"EFlags", REG_EFL}};
unsigned long long RegisterValue(const ucontext_t* context, int index) {
  return static_cast<unsigned long long>(context->uc_mcontext.gregs[index]);
}
unsigned long long InstructionPointer(const ucontext_t* context) {
  return RegisterValue(context, REG_RIP);
}
unsigned long long StackPointer(const ucontext_t* context) {
  return RegisterValue(context, REG_RSP);
}
#elif defined(__aarch64__)
const RegisterName kRegisters[] = {
    {"X0", 0},   {"X1", 1},   {"X2", 2},   {"X3", 3},   {"X4", 4},   {"X5", 5},   {"X6", 6},
    {"X7", 7},   {"X8", 8},   {"X9", 9},   {"X10", 10}, {"X11", 11}, {"X12", 12}, {"X13", 13},
    {"X14", 14}, {"X15", 15}, {"X16", 16}, {"X17", 17}, {"X18", 18}, {"X19", 19}, {"X20", 20},
    {"X21", 21}, {"X22", 22}, {"X23", 23}, {"X24", 24}, {"X25", 25}, {"X26", 26}, {"X27", 27},
    {"X28", 28}, {"FP", 29},  {"LR", 30}};
unsigned long long RegisterValue(const ucontext_t* context, int index) {
  return context->uc_mcontext.regs[index];
}
unsigned long long InstructionPointer(const ucontext_t* context) {
  return context->uc_mcontext.pc;
}
unsigned long long StackPointer(const ucontext_t* context) { return context->uc_mcontext.sp; }
#else
const RegisterName kRegisters[] = {{nullptr, 0}};
unsigned long long RegisterValue(const ucontext_t*, int) { return 0; }
unsigned long long InstructionPointer(const ucontext_t*) { return 0; }
unsigned long long StackPointer(const ucontext_t*) { return 0; }
#endif

// The access of a memory fault: "Write to", "Read from", or "Access to" when
// the processor does not tell.
const char* AccessKind(const ucontext_t* context) {
#if defined(__x86_64__)
  // Bit 1 of the page-fault error code: the access was a write.
  if (context) return (context->uc_mcontext.gregs[REG_ERR] & 2) ? "Write to" : "Read from";
#else
  (void)context;
#endif
  return "Access to";
}

// ---- The sections of the report.

// The file name part of a path (after the last '/').
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

// The mapping of the memory map that holds `address`: the file name part of
// its path (empty without one) and, for a mapped file, the address as an
// offset from the file's load address (its first mapping), as the backtrace
// shows it.
struct ModuleAt {
  char name[256] = {};
  unsigned long long offset = 0;
  bool hasOffset = false;
};

// One line of /proc/self/maps: "start-end perms offset dev inode path".
struct MapLine {
  unsigned long long start = 0, stop = 0, fileOffset = 0;
  const char* path = nullptr;  // not terminated
  size_t pathSize = 0;
};

bool ParseMapLine(const char* line, size_t size, MapLine& map) {
  const char* p = line;
  const char* end = line + size;
  map.start = ParseHex(p, end);
  if (p == end || *p != '-') return false;
  ++p;
  map.stop = ParseHex(p, end);
  for (int field = 0; field < 4; ++field) {  // perms, offset, dev, inode
    while (p < end && *p == ' ') ++p;
    if (field == 1) {
      map.fileOffset = ParseHex(p, end);
    } else {
      while (p < end && *p != ' ') ++p;
    }
  }
  while (p < end && *p == ' ') ++p;
  map.path = p;
  map.pathSize = static_cast<size_t>(end - p);
  return true;
}

ModuleAt FindModule(unsigned long long address) {
  ModuleAt module;
  // The file whose mappings are being passed, and where it was loaded.
  char path[4096] = {};
  size_t pathSize = 0;
  unsigned long long loadAddress = 0;
  bool found = false;
  ForEachLine("/proc/self/maps", [&](const char* line, size_t size) {
    MapLine map;
    if (found || !ParseMapLine(line, size, map)) return;
    const bool sameFile = map.pathSize > 0 && map.path[0] == '/' && map.pathSize == pathSize &&
                          memcmp(map.path, path, pathSize) == 0;
    if (!sameFile) {
      pathSize = map.pathSize < sizeof(path) - 1 ? map.pathSize : sizeof(path) - 1;
      memcpy(path, map.path, pathSize);
      path[pathSize] = '\0';
      loadAddress = map.start - map.fileOffset;
    }
    if (address < map.start || address >= map.stop) return;
    found = true;
    CopyText(module.name, sizeof(module.name), FileNamePart(path));
    if (path[0] == '/') {
      module.offset = address - loadAddress;
      module.hasOffset = true;
    }
  });
  return module;
}

// "month/day/year hh:mm:ss" of the local time (with the offset from UTC
// that held when the handler was installed).
void WriteTime(ReportWriter& out) {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long local = static_cast<long long>(now.tv_sec) + gState.utcOffset;
  long long days = local / 86400;
  long long seconds = local % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // Days since 1970-01-01 to the civil date (proleptic Gregorian calendar).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  out.Dec(month).Char('/');
  out.Dec(day).Char('/');
  out.Dec(year).Char(' ');
  out.Dec(seconds / 3600, 2).Char(':');
  out.Dec(seconds / 60 % 60, 2).Char(':');
  out.Dec(seconds % 60, 2);
}

// The rounded-up mebibytes of a "<name>: <n> kB" line of /proc/meminfo.
struct MemoryInfo {
  long long totalKb = -1, availableKb = -1, swapTotalKb = -1, swapFreeKb = -1;
};

MemoryInfo ReadMemoryInfo() {
  MemoryInfo info;
  struct Key {
    const char* name;
    long long* value;
  };
  const Key keys[] = {{"MemTotal:", &info.totalKb},
                      {"MemAvailable:", &info.availableKb},
                      {"SwapTotal:", &info.swapTotalKb},
                      {"SwapFree:", &info.swapFreeKb}};
  ForEachLine("/proc/meminfo", [&](const char* line, size_t size) {
    for (const Key& key : keys) {
      const size_t length = strlen(key.name);
      if (size < length || memcmp(line, key.name, length) != 0) continue;
      long long value = 0;
      for (size_t i = length; i < size; ++i) {
        if (line[i] >= '0' && line[i] <= '9') {
          value = value * 10 + (line[i] - '0');
        } else if (line[i] != ' ') {
          break;
        }
      }
      *key.value = value;
    }
  });
  return info;
}

void WriteSystemDetails(ReportWriter& out, const char* programPath) {
  out.Text("Error occurred at ");
  WriteTime(out);
  out.Text(".\n");
  out.Text(programPath).Text(", run by ").Text(gState.user[0] ? gState.user : "Unknown");
  out.Text(".\n");
  if (gState.version[0]) out.Text(gState.version).Text(".\n");

  utsname system = {};
  if (uname(&system) == 0) {
    out.Text("Operating system:  ").Text(system.sysname).Text(" (").Text(system.release);
    out.Text(", ").Text(system.version).Text(").\n");
    out.Dec(gState.processors).Text(" processor(s), type ").Text(system.machine).Text(".\n");
  } else {
    out.Text("Operating system:  Unknown.\n");
  }

  const MemoryInfo memory = ReadMemoryInfo();
  const auto mebibytes = [](long long kb) { return (kb + 1023) / 1024; };
  if (memory.totalKb > 0 && memory.availableKb >= 0) {
    const long long used = memory.totalKb - memory.availableKb;
    out.Dec(used * 100 / memory.totalKb).Text("% memory in use.\n");
    out.Dec(mebibytes(memory.totalKb)).Text(" MBytes physical memory.\n");
    out.Dec(mebibytes(memory.availableKb)).Text(" MBytes physical memory free.\n");
  }
  if (memory.swapTotalKb >= 0 && memory.swapFreeKb >= 0) {
    out.Dec(mebibytes(memory.swapTotalKb)).Text(" MBytes swap space.\n");
    out.Dec(mebibytes(memory.swapFreeKb)).Text(" MBytes swap space free.\n");
  }
}

void WriteRegisters(ReportWriter& out, const ucontext_t* context) {
  if (!context || !kRegisters[0].name) return;
  out.Text("\nContext:\n");
  int column = 0;
  for (const RegisterName& reg : kRegisters) {
    out.Text(reg.name).Char(':');
    for (size_t pad = strlen(reg.name); pad < 7; ++pad) out.Char(' ');
    out.Text("0x").Hex(RegisterValue(context, reg.index), 16);
    if (++column == 3) {
      out.Char('\n');
      column = 0;
    } else {
      out.Text("  ");
    }
  }
  if (column != 0) out.Char('\n');
}

// The 16 bytes at the instruction pointer, "??" for each one that cannot be
// read (asked of the kernel, so that an unreadable one raises no new fault).
void WriteCodeBytes(ReportWriter& out, unsigned long long address) {
  out.Text("\nBytes at IP:\n");
  const pid_t process = getpid();
  for (unsigned long long i = 0; i < 16; ++i) {
    unsigned char byte = 0;
    iovec local = {&byte, 1};
    iovec remote = {reinterpret_cast<void*>(static_cast<uintptr_t>(address + i)), 1};
    if (process_vm_readv(process, &local, 1, &remote, 1, 0) == 1) {
      out.Hex(byte, 2).Char(' ');
    } else {
      out.Text("?? ");
    }
  }
  out.Char('\n');
}

void WriteBacktrace(ReportWriter& out) {
  out.Text("\nBacktrace:\n");
  out.Flush();
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, out.Fd());
}

void WriteMemoryMap(ReportWriter& out) {
  out.Text("\nMemory map:\n");
  out.Flush();
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.Text("(not readable)\n");
    return;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    WriteAll(out.Fd(), chunk, static_cast<size_t>(got));
  }
  close(fd);
}

// Writes ERRORLOG.TXT. False when the file cannot be made.
bool WriteReport(int signal, const siginfo_t* info, const ucontext_t* context, pid_t thread) {
  char path[sizeof(gState.folder) + sizeof(kReportName)];
  CopyText(path, sizeof(path), gState.folder);
  // An existing folder is fine; any other failure shows when the file is made.
  if (path[0]) {
    const size_t length = strlen(path);
    path[length - 1] = '\0';  // without its '/'
    mkdir(path, 0777);
    path[length - 1] = '/';
  }
  CopyText(path + strlen(path), sizeof(path) - strlen(path), kReportName);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    static const char kMessage[] = "Error creating exception report\n";
    WriteAll(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    return false;
  }

  char programPath[4096];
  const ssize_t length = readlink("/proc/self/exe", programPath, sizeof(programPath) - 1);
  if (length > 0) {
    programPath[length] = '\0';
  } else {
    CopyText(programPath, sizeof(programPath), "Unknown");
  }

  const int code = info ? info->si_code : 0;
  const unsigned long long faultAddress =
      info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  const unsigned long long ip = context ? InstructionPointer(context) : 0;
  const unsigned long long sp = context ? StackPointer(context) : 0;
  const bool memoryFault = (signal == SIGSEGV || signal == SIGBUS) && code > 0;
  // A fault next to the stack pointer is the stack running into its limit.
  const unsigned long long distance = faultAddress > sp ? faultAddress - sp : sp - faultAddress;
  const bool stackOverflow = signal == SIGSEGV && code > 0 && sp != 0 && distance < 65536;
  const ModuleAt module = FindModule(ip);

  {
    ReportWriter out(fd);
    out.Text(programPath).Text(" caused ").Text(DescribeSignal(signal, code, stackOverflow));
    out.Text(" (").Text(SignalName(signal)).Text(", signal ").Dec(signal).Text(") \n");
    out.Text("in module ").Text(module.name[0] ? module.name : "Unknown");
    out.Text(" at 0x").Hex(ip, 16);
    if (module.hasOffset) out.Text(" (offset 0x").Hex(module.offset).Char(')');
    out.Text(".\n\n");

    out.Text("Exception handler called in CrashSignalHandler, ");
    if (thread == gState.uiThread) {
      out.Text("user-interface thread.\n");
    } else {
      out.Text("thread ").Dec(thread).Text(".\n");
    }
    WriteSystemDetails(out, programPath);
    if (memoryFault) {
      out.Text(AccessKind(context)).Text(" location ").Hex(faultAddress, 16);
      out.Text(" caused an access violation.\n");
    }
    WriteRegisters(out, context);
    if (context) WriteCodeBytes(out, ip);
    WriteBacktrace(out);
    WriteMemoryMap(out);
    out.Text("\n===== [end of ").Text(kReportName).Text("] =====\n");
  }
  fsync(fd);
  close(fd);
  return true;
}

// Ends the process with the signal's own default action (a core dump where
// the system keeps them), at once.
[[noreturn]] void EndWithSignal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// True when a debugger traces the process.
bool DebuggerAttached() {
  bool attached = false;
  ForEachLine("/proc/self/status", [&](const char* line, size_t size) {
    static const char kKey[] = "TracerPid:";
    const size_t length = sizeof(kKey) - 1;
    if (size <= length || memcmp(line, kKey, length) != 0) return;
    for (size_t i = length; i < size; ++i) {
      if (line[i] >= '1' && line[i] <= '9') attached = true;
    }
  });
  return attached;
}

void CrashSignalHandler(int signal, siginfo_t* info, void* rawContext) {
  const pid_t self = CurrentThreadId();
  pid_t armed = 0;
  if (!gReportingThread.compare_exchange_strong(armed, self)) {
    // A fault inside the handler or on the fatal path ends the process.
    if (armed == self) EndWithSignal(signal);
    // Another thread is writing the report and ends the process after it.
    for (;;) pause();
  }
  const int savedErrno = errno;
  WriteReport(signal, info, static_cast<const ucontext_t*>(rawContext), self);
  errno = savedErrno;

  // A debugger gets the fault as it happened.
  if (DebuggerAttached()) EndWithSignal(signal);

  // The fatal path saves the crash backup and ends the program with exit
  // code 1. It runs the toolkit, which only the user-interface thread may do;
  // a fault of another thread ends the process with its signal.
  if (self == gState.uiThread) {
    if (App* app = App::Get()) app->FatalError(QString());
  }
  // No application, or it is shutting down already.
  EndWithSignal(signal);
}

}  // namespace

void InstallCrashHandler(const QString& reportFolderBase, const QString& versionText) {
  UninstallCrashHandler();

  QByteArray folder = QFile::encodeName(reportFolderBase);
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  folder += kReportFolder;
  // A folder too long for the buffer falls back to the current folder.
  if (static_cast<size_t>(folder.size()) >= sizeof(gState.folder)) folder = kReportFolder;
  CopyText(gState.folder, sizeof(gState.folder), folder.constData());
  CopyText(gState.version, sizeof(gState.version), versionText.toUtf8().constData());

  gState.user[0] = '\0';
  char buffer[4096];
  passwd entry = {};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found)
    CopyText(gState.user, sizeof(gState.user), found->pw_name);
  if (!gState.user[0]) CopyText(gState.user, sizeof(gState.user), getenv("USER"));

  gState.processors = sysconf(_SC_NPROCESSORS_ONLN);
  const time_t now = time(nullptr);
  tm local = {};
  gState.utcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
  gState.uiThread = CurrentThreadId();

  // The first backtrace() loads the unwinder, which allocates: do it now.
  void* frames[2];
  backtrace(frames, 2);

  void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (stack != MAP_FAILED) {
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = kAltStackSize;
    if (sigaltstack(&alternate, &gState.previousStack) == 0) {
      gState.altStack = stack;
    } else {
      munmap(stack, kAltStackSize);
    }
  }

  struct sigaction action = {};
  action.sa_sigaction = &CrashSignalHandler;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER: a fault inside the handler comes back to it, which ends the
  // process, instead of meeting a blocked signal.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (size_t i = 0; i < kSignalCount; ++i)
    sigaction(kCrashSignals[i], &action, &gState.previous[i]);

  gReportingThread.store(0);
  gState.installed = true;
}

void UninstallCrashHandler() {
  if (!gState.installed) return;
  for (size_t i = 0; i < kSignalCount; ++i)
    sigaction(kCrashSignals[i], &gState.previous[i], nullptr);
  if (gState.altStack) {
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == gState.altStack &&
        !(current.ss_flags & SS_ONSTACK)) {
      stack_t previous = gState.previousStack;
      if (previous.ss_flags & SS_DISABLE) {
        previous = {};
        previous.ss_flags = SS_DISABLE;
      }
      sigaltstack(&previous, nullptr);
      munmap(gState.altStack, kAltStackSize);
    }
    gState.altStack = nullptr;
  }
  gState.installed = false;
}
