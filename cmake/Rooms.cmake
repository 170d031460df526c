# The rooms of src/ as the compiler sees them. Each room target is compiled
# from a tree of its own under build/rooms/<target>/: real folders holding a
# link to every header and source of the room's own folders and of the rooms
# it links, and nothing more. The tree is the target's include folder, so an
# include of a room above it finds no file, whether it names the room
# (`#include "app/app_state.h"`, `<app/app_state.h>`) or climbs to it
# (`#include "../editor/editor_model.h"`).
if(NOT DEFINED VELKIN_SOURCE_ROOT)
    set(VELKIN_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)
endif()
set(VELKIN_ROOMS_DIR ${PROJECT_BINARY_DIR}/rooms)

# velkin_room(TARGET [FOLDERS folder...] [LINKS target...])
# Gives an existing library or executable its tree: the FOLDERS of src/ it
# owns, plus every folder the room targets in LINKS see. LINKS are linked
# publicly; other targets (Qt modules, system libraries) may be among them.
function(velkin_room target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;LINKS" ${ARGN})
    set(tree ${VELKIN_ROOMS_DIR}/${target})
    set(visible ${ARG_FOLDERS})
    foreach(link IN LISTS ARG_LINKS)
        if(TARGET ${link})
            get_target_property(seen ${link} VELKIN_ROOM_FOLDERS)
            if(seen)
                list(APPEND visible ${seen})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES visible)
    # Rebuilt on every configure, so a removed or moved file leaves no link behind.
    file(REMOVE_RECURSE ${tree})
    foreach(folder IN LISTS visible)
        file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false
            ${VELKIN_SOURCE_ROOT}/${folder}/*.h ${VELKIN_SOURCE_ROOT}/${folder}/*.cpp)
        file(MAKE_DIRECTORY ${tree}/${folder})
        foreach(file IN LISTS files)
            get_filename_component(name ${file} NAME)
            file(CREATE_LINK ${file} ${tree}/${folder}/${name} SYMBOLIC)
        endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES VELKIN_ROOM_FOLDERS "${visible}" VELKIN_ROOM_TREE ${tree})
    target_include_directories(${target} PUBLIC ${tree})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# velkin_room_sources(TARGET file...)
# Adds files named relative to the current folder of src/, compiled through
# TARGET's tree. A file the target's tree does not hold stops the configure.
function(velkin_room_sources target)
    get_target_property(tree ${target} VELKIN_ROOM_TREE)
    if(NOT tree)
        message(FATAL_ERROR "velkin_room_sources: ${target} is not a room target (velkin_room)")
    endif()
    file(RELATIVE_PATH here ${VELKIN_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    set(linked)
    foreach(file IN LISTS ARGN)
        cmake_path(APPEND tree ${here} ${file} OUTPUT_VARIABLE path)
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "${here}/${file} is not in a folder ${target} may see")
        endif()
        list(APPEND linked ${path})
    endforeach()
    target_sources(${target} PRIVATE ${linked})
endfunction()
