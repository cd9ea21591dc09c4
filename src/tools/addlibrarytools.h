#pragma once
// Places columns, parts, pool accessories and rocks: one library model of
// the class's folder per click, from the class's defaults (model,
// elevation and, for rocks, the surface texture), at the model's own size
// with no turn and not aligned to the terrain. Everything else (the
// preview under the cursor, the surfaces it sits on, the click) is the
// accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

// The tools that set their preview up with Accessory::Setup.
class AddLibraryAccessoryTool : public AddAccessoryTool {
 public:
  AddLibraryAccessoryTool(int id, uint32_t serial) : AddAccessoryTool(id, serial) {}
  void PlacePreview(const Point3& point) override;
};

class AddColumnTool : public AddLibraryAccessoryTool {
 public:
  static constexpr int kClassId = kClassAddColumnTool;
  static constexpr int kCommandId = 1504;
  AddColumnTool(int id, uint32_t serial) : AddLibraryAccessoryTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

class AddPartTool : public AddLibraryAccessoryTool {
 public:
  static constexpr int kClassId = kClassAddPartTool;
  static constexpr int kCommandId = 1563;
  AddPartTool(int id, uint32_t serial) : AddLibraryAccessoryTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

class AddPoolAccessoryTool : public AddLibraryAccessoryTool {
 public:
  static constexpr int kClassId = kClassAddPoolAccessoryTool;
  static constexpr int kCommandId = 1548;
  AddPoolAccessoryTool(int id, uint32_t serial) : AddLibraryAccessoryTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

// Rocks are set up with Rock::Setup, which takes the texture too.
class AddRockTool : public AddAccessoryTool {
 public:
  static constexpr int kClassId = kClassAddRockTool;
  static constexpr int kCommandId = 1530;
  AddRockTool(int id, uint32_t serial) : AddAccessoryTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddColumnTool = ClassCreator<AddColumnTool>;
using CreatorAddPartTool = ClassCreator<AddPartTool>;
using CreatorAddPoolAccessoryTool = ClassCreator<AddPoolAccessoryTool>;
using CreatorAddRockTool = ClassCreator<AddRockTool>;

void AppendLibraryToolCreators(std::vector<ControlCreator*>& out);
