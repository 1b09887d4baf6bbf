#pragma once
// Outside text (paths, search texts, file names inside archives) echoed in a message on a
// terminal. Every message of either program that repeats such text passes it through here,
// so a file name cannot move the cursor, retitle the window or clear the screen.
#include <string>

// `text` with every control byte shown as \xHH (two upper-case hex digits): the bytes below
// 0x20, 0x7F, the C1 controls as UTF-8 spells them (C2 80..C2 9F, which terminals obey as
// the 8-bit forms of escape sequences), and every byte that is not part of a well-formed
// UTF-8 character (a lone 0x9B is the 8-bit CSI to a terminal that is not in UTF-8).
// Printable ASCII and well-formed UTF-8 pass unchanged.
std::string escape_for_terminal(const std::string& text);
