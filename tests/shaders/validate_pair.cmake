# cmake -DVALIDATOR=glslangValidator -DVERTEX=... -DFRAGMENT=... -DWORK=folder -P validate_pair.cmake
# The shipped shader pair through Khronos's reference compiler, both stages
# compiled and linked together: a driver stricter than Mesa's must not find
# a fault that Mesa lets pass. The same run on copies broken on purpose
# must fail, each for its own reason, or the check could pass without
# looking: a syntax error in each stage, and a varying whose type the two
# stages disagree on, which only the link step sees.
if(NOT VALIDATOR)
  message(FATAL_ERROR "glslangValidator not found: tools/install-deps.sh --test installs glslang-tools")
endif()
get_filename_component(vertex_name ${VERTEX} NAME)
get_filename_component(fragment_name ${FRAGMENT} NAME)
file(READ ${VERTEX} shipped_vertex)
file(READ ${FRAGMENT} shipped_fragment)

# Validates a pair written under WORK/<name>; `expected` is a regular
# expression the output must match, or empty for a pair that must pass.
function(validate name vertex fragment expected)
  set(folder ${WORK}/${name})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/${vertex_name} "${vertex}")
  file(WRITE ${folder}/${fragment_name} "${fragment}")
  execute_process(COMMAND ${VALIDATOR} -l ${vertex_name} ${fragment_name}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the shipped pair fails glslangValidator (status ${status}):\n${output}")
    endif()
    message(STATUS "shipped pair: accepted")
  elseif(status EQUAL 0 OR NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${name}: glslangValidator should have failed with ${expected}, "
      "status ${status}:\n${output}")
  else()
    message(STATUS "${name}: refused, as it must be")
  endif()
endfunction()

# The pair with `old` replaced by `new` in one stage's text; the text must
# hold `old`, or the copy would not be broken at all.
function(broken text old new out)
  string(FIND "${text}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the shader no longer holds \"${old}\": choose another fault to plant")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

validate(shipped "${shipped_vertex}" "${shipped_fragment}" "")

broken("${shipped_vertex}" "gl_Position = ftransform();" "gl_Position = ftransform()" vertex)
validate(vertex-syntax-error "${vertex}" "${shipped_fragment}" "ERROR: ${vertex_name}:[0-9]+:")

broken("${shipped_fragment}" "gl_FragColor =" "gl_FragColour =" fragment)
validate(fragment-undeclared-name "${shipped_vertex}" "${fragment}" "ERROR: ${fragment_name}:[0-9]+:")

broken("${shipped_fragment}" "varying vec3 diffuseColour;" "varying vec4 diffuseColour;" fragment)
broken("${fragment}" "diffuseColour * diffuse" "diffuseColour.rgb * diffuse" fragment)
validate(stages-disagree-on-a-varying "${shipped_vertex}" "${fragment}"
  "Linking vertex and fragment stages: Types must match")
