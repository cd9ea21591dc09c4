#pragma once
// The commands of the Test menu (present only with the "testmenu" switch)
// and a few hidden ones: a forced crash that exercises the crash handler,
// and the Create Objects commands that fill a new design with one object
// for every model or picture of a content folder, so that the whole
// library can be inspected at once.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <span>

#include "geometry/point.h"
#include "ui/entrydlgs.h"

class AppWin;
class Object;
class QComboBox;
class QLineEdit;
class QRadioButton;
class ResourceInfo;
class QWidget;

// "Create Test Objects": which files of a folder a test command makes
// objects of, all of them or an inclusive range of indices. The range and
// the choice are remembered per type in the profile ("TESTDLG_" + type +
// "_" + "Start", "End", "All").
class CreateTestObjDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4423;
  static constexpr int kChoiceAll = 0;
  static constexpr int kChoiceRange = 1;

  // The remembered range (default: every file), corrected to the count.
  CreateTestObjDlg(QWidget* parent, const QString& typeName, int count);
  ~CreateTestObjDlg() override;

  int GetStart() const { return start_; }
  int GetEnd() const { return end_; }
  int GetChoice() const { return choice_; }
  // The radio buttons: the edit boxes are enabled only for the range.
  void SetChoice(int choice);
  // OK: the typed range read and corrected, then remembered.
  void accept() override;

  QRadioButton* GetAllButton() const { return all_; }
  QRadioButton* GetRangeButton() const { return range_; }
  QLineEdit* GetStartEdit() const { return startEdit_; }
  QLineEdit* GetEndEdit() const { return endEdit_; }

 protected:
  void ValidateFields() override;

 private:
  // With the range: the start within the files, the end not before the
  // start and within the files; with all: every file. The edit boxes show
  // the result.
  void CorrectRange();

  QString prefix_;
  int count_ = 0;
  int start_ = 0;
  int end_ = 0;
  int choice_ = kChoiceAll;
  QRadioButton* all_ = nullptr;
  QRadioButton* range_ = nullptr;
  QLineEdit* startEdit_ = nullptr;
  QLineEdit* endEdit_ = nullptr;
};

// "Create Accessories": the category whose accessories the accessories test
// makes (remembered as "TESTACC_CATEGORY"). At OK the caller's list keeps
// only the accessories whose library entry lists that category, in order.
class CreateTestAccessoryDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4432;

  // `info`: the library information the categories are looked up in (null:
  // the application's).
  CreateTestAccessoryDlg(QWidget* parent, QStringList& accessories, const QStringList& categories,
                         ResourceInfo* info = nullptr);
  ~CreateTestAccessoryDlg() override;

  int GetCategory() const { return category_; }
  void accept() override;

  QComboBox* GetCategoryBox() const { return box_; }

  // The accessories (model files) whose entry in the library information
  // lists the category (without regard to case), in their order; one
  // without an entry goes, and so does everything without the information.
  static QStringList KeepCategory(const QStringList& accessories, const QString& category,
                                  ResourceInfo* info);

 private:
  QStringList& accessories_;
  QStringList categories_;
  ResourceInfo* info_ = nullptr;
  int category_ = 0;
  QComboBox* box_ = nullptr;
};

namespace TestCommands {

enum : int {
  kForceCrash = 1223,
  kCreateAccessories = 1200,
  kDeckStylePreviews = 1231,
  kFenceStylePreviews = 1246,
  kLogoDialog = 1029,
};

// One Create Objects command: the class it creates (by name) and the label
// the range question shows, its content folders (stored form), the distance
// between neighbours, the row limit, whether it always takes every file,
// and the size of each object where the class needs one (symbols).
struct TestObjectFamily {
  int command;
  const char* menuText;  // null: no menu item
  const char* className;
  int classId;
  const char* label;
  std::span<const char16_t* const> folders;
  int spacing;
  int rowLimit;
  bool allFiles;
  int objectSize;  // 0: the object's own
};

std::span<const TestObjectFamily> TestObjectFamilies();
const TestObjectFamily* FindTestObjectFamily(int command);

// The position of the next object: x moves on by the spacing; when that
// takes it beyond the row limit (strictly), x returns to 0 and z moves on
// by the spacing. The first object stands at (0, 0, 0).
void StepTestObjectPosition(Point3& position, int spacing, int rowLimit);

// Sets up a new object of a family's class from its file at the position
// (the class's own set-up from a file, with its default properties). False
// when the file cannot be used. Each object subsystem registers the one of
// its class; a family is available only once its class is built and has
// one.
using TestObjectSetup = std::function<bool(Object& object, const QString& file,
                                           const Point3& position,
                                           const TestObjectFamily& family)>;
void RegisterTestObjectSetup(int classId, TestObjectSetup setup);
void UnregisterTestObjectSetup(int classId);

// The step that hands the program to its crash handler, as an unhandled
// fault does (by default the segmentation signal). Tests install one that
// records. An empty one restores the default. Returns the previous one.
using CrashTrigger = std::function<void()>;
CrashTrigger SetCrashTrigger(CrashTrigger trigger);

// The range question of the families that do not take every file, of the
// material and of the wall-object tests: the first and last index
// (inclusive) of count files, or false for Cancel. By default
// CreateTestObjDlg asks. Tests install one that answers. An empty one
// restores the dialog.
using RangeQuestion = std::function<bool(QWidget* parent, const QString& label, int count,
                                         int& first, int& last)>;
RangeQuestion SetRangeQuestion(RangeQuestion question);

// The category question of "Create Accessories": narrows the accessory
// files to those of the chosen category, or false for Cancel. By default
// CreateTestAccessoryDlg asks. Tests install one that answers. An empty
// one restores the dialog.
using CategoryQuestion = std::function<bool(QWidget* parent, QStringList& accessories,
                                            const QStringList& categories)>;
CategoryQuestion SetCategoryQuestion(CategoryQuestion question);

// ---- The material tiles: one 48-inch square region per picture file of
// the folders, in rows 60 inches apart, under a progress dialog that can
// cancel (which leaves an empty new design).

// The commands and their folder lists (stored form, separated by commas).
struct TestMaterialCommand {
  int command;
  const char* menuText;
  const char16_t* folders;
};
std::span<const TestMaterialCommand> TestMaterialCommands();

// More textures than this are shrunk to 128 x 128 to fit into memory.
inline constexpr int kMaxFullSizeTextures = 100;

// Sets up one tile: a new object of the region class from the square
// outline (its four corners in order) with the class's default properties,
// its material given the texture of the picture file (shrunk when asked).
// False when the tile cannot be made. The region subsystem registers it;
// the material tests are available only once it has.
using TestTileSetup = std::function<bool(Object& region, const std::array<Point3, 4>& outline,
                                         const QString& textureFile, bool shrink)>;
TestTileSetup SetTestTileSetup(TestTileSetup setup);

// The routine of the material commands over a folder list. Returns the
// tiles left in the design.
int CreateTestMaterials(const QString& folderList, QWidget* parent);

// ---- The wall objects: windows, doors and house lights along rows of
// test buildings 3000 inches long and 240 deep, 960 inches apart.

struct TestWallObjectKind {
  int command;
  const char* menuText;
  const char* className;
  int classId;
  const char16_t* folder;
  float gap;        // the space before and after each object
  float height;     // above the floor (windows and doors)
};
std::span<const TestWallObjectKind> TestWallObjectKinds();
inline constexpr float kTestBuildingLength = 3000.0f;
inline constexpr float kTestBuildingDepth = 240.0f;
inline constexpr float kTestBuildingRowStep = 960.0f;

// Sets up a wall object of the kind from its model file at the position
// (a window or door at its height above the floor; a house light from the
// class's default list with that file as its model). False when it cannot.
// Each subsystem registers the one of its class.
using TestWallObjectSetup = std::function<bool(Object& object, const QString& file,
                                               const Point3& position,
                                               const TestWallObjectKind& kind)>;
void RegisterTestWallObjectSetup(int classId, TestWallObjectSetup setup);
// Sets up a test building from its four outline corners.
using TestBuildingSetup = std::function<bool(Object& building,
                                             const std::array<Point3, 4>& outline)>;
TestBuildingSetup SetTestBuildingSetup(TestBuildingSetup setup);

// The routine of the wall-object commands. Returns the objects made.
int CreateTestWallObjects(const TestWallObjectKind& kind, QWidget* parent);

bool Handles(int id);
// The forced crash always; a Create Objects command when its class is
// built and has a set-up (the accessories test likewise for accessories);
// the material tests once regions are built and their tile set-up is
// registered; the wall-object tests once buildings and the kind's class are
// built and both set-ups are registered. The preview rebuilds not (the
// preview manager is not part of this build).
bool IsAvailable(int id);
void Run(int id, AppWin& frame);
void Run(int id, QWidget* frame);

// The forced crash: outside the walkthrough, after "Are you sure you want
// to force a crash dump?" is answered Yes and the save prompt is not
// cancelled, logs "CrashTest: Forcing a crash" and triggers the crash.
void ForceCrash();

// A Create Objects command without the availability test: outside the
// walkthrough and unless the save prompt is cancelled, a new design with
// one object per chosen file, in rows. Returns the objects created.
int CreateTestObjects(const TestObjectFamily& family, QWidget* parent);

// "Create Accessories" without the availability test: outside the
// walkthrough and unless the save prompt is cancelled, a new design with
// one accessory per model file of the library's accessory folder whose
// entry lists the category the user chooses, in rows. Returns the
// accessories made.
int CreateTestAccessories(QWidget* parent);

}  // namespace TestCommands
