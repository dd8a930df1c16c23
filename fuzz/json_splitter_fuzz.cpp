// Feeds arbitrary files to the JSON splitter: the first line is the key asked for, the rest the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "tool/json_splitter.h"

namespace {

// The directory is made once per process, on the first call. mkdtemp gives it a unique name, so
// fuzz processes running side by side do not overwrite each other's file.
const std::string& scratchFile() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/hoopstreak-fuzz-json-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (!dir) abort();
        return std::string(dir) + "/data.json";
    }();
    return path;
}

void check(const std::vector<lib::tool::JsonSplit::JSON_DATA>& records) {
    for (const auto& r : records) {
        if (r.type < lib::tool::JsonSplit::TYPE_NUMBER || r.type > lib::tool::JsonSplit::TYPE_OTHER) abort();
        if (r.type == lib::tool::JsonSplit::TYPE_BOOLEAN && r.value != "TRUE" && r.value != "FALSE") abort();
        if (r.type == lib::tool::JsonSplit::TYPE_OTHER && r.value != "None") abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    // Input without a newline is all file text, with an empty key. The bytes "ab", a newline and
    // "{}" give key "ab" and text "{}".
    const std::string key(input.substr(0, newline == std::string_view::npos ? 0 : newline));
    const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
    {
        // The inner block destroys the stream, which flushes and closes the file before the
        // splitter opens it.
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    engine::RefPtr<lib::tool::JsonSplit> split = lib::tool::JsonSplit::create();
    split->openJsonFile(scratchFile());
    split->openJsonFile(scratchFile());  // the same document twice: the first answers
    // Both opens see the same bytes, so both are accepted or both refused; a count of 1 means the
    // outcomes differed.
    if (split->getJsonFileCount() != 0 && split->getJsonFileCount() != 2) abort();
    check(split->getJsonData(key));
    // Held by value, so it can still be compared once the document is deleted.
    const auto last = split->getJsonData("");
    check(last);
    split->deleteJsonFile();
    if (split->getJsonData("other") != last) abort();  // no document: the last result again
    engine::clearLogs();
    return 0;
}
