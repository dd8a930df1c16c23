// OGG Vorbis through libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "tools/assetgen/assets.h"

namespace assetgen {

namespace {

// One Vorbis stream into one open file.
struct OggEncoder {
    FILE* file = nullptr;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool ok = true;

    void writePage(const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, page.header_len, file) == static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, file) == static_cast<size_t>(page.body_len);
    }

    // After the encoder's own set-up: the comment, the analysis state and the stream, serial from the name.
    void start(const std::string& path) {
        vorbis_comment_init(&comment);
        vorbis_comment_add_tag(&comment, "ENCODER", "hoopstreak assetgen");
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        // A serial number taken from the file's name (not its folder, FNV-1a rather than a library's own
        // hash) keeps the files the same from build to build and from one build folder to another.
        const std::string name = std::filesystem::path(path).filename().string();
        uint32_t serial = 2166136261u;
        for (unsigned char c : name)
            serial = (serial ^ c) * 16777619u;
        ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));
    }

    void writeHeaders() {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0)
            writePage(page);
    }

    // Every block the analysis has ready, as pages; true once the last page is out.
    bool drain() {
        bool eos = false;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        return eos;
    }

    void encode(const Sound& sound) {
        const long frames = static_cast<long>(sound.samples.size() / sound.channels);
        constexpr long kChunk = 4096;
        for (long done = 0;;) {
            const long n = std::min(kChunk, frames - done);
            if (n > 0) {
                float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
                for (long i = 0; i < n; ++i)
                    for (int ch = 0; ch < sound.channels; ++ch)
                        buffer[ch][i] = sound.samples[(done + i) * sound.channels + ch];
                vorbis_analysis_wrote(&dsp, static_cast<int>(n));
                done += n;
            } else {
                vorbis_analysis_wrote(&dsp, 0);  // end of stream
            }
            if (drain()) return;
        }
    }

    void finish() {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

}  // namespace

bool writeOgg(const Sound& sound, const std::string& path, std::string* error) {
    if (sound.channels < 1 || sound.channels > 2 || sound.samples.empty()) {
        *error = "no samples to encode";
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        *error = "cannot open for writing";
        return false;
    }
    OggEncoder e;
    e.file = file.get();
    vorbis_info_init(&e.info);
    if (vorbis_encode_init_vbr(&e.info, sound.channels, kSampleRate, 0.5f) != 0) {
        vorbis_info_clear(&e.info);
        *error = "the Vorbis encoder refused the format";
        return false;
    }
    e.start(path);
    e.writeHeaders();
    e.encode(sound);
    e.finish();
    if (!e.ok) *error = "write failed";
    return e.ok;
}

}  // namespace assetgen
