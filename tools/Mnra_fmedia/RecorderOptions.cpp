/*
 * Parses the arguments left to right into options and stops at the first unknown or malformed one;
 * a repeated --rate or --out replaces the earlier value. --record and --out are required only
 * after every argument is read, so an unknown option is reported before a missing one.
 */
#include "tools/Mnra_fmedia/RecorderOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0)
        return false;
    rest = text.substr(p.size());
    return true;
}

} // namespace

bool ParseRecorderOptions(const std::vector<std::string>& arguments, RecorderOptions& options, std::string& error) {
    bool haveOut = false;
    for (const std::string& argument : arguments) {
        std::string value;
        if (argument == "--record") {
            options.record = true;
        } else if (argument == "--overwrite") {
            options.overwrite = true;
        } else if (StartsWith(argument, "--rate=", value)) {
            // Cleared so that an ERANGE seen afterwards comes from this strtol alone.
            errno = 0;
            char* end = nullptr;
            const long rate = std::strtol(value.c_str(), &end, 10);
            // Nothing may follow the number ("44100Hz" fails), though strtol allows leading blanks
            // and a sign; both bounds are allowed.
            if (value.empty() || *end != '\0' || errno != 0 || rate < 8000 || rate > 192000) {
                error = "invalid sample rate \"" + value + "\" (8000 to 192000 Hz)";
                return false;
            }
            options.rate = rate;
        } else if (StartsWith(argument, "--out=", value)) {
            if (value.empty()) {
                error = "--out needs a file path";
                return false;
            }
            options.out = value;
            // Tracked apart from out, so an out already set by the caller does not count as given.
            haveOut = true;
        } else {
            error = "unknown option \"" + argument + "\"";
            return false;
        }
    }
    if (!options.record) {
        error = "nothing to do: --record is missing";
        return false;
    }
    if (!haveOut) {
        error = "--out=<file> is missing";
        return false;
    }
    return true;
}
