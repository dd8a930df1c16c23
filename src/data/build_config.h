// Values that belong to the maker's accounts; the build may set them (see CMake cache variables).
#pragma once

#ifndef HOOPSTREAK_STORE_PAGE_URL
// Used only when the build defines nothing. A value from the build must be a quoted string
// literal, since it initialises a const char*.
#define HOOPSTREAK_STORE_PAGE_URL "https://example.com/hoopstreak/store"
#endif
#ifndef HOOPSTREAK_SOCIAL_PAGE_URL
#define HOOPSTREAK_SOCIAL_PAGE_URL "https://example.com/pelsar/social"
#endif
#ifndef HOOPSTREAK_SHARE_TEXT
// The two adjacent literals join into one string, so the space before the first closing quote
// keeps the hashtag apart from the next word.
#define HOOPSTREAK_SHARE_TEXT                                           \
    "Hoop Streak - how many shots in a row can you make? #PelsarGames " \
    "Android: https://example.com/hoopstreak/android iPhone: https://example.com/hoopstreak/iphone"
#endif
#ifndef HOOPSTREAK_HOST_CLASS
#define HOOPSTREAK_HOST_CLASS "com/pelsar/hoopstreak/HostActivity"
#endif

namespace data {

struct BuildConfig {
    static constexpr const char* STORE_PAGE_URL = HOOPSTREAK_STORE_PAGE_URL;
    static constexpr const char* SOCIAL_PAGE_URL = HOOPSTREAK_SOCIAL_PAGE_URL;
    static constexpr const char* SHARE_TEXT = HOOPSTREAK_SHARE_TEXT;
    static constexpr const char* SHARE_IMAGE = "cvaltrim_header.jpg";
    // A class path with slashes between packages; Runtime::open passes it to the host layer.
    static constexpr const char* HOST_CLASS = HOOPSTREAK_HOST_CLASS;
};

}  // namespace data
