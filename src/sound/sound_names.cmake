# The sound names of data::SoundData, made from the list of asset names (assets/names.txt): every ".ogg"
# there is a constant named after its file ("sound_throw.ogg" is SOUND_THROW), and the music ("bgm_")
# and the effects are the lists the boot preloads. A new sound is one line in the list.
function(hoopstreak_sound_names names_file out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${names_file})
  file(STRINGS ${names_file} lines)
  set(constants "")
  set(music "")
  set(effects "")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^([a-z0-9_]+)\\.ogg$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    string(TOUPPER ${name} constant)
    string(APPEND constants "static constexpr const char* ${constant} = \"${name}\";\n")
    if(name MATCHES "^bgm_")
      string(APPEND music "${constant}, ")
    else()
      string(APPEND effects "${constant}, ")
    endif()
  endforeach()
  if(NOT constants)
    message(FATAL_ERROR "${names_file} lists no sounds")
  endif()
  file(CONFIGURE OUTPUT ${out_dir}/sound/sound_names.inc CONTENT
"// Made by src/sound/sound_names.cmake from assets/names.txt: edit the list, not this file.
${constants}static constexpr const char* MUSIC[] = {${music}};
static constexpr const char* EFFECTS[] = {${effects}};
" @ONLY)
endfunction()
