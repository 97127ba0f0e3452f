# The Roboto Condensed faces of the interface, taken at build time from Debian's
# fonts-roboto-unhinted (Apache License 2.0, which allows compiling them in) and compiled into
# the resources as ":/Fonts/RobotoCondensed-<face>.ttf". Sets TALVIMARK_FONTS_QRC.
set(_talvimark_font_dir /usr/share/fonts/truetype/roboto/unhinted)
set(_talvimark_faces Regular Italic Light LightItalic Bold BoldItalic)
set(_talvimark_font_out ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(_talvimark_entries "")
foreach(face ${_talvimark_faces})
  set(_file RobotoCondensed-${face}.ttf)
  if(NOT EXISTS ${_talvimark_font_dir}/${_file})
    message(FATAL_ERROR "${_talvimark_font_dir}/${_file} missing: install fonts-roboto-unhinted")
  endif()
  configure_file(${_talvimark_font_dir}/${_file} ${_talvimark_font_out}/${_file} COPYONLY)
  string(APPEND _talvimark_entries "    <file alias=\"${_file}\">${_file}</file>\n")
endforeach()
set(TALVIMARK_FONTS_QRC ${_talvimark_font_out}/fonts.qrc)
file(WRITE ${TALVIMARK_FONTS_QRC}.tmp
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Fonts\">\n${_talvimark_entries}</qresource>\n</RCC>\n")
configure_file(${TALVIMARK_FONTS_QRC}.tmp ${TALVIMARK_FONTS_QRC} COPYONLY)
