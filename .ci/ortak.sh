# Shared by run.sh and test.sh: install what is missing, then configure.
# Sourced, not run.

kok_dizin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

eksik_paketleri_kur() {
    local paketler eksik=()
    paketler=$(grep -vE '^\s*(#|$)' "$kok_dizin/.ci/paketler")
    for p in $paketler; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || eksik+=("$p")
    done
    [ ${#eksik[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${eksik[*]}"
    local sudo_komut=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${eksik[*]}" >&2; return 1; }
        sudo_komut=(sudo)
    fi
    "${sudo_komut[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_komut[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${eksik[@]}"
}

yapilandir() {  # yapilandir <build folder> [cmake options...]
    local klasor="$1"; shift
    local uretec=()
    command -v ninja >/dev/null && uretec=(-G Ninja)
    if [ ! -f "$klasor/CMakeCache.txt" ]; then
        cmake -S "$kok_dizin" -B "$klasor" "${uretec[@]}" "$@"
    else
        cmake -S "$kok_dizin" -B "$klasor" "$@" >/dev/null
    fi
}
