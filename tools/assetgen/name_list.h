// The list of every asset file the game ships (assets/names.txt): assetgen makes exactly these, and the asset
// tests read the same file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct ListedName {
    std::string name;
    int line = 0;
};

struct NameList {
    std::string path;
    std::vector<ListedName> names;  // in the file's order

    bool contains(std::string_view name) const;
    // The listed names that end with one of the extensions (".png", ...).
    std::vector<std::string> withExtension(std::initializer_list<std::string_view> extensions) const;
};

// One 1x file name a line, '#' to the end of a line is a comment. Returns nothing and says why in *error
// (naming the file, and the line for each bad name) when the file cannot be read, lists no names, or a name
// repeats, lacks a known extension (.png, .jpg, .ogg) or is not a plain file name.
std::optional<NameList> readNameList(const std::string& path, std::string* error);
std::optional<NameList> parseNameList(std::string_view text, const std::string& path, std::string* error);

// One line for each file assetgen would make that the list lacks, and for each listed name that nothing
// makes; empty when the two agree.
std::vector<std::string> compareWithList(const NameList& list, const std::vector<std::string>& made);

}  // namespace assetgen
