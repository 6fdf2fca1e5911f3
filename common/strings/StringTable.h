#pragma once
// The string table: every text the manager shows from its resources, by identifier.
#include <string>

// The text of a string-table identifier; an identifier without a string yields an empty text.
std::string LoadResString(unsigned id);
