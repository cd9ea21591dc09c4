// Who each edition is: its names, its section of default.ini, its help book,
// the programs it starts, and the 3D designer a photo edition may name.

#include "app/editionidentity.h"

#include <gtest/gtest.h>

#include "platform/inifile.h"

namespace {

// Both folders end in a slash because the expectations below append a name directly: kProgram +
// "help/index.html" gives /opt/hortane/share/help/index.html. They differ from each other, so a
// program looked up beside the help files would fail a check.
const QString kProgram = QStringLiteral("/opt/hortane/share/");
const QString kPrograms = QStringLiteral("/opt/hortane/bin/");

// Builds an identity from ini text given by the test. The parsed IniFile lives only for this call,
// so the pointer in the inputs is good only while MakeProgramIdentity runs; the returned value has
// to stand without it.
ProgramIdentity Identity(Edition edition, const QString& ini, bool devLayout = false) {
  platform::IniFile defaults;
  defaults.LoadFromText(ini);
  ProgramIdentityInputs in;
  in.edition = edition;
  in.programFolder = kProgram;
  in.programsFolder = kPrograms;
  in.devLayout = devLayout;
  in.defaults = &defaults;
  return MakeProgramIdentity(in);
}

TEST(EditionIdentity, EachEditionHasItsOwnNamesSectionAndHelpBook) {
  // Both editions' sections are present at once with different update texts, so reading the wrong
  // one shows up. The tutorials address stands only in [Default], which both editions must reach.
  const QString ini = QStringLiteral(
      "[Default]\nTutorialsWebsite=https://tutorials.example.com\n"
      "[Default_3D]\nupdates=https://example.com/pro\n"
      "[Default_PHOTO]\nupdates=https://example.com/photo\n");
  struct Case {
    Edition edition;
    const char* name;
    const char* section;
    const char* help;
    const char* updates;
  };
  const Case cases[] = {
      {Edition::Pro, "Hortane Pro", "Default_3D", "help/index.html", "https://example.com/pro"},
      {Edition::Photo, "Hortane Photo", "Default_PHOTO", "help/photo/index.html",
       "https://example.com/photo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramIdentity id = Identity(c.edition, ini);
    EXPECT_EQ(id.displayName, QString::fromUtf8(c.name));
    EXPECT_EQ(id.titleBase, QString::fromUtf8(c.name) + " by Quorvane");
    EXPECT_EQ(id.defaultsSection, QString::fromUtf8(c.section));
    // The free function and the identity's own field must name the same section, or callers of the
    // two would read different settings.
    EXPECT_EQ(EditionDefaultsSection(c.edition), QString::fromUtf8(c.section));
    EXPECT_EQ(id.helpFilePath, kProgram + c.help);
    EXPECT_EQ(id.updatesText, QString::fromUtf8(c.updates));
    EXPECT_EQ(id.tutorialsWebsite, QStringLiteral("https://tutorials.example.com"));
    EXPECT_EQ(id.picEditorExecutable, kPrograms + "dantrel");
  }
}

TEST(EditionIdentity, OnlyTheFullEditionStartsTheOtherEdition) {
  // Both sections carry the same PhotoTestDir, so the empty result for the photo edition comes
  // from the edition itself and not from a missing key.
  const QString ini = QStringLiteral("[Default_3D]\nPhotoTestDir=/dev/photo\n"
                                     "[Default_PHOTO]\nPhotoTestDir=/dev/photo\n");
  EXPECT_EQ(Identity(Edition::Pro, ini).photoExecutable, kPrograms + "hortane-photo");
  // The folder in the ini text has no closing slash, yet the expected path has one before the
  // program name, so the join must supply it. Without the developer layout the same key has no
  // effect, as the check before this one shows.
  EXPECT_EQ(Identity(Edition::Pro, ini, true).photoExecutable,
            QStringLiteral("/dev/photo/hortane-photo"));
  for (bool devLayout : {false, true}) {
    const ProgramIdentity photo = Identity(Edition::Photo, ini, devLayout);
    EXPECT_TRUE(photo.photoExecutable.isEmpty());
    EXPECT_FALSE(photo.designer.IsConfigured());
  }
  // The full edition has no designer whatever its section says.
  const ProgramIdentity pro =
      Identity(Edition::Pro, QStringLiteral("[Default_3D]\nDesigner=builder\n"));
  EXPECT_FALSE(pro.designer.IsConfigured());
  EXPECT_EQ(pro.designer.icon, 0);
}

TEST(EditionIdentity, TheDesignerIsReadOnlyWhenDefaultIniNamesOne) {
  struct Case {
    const char* name;
    const char* section;  // the lines of [Default_PHOTO]
    bool devLayout;
    const char* executable;
    const char* extension;
    int icon;
  };
  // The expected icon is 123 plus DesignerIcon: 4 gives 127, and a missing key gives 123. Without
  // an accepted designer it is 0, even when the ini text sets 4.
  const Case cases[] = {
      {"none", "DesignerIcon=4\nDesignerSceneExt=abc\n", false, "", "", 0},
      {"extension gets its point", "Designer=builder\nDesignerSceneExt=abc\nDesignerIcon=4\n",
       false, "/opt/hortane/bin/builder", ".abc", 127},
      {"extension with its point", "Designer=builder\nDesignerSceneExt=.abc\n", false,
       "/opt/hortane/bin/builder", ".abc", 123},
      {"no extension, no icon", "Designer=builder\n", false, "/opt/hortane/bin/builder", "",
       123},
      {"developer's folder", "Designer=builder\nDesignerTestDir=/dev/builder\n", true,
       "/dev/builder/builder", "", 123},
      {"test folder outside the developer layout", "Designer=builder\nDesignerTestDir=/dev/b\n",
       false, "/opt/hortane/bin/builder", "", 123},
      // Without a folder the program is still taken from beside this one,
      // never looked for along the search path.
      {"developer layout without a folder", "Designer=builder\n", true,
       "/opt/hortane/bin/builder", "", 123},
      // A program named with a path is no designer: it could run anything.
      {"path instead of a name", "Designer=../../usr/bin/tool\nDesignerIcon=4\n", false, "", "",
       0},
      {"parent folder", "Designer=..\n", false, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DesignerName is part of every case, so an empty name in the result can only come from a
    // designer that was not named or not accepted.
    const QString ini = QStringLiteral("[Default_PHOTO]\nDesignerName=Builder 3D\n") + c.section;
    const DesignerProgram designer = Identity(Edition::Photo, ini, c.devLayout).designer;
    EXPECT_EQ(designer.executable, QString::fromUtf8(c.executable));
    EXPECT_EQ(designer.IsConfigured(), designer.executable.size() > 0);
    EXPECT_EQ(designer.extension, QString::fromUtf8(c.extension));
    EXPECT_EQ(designer.icon, c.icon);
    EXPECT_EQ(designer.name, designer.IsConfigured() ? QStringLiteral("Builder 3D") : QString());
  }
}

// The inputs' defaults are left unset here. The developer layout is on, so a test folder would be
// wanted but none can be read; the picture editor is still found, since its path needs only
// programsFolder.
TEST(EditionIdentity, AMissingDefaultIniLeavesEveryValueEmpty) {
  ProgramIdentityInputs in;
  in.edition = Edition::Photo;
  in.programFolder = kProgram;
  in.programsFolder = kPrograms;
  in.devLayout = true;
  const ProgramIdentity id = MakeProgramIdentity(in);
  EXPECT_TRUE(id.updatesText.isEmpty());
  EXPECT_TRUE(id.tutorialsWebsite.isEmpty());
  EXPECT_EQ(id.picEditorExecutable, kPrograms + "dantrel");
  EXPECT_FALSE(id.designer.IsConfigured());
  EXPECT_EQ(id.designer.icon, 0);
}

}  // namespace
