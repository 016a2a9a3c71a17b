// nrw: the command-line host of report plug-ins.
#include <iostream>

#include "app/Cli.h"

int main(int argc, char** argv) {
  return nrw::app::Main(argc, argv, std::cout, std::cerr);
}
