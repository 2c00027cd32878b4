/*
 * Reads a key = value file line by line into config, appending each input to inputs in file order;
 * a later realtime line replaces an earlier one. The first bad line stops the read with path and
 * line number in error. config is not cleared first, and a false return may leave inputs already
 * appended.
 */
#include "tools/Mnra_fmedia/RecorderConfig.h"

#include <fstream>

namespace {

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // A non-blank was found, so a last one exists too: "  ab \n" gives first 2, last 3, length 2,
    // "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

bool ReadRecorderConfig(const std::string& path, RecorderConfig& config, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // Blank and comment lines are counted too, so messages point at the file's own line.
        const std::string where = path + ":" + std::to_string(number) + ": ";
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The split is at the first "=", so a value may itself hold "=".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "expected key = value";
            return false;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "input") {
            // The format ends at the first space or tab, and the trimmed rest is the device, which
            // may hold spaces: "pulse  default" gives "pulse" and "default".
            const auto blank = value.find_first_of(" \t");
            if (blank == std::string::npos) {
                error = where + "input needs a format and a device";
                return false;
            }
            config.inputs.push_back({value.substr(0, blank), Trim(value.substr(blank))});
        } else if (key == "realtime") {
            if (value != "yes" && value != "no") {
                error = where + "realtime is yes or no";
                return false;
            }
            config.realtime = value == "yes";
        } else {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    if (config.inputs.empty()) {
        error = path + ": no input";
        return false;
    }
    return true;
}
