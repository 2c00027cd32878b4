# Completes the program folder build/Mnemora/ with a stand-in for every file that the program's
# presence check expects and no target builds yet: a program becomes a small script that says it is
# not built and fails, the recorder's configuration an empty file. Building the real program under
# the same name replaces its stand-in. Included after every folder, so that all targets are known.
set(MNEMORA_PLACEHOLDER_MARK "mnemora: placeholder")
foreach(program Mnemora_Updater Mnemora_7z Mnra_fmedia mp3cat)
    set(path ${MNEMORA_PROGRAM_DIR}/${program})
    if(TARGET ${program})
        continue()
    endif()
    if(EXISTS ${path})
        file(READ ${path} existing LIMIT 200)
        if(NOT existing MATCHES "${MNEMORA_PLACEHOLDER_MARK}")
            continue() # a real program put there by other means
        endif()
    endif()
    file(WRITE ${path} "#!/bin/sh\n# ${MNEMORA_PLACEHOLDER_MARK}\necho \"${program} is not built yet.\" >&2\nexit 1\n")
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endforeach()
if(NOT EXISTS ${MNEMORA_PROGRAM_DIR}/fmedia.conf)
    file(WRITE ${MNEMORA_PROGRAM_DIR}/fmedia.conf "")
endif()
