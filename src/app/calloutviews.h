#pragma once
// The program's side of the 3-D callouts and embedded documents: the views
// of callouts rendered from their eye (a quick off-screen render for the
// preview, the view's picture renderer at print quality), the print batch
// under a progress dialog, the camera marker, the callout panel's
// "Preview..." and the embedded-document panel's "Edit..." and "Open...",
// and the message that embedded documents cannot be opened here.

#include <QImage>

// Registers the services above; Uninstall takes them back.
void InstallCalloutViews();
void UninstallCalloutViews();

// A rendered view made ready for the box: everything outside the box shape
// (0 rectangle, 1 rounded rectangle, 2 ellipse) see-through, stretched onto
// a square of the larger side. Exposed for its tests.
QImage FinishCalloutPicture(const QImage& rendered, int boxShape);
