# The browser build's libraries, built from Debian's sources by scripts/web-deps.sh into one prefix.
# Linked by path: emcc's own -lSDL2_mixer and friends name its ports, which would try to download.
set(HOOPSTREAK_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (scripts/web-deps.sh prints it)")
if(NOT EXISTS "${HOOPSTREAK_WEB_DEPS}/.complete")
  message(FATAL_ERROR "HOOPSTREAK_WEB_DEPS must name a finished prefix of scripts/web-deps.sh; got "
                      "'${HOOPSTREAK_WEB_DEPS}'")
endif()

function(hoopstreak_web_library target file)
  if(NOT EXISTS "${HOOPSTREAK_WEB_DEPS}/lib/${file}")
    message(FATAL_ERROR "web libraries: ${HOOPSTREAK_WEB_DEPS}/lib/${file} is missing")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  # SDL2's own directory first: emcc's sysroot carries SDL 1 headers of the same names.
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${HOOPSTREAK_WEB_DEPS}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${HOOPSTREAK_WEB_DEPS}/include/SDL2;${HOOPSTREAK_WEB_DEPS}/include"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

hoopstreak_web_library(SDL2::SDL2 libSDL2.a)
hoopstreak_web_library(hoopstreak_web_freetype libfreetype.a)
hoopstreak_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
hoopstreak_web_library(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
hoopstreak_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 hoopstreak_web_freetype)
hoopstreak_web_library(SQLite::SQLite3 libsqlite3.a)
hoopstreak_web_library(tinyxml2::tinyxml2 libtinyxml2.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${HOOPSTREAK_WEB_DEPS}/include")
