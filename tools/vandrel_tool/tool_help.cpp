#include "tools/vandrel_tool/tool_help.h"

namespace {

const char TOOL_HELP[] =
    "Usage: vandrel-tool COMMAND ARGUMENTS [OPTIONS]\n"
    "\n"
    "Vandrel's relative search, hex view and tile viewer from a shell.\n"
    "\n"
    "Commands:\n"
    "  search ROM TEXT          list every match of TEXT as Vandrel's result list shows it\n"
    "  hex ROM                  print hex view lines decoded through a match's encoding\n"
    "  tiles ROM -o OUT.png     write the tile view of the ROM as an indexed PNG\n"
    "  table ROM TEXT           write a table file (HH=c lines) for a match of TEXT\n"
    "  deinterleave IN OUT      write the plain image of an interleaved Genesis ROM\n"
    "\n"
    "'vandrel-tool COMMAND --help' tells the options of one command.\n"
    "\n"
    "ROM files load as in Vandrel: any file up to 4 GiB, read whole. An interleaved\n"
    "Genesis image is reported on standard error and used as it is, unless --deinterleave\n"
    "is given: then it is converted in memory first (the file is not changed).\n"
    "Numbers are decimal or hexadecimal after 0x (16 or 0x10). Put -- before a TEXT that\n"
    "begins with '-'.\n"
    "\n"
    "Exit status: 0 done, 1 a problem with the input (a file that cannot be read, an offset\n"
    "past the end, no such match), 2 a usage error.\n";

const char SEARCH_HELP[] =
    "Usage: vandrel-tool search ROM TEXT [--all] [--json] [--deinterleave]\n"
    "\n"
    "Relative search: finds TEXT whatever encoding the game uses, as long as a..z, A..Z and\n"
    "1..9 are each in order. Prints one line per match, in order of offset, exactly as\n"
    "Vandrel's result list shows it:\n"
    "  000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]\n"
    "offset, the 8 bytes from there, those bytes as ASCII, the byte values that stand for\n"
    "'a', 'A' and '1' (?\? for none) and the bytes decoded through them.\n"
    "A TEXT with three or fewer letters and digits is warned about on standard error. As in\n"
    "Vandrel only the first 1024 matches are listed, with a warning when there are more.\n"
    "\n"
    "Options:\n"
    "  --all            list every match, past the first 1024\n"
    "  --json           print one JSON object per line instead (JSON Lines):\n"
    "                   {\"offset\":16,\"lower_base\":97,\"upper_base\":65,\"digit_base\":null,\n"
    "                    \"bytes\":\"53 77 6F 72 64 21 00 31\",\"relative_text\":\"Sword...\"}\n"
    "                   bases are numbers, or null for none\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "\n"
    "Matches are numbered from 1 in this order; hex --match and table --match count the same\n"
    "way.\n";

const char HEX_HELP[] =
    "Usage: vandrel-tool hex ROM [--bases a=HH,A=HH,1=HH | --match TEXT[:N]]\n"
    "                           [--from OFFSET] [--lines N] [--deinterleave]\n"
    "\n"
    "Prints lines of Vandrel's hex view: 16 bytes a line and their relative text, the bytes\n"
    "decoded through the bases for 'a', 'A' and '1' (here --bases a=61,A=41, plain ASCII):\n"
    "  000010: 53 77 6F 72 64 21 00 31 00 00 00 00 00 00 00 00 [Sword...........] \n"
    "\n"
    "Options:\n"
    "  --bases LIST     the bases, in hex as the search lines show them, e.g. a=61,A=41;\n"
    "                   any may be left out (or given as ?\?). Without bases, and without\n"
    "                   --match, every relative character is '.'\n"
    "  --match TEXT[:N] take the bases of match N of TEXT (1, the first, by default), N\n"
    "                   counted as 'vandrel-tool search --all' lists them. Only a number\n"
    "                   after the last ':' is N: write \"HP:10:1\" to search for \"HP:10\"\n"
    "  --from OFFSET    start with the line that holds this byte; by default the line of\n"
    "                   the match with --match, else the first line\n"
    "  --lines N        print N lines (25 by default, as many as the hex view shows)\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

const char TILES_HELP[] =
    "Usage: vandrel-tool tiles ROM --format F [--snes] [--size WxH] [--offset N]\n"
    "                             [--rows R] -o OUT.png [--deinterleave]\n"
    "       vandrel-tool tiles --list-formats\n"
    "\n"
    "Writes the tile viewer's picture of the ROM as a PNG: 256 pixels wide, 8-bit palette\n"
    "indices with the tile viewer's palette, each pixel's index its decoded value.\n"
    "\n"
    "Options:\n"
    "  --format F       1bpp 2bpp 4bpp 8bpp 1plane 2planes 4planes 8planes, the choices of\n"
    "                   the tile format dialog (--list-formats tells what each serves)\n"
    "  --snes           the Snes order instead of Normal (it changes only 4planes)\n"
    "  --size WxH       tile width x height in pixels: 8x8 (default), 8x16, 16x8, 16x16\n"
    "  --offset N       the first byte of the first tile (0 by default)\n"
    "  --rows R         make the sheet R rows of tiles high instead of one screen. A row\n"
    "                   is one strip of tiles across the sheet: 256/W tiles, H pixels high.\n"
    "                   One screen holds 240/H rows; a taller sheet is the screens the\n"
    "                   viewer shows one after the other, with no bytes skipped or repeated\n"
    "  -o OUT.png       the file to write\n"
    "  --list-formats   list the formats with the consoles each serves\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "\n"
    "Bytes past the end of the ROM decode as 0, as in the viewer.\n";

const char TABLE_HELP[] =
    "Usage: vandrel-tool table ROM TEXT [--match N] [-o OUT.tbl] [--deinterleave]\n"
    "\n"
    "Writes a table file for the encoding that match N of TEXT reveals: one line \"HH=c\"\n"
    "for every byte HH (upper-case hex) that stands for a letter or a digit through the\n"
    "match's bases, in byte order, the form other ROM tools read:\n"
    "  41=A\n"
    "  42=B\n"
    "  ...\n"
    "A byte reads as Vandrel's relative text reads it: where the ranges of 'a', 'A' and '1'\n"
    "overlap, lower case wins over upper case, and both over digits.\n"
    "\n"
    "Options:\n"
    "  --match N        use match N (1, the first, by default), counted as\n"
    "                   'vandrel-tool search --all' lists them\n"
    "  -o OUT.tbl       write the table to this file instead of standard output\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

const char DEINTERLEAVE_HELP[] =
    "Usage: vandrel-tool deinterleave IN OUT [--force]\n"
    "\n"
    "Writes to OUT the plain cartridge image of the interleaved Genesis file IN (the\n"
    "512-byte header removed, each 16 KiB block put back in byte order), as Vandrel\n"
    "converts it when loading. IN is never changed, and OUT may not be IN.\n"
    "\n"
    "Options:\n"
    "  --force          convert although IN is not detected as interleaved (Vandrel looks\n"
    "                   for 'EA' at 0x280 and 'SG' at 0x2280)\n";

const char* const HELP_TEXTS[COMMAND_COUNT] = {
    TOOL_HELP,         // COMMAND_NONE
    SEARCH_HELP,       // COMMAND_SEARCH
    HEX_HELP,          // COMMAND_HEX
    TILES_HELP,        // COMMAND_TILES
    TABLE_HELP,        // COMMAND_TABLE
    DEINTERLEAVE_HELP, // COMMAND_DEINTERLEAVE
};

} // namespace

const char* tool_help(ToolCommand command) {
    return command > COMMAND_NONE && command < COMMAND_COUNT ? HELP_TEXTS[command] : TOOL_HELP;
}
