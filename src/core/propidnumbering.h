#pragma once
// The numbering of property ids in the two editions.
//
// Every object type numbers its properties in one fixed order: title,
// groups, material blocks and its own properties. In Hortane Pro an
// object's ViewMaterial block publishes the main material's seven records;
// in Hortane Photo the same block publishes eighteen: the custom
// appearance switch, the view tabs, the perspective material, the plan
// material, the plan transparency and the plan line style. The photo
// edition's ids follow from the full edition's by one rule:
//
// - an id below the type's first block keeps its number;
// - an id of a block's main material (b ... b + 6 in Hortane Pro) becomes
//   B + 2 + (id - b), B being the block's first photo id;
// - every other id, and every block's first id, grows by 11 for each block
//   that ends below it, and by one for each photo-only id of the type that
//   lies below it.
//
// The blocks of the object types are kept in one table here; photo-only
// records (ids of the photo edition's own, such as a plant's legend key)
// are registered by the types that add them.

#include <span>
#include <vector>

class PropIdNumbering {
 public:
  // Ids a ViewMaterial block takes in each edition.
  static constexpr int kProBlockWidth = 7;
  static constexpr int kPhotoBlockWidth = 18;
  static constexpr int kPhotoBlockGrowth = kPhotoBlockWidth - kProBlockWidth;
  // The records of a photo block, by their offset from its first id.
  static constexpr int kCustomViewSwitch = 0;
  static constexpr int kViewTabs = 1;
  static constexpr int kMainMaterial = 2;
  static constexpr int kPlanMaterial = 9;
  static constexpr int kPlanTransparency = 16;
  static constexpr int kPlanLineStyle = 17;

  // Where a photo id lies.
  struct PhotoId {
    enum Kind {
      kPlain,      // a property of the type's own: proId holds its full-edition id
      kBlock,      // a record of a ViewMaterial block: block and offset
      kPhotoOnly,  // a record only the photo edition lists
    };
    Kind kind = kPlain;
    // The full-edition id: of a plain property, or of the main material's
    // record (offsets 2 to 8); -1 otherwise.
    int proId = -1;
    int block = -1;
    int offset = -1;
  };

  // The full-edition first ids of the type's ViewMaterial blocks, ascending
  // (empty for a type without one).
  static std::span<const int> ProBlockStarts(int classId);
  // The photo edition's first id of the type's block.
  static int PhotoBlockStart(int classId, int block);

  // The photo id of a full-edition id of the type.
  static int ToPhoto(int classId, int proId);
  // What a photo id of the type names.
  static PhotoId FromPhoto(int classId, int photoId);

  // Inside the program an object keeps one numbering in both editions: the
  // full edition's, in which a block's main material holds b ... b + 6.
  // The records a photo block has besides them (the switch, the tabs, the
  // plan material, its transparency and line style) carry block record
  // ids, which name the block by its full-edition first id and the record
  // by its photo offset. Panels, default lists and objects speak these
  // ids; the edition's own numbers are what leaves the program (the design
  // file's default properties) and what the user's edits are recorded as.
  static constexpr int kBlockRecordBase = 0x01000000;
  static constexpr int kBlockRecordSlots = 32;
  // The id of a record of the block whose full-edition first id is
  // proStart: the main material's own id for offsets 2 to 8, a block
  // record id for the others.
  static int BlockRecordId(int proStart, int offset);
  // Whether the id is a block record id, and which block and offset.
  static bool IsBlockRecordId(int id);
  static bool DecodeBlockRecordId(int id, int& proStart, int& offset);

  // The running edition's number of a type's property, from the one the
  // program keeps; the full edition's, and a type without a block, keep
  // theirs. -1 for a block record of a block the type does not have.
  static int ToEdition(int classId, int id);
  // The way back: the id the program keeps for the edition's number.
  static int FromEdition(int classId, int editionId);

  // The photo-only ids of a type (photo ids, any order; duplicates are
  // dropped), replacing earlier ones. Registered once by the types that
  // add records of their own, before their ids are asked.
  static void SetPhotoOnlyIds(int classId, std::vector<int> photoIds);
  static std::span<const int> PhotoOnlyIds(int classId);
};
