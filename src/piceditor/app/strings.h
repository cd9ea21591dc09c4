#pragma once
// The string ids of Dantrel's texts that the application core uses, and
// the loading of Dantrel's own string table (data/dantrel/strings.txt,
// compiled into the engine) into the program's string table.

namespace dantrel {

// Adds Dantrel's texts to the program's string table (platform::LoadString),
// replacing entries of the same number. Returns the number of texts read.
int LoadEditorStrings();

namespace strings {

// Messages.
inline constexpr int kError = 6001;
inline constexpr int kErrorOpening = 6003;         // "Error opening %s"
inline constexpr int kScreenTooSmall = 6007;
inline constexpr int kSaveChanges = 6008;          // "The picture has been modified..."
inline constexpr int kJpgCaution = 6009;
inline constexpr int kUntitled = 6011;
inline constexpr int kUseTargetFolder = 6016;      // "... should be written to "%s"..."
inline constexpr int kExitAndReturn = 6017;
inline constexpr int kOutOfMemory = 6100;
inline constexpr int kPasteTooLarge = 6101;
inline constexpr int kBmpCaution = 6111;  // "Caution: BMP pictures cannot keep transparency..."
inline constexpr int kProgramName = 57344;

// Commands (their texts name the undo steps).
inline constexpr int kCmdCrop = 1000;
inline constexpr int kCmdDelete = 1001;
inline constexpr int kCmdRotateLeft = 1002;
inline constexpr int kCmdRotateRight = 1003;
inline constexpr int kCmdSelectAll = 1004;
inline constexpr int kCmdSelectNone = 1007;
inline constexpr int kCmdInvertSelection = 1036;
inline constexpr int kCmdFlipHorizontal = 1047;
inline constexpr int kCmdFlipVertical = 1048;
inline constexpr int kCmdResize = 1056;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdPaste = 57637;

// The help topic shown when the current tool names none.
inline constexpr int kDefaultHelpTopic = 1210;

}  // namespace strings
}  // namespace dantrel
