// vistrama-index: writes a Vistrama index file for folders of pictures.
#include <iostream>
#include <string>
#include <vector>

#include "index_tool/index_command.h"

int main(int argc, char** argv) {
  return vistrama::index_tool::RunIndexCommand(std::vector<std::string>(argv + 1, argv + argc),
                                               std::cout, std::cerr);
}
