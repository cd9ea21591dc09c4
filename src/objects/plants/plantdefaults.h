#pragma once
// Plant defaults and plant information.
//
// A library plant is described beyond its model file in two places:
//  - the model's resource-information entry (read-only library data):
//    botanical name, planting zones, mature age, mature height and
//    category, read by LookupModelInfo;
//  - the plant defaults table: what the user changed for a model (names,
//    plant key and size text, plan symbol and its scale, starting age, the
//    growth-limit flag). It is per model, shared by every plant of that
//    model, and outlives the design: it is kept in the user's custom-data
//    folder as "temp\PlantDefaults.dat".
//
// Entries are named by the model's file base name (no folder, no
// extension), compared without regard to case: two models of the same file
// name in different folders share one entry.
//
// The file is UTF-16 little-endian text with a byte-order mark, one value
// per line, lines ending with CR LF, ten lines per entry:
//   Plant=%s  Key=%s  Size=%s  Symbol=%s  StartAge=%.2f  UseDfltSym=%d
//   IgnoreLimits=%d  SymbolScale=%.2f  Common=%s  Botanical=%s
// Reading matches the prefixes without regard to case, ignores unknown
// lines and drops the values before the first "Plant=" line; a name met
// twice takes the later values.

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "geometry/point.h"

class ResourceInfo;

// What the user set for one model.
struct PlantDefaultsEntry {
  QString name;  // the model's file base name
  QString key;
  QString size;
  QString symbol;  // a symbol picture path
  float startAge = -1.0f;  // months; -1 when none
  int useDefaultSymbol = 1;
  float symbolScale = 100.0f;  // percent
  int ignoreLimits = 0;
  QString common;
  QString botanical;
};

class PlantDefaults {
 public:
  PlantDefaults();
  ~PlantDefaults();
  PlantDefaults(const PlantDefaults&) = delete;
  PlantDefaults& operator=(const PlantDefaults&) = delete;

  // The entry of a model path, or null.
  PlantDefaultsEntry* Find(const QString& modelPath);
  const PlantDefaultsEntry* Find(const QString& modelPath) const;
  // The entry of a model path, created with the defaults when missing.
  PlantDefaultsEntry& GetEntry(const QString& modelPath);

  // Empty, -1 and 0 when the model has no entry.
  QString GetSymbol(const QString& modelPath) const;
  float GetStartAge(const QString& modelPath) const;
  int GetIgnoreLimits(const QString& modelPath) const;

  // Each creates the model's entry when missing. A null symbol clears it.
  void SetSymbol(const QString& modelPath, const QString& symbol);
  void SetCommon(const QString& modelPath, const QString& common);
  void SetBotanical(const QString& modelPath, const QString& botanical);
  void SetUseDefaultSymbol(const QString& modelPath, int useDefaultSymbol);
  void SetStartAge(const QString& modelPath, float startAge);
  void SetIgnoreLimits(const QString& modelPath, int ignoreLimits);
  // The legend's key and size and the symbol's scale of the model.
  void SetKey(const QString& modelPath, const QString& key);
  void SetSize(const QString& modelPath, const QString& size);
  void SetSymbolScale(const QString& modelPath, float scale);
  // The size of the model's entry; empty without an entry (none is made).
  QString GetSize(const QString& modelPath) const;
  // The entry's use-default-symbol flag; true without an entry (none is
  // made).
  bool GetUseDefaultSymbol(const QString& modelPath) const;
  // The entry's key when it has one; otherwise the key made from the
  // model's botanical name in the resource information (empty without
  // one). No entry is made.
  QString GetKey(const QString& modelPath) const;
  // Copies every value of the record but its name into the entry the
  // record's name picks (created when missing).
  void SetEntry(const PlantDefaultsEntry& record);

  // The values a plant of the model starts with; true when the model has an
  // entry. An empty key is derived from the entry's botanical name, or when
  // that is empty too from the model's resource information. Without an
  // entry: empty size and names, flag 1, scale 100, ignore-limits 0 and the
  // key of the resource information's botanical name. Outputs may be null.
  bool ApplyToPlant(const QString& modelPath, QString* key, QString* size, int* useDefaultSymbol,
                    float* symbolScale, int* ignoreLimits, QString* common,
                    QString* botanical) const;

  // The table's file in the custom-data folder; empty without one.
  static QString FilePath();
  // Replaces the table by the file's entries. A file that cannot be opened
  // leaves the table as it is (false).
  bool Load();
  bool LoadFile(const QString& path);
  // Writes every entry in table order, creating the folders and replacing
  // the old file. A file that cannot be written is logged ("Error writing
  // %s") and the table kept (false).
  bool Save() const;
  bool SaveFile(const QString& path) const;

  // Deletes every entry.
  void Clear();

  // The entries in insertion order (the file's order).
  const std::vector<std::unique_ptr<PlantDefaultsEntry>>& Entries() const { return entries_; }

  // The longest line the file holds; longer values are cut on writing.
  static constexpr int kMaxLine = 1024;

 private:
  std::vector<std::unique_ptr<PlantDefaultsEntry>> entries_;
  QHash<QString, int> index_;  // case-folded name -> position in entries_
};

// A plant key of at most four capital letters from a botanical name:
// "Acer rubrum" gives ACRU, "Buxus" BUXU; empty when no word of three or
// more letters remains.
QString MakePlantKey(const QString& botanical);

// The plant information of a model's resource-information entry (columns
// "Filename", "Category", "Botanical Name", "Zones", "Mature Age" in years,
// "Mature Height" in inches). True when the entry holds at least the four
// values. Not found: empty texts and 0. The base name output always gets
// the path's file base name. Outputs may be null.
bool LookupModelInfo(const QString& modelPath, QString* baseName, QString* botanical,
                     QString* zones, float* matureAgeMonths, float* matureHeight,
                     QString* category);

// The resource information that LookupModelInfo reads: the application's
// table, registered by the application at start-up (tests register their
// own). None by default. Returns the previous one.
ResourceInfo* SetPlantResourceInfo(ResourceInfo* info);
ResourceInfo* GetPlantResourceInfo();

// The application's plant defaults table: one for the program, loaded when
// a scene is made (SceneEnvironment::LoadPlantDefaults) and saved after
// every normal save of a design.
PlantDefaults& GetPlantDefaults();

// What plants read of the application's settings: the design's plant growth
// in months and the materials-list option "ML_PlantBotNames" (botanical
// names after the common names). The application registers its source at
// start-up; without one the growth is 0 and the option off.
class PlantSettingsSource {
 public:
  virtual ~PlantSettingsSource();
  virtual float GetPlantGrowth() const = 0;
  virtual bool GetPlantBotanicalNamesInList() const = 0;
  // The design's sun direction (the way its light travels); none by
  // default.
  virtual Point3 GetSunDirection() const { return Point3(); }
};

// Returns the previous source; null: none.
PlantSettingsSource* SetPlantSettingsSource(PlantSettingsSource* source);
float GetPlantGrowth();
bool GetPlantBotanicalNamesInList();
Point3 GetPlantSunDirection();
