#pragma once
// The file names the engine deletes, each once, in the engine's order: for
// --names and --help, so that no list is ever copied by hand.

#include <string_view>
#include <vector>

std::vector<std::string_view> distinctInfectionNames();
