# cmake -DVERT=preamble.vert -DFRAG=preamble.frag -DOUTPUT=preambles.h -P make_preambles.cmake
# Puts the two preambles into the program as the strings vertPreamble and
# fragPreamble, byte for byte.
file(READ ${VERT} vert)
file(READ ${FRAG} frag)
foreach(text vert frag)
  string(FIND "${${text}}" ")preamble\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "preamble.${text} holds the string's closing delimiter )preamble\"")
  endif()
endforeach()
file(WRITE ${OUTPUT} "// Made at build time from web/preamble.vert and web/preamble.frag.\n"
  "#pragma once\n"
  "const char vertPreamble[] = R\"preamble(${vert})preamble\";\n"
  "const char fragPreamble[] = R\"preamble(${frag})preamble\";\n")
