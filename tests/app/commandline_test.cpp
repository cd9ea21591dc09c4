/*
 * Runs argument lists through ParseCommandLine and compares the resulting record with an expected
 * one, field by field. Most cases are table rows: a row gives the arguments and only the fields
 * they should change, and a helper puts the program's path in front. Separate tests cover the
 * design extension passed by an edition, the skipped first element, the cut of overlong paths and
 * the two modes computed from the record. The parser is called afresh for each case, so rows don't
 * depend on each other.
 */
#include <gtest/gtest.h>

#include "app/commandline.h"

namespace {

// What a command line should leave behind; fields not named keep the values
// of a command line without arguments.
struct Expected {
  // The initial values are those of a run without arguments, so a row with an empty record demands
  // that its arguments change nothing.
  QString designFile{};
  QString resultFile{};
  QString callerName{};
  QString editDesignFile{};
  bool testMenu = false;
  bool softwareDevice = false;
  bool windowedWalkthrough = false;
  bool frameStats = false;
  bool appendLog = false;
  bool testBump = false;
  bool statsOption = false;
  bool authorMode = false;
  // The size starts at 100 by 100 while authorMode is false, so the size alone doesn't tell
  // whether the mode is on.
  int authorWidth = 100;
  int authorHeight = 100;
};

// The name goes into the failure trace, as all rows share the same checks.
struct Case {
  const char* name;
  QStringList arguments;  // without the program's path
  Expected expected;
};

// Every field is compared, including those a row leaves out, so a switch that also changes
// something else fails. The checks are EXPECTs, so one mismatch doesn't hide the next.
void ExpectRecord(const CmdLine& c, const Expected& e) {
  EXPECT_EQ(c.designFile, e.designFile);
  EXPECT_EQ(c.resultFile, e.resultFile);
  EXPECT_EQ(c.callerName, e.callerName);
  EXPECT_EQ(c.editDesignFile, e.editDesignFile);
  EXPECT_EQ(c.testMenu, e.testMenu);
  EXPECT_EQ(c.softwareDevice, e.softwareDevice);
  EXPECT_EQ(c.windowedWalkthrough, e.windowedWalkthrough);
  EXPECT_EQ(c.frameStats, e.frameStats);
  EXPECT_EQ(c.appendLog, e.appendLog);
  EXPECT_EQ(c.testBump, e.testBump);
  EXPECT_EQ(c.statsOption, e.statsOption);
  EXPECT_EQ(c.authorMode, e.authorMode);
  EXPECT_EQ(c.authorWidth, e.authorWidth);
  EXPECT_EQ(c.authorHeight, e.authorHeight);
}

// The first element stands for the program's path and is skipped by the parser. No extension is
// passed, so the parser's default applies, which the rows below show to be ".hzp".
CmdLine Parse(const QStringList& arguments) {
  return ParseCommandLine(QStringList{"/opt/hortane/hortane-pro"} + arguments);
}

TEST(CommandLine, SwitchesAndArgumentsLeaveTheirValues) {
  // Author mode needs both sides to be at least 100, but the numbers are stored either way: 800x99
  // keeps 800 and 99 with the mode off. In "-800x600" the minus is taken as the separator, so the
  // height is read from "800x600" and becomes 800. After -editdesign, plain arguments fill the
  // result file, the caller's name and the design in turn; the design goes into both design
  // fields, and a further argument replaces it. From then on, a leading slash no longer makes an
  // unknown word a switch.
  const Case cases[] = {
      {"nothing", {}, {}},
      // Every switch, with both prefixes and in any case.
      {"testmenu", {"-testmenu"}, {.testMenu = true}},
      {"software dash", {"-software"}, {.softwareDevice = true}},
      {"software slash upper case", {"/SOFTWARE"}, {.softwareDevice = true}},
      {"window", {"-Window"}, {.windowedWalkthrough = true}},
      {"fps", {"/fps"}, {.frameStats = true}},
      {"appendlog", {"-APPENDLOG"}, {.appendLog = true}},
      {"testbump", {"-testbump"}, {.testBump = true}},
      {"stats sets both flags", {"-stats"}, {.frameStats = true, .statsOption = true}},
      {"all flags together",
       {"-testmenu", "-software", "-window", "-fps", "-appendlog", "-testbump"},
       {.testMenu = true, .softwareDevice = true, .windowedWalkthrough = true,
        .frameStats = true, .appendLog = true, .testBump = true}},
      // Unknown and malformed switches are ignored.
      {"unknown switch", {"-fullscreen", "/p", "-"}, {}},
      {"two dashes are not stripped", {"--software"}, {}},
      {"switch needs the whole name", {"-soft", "-softwares", "-stat"}, {}},
      // author=<width><separator><height>
      {"author x", {"-author=800x600"}, {.authorMode = true, .authorWidth = 800, .authorHeight = 600}},
      {"author comma, any case", {"/AUTHOR=800,600"},
       {.authorMode = true, .authorWidth = 800, .authorHeight = 600}},
      {"author width too small", {"-author=50,600"}, {.authorWidth = 50, .authorHeight = 600}},
      {"author width alone", {"-author=1024"}, {.authorWidth = 1024, .authorHeight = 0}},
      {"author without numbers", {"-author="}, {.authorWidth = 0, .authorHeight = 0}},
      {"author height too small", {"-author=800x99"}, {.authorWidth = 800, .authorHeight = 99}},
      {"author least size", {"-author=100x100"},
       {.authorMode = true, .authorWidth = 100, .authorHeight = 100}},
      {"author leading blank and sign", {"-author= +900x700"},
       // The digits are skipped from the text's start, so the blank is the
       // separator and the height is read from "+900x700".
       {.authorMode = true, .authorWidth = 900, .authorHeight = 900}},
      {"author negative width", {"-author=-800x600"}, {.authorWidth = -800, .authorHeight = 800}},
      {"author huge width is held to the int range", {"-author=99999999999x600"},
       {.authorMode = true, .authorWidth = 2147483647, .authorHeight = 600}},
      {"later author replaces earlier", {"-author=800x600", "-author=10x10"},
       {.authorWidth = 10, .authorHeight = 10}},
      // The design file: any plain argument containing ".hzp".
      {"design file", {"/home/ann/Landscapes/Garden.hzp"},
       {.designFile = "/home/ann/Landscapes/Garden.hzp"}},
      {"design file in any case, with spaces", {"/home/ann/My Garden.HZP"},
       {.designFile = "/home/ann/My Garden.HZP"}},
      {"contains, not ends with", {"C:\\x.hzp.bak"}, {.designFile = "C:\\x.hzp.bak"}},
      {"other plain arguments ignored", {"notes.txt", "/tmp/picture.jpg"}, {}},
      {"last design wins", {"a.hzp", "b.hzp"}, {.designFile = "b.hzp"}},
      {"quotes stay as given", {"\"a b.hzp\""}, {.designFile = "\"a b.hzp\""}},
      {"design file and switches in any order", {"-software", "g.hzp", "-fps"},
       {.designFile = "g.hzp", .softwareDevice = true, .frameStats = true}},
      {"absolute path is not a switch", {"/software.hzp"}, {.designFile = "/software.hzp"}},
      {"dash file name is a switch", {"-g.hzp"}, {}},
      // The hand-over from the photo edition.
      {"editdesign",
       {"-editdesign", "/tmp/r.tmp", "Hortane Photo", "/tmp/d.hzp"},
       {.designFile = "/tmp/d.hzp", .resultFile = "/tmp/r.tmp", .callerName = "Hortane Photo",
        .editDesignFile = "/tmp/d.hzp"}},
      {"editdesign takes any design name", {"/EditDesign", "r", "n", "/tmp/d.tmp"},
       {.designFile = "/tmp/d.tmp", .resultFile = "r", .callerName = "n",
        .editDesignFile = "/tmp/d.tmp"}},
      {"fourth plain argument replaces the third", {"-editdesign", "a", "b", "c", "d"},
       {.designFile = "d", .resultFile = "a", .callerName = "b", .editDesignFile = "d"}},
      {"plain argument before editdesign ignored", {"x", "-editdesign", "a", "b", "c"},
       {.designFile = "c", .resultFile = "a", .callerName = "b", .editDesignFile = "c"}},
      {"design before editdesign is replaced", {"g.hzp", "-editdesign", "a", "b", "c"},
       {.designFile = "c", .resultFile = "a", .callerName = "b", .editDesignFile = "c"}},
      {"editdesign cut short", {"-editdesign", "/tmp/r.tmp"}, {.resultFile = "/tmp/r.tmp"}},
      {"switches between hand-back arguments", {"-editdesign", "a", "-testmenu", "b", "c"},
       {.designFile = "c", .resultFile = "a", .callerName = "b", .editDesignFile = "c",
        .testMenu = true}},
      {"absolute paths in the hand-back data", {"-editdesign", "/r", "/n", "/d"},
       {.designFile = "/d", .resultFile = "/r", .callerName = "/n", .editDesignFile = "/d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRecord(Parse(c.arguments), c.expected);
  }
}

TEST(CommandLine, EachEditionOpensItsOwnDesigns) {
  // Adds the extension to the row, since the same file name is taken or ignored depending on it.
  struct EditionCase {
    const char* name;
    QString extension;
    QStringList arguments;
    Expected expected;
  };
  // "g.hzp" is ignored when the extension is ".hzq", yet "d.hzp" is accepted after -editdesign,
  // where the name isn't checked against the extension.
  const EditionCase cases[] = {
      {"photo design in the photo edition", ".hzq", {"/home/ann/Back Yard.HZQ"},
       {.designFile = "/home/ann/Back Yard.HZQ"}},
      {"full edition's design in the photo edition", ".hzq", {"g.hzp"}, {}},
      {"photo design in the full edition", ".hzp", {"yard.hzq"}, {}},
      {"the hand-over takes any name", ".hzq", {"-editdesign", "r", "n", "d.hzp"},
       {.designFile = "d.hzp", .resultFile = "r", .callerName = "n", .editDesignFile = "d.hzp"}},
  };
  for (const EditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls the parser directly because Parse passes no extension.
    ExpectRecord(ParseCommandLine(QStringList{"/opt/hortane/hortane-photo"} + c.arguments,
                                  c.extension),
                 c.expected);
  }
}

TEST(CommandLine, ProgramPathIsNotAnArgument) {
  // The first element would match as a design file, so an empty result proves that it was skipped.
  // The next line shows that a list without even that element is accepted.
  EXPECT_TRUE(ParseCommandLine({"/opt/garden.hzp"}).designFile.isEmpty());
  EXPECT_TRUE(ParseCommandLine({}).designFile.isEmpty());
}

TEST(CommandLine, LongDesignPathIsKeptUpToTheLimit) {
  // The path comes to 301 characters: 10 for the start, 280 for the long name, 1 for the slash and
  // 10 for the file name.
  const QString dir = "/home/ann/" + QString(280, u'd') + "/";
  const QString path300 = dir + "garden.hzp";
  ASSERT_GT(path300.size(), 259);
  // Paths of a few hundred characters are ordinary here and stay whole.
  EXPECT_EQ(Parse({path300}).designFile, path300);

  // This is 15 characters over the limit: the slash, 10 extra letters and the extension. The cut
  // therefore removes ".hzp" too, and the path still counts as a design because the whole argument
  // is matched before it is shortened.
  const QString tooLong = "/" + QString(CmdLine::kMaxDesignPath + 10, u'a') + ".hzp";
  EXPECT_EQ(Parse({tooLong}).designFile, tooLong.left(CmdLine::kMaxDesignPath));
  // The handed-over design keeps the whole path; only the file to open is cut.
  CmdLine edit = Parse({"-editdesign", "r", "n", tooLong});
  // The two fields differ only when the path is too long; code that needs the complete name must
  // read editDesignFile.
  EXPECT_EQ(edit.editDesignFile, tooLong);
  EXPECT_EQ(edit.designFile.size(), CmdLine::kMaxDesignPath);

  // A cut never leaves half a surrogate pair.
  QString emoji = "/" + QString(CmdLine::kMaxDesignPath - 2, u'a') + QString::fromUtf8("🌳") + ".hzp";
  // Checks the setup: the slash and the letters fill the indexes up to kMaxDesignPath - 2, so the
  // tree's first half is the last unit within the limit and its second half falls outside. The
  // expected result is therefore one unit shorter than the limit.
  ASSERT_TRUE(emoji[CmdLine::kMaxDesignPath - 1].isHighSurrogate());
  EXPECT_EQ(Parse({emoji}).designFile, emoji.left(CmdLine::kMaxDesignPath - 1));
}

TEST(CommandLine, ModesDerivedFromTheRecord) {
  // Holds the answers of the two query methods, which combine several fields of the record.
  struct ModeCase {
    QStringList arguments;
    bool editDesign;
    bool testMenu;
  };
  // Edit mode needs the third hand-over argument; two aren't enough. The test menu is hidden while
  // author mode is on: 800x600 hides it, but 80x600 is too narrow to turn the mode on, so the menu
  // stays.
  const ModeCase cases[] = {
      {{}, false, false},
      {{"-editdesign", "r", "n", "d"}, true, false},
      {{"-editdesign", "r", "n"}, false, false},
      {{"g.hzp"}, false, false},
      {{"-testmenu"}, false, true},
      {{"-testmenu", "-author=800x600"}, false, false},
      {{"-testmenu", "-author=80x600"}, false, true},
  };
  for (const ModeCase& c : cases) {
    // These rows have no name, so the joined arguments identify them in a failure.
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    CmdLine cmdLine = Parse(c.arguments);
    EXPECT_EQ(cmdLine.IsEditDesignMode(), c.editDesign);
    EXPECT_EQ(cmdLine.ShowTestMenu(), c.testMenu);
  }
}

}  // namespace
