// The picture file dialogs: their filters as the user sees them, how the
// save dialog opens on a proposed path, the preview panel following the
// selection, and the open and save prompts run to OK and to Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "piceditor/app/strings.h"
#include "piceditor/dialogs/filedialogs.h"
#include "piceditor/window/bitmappreview.h"

namespace {

using dantrel::PreviewFileDialog;

// Runs `answer` on the modal dialog once it is up: the first modal widget
// that inherits `kind` (any modal widget when null). A box opened from
// inside another modal dialog can take a few event-loop turns to become the
// active one, so this looks again every 10 ms; after five seconds it gives up
// and rejects whatever is modal, so that a test fails instead of hanging.
void FileDialogsWhenModal(std::function<void(QWidget*)> answer, const char* kind = nullptr,
                          int triesLeft = 500) {
  QTimer::singleShot(triesLeft == 500 ? 0 : 10, [answer, kind, triesLeft] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (!kind || modal->inherits(kind))) {
      answer(modal);
      return;
    }
    if (triesLeft > 0) {
      FileDialogsWhenModal(answer, kind, triesLeft - 1);
      return;
    }
    ADD_FAILURE() << "no modal " << (kind ? kind : "widget") << " came up";
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
}

// Lets the dialog finish listing its folder (the listing runs on a thread of
// its own and, when it ends, the dialog selects the offered name again), so
// that what a test types afterwards stays typed.
void FileDialogsSettle(QFileDialog* dialog) {
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!model) return;
  const QModelIndex folder = model->index(dialog->directory().absolutePath());
  QElapsedTimer waited;
  waited.start();
  while (model->rowCount(folder) == 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
}

QStringList FileDialogsComboTexts(QWidget* dialog) {
  QStringList texts;
  auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!combo) return texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

class FileDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    dantrel::LoadEditorStrings();
    ASSERT_TRUE(folder_.isValid());
    QImage picture(12, 6, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(PathOf("a.png"), "PNG"));
    ASSERT_TRUE(picture.save(PathOf("UP.PNG"), "PNG"));
    ASSERT_TRUE(picture.save(PathOf("a.jpeg"), "JPEG"));
    Write("broken.png", "not a picture");
    Write("notes.txt", "text");
  }

  QString PathOf(const QString& name) const { return folder_.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(PathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir folder_;
};

TEST_F(FileDialogsTest, FiltersShowTheirDescriptionsAndMatchTheirPatterns) {
  EXPECT_EQ(dantrel::OpenPictureFilter(),
            "Picture files (*.bmp;*.tga;*.jpg;*.png)|*.bmp; *.tga; *.jpg; *.png|"
            "All files (*.*)|*.*||");
  EXPECT_EQ(dantrel::NameFiltersOf(dantrel::OpenPictureFilter()),
            QStringList({"Picture files (*.bmp;*.tga;*.jpg;*.png) (*.bmp *.tga *.jpg *.png)",
                         "All files (*.*) (*)"}));
  EXPECT_EQ(dantrel::NameFiltersOf(QString::fromLatin1(dantrel::kSavePictureFilter)),
            QStringList({"TGA (*.tga) - Recommended for best quality (*.tga)",
                         "BMP (*.bmp) (*.bmp)", "JPEG (*.jpg) (*.jpg)", "PNG (*.png) (*.png)",
                         "All Files (*.*) (*)"}));

  // The dialog lists each entry under its description alone.
  PreviewFileDialog open(true, "*.jpg", QString(), dantrel::OpenPictureFilter(), nullptr,
                         nullptr);
  EXPECT_EQ(FileDialogsComboTexts(&open),
            QStringList({"Picture files (*.bmp;*.tga;*.jpg;*.png)", "All files (*.*)"}));
  PreviewFileDialog save(false, "*.tga", QString(),
                         QString::fromLatin1(dantrel::kSavePictureFilter), nullptr, nullptr);
  EXPECT_EQ(FileDialogsComboTexts(&save).value(0), "TGA (*.tga) - Recommended for best quality");
  EXPECT_EQ(FileDialogsComboTexts(&save).value(4), "All Files (*.*)");
}

TEST_F(FileDialogsTest, SaveDialogOpensOnTheProposedPath) {
  struct Case {
    const char* path;
    bool forceTga;
    const char* proposed;
    const char* name;
    const char* folder;
    int index;
    const char* defaultExtension;
  };
  const Case cases[] = {
      {"/pics/a.jpg", true, "/pics/a.tga", "a", "/pics/", 1, "*.tga"},
      {"/pics/a.jpg", false, "/pics/a.jpg", "a", "/pics/", 3, "*.jpg"},
      {"/pics/a.BMP", false, "/pics/a.BMP", "a", "/pics/", 2, "*.BMP"},
      {"/pics/my.pic.png", false, "/pics/my.pic.png", "my.pic", "/pics/", 4, "*.png"},
      {"/pics/a.jpeg", false, "/pics/a.jpeg", "a", "/pics/", 5, "*.jpeg"},
      {"/pics/noext", false, "/pics/noext", "noext", "/pics/", 5, "*"},
      // A dot in a folder name is not the file's extension.
      {"/pics.d/name", true, "/pics.d/name.tga", "name", "/pics.d/", 1, "*.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const dantrel::SavePicturePlan plan = dantrel::PlanSavePicture(c.path, c.forceTga);
    EXPECT_EQ(plan.path, c.proposed);
    EXPECT_EQ(plan.offeredName, c.name);
    EXPECT_EQ(plan.folder, c.folder);
    EXPECT_EQ(plan.filterIndex, c.index);
    EXPECT_EQ(plan.defaultExtension, c.defaultExtension);
  }
  EXPECT_EQ(dantrel::DefaultSuffixOf("*.jpg"), "jpg");
  EXPECT_EQ(dantrel::DefaultSuffixOf("*"), "");
}

TEST_F(FileDialogsTest, PreviewFollowsTheSelection) {
  PreviewFileDialog dialog(true, "*.jpg", QString(), dantrel::OpenPictureFilter(), nullptr,
                           nullptr);
  struct Case {
    const char* name;
    bool shown;
  };
  const Case cases[] = {
      {"a.png", true},        {"UP.PNG", true},     {"a.jpeg", false},
      {"broken.png", false},  {"notes.txt", false}, {"missing.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.OnFileNameChange(PathOf("a.png"));  // something shown before
    // The dialog's own selection signal drives the preview.
    emit dialog.currentChanged(PathOf(c.name));
    const QImage* shown = dialog.Preview().Bitmap();
    if (c.shown) {
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->size(), QSize(12, 6));
      EXPECT_TRUE(dialog.Preview().OwnsBitmap());
      EXPECT_EQ(dialog.NameText(), c.name);
    } else {
      EXPECT_EQ(shown, nullptr);
      EXPECT_EQ(dialog.NameText(), "");
    }
  }

  dialog.OnFileNameChange(PathOf("a.png"));
  ASSERT_NE(dialog.Preview().Bitmap(), nullptr);
  emit dialog.directoryEntered(folder_.path());
  EXPECT_EQ(dialog.Preview().Bitmap(), nullptr);
  EXPECT_EQ(dialog.NameText(), "");
}

TEST_F(FileDialogsTest, SaveDialogOffersTheNameAndAsksBeforeOverwriting) {
  Write("a.tga", "old");
  struct Case {
    const char* name;
    bool forceTga;
    const char* entry;
    const char* suffix;
  };
  const Case cases[] = {{"a.png", false, "PNG (*.png)", "png"},
                        {"a.jpg", true, "TGA (*.tga) - Recommended for best quality", "tga"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString path = PathOf(c.name);
    QString shownFolder, shownFilter, shownName, suffix;
    FileDialogsWhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      shownFolder = dialog->directory().absolutePath();
      shownFilter = dialog->selectedNameFilter();
      suffix = dialog->defaultSuffix();
      if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        shownName = edit->text();
      dialog->reject();
    });
    EXPECT_FALSE(dantrel::PromptSavePicture(path, nullptr, c.forceTga));
    EXPECT_EQ(path, "");
    EXPECT_EQ(shownFolder, QDir(folder_.path()).absolutePath());
    EXPECT_EQ(shownFilter.toStdString(), c.entry);
    EXPECT_EQ(shownName, "a");
    EXPECT_EQ(suffix, c.suffix);
  }

  // Choosing the existing "a.tga" asks first; No keeps the dialog open.
  QString path = PathOf("a.jpg");
  bool asked = false, stillOpen = false;
  FileDialogsWhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    FileDialogsSettle(dialog);
    FileDialogsWhenModal([&](QWidget* box) {
      asked = true;
      static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
    }, "QMessageBox");
    static_cast<QDialog*>(dialog)->accept();
    stillOpen = dialog->isVisible();
    dialog->reject();
  });
  EXPECT_FALSE(dantrel::PromptSavePicture(path, nullptr, true));
  EXPECT_TRUE(asked);
  EXPECT_TRUE(stillOpen);

  // A new name typed in gets the default extension and is not asked about.
  path = PathOf("a.jpg");
  bool askedAgain = false;
  FileDialogsWhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    FileDialogsSettle(dialog);
    // Should the dialog still take the old name and ask, the question is
    // answered No and the test fails instead of waiting for an answer.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&askedAgain] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        askedAgain = true;
        box->button(QMessageBox::No)->click();
      }
    });
    watch.start();
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(QStringLiteral("b"));
    static_cast<QDialog*>(dialog)->accept();
    watch.stop();
    if (dialog->isVisible()) dialog->reject();
  });
  EXPECT_TRUE(dantrel::PromptSavePicture(path, nullptr, true));
  EXPECT_FALSE(askedAgain) << "the typed name was not taken";
  EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(PathOf("b.tga")).absoluteFilePath());
}

TEST_F(FileDialogsTest, SaveDialogRefusesAMissingFolder) {
  QString path = PathOf("a.png");
  bool refused = false, stayedOpen = false;
  FileDialogsWhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    FileDialogsWhenModal([&](QWidget* box) {
      refused = qobject_cast<QMessageBox*>(box) != nullptr;
      box->close();
    }, "QMessageBox");
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(QStringLiteral("missing/b"));
    static_cast<QDialog*>(dialog)->accept();
    stayedOpen = dialog->isVisible();
    dialog->reject();
  });
  EXPECT_FALSE(dantrel::PromptSavePicture(path, nullptr, false));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(QFileInfo::exists(PathOf("missing")));
}

TEST_F(FileDialogsTest, OpenDialogStartsInThePathsFolder) {
  QString path = PathOf("elsewhere.png");
  QString shownFolder;
  QStringList entries;
  FileDialogsWhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    shownFolder = dialog->directory().absolutePath();
    entries = FileDialogsComboTexts(dialog);
    dialog->reject();
  });
  EXPECT_FALSE(dantrel::PromptOpenPicture(path, nullptr));
  EXPECT_EQ(path, "");
  EXPECT_EQ(shownFolder, QDir(folder_.path()).absolutePath());
  EXPECT_EQ(entries.value(1), "All files (*.*)");

  path = PathOf("x.png");
  FileDialogsWhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(PathOf("a.png"));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_TRUE(dantrel::PromptOpenPicture(path, nullptr));
  EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(PathOf("a.png")).absoluteFilePath());
}

}  // namespace
