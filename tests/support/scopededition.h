#pragma once
// Makes the process one edition for the life of the object, and the full
// edition again afterwards, also when an assertion leaves the test early.

#include "util/edition.h"

class ScopedEdition {
 public:
  explicit ScopedEdition(Edition edition) { SetCurrentEdition(edition); }
  ~ScopedEdition() { SetCurrentEdition(Edition::Pro); }
  ScopedEdition(const ScopedEdition&) = delete;
  ScopedEdition& operator=(const ScopedEdition&) = delete;
};
