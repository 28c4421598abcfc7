# cmake -DPREAMBLE=... -DDESKTOP=... -DOUTPUT=... -P make_shader.cmake
# Writes the page's version of one desktop shader stage: the preamble, then
# the desktop stage without its first line, which must be "#version 110".
file(READ ${DESKTOP} body)
string(FIND "${body}" "\n" firstLineEnd)
string(SUBSTRING "${body}" 0 ${firstLineEnd} firstLine)
string(STRIP "${firstLine}" firstLine)
if(NOT firstLine STREQUAL "#version 110")
  message(FATAL_ERROR "${DESKTOP}: the first line is \"${firstLine}\", not \"#version 110\"")
endif()
math(EXPR bodyStart "${firstLineEnd} + 1")
string(SUBSTRING "${body}" ${bodyStart} -1 body)
file(READ ${PREAMBLE} preamble)
file(WRITE ${OUTPUT} "${preamble}${body}")
