// File names as the game's DOS file system saw them: without letter case.
// Files copied from a DOS disk are named CANNONIX.DAT and CANNONIX.CFG,
// while the game asks for Cannonix.Dat and Cannonix.CFG.
#pragma once

#include <string>

// The name a file is found under: the exact name when it exists; otherwise an
// entry of the same folder whose name differs from it only in the case of its
// letters (A-Z, a-z), the first in byte order when there are several;
// otherwise the name found for it last time, so that a file deleted and made
// again (the history's rewrite) keeps the name it had; otherwise the name
// itself.
std::string name_on_disk(const std::string& name);

// Forgets the names found so far (a machine switched on afresh).
void forget_names_on_disk();
