# The one list of warnings, shared by the program's build and the web build (web/), as the
# INTERFACE target rt_warnings that each of the project's targets links (PRIVATE, so that the
# options go no further); the configuration fails for a target that does not. RT_WERROR is off
# for users, whose newer compiler may warn of something new; scripts/test and CI set it.
#
# A target that meets a known false positive of -Wnull-dereference sets its property
# RT_NO_NULL_DEREFERENCE_WARNING to ON (with a comment saying which): the option comes from
# here, after the target's own options, so a -Wno- of its own would come too early.
option(RT_WERROR "Turn warnings into errors" OFF)

add_library(rt_warnings INTERFACE)
target_compile_options(rt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Wimplicit-fallthrough
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:RT_NO_NULL_DEREFERENCE_WARNING>>>:-Wnull-dereference>
  $<$<BOOL:${RT_WERROR}>:-Werror>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 at -O3 warns falsely on "literal" + std::string (GCC bug 105329).
  target_compile_options(rt_warnings INTERFACE -Wno-restrict)
endif()

# rt_targets_below(VAR FOLDER): the targets made in FOLDER and every folder below it.
function(rt_targets_below var folder)
  set(folders ${folder})
  set(all)
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(below DIRECTORY ${folder} SUBDIRECTORIES)
    list(APPEND folders ${below})
    get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# Every target the project builds links rt_warnings: checked once the whole tree is read. Code
# from outside the tree (GoogleTest's sources in a cross build) keeps its own warnings.
function(rt_check_warnings)
  rt_targets_below(targets ${CMAKE_SOURCE_DIR})
  set(missing)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${folder}" inside)
    if(inside AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(NOT "rt_warnings" IN_LIST libraries)
        list(APPEND missing ${target})
      endif()
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "targets without the project's warnings (target_link_libraries(NAME "
                        "PRIVATE rt_warnings)): ${missing}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL rt_check_warnings)
