#pragma once
// The help topics of each edition's help book. The dialogs and tools carry
// the full edition's topic numbers; the photo edition's book numbers its
// topics differently, and where it has no page of its own for a dialog or
// a tool the help opens at its contents (topic 0). Every topic opened goes
// through EditionHelpTopic on its way to the help book.

#include "util/edition.h"

// The topic of the edition's book for a topic number the program asks for.
// Numbers the photo edition does not renumber (its own numbers among them)
// are kept as they are.
int EditionHelpTopic(int topic, Edition edition = CurrentEdition());
