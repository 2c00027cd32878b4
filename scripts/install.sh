#!/usr/bin/env bash
# Installs Mnemora for this user, or removes it again:
#   bash scripts/install.sh                 builds, then installs (run it again to update)
#   bash scripts/install.sh --from DIR      installs an already built program folder
#   bash scripts/install.sh --uninstall     removes what the install added; the learner's data stays
# The program folder goes to ~/.local/lib/mnemora/ (MNEMORA_INSTALL_DIR overrides it): the program writes
# into its own folder (lang.db, downloaded updates), so it must be the learner's own and writable. A
# launcher, icons and the package file type (*.mnemora, opened by Mnemora) go under ~/.local/share/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

mode=install
from=""
while (($#)); do
    case "$1" in
    --uninstall) mode=uninstall ;;
    --from)
        from=${2:?--from needs a folder}
        shift
        ;;
    *)
        echo "install.sh: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift
done

app_dir=${MNEMORA_INSTALL_DIR:-$HOME/.local/lib/mnemora}
app_dir=${app_dir%/}
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
launcher=$data_home/applications/mnemora.desktop
mime_xml=$data_home/mime/packages/mnemora-package.xml
mime_type=application/x-mnemora-package
mimeapps=$config_home/mimeapps.list
icon_sizes=(16 24 32 48 64 128 256)

# Files the programs make in their folder while they run; never copied from a build folder.
runtime_files=(lang.db-wal lang.db-shm lang.db-journal updates.7z updates.7z.failed updates.journal logger.txt cmd.sh)
# The learner's state in the program folder: a second install keeps it.
kept_files=(lang.db lang.db-wal lang.db-shm)

fail() {
    echo "install.sh: $*" >&2
    exit 1
}

# Mnemora or its updater running from the installed folder: replacing or removing it under them would
# break the running program.
running_from_app_dir() {
    # One find reads every process's program link: a readlink started for each process took minutes on
    # a busy machine. The folder's own wildcard characters are escaped for the pattern.
    local pattern
    pattern=$(printf '%s' "$app_dir" | sed 's/[][*?\\]/\\&/g')
    [ -n "$(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$pattern/*" -print -quit 2>/dev/null)" ]
}

refresh_desktop_databases() {
    if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data_home/applications" ]; then
        update-desktop-database -q "$data_home/applications" || true
    fi
    if command -v update-mime-database >/dev/null 2>&1 && [ -d "$data_home/mime/packages" ]; then
        update-mime-database "$data_home/mime" >/dev/null || true
    fi
    if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data_home/icons/hicolor/index.theme" ]; then
        gtk-update-icon-cache -q -t -f "$data_home/icons/hicolor" || true
    fi
}

# mimeapps.list without our default line; the file goes when nothing else is left in it.
remove_default_application() {
    [ -f "$mimeapps" ] || return 0
    local rest
    rest=$(grep -v -x -F "$mime_type=mnemora.desktop;" "$mimeapps" || true)
    if [ -z "$(printf '%s\n' "$rest" | grep -v -x -e '' -e '\[Default Applications\]')" ]; then
        rm -f "$mimeapps"
    else
        printf '%s\n' "$rest" >"$mimeapps"
    fi
}

add_default_application() {
    remove_default_application
    mkdir -p "$config_home"
    if [ -f "$mimeapps" ] && grep -q -x -F '[Default Applications]' "$mimeapps"; then
        awk -v line="$mime_type=mnemora.desktop;" \
            '{ print } $0 == "[Default Applications]" && !done { print line; done = 1 }' "$mimeapps" >"$mimeapps.new"
        mv -f "$mimeapps.new" "$mimeapps"
    else
        printf '[Default Applications]\n%s=mnemora.desktop;\n' "$mime_type" >>"$mimeapps"
    fi
}

# A path on a launcher's Exec line: quoted when it has blanks (do_install refuses the characters that
# would need escapes there).
exec_quoted() {
    case "$1" in
    *[[:space:]]*) printf '"%s"' "$1" ;;
    *) printf '%s' "$1" ;;
    esac
}

install_program_folder() {
    [ -x "$from/Mnemora" ] || fail "no built program in $from (run bash scripts/build.sh first)"
    mkdir -p "$(dirname "$app_dir")"
    local stage
    stage=$(mktemp -d "$app_dir.new.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    cp -a "$from/." "$stage/"
    local name
    for name in "${runtime_files[@]}"; do rm -rf "${stage:?}/$name"; done
    if [ -f "$app_dir/lang.db" ]; then
        for name in "${kept_files[@]}"; do rm -f "${stage:?}/$name"; done
    fi
    mkdir -p "$app_dir"
    # Renamed into place one by one: a rename replaces a file even while an old copy of it runs.
    for entry in "$stage"/* "$stage"/.[!.]*; do
        [ -e "$entry" ] || continue
        name=$(basename "$entry")
        if [ -d "$entry" ] && [ -d "$app_dir/$name" ]; then rm -rf "${app_dir:?}/$name"; fi
        mv -f "$entry" "$app_dir/$name"
    done
    rm -rf "$stage"
    trap - EXIT
}

install_desktop_files() {
    local size
    for size in "${icon_sizes[@]}"; do
        install -D -m 0644 "$root/resources/desktop/icons/${size}x${size}/mnemora.png" \
            "$data_home/icons/hicolor/${size}x${size}/apps/mnemora.png"
    done
    install -D -m 0644 "$root/resources/desktop/mnemora-package.xml" "$mime_xml"
    mkdir -p "$(dirname "$launcher")"
    local exec
    exec=$(exec_quoted "$app_dir/Mnemora")
    # sed's replacement treats "&" and "\" specially; the path's own are escaped first.
    exec=$(printf '%s' "$exec" | sed 's/[&\\|]/\\&/g')
    local tryexec
    tryexec=$(printf '%s' "$app_dir/Mnemora" | sed 's/[&\\|]/\\&/g')
    sed -e "s|@EXEC@|$exec|" -e "s|@TRYEXEC@|$tryexec|" "$root/resources/desktop/mnemora.desktop.in" >"$launcher.new"
    chmod 0644 "$launcher.new"
    mv -f "$launcher.new" "$launcher"
    add_default_application
    refresh_desktop_databases
}

do_install() {
    if [ -z "$from" ]; then
        bash "$root/scripts/build.sh"
        from=$root/build/Mnemora
    fi
    from=$(cd "$from" && pwd)
    [ "$from" != "$app_dir" ] || fail "the program folder is already $app_dir"
    case "$app_dir" in
    *[\"\\\`\$%]*) fail "a launcher cannot name a folder with \" \\ \` \$ or %: choose another MNEMORA_INSTALL_DIR" ;;
    esac
    if running_from_app_dir; then
        fail "Mnemora is running from $app_dir: close it, then install again."
    fi
    install_program_folder
    install_desktop_files
    echo "Mnemora is installed in $app_dir."
    echo "Start it from your applications menu, or with: $app_dir/Mnemora"
}

# The learner's data folder, as the program keeps it in its settings.
data_folder() {
    local ini=$config_home/Mnemora/Mnemora.ini
    [ -f "$ini" ] || return 0
    awk -F= '/^\[/ { section = $0 } section == "[Setting]" && $1 == "DataPath" { sub(/^[^=]*=/, ""); print; exit }' "$ini"
}

do_uninstall() {
    if running_from_app_dir; then
        fail "Mnemora is running from $app_dir: close it, then uninstall again."
    fi
    local data kept=""
    data=$(data_folder)
    if [ -d "$app_dir" ]; then
        local entry
        for entry in "$app_dir"/* "$app_dir"/.[!.]*; do
            [ -e "$entry" ] || continue
            # A data folder that the learner put inside the program folder is theirs: it stays.
            if [ -n "$data" ] && [[ "${data%/}/" == "$entry"/* ]]; then
                kept=$entry
                continue
            fi
            rm -rf "$entry"
        done
        rmdir "$app_dir" 2>/dev/null || true
    fi
    rm -f "$launcher" "$mime_xml"
    local size
    for size in "${icon_sizes[@]}"; do rm -f "$data_home/icons/hicolor/${size}x${size}/apps/mnemora.png"; done
    remove_default_application
    refresh_desktop_databases
    # The caches the desktop's tools made for our files alone go with them.
    if [ -d "$data_home/mime/packages" ] && [ -z "$(ls -A "$data_home/mime/packages")" ]; then
        rm -rf "${data_home:?}/mime"
    fi
    if [ -d "$data_home/applications" ] && ! ls "$data_home/applications"/*.desktop >/dev/null 2>&1; then
        rm -f "$data_home/applications/mimeinfo.cache"
    fi
    echo "Mnemora is removed. Your card sets and settings stay where they are${data:+ ($data)}."
    [ -z "$kept" ] || echo "Your data folder inside the program folder stays: $kept"
}

if [ "$mode" = install ]; then do_install; else do_uninstall; fi
