#pragma once
// The one rule by which every control decides whether it may show its
// hover highlight (hot face, swatch frame, slider arrows, tooltip).

class QWidget;

// True when the widget may show hover now: a widget application runs, the
// program is the active application (one of its windows is active), no
// modal window is up other than the one the widget lies in, and no widget
// outside it holds the mouse. False for no widget. Whether the widget is
// enabled, visible or under the pointer is the caller's own test.
bool IsHoverAllowed(const QWidget* widget);
