#pragma once
// What the property panel is to show, as the model says it: which panel
// shows it (its kind), in which form, and over what. The model never makes
// or holds a panel window: an object answers the request for its selection
// (Object::GetPanelRequest), the scene hands requests to the frame
// (SceneFrame::ShowPanel), and the interface keeps one panel maker per kind
// that turns a request into its window.

#include <utility>
#include <vector>

#include "core/classes.h"

class Object;
class PropRecordList;

struct PanelRequest {
  enum class Form : int {
    kEmpty,      // nothing selected: the empty panel
    kList,       // an add tool's options: a record list edited in place
    kSelection,  // selected objects of one class
    kMixed,      // selected objects of several classes
  };
  // The panel id that the kind's panel gives itself.
  static constexpr int kOwnPanelId = -1;

  Form form = Form::kEmpty;
  // Which panel shows it: the class id of the type whose own panel it is,
  // kClassObject for the generic panel (which also serves every kind whose
  // panel the interface does not have).
  int kind = kClassObject;
  // The panel's id: its dialog template, which is also the help topic it
  // opens; kOwnPanelId for the panel's own.
  int panelId = kOwnPanelId;
  // List form: the caller's record list (kept by the caller; null for
  // none) and the class id it belongs to.
  PropRecordList* list = nullptr;
  int classId = 0;
  // Selection and mixed forms: the selected objects.
  std::vector<Object*> objects;

  static PanelRequest Empty() { return PanelRequest(); }
  static PanelRequest Mixed(std::vector<Object*> selection) {
    PanelRequest request;
    request.form = Form::kMixed;
    request.objects = std::move(selection);
    return request;
  }
  static PanelRequest ForSelection(int kind, std::vector<Object*> selection,
                                   int panelId = kOwnPanelId) {
    PanelRequest request;
    request.form = Form::kSelection;
    request.kind = kind;
    request.panelId = panelId;
    request.objects = std::move(selection);
    return request;
  }
  static PanelRequest ForList(int kind, PropRecordList* list, int classId,
                              int panelId = kOwnPanelId) {
    PanelRequest request;
    request.form = Form::kList;
    request.kind = kind;
    request.panelId = panelId;
    request.list = list;
    request.classId = classId;
    return request;
  }
};
