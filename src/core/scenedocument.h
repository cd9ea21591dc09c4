#pragma once
// The scene's design file: saving, opening, a new design, clearing the
// scene, the prompt to save changes and the automatic backup, with the
// design's path, archive flag, untouched mark, file version, backup time,
// price list and back picture, and the settings and views kept as text.
// The scene owns one (Scene::Document).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/materialslist.h"

class MemStream;
class Object;
class PersistStream;
class Scene;
class SceneBackPicture;

class SceneDocument {
 public:
  explicit SceneDocument(Scene& scene);
  ~SceneDocument();
  SceneDocument(const SceneDocument&) = delete;
  SceneDocument& operator=(const SceneDocument&) = delete;

  // Writes the design to the path; true when the whole file was written
  // and put in place. A copy-only save (archive, backups, exports) leaves
  // the design's path and marks alone.
  bool Save(const QString& path, bool autoBackup, bool withThumbnail, bool copyOnly,
            bool embedCustomData, bool addToRecent);
  // Opens a design; false (the open design left as it was) when the file
  // cannot be read or its version is refused.
  bool Open(const QString& path);
  // Reads a design already in memory (text mode and byte-order mark as in
  // the file); the path names it. Open's work after the file was read.
  bool OpenFromStream(MemStream& stream, const QString& path);
  // A new, empty, untouched design.
  void NewDocument();
  // Empties the scene.
  void Clear();
  // Asks whether to save a modified design; false when the user cancels.
  bool QuerySaveChanges(int messageId = 6205);
  // The automatic backup, tested on every frame outside the walkthrough.
  void CheckAutoBackup();
  // Reads "CustomDataOffset" and, when not 0, the custom data it points
  // to (the stream returns to where it was); true when there was some.
  bool ReadCustomData(PersistStream& stream);

  // ---- The design's events, sent as the scene's notifications.

  // Sends event 0, marks the design modified (event 2) and repaints the
  // view at once.
  void OnGrowthChanged();
  // Sends event 1.
  void OnSettingsChanged();
  // After every execute, undo and redo of the command history: marks the
  // scene changed; for a command that changes the design also marks it
  // modified and sends event 2.
  void OnCommandExecuted(bool changesDocument);
  // Sends event 4 with the object.
  void NotifyGroundObjectChanged(Object& object);

  // 209 (409 in the photo edition) from construction, after every new
  // design, open and save; while a design is read, the version read.
  uint32_t GetFileVersion() const { return fileVersion_; }
  void SetFileVersion(uint32_t version) { fileVersion_ = version; }
  const QString& GetDesignPath() const { return designPath_; }
  void SetDesignPath(const QString& path) { designPath_ = path; }
  // The path is the text of "Untitled".
  bool IsUntitled() const;
  // The opened file carried custom data (or a paste brought scene custom
  // data): every save appends the custom data.
  bool IsArchive() const { return archive_; }
  void SetArchive(bool on) { archive_ = on; }
  // A new design not yet modified.
  bool IsUntouched() const;
  void ClearUntouched() { untouched_ = false; }
  uint32_t GetLastBackupTime() const { return lastBackupMs_; }
  void SetLastBackupTime(uint32_t ms) { lastBackupMs_ = ms; }
  // The design's price list.
  MaterialsList& GetPriceList() { return priceList_; }
  const MaterialsList& GetPriceList() const { return priceList_; }

  // The photograph behind the design (photo edition): made at the scene's
  // construction when a back-picture factory is installed, made anew by
  // every new design, applied again by every open; null in the full
  // edition. ResetBackPicture drops it and, when asked, makes it anew.
  SceneBackPicture* GetBackPicture() const { return backPicture_.get(); }
  void ResetBackPicture(bool remake);

 private:
  Scene& scene_;
  uint32_t fileVersion_;
  QString designPath_;
  bool archive_ = false;
  bool untouched_ = false;
  uint32_t lastBackupMs_ = 0;
  MaterialsList priceList_;
  // The design's settings and saved views as text, kept while no reader of
  // them is registered (designfile.h), so that they are written back.
  std::vector<QString> keptSettings_;
  std::unique_ptr<SceneBackPicture> backPicture_;
  std::vector<QString> keptViews_;
};
