#pragma once
// The main window's command "Convert to Custom Model": the models of the
// selected objects are copied into one new custom model that replaces the
// selection, as one undoable step.

#include <QString>

class Scene;

// What the command asks of the user; the application shows message boxes,
// tests answer themselves.
class ConvertPrompts {
 public:
  virtual ~ConvertPrompts();
  // The question whether to convert at all (Yes/No); true for Yes.
  virtual bool ConfirmConvert() = 0;
  // A refused conversion's message, shown as a warning.
  virtual void ShowRefusal(const QString& text) = 0;
};

// How the command ended.
enum class ConvertOutcome {
  kConverted,
  kCancelled,     // the user said no
  kNothing,       // no selected object gave a model
  kTooComplex,    // more triangles than a custom model takes
  kFailed,        // no custom model could be made
};

ConvertOutcome ConvertSelectionToCustomModel(Scene& scene, ConvertPrompts& prompts);

// The command with the application's message boxes.
void RunConvertToCustomModel(Scene& scene);
