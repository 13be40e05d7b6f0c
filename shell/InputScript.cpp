/*
 * Reads timed input for a run. parse splits the text into lines and words, turns each line that is
 * not blank or comment into an Action, and throws UsageError naming the script and line at the
 * first line it cannot read. The actions are then ordered by frame. load reads a file under a size
 * cap and hands its text to parse.
 */
#include "shell/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/RegularFile.h"
#include "shell/HarnessOptions.h"

namespace zolvane {

namespace {

bool readInt(const std::string& word, long long low, long long high, long long& result) {
    // The twelve-digit cap keeps stoll within a long long, so it cannot throw for range; the
    // bounds then apply, inclusive.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 12)
        return false;
    result = std::stoll(word);
    return result >= low && result <= high;
}

bool readCoordinate(const std::string& word, double& result) {
    std::istringstream in(word);
    in >> result;
    // eof requires the whole word to be read, so 1.5px fails; signs and exponents are accepted.
    return !in.fail() && in.eof() && std::isfinite(result);
}

} // namespace

InputScript InputScript::parse(const std::string& text, const std::string& name) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            // A # at the start of any word ends the line, so a comment may follow an action.
            if (word[0] == '#') break;
            words.push_back(word);
        }
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            throw UsageError("zolvane: " + name + ":" + std::to_string(number) + ": " + why + " in \"" +
                             line + "\"; expected \"frame N tap X Y\" or \"frame N key CODE\"");
        };
        Action action;
        long long frame = 0;
        if (words.size() < 3 || words[0] != "frame" || !readInt(words[1], 1, 10000000, frame))
            fail("no frame number from 1");
        action.frame = static_cast<int>(frame);
        if (words[2] == "tap") {
            if (words.size() != 5 || !readCoordinate(words[3], action.x) ||
                !readCoordinate(words[4], action.y))
                fail("a tap needs two coordinates");
            action.kind = Action::Kind::Tap;
        } else if (words[2] == "key") {
            long long code = 0;
            if (words.size() != 4 || !readInt(words[3], 0, 0xffffffffLL, code))
                fail("a key needs one key code");
            action.kind = Action::Kind::Key;
            action.keyCode = static_cast<std::uint32_t>(code);
        } else {
            fail("unknown action \"" + words[2] + "\"");
        }
        script.mActions.push_back(action);
    }
    // Stable, so actions of one frame keep their line order.
    std::stable_sort(script.mActions.begin(), script.mActions.end(),
                     [](const Action& a, const Action& b) { return a.frame < b.frame; });
    return script;
}

InputScript InputScript::load(const std::string& path) {
    const platform::RegularFile::Contents contents = platform::RegularFile::read(path, kMaxFileSize);
    // Checked before the general failure so the message carries the reason the file was refused.
    if (contents.found == platform::RegularFile::Found::TooLarge)
        throw UsageError("zolvane: cannot read the script " + path + " (--script): " + contents.problem);
    if (!contents) throw UsageError("zolvane: cannot read the script " + path + " (--script)");
    return parse(contents.bytes, path);
}

} // namespace zolvane
