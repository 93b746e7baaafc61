/*
 * Hands the arguments and standard streams to the command-line front end.
 */
#include <iostream>

#include "Cli.h"

int main(int argc, char** argv) { return kestrova::cli::run(argc, argv, std::cout, std::cerr); }
