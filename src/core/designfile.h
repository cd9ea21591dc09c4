#pragma once
// The design file (".hzp"; ".hzq" in the photo edition): one UTF-16 text
// file per design, with a byte-order mark and CR LF line ends, holding in
// this order:
//   CustomDataOffset=0000000000   (the offset of appended custom data)
//   FileVersion=209               (409 in the photo edition)
//   [Settings]=600 ...            the design's settings
//   [Layers]=n ...                the layers
//   [SceneObjects]=0 ...          the objects, END_OBJECTS, the type filter
//   [DefaultProps]=n ...          the default properties of the types
//   [ViewSettings 0]= ...         the saved views
//   [PriceList]=                  the price list lines up to "[End]"
//   [Thumbnail]=                  (optional) a 128 x 128 preview picture
//   custom data                   (archives only)
// The scene writes and reads it (SceneDocument::Save, SceneDocument::Open in
// scene_file.cpp); this header holds what those need besides the scene:
// the version rules and the hooks through which the design file reaches
// the settings, the main view, the main window and the messages, which
// live above the model.

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "platform/fileio.h"
#include "util/edition.h"

class PersistStream;
class Scene;

// The versions written: edition x 100 + revision (the full edition's and
// the photo edition's). Each edition reads only its own edition's files.
inline constexpr uint32_t kDesignFileVersion = 209;
inline constexpr uint32_t kPhotoDesignFileVersion = 409;
// The version this process writes, and the extension of its designs
// (".hzp", the photo edition ".hzq").
uint32_t CurrentDesignFileVersion(Edition edition = CurrentEdition());
QString DesignFileExtension(Edition edition = CurrentEdition());
// The value of the "[Settings]" header.
inline constexpr int32_t kDesignSettingsVersion = 600;
// The largest design file read, in bytes.
inline constexpr int64_t kMaxDesignFileBytes = 0x7FFFFFFF;

// String ids of the design file's texts.
enum DesignStringId : int {
  kIdErrorOpening = 6138,      // "Error opening %s"
  kIdInvalidDesign = 6167,     // "Invalid landscape file: %s"
  kIdImported = 6176,          // "Your file has been imported successfully. ..."
  kIdTooOld = 6178,            // "Sorry, but that file was created using a much older ..."
  kIdSaveChanges = 6205,       // "The landscape has been modified. ..."
  kIdUntitled = 7031,          // "Untitled"
  kIdNoAutoBackupSave = 7218,  // "You cannot save to the AutoBackup folder. ..."
  kIdSavingFile = 7219,        // "Saving %s"
  kIdSavingBackup = 7220,      // "Saving auto backup..."
  kIdOtherEdition = 8586,      // "That file cannot be opened here. Please use %s to open it."
  kIdNewerVersion = 8587,      // "That file was saved from a newer version of %s. ..."
  kIdImportedLibrary = 8588,   // "Your file has been imported. However, ..."
  kIdDamagedDesign = 9994,     // "The file %s is damaged: ..." (path, objects read)
  kIdArchiveFailed = 9995,     // "The archive %s could not be written: %s" (path, cause)
  kIdArchiveSavedWithout = 9996,  // "%s was saved without ...: %s" (path, cause)
};

// Message box types (the button set and the icon, or-ed together); the
// answers are those of core/scenehooks.h (kMessageIdYes, ...).
enum DesignBoxType : int {
  kBoxOk = 0x0,
  kBoxYesNoCancel = 0x3,
  kBoxIconError = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconWarning = 0x30,
  kBoxIconInformation = 0x40,
};

// What a file version means to this program.
struct DesignVersionVerdict {
  bool load = false;
  // Refused: the message, shown as an error box (true) or a message box
  // with an error icon (false), and its argument kind.
  int messageId = 0;
  bool errorBox = true;
  enum class Argument { kNone, kFileName, kEditionName } argument = Argument::kNone;
  QString editionName;
  // Loaded: an older file is an import; the old library names are mapped
  // through the rename table of old designs.
  bool import = false;
  bool useImportRenames = false;
  int importMessageId = 0;
};
// The full edition reads its own revisions 6 to 9 and the files of
// edition 300; the photo edition reads only its own revisions 6 to 9.
DesignVersionVerdict JudgeDesignVersion(uint32_t version, Edition edition = CurrentEdition());

// The display name of the edition that writes files of a version's
// edition (2: this program, 4: the photo edition; 3 and 5: the other two
// editions of the family).
QString DesignEditionName(int edition);
// The display name of this program.
QString DesignProgramName();

// ---- What the design file needs above the model.
//
// The application registers an implementation at start-up; tests register
// fakes. The base class is what a program without a window does: messages
// go to the log, nothing is shown, the save dialog is cancelled, and the
// design's settings and saved views are kept as the text they were read
// as and written back unchanged.
class DesignFileHooks {
 public:
  virtual ~DesignFileHooks();

  // App::ErrorMessage: the string id's text formatted with the argument,
  // logged and shown in an error box. (Message boxes that ask go through
  // the scene's frame, core/scenehooks.h.)
  virtual void ErrorMessage(int stringId, const QString& argument);
  // App::WriteErrorMessage: the message of a failed write naming the cause.
  virtual void WriteErrorMessage(const QString& path, platform::FileErrorCause cause);
  // A message already formatted (it names a file and what happened to it),
  // logged and shown in a box of the type (kBox...: buttons and icon).
  virtual void ShowMessageText(const QString& text, int type);
  // The save dialog; false when cancelled.
  virtual bool PromptForFile(QString& path);

  // The main window.
  virtual void BeginWait() {}
  virtual void EndWait() {}
  virtual void RepaintMainWindow() {}
  virtual QString GetHelpText() { return QString(); }
  virtual void SetHelpText(const QString& text) {}
  virtual void AddToRecentFiles(const QString& path) {}
  // The program was started to edit a design for the photo edition.
  virtual bool IsEditDesignMode() { return false; }
  // Some window holds the mouse capture (no backup is made then).
  virtual bool HasMouseCapture() { return false; }

  // Program options.
  virtual bool IsAutoBackupEnabled() { return false; }
  virtual int GetAutoBackupMinutes() { return 10; }

  // The design's settings ("[Settings]"): written, read (the reader skips
  // to its header) and reloaded from the program options for a new
  // design. False: not handled here, the scene keeps the block's text.
  virtual bool SaveSettings(PersistStream& stream) { return false; }
  virtual bool LoadSettings(PersistStream& stream) { return false; }
  virtual void ReloadSettings() {}
  // The saved views ("[ViewSettings %d]" ... "SavedViews"), with the same
  // meaning of false; the preview picture ("[Thumbnail]" and its byte
  // block): false when none was written.
  virtual bool SaveViews(PersistStream& stream) { return false; }
  virtual bool LoadViews(PersistStream& stream) { return false; }
  virtual bool SaveThumbnail(PersistStream& stream) { return false; }
  // The view's window resets itself for a new design; the view record
  // pending for the scene is released.
  virtual void ResetView() {}

  // Further parts of a design that live above the model.
  // PlantDefaults::Save.
  virtual void SavePlantDefaults() {}
  // The whole terrain is marked for rebuilding (heights and regions).
  virtual void InvalidateTerrain() {}
  // SceneDocument::Clear: the resources no longer used are unloaded.
  virtual void UnloadUnusedResources() {}
};

// The registered hooks; never null (the base class without a
// registration).
DesignFileHooks* GetDesignFileHooks();
// Registers hooks (null restores the base class); returns the previous
// registration.
DesignFileHooks* SetDesignFileHooks(DesignFileHooks* hooks);

// The path of the automatic backup of a design: the AutoBackup folder, the
// design's file title (or "Untitled"), "_AutoBackup" unless the title
// already ends with it (any case), and the design extension.
QString MakeAutoBackupPath(const QString& designPath, const QString& autoBackupFolder);
// Two folders are the same, without regard to case or separators.
bool SameFolderNoCase(const QString& a, const QString& b);

// The string-table text of the id with its "%s" placeholders filled by the
// arguments in order (an argument is not searched for placeholders itself).
QString FormatMessageArgs(int stringId, std::initializer_list<QString> arguments);
