#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/app.h"

TEST(App, UserFoldersLieUnderTheDocumentsFolderNamedAfterTheProgram) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  setenv("HOME", home.path().toUtf8().constData(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
  int argc = 1;
  char name[] = "app_test";
  char* argv[] = {name, nullptr};
  QCoreApplication qapp(argc, argv);

  App app(Edition::Photo);
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(App::Get(), &app);
  EXPECT_EQ(GetAppServices(), &app);

  struct Case {
    int kind;
    QString path;  // under HOME
    bool created;
    QString key;
  };
  const QString docs = "/Documents/Hortane Photo/";
  const Case cases[] = {
      {kFolderScreenshot, docs + "Screen Shots/", true, "LastDir_Screenshot"},
      {kFolderPicture, docs + "Sample Pictures/", false, "LastDir_Picture"},
      {kFolderModel, docs, true /* made by kind 10 */, "LastDir_Model"},
      {kFolderPriceList, docs + "Price Lists/", true, "LastDir_PriceList"},
      {kFolderCustomData, docs + "Custom Data/", true, "LastDir_CustomData"},
      {kFolderPersonal, docs, true, "LastDir_Personal"},
      {kFolderAutoBackup, docs + "Landscapes/AutoBackup/", true, "LastDir_AutoBackup"},
      {kFolderCommonData, "/.local/share/", true, "LastDir_CommonData"},
      {kFolderGenericText, "/Desktop/", false, "LastDir_GenericText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QString key;
    EXPECT_EQ(app.GetFolderPath(c.kind, &key), home.path() + c.path);
    EXPECT_EQ(app.GetFolderPath(c.kind), home.path() + c.path);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(QFileInfo(home.path() + c.path).isDir(), c.created);
  }
  EXPECT_TRUE(app.GetFolderPath(18).isEmpty());
  EXPECT_TRUE(app.GetFolderPath(-1).isEmpty());
  EXPECT_TRUE(app.ProgramFolder().endsWith('/'));
  uint32_t n = app.NextRunningNumber();
  EXPECT_EQ(app.NextRunningNumber(), n + 1);
  EXPECT_EQ(app.InternString(""), 0);
  int a = app.InternString("Rock");
  EXPECT_GT(a, 0);
  EXPECT_EQ(app.InternString("Rock"), a);
  EXPECT_EQ(app.GetInternedString(a), "Rock");
  EXPECT_TRUE(app.GetInternedString(12345).isEmpty());
}
