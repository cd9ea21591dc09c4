#pragma once
// The interface's side of the panel requests of the model: the makers of
// the property panel windows by panel kind. A kind (the class id of the
// type whose own panel it is) has at most one maker; the generic panel is
// built in and serves every kind without a maker of its own.

#include "core/panelrequest.h"

class PropDlg;

// Makes the panel of a request, owned by the caller; null when the request
// has nothing to show.
using PanelMaker = PropDlg* (*)(const PanelRequest& request);

// Registers the maker of a kind (null removes it) and returns the one it
// replaces.
PanelMaker SetPanelMaker(int kind, PanelMaker maker);

// The new panel for a request: the empty panel for the empty form, the
// panel over several classes for the mixed form; for the list and
// selection forms the kind's maker, else the generic panel.
PropDlg* MakePropDlg(const PanelRequest& request);

// The generic panel: the list form over the request's list and class id,
// or the selection form over its objects (null when there are none). A
// panel id given in the request becomes the panel's help topic.
PropDlg* MakeGenericPropDlg(const PanelRequest& request);
