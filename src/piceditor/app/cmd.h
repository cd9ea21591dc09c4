#pragma once
// Dantrel's undo commands. Every change of the picture or of the selection
// is one of these: the caller copies what will change, changes the live
// pictures, builds a command from the copy and the live state, drops it
// when it records nothing (IsEmpty) and otherwise hands it to
// App::ExecuteCmd, whose Do writes the after-state once more.
//
// Commands act on the program's document (App::Instance()->CurrentScene()).
// Commands that keep the size store only the runs of pixels that changed
// (PixelDiff); size-changing commands keep whole copies.

#include <QString>
#include <cstddef>
#include <memory>

#include "piceditor/image/pixeldiff.h"

namespace dantrel {

class Image;

class Cmd {
 public:
  // The display name is the string's first line, cut before " (".
  explicit Cmd(int stringId);
  virtual ~Cmd();
  Cmd(const Cmd&) = delete;
  Cmd& operator=(const Cmd&) = delete;

  // First run and redo.
  virtual void Do() = 0;
  virtual void Undo() = 0;
  // Whether running it changes the picture (and so marks the document modified).
  virtual bool ChangesDocument() const { return true; }
  // True when it records no change at all (its caller then drops it).
  virtual bool IsEmpty() const { return false; }
  // False when a record or copy could not be made (memory ran out): the
  // command cannot restore what it stands for, and its caller treats the
  // edit as failed.
  virtual bool IsComplete() const { return true; }
  // Bytes the command keeps in memory, for the history's budget.
  virtual size_t ByteSize() const = 0;

  const QString& Name() const { return name_; }
  int StringId() const { return stringId_; }

  // The display name of a string: its text before the first line break,
  // cut before " (" when that occurs.
  static QString DisplayName(int stringId);

 private:
  QString name_;
  int stringId_;
};

// A change of the selection mask only; never marks the document modified.
class SelMaskCmd : public Cmd {
 public:
  SelMaskCmd(const Image* maskBefore, const Image* maskAfter, int stringId);
  void Do() override;
  void Undo() override;
  bool ChangesDocument() const override { return false; }
  bool IsEmpty() const override { return redo_.IsEmpty() && undo_.IsEmpty(); }
  bool IsComplete() const override { return complete_; }
  size_t ByteSize() const override { return redo_.ByteSize() + undo_.ByteSize(); }

 private:
  PixelDiff undo_;
  PixelDiff redo_;
  bool complete_ = true;
};

// A change of the picture's pixels at one size.
class BitmapCmd : public Cmd {
 public:
  BitmapCmd(const Image* pictureBefore, const Image* pictureAfter, int stringId);
  void Do() override;
  void Undo() override;
  bool IsEmpty() const override { return redo_.IsEmpty() && undo_.IsEmpty(); }
  bool IsComplete() const override { return complete_; }
  size_t ByteSize() const override { return redo_.ByteSize() + undo_.ByteSize(); }

 private:
  PixelDiff undo_;
  PixelDiff redo_;
  bool complete_ = true;
};

// A change of the picture and of the selection together.
class BitmapSelMaskCmd : public Cmd {
 public:
  BitmapSelMaskCmd(const Image* pictureBefore, const Image* pictureAfter,
                   const Image* maskBefore, const Image* maskAfter, int stringId);
  // The picture's part, then the mask's.
  void Do() override;
  void Undo() override;
  bool IsEmpty() const override { return picture_.IsEmpty() && mask_.IsEmpty(); }
  bool IsComplete() const override { return picture_.IsComplete() && mask_.IsComplete(); }
  size_t ByteSize() const override { return picture_.ByteSize() + mask_.ByteSize(); }

 private:
  BitmapCmd picture_;
  SelMaskCmd mask_;
};

// A change of the whole document, size included: it keeps copies of the
// picture and mask before and after. A missing mask stands for no
// selection: the document then gets an empty mask of its picture's size.
// Never empty.
class FullSceneCmd : public Cmd {
 public:
  // Copies the pictures given.
  FullSceneCmd(const Image* pictureBefore, const Image* pictureAfter, const Image* maskBefore,
               const Image* maskAfter, int stringId);
  // Takes the pictures given.
  FullSceneCmd(std::unique_ptr<Image> pictureBefore, std::unique_ptr<Image> pictureAfter,
               std::unique_ptr<Image> maskBefore, std::unique_ptr<Image> maskAfter, int stringId);
  ~FullSceneCmd() override;
  void Do() override;
  void Undo() override;
  bool IsComplete() const override;
  size_t ByteSize() const override;

 private:
  void Apply(const Image* picture, const Image* mask);

  std::unique_ptr<Image> pictureBefore_;
  std::unique_ptr<Image> maskBefore_;
  std::unique_ptr<Image> pictureAfter_;
  std::unique_ptr<Image> maskAfter_;
  bool complete_ = true;
};

}  // namespace dantrel
