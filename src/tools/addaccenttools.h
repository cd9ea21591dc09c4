#pragma once
// The accent add tools: the accent shape fills a closed outline clicked
// point by point (three points at least), the accent strip lays its band
// along a clicked path, open or closed (two points at least). Both draw
// their preview on the raised surfaces (terrain, paving, decks, pools), as
// the accent itself will rest on the highest of them, and show the
// accent's options, which the new accent takes.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddAccentShapeTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddAccentShapeTool;
  AddAccentShapeTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddAccentStripTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddAccentStripTool;
  AddAccentStripTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddAccentShapeTool final : public ClassCreator<AddAccentShapeTool> {};
class CreatorAddAccentStripTool final : public ClassCreator<AddAccentStripTool> {};

void AppendAccentToolCreators(std::vector<ControlCreator*>& out);
