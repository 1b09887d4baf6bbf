/*
 * Writes a bash completion script from a program's command and option tables. It relies on the
 * bash-completion library's _init_completion and _filedir. A program without commands completes
 * option values, option names or files. With commands, the script finds the first non-option word
 * and branches on it with one case arm per command.
 */
#include "manual/bash_completion.h"

namespace {

// Words for compgen -W, in single quotes (the names are plain, the quoting only guards).
std::string word_list(const std::vector<std::string>& words) {
    // A quote inside a word becomes '\'' (close the quote, an escaped quote, reopen the quote), so
    // the whole list stays one shell word.
    std::string out = "'";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) out += ' ';
        for (char c : words[i])
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string joined_names(const ReferenceOption& option) {
    std::string out;
    for (const std::string& name : option.names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

// The case arms that complete an option's value, after `case $prev in`.
std::string value_arms(const std::vector<ReferenceOption>& options, const std::string& indent) {
    std::string out;
    for (const ReferenceOption& option : options) {
        // An option with no value gets no arm. The return in each arm stops option and file
        // completion while a value is being typed, and an option with neither choices nor
        // file_value offers nothing.
        if (!option.takes_value) continue;
        out += indent + joined_names(option) + ")\n";
        if (!option.choices.empty())
            out += indent + "    COMPREPLY=($(compgen -W " + word_list(option.choices) +
                   " -- \"$cur\"))\n";
        else if (option.file_value)
            out += indent + "    _filedir\n";
        out += indent + "    return\n" + indent + "    ;;\n";
    }
    return out;
}

std::vector<std::string> option_names(const std::vector<ReferenceOption>& options) {
    std::vector<std::string> names;
    for (const ReferenceOption& option : options)
        names.insert(names.end(), option.names.begin(), option.names.end());
    return names;
}

} // namespace

// For example, "my-tool.x" becomes "_my_tool_x", since '-' and '.' cannot appear in a bash
// function name.
std::string completion_function_name(const std::string& program_name) {
    std::string name = "_";
    for (char c : program_name)
        name += c == '-' || c == '.' ? '_' : c;
    return name;
}

std::string bash_completion(const ProgramReference& program) {
    const std::string function = completion_function_name(program.name);
    std::vector<std::string> command_names;
    for (const ReferenceCommand& command : program.commands)
        command_names.push_back(command.name);
    std::vector<std::string> first_words = command_names;
    for (const std::string& name : option_names(program.options))
        first_words.push_back(name);

    std::string out = "# bash completion for " + program.name +
                      ": written by the build from the program's own command and option "
                      "tables.\n\n" +
                      function + "()\n{\n" +
                      "    local cur prev words cword split\n"
                      "    _init_completion -s || return\n\n";
    // Without commands there is one level: option values, option names after a dash, files
    // otherwise.
    if (program.commands.empty()) {
        out += "    case $prev in\n" + value_arms(program.options, "    ") + "    esac\n";
        out += "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W " +
               word_list(option_names(program.options)) +
               " -- \"$cur\"))\n"
               "    else\n"
               "        _filedir\n"
               "    fi\n}\n";
        return out + "complete -F " + function + " " + program.name + "\n";
    }

    // The command is the first word that is not an option.
    out += "    local command= i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ ${words[i]} != -* ]]; then\n"
           "            command=${words[i]}\n"
           "            break\n"
           "        fi\n"
           "    done\n\n"
           "    case $command in\n"
           "    '')\n"
           "        COMPREPLY=($(compgen -W " +
           word_list(first_words) +
           " -- \"$cur\"))\n"
           "        return\n"
           "        ;;\n";
    for (const ReferenceCommand& command : program.commands) {
        out += "    " + command.name + ")\n";
        out +=
            "        case $prev in\n" + value_arms(command.options, "        ") + "        esac\n";
        out += "        if [[ $cur == -* ]]; then\n"
               "            COMPREPLY=($(compgen -W " +
               word_list(option_names(command.options)) +
               " -- \"$cur\"))\n"
               "        else\n" +
               std::string(command.takes_files ? "            _filedir\n" : "            :\n") +
               "        fi\n"
               "        ;;\n";
    }
    // A word that is not a known command still completes file names.
    out += "    *)\n"
           "        _filedir\n"
           "        ;;\n"
           "    esac\n"
           "}\n";
    return out + "complete -F " + function + " " + program.name + "\n";
}
