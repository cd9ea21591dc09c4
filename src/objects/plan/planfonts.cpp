#include "objects/plan/planfonts.h"

namespace {

PlanFonts* g_planFonts = nullptr;

const QString& Arial() {
  static const QString name = QStringLiteral("Arial");
  return name;
}

}  // namespace

PlanFonts::~PlanFonts() = default;

PlanFonts* GetPlanFonts() { return g_planFonts; }

PlanFonts* SetPlanFonts(PlanFonts* fonts) {
  PlanFonts* previous = g_planFonts;
  g_planFonts = fonts;
  return previous;
}

int FindPlanFont(const QString& name, const QString& fallback) {
  // Every name falls back to the one face of the bare list.
  if (g_planFonts) return g_planFonts->FindFont(name, fallback);
  return 0;
}

QString GetPlanFontName(int index) {
  if (g_planFonts) return g_planFonts->GetFontName(index);
  return Arial();
}
