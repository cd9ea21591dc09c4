// The library browser over the whole generated library of the build's
// program folder (every data folder, every item kind):
// - opening the browser and showing its first page of thumbnails, warm: the
//   preview pictures were made by a first opening and are read back from
//   their files (the in-memory preview cache is emptied before each run);
//   the mark is 300 ms;
// - a text search over all items (the "Search" category's filter run over
//   the item list); the mark is 20 ms.
// HORTANE_PROGRAM_FOLDER names another program folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "ui/artbrowser.h"
#include "ui/artthumbnails.h"
#include "ui/previewmgr.h"
#include "util/appservices.h"

namespace {

QString ProgramFolderPath() {
  QString folder = QString::fromLocal8Bit(qgetenv("HORTANE_PROGRAM_FOLDER"));
#ifdef HORTANE_BENCH_PROGRAM_DIR
  if (folder.isEmpty()) folder = QStringLiteral(HORTANE_BENCH_PROGRAM_DIR);
#endif
  if (folder.isEmpty()) return {};
  folder = QDir(folder).absolutePath();
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The program folder with the generated data, a temporary documents folder
// (with the user's custom data), the string table of the resource lists.
class LibraryServices : public AppServices {
 public:
  explicit LibraryServices(const QString& program) : program_(program) {
    QDir().mkpath(documents_.path() + QStringLiteral("/Custom Data"));
    previous_ = SetAppServices(this);
  }
  ~LibraryServices() override { SetAppServices(previous_); }
  QString ProgramFolder() const override { return program_; }
  QString GetFolderPath(int kind) const override {
    if (kind == kFolderCustomData) return documents_.path() + QStringLiteral("/Custom Data/");
    return documents_.path() + u'/';
  }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
  int InternString(const QString& text) override {
    if (text.isEmpty()) return 0;
    auto found = index_.constFind(text);
    if (found != index_.constEnd()) return found.value();
    texts_.append(text);
    const int id = static_cast<int>(texts_.size() - 1);
    index_.insert(text, id);
    return id;
  }
  QString GetInternedString(int index) const override {
    return index > 0 && index < texts_.size() ? texts_[index] : QString();
  }

 private:
  QString program_;
  QTemporaryDir documents_;
  QStringList texts_{QString()};
  QHash<QString, int> index_;
  AppServices* previous_ = nullptr;
};

// Every folder of the data folder that holds items, in stored form; the
// plant folders last (a plant folder first would open the plant browser).
QStringList LibraryFolders(const QString& program) {
  QStringList folders;
  QStringList plants;
  const QString data = program + QStringLiteral("data");
  QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0)
      continue;
    QString stored = path.mid(program.size()) + u'/';
    stored.replace(u'/', u'\\');
    if (stored.startsWith(QLatin1String("data\\plant"), Qt::CaseInsensitive))
      plants.append(stored);
    else
      folders.append(stored);
  }
  folders.sort(Qt::CaseInsensitive);
  plants.sort(Qt::CaseInsensitive);
  return folders + plants;
}

struct Library {
  Library() : services(ProgramFolderPath()) {
    previousFiles = SetSuperFileMgr(&files);
    previousPreviews = SetPreviewMgr(&previews);
    info.LoadAll();
    previousInfo = ArtBrowser::SetResourceInfo(&info);
    folders = LibraryFolders(services.ProgramFolder());
  }
  ~Library() {
    ArtBrowser::SetResourceInfo(previousInfo);
    SetPreviewMgr(previousPreviews);
    SetSuperFileMgr(previousFiles);
  }

  std::unique_ptr<ArtBrowser> Open(int context) {
    auto browser = std::make_unique<ArtBrowser>(
        nullptr,
        std::vector<int>{ArtBrowser::kPicture, ArtBrowser::kModel, ArtBrowser::kStyle,
                         ArtBrowser::kShape, ArtBrowser::kSymbol},
        QString(), folders, QStringLiteral("Library"), context);
    browser->resize(1000, 700);
    browser->show();  // lays out its panels
    return browser;
  }

  // The first page: every cell the grid shows without scrolling.
  static int FirstPage(ArtThumbnails& grid) {
    const ArtThumbnails::GridMetrics m = grid.GetGridMetrics();
    return std::min(static_cast<int>(grid.Paths().size()), m.columns * m.visibleRows);
  }
  static void ShowFirstPage(ArtThumbnails& grid) {
    const int page = FirstPage(grid);
    while (grid.PreviewCount() < page) grid.FetchPreviews(0);
    benchmark::DoNotOptimize(grid.Render());
  }

  LibraryServices services;
  SuperFileMgr files;
  PreviewMgr previews;
  ResourceInfo info;
  QStringList folders;
  SuperFileMgr* previousFiles = nullptr;
  PreviewMgr* previousPreviews = nullptr;
  ResourceInfo* previousInfo = nullptr;
};

bool HasLibrary(benchmark::State& state, const Library& library) {
  if (library.folders.isEmpty()) {
    state.SkipWithError("no generated library (build the content or set HORTANE_PROGRAM_FOLDER)");
    return false;
  }
  return true;
}

void BM_OpenBrowserFirstPageWarm(benchmark::State& state) {
  Library library;
  if (!HasLibrary(state, library)) return;
  {
    // The first opening makes the preview files.
    std::unique_ptr<ArtBrowser> first = library.Open(1);
    Library::ShowFirstPage(*first->Thumbnails());
  }
  int items = 0;
  int page = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ArtBrowser::ResetStates();
    library.previews.PurgeUnused(0, true);
    state.ResumeTiming();
    std::unique_ptr<ArtBrowser> browser = library.Open(1);
    ArtThumbnails& grid = *browser->Thumbnails();
    Library::ShowFirstPage(grid);
    items = static_cast<int>(grid.Paths().size());
    page = Library::FirstPage(grid);
    state.PauseTiming();
    browser.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = items;
  state.counters["first_page"] = page;
  state.counters["folders"] = static_cast<double>(library.folders.size());
}
BENCHMARK(BM_OpenBrowserFirstPageWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchAllItems(benchmark::State& state) {
  Library library;
  if (!HasLibrary(state, library)) return;
  std::unique_ptr<ArtBrowser> browser = library.Open(2);
  browser->SetSearchText(QStringLiteral("st"));
  browser->SetCategory(ArtBrowser::kSearch);
  QStringList paths;
  QStringList names;
  for (auto _ : state) {
    browser->ListItems(paths, names);
    benchmark::DoNotOptimize(paths.size());
  }
  state.counters["items"] = static_cast<double>(browser->GetItemList().size());
  state.counters["found"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_SearchAllItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("Marks: opening with the first page of thumbnails, warm: 300 ms; "
              "a search over all items: 20 ms.\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
