// Feeds arbitrary dictionary files and arbitrary pairs to the save file; what is saved must read back
// exactly. First byte even: the rest is a file to read. Odd: the rest is key / value texts split at 0xff.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "save/save_file.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const lib::tool::SaveFile& s) {
    Pairs out;
    for (int i = 0; i < s.getDataCount(); ++i)
        out.emplace_back(s.getKey(i), s.getData(s.getKey(i)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    char tmpl[] = "/tmp/hoopstreak-fuzz-save-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !engine::FileUtils::getInstance()->setWritablePath(dir)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    engine::RefPtr<lib::tool::SaveFile> save = lib::tool::SaveFile::create();

    if (data[0] % 2 == 0) {
        std::ofstream(lib::tool::SaveFile::getFilePath("input.plist"), std::ios::binary | std::ios::trunc)
            .write(rest.data(), static_cast<std::streamsize>(rest.size()));
        save->addData("held", "kept");
        save->readSaveFile("input.plist");
        if (save->getDataCount() < 1) abort();  // pairs held are never lost by a read
    } else {
        std::vector<std::string> texts;
        size_t from = 0;
        for (;;) {
            const size_t at = rest.find('\xff', from);
            texts.emplace_back(
                rest.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
        for (size_t i = 0; i + 1 < texts.size(); i += 2)
            save->addData(texts[i], texts[i + 1]);
    }

    const Pairs before = pairsOf(*save);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string output = lib::tool::SaveFile::getFilePath("output.plist");
    const auto previous = files->getDataFromFile(output);
    if (!save->saveToFile("output.plist")) {
        // Refused for text the file cannot keep: the last file stays whole.
        if (files->getDataFromFile(output) != previous) abort();
        engine::clearLogs();
        return 0;
    }
    engine::RefPtr<lib::tool::SaveFile> fresh = lib::tool::SaveFile::create();
    if (!fresh->readSaveFile("output.plist")) abort();
    if (pairsOf(*fresh) != before) abort();
    engine::clearLogs();
    return 0;
}
