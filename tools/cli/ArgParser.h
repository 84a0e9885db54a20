// trox-tool's command lines, parsed one way for every command: GNU-style options,
// whole-number checks, one-line usage errors and a help text in one format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Option {
    const char* name = nullptr;  // long form without the dashes; null when there is none
    char letter = 0;             // short form; 0 when there is none
    const char* value = nullptr; // what the value is, e.g. "DIR"; null for a flag
    const char* help = "";       // for --help; '\n' starts a continuation line
    bool secret = false;         // the value is never repeated in a message
};

struct CommandSpec {
    std::string name;             // "trox-tool capture"
    std::vector<std::string> usage; // one per form, after the command's name
    std::string description;      // between the usage and the options
    std::vector<Option> options;
    std::string notes;            // after the options
};

// A mistake on the command line: the message is one line without the program's name.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Given {
    const Option* option;
    std::string value; // empty for a flag
};

class ParsedLine {
public:
    std::vector<Given> given;          // in command-line order
    std::vector<std::string> operands; // everything that is not an option
    bool help = false;                 // -h or --help was given

    bool has(std::string_view name) const;
    // The last value given for the option; null when it was not given.
    const Given* last(std::string_view name) const;
    std::vector<const Given*> all(std::string_view name) const;

    // Throws when more than one of the named options was given.
    void refuseTogether(std::initializer_list<const char*> names) const;
    // Operand i, or a UsageError saying that `what` is missing.
    const std::string& operand(size_t i, const char* what) const;
    // Throws when more than `count` operands were given.
    void noOperandsAfter(size_t count) const;
};

// Options may come before, between and after the operands; "--" ends them.
ParsedLine parse(const CommandSpec& spec, int argc, char** argv);

// How the option was written, for messages: "--out" or "-o".
std::string spelling(const Option& option);

// Whole values, no sign or junk beyond the digits and an optional leading '-'.
bool parseWhole(std::string_view text, int64_t* value);
bool parseDecimal(std::string_view text, double* value);

// The value as a number within [min, max]; a UsageError naming the option otherwise.
int64_t wholeValue(const Given& given, int64_t min, int64_t max, const char* what);
double decimalValue(const Given& given, double min, double max, const char* what);

std::string helpText(const CommandSpec& spec);

// Runs a command body, turning a UsageError into its one line on standard error and exit 2.
int runCommand(const CommandSpec& spec, int (*body)(const ParsedLine&), int argc, char** argv);

} // namespace cli
