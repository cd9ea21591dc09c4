#pragma once
// The texts of a plant legend's table, in the order the legend built them.

#include <QStringList>
#include <vector>

#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plants/cadplantlegend.h"

inline QStringList LegendTableTexts(const CadPlantLegend& legend) {
  std::vector<Object*> parts;
  legend.GetInnerSymbol()->GetContents(parts);
  QStringList out;
  for (Object* part : parts) {
    if (auto* text = dynamic_cast<CadText*>(part)) out.append(text->GetText());
  }
  return out;
}
