# The layering, held by the build: each target exports only its own headers, through a tree in the
# build folder that links them at their source path (the folder, or only the named headers). So
# "engine/DenoiseEngine.h" resolves for a target that links engine, and a window-free target, which
# links neither the framework nor Qt, cannot include them.

# wavedesk_export_headers(TARGET PUBLIC|INTERFACE FOLDER [HEADER...])
function(wavedesk_export_headers target scope folder)
  set(root ${PROJECT_BINARY_DIR}/exported/${target})
  if(ARGN)
    # A link to the whole folder left by an earlier configure would take the header links into the
    # source folder itself, over the headers.
    if(IS_SYMLINK ${root}/${folder})
      file(REMOVE ${root}/${folder})
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS ARGN)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    # And a folder of header links left by an earlier configure gives way to the folder link.
    if(IS_DIRECTORY ${root}/${folder} AND NOT IS_SYMLINK ${root}/${folder})
      file(REMOVE_RECURSE ${root}/${folder})
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
