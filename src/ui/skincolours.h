#pragma once
// The skin's colours.
//
// Every colour that the controls, panels and dialogs draw with has a role
// here, and the one table below holds the values: a control asks the
// painter for the colour of its role (SkinPainter::Colour) and keeps no
// colour of its own. Pictures of the skin and colours the user or a design
// chooses are not roles.

#include <QRgb>
#include <cstddef>
#include <iterator>

enum class SkinColour : int {
  // The skin as a whole.
  kBackground,       // every panel, and faces drawn without their background copied
  kText,             // text of controls, faces and dialogs
  kDisabledText,     // text and marks of disabled controls
  kTabText,          // the main tabs' text when not selected
  kFieldBackground,  // the inside of fields, tick boxes and radio circles
  kFieldFrame,       // the frame of an in-place field
  kSunkenDark,       // sunken frames (top and left) and radio rims
  kSunkenLight,      // sunken frames (bottom and right)
  kLightEdge,        // the lit edges of frames, grooves, grips and separators
  kFocus,            // the dotted keyboard-focus rectangle
  kMark,             // ticks and drop-down arrows
  kMixedMark,        // the square of a check box in its mixed state
  // The property panel.
  kPanelFrameDark,   // its outer left edge
  kPanelFrameShade,  // its right and bottom edges
  kPanelTitle,       // the title's text
  kGroupFrame,       // the frame of an open foldable group
  kDividerLine,      // a divider row's line
  // Colour swatches.
  kSwatchOutline,
  kSwatchHover,  // the hover frame inside the outline
  // Group boxes.
  kGroupboxCaption,
  kGroupboxShadow,  // the band's top and left
  // Sliders.
  kSliderGroove,  // the groove's dark edges
  // The panel splitter.
  kSplitterBackground,  // without its background picture
  kSplitterGrip,        // the grip dots without their picture
  kSplitterTrack,       // the tracking line of a drag
  // Rulers.
  kRulerBackground,
  kRulerBracket,     // the length bracket's fill
  kRulerOrigin,      // the origin button's face
  kRulerOriginHot,   // the same under the pointer or pressed
  kRulerOriginIcon,  // the drawn stand-in of the origin icon
  kRulerMarks,       // ticks, labels, the base line, the bracket and the button's edges
  // Tooltips.
  kTipTop,  // the background gradient: top, middle, bottom
  kTipMiddle,
  kTipBottom,
  kTipBorder,
  kTipHelpText,   // the text of a tooltip with a help link
  kTipSeparator,  // the footer's separator (its lit line: kLightEdge)
  kTipLink,
  kTipLinkHot,
  kTipHelpIcon,      // the drawn stand-in of the help icon
  kTipHelpIconMark,  // its question mark
  // The direction illustration of the angle-and-distance dialog.
  kIllustrationFrame,
  kIllustrationAxis,
  kIllustrationDirection,
  kIllustrationAngle,
  // Fields and views.
  kMaterialsListField,  // the cell fields of the materials list
  kCameraBackground,    // behind a camera preview's rendering
  // The main window's bars.
  kMainTabsTop,         // the category strip's gradient: top, middle, bottom
  kMainTabsMiddle,
  kMainTabsBottom,
  kMainTabsTopLine,     // its dark line along the top
  kToolLabel,           // the labels under toolbar buttons
  kToolSeparatorDark,   // a toolbar separator's two lines
  kToolSeparatorLight,
  kSplitBarFace,        // the face of a pane splitter
  // Lists drawn by the program.
  kListItem,          // an item's background
  kListItemRenaming,  // the selected item while the list renames
  kListHover,         // the item under the pointer
  kListCheckFrame,    // the square of an unchecked cell, filled when mixed
  kHelpBarText,       // the help bar's line
  kCount,
};

struct SkinColourEntry {
  SkinColour role;
  QRgb rgb;  // 0xAARRGGBB, opaque
};

// The skin's colours, one row per role in role order.
inline constexpr SkinColourEntry kSkinColours[] = {
    {SkinColour::kBackground, 0xFFDCDEE5u},  // RGB(220,222,229)
    {SkinColour::kText, 0xFF000000u},
    {SkinColour::kDisabledText, 0xFF646464u},  // RGB(100,100,100)
    {SkinColour::kTabText, 0xFFFFFFFFu},
    {SkinColour::kFieldBackground, 0xFFFFFFFFu},
    {SkinColour::kFieldFrame, 0xFF000000u},
    {SkinColour::kSunkenDark, 0xFF493424u},   // RGB(73,52,36)
    {SkinColour::kSunkenLight, 0xFFFFE4BBu},  // RGB(255,228,187)
    {SkinColour::kLightEdge, 0xFFFFFFFFu},
    {SkinColour::kFocus, 0xFF000000u},
    {SkinColour::kMark, 0xFF000000u},
    {SkinColour::kMixedMark, 0xFF808080u},           // RGB(128,128,128)
    {SkinColour::kPanelFrameDark, 0xFF4F5053u},      // RGB(79,80,83)
    {SkinColour::kPanelFrameShade, 0xFFA5A5A5u},     // RGB(165,165,165)
    {SkinColour::kPanelTitle, 0xFF400000u},          // RGB(64,0,0)
    {SkinColour::kGroupFrame, 0xFF5A5A5Au},          // RGB(90,90,90)
    {SkinColour::kDividerLine, 0xFF828282u},         // RGB(130,130,130)
    {SkinColour::kSwatchOutline, 0xFF5A5A5Au},       // RGB(90,90,90)
    {SkinColour::kSwatchHover, 0xFFFFFF96u},         // RGB(255,255,150)
    {SkinColour::kGroupboxCaption, 0xFF0033AAu},     // RGB(0,51,170)
    {SkinColour::kGroupboxShadow, 0xFF979BA1u},      // RGB(151,155,161)
    {SkinColour::kSliderGroove, 0xFF8C8E92u},        // RGB(140,142,146)
    {SkinColour::kSplitterBackground, 0xFFE2E4E9u},  // RGB(226,228,233)
    {SkinColour::kSplitterGrip, 0xFF788090u},        // RGB(120,128,144)
    {SkinColour::kSplitterTrack, 0xFF5A5A5Au},       // RGB(90,90,90)
    {SkinColour::kRulerBackground, 0xFFEBEBEFu},     // RGB(235,235,239)
    {SkinColour::kRulerBracket, 0xFFF3EBD4u},        // RGB(243,235,212)
    {SkinColour::kRulerOrigin, 0xFFEFEBEFu},         // RGB(239,235,239)
    {SkinColour::kRulerOriginHot, 0xFFDCF5FFu},      // RGB(220,245,255)
    {SkinColour::kRulerOriginIcon, 0xFF282828u},     // RGB(40,40,40)
    {SkinColour::kRulerMarks, 0xFF000000u},
    {SkinColour::kTipTop, 0xFFFFFFFFu},
    {SkinColour::kTipMiddle, 0xFFF2F2F6u},     // RGB(242,242,246)
    {SkinColour::kTipBottom, 0xFFD4D4E0u},     // RGB(212,212,224)
    {SkinColour::kTipBorder, 0xFF767676u},     // RGB(118,118,118)
    {SkinColour::kTipHelpText, 0xFF4A4A4Au},   // RGB(74,74,74)
    {SkinColour::kTipSeparator, 0xFF9E9EAAu},  // RGB(158,158,170)
    {SkinColour::kTipLink, 0xFF0066CCu},       // RGB(0,102,204)
    {SkinColour::kTipLinkHot, 0xFF003CA0u},    // RGB(0,60,160)
    {SkinColour::kTipHelpIcon, 0xFF286EC8u},   // RGB(40,110,200)
    {SkinColour::kTipHelpIconMark, 0xFFFFFFFFu},
    {SkinColour::kIllustrationFrame, 0xFFA0A0A0u},  // RGB(160,160,160)
    {SkinColour::kIllustrationAxis, 0xFF787878u},   // RGB(120,120,120)
    {SkinColour::kIllustrationDirection, 0xFF000000u},
    {SkinColour::kIllustrationAngle, 0xFFC82828u},   // RGB(200,40,40)
    {SkinColour::kMaterialsListField, 0xFFDCFFE6u},  // RGB(220,255,230)
    {SkinColour::kCameraBackground, 0xFF000000u},
    {SkinColour::kMainTabsTop, 0xFF7C848Fu},          // RGB(124,132,143)
    {SkinColour::kMainTabsMiddle, 0xFF606972u},       // RGB(96,105,114)
    {SkinColour::kMainTabsBottom, 0xFF5A636Bu},       // RGB(90,99,107)
    {SkinColour::kMainTabsTopLine, 0xFF343B45u},      // RGB(52,59,69)
    {SkinColour::kToolLabel, 0xFF17384Au},            // RGB(23,56,74)
    {SkinColour::kToolSeparatorDark, 0xFFB8C0CBu},    // RGB(184,192,203)
    {SkinColour::kToolSeparatorLight, 0xFFF3F5F6u},   // RGB(243,245,246)
    {SkinColour::kSplitBarFace, 0xFFC0C0C0u},         // RGB(192,192,192)
    {SkinColour::kListItem, 0xFFF8F8F8u},             // RGB(248,248,248)
    {SkinColour::kListItemRenaming, 0xFFC8C8C8u},     // RGB(200,200,200)
    {SkinColour::kListHover, 0xFFDCDCDCu},            // RGB(220,220,220)
    {SkinColour::kListCheckFrame, 0xFFC0C0C0u},       // RGB(192,192,192)
    {SkinColour::kHelpBarText, 0xFFFFFFFFu},
};

// Every role has its row, in role order: a role added without one, or rows
// out of order, stop the build here.
constexpr bool SkinColourTableIsComplete() {
  if (std::size(kSkinColours) != static_cast<size_t>(SkinColour::kCount)) return false;
  for (size_t i = 0; i < std::size(kSkinColours); ++i) {
    if (static_cast<size_t>(kSkinColours[i].role) != i) return false;
  }
  return true;
}
static_assert(SkinColourTableIsComplete());

// The colour of a role, as a value (for constants and pixel buffers).
constexpr QRgb SkinRgb(SkinColour role) { return kSkinColours[static_cast<size_t>(role)].rgb; }

// The skin background and the disabled text, which many pixel buffers are
// filled or compared with.
constexpr QRgb kSkinBackground = SkinRgb(SkinColour::kBackground);
constexpr QRgb kSkinDisabledText = SkinRgb(SkinColour::kDisabledText);
