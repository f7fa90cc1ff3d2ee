# tavorix_layer(FOLDER [USES FOLDER…] [LINKS TARGET…])
#
# One static library per source folder, named Tavorix<Folder> (base → TavorixBase). Its sources
# include headers as "folder/Header.h". Each folder's headers are reachable only through an
# include directory of its own, which a library passes on to the libraries that link it; so a
# folder sees its own headers and those of the folders it USES (and what they use), and an
# include the wrong way does not build. The USES lists are the one table of allowed arrows:
# scripts/check-layers reads them from these calls.
function(tavorix_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS")
  tavorix_layer_target(${folder} target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  add_library(${target} STATIC ${sources})
  set(includes ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${includes})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${includes}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${includes})
  target_compile_options(${target} PRIVATE ${TAVORIX_WARNINGS})
  set(uses "")
  foreach(use IN LISTS arg_USES)
    tavorix_layer_target(${use} used)
    list(APPEND uses ${used})
  endforeach()
  target_link_libraries(${target} PUBLIC ${uses} ${arg_LINKS})
  if(NOT folder STREQUAL "fakes")
    set_property(GLOBAL APPEND PROPERTY TAVORIX_SHIPPED_LIBRARIES ${target})
  endif()
endfunction()

# The library target of a folder: base → TavorixBase.
function(tavorix_layer_target folder out)
  string(SUBSTRING ${folder} 0 1 first)
  string(SUBSTRING ${folder} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(${out} Tavorix${first}${rest} PARENT_SCOPE)
endfunction()

# tavorix_sublayer(FOLDER SUB [USES SUB…])
#
# A sub-folder of a layer's folder, declared lowest first: it may include from the sub-folders
# it USES (declared before it, so the arrows cannot go round) and what they use. The folder
# stays one library; scripts/check-layers reads these calls and fails on an include the wrong
# way or a file in no sub-folder.
function(tavorix_sublayer folder sub)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES")
  if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${sub})
    message(FATAL_ERROR "tavorix_sublayer: there is no folder ${folder}/${sub}")
  endif()
  get_property(declared GLOBAL PROPERTY TAVORIX_SUBLAYERS_${folder})
  foreach(use IN LISTS arg_USES)
    if(NOT use IN_LIST declared)
      message(FATAL_ERROR "tavorix_sublayer: ${folder}/${sub} uses ${use}, not declared before it")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TAVORIX_SUBLAYERS_${folder} ${sub})
endfunction()
