#include "app/programmain.h"
#include "app/splash.h"
#include "app/welcomedlg.h"
#include "app/welcomemenu.h"

int main(int argc, char** argv) {
  // The start-up screens that wait for the user: the welcome menu's dialog
  // and the message of a computer that draws its views in software.
  WelcomeMenu::SetIntroDialogMaker(&MakeWelcomeDialog);
  return RunProgram(Edition::Pro, argc, argv, &ShowStartupMessage);
}
