#pragma once
// The render context as the geometry library's draw target: shapes,
// outlines, point markers and labels draw through RenderContext's own
// operations. The application registers the resolver at start-up
// (RegisterContextDrawTarget); from then on GetDrawTarget(context) answers
// for every render context.

#include "geometry/drawsink.h"

// Registers the resolver that reaches a render context as a draw target;
// returns the resolver registered before.
DrawTargetResolver RegisterContextDrawTarget();

// The draw target of a render context (what the registered resolver hands
// out). One adapter serves one context at a time.
DrawTarget* ContextDrawTarget(RenderContext& context);
