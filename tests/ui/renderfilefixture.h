#pragma once
// What the tests of the picture-output dialogs share: a profile of their
// own (the file prompt remembers its folder there), the program's services
// and settings, the file dialog answered from the test (every request
// recorded), and the modal dialog that a dialog opens answered by a
// function.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/filedialogs.h"
#include "app/settings.h"
#include "platform/profile.h"
#include "support/fakeapp.h"

class RenderFileDialogTest : public testing::Test {
 protected:
  RenderFileDialogTest() {
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Render File Test %1").arg(++run));
    previousRunner_ = SetFileDialogRunner([this](const FileDialogRequest& request) {
      requests.push_back(request);
      return answer;
    });
  }
  ~RenderFileDialogTest() override {
    SetFileDialogRunner(previousRunner_);
    platform::SetProfileName(previousProfile_);
  }

  // The user picks the file of that name in the test's folder.
  void Choose(const QString& name) { answer = FileDialogAnswer{true, dir_.filePath(name), 1}; }
  void CancelFileDialog() { answer = FileDialogAnswer{false, QString(), 1}; }
  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // The next modal dialog that opens is handed to `end`, which must close
  // it; the dialog's object name, or empty when none opened.
  void AnswerNextModal(std::function<void(QDialog&)> end) {
    opened.clear();
    QTimer::singleShot(0, [this, end = std::move(end)] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = dialog->objectName();
        end(*dialog);
      }
    });
  }

  FakeApp app;
  Settings settings;
  FileDialogAnswer answer;
  std::vector<FileDialogRequest> requests;
  QString opened;

 private:
  QTemporaryDir dir_;
  QString previousProfile_;
  FileDialogRunner previousRunner_;
};
