#pragma once
// The fonts of plan texts.
//
// A plan text keeps its font as an index into the program's list of font
// families and stores the family's name in design files. The list belongs
// to the application above the model, so texts reach it through this seam,
// which the application registers at start-up (SetPlanFonts). Without a
// registration the list holds "Arial" alone, at index 0.

#include <QString>

class PlanFonts {
 public:
  virtual ~PlanFonts();
  // The index of the family `name`; else of `fallback`; else of "Arial";
  // else 0.
  virtual int FindFont(const QString& name, const QString& fallback) const = 0;
  // The family at the index ("Arial" outside the list).
  virtual QString GetFontName(int index) const = 0;
};

// The registered list, or null. SetPlanFonts returns the previous
// registration.
PlanFonts* GetPlanFonts();
PlanFonts* SetPlanFonts(PlanFonts* fonts);

// The registered list's answers, or those of the list with only "Arial".
int FindPlanFont(const QString& name, const QString& fallback);
QString GetPlanFontName(int index);
