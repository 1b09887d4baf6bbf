#pragma once
// Table files: "HH=c" lines that tell other ROM tools which byte stands for which character.
#include <string>

#include "search/relative_search.h"

// One "HH=c\n" line (upper-case hex) for every byte value that reads as a letter or a digit
// through the bases, in byte order. Bytes read as the relative text reads them, so where two
// ranges overlap the byte gets the one character the hex view shows. Empty without bases.
std::string table_file_text(const MatchBases& bases);
