#pragma once
// How a control tells its owner of a click: a callable that takes the
// control id. A light header, so that a control's header can name the sink
// without pulling in another control.

#include <functional>

// What a control tells its owner: its control id (16 bits).
using ControlCommandSink = std::function<void(int id)>;
