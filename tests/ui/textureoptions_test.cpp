// The material and model option buttons: the menus each offers for a
// material and mode, what each command asks and hands to the host (and
// that a cancelled choice hands nothing), and the material's clipboard
// round trip with its checks on what is pasted.
#include "ui/textureoptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "core/clipboard.h"
#include "core/datapack.h"
#include "core/filemgr.h"
#include "fakepickerdialogs.h"
#include "memoryclipboard.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "ui/modeloptions.h"
#include "ui/statics.h"

namespace {

// A host that holds one material text and notes what it is sent.
class Host : public MaterialTextHost {
 public:
  // The tests change the text between calls on one button, so the button has to ask for it each
  // time and not keep an old one.
  QString GetMaterialText() override { return text; }
  // Notes the value but leaves the text as it is. A test that wants the sent material to become
  // the current one must set it itself.
  void SetMaterialText(const QString& value) override { sent.push_back(value); }
  QString text;
  std::vector<QString> sent;
};

const QString kPicture = QStringLiteral("Custom Data\\pictures\\bark.jpg");
const QString kRed = FormatColorTextureKey(0xFFFF0000u);

// Sets the kind and the two colours; the other fields of the key keep their defaults. Formatting
// goes through the program's own function, so the expected texts follow its format.
QString Gradient(uint32_t start, uint32_t end) {
  TextureKey key;
  key.kind = TextureKey::kGradient;
  key.gradientStart = start;
  key.gradientEnd = end;
  return FormatTextureKey(key);
}

class TextureOptionsTest : public testing::Test {
 protected:
  // The caller deletes the button. The first text holds two folders parted by a comma, which the
  // browse request later shows as a list of two, and 1234 comes back there as the context.
  TextureOptionsButton* Make(int mode) {
    auto* button = new TextureOptionsButton(QStringLiteral("data\\pics,Custom Data\\pictures"),
                                            QStringLiteral("Walls"), 1234, mode);
    EXPECT_TRUE(button->Create(&parent, QRect(0, 0, 20, 20), 77, &host));
    return button;
  }
  // Keeps the menu's order and its separators, which have the id 0, so that a comparison covers
  // the layout as well as the commands.
  static std::vector<int> Ids(const std::vector<TextureOptionsButton::MenuItem>& items) {
    std::vector<int> ids;
    for (const auto& item : items) ids.push_back(item.id);
    return ids;
  }
  static std::vector<int> Checked(const std::vector<TextureOptionsButton::MenuItem>& items) {
    std::vector<int> ids;
    for (const auto& item : items)
      if (item.checked) ids.push_back(item.id);
    return ids;
  }

  // The application object comes first so that it is built before the parent widget and destroyed
  // after it. The host must also outlive the buttons, which the tests see to by deleting them
  // before they end.
  FakeApp app;
  MemoryClipboard clipboard;
  FakePickerDialogs dialogs;
  Host host;
  QWidget parent;
};

// ---- The menu.

TEST_F(TextureOptionsTest, MenuOffersTheKindsOfTheModeWithTheCurrentOneChecked) {
  using B = TextureOptionsButton;
  struct Case {
    const char* name;
    int mode;
    QString text;
    std::vector<int> ids;
    std::vector<int> checked;
  };
  // The kinds are listed in the two modes that leave a choice, and the gradient just where any
  // kind is allowed. With a single kind there is nothing to tick, so the checked list is empty
  // even though a picture is set. The two edit commands need a picture, and each brings its own
  // separator.
  const std::vector<Case> cases = {
      {"picture, picture or colour",
       B::kPictureOrColour,
       kPicture,
       {B::kChange, 0, B::kPicture, B::kSolidColour, 0, B::kEditColour, 0, B::kEditPicture, 0,
        B::kCopy, B::kPaste},
       {B::kPicture}},
      {"colour, picture or colour: no gradient",
       B::kPictureOrColour,
       kRed,
       {B::kChange, 0, B::kPicture, B::kSolidColour, 0, B::kCopy, B::kPaste},
       {B::kSolidColour}},
      {"gradient, any kind",
       B::kAnyKind,
       Gradient(0xFF000000u, 0xFFFFFFFFu),
       {B::kChange, 0, B::kPicture, B::kSolidColour, B::kGradient, 0, B::kCopy, B::kPaste},
       {B::kGradient}},
      {"no material: nothing checked, no picture edits",
       B::kAnyKind,
       QString(),
       {B::kChange, 0, B::kPicture, B::kSolidColour, B::kGradient, 0, B::kCopy, B::kPaste},
       {}},
      {"picture only",
       B::kPictureOnly,
       kPicture,
       {B::kChange, 0, B::kEditColour, 0, B::kEditPicture, 0, B::kCopy, B::kPaste},
       {}},
      {"symbol picture",
       B::kSymbolPicture,
       kPicture,
       {B::kChange, 0, B::kEditColour, 0, B::kEditPicture, 0, B::kCopy, B::kPaste},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureOptionsButton* button = Make(c.mode);
    // Set after the button was made, so the menu has to follow the host's text at the time it is
    // asked for, not at creation.
    host.text = c.text;
    const auto items = button->MenuItems();
    EXPECT_EQ(Ids(items), c.ids);
    EXPECT_EQ(Checked(items), c.checked);
    delete button;
  }
}

TEST_F(TextureOptionsTest, PasteIsOfferedOnlyForAMaterialTheModeTakes) {
  using B = TextureOptionsButton;
  // Two bytes over the limit, so the size alone is enough to have it refused.
  const QByteArray oversized(kClipboardTextByteLimit + 2, 'a');
  struct Case {
    const char* name;
    int mode;
    // A case fills at most one of these two. With neither, the clipboard stays empty.
    std::optional<QString> copied;    // through the clipboard's own writer
    // Raw bytes can hold what the writer might not produce. The empty text is given with its
    // length of 4, since a QByteArray built from the pointer alone would end at the first zero
    // byte.
    std::optional<QByteArray> bytes;  // raw bytes on the clipboard
    bool offered;
  };
  const std::vector<Case> cases = {
      {"empty clipboard", B::kAnyKind, {}, {}, false},
      {"colour", B::kPictureOrColour, kRed, {}, true},
      {"gradient where gradients are offered", B::kAnyKind, Gradient(1u, 2u), {}, true},
      {"gradient elsewhere", B::kPictureOrColour, Gradient(1u, 2u), {}, false},
      {"gradient for a picture only", B::kPictureOnly, Gradient(1u, 2u), {}, false},
      {"an empty text", B::kAnyKind, {}, QByteArray("\xFF\xFE\0\0", 4), false},
      {"more than any material text", B::kAnyKind, {}, oversized, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, what the case before had copied would still be there and could be offered
    // again.
    clipboard.data.clear();
    if (c.copied) ASSERT_TRUE(WriteClipboardMaterial(*c.copied));
    if (c.bytes) clipboard.Put(ClipFormat::kMaterial, *c.bytes);
    TextureOptionsButton* button = Make(c.mode);
    host.text = kPicture;
    const auto items = button->MenuItems();
    // Paste stays in the menu as its last entry even when it cannot be used; what changes is
    // whether it is enabled.
    ASSERT_EQ(items.back().id, B::kPaste);
    EXPECT_EQ(items.back().enabled, c.offered);
    // The command itself takes what the menu offers, and nothing else.
    host.sent.clear();
    // The command is run without regard to the menu, so it has to check the clipboard itself. A
    // gradient in picture or colour mode must send nothing even when paste is called directly.
    button->RunCommand(B::kPaste);
    EXPECT_EQ(host.sent.size(), c.offered ? 1u : 0u);
    if (c.offered && c.copied) EXPECT_EQ(host.sent[0], *c.copied);
    delete button;
  }
}

// ---- The commands.

TEST_F(TextureOptionsTest, ChangeOpensTheChoiceOfTheCurrentKind) {
  using B = TextureOptionsButton;
  TextureOptionsButton* button = Make(B::kAnyKind);

  host.text = kRed;
  // The colour goes in as 0x0000FF and has to reach the host as 0xFF0000FF, made opaque on the
  // way.
  dialogs.colour = 0x0000FFu;  // the dialog's alpha is ignored
  button->RunCommand(B::kChange);
  // The dialog is opened on the material's present colour, here opaque red.
  ASSERT_EQ(dialogs.colourRequests, std::vector<uint32_t>{0xFFFF0000u});
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], FormatColorTextureKey(0xFF0000FFu));

  host.text = Gradient(0xFF102030u, 0xFF405060u);
  dialogs.gradient = Gradient(0xFF000000u, 0xFF0000FFu);
  button->RunCommand(B::kChange);
  // The host does not take over what it is sent, so its text is still the gradient the dialog
  // should have started from.
  ASSERT_EQ(dialogs.gradientRequests, std::vector<QString>{host.text});
  EXPECT_EQ(host.sent.back(), *dialogs.gradient);

  host.text = kPicture;
  dialogs.item = QStringLiteral("data\\pics\\stone.jpg");
  button->RunCommand(B::kChange);
  ASSERT_EQ(dialogs.browseRequests.size(), 1u);
  const LibraryBrowseRequest& request = dialogs.browseRequests[0];
  // One kind in this mode. In symbol mode the same request carries a second one, which a later
  // test checks.
  EXPECT_EQ(request.kinds, std::vector<int>{0});
  EXPECT_EQ(request.current, kPicture);
  EXPECT_EQ(request.folders,
            (QStringList{QStringLiteral("data\\pics"), QStringLiteral("Custom Data\\pictures")}));
  EXPECT_EQ(request.category, QStringLiteral("Walls"));
  EXPECT_EQ(request.context, 1234);
  EXPECT_EQ(host.sent.back(), QStringLiteral("data\\pics\\stone.jpg"));
  // Three changes, one message each: none of the dialogs led to a second send.
  EXPECT_EQ(host.sent.size(), 3u);
  delete button;
}

TEST_F(TextureOptionsTest, CommandsStartFromSensibleValuesAndCancelSendsNothing) {
  using B = TextureOptionsButton;
  struct Case {
    const char* name;
    int mode;
    QString text;
    int command;
    int requests;  // dialogs opened
  };
  // The three cases with 0 have no picture to work on, and the command ends before a dialog is
  // opened. The last case runs a command that the symbol mode's menu does not list, and it still
  // opens the browser.
  const std::vector<Case> cases = {
      {"colour from a picture", B::kPictureOrColour, kPicture, B::kSolidColour, 1},
      {"gradient from a colour", B::kAnyKind, kRed, B::kGradient, 1},
      {"brightness of a picture", B::kPictureOrColour, kPicture, B::kEditColour, 1},
      {"brightness of nothing", B::kPictureOrColour, QString(), B::kEditColour, 0},
      {"picture editor for nothing", B::kPictureOnly, QString(), B::kEditPicture, 0},
      {"picture editor for a colour", B::kPictureOrColour, kRed, B::kEditPicture, 0},
      {"browser in symbol mode", B::kSymbolPicture, kPicture, B::kPicture, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case so that its count starts at 0. While it lives it gets the requests
    // in place of the fixture's dialogs.
    FakePickerDialogs cancelling;  // every dialog cancelled
    TextureOptionsButton* button = Make(c.mode);
    host.text = c.text;
    host.sent.clear();
    button->RunCommand(c.command);
    EXPECT_EQ(cancelling.RequestCount(), c.requests);
    EXPECT_TRUE(host.sent.empty());
    delete button;
  }
  // What the dialogs start from.
  {
    FakePickerDialogs noted;
    TextureOptionsButton* button = Make(B::kAnyKind);
    host.text = kPicture;
    button->RunCommand(B::kSolidColour);
    // A picture has no colour to start from, so the dialog opens on opaque white.
    EXPECT_EQ(noted.colourRequests, std::vector<uint32_t>{0xFFFFFFFFu});
    host.text = kRed;
    button->RunCommand(B::kGradient);
    // The red of the current material is not carried over: a new gradient starts as opaque black
    // to opaque white.
    EXPECT_EQ(noted.gradientRequests, std::vector<QString>{Gradient(0xFF000000u, 0xFFFFFFFFu)});
    delete button;
  }
  {
    FakePickerDialogs noted;
    TextureOptionsButton* button = Make(B::kSymbolPicture);
    host.text = kPicture;
    button->RunCommand(B::kPicture);
    ASSERT_EQ(noted.browseRequests.size(), 1u);
    // Picture mode asks for kind 0 alone; symbol mode adds 12 to the same browser.
    EXPECT_EQ(noted.browseRequests[0].kinds, (std::vector<int>{0, 12}));
    delete button;
  }
}

TEST_F(TextureOptionsTest, PictureEditorGetsThePictureAndItsCopyIsSent) {
  using B = TextureOptionsButton;
  // A picture name followed by adjustment values. The editor works on the file, so it has to be
  // given the name without this tail.
  const QString adjusted = kPicture + QStringLiteral("*2*10*0*0*0");
  struct Case {
    int mode;
    bool symbol;
  };
  for (const Case& c : {Case{B::kPictureOnly, false}, Case{B::kSymbolPicture, true}}) {
    SCOPED_TRACE(c.mode);
    FakePickerDialogs editor;
    TextureOptionsButton* button = Make(c.mode);
    host.text = adjusted;
    host.sent.clear();
    // An editor that gives nothing back leaves the material alone.
    button->RunCommand(B::kEditPicture);
    ASSERT_EQ(editor.pictureRequests.size(), 1u);
    // The request holds the bare picture name, cut before the first asterisk, and whether the
    // button is in symbol mode.
    EXPECT_EQ(editor.pictureRequests[0], std::make_pair(kPicture, c.symbol));
    EXPECT_TRUE(host.sent.empty());

    // From here on the editor answers with a new file. The host's list is still empty from the
    // first run, so the next check sees just this one send.
    editor.editedPicture = QStringLiteral("Custom Data\\pictures\\bark_1.jpg");
    button->RunCommand(B::kEditPicture);
    // The new name arrives without the old adjustment values; they are not added to the edited
    // copy.
    EXPECT_EQ(host.sent, std::vector<QString>{editor.editedPicture});
    delete button;
  }
}

TEST_F(TextureOptionsTest, PicturesOfTheProgramsOwnDataAreNotEdited) {
  using B = TextureOptionsButton;
  // A picture that lives in a data pack and not as a file of its own. The pack is written as
  // data/pics.dat, after the folder data\pics that the name begins with.
  const QString packed = QStringLiteral("data\\pics\\bark.jpg");
  DataPackWriter writer;
  ASSERT_TRUE(writer.AddFile(packed, QByteArray("picture"), 2, false));
  ASSERT_TRUE(QDir().mkpath(app.ProgramFolder() + QStringLiteral("data")));
  QFile pack(app.ProgramFolder() + QStringLiteral("data/pics.dat"));
  ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
  ASSERT_EQ(pack.write(writer.ToBytes()), writer.ToBytes().size());
  // QFile buffers what it writes, so the pack is closed before the file manager is made; otherwise
  // a reader could find it incomplete.
  pack.close();
  SuperFileMgr files;
  // The manager is a local of this test, so the previous one must be put back before it goes. Use
  // EXPECT rather than ASSERT from here on: a failed ASSERT would return early and leave a
  // dangling pointer behind.
  SuperFileMgr* previous = SetSuperFileMgr(&files);

  TextureOptionsButton* button = Make(B::kPictureOrColour);
  struct Case {
    QString text;
    bool offered;
  };
  for (const Case& c : {Case{packed, false}, Case{kPicture, true}}) {
    SCOPED_TRACE(c.text.toStdString());
    host.text = c.text;
    const std::vector<int> ids = Ids(button->MenuItems());
    // For the packed picture the menu drops the editor but keeps the brightness command, which is
    // offered for both pictures.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), B::kEditPicture), c.offered ? 1 : 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), B::kEditColour), 1);
    dialogs.pictureRequests.clear();
    // Run even when the menu leaves it out: the command itself has to refuse a packed picture and
    // open no dialog.
    button->RunCommand(B::kEditPicture);
    EXPECT_EQ(dialogs.pictureRequests.size(), c.offered ? 1u : 0u);
  }
  delete button;
  SetSuperFileMgr(previous);
}

TEST_F(TextureOptionsTest, CopyThenPasteHandsTheSameMaterialBack) {
  using B = TextureOptionsButton;
  TextureOptionsButton* button = Make(B::kAnyKind);
  // One material of each kind, then a picture whose name has a space and letters outside ASCII and
  // which carries adjustment values, to show that the whole text survives the clipboard.
  for (const QString& text : {kPicture, kRed, Gradient(0xFF000000u, 0xFF00FF00u),
                              QStringLiteral("Custom Data\\Ä ö\\bild.png*2*5*0*0*0")}) {
    SCOPED_TRACE(text.toStdString());
    host.text = text;
    host.sent.clear();
    button->RunCommand(B::kCopy);
    // Emptied so that the pasted text can only have come from the clipboard. It also shows that
    // paste needs no current material.
    host.text = QString();
    button->RunCommand(B::kPaste);
    EXPECT_EQ(host.sent, std::vector<QString>{text});
  }
  delete button;
}

TEST_F(TextureOptionsTest, EnablingTakesTheToggleAlongAndCreationNeedsAParent) {
  TextureOptionsButton* button = Make(TextureOptionsButton::kAnyKind);
  // The lines below go through this pointer, so the test has to stop here when there is no toggle.
  ASSERT_NE(button->GetToggle(), nullptr);
  EXPECT_EQ(button->GetToggle()->GetIcon(), TextureOptionsButton::kToggleIcon);
  // The toggle covers the whole button, which Make creates at 20 x 20.
  EXPECT_EQ(button->GetToggle()->geometry(), QRect(0, 0, 20, 20));
  EXPECT_TRUE(button->IsEnabled());
  button->Enable(false);
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(button->GetToggle()->isEnabled());
  button->Enable(true);
  EXPECT_TRUE(button->IsEnabled());
  delete button;

  // Creation fails without a parent and is reported as a fatal error. The list holds exactly this
  // one entry, so making the first button reported nothing.
  TextureOptionsButton orphan(QString(), QString(), 0, 0);
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 10, 10), 1, &host));
  EXPECT_EQ(app.fatalErrors,
            QStringList{QStringLiteral("Error creating TextureOptionsButton window")});
}

// ---- The model options button.

class ModelOwner : public ModelOptionsHost {
 public:
  // The two counters tell which command reached the owner, and how often.
  void BrowseModel() override { ++browses; }
  void OnOptionsCommand() override { ++options; }
  int browses = 0;
  int options = 0;
};

// There is no fixture here, so the test makes its own application object, and does so before the
// first widget.
TEST(ModelOptionsTest, MenuAndCommandsFollowWhetherMaterialsAreAllowed) {
  FakeApp app;
  QWidget parent;
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    // Made anew in each pass so that the counts start at 0, and declared before the button, which
    // is deleted at the end of the pass while its owner is still there.
    ModelOwner owner;
    auto* button = new ModelOptionsButton();
    ASSERT_TRUE(button->Create(&parent, &owner, QRect(0, 0, 20, 20), allowed));
    std::vector<int> ids;
    for (const auto& item : button->MenuItems()) ids.push_back(item.id);
    // Without materials the separator goes too, so the menu does not end in an empty section.
    EXPECT_EQ(ids, allowed ? (std::vector<int>{ModelOptionsButton::kChange, 0,
                                               ModelOptionsButton::kEditMaterials})
                           : std::vector<int>{ModelOptionsButton::kChange});
    button->RunCommand(ModelOptionsButton::kChange);
    // Run in both passes, though the menu offers it in just one. When materials are not allowed
    // the command must do nothing, and the count of options stays 0.
    button->RunCommand(ModelOptionsButton::kEditMaterials);
    EXPECT_EQ(owner.browses, 1);
    EXPECT_EQ(owner.options, allowed ? 1 : 0);
    delete button;
  }
  ModelOptionsButton orphan;
  EXPECT_FALSE(orphan.Create(nullptr, nullptr, QRect(), false));
  // One entry in all, so the two buttons made in the loop reported no error.
  EXPECT_EQ(app.fatalErrors,
            QStringList{QStringLiteral("Error creating ModelOptionsButton window")});
}

}  // namespace
