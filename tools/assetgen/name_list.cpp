/*
 * Turns the text of a name list into checked entries and compares them with the files a run would
 * make. Reading loads the whole file into memory and hands it to the parser, which passes each
 * line through trimming and the name check. Bad lines are collected rather than ending the parse,
 * so one run reports them all, and a single one withholds the whole list. The comparison then
 * works both ways on the accepted names.
 */
#include "tools/assetgen/name_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace assetgen {
namespace {

constexpr std::string_view kExtensions[] = {".png", ".jpg", ".ogg"};

// Trimming '\r' as well lets a file with Windows line ends parse the same.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Why a name cannot be a listed file, or empty when it can.
std::string problemWith(std::string_view name) {
    if (name.find_first_of(" \t") != std::string_view::npos) return "one name a line, without spaces";
    if (name.find_first_of("/\\") != std::string_view::npos) return "a 1x file name, without a folder";
    // The strict size test refuses a bare ".png". The match is case-sensitive, so "a.PNG" is
    // refused too.
    for (std::string_view ext : kExtensions)
        if (name.size() > ext.size() && name.ends_with(ext)) return {};
    return "not a .png, .jpg or .ogg file";
}

}  // namespace

bool NameList::contains(std::string_view name) const {
    return std::any_of(names.begin(), names.end(), [&](const ListedName& n) { return n.name == name; });
}

std::vector<std::string> NameList::withExtension(std::initializer_list<std::string_view> extensions) const {
    std::vector<std::string> out;
    for (const ListedName& n : names)
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](std::string_view e) { return n.name.ends_with(e); }))
            out.push_back(n.name);
    return out;
}

std::optional<NameList> parseNameList(std::string_view text, const std::string& path, std::string* error) {
    NameList list{path, {}};
    std::string problems;
    // std::less<> lets the set be searched with a string_view, without building a string for each
    // lookup.
    std::set<std::string, std::less<>> seen;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' leaves the text empty, which ends the loop; substr(end + 1) on
        // npos would start again from 0.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The comment is cut before trimming, so "ball.png  # x" gives "ball.png", and a line with
        // only a comment becomes empty and is skipped, though still counted.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::string why = problemWith(line);
        // Only accepted names are in the set, so a repeat is reported at its second line, and a
        // malformed name keeps its own reason each time.
        if (why.empty() && seen.contains(line)) why = "listed twice";
        if (!why.empty()) {
            problems += path + ":" + std::to_string(lineNo) + ": '" + std::string(line) + "': " + why + "\n";
            continue;
        }
        seen.emplace(line);
        list.names.push_back({std::string(line), lineNo});
    }
    if (problems.empty() && list.names.empty()) problems = path + ": lists no names\n";
    if (!problems.empty()) {
        // Drops the last '\n', so the message has line breaks only between problems.
        problems.pop_back();
        *error = problems;
        return std::nullopt;
    }
    return list;
}

std::optional<NameList> readNameList(const std::string& path, std::string* error) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    int why = errno;
    if (f) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        ok = !std::ferror(f);
        // Saved before fclose, which may change errno.
        why = errno;
        std::fclose(f);
    }
    if (!ok) {
        *error = path + ": cannot read the list of asset names: " + std::strerror(why);
        return std::nullopt;
    }
    return parseNameList(text, path, error);
}

std::vector<std::string> compareWithList(const NameList& list, const std::vector<std::string>& made) {
    std::vector<std::string> problems;
    for (const std::string& file : made)
        if (!list.contains(file)) problems.push_back(file + ": made, but not listed in " + list.path);
    // The stored line number lets the message point at the entry in the list.
    for (const ListedName& n : list.names)
        if (std::find(made.begin(), made.end(), n.name) == made.end())
            problems.push_back(list.path + ":" + std::to_string(n.line) + ": " + n.name +
                               ": listed, but nothing makes it");
    return problems;
}

}  // namespace assetgen
