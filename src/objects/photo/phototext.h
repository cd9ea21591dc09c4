#pragma once
// PhotoText: a text placed over the photograph. It is a plan text in every
// respect (keys, drawing, editing, fonts) with its own class identity and a
// height entered as a plain number of photo units (the photograph is 200
// units high): 1 to 100, starting at 6.

#include "objects/plan/cadtext.h"

class PhotoText : public CadText {
 public:
  static constexpr int kClassId = kClassPhotoText;

  static constexpr float kMinPhotoHeight = 1.0f;
  static constexpr float kMaxPhotoHeight = 100.0f;
  static constexpr float kDefaultPhotoHeight = 6.0f;

  PhotoText(int id, uint32_t serial);
  ~PhotoText() override;

  int GetClassId() const override { return kClassId; }
  // The plan text's records under the photo text's title, the height as a
  // plain number from 1 to 100.
  void GetProps(PropRecordList& list) override;

  // The add tool's default list: title "Add Text", the plan text's
  // defaults, height 6 as a plain number.
  static PropRecordList& ClassPropList();
};

using CreatorPhotoText = ListedClassCreator<PhotoText>;
ControlCreator* GetCreatorPhotoText();
