// Which user folders each program makes at start: the design programs make
// their folder table's folders under their own documents folder; the picture
// editor makes none of theirs, only its own documents folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "programfixture.h"
#include "app/app.h"

namespace {

TEST(UserFolders, EachProgramMakesOnlyItsOwnFolders) {
  int argc = 1;
  char name[] = "userfolders_test";
  char* argv[] = {name, nullptr};
  QCoreApplication qapp(argc, argv);

  // The design programs' folders, under a program's documents folder.
  const QStringList designFolders = {"Screen Shots", "Movies", "Landscapes", "Sample Landscapes",
                                     "Material Lists", "Price Lists", "Landscapes/AutoBackup",
                                     "Plant Legends", "Product Legends"};
  struct Case {
    Edition edition;
    const char* name;
    bool makesDesignFolders;
  };
  const Case cases[] = {
      {Edition::Pro, "Hortane Pro", true},
      {Edition::PicEditor, "Dantrel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHome home;
    ASSERT_TRUE(home.isValid());
    const QString docs = home.path() + "/Documents/" + c.name + "/";
    {
      App app(c.edition);
      // Without a widget application the programs open no window.
      ASSERT_TRUE(app.InitInstance({}));
      // The paths are answered all the same.
      EXPECT_EQ(app.GetFolderPath(kFolderScene), docs + "Landscapes/");
      EXPECT_EQ(app.GetFolderPath(kFolderPlantLegend), docs + "Plant Legends/");
    }
    EXPECT_TRUE(QFileInfo(docs).isDir());
    for (const QString& folder : designFolders) {
      EXPECT_EQ(QFileInfo(docs + folder).isDir(), c.makesDesignFolders) << folder.toStdString();
    }
    // Only the programs' documents folders lie under Documents.
    EXPECT_EQ(QDir(home.path() + "/Documents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{c.name});
  }
}

}  // namespace
