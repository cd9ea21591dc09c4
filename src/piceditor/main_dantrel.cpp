/*
 * Hands the command line to RunDantrel, whose result becomes the exit code.
 */
#include "piceditor/window/appstart.h"

int main(int argc, char** argv) { return dantrel::RunDantrel(argc, argv); }
