#pragma once
// What the tests of the settings dialogs share: a profile of each test's
// own (the setters write it at once), the program's services and settings
// made after it, and message boxes answered from a script and recorded by
// their text; for the menu commands, the main frame with the settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "app/graphicssettingsdlg.h"
#include "app/settings.h"
#include "framefixture.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

// Names a fresh profile for one scope.
class ScopedTestProfile {
 public:
  ScopedTestProfile() : previous_(platform::GetProfile().DisplayName()) {
    static int run = 0;
    platform::SetProfileName(QStringLiteral("Hortane Settings Dialog Test %1").arg(++run));
  }
  ~ScopedTestProfile() { platform::SetProfileName(previous_); }

 private:
  QString previous_;
};

class SettingsDialogTest : public testing::Test {
 protected:
  SettingsDialogTest() {
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return boxAnswer;
    });
  }
  ~SettingsDialogTest() override { platform::SetMessageBoxHandler(previousBoxes_); }

  static int ProfileInt(const char* key) {
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QString::fromLatin1(key), -1);
  }
  static QString Text(int stringId) { return platform::LoadString(stringId); }

  // A hardware device that can do everything.
  static GraphicsFacts FullCard() {
    GraphicsFacts facts;
    facts.hardware = true;
    facts.hardwareSupported = true;
    facts.cardName = QStringLiteral("Test Card 3000");
    facts.antiAliasing = true;
    facts.anisotropy = true;
    facts.highQuality = true;
    return facts;
  }
  // The software renderer, used because no adapter was found.
  static GraphicsFacts NoAdapter() { return GraphicsFacts(); }

  ScopedTestProfile profile;
  FakeApp app;
  Settings settings;
  QStringList boxes;
  int boxAnswer = platform::kIdOk;

 private:
  platform::MessageBoxHandler previousBoxes_;
};

// The main frame over a new design, with the settings.
class SettingsCommandTest : public FrameFixture {
 protected:
  SettingsCommandTest() { Open(); }

  // Runs the command; the dialog it opens is handed to `end`, which must
  // close it. The dialog's object name, empty when none opened.
  QString RunCommand(int command, const std::function<void(QDialog&)>& end) {
    QString opened;
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = dialog->objectName();
        end(*dialog);
      }
    });
    frame->OnCommand(command);
    QApplication::processEvents();
    return opened;
  }

  ScopedTestProfile profile;
  Settings settings;
};
