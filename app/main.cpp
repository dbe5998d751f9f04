/*
 * Drops the program name, parses the rest and returns the status from launch or usage_error.
 */
#include <iostream>

#include "app/launch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = nb::app::parse_launch(args, error);
  if (!options) return nb::app::usage_error(std::cerr, error);
  return nb::app::launch(*options, std::cout, std::cerr);
}
