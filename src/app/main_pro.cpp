#include "app/programmain.h"

int main(int argc, char** argv) { return RunProgram(Edition::Pro, argc, argv); }
