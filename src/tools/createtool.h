#pragma once
// The base of every tool that adds a new object to the design: one add tool
// per object type derives from it. It settles what they all share:
//  - the start: the tool refuses to start when the new object would be
//    hidden or locked (its type filtered, the current layer hidden or
//    locked) or when the host type it must attach to is missing; a refused
//    tool asks for the tool it replaced on the next frame;
//  - the options panel over the type's default properties, shown while the
//    tool is current, so that options chosen before drawing become the new
//    object's properties;
//  - the selection: saved and cleared at the start, put back when the tool
//    ends without adding anything;
//  - the addition: one undoable AddObjectCmd, then the move tool with the
//    new object selected, or, while Ctrl is held, the same tool again, ready
//    for the next object.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "tools/tool.h"

class Object;
struct PanelRequest;
class PropRecordList;

class CreateTool : public Tool {
 public:
  static constexpr int kClassId = kClassCreateTool;
  // The add tools' cursor.
  static constexpr int kCursorAddObject = 19;
  // The message ids of a refused start.
  static constexpr int kMsgLayerHidden = 7068;
  static constexpr int kMsgLayerLocked = 7069;
  static constexpr int kMsgTypeHidden = 7070;
  static constexpr int kMsgTypeLocked = 7071;
  static constexpr int kMsgNoVisibleHost = 8453;
  static constexpr int kMsgHostTypeHidden = 8454;

  // Takes the tool it replaces as the one to go back to when it refuses.
  CreateTool(int id, uint32_t serial);
  // Puts the saved selection back when nothing was added since it was
  // saved (not while the application shuts down).
  ~CreateTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  // The tool's update, then, during the tool's own drag, scrolling the view
  // while the cursor is beyond its edge.
  void Update() override;
  // A press that the navigation does not take starts the tool's capture and
  // is left to the derived tool (false). A refused tool takes every press
  // and does nothing.
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  // Sets the cursor, leaves the sub-object mode, shows the options, saves
  // the selection and runs the start checks.
  void Activate() override;
  void SetCursor() override;
  // Ends the action and asks for the move tool; the selection from before
  // comes back when the tool goes.
  void Cancel() override;

  // ---- What the add tools share.

  // The selected objects (hidden ones left out) are saved and deselected.
  virtual void SaveSelection();
  // Ends the capture and selects exactly the saved objects again.
  virtual void RestoreSelection();
  // Adds the fully set-up new object as one undoable step named by the
  // string id, then asks for the move tool, or with Ctrl held stays ready
  // for the next object (the new one becomes the saved selection).
  virtual void AddObject(Object* object, int stringId);
  // Hands the options panel over the type's default properties to the
  // main window.
  virtual void ShowOptions() = 0;
  // The class id of the objects the tool adds.
  virtual int GetObjectClassId() const = 0;
  // That type's default-property list.
  virtual PropRecordList* GetDefaultProps() = 0;

  // For tools whose object attaches to an existing one: refuses to start
  // when every host type is hidden or no visible host exists. The string ids
  // name the host types in the message, joined with "/".
  void CheckHosts(const std::vector<int>& hostClassIds, const std::vector<int>& nameIds);
  void CheckHost(int hostClassId, int nameId);

  bool IsRefused() const { return refused_; }
  bool IsSelectionSaved() const { return selectionSaved_; }
  // The saved objects that still exist, in the order saved.
  std::vector<Object*> GetSavedSelection() const;
  // The tool to go back to when the start is refused.
  int GetReturnTool() const { return returnTool_; }

 protected:
  // Refuses the start with a warning (string id formatted with the
  // argument): the sub-object mode comes back as it was and the return tool
  // is asked for on the next frame. Nothing when already refused.
  void Refuse(int messageId, const QString& argument);
  // Puts the panel the request names in place of the current property
  // panel.
  static void ShowOptionsPanel(const PanelRequest& request);

 private:
  bool selectionSaved_ = false;
  // Weak references: an object deleted while the tool is current (an undo)
  // is simply left out when the selection comes back.
  std::vector<ControlRef> savedSelection_;
  int returnTool_ = kClassMoveTool;
  bool subObjectMode_ = false;
  bool refused_ = false;
};
