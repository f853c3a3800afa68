# The one list of warnings, shared by the program's build and the web build (web/), as the
# INTERFACE target rt_warnings that every target made after this file is linked to. RT_WERROR
# is off for users, whose newer compiler may warn of something new; scripts/test and CI set it.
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
link_libraries(rt_warnings)
