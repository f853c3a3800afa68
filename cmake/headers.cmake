# rt_headers(TARGET HEADER...): the library's headers on its public include path, each named from
# the source root as it is included ("console/values/random.h"), and nothing else of the
# sources. Those who link the library reach its headers and, through its PUBLIC links, those of
# the layers under it; the rest of the tree stays out of their reach, so a wrong include fails
# to compile (scripts/layering checks the same from the sources). The headers are symbolic links
# in the build folder, one include folder a library.
get_filename_component(RT_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(rt_headers target)
  file(RELATIVE_PATH folder ${RT_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${include}/${folder})
  foreach(header ${ARGN})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${include}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${include})
endfunction()
