/*
 * Turns the text of an automation script into a list of checked commands. Load reads the file and
 * passes its text to Parse, which splits each line with Tokenize, finds the command's row in
 * kRules and lets Check convert the arguments into a ScriptCommand. The first mistake ends the
 * parse with a message that names the line, so a script is accepted whole or not at all. Nothing
 * is executed here.
 */
#include "framework/automation/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace framework {

namespace {

// Splits a line into words; "..." keeps spaces (\" and \\ inside), an unquoted # ends it.
bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only at the start of a word: in "a#b" the # is an ordinary character, while "a
        // #b" ends after "a".
        if (c == '#') {
            break;
        }
        std::string word;
        // Quotes are special only at the start of a word, and the closing one ends it: "a"b gives
        // the two words a and b, while a"b" stays one word with its quotes. A pair of quotes with
        // nothing inside gives an empty word.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                // Before any other character the backslash is kept, so \n inside quotes stays a
                // backslash and an n.
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += q;
                }
            }
            if (!closed) {
                error = "a quoted argument is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
        }
        // Empty words are stored too, so Check has to test for them where they make no sense.
        words.push_back(std::move(word));
    }
    return true;
}

// The whole word must be the number: "12x", " 12" and "+12" all fail, since from_chars skips no
// blanks and takes no plus sign. A number outside low to high has already been written to out when
// false is returned, so callers must not use out after a failure.
bool ReadInteger(const std::string& word, std::int64_t low, std::int64_t high, std::int64_t& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return !word.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool ReadNumber(const std::string& word, double& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // from_chars accepts "inf" and "nan"; isfinite keeps them out, as NaN would slip through the
    // range comparisons made by the callers.
    return !word.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// One row of the command table: the word that selects the command, the number of arguments it
// takes without counting that word, and the form shown in error messages.
struct Rule {
    std::string_view name;
    ScriptCommand::Kind kind;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::string_view usage;
};

// Adding a command takes a row here and a case in Check. The argument counts carry meaning beyond
// the limits: a row with 1 and 2 is treated as a wait with an optional time-out.
constexpr Rule kRules[] = {
    {"frames", ScriptCommand::Kind::Frames, 1, 1, "frames N"},
    {"seconds", ScriptCommand::Kind::Seconds, 1, 1, "seconds S"},
    {"key", ScriptCommand::Kind::Key, 1, 1, "key NAME"},
    {"stick", ScriptCommand::Kind::Stick, 2, 2, "stick DX DZ"},
    {"stick-release", ScriptCommand::Kind::StickRelease, 0, 0, "stick-release"},
    {"wait-procedure", ScriptCommand::Kind::WaitProcedure, 1, 2, "wait-procedure NAME [S]"},
    {"wait-event", ScriptCommand::Kind::WaitEvent, 1, 2, "wait-event ID [S]"},
    {"wait-form", ScriptCommand::Kind::WaitForm, 1, 2, "wait-form ASSET [S]"},
    {"wait-entity", ScriptCommand::Kind::WaitEntity, 1, 2, "wait-entity LOGIC [S]"},
    {"wait-log", ScriptCommand::Kind::WaitLog, 1, 2, "wait-log TEXT [S]"},
    {"press", ScriptCommand::Kind::Press, 1, 1, "press PATH"},
    {"type", ScriptCommand::Kind::Type, 2, 2, "type PATH TEXT"},
    {"screenshot", ScriptCommand::Kind::Screenshot, 1, 1, "screenshot FILE"},
    {"dump-state", ScriptCommand::Kind::DumpState, 1, 1, "dump-state FILE"},
    {"quit", ScriptCommand::Kind::Quit, 0, 0, "quit"},
};

// Fills the command from its words; the reason on failure.
bool Check(const Rule& rule, const std::vector<std::string>& args, ScriptCommand& command,
           std::string& error) {
    using Kind = ScriptCommand::Kind;
    // Checked first, so the cases below can index args up to the row's minimum without testing the
    // size again.
    if (args.size() < rule.minArgs || args.size() > rule.maxArgs) {
        error = "expected '" + std::string(rule.usage) + "'";
        return false;
    }
    // Recognised by the counts alone: "wait-form UIMsgBox 5" has two arguments, and the second
    // becomes a time-out of 5 seconds. Without it, command.timeout keeps its default.
    const bool isWait = rule.maxArgs == 2 && rule.minArgs == 1;
    if (isWait && args.size() == 2) {
        if (!ReadNumber(args[1], command.timeout) || command.timeout <= 0.0 ||
            command.timeout > Script::kMaxSeconds) {
            error = "the time-out must be a number of seconds above 0, got '" + args[1] + "'";
            return false;
        }
    }
    switch (rule.kind) {
        case Kind::Frames:
            // The value goes straight into the command; on failure Parse drops that command, so a
            // half-filled one never reaches the script.
            if (!ReadInteger(args[0], 1, Script::kMaxFrames, command.count)) {
                error = "frames needs a whole number from 1 to " +
                        std::to_string(Script::kMaxFrames) + ", got '" + args[0] + "'";
                return false;
            }
            return true;
        case Kind::Seconds:
            if (!ReadNumber(args[0], command.seconds) || command.seconds <= 0.0 ||
                command.seconds > Script::kMaxSeconds) {
                error = "seconds needs a number above 0, got '" + args[0] + "'";
                return false;
            }
            return true;
        case Kind::Key: {
            const auto key = engine::KeyFromName(args[0]);
            if (!key) {
                error = "unknown key name '" + args[0] + "'";
                return false;
            }
            command.key = *key;
            return true;
        }
        case Kind::Stick: {
            // ReadNumber works in double, so both values are read first and narrowed afterwards.
            // Their size is not limited here.
            double dx = 0.0;
            double dz = 0.0;
            if (!ReadNumber(args[0], dx) || !ReadNumber(args[1], dz)) {
                error = "stick needs two numbers, got '" + args[0] + "' '" + args[1] + "'";
                return false;
            }
            command.dx = static_cast<float>(dx);
            command.dz = static_cast<float>(dz);
            return true;
        }
        case Kind::WaitEvent: {
            std::int64_t id = 0;
            // The upper limit makes the cast to int below lossless; negative ids are refused.
            if (!ReadInteger(args[0], 0, INT32_MAX, id)) {
                error = "wait-event needs an event id, got '" + args[0] + "'";
                return false;
            }
            command.eventId = static_cast<int>(id);
            return true;
        }
        case Kind::Type:
            // Only the path is checked after the fall-through, so the typed text may be empty:
            // type PATH "" is accepted.
            command.value = args[1];
            [[fallthrough]];
        case Kind::WaitProcedure:
        case Kind::WaitForm:
        case Kind::WaitEntity:
        case Kind::WaitLog:
        case Kind::Press:
        case Kind::Screenshot:
        case Kind::DumpState:
            // Only a quoted empty word can get this far, since a missing argument already failed
            // the count.
            if (args[0].empty()) {
                error = "expected '" + std::string(rule.usage) + "' with a non-empty argument";
                return false;
            }
            command.text = args[0];
            return true;
        case Kind::StickRelease:
        case Kind::Quit:
            return true;
    }
    return true;
}

}  // namespace

std::optional<Script> Script::Parse(std::string_view text, std::string& error) {
    Script script;
    int lineNumber = 0;
    std::size_t start = 0;
    // The comparison includes the end so that the last line is read with or without a line break.
    // For "quit\n" (5 characters) the first pass sets start to 5, the second reads an empty line
    // and sets it to 6, and the loop stops. Empty text gives one empty line and so a script
    // without commands.
    while (start <= text.size()) {
        // find returns npos on the last line; min turns that into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        // Blank and comment lines count too, so the numbers in messages agree with a text editor.
        ++lineNumber;
        start = end + 1;
        std::vector<std::string> words;
        std::string reason;
        if (!Tokenize(line, words, reason)) {
            error = "script line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        if (words.empty()) {
            continue;
        }
        const Rule* rule = nullptr;
        for (const Rule& candidate : kRules) {
            // Names match exactly, case included. They are unique in the table, so going on after
            // a match changes nothing.
            if (candidate.name == words[0]) {
                rule = &candidate;
            }
        }
        if (rule == nullptr) {
            error = "script line " + std::to_string(lineNumber) + ": unknown command '" + words[0] +
                    "'";
            return std::nullopt;
        }
        ScriptCommand command;
        command.kind = rule->kind;
        command.line = lineNumber;
        // words[0] is the command name, so argument 0 is the word after it; the vector is known
        // not to be empty here.
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (!Check(*rule, args, command, reason)) {
            error = "script line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        script.commands_.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> Script::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "script '" + file.string() + "' cannot be read: " + ec.message();
        return std::nullopt;
    }
    // The size is tested before reading, so an oversized file is never pulled into memory.
    if (size > kMaxBytes) {
        error =
            "script '" + file.string() + "' is larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    // Binary mode leaves line ends as they are; Tokenize treats a carriage return as a blank.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "script '" + file.string() + "' cannot be read";
        return std::nullopt;
    }
    return Parse(text, error);
}

}  // namespace framework
