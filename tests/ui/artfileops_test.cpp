// File operations on library items: only inside the custom-data folder,
// with the information file and the preview picture following the item,
// cleaned names, and a question before anything is replaced.

#include "ui/artfileops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "util/paths.h"

namespace {

using artfileops::Result;

// Each test gets its own fixture object, so files, recorded boxes and the chosen answer never
// carry over from one test to the next. Checks look at both sides of an operation: the files on
// disk and the questions the user would have seen.
class ArtFileOpsTest : public testing::Test {
 protected:
  ArtFileOpsTest() {
    // Each line is an id, a tab and a text. Tests match parts of these texts, such as "already
    // exists" from 6541, so rewording them here means changing those checks too.
    platform::AddStrings(
        QStringLiteral("6177\tAre you sure you want to delete %s?\n"
                       "7048\tError deleting %s. The file is read-only.\n"
                       "7049\tError deleting %s\n"
                       "6189\tError renaming %s\n"
                       "6541\tA file with the name you entered already exists.\n"));
    // The handler stands in for the real dialog, so no test waits for a click. It captures this,
    // which is why the earlier handler is kept and put back in the destructor.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      // Only Yes/No boxes get the chosen answer; other kinds are closed with OK. Both kinds are
      // recorded, so an unexpected error box also fails a check that boxes is empty.
      return (r.type & platform::kMbButtonMask) == platform::kMbYesNo ? answer : platform::kIdOk;
    });
    // Both folders end in a slash because the tests append file names to them directly.
    custom = app_.CustomDataFolder() + QStringLiteral("plant/Custom/");
    delivered = app_.programFolder + QStringLiteral("data/plant/");
    QDir().mkpath(custom);
    QDir().mkpath(delivered);
  }
  ~ArtFileOpsTest() override { platform::SetMessageBoxHandler(previousHandler_); }

  // The ASSERT macros need a function returning void. A failure here ends only this helper; the
  // calling test runs on.
  static void Write(const QString& path, const QByteArray& bytes) {
    // Creating the parent folders lets tests write straight into folders that do not exist yet,
    // such as the preview folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that is missing or cannot be opened reads as empty, so comparing with non-empty bytes
  // also proves that the file exists.
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool Exists(const QString& path) { return QFileInfo::exists(path); }

  // Constructed before the constructor body runs, which takes both folder paths from it.
  FakeApp app_;
  QString custom;     // a custom-data library folder
  QString delivered;  // a delivered data folder
  // The texts of the boxes shown, in order; tests clear it where they count again.
  std::vector<QString> boxes;
  // The reply to Yes/No boxes. Yes is the default so that operations run through unless a test
  // sets No.
  int answer = platform::kIdYes;

 private:
  platform::MessageBoxHandler previousHandler_;
};

// What counts is where the path really leads, not how it is spelled: a path may begin with the
// custom-data folder and still end up outside it through ".." or a link.
TEST_F(ArtFileOpsTest, UserItemsAreThoseWhoseRealFolderLiesInCustomData) {
  Write(custom + "Rose.qvm", "r");
  Write(delivered + "Oak.qvm", "o");
  // A link inside the custom-data folder that leads out of it.
  ASSERT_TRUE(QFile::link(delivered, app_.CustomDataFolder() + "escape"));
  struct Case {
    QString path;
    bool user;
  };
  // The second path names the same file as the first, relative and with backslashes, and must give
  // the same result. A folder that does not exist and an empty path both count as not the user's.
  const std::vector<Case> cases = {
      {custom + "Rose.qvm", true},
      {"Custom Data\\plant\\Custom\\Rose.qvm", true},
      {"data\\plant\\Oak.qvm", false},
      {delivered + "Oak.qvm", false},
      {custom + "../../../program/data/plant/Oak.qvm", false},
      {app_.CustomDataFolder() + "escape/Oak.qvm", false},
      {app_.CustomDataFolder() + "missing/x.qvm", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(artfileops::IsUserItemPath(c.path), c.user) << c.path.toStdString();
}

TEST_F(ArtFileOpsTest, TypedNamesLoseSeparatorsDotsAndForbiddenCharacters) {
  struct Case {
    QString typed;
    QString clean;
  };
  // In "../../etc/passwd" the slashes go, leaving "....etcpasswd", and then the leading dots,
  // leaving "etcpasswd". Dots inside a name stay, as in "Rose 1.5". A name of dots alone becomes
  // empty, which callers must expect.
  const std::vector<Case> cases = {
      {"Red Rose", "Red Rose"}, {"  Rose  ", "Rose"},   {"../../etc/passwd", "etcpasswd"},
      {"..\\..\\boot", "boot"}, {"a/b\\c", "abc"},      {"..", ""},
      {".hidden", "hidden"},    {"x:y*z?\"<>|", "xyz"}, {QString("tab\there"), "tabhere"},
      {"Rose 1.5", "Rose 1.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(artfileops::CleanItemName(c.typed), c.clean) << c.typed.toStdString();
}

// One table covers both outcomes: an operation that is allowed moves or removes the item together
// with its information file, and a refused one leaves both in place without asking anything.
TEST_F(ArtFileOpsTest, OperationsInsideCustomDataAndRefusedOutside) {
  struct Case {
    const char* name;
    bool inCustom;
    // Takes the item's path as a parameter so that the same operation can run on the custom and on
    // the delivered folder.
    std::function<Result(const QString& item)> run;
    Result expected;
    // Checked for Rose.inf as well, since the information file must stay or go with its item.
    bool itemRemains;
    QString created;  // a file the operation makes (relative to the item's folder)
  };
  const std::vector<Case> cases = {
      {"delete",
       true,
       [](const QString& item) { return artfileops::DeleteItem(item, nullptr); },
       Result::kDone,
       false,
       {}},
      {"delete",
       false,
       [](const QString& item) { return artfileops::DeleteItem(item, nullptr); },
       Result::kRefused,
       true,
       {}},
      {"rename", true,
       [](const QString& item) { return artfileops::RenameItem(item, "Tulip", nullptr); },
       Result::kDone, false, "Tulip.qvm"},
      {"rename",
       false,
       [](const QString& item) { return artfileops::RenameItem(item, "Tulip", nullptr); },
       Result::kRefused,
       true,
       {}},
      {"copy into custom", true,
       [this](const QString& item) {
         // The target is the folder the item is already in, so the new name "Copy" keeps the two
         // apart and the source must remain.
         return artfileops::CopyItem(item, app_.CustomDataFolder() + "plant/Custom/", "Copy",
                                     nullptr);
       },
       Result::kDone, true, "Copy.qvm"},
      {"copy out of custom",
       true,
       [this](const QString& item) {
         // The source is a user item here, so the refusal must come from the target folder.
         return artfileops::CopyItem(item, delivered, "Copy", nullptr);
       },
       Result::kRefused,
       true,
       {}},
      {"copy through ..",
       true,
       [this](const QString& item) {
         return artfileops::CopyItem(item, custom + "../../../../program/data/plant/", "Copy",
                                     nullptr);
       },
       Result::kRefused,
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.inCustom ? " in custom" : " delivered"));
    const QString folder = c.inCustom ? custom : delivered;
    const QString item = folder + "Rose.qvm";
    // Written anew for each case, because the case before may have deleted or renamed the pair.
    Write(item, "rose");
    Write(folder + "Rose.inf", "info");
    boxes.clear();

    EXPECT_EQ(c.run(item), c.expected);
    EXPECT_EQ(Exists(item), c.itemRemains);
    EXPECT_EQ(Exists(folder + "Rose.inf"), c.itemRemains);
    if (!c.created.isEmpty()) {
      const QString made = folder + c.created;
      EXPECT_EQ(Read(made), "rose");
      EXPECT_TRUE(
          Exists(QFileInfo(made).path() + "/" + QFileInfo(made).completeBaseName() + ".inf"));
      // A leftover could turn into an overwrite question in a later case.
      QFile::remove(made);
      QFile::remove(QFileInfo(made).path() + "/" + QFileInfo(made).completeBaseName() + ".inf");
    }
    // Checked after every case, whatever its result: no copy may land in the delivered folder.
    EXPECT_FALSE(Exists(delivered + "Copy.qvm"));
    // The refusal has to come before the question; a user should not confirm a deletion that is
    // then turned down.
    if (c.expected == Result::kRefused) EXPECT_TRUE(boxes.empty());
    QFile::remove(item);
    QFile::remove(folder + "Rose.inf");
  }
}

TEST_F(ArtFileOpsTest, DeleteAsksFirstAndNoKeepsTheItem) {
  Write(custom + "Rose.qvm", "rose");
  Write(custom + "Rose.inf", "info");
  answer = platform::kIdNo;
  EXPECT_EQ(artfileops::DeleteItem(custom + "Rose.qvm", nullptr), Result::kCancelled);
  // ASSERT, because the next line reads boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith("Are you sure you want to delete "));
  EXPECT_TRUE(Exists(custom + "Rose.qvm"));

  answer = platform::kIdYes;
  // Backslashes and different letter case must still find Rose.qvm on disk.
  EXPECT_EQ(artfileops::DeleteItem("Custom Data\\plant\\Custom\\rose.QVM", nullptr), Result::kDone);
  EXPECT_FALSE(Exists(custom + "Rose.qvm"));
  EXPECT_FALSE(Exists(custom + "Rose.inf"));
  // The log shows the name as spelled on disk, not the "rose.QVM" of the call, and gives the
  // information file a line of its own.
  EXPECT_TRUE(app_.logLines.contains("'" + custom + "Rose.qvm' deleted"));
  EXPECT_TRUE(app_.logLines.contains("'" + custom + "Rose.inf' deleted"));
}

TEST_F(ArtFileOpsTest, RenameMovesInformationFileAndPreview) {
  Write(custom + "Rose.qvm", "rose");
  Write(custom + "Rose.inf", "info");
  // Previews mirror the item's folder below Preview: plant/Custom/Rose.qvm has its picture at
  // Preview/plant/Custom/preview_Rose.bmp.
  const QString previews = app_.CustomDataFolder() + "Preview/plant/Custom/";
  Write(previews + "preview_Rose.bmp", "bmp");

  QString renamed;
  // The typed name is cleaned, not taken as a path: "  Red/Rose " becomes "RedRose" in the same
  // folder, and the extension is kept from the old name.
  EXPECT_EQ(artfileops::RenameItem(custom + "Rose.qvm", "  Red/Rose ", nullptr, &renamed),
            Result::kDone);
  EXPECT_EQ(renamed, custom + "RedRose.qvm");
  EXPECT_EQ(Read(custom + "RedRose.qvm"), "rose");
  EXPECT_EQ(Read(custom + "RedRose.inf"), "info");
  EXPECT_EQ(Read(previews + "preview_RedRose.bmp"), "bmp");
  EXPECT_FALSE(Exists(custom + "Rose.qvm"));
  EXPECT_FALSE(Exists(custom + "Rose.inf"));
  EXPECT_FALSE(Exists(previews + "preview_Rose.bmp"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ArtFileOpsTest, RenameToSameEmptyOrBlankNameChangesNothing) {
  Write(custom + "Rose.qvm", "rose");
  // The first two differ from the present name only in letter case; the others are empty once
  // cleaned. None of them counts as a new name.
  for (const QString& typed : {QString("rose"), QString("ROSE"), QString(), QString("   "),
                               QString(".."), QString("//")}) {
    EXPECT_EQ(artfileops::RenameItem(custom + "Rose.qvm", typed, nullptr), Result::kUnchanged)
        << typed.toStdString();
  }
  // Listing the whole folder also catches a stray extra file or a change in the spelling of the
  // name.
  EXPECT_EQ(QDir(custom).entryList(QDir::Files), QStringList{"Rose.qvm"});
  EXPECT_TRUE(boxes.empty());
}

// Each operation runs twice on the same files, first with No and then with Yes, so the second run
// also relies on the first having changed nothing.
TEST_F(ArtFileOpsTest, OverwriteAsksAndNoLeavesBothFiles) {
  struct Case {
    const char* name;
    QStringList existing;  // files of the taken name
    std::function<Result()> run;
  };
  // The first case has "tulip.qvm" in the way of "Tulip", so a name is taken whatever its letter
  // case. In the second the extensions differ, but both items would share Tulip.inf, so the
  // question is still due.
  const std::vector<Case> cases = {
      {"rename onto an item",
       {"tulip.qvm"},
       [this] { return artfileops::RenameItem(custom + "Rose.qvm", "Tulip", nullptr); }},
      {"rename onto another item's information",
       {"Tulip.jpg", "Tulip.inf"},
       [this] { return artfileops::RenameItem(custom + "Rose.qvm", "Tulip", nullptr); }},
      {"copy onto an item",
       {"Tulip.qvm"},
       [this] {
         return artfileops::CopyItem(custom + "Rose.qvm", custom + "Other/", "Tulip", nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the Other subfolder of the copy case; Write makes the folders again.
    QDir(custom).removeRecursively();
    Write(custom + "Rose.qvm", "rose");
    Write(custom + "Rose.inf", "rose info");
    // The target is chosen by the start of the case's name, so a new case that copies into Other
    // must begin with "copy".
    const QString targetFolder = QString(c.name).startsWith("copy") ? custom + "Other/" : custom;
    // Each file holds its own name as content, which makes an overwritten one easy to tell.
    for (const QString& file : c.existing) Write(targetFolder + file, file.toUtf8());

    boxes.clear();
    answer = platform::kIdNo;
    // Declining to overwrite gives kExists, unlike declining a deletion, which gives kCancelled.
    EXPECT_EQ(c.run(), Result::kExists);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("already exists")) << boxes[0].toStdString();
    EXPECT_EQ(Read(custom + "Rose.qvm"), "rose");
    EXPECT_EQ(Read(custom + "Rose.inf"), "rose info");
    for (const QString& file : c.existing) EXPECT_EQ(Read(targetFolder + file), file.toUtf8());

    answer = platform::kIdYes;
    EXPECT_EQ(c.run(), Result::kDone);
    EXPECT_EQ(Read(targetFolder + "Tulip.qvm"), "rose");
    EXPECT_EQ(Read(targetFolder + "Tulip.inf"), "rose info");
    // After Yes the old lower-case file must be gone, or two items differing only in letter case
    // would remain.
    EXPECT_FALSE(Exists(targetFolder + "tulip.qvm"));
  }
}

// plant.inf describes the whole delivered folder rather than Oak alone, so it must not come along.
// The empty name means that the copy keeps the name Oak.
TEST_F(ArtFileOpsTest, CopyFromDeliveredFolderLeavesSharedInformationBehind) {
  Write(delivered + "Oak.qvm", "oak");
  Write(delivered + "plant.inf", "shared");
  QString made;
  EXPECT_EQ(artfileops::CopyItem("data\\plant\\Oak.qvm", "Custom Data\\plant\\Custom\\", "",
                                 nullptr, &made),
            Result::kDone);
  // The returned path is the resolved one, so the expected folder is resolved too;
  // canonicalFilePath gives no trailing slash.
  EXPECT_EQ(made, QFileInfo(custom).canonicalFilePath() + "/Oak.qvm");
  EXPECT_EQ(Read(custom + "Oak.qvm"), "oak");
  EXPECT_EQ(QDir(custom).entryList(QDir::Files), QStringList{"Oak.qvm"});
  EXPECT_TRUE(Exists(delivered + "Oak.qvm"));

  // A file outside the data folders is not copied in.
  QTemporaryDir elsewhere;
  Write(elsewhere.path() + "/secret.txt", "secret");
  // The target is a valid custom folder, so only the source can be the reason for the refusal.
  EXPECT_EQ(artfileops::CopyItem(elsewhere.path() + "/secret.txt", custom, "", nullptr),
            Result::kRefused);
  EXPECT_FALSE(Exists(custom + "secret.txt"));
}

}  // namespace
