#pragma once
// The import step of the model import wizard: the chosen file is imported
// into a new model; SketchUp files show the progress dialog with Cancel.
// A failure is shown in an error box that names the file (a SketchUp file
// is said plainly to be unreadable on this system), a cancelled import in
// an information box.

#include <QString>
#include <memory>

class Model;
class QWidget;

// The model (the caller's), or null after the box was shown.
std::unique_ptr<Model> RunModelImport(const QString& sourcePath, QWidget* owner = nullptr);
