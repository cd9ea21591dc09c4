#pragma once
// The sample designs the suite ships in its data folder: on a fresh
// install the user's "Sample Landscapes" folder is empty, so Open Sample
// first puts the shipped samples of this edition there.

#include <QString>

// The shipped samples of the edition, under the program folder: the photo
// edition's sample designs (one per sample photograph); none for the full
// edition (an empty text).
QString ShippedSampleFolder(const QString& programFolder);

// Copies every design with the extension from shippedFolder into
// sampleFolder when sampleFolder holds no design with that extension yet
// (a fresh install); a folder holding any design of its own is left alone.
// Returns how many designs were copied.
int InstallSampleDesigns(const QString& shippedFolder, const QString& sampleFolder,
                         const QString& extension);
