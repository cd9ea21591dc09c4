// Compiles the test binaries' precompiled header once for every test binary
// that links the same Qt modules; the program itself does nothing.
int main() { return 0; }
