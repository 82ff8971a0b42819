# Version information for an executable on both targets, from one description file.
#
#   brantmoor_version_info(<target> DESCRIPTION <file.cmake> [RC_LINES <line>...] [RC_FILES <file.rc>...])
#
# The description is a CMake file that sets:
#   VERSION_FILE             file version, four numbers: 5.0.6.8
#   VERSION_PRODUCT          product version, four numbers: 1.0.0.0
#   VERSION_TRANSLATIONS     translation table, first entry first, each <language>:<code page> in hex: 0409:04E4
#   VERSION_STRING_TABLES    string tables in the order they are written, each <language><code page>: 040904E4
#   VERSION_STRINGS_<table>  name/value pairs of one table: CompanyName "Tarnwick software GmbH" ...
# (values hold no semicolon). Optional: VERSION_FILE_TYPE (default 1, an application).
#
# Windows: a resource script with the VERSIONINFO resource, followed by RC_LINES (manifest, icon and the
# like), is compiled by windres into the target; RC_FILES are added as further resource scripts.
# Linux: brantmoor_versionblock builds the same VS_VERSIONINFO block, which goes into the executable's
# ELF section .brantmoor_version; RC_LINES and RC_FILES play no part there.
# Either way the file helper reads the block back from the built file. The target's properties
# BRANTMOOR_VERSION_RC (both targets) and BRANTMOOR_VERSION_BLOCK (Linux: the bare block) name the outputs.

# The generator runs on the build machine; of the program's sources it needs only the text converter.
get_filename_component(BRANTMOOR_VERSION_GENERATOR_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(BRANTMOOR_VERSION_GENERATOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VersionBlockGen.cpp ${BRANTMOOR_VERSION_GENERATOR_ROOT}/platform/Utf16Convert.cpp)

function(_brantmoor_version_numbers text out_ms out_ls)
  string(REPLACE "." ";" parts "${text}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "a version needs four numbers: '${text}'")
  endif()
  list(GET parts 0 a)
  list(GET parts 1 b)
  list(GET parts 2 c)
  list(GET parts 3 d)
  math(EXPR ms "(${a} << 16) | ${b}")
  math(EXPR ls "(${c} << 16) | ${d}")
  set(${out_ms} ${ms} PARENT_SCOPE)
  set(${out_ls} ${ls} PARENT_SCOPE)
endfunction()

# Rewrites a generated file only when its content changes, so a new configure run rebuilds nothing.
function(_brantmoor_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

function(brantmoor_version_info target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "RC_LINES;RC_FILES" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "brantmoor_version_info(${target}) needs DESCRIPTION")
  endif()
  get_filename_component(description "${ARG_DESCRIPTION}" ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${description}")
  set(VERSION_FILE_TYPE 1)
  include("${description}")
  foreach(required VERSION_FILE VERSION_PRODUCT VERSION_TRANSLATIONS)
    if(NOT DEFINED ${required})
      message(FATAL_ERROR "${description} does not set ${required}")
    endif()
  endforeach()
  _brantmoor_version_numbers("${VERSION_FILE}" file_ms file_ls)
  _brantmoor_version_numbers("${VERSION_PRODUCT}" product_ms product_ls)
  set(flags_mask 63)   # VS_FFI_FILEFLAGSMASK
  set(flags 0)
  set(file_os 262148)  # VOS_NT_WINDOWS32
  set(file_subtype 0)
  string(REPLACE "." "," file_commas "${VERSION_FILE}")
  string(REPLACE "." "," product_commas "${VERSION_PRODUCT}")
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)

  # The resource script: compiled on Windows; on Linux written all the same, so windres can check the block.
  set(rc "// Generated from ${description}; do not edit.\n#pragma code_page(65001)\n")
  string(APPEND rc "1 VERSIONINFO\nFILEVERSION ${file_commas}\nPRODUCTVERSION ${product_commas}\n"
    "FILEFLAGSMASK ${flags_mask}\nFILEFLAGS ${flags}\nFILEOS ${file_os}\n"
    "FILETYPE ${VERSION_FILE_TYPE}\nFILESUBTYPE ${file_subtype}\nBEGIN\n")
  if(VERSION_STRING_TABLES)
    string(APPEND rc "  BLOCK \"StringFileInfo\"\n  BEGIN\n")
    foreach(table ${VERSION_STRING_TABLES})
      string(APPEND rc "    BLOCK \"${table}\"\n    BEGIN\n")
      set(pairs ${VERSION_STRINGS_${table}})
      while(pairs)
        list(POP_FRONT pairs key value)
        string(REPLACE "\"" "\"\"" value "${value}")
        string(APPEND rc "      VALUE \"${key}\", \"${value}\"\n")
      endwhile()
      string(APPEND rc "    END\n")
    endforeach()
    string(APPEND rc "  END\n")
  endif()
  set(words "")
  foreach(translation ${VERSION_TRANSLATIONS})
    string(REPLACE ":" ";" pair "${translation}")
    list(GET pair 0 language)
    list(GET pair 1 code_page)
    string(APPEND words ", 0x${language}, 0x${code_page}")
  endforeach()
  string(APPEND rc "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\"${words}\n  END\nEND\n")
  set_target_properties(${target} PROPERTIES BRANTMOOR_VERSION_RC ${out_dir}/version.rc)

  if(WIN32)
    foreach(line ${ARG_RC_LINES})
      string(APPEND rc "${line}\n")
    endforeach()
    _brantmoor_write_if_changed(${out_dir}/version.rc "${rc}")
    target_sources(${target} PRIVATE ${out_dir}/version.rc ${ARG_RC_FILES})
  else()
    string(CONCAT text "FIXED ${file_ms} ${file_ls} ${product_ms} ${product_ls} ${flags_mask} ${flags} "
                       "${file_os} ${VERSION_FILE_TYPE} ${file_subtype}\n")
    foreach(translation ${VERSION_TRANSLATIONS})
      string(REPLACE ":" " " pair "${translation}")
      string(APPEND text "TRANSLATION ${pair}\n")
    endforeach()
    foreach(table ${VERSION_STRING_TABLES})
      string(APPEND text "TABLE ${table}\n")
      set(pairs ${VERSION_STRINGS_${table}})
      while(pairs)
        list(POP_FRONT pairs key value)
        string(APPEND text "STRING ${key}\t${value}\n")
      endwhile()
    endforeach()
    _brantmoor_write_if_changed(${out_dir}/version.rc "${rc}")
    _brantmoor_write_if_changed(${out_dir}/version.txt "${text}")
    if(NOT TARGET brantmoor_versionblock)
      add_executable(brantmoor_versionblock ${BRANTMOOR_VERSION_GENERATOR_SOURCES})
      target_include_directories(brantmoor_versionblock PRIVATE ${BRANTMOOR_VERSION_GENERATOR_ROOT})
      brantmoor_warnings(brantmoor_versionblock)
    endif()
    add_custom_command(
      OUTPUT ${out_dir}/version_block.cpp ${out_dir}/version_block.bin
      COMMAND brantmoor_versionblock ${out_dir}/version.txt ${out_dir}/version_block.cpp ${out_dir}/version_block.bin
      DEPENDS brantmoor_versionblock ${out_dir}/version.txt
      COMMENT "Version block of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out_dir}/version_block.cpp)
    set_target_properties(${target} PROPERTIES BRANTMOOR_VERSION_BLOCK ${out_dir}/version_block.bin)
  endif()
endfunction()
