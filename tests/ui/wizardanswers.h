#pragma once
// The answers a wizard gets in tests: message boxes are noted and answered
// from a queue (Yes once it is empty, so that a "cancel the wizard?"
// question ends a dialog loop); file dialogs answer from a queue of paths
// (cancelled once it is empty). And a wizard frame started on its pages.

#include <QString>
#include <QStringList>
#include <deque>
#include <initializer_list>

#include "app/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/wizarddlg.h"

class WizardAnswers {
 public:
  WizardAnswers() {
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes << r.text;
      if (answers.empty()) return static_cast<int>(platform::kIdYes);
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
    previousFiles_ = SetFileDialogRunner([this](const FileDialogRequest& request) {
      FileDialogAnswer answer;
      ++dialogs;
      lastFolder = request.folder;
      if (files.empty()) return answer;
      answer.path = files.front();
      files.pop_front();
      answer.accepted = !answer.path.isEmpty();
      return answer;
    });
  }
  ~WizardAnswers() {
    SetFileDialogRunner(previousFiles_);
    platform::SetMessageBoxHandler(previousBoxes_);
  }
  WizardAnswers(const WizardAnswers&) = delete;
  WizardAnswers& operator=(const WizardAnswers&) = delete;

  // Whether a box showed the string (its text up to the first "%s").
  bool Asked(int stringId) const {
    const QString text = platform::LoadString(stringId);
    const QString start = text.left(text.indexOf(QStringLiteral("%s")));
    for (const QString& box : boxes) {
      if (box.startsWith(start) || box.contains(text)) return true;
    }
    return false;
  }

  QStringList boxes;
  std::deque<int> answers;
  std::deque<QString> files;
  int dialogs = 0;
  QString lastFolder;  // the folder the last file dialog opened in

 private:
  platform::MessageBoxHandler previousBoxes_;
  FileDialogRunner previousFiles_;
};

// Adds the pages to the wizard, each under its own id, and starts it.
inline void StartWizard(WizardDialog& wizard, std::initializer_list<WizardPage*> pages) {
  for (WizardPage* page : pages) wizard.AddPage(*page, page->GetPageId());
  wizard.Start();
}
