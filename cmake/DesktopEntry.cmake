# Writes the desktop entry at install time, when the installed executable's
# full path is known (cpack installs under its own prefix).

# One Exec argument: quoted when it holds a space or a reserved character,
# with every backslash doubled again because Exec is itself a string value.
function(velkin_exec_argument path result)
    set(value "${path}")
    string(REPLACE "%" "%%" value "${value}")
    if(path MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(REPLACE "`" "\\`" value "${value}")
        string(REPLACE "$" "\\$" value "${value}")
        string(REPLACE "\\" "\\\\" value "${value}")
        set(value "\"${value}\"")
    endif()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(velkin_write_desktop_entry template output executable)
    file(READ "${template}" entry)
    velkin_exec_argument("${executable}" exec)
    string(REPLACE "@VELKIN_EXEC@" "${exec}" entry "${entry}")
    file(WRITE "${output}" "${entry}")
endfunction()
