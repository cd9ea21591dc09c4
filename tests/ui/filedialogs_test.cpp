// The file dialogs: what each prompt asks of the dialog (filter, start
// folder, initial name, preview, title), what it makes of the answer
// (extensions, the write check, the folder and filter memories), and the
// real dialog driven through its widgets.

#include "app/filedialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "core/designfile.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "util/appservices.h"
#include "support/scopededition.h"

namespace {

const QString kAll = QStringLiteral("All files (*.*)|*.*||");

// Replaces three process-wide things: the profile name, the dialog runner and the message box
// handler. Both lambdas capture this, so they are installed in the constructor body, when the
// members already exist, and taken out in the destructor body, before the members go.
class FileDialogsTest : public testing::Test {
 protected:
  FileDialogsTest() {
    // Counts the fixtures made in this process, so the first test runs under a profile name ending
    // in 1, the next under one ending in 2, and no two share a name.
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane File Dialogs Test %1").arg(++run));
    previousRunner_ = SetFileDialogRunner([this](const FileDialogRequest& request) {
      // Recorded before the answer is worked out, so Asked() shows the request of a cancelled
      // prompt too.
      requests.push_back(request);
      // A copy, so the prepared answer stays as it was and serves further prompts until the next
      // Choose or Cancel.
      FileDialogAnswer answer = reply;
      // An accepted bare name is placed in the temporary folder: "garden" becomes Folder() +
      // "garden". A path that starts with '/' passes unchanged, and a cancelled answer keeps its
      // empty path.
      if (answer.accepted && !answer.path.startsWith(u'/')) answer.path = Folder() + answer.path;
      return answer;
    });
    // Collects the text and answers OK at once, so a prompt that reports an error does not wait
    // for a user.
    previousBox_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& box) {
      messages << box.text;
      return int(platform::kIdOk);
    });
  }
  ~FileDialogsTest() override {
    platform::SetMessageBoxHandler(previousBox_);
    SetFileDialogRunner(previousRunner_);
    platform::SetProfileName(previousProfile_);
  }

  // Where the answers' files lie, ending in '/'.
  QString Folder() const { return dir_.path() + u'/'; }
  // The user picks the name (in Folder) with the entry selected.
  void Choose(const QString& name, int filterIndex = 1) {
    reply = FileDialogAnswer{true, name, filterIndex};
  }
  void Cancel() { reply = FileDialogAnswer{false, QString(), 1}; }
  // Valid only after a prompt has reached the runner, since back() needs a non-empty vector. The
  // reference may dangle once another prompt adds a request.
  const FileDialogRequest& Asked() const { return requests.back(); }

  FakeApp app;
  std::vector<FileDialogRequest> requests;
  FileDialogAnswer reply;
  QStringList messages;

 private:
  // Removed from disk with the fixture, along with the files a test puts into it.
  QTemporaryDir dir_;
  QString previousProfile_;
  FileDialogRunner previousRunner_;
  platform::MessageBoxHandler previousBox_;
};

}  // namespace

// ---- Filters.

TEST(FileFilterTest, StoredFiltersBecomeEntriesAndToolkitNames) {
  const QString picture = PictureFilter(6140);
  // The first entry ends in a single bar. kAll brings the second entry and the closing double bar,
  // so it has to come last wherever a filter is put together.
  EXPECT_EQ(picture, QStringLiteral("Picture files (*.bmp;*.tga;*.jpg;*.png;*.dib;*.tex;*.qvt)|"
                                    "*.bmp; *.tga; *.jpg; *.png; *.dib; *.tex; *.qvt|") +
                         kAll);
  const std::vector<FileFilterEntry> entries = ParseFileFilter(picture);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].patterns.size(), 7);
  // Compared without the blank that follows each semicolon in the stored filter, so parsing has to
  // trim the patterns.
  EXPECT_EQ(entries[0].patterns[1], QStringLiteral("*.tga"));

  // The toolkit separates patterns by blanks and takes "*" for every name.
  EXPECT_EQ(
      ToolkitNameFilters(picture),
      QStringList({QStringLiteral("Picture files (*.bmp *.tga *.jpg *.png *.dib *.tex *.qvt)"),
                   QStringLiteral("All files (*)")}));
  EXPECT_EQ(ToolkitNameFilters(PictureOutputFilter()).at(1), QStringLiteral("JPEG (*.jpg *.jpeg)"));
  // A label that does not show its patterns gets them added in brackets: "Plain" with "*.txt"
  // becomes "Plain (*.txt)".
  EXPECT_EQ(ToolkitNameFilters(QStringLiteral("Plain|*.txt||")), QStringList{"Plain (*.txt)"});
  EXPECT_TRUE(ParseFileFilter(QString()).empty());
}

TEST(FileFilterTest, AnEntrysExtensionIsItsLastPatterns) {
  const QString filter =
      QStringLiteral("Designs (*.hzp)|*.hzp|Pictures|*.bmp;*.jpg|All files (*.*)|*.*||");
  // Entries count from 1. Entry 2 holds "*.bmp;*.jpg" and gives ".jpg", the last of its patterns;
  // 0 and 4 lie outside the three entries and give an empty string.
  const struct {
    int index;
    const char* extension;
  } cases[] = {{1, ".hzp"}, {2, ".jpg"}, {3, ".*"}, {0, ""}, {4, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(FilterEntryExtension(filter, c.index), QString::fromLatin1(c.extension));
  }
}

// ---- What each prompt asks.

TEST_F(FileDialogsTest, EachPromptAsksForItsKindOfFile) {
  // One row per prompt. The std::function brings the differing parameter lists down to one shape:
  // a path that goes in as the current file and comes out as the choice.
  struct Case {
    const char* name;
    std::function<bool(QString&)> prompt;
    bool save;
    bool preview;
    QString filter;
    int folderKind;  // the start folder's kind; -1: the given folder
    QString fileName;
    QString title;
  };
  // Handed to the prompts that take their start folder from the caller. It has to reach the
  // request unchanged.
  const QString given = QStringLiteral("/given/folder/");
  // The file the dialog is about, where it has one.
  const QString kCurrent = QStringLiteral("/old/current.dat");
  const QString import = QStringLiteral("Open File to Import");
  // The expected initial name depends on the prompt. The material list, spreadsheet and price list
  // saves pass the whole of kCurrent, while the wizard picture and model prompts pass just
  // "current.dat". The imports use the name given as an argument, and the remaining rows expect
  // none, even where the path came in filled.
  const std::vector<Case> cases = {
      {"sample design",
       [](QString& p) { return PromptOpenSampleDesign(p); },
       false,
       true,
       "Sample Landscapes (*.hzp)|*.hzp|" + kAll,
       kFolderSampleScene,
       {},
       {}},
      {"open design",
       [](QString& p) { return PromptOpenDesign(p); },
       false,
       true,
       OpenDesignFilter(),
       kFolderScene,
       {},
       {}},
      {"model import", [](QString& p) { return PromptOpenModel("tree.skp", p, nullptr, true); },
       false, true,
       "SketchUp Files (*.skp)|*.skp|3DS Files (*.3ds)|*.3ds|Quorvane Model Files (*.qvm)|*.qvm|" +
           kAll,
       kFolderModel, "tree.skp", import},
      {"model import, own models not allowed",
       [](QString& p) { return PromptOpenModel({}, p, nullptr, false); },
       false,
       true,
       "SketchUp Files (*.skp)|*.skp|3DS Files (*.3ds)|*.3ds|" + kAll,
       kFolderModel,
       {},
       import},
      {"shape",
       [&](QString& p) { return PromptShapeFile(p, given); },
       true,
       false,
       "Shape files (*.shp)|*.shp|" + kAll,
       -1,
       {},
       {}},
      {"style",
       [&](QString& p) { return PromptStyleFile(p, given); },
       true,
       false,
       "Style files (*.sty)|*.sty|" + kAll,
       -1,
       {},
       {}},
      {"movie",
       [](QString& p) { return PromptMovieFile(p); },
       true,
       true,
       "WMV Files - Recommended (*.wmv)|*.wmv|AVI Files (*.avi)|*.avi|" + kAll,
       kFolderMovie,
       {},
       {}},
      {"open price list",
       [](QString& p) { return PromptOpenPriceList(p); },
       false,
       false,
       "Price List files (*.lst)|*.lst|" + kAll,
       kFolderPriceList,
       {},
       {}},
      {"material list",
       [](QString& p) { return PromptMaterialListFile(p); },
       true,
       false,
       "Exported material list files (*.txt)|*.txt|" + kAll,
       kFolderMatList,
       kCurrent,
       {}},
      {"spreadsheet",
       [](QString& p) { return PromptExcelFile(p); },
       true,
       false,
       "Excel files (*.xlsx)|*.xlsx|" + kAll,
       kFolderPlantLegend,
       kCurrent,
       {}},
      {"picture import", [](QString& p) { return PromptOpenImportPicture("photo.jpg", p); }, false,
       true, PictureFilter(6140), kFolderPicture, "photo.jpg", import},
      {"picture to print",
       [](QString& p) { return PromptOpenPicture(p); },
       false,
       true,
       PictureFilter(6045),
       kFolderScreenshot,
       {},
       {}},
      {"picture output",
       [](QString& p) { return PromptPictureOutputFile(p); },
       true,
       true,
       PictureOutputFilter(),
       kFolderScreenshot,
       {},
       {}},
      {"wizard picture with TGA",
       [&](QString& p) { return PromptPictureFile(p, given, true); },
       true,
       true,
       "Picture Files (*.tga)|*.tga|All Files (*.*)|*.*||",
       -1,
       "current.dat",
       {}},
      {"wizard picture",
       [&](QString& p) { return PromptPictureFile(p, given, false); },
       true,
       true,
       PictureFilter(6045),
       -1,
       "current.dat",
       {}},
      {"model",
       [&](QString& p) { return PromptModelFile(p, given); },
       true,
       false,
       "Model files (*.qvm)|*.qvm|" + kAll,
       -1,
       "current.dat",
       {}},
      {"save price list",
       [](QString& p) { return PromptSavePriceList(p); },
       true,
       false,
       "Price List files (*.lst)|*.lst|" + kAll,
       kFolderPriceList,
       kCurrent,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cancel();
    // Filled before the call, so that the check for an empty path proves the prompt cleared it.
    QString path = kCurrent;
    EXPECT_FALSE(c.prompt(path));
    EXPECT_TRUE(path.isEmpty()) << "a cancel empties the path";
    const FileDialogRequest& asked = Asked();
    EXPECT_EQ(asked.save, c.save);
    EXPECT_EQ(asked.preview, c.preview);
    EXPECT_EQ(asked.filter, c.filter);
    // Reading the stored folder after the prompt is sound here because a cancel does not change
    // it.
    EXPECT_EQ(asked.folder, c.folderKind >= 0 ? Settings::GetLastDir(c.folderKind) : given);
    EXPECT_EQ(asked.fileName, c.fileName);
    EXPECT_EQ(asked.title, c.title);
  }
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FileDialogsTest, TheDesignFiltersNameTheProgram) {
  EXPECT_TRUE(OpenDesignFilter().startsWith(DesignProgramName() + " files (*.hzp)|*.hzp|"));
  EXPECT_TRUE(OpenDesignFilter().endsWith(kAll));
  // Three entries: the first and the last are checked by their text above, the one between them
  // only by the count.
  EXPECT_EQ(ParseFileFilter(OpenDesignFilter()).size(), 3u);
  QString path = QStringLiteral("/somewhere/My Garden.hzp");
  Cancel();
  PromptSaveDesign(path);
  EXPECT_EQ(Asked().filter, DesignProgramName() + " files (*.hzp)|*.hzp|" + kAll);
  // The path goes in whole, but the dialog is offered only its last part.
  EXPECT_EQ(Asked().fileName, QStringLiteral("My Garden.hzp"));
}

TEST_F(FileDialogsTest, ThePhotoEditionOffersOnlyItsOwnDesigns) {
  // A named object, so it lives until the test ends and each filter below is built while it
  // exists. The designs then end in .hzq, and the open filter has two entries instead of three.
  ScopedEdition photo(Edition::Photo);
  const QString designs = DesignProgramName() + " files (*.hzq)|*.hzq|";
  const QString open = OpenDesignFilter();
  EXPECT_EQ(open, designs + kAll);
  EXPECT_EQ(ParseFileFilter(open).size(), 2u);
  Cancel();
  QString path;
  PromptOpenDesign(path);
  EXPECT_EQ(Asked().filter, designs + kAll);
  EXPECT_EQ(Asked().folder, Settings::GetLastDir(kFolderScene));
  PromptOpenSampleDesign(path);
  EXPECT_EQ(Asked().filter, "Sample Landscapes (*.hzq)|*.hzq|" + kAll);
  // A saved name without an extension takes the photo edition's.
  Choose(QStringLiteral("garden"));
  ASSERT_TRUE(PromptSaveDesign(path));
  EXPECT_EQ(Asked().filter, designs + kAll);
  EXPECT_EQ(path, Folder() + "garden.hzq");
}

// ---- After OK.

TEST_F(FileDialogsTest, FoldersAreRememberedPerKindAndNeverAfterACancel) {
  struct Case {
    const char* name;
    std::function<bool(QString&)> prompt;
    int kind;
    // Whether OK stores the chosen folder. The sample design prompt is the exception: its folder
    // stays as it was.
    bool remembered;
  };
  const std::vector<Case> cases = {
      {"sample design", [](QString& p) { return PromptOpenSampleDesign(p); }, kFolderSampleScene,
       false},
      {"open design", [](QString& p) { return PromptOpenDesign(p); }, kFolderScene, true},
      {"save design", [](QString& p) { return PromptSaveDesign(p); }, kFolderScene, true},
      {"model", [](QString& p) { return PromptModelFile(p, QString()); }, kFolderModel, true},
      {"shape", [](QString& p) { return PromptShapeFile(p, QString()); }, kFolderShape, true},
      {"save price list", [](QString& p) { return PromptSavePriceList(p); }, kFolderPriceList,
       true},
      {"picture import", [](QString& p) { return PromptOpenImportPicture({}, p); }, kFolderPicture,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each row because rows share a kind: opening a design has already moved the
    // folder of kFolderScene when the save row starts.
    const QString before = Settings::GetLastDir(c.kind);
    QString path;
    Cancel();
    EXPECT_FALSE(c.prompt(path));
    EXPECT_EQ(Settings::GetLastDir(c.kind), before);

    // The name has an extension already, so the save prompts append nothing and all rows can
    // expect the same path.
    Choose(QStringLiteral("chosen.file"));
    ASSERT_TRUE(c.prompt(path));
    EXPECT_EQ(path, Folder() + "chosen.file");
    // What is stored is the folder part of the choice, with its closing '/'.
    EXPECT_EQ(Settings::GetLastDir(c.kind), c.remembered ? Folder() : before);
  }
}

TEST_F(FileDialogsTest, ARememberedFolderThatHasGoneGivesWayToTheKindsOwn) {
  QString path;
  Cancel();
  for (const int kind : {kFolderScene, kFolderShape}) {
    SCOPED_TRACE(kind);
    const auto prompt = [&] {
      // The shape prompt takes a folder argument. Passing an empty one makes it start from the
      // remembered folder, as the design prompt does.
      return kind == kFolderScene ? PromptOpenDesign(path) : PromptShapeFile(path, QString());
    };
    // The prompts below are cancelled, so the folder set here is not overwritten by an answer.
    Settings::SetLastDir(kind, QStringLiteral("/no/such/folder/"));
    prompt();
    EXPECT_EQ(Asked().folder, app.GetFolderPath(kind));
    Settings::SetLastDir(kind, Folder());
    prompt();
    EXPECT_EQ(Asked().folder, Folder());
  }
}

TEST_F(FileDialogsTest, ASavedNameWithoutExtensionTakesTheDefaultOne) {
  struct Case {
    const char* name;
    std::function<bool(QString&)> prompt;
    const char* typed;
    const char* result;
  };
  // An extension is added only when a save name has none: "garden" becomes "garden.hzp", but
  // "garden.old" stays. The flag of the picture prompt changes its default from .bmp to .tga, and
  // an open prompt leaves the name alone.
  const std::vector<Case> cases = {
      {"design", [](QString& p) { return PromptSaveDesign(p); }, "garden", "garden.hzp"},
      {"design with its own", [](QString& p) { return PromptSaveDesign(p); }, "garden.old",
       "garden.old"},
      {"shape", [](QString& p) { return PromptShapeFile(p, {}); }, "edge", "edge.shp"},
      {"TGA picture", [](QString& p) { return PromptPictureFile(p, {}, true); }, "leaf",
       "leaf.tga"},
      {"picture", [](QString& p) { return PromptPictureFile(p, {}, false); }, "leaf", "leaf.bmp"},
      {"open keeps the name", [](QString& p) { return PromptOpenDesign(p); }, "garden", "garden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(QString::fromLatin1(c.typed));
    QString path;
    ASSERT_TRUE(c.prompt(path));
    EXPECT_EQ(path, Folder() + QString::fromLatin1(c.result));
  }
}

TEST_F(FileDialogsTest, PictureOutputAppendsTheSelectedTypesExtension) {
  // The selected entry matters only for a name without an extension. "plan" with entry 4 becomes
  // "plan.png", while "plan.jpg" with the same entry keeps its .jpg.
  const struct {
    const char* typed;
    int entry;
    const char* result;
  } cases[] = {
      {"plan", 4, "plan.png"},     {"plan", 1, "plan.bmp"}, {"plan", 2, "plan.jpg"},
      {"plan", 3, "plan.tga"},     {"plan", 5, "plan.pdf"}, {"plan.jpg", 4, "plan.jpg"},
      {"plan.tga", 2, "plan.tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Choose(QString::fromLatin1(c.typed), c.entry);
    QString path;
    ASSERT_TRUE(PromptPictureOutputFile(path));
    EXPECT_EQ(path, Folder() + QString::fromLatin1(c.result));
    // The next dialog starts on the entry used last.
    EXPECT_EQ(Settings::GetFilterIndex(kFolderScreenshot, 1), c.entry);
    // Cancelled, so this second prompt only shows which entry the dialog would start on.
    Cancel();
    PromptPictureOutputFile(path);
    EXPECT_EQ(Asked().filterIndex, c.entry);
  }
}

TEST_F(FileDialogsTest, TheModelImportRemembersItsEntry) {
  // Remembered: the own-format entry. Without own models there is no
  // third entry but all files.
  Settings::SetFilterIndex(kFolderModel, 3);
  QString path;
  Cancel();
  PromptOpenModel({}, path, nullptr, false);
  // Without own models the entries are SketchUp, 3DS and all files. The stored 3 would land on all
  // files, so the request falls back to 2, the last model format left.
  EXPECT_EQ(Asked().filterIndex, 2);
  PromptOpenModel({}, path, nullptr, true);
  // The stored 3 is still there, so the fallback above changed only that one request.
  EXPECT_EQ(Asked().filterIndex, 3);
  EXPECT_EQ(Settings::GetFilterIndex(kFolderModel, 1), 3) << "a cancel stores nothing";

  Choose(QStringLiteral("bench.3ds"), 2);
  ASSERT_TRUE(PromptOpenModel({}, path, nullptr, true));
  EXPECT_EQ(Settings::GetFilterIndex(kFolderModel, 1), 2);
  EXPECT_EQ(Settings::GetLastDir(kFolderModel), Folder());
}

TEST_F(FileDialogsTest, TheMovieDialogStartsOnTheCurrentMoviesType) {
  // The current file's extension picks the start entry, whatever its case: both .avi and .AVI give
  // 2. An empty path gives 1, the WMV entry.
  const struct {
    const char* current;
    int entry;
    const char* typed;
    const char* result;
  } cases[] = {
      {"/videos/movie.avi", 2, "tour", "tour.avi"},
      {"/videos/movie.AVI", 2, "tour", "tour.avi"},
      {"/videos/movie.wmv", 1, "tour", "tour.wmv"},
      {"", 1, "tour", "tour.wmv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    // The answer reports entry 1 in each row, yet the AVI rows expect "tour.avi". The added
    // extension therefore follows the current movie's type, not the entry in the answer.
    Choose(QString::fromLatin1(c.typed));
    QString path = QString::fromLatin1(c.current);
    ASSERT_TRUE(PromptMovieFile(path));
    EXPECT_EQ(Asked().filterIndex, c.entry);
    EXPECT_EQ(path, Folder() + QString::fromLatin1(c.result));
  }
}

TEST_F(FileDialogsTest, AFileThatCannotBeWrittenIsRefusedWithTheInUseMessage) {
  QFile locked(Folder() + "locked.lst");
  ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
  locked.close();
  // The file exists but may only be read, which makes the write check fail. This needs a user
  // bound by file permissions, as root may write to it all the same.
  ASSERT_TRUE(locked.setPermissions(QFileDevice::ReadOwner));
  const QString before = Settings::GetLastDir(kFolderPriceList);

  // The folder given to the style prompt is just where the dialog starts; the runner still places
  // the answer in Folder().
  const std::vector<std::function<bool(QString&)>> prompts = {
      [](QString& p) { return PromptSavePriceList(p); },
      [](QString& p) { return PromptPictureOutputFile(p); },
      [](QString& p) { return PromptStyleFile(p, QStringLiteral("/tmp/")); },
  };
  for (const auto& prompt : prompts) {
    // Emptied for each prompt, so the count of one below belongs to that prompt alone.
    messages.clear();
    // The name carries an extension, so none is appended and all three prompts arrive at the
    // locked file.
    Choose(QStringLiteral("locked.lst"));
    QString path;
    // The dialog was accepted, but a refused file ends like a cancel: false and an empty path.
    EXPECT_FALSE(prompt(path));
    EXPECT_TRUE(path.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Error writing " + Folder() +
                               "locked.lst. The file may be in use by another application.");
  }
  EXPECT_EQ(Settings::GetLastDir(kFolderPriceList), before) << "the folder is not stored";
  locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(FileDialogsTest, ImportsThatDoNotEndWithOkAreLogged) {
  Cancel();
  QString path;
  // Drops lines logged before this point, since the list is compared as a whole.
  app.logLines.clear();
  PromptOpenImportPicture({}, path);
  PromptOpenModel({}, path);
  PromptOpenPicture(path);
  // Three prompts were cancelled but two lines are expected, so PromptOpenPicture must log
  // nothing.
  EXPECT_EQ(app.logLines, QStringList({QStringLiteral("PromptOpenImportPicture failed: 0H"),
                                       QStringLiteral("PromptOpenModel failed: 0H")}));
}

// ---- The dialog itself.

namespace {

// The open file dialog once it shows.
QFileDialog* ShownFileDialog() {
  // The cast gives null for other kinds of widget. With no visible file dialog the result is null,
  // which the caller has to check.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

}  // namespace

TEST(FileDialogRunTest, TheDialogShowsTheRequestAndAnswersWithTheChoice) {
  QTemporaryDir dir;
  // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
  // the statement. The dialog needs an existing file to select.
  QFile(dir.filePath("plan.png")).open(QIODevice::WriteOnly);
  // With an empty runner RunFileDialog shows the real dialog. The previous runner is kept to be
  // put back at the end.
  const FileDialogRunner previous = SetFileDialogRunner({});
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview);
    FileDialogRequest request;
    request.filter = PictureOutputFilter();
    request.folder = dir.path();
    request.filterIndex = 4;
    request.preview = preview;
    request.title = QStringLiteral("Pick");
    // Stays without a value when the timer finds no dialog, which sets that case apart from a
    // dialog with an empty filter list.
    std::optional<QStringList> shownFilters;
    QString shownSelected, shownTitle;
    // Has to be set up before RunFileDialog, which does not return until the dialog closes. The
    // timer fires in the dialog's own event loop, and the captured locals outlive that call.
    QTimer::singleShot(0, [&] {
      QFileDialog* dialog = ShownFileDialog();
      if (!dialog) return;
      shownFilters = dialog->nameFilters();
      shownSelected = dialog->selectedNameFilter();
      shownTitle = dialog->windowTitle();
      // The list counts from 0 and the answer from 1, so choosing at(1) must come back as
      // filterIndex 2. It also differs from the requested entry 4, which shows that the answer
      // reports the user's choice.
      dialog->selectNameFilter(dialog->nameFilters().at(1));
      dialog->selectFile(QStringLiteral("plan.png"));
      // QFileDialog declares accept() protected, while in QDialog it is public. The call is
      // virtual, so QFileDialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    const FileDialogAnswer answer = RunFileDialog(request);
    ASSERT_TRUE(shownFilters.has_value());
    EXPECT_EQ(*shownFilters, ToolkitNameFilters(PictureOutputFilter()));
    // The requested filterIndex 4 counts from 1 and selects the fourth entry, PNG.
    EXPECT_EQ(shownSelected, QStringLiteral("PNG (*.png)"));
    EXPECT_EQ(shownTitle, QStringLiteral("Pick"));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.path, dir.filePath("plan.png"));
    EXPECT_EQ(answer.filterIndex, 2);
  }
  SetFileDialogRunner(previous);
}
