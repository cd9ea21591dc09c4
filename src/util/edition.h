#pragma once
// Which program this process is. The design editions share all code and
// differ at run time by this value; the application sets it once when it
// is made, before anything reads it, and every layer below the
// application asks here where an edition behaves differently.

enum class Edition { Pro, Photo, PicEditor };

// The edition of this process (Pro until the application sets it).
Edition CurrentEdition();
void SetCurrentEdition(Edition edition);
inline bool IsPhotoEdition() { return CurrentEdition() == Edition::Photo; }
