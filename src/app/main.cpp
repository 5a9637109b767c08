/*
 * Runs the launcher on its arguments and ends the process with the resulting code.
 */
#include "app/start_launcher.h"

int main(int argc, char** argv) { zenvar::end_program(zenvar::start_launcher(zenvar::program_arguments(argc, argv))); }
