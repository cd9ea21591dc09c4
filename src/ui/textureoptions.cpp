/*
 * Builds the material drop-down menu and carries out the command picked from it. The button keeps
 * no copy of the material: MenuItems and RunCommand each ask the host for its text and parse it
 * anew, so a change made elsewhere is seen the next time. RunCommand passes the text to a picker
 * dialog or the clipboard, and a new material goes back to the host through Send.
 */
#include "ui/textureoptions.h"

#include "core/clipboard.h"
#include "core/filemgr.h"
#include "platform/stringtable.h"
#include "render/texture.h"
#include "ui/pickerdialogs.h"

namespace {

// The first line of a command's string.
QString CommandText(int stringId) { return platform::LoadString(stringId).section(u'\n', 0, 0); }

constexpr int kCopyStringId = 57634;
constexpr int kPasteStringId = 57637;

// Opaque black and white: the gradient a non-gradient material starts from.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Also the colour the colour dialog opens with when the material is not a solid colour.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

}  // namespace

MaterialTextHost::~MaterialTextHost() = default;

// ---- The clipboard.

bool ClipboardHasPastableMaterial(bool allowGradient) {
  // The format is asked for first, so the text is read only when a material is there; the kind can
  // be told only from the text itself.
  if (!ClipboardHasFormat(ClipFormat::kMaterial)) return false;
  QString text;
  if (!ReadClipboardMaterial(text) || text.isEmpty()) return false;
  return allowGradient || TextureKindOfName(text) != TextureKey::kGradient;
}

// ---- The button.

TextureOptionsButton::TextureOptionsButton(const QString& browserOptions, const QString& label,
                                           intptr_t context, int mode)
    : browserOptions_(browserOptions.split(u',', Qt::SkipEmptyParts)),
      label_(label),
      context_(context),
      mode_(mode) {}

TextureOptionsButton::~TextureOptionsButton() = default;

bool TextureOptionsButton::Create(QWidget* parent, const QRect& rect, int id,
                                  MaterialTextHost* host) {
  // The id given here is the control's own; the inner toggle gets kToggleId. The host is kept as a
  // plain pointer and not owned, so it must stay alive as long as the button may use it.
  id_ = id;
  host_ = host;
  return CreateButton(parent, rect, kToggleId,
                      QStringLiteral("Error creating TextureOptionsButton window"));
}

// Without a file manager, or with an empty name, the answer is false, so callers test for an empty
// text themselves.
bool TextureOptionsButton::IsProgramData(const QString& picture) {
  SuperFileMgr* files = GetSuperFileMgr();
  return files && !picture.isEmpty() && files->IsPacked(picture);
}

// For a picture of the user's own in mode kAnyKind the groups are: Change; Picture (ticked), Solid
// Color, Gradient; Edit Color and Brightness; Edit using Picture Editor; Copy, Paste. A default
// item stands between two groups.
std::vector<TextureOptionsButton::MenuItem> TextureOptionsButton::MenuItems() {
  const QString text = host_ ? host_->GetMaterialText() : QString();
  const TextureKey key = ParseTextureKey(text);
  std::vector<MenuItem> items;
  items.push_back({kChange, QStringLiteral("Change..."), false, true});
  items.push_back({});
  const bool editable = !text.isEmpty() && !IsProgramData(key.name);
  auto addPictureEdits = [&] {
    items.push_back({kEditColour, QStringLiteral("Edit Color and Brightness..."), false, true});
    if (editable) {
      items.push_back({});
      items.push_back({kEditPicture, QStringLiteral("Edit using Picture Editor..."), false, true});
    }
  };
  if (mode_ == kPictureOnly || mode_ == kSymbolPicture) {
    addPictureEdits();
  } else {
    // The extra test for an empty text keeps Picture unticked when there is no material, whatever
    // kind the parser gives an empty text.
    items.push_back({kPicture, QStringLiteral("Picture"),
                     key.kind == TextureKey::kPicture && !text.isEmpty(), true});
    items.push_back(
        {kSolidColour, QStringLiteral("Solid Color"), key.kind == TextureKey::kColour, true});
    if (mode_ == kAnyKind)
      items.push_back(
          {kGradient, QStringLiteral("Gradient"), key.kind == TextureKey::kGradient, true});
    if (key.kind == TextureKey::kPicture && !text.isEmpty()) {
      items.push_back({});
      addPictureEdits();
    }
  }
  items.push_back({});
  items.push_back({kCopy, CommandText(kCopyStringId), false, true});
  // This is the clipboard's state while the menu is built; it may change before the click, so
  // kPaste tests it again.
  items.push_back({kPaste, CommandText(kPasteStringId), false,
                   ClipboardHasPastableMaterial(mode_ == kAnyKind)});
  return items;
}

void TextureOptionsButton::Send(const QString& text) {
  if (host_) host_->SetMaterialText(text);
}

void TextureOptionsButton::RunCommand(int command) {
  if (!host_) return;
  const QString text = host_->GetMaterialText();
  TextureKey key = ParseTextureKey(text);
  PickerDialogs* dialogs = GetPickerDialogs();
  QString result;
  switch (command) {
    // Change runs this method once more with the command of the present kind, so each dialog is
    // opened from one place only.
    case kChange:
      switch (key.kind) {
        case TextureKey::kColour:
          RunCommand(kSolidColour);
          return;
        case TextureKey::kGradient:
          RunCommand(kGradient);
          return;
        default:
          RunCommand(kPicture);
          return;
      }
    case kPicture: {
      LibraryBrowseRequest request;
      request.kinds = {0};
      if (mode_ == kSymbolPicture) request.kinds.push_back(12);
      request.current = text;
      request.folders = browserOptions_;
      request.category = label_;
      request.context = context_;
      request.label = label_;
      if (dialogs->BrowseLibrary(window(), request, result)) Send(result);
      return;
    }
    case kSolidColour: {
      const uint32_t initial = key.kind == TextureKey::kColour ? key.colour : kOpaqueWhite;
      uint32_t chosen = 0;
      // The alpha byte is forced to opaque whatever the dialog returns: 0x00336699 is sent as
      // 0xFF336699.
      if (dialogs->ChooseColor(window(), initial, chosen))
        Send(FormatColorTextureKey(0xFF000000u | chosen));
      return;
    }
    case kGradient:
      // A gradient is edited as it stands. Any other kind starts from a fresh key, so that no name
      // or colour of the old material is carried into the gradient's text.
      if (key.kind != TextureKey::kGradient) {
        key = TextureKey();
        key.kind = TextureKey::kGradient;
        key.gradientStart = kOpaqueBlack;
        key.gradientEnd = kOpaqueWhite;
      }
      if (dialogs->EditGradient(window(), FormatTextureKey(key), result)) Send(result);
      return;
    case kEditColour:
      if (text.isEmpty()) return;
      if (dialogs->EditBrightness(window(), text, result)) Send(result);
      return;
    case kEditPicture:
      // The kind is tested here as well, because in the two picture-only modes the menu offers the
      // picture editor without looking at it.
      if (text.isEmpty() || key.kind != TextureKey::kPicture || IsProgramData(key.name)) return;
      result = dialogs->EditPicture(key.name, mode_ == kSymbolPicture);
      // An empty answer means there is no new picture, and the host keeps its material.
      if (!result.isEmpty()) Send(result);
      return;
    case kCopy:
      WriteClipboardMaterial(text);
      return;
    case kPaste:
      // The same test as the menu's: a gradient only where gradients are
      // offered, and never an empty or oversized text.
      if (ReadClipboardMaterial(result) && !result.isEmpty() &&
          (mode_ == kAnyKind || TextureKindOfName(result) != TextureKey::kGradient))
        Send(result);
      return;
    default:
      return;
  }
}
