#pragma once
// The commands of the Test menu (present only with the "testmenu" switch)
// and a few hidden ones: a forced crash that exercises the crash handler,
// and the Create Objects commands that fill a new design with one object
// for every model or picture of a content folder, so that the whole
// library can be inspected at once.

#include <QString>
#include <functional>
#include <span>

#include "geometry/point.h"

class AppWin;
class Object;
class QWidget;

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

// The range question of the families that do not take every file: the
// first and last index (inclusive) of count files, or false for Cancel.
// Tests install one that answers. An empty one restores the dialog.
using RangeQuestion = std::function<bool(QWidget* parent, const QString& label, int count,
                                         int& first, int& last)>;
RangeQuestion SetRangeQuestion(RangeQuestion question);

bool Handles(int id);
// The forced crash always; a Create Objects command when its class is
// built and has a set-up; the accessories, material and opening tests, the
// preview rebuilds and the logo dialog not (their dialogs, routines and the
// preview manager are not part of this build).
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

}  // namespace TestCommands
