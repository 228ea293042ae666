/*
 * Keeps the first of equal names in infectionNameList, in list order, comparing their text, not
 * their pointers.
 */
#include "ui/terminal/infection_names.h"

#include <algorithm>

#include "scan/infection_removal.h"

std::vector<std::string_view> distinctInfectionNames()
{
    std::vector<std::string_view> names;
    for (const char* name : infectionNameList)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    return names;
}
