/*
 * Hands the command line to run_application and returns its result as exit code.
 */
#include "app/ui/startup.h"

int main(int argc, char** argv) { return sorvik::run_application(argc, argv); }
