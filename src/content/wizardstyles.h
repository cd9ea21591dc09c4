#pragma once
// The styles of the deck, house and pond wizards (wizardstyles.cpp).

#include <QStringList>

class ContentWriter;

// Writes the deck types, house styles and pond styles with their plan
// pictures and display names.
void GenerateWizardStyles(ContentWriter& out);
// The style files written, as stored paths ("data\pond\Pond Style1.sty"),
// the wizards' first styles first in each folder.
QStringList WizardStyleFiles();
