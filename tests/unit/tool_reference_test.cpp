#include "tools/vandrel_tool/tool_reference.h"

#include <gtest/gtest.h>

#include <set>

#include "manual/help_text.h"
#include "tools/vandrel_tool/tool_options.h"

namespace {

// What the manual page and the completion say of a command's options is what its help says
// and what its declaration accepts: the two must name the same options, both ways.
TEST(ToolReference, EveryCommandsHelpListsExactlyTheOptionsItDeclares) {
    const ProgramReference tool = vandrel_tool_reference();
    ASSERT_FALSE(tool.commands.empty());
    for (const ReferenceCommand& command : tool.commands) {
        std::set<std::string> declared, listed;
        for (const ReferenceOption& option : command.options)
            for (const std::string& name : option.names)
                if (name != "-h" && name != "--help") declared.insert(name);
        for (const HelpEntry& entry : help_entries(command.help))
            for (const std::string& name : term_option_names(entry.term))
                listed.insert(name);
        listed.erase("-h");
        listed.erase("--help");
        EXPECT_EQ(declared, listed) << command.name;
    }
}

TEST(ToolReference, TileFormatsAreOfferedAsTheirNames) {
    const ProgramReference tool = vandrel_tool_reference();
    bool found = false;
    for (const ReferenceCommand& command : tool.commands)
        for (const ReferenceOption& option : command.options)
            if (command.name == "tiles" && option.names == std::vector<std::string>{"--format"}) {
                found = true;
                EXPECT_TRUE(option.takes_value);
                ASSERT_EQ(option.choices.size(), size_t(TILE_FORMAT_NAME_COUNT));
                EXPECT_EQ(option.choices.front(), TILE_FORMAT_NAMES[0].name);
            }
    EXPECT_TRUE(found);
}

} // namespace
