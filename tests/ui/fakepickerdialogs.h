/*
 * Stands in for the user and the program's library in tests of the pickers. Both classes register
 * themselves in the constructor, keep what was registered before and put it back in the
 * destructor, so objects of the same class must end in the reverse order of their making. A test
 * sets the answers first, lets the code under test ask for a dialog, and then reads the noted
 * requests.
 */
#pragma once
// What the picker tests share:
// - FakePickerDialogs: a PickerDialogs that answers at once: it notes every
//   request and answers with what the test put in (nothing set: the user
//   cancelled). Registered for its lifetime.
// - LibraryFiles: empty files under the program folder and a file manager
//   over them, registered for its lifetime.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "core/filemgr.h"
#include "ui/pickerdialogs.h"

class LibraryFiles {
 public:
  // files: paths below the program folder with '/' separators.
  LibraryFiles(const QString& programFolder, std::initializer_list<const char*> files) {
    for (const char* file : files) {
      // The parts are joined as they are, so programFolder has to end with a separator.
      const QString path = programFolder + QString::fromUtf8(file);
      QFile f(path);
      // The folder is made first because open() does not create one. After the first failure the
      // && chain skips the remaining files and created stays false.
      created = created && QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly);
    }
    manager_ = std::make_unique<SuperFileMgr>();
    previous_ = SetSuperFileMgr(manager_.get());
  }
  // This body runs before manager_ is destroyed, so the registered pointer does not outlive its
  // object.
  ~LibraryFiles() { SetSuperFileMgr(previous_); }
  LibraryFiles(const LibraryFiles&) = delete;
  LibraryFiles& operator=(const LibraryFiles&) = delete;

  // The constructor cannot return a failure, so a test should check this before it relies on the
  // files.
  bool created = true;

 private:
  std::unique_ptr<SuperFileMgr> manager_;
  SuperFileMgr* previous_ = nullptr;
};

class FakePickerDialogs : public PickerDialogs {
 public:
  FakePickerDialogs() { previous_ = SetPickerDialogs(this); }
  ~FakePickerDialogs() override { SetPickerDialogs(previous_); }
  // The object is registered by its address; a copy would not be registered, yet its destructor
  // would still put the previous one back.
  FakePickerDialogs(const FakePickerDialogs&) = delete;
  FakePickerDialogs& operator=(const FakePickerDialogs&) = delete;

  // The request is noted before the answer is looked at, so a cancelled call counts too, and on
  // cancel the output argument keeps its value. The next four methods work the same way.
  bool ChooseColor(QWidget*, uint32_t initialArgb, uint32_t& chosenArgb) override {
    colourRequests.push_back(initialArgb);
    if (!colour) return false;
    chosenArgb = *colour;
    return true;
  }
  bool BrowseLibrary(QWidget*, const LibraryBrowseRequest& request, QString& chosen) override {
    browseRequests.push_back(request);
    if (!item) return false;
    chosen = *item;
    return true;
  }
  bool EditGradient(QWidget*, const QString& material, QString& edited) override {
    gradientRequests.push_back(material);
    if (!gradient) return false;
    edited = *gradient;
    return true;
  }
  bool EditBrightness(QWidget*, const QString& material, QString& edited) override {
    brightnessRequests.push_back(material);
    if (!brightness) return false;
    edited = *brightness;
    return true;
  }
  bool EditLineStyle(QWidget*, const ViewMaterial::LineStyle& style, bool typeNone,
                     ViewMaterial::LineStyle& edited) override {
    lineStyleRequests.push_back({style, typeNone});
    if (!lineStyle) return false;
    edited = *lineStyle;
    return true;
  }
  // There is no cancel result here: editedPicture is returned as it stands, which is an empty
  // string until a test sets it.
  QString EditPicture(const QString& picture, bool symbol) override {
    pictureRequests.push_back({picture, symbol});
    return editedPicture;
  }

  // Adds up the requests of every kind, so 0 shows that no picker was asked for at all.
  int RequestCount() const {
    return static_cast<int>(colourRequests.size() + browseRequests.size() +
                            gradientRequests.size() + brightnessRequests.size() +
                            lineStyleRequests.size() + pictureRequests.size());
  }

  // The answers; unset: cancelled.
  std::optional<uint32_t> colour;
  std::optional<QString> item;
  std::optional<QString> gradient;
  std::optional<QString> brightness;
  std::optional<ViewMaterial::LineStyle> lineStyle;
  QString editedPicture;

  std::vector<uint32_t> colourRequests;
  std::vector<LibraryBrowseRequest> browseRequests;
  std::vector<QString> gradientRequests;
  std::vector<QString> brightnessRequests;
  std::vector<std::pair<ViewMaterial::LineStyle, bool>> lineStyleRequests;
  std::vector<std::pair<QString, bool>> pictureRequests;

 private:
  PickerDialogs* previous_ = nullptr;
};
