#pragma once
// The property lists of the accessories that place models from a library
// folder of their own (columns, parts, pool accessories, rocks): the
// accessory's records under the class's own title, without terrain
// alignment, with the size sliders capped at the class's maximum and the
// model row turned into a picker over the class's folder.

#include <QString>

#include "objects/general/accessory.h"

class PropRecordList;

struct ModelLibrary {
  int classId = 0;
  // The word of "Edit %s" / "Add %s".
  QString titleWord;
  const char* folder = "";
  const char* defaultModel = "";
  // The model picker's art category (may be empty).
  QString category;
  // The picker parameter of the object's own list (the default list's is 0).
  int pickerParam = 0;
  float sliderMax = Accessory::kSliderMax;
  // Decimals of the width, depth and height rows.
  int sizeDecimals = 0;
};

// The title record shared by the four classes.
inline constexpr int kModelLibraryTitleId = 17;

// The panel's list: the title (when the list is empty), the accessory's
// records, then the library's changes.
void GetModelLibraryProps(Accessory& accessory, PropRecordList& list,
                          const ModelLibrary& library);
// The class's default list, from the accessory's defaults.
void BuildModelLibraryDefaults(PropRecordList& list, const ModelLibrary& library);
// Rewrites the accessory's records of the list in place: record 5 out,
// size rows with the library's slider maximum and decimals, record 4 a
// picker over the folder with the value and parameter given.
void ApplyModelLibrary(PropRecordList& list, const ModelLibrary& library, const QString& model,
                       int pickerParam);
