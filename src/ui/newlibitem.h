#pragma once
// The writers of new library items: the end of the library wizards (model
// creation, model import, picture import, plant creation).
//
// A new item lives in the user's Custom Data folder, in the sub-folder of
// its type, where the library browser finds the user's own items. Each
// writer saves the item (a model in the program's model format, or a
// picture in the format of the destination's extension), writes the plant
// information file beside a plant item, refreshes every cache that may
// hold an older file of the same name (models, textures, the preview),
// tells the design's objects, makes the new file the default of the type's
// add tool, optionally deletes the selection as one undoable step and
// takes the type's add tool.
//
// A destination outside the type's folder is refused with a message, and
// so is a name holding path separators or "..": an item is never written
// anywhere else. A failed write is reported with the destination and
// answered false.

#include <QString>
#include <vector>

class Model;
class Plant;
class PlantInfoWizPage;
class QWidget;

// The model types, in the order the wizards list them.
enum ModelType : int {
  kModelAccessory = 0,
  kModelBaluster = 1,
  kModelColumn = 2,
  kModelDoor = 3,
  kModelFenceGate = 4,
  kModelPanelFence = 5,
  kModelPanelGate = 6,
  kModelFountain = 7,
  kModelHouseLight = 8,
  kModelLandscapeLight = 9,
  kModelPlant = 10,
  kModelPoolAccessory = 11,
  kModelPoolLight = 12,
  kModelRock = 13,
  kModelWaterfall = 14,
  kModelWindow = 15,
};
inline constexpr int kModelTypeCount = 16;

// The picture types, in the order the picture import wizard lists them.
enum PictureType : int {
  kPictureDeckFence = 0,
  kPictureHedge = 1,
  kPictureHeightMap = 2,
  kPictureOverlay = 3,
  kPicturePicture = 4,
  kPicturePoolCoping = 5,
  kPicturePoolDecking = 6,
  kPicturePoolFinish = 7,
  kPicturePoolTile = 8,
  kPicturePlant = 9,
  kPictureRegion = 10,
  kPictureRetWall = 11,
  kPictureRockery = 12,
  kPictureRoofing = 13,
  kPictureSiding = 14,
  kPictureTerrain = 15,
};
inline constexpr int kPictureTypeCount = 16;

// The photo edition's own types: two model types (accessory, light) and
// five picture types (the background photograph, other photos, plants,
// region materials, edging and retaining wall materials). The type tables
// below answer for the running edition.
inline constexpr int kPhotoModelTypeCount = 2;
inline constexpr int kPhotoPictureBackground = 0;
inline constexpr int kPhotoPicturePlant = 2;
inline constexpr int kPhotoPictureTypeCount = 5;

inline constexpr int kDefaultModelType = kModelAccessory;
inline constexpr int kDefaultPictureType = kPictureRegion;

// ---- The type tables. A model type outside the edition's reads as the
// full edition's Accessory; a picture type outside the edition's has the
// bare Custom Data folder and no class.

// The type's name ("Accessory", "Plant", ...).
QString ModelTypeName(int type);
// The type's library folder: the Custom Data folder and the type's
// sub-folder, a real path ending in '/'. Not created.
QString ModelTypeFolder(int type);
// The class of the type's objects (also the icon of the type's entry).
int ModelTypeClassId(int type);
// The add tool of the type; 0 for none.
int ModelTypeToolId(int type);
// The type's sub-folder under Custom Data in stored form ("plant\Custom\").
QString ModelTypeSubFolder(int type);
// Makes the file the default model of the type's objects (none for
// balusters).
void SetModelTypeDefault(int type, const QString& path);

QString PictureTypeName(int type);
QString PictureTypeFolder(int type);
int PictureTypeClassId(int type);  // 0 for none
int PictureTypeToolId(int type);   // 0 for none
QString PictureTypeSubFolder(int type);
// Sets the properties of the type's default-property lists to the file.
void SetPictureTypeDefault(int type, const QString& path);
// The picture type of plants in the running edition.
int PicturePlantType();

// ---- Destinations.

// A typed item name cleaned for use as a file's base name: the characters
// / \ : * " < > | ? and every ".." removed, blanks trimmed.
QString CleanLibraryItemName(const QString& name);
// True when the path (real or stored) names a file inside the folder or one
// of its sub-folders, compared as canonical paths: "." and ".." folded,
// links of the existing part resolved, the folders as they are on disk.
bool IsPathInsideFolder(const QString& path, const QString& folder);
// The destination (stored or real) as the real path to write: its folder
// must lie inside typeFolder, its base name is cleaned
// (CleanLibraryItemName), its extension kept. Empty, with *error (when
// given) holding the message to show, when the destination is refused.
QString CheckLibraryDestination(const QString& destination, const QString& typeFolder,
                                QString* error = nullptr);

// ---- The writers. `owner` is the window of the messages (null: the main
// window). Both run under the wait cursor and answer true when the item
// was written.

// Writes a model item of the type at the destination.
//   models: the models to save (may be empty: the selection's models are
//     collected); not owned.
//   plant: the plant the item was made from (its settings become the
//     defaults of the new file), or null.
//   info: the plant information page (its .inf file is written beside the
//     item), or null.
//   deleteSelection: the selected objects are deleted (one undoable step).
//   asImported: the first model is saved as it is, its textures moved
//     beside it and renamed after it; otherwise the models are merged into
//     one new model standing on y = 0, centred in x and z.
bool SaveLibraryModel(int type, const QString& destination, const std::vector<Model*>& models,
                      Plant* plant, PlantInfoWizPage* info, bool deleteSelection, bool asImported,
                      QWidget* owner = nullptr);

// Writes a picture item of the type at the destination, converting the
// source (a texture key: file name, optionally '*' and options) to the
// destination's format.
bool SaveLibraryPicture(int type, const QString& source, const QString& destination, Plant* plant,
                        PlantInfoWizPage* info, bool deleteSelection, bool switchTool,
                        QWidget* owner = nullptr);

// Reports that a library file could not be written, with the path and the
// likely cause (read-only, bad path or name, in use).
void ReportLibraryWriteError(const QString& path, QWidget* owner);
